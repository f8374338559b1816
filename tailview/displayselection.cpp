#include "tailview/scintillawnd.h"

#include "tailview/filetextmime.h"
#include "tailview/longlines.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>

// Selected text on its way to other programs: copied out of the display, and
// joined where over-long lines were broken, only when a program asks for it
// or before the display changes it (see CFileTextMime).

QByteArray CScintillaWnd::GetSelectedFileText() const
{
    return GetFileText(Send(SCI_GETSELECTIONSTART), Send(SCI_GETSELECTIONEND));
}

QByteArray CScintillaWnd::GetFileText(long start, long end) const
{
    start = std::max(0L, start);
    end = std::min(end, Send(SCI_GETLENGTH));
    if (!m_bCreated || end <= start)
        return QByteArray();
    // Read where Scintilla keeps it (it moves its gap out of the range, which
    // after appends lies at the end): a large selection is copied once, into
    // the text handed over, and not first into a zeroed buffer.
    const auto *range = reinterpret_cast<const char *>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    if (!range)
        return QByteArray();
    const QList<qsizetype> starts = ContinuedLineStarts(start, end);
    return starts.isEmpty() ? QByteArray(range, end - start)
                            : JoinBrokenLines(QByteArray::fromRawData(range, end - start), start, starts);
}

QList<qsizetype> CScintillaWnd::ContinuedLineStarts(long start, long end) const
{
    QList<qsizetype> starts;
    const long lastLine = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(end));
    long line = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)) + 1;
    while (line <= lastLine) {
        line = Send(SCI_MARKERNEXT, static_cast<unsigned long>(line), 1L << kContinuationMarker);
        if (line < 0 || line > lastLine)
            break;
        starts.append(Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
        ++line;
    }
    return starts;
}

QMimeData *CScintillaWnd::toMimeData(const QByteArray &text, bool rectangular) const
{
    // Under X11 Scintilla hands every new selection to the primary selection
    // through here (and a dragged one), as QScintilla's default UTF-16 text,
    // after copying it out itself. The bytes are kept as they are, as a copy
    // does (text/plain is UTF-8), and are joined where over-long lines were
    // broken, and made text, only when a paste asks for them.
    if (rectangular)
        return QsciScintillaBase::toMimeData(text, rectangular);
    const long start = Send(SCI_GETSELECTIONSTART);
    const long end = Send(SCI_GETSELECTIONEND);
    if (Send(SCI_GETSELECTIONS) > 1 || text.size() != end - start) {
        auto *mime = new QMimeData; // several selections
        mime->setData(QStringLiteral("text/plain"), text);
        return mime;
    }
    auto *mime = new CFileTextMime(text, start, ContinuedLineStarts(start, end));
    // Followed by appends (FlushPendingText), as a claim of the display's own.
    m_pClaims[QClipboard::Selection] = mime;
    const_cast<CScintillaWnd *>(this)->WatchClaimedText();
    return mime;
}

void CScintillaWnd::SelectAll()
{
    // Scintilla's select all (QScintilla 2.13) copies every line for the
    // primary selection under X11 (ClaimSelection): 10 MB cost 100 to 200 ms,
    // most of it in fresh memory. Set this way the selection is not copied;
    // the text is claimed where it is.
    const long length = Send(SCI_GETLENGTH);
    Send(SCI_CLEARSELECTIONS);
    Send(SCI_SETSELECTION, 0, length); // caret, anchor
    if (length > 0)
        ClaimText(0, length, QClipboard::Selection);
}

bool CScintillaWnd::SelectQuietly(long anchor, long caret)
{
    if (Send(SCI_GETSELECTIONS) > 1 || Send(SCI_GETSELECTIONMODE) != SC_SEL_STREAM)
        return false;
    Send(SCI_SETSELECTION, static_cast<unsigned long>(caret), anchor);
    Send(SCI_SCROLLCARET);
    return true;
}

void CScintillaWnd::SelectByKey(long anchor, long caret)
{
    if (!SelectQuietly(anchor, caret)) {
        Send(SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
        return;
    }
    // Scintilla claims the primary selection for every selection a key
    // makes that is not empty; so does the display, without the copy.
    if (anchor != caret)
        ClaimText(std::min(anchor, caret), std::max(anchor, caret), QClipboard::Selection);
}

void CScintillaWnd::ClaimText(long start, long end, int mode)
{
    QClipboard *clipboard = QApplication::clipboard();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        return;
    auto *mime = new CFileTextMime(this, start, end, mode == QClipboard::Selection);
    m_pClaims[mode] = mime;
    WatchClaimedText();
    clipboard->setMimeData(mime, QClipboard::Mode(mode));
}

void CScintillaWnd::WatchClaimedText()
{
    // Before-change notices only: QScintilla's own work for a notice (its
    // accessible's count of the characters before the change) is done for
    // changes made, not for changes about to be made.
    Send(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
}

void CScintillaWnd::OnTextChanging(int position, int type, int length)
{
    if (m_bTrimming)
        return; // TrimTopLines has seen to the claims
    bool watching = false;
    for (int mode = QClipboard::Clipboard; mode <= QClipboard::Selection; ++mode) {
        CFileTextMime *claim = m_pClaims[mode];
        // The clipboard's text once out of the display needs nothing more;
        // the primary selection's place is followed for FlushPendingText.
        if (claim && mode == QClipboard::Clipboard && !claim->IsInDisplay())
            m_pClaims[mode] = claim = nullptr;
        if (!claim)
            continue;
        watching = true;
        const bool insert = type & SC_MOD_BEFOREINSERT;
        if (position >= claim->End())
            continue; // behind it: appended text
        if (insert ? position <= claim->Start() : position + long(length) <= claim->Start()) {
            claim->Move(insert ? length : -length); // before it: lines over the cap
            continue;
        }
        claim->TakeOut();
    }
    if (!watching)
        Send(SCI_SETMODEVENTMASK, 0);
}

void CScintillaWnd::CopySelection()
{
    // Rectangular and multiple selections are Scintilla's own business.
    if (Send(SCI_SELECTIONISRECTANGLE) || Send(SCI_GETSELECTIONS) > 1) {
        Send(SCI_COPY);
        return;
    }
    const long start = Send(SCI_GETSELECTIONSTART);
    const long end = Send(SCI_GETSELECTIONEND);
    if (end <= start)
        return; // as Scintilla's copy: an empty selection leaves the clipboard alone
    // Handed over as UTF-8, as the display holds it, and copied out of the
    // display only when a paste asks for it or the display is about to
    // change it.
    ClaimText(start, end, QClipboard::Clipboard);
}
