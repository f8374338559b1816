/*
 * Keeps the state of reading above the display's top. m_nTop is the file offset the display's text
 * begins at: -1 when nothing can be read above, 0 at the file's start. m_topAnchor and m_nTopHead
 * go with it to the reader. NoteTail sets them for a new tail, StartEarlier hands them to the
 * reader in a Request, and TakeEarlierPieces moves them up with each piece put in at the top.
 * StopEarlier and OnEarlierFinished record how the reading ended in m_earlierEnd, which
 * ShowEarlierState turns into the bar's progress or notice.
 */
#include "tailview/kavrixview.h"

#include "res/resource.h"
#include "res/strings.h"
#include "tailview/earlierbar.h"
#include "tailview/followerframe.h"
#include "tailview/linefilter.h"

// Earlier parts of the file: what lies above the tail the display began
// with, read on demand by a CEarlierReader and put in at the display's top.

void CKavrixView::LayoutDisplay()
{
    if (!m_wndEdit.IsCreated())
        return;
    // The height is 0 when there is no bar or it is hidden, so the edit then takes the whole view.
    const int barHeight = m_pEarlierBar && !m_pEarlierBar->isHidden() ? m_pEarlierBar->sizeHint().height() : 0;
    if (m_pEarlierBar && barHeight > 0)
        m_pEarlierBar->setGeometry(0, 0, width(), barHeight);
    m_wndEdit.setGeometry(0, barHeight, width(), height() - barHeight);
}

void CKavrixView::NoteTail(const char *chunk, qint64 length, qint64 chunkOffset)
{
    // A new tail replaces what any reading under way was for, so that reading stops and the state
    // below starts over.
    if (m_pEarlierReader)
        m_pEarlierReader->Stop();
    m_bReadingEarlier = false;
    m_earlierEnd = CEarlierReader::End::Done;
    m_topIdentity = m_follower.FileIdentity();
    m_bTopPartialShown = false;
    m_topAnchor.clear();
    m_nTopHead = -1;
    if (m_nMaxLines > 0) {
        // The cap takes lines from the top: what is above would not stay.
        m_nTop = -1;
        return;
    }
    if (chunkOffset <= 0) {
        m_nTop = 0;
        return;
    }
    // The tail begins inside a line, usually: that line is read again whole
    // with the chunk above and replaces the part shown.
    const qsizetype lf = QByteArrayView(chunk, length).indexOf('\n');
    // With no line feed in the chunk, the whole chunk is part of one line: m_nTop stays at the
    // chunk's offset, m_nTopHead stays -1, and the anchor is the chunk's first bytes.
    if (lf < 0) {
        m_nTop = chunkOffset;
        m_topAnchor = QByteArray(chunk, std::min<qsizetype>(length, EarlierPiece::kAnchorBytes));
        return;
    }
    // Example: a chunk at offset 1000 whose first line feed is at index 9 gives m_nTop 1010 and
    // m_nTopHead 1000, and the anchor begins at the byte after the feed.
    m_nTop = chunkOffset + lf + 1;
    m_nTopHead = chunkOffset;
    m_topAnchor = QByteArray(chunk + lf + 1, std::min<qsizetype>(length - lf - 1, EarlierPiece::kAnchorBytes));
    CFollowerFrame *frame = GetFollowerFrame();
    if (!frame || !frame->IsFilterChecked()) {
        // The partial first line is shown, so TakeEarlierPieces removes it before the first piece
        // goes in.
        m_bTopPartialShown = true;
        return;
    }
    // Kept by the filter only when it matched by itself (nothing before it
    // in the chunk gave it context).
    QByteArray line(chunk, lf + 1);
    const CLineFilter filter(FilterModeFromStored(frame->GetFilterMode()), frame->GetFilterText(), m_lineEncoding);
    m_bTopPartialShown = filter.Apply(line.data(), size_t(line.size()), 0) > 0;
}

void CKavrixView::ForgetEarlier(bool replaced)
{
    // Replaced is recorded only when a reading was under way, so the bar's notice says why it
    // ended.
    if (replaced && IsReadingEarlier())
        m_earlierEnd = CEarlierReader::End::Replaced;
    if (m_pEarlierReader)
        m_pEarlierReader->Stop();
    m_bReadingEarlier = false;
    m_nTop = -1;
    m_bTopPartialShown = false;
    ShowEarlierState();
}

void CKavrixView::ReadEarlier(bool all)
{
    // All asks for every byte above the top; otherwise 1 byte, the least any request asks for.
    StartEarlier(all ? m_nTop : 1);
}

void CKavrixView::ReadEarlierTo(qint64 top)
{
    // A top at or below m_nTop gives 0 or less, which StartEarlier raises to 1.
    StartEarlier(m_nTop - top);
}

void CKavrixView::StartEarlier(qint64 wantBytes)
{
    if (IsInert() || IsReadingEarlier())
        return;
    if (m_nMaxLines > 0) {
        if (m_pEarlierBar) {
            m_pEarlierBar->ShowNotice(LoadResString(IDS_EARLIER_CAPPED));
            LayoutDisplay();
        }
        return;
    }
    if (m_nTop <= 0)
        return;
    // Example: a 64 MB bound with 60 MB held lets the reader bring at most 4 MB (boundBytes).
    const qint64 bound = qint64(m_nEarlierBoundMb) << 20;
    const qint64 held = m_wndEdit.HeldBytes();
    if (held >= bound) {
        m_earlierEnd = CEarlierReader::End::Bound;
        ShowEarlierState();
        return;
    }
    // The reader is made once and kept, so its signals are connected only once.
    if (!m_pEarlierReader) {
        m_pEarlierReader = std::make_unique<CEarlierReader>();
        connect(m_pEarlierReader.get(), &CEarlierReader::piecesReady, this, &CKavrixView::TakeEarlierPieces);
        connect(m_pEarlierReader.get(), &CEarlierReader::finished, this, &CKavrixView::OnEarlierFinished);
    }
    CEarlierReader::Request request;
    request.path = m_follower.Path();
    request.identity = m_topIdentity;
    request.end = m_nTop;
    request.anchor = m_topAnchor;
    request.head = m_nTopHead;
    request.chunkBytes = qint64(m_nEarlierChunkMb) << 20;
    request.wantBytes = std::max<qint64>(1, wantBytes);
    request.boundBytes = bound - held;
    request.encoding = m_wndEdit.Encoding();
    request.lineEncoding = m_lineEncoding;
    if (CFollowerFrame *frame = GetFollowerFrame(); frame && frame->IsFilterChecked())
        request.filter =
            EarlierFilter{FilterModeFromStored(frame->GetFilterMode()), frame->GetFilterText(), frame->GetFilterCount()};
    // Done clears any notice left from the last reading.
    m_earlierEnd = CEarlierReader::End::Done;
    m_bReadingEarlier = true;
    m_pEarlierReader->Start(std::move(request));
    ShowEarlierState();
}

void CKavrixView::StopEarlier()
{
    if (!IsReadingEarlier())
        return;
    m_pEarlierReader->Stop();
    m_bReadingEarlier = false;
    m_earlierEnd = CEarlierReader::End::Stopped;
    ShowEarlierState();
}

void CKavrixView::TakeEarlierPieces()
{
    // Pieces that arrive after a stop or a replacement are dropped.
    if (!m_pEarlierReader || !m_bReadingEarlier)
        return;
    EarlierPiece piece;
    while (m_pEarlierReader->Take(piece)) {
        // Pieces of a reading that a reload overtook belong to nothing shown.
        if (piece.to != m_nTop)
            continue;
        // A piece carries the whole first line, so the part of it shown goes first.
        if (m_bTopPartialShown) {
            m_wndEdit.RemoveTopFileLine();
            m_bTopPartialShown = false;
        }
        // The next request continues from the piece's start, with its anchor.
        m_nTop = piece.from;
        m_nTopHead = -1;
        m_topAnchor = piece.anchor;
        m_wndEdit.PrependText(std::move(piece));
    }
    ShowEarlierState();
}

void CKavrixView::OnEarlierFinished(CEarlierReader::End end, quint64 serial)
{
    // A finish from an earlier Start, found by its serial, or one after the reading was stopped
    // here, changes nothing.
    if (!m_pEarlierReader || serial != m_pEarlierReader->Serial() || !m_bReadingEarlier)
        return;
    TakeEarlierPieces();
    m_bReadingEarlier = false;
    // A Stopped end does not overwrite an end already recorded.
    if (end != CEarlierReader::End::Stopped || m_earlierEnd == CEarlierReader::End::Done)
        m_earlierEnd = end;
    if (end == CEarlierReader::End::Replaced) {
        // The display reloads when the follower finds the change, as it does
        // for any; nothing more is read above the old file's text.
        m_nTop = -1;
        m_bTopPartialShown = false;
    }
    ShowEarlierState();
}

void CKavrixView::ShowEarlierState()
{
    // stateChanged is sent only when CanReadEarlier's answer changes.
    if (CanReadEarlier() != m_bCouldReadEarlier) {
        m_bCouldReadEarlier = !m_bCouldReadEarlier;
        emit stateChanged();
    }
    if (!m_pEarlierBar)
        return;
    if (IsReadingEarlier()) {
        m_pEarlierBar->ShowProgress(m_pEarlierReader->ReadBytes(), m_pEarlierReader->TotalBytes());
    } else {
        QString notice;
        switch (m_earlierEnd) {
        case CEarlierReader::End::Bound:
            notice = LoadResString(IDS_EARLIER_BOUND)
                         .arg(SizeText(qint64(m_nEarlierBoundMb) << 20), SizeText(EarlierBytes()));
            break;
        case CEarlierReader::End::Replaced:
            notice = LoadResString(IDS_EARLIER_REPLACED);
            break;
        case CEarlierReader::End::ReadFailed:
            notice = LoadResString(IDS_EARLIER_FAILED);
            break;
        default:
            break;
        }
        // The notice is empty for Done and Stopped, which clears the bar's notice.
        m_pEarlierBar->ShowAbove(EarlierBytes());
        m_pEarlierBar->ShowNotice(notice);
    }
    LayoutDisplay();
}
