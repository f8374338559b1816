#include "tailview/displayfeed.h"

#include "tailview/longlines.h"

#include <algorithm>

void CDisplayFeed::SetEncoding(const char *encoding)
{
    if (m_encoding == encoding)
        return;
    m_encoding = encoding;
    m_decoder = std::make_unique<CTextDecoder>(encoding);
}

QByteArray CDisplayFeed::ShownEncoding() const
{
    if (m_encoding != "auto")
        return m_encoding;
    return FoundEncodings() == CTextDecoder::FoundCp949 ? QByteArray("CP949") : QByteArray("UTF-8");
}

void CDisplayFeed::Restart()
{
    DropPending();
    // A decoder of its own, which has found nothing in the new text yet.
    m_decoder = std::make_unique<CTextDecoder>(m_encoding.constData());
    ResetLineCount();
    m_nLastLineBytes = 0;
    m_bLastLineContinued = false;
    m_replacements.clear();
}

void CDisplayFeed::SetWholeText(const char *text, qsizetype length)
{
    m_pendingText = Decode(text, length, 0);
    NoteAdded(m_pendingText);
    if (m_nMaxLines > 0) {
        m_nPendingLineFeeds = m_pendingText.count('\n');
        TrimPendingToCap();
        m_bClearBeforeFlush = false; // the display is empty
    }
}

void CDisplayFeed::Clear()
{
    DropPending();
    m_replacements.clear();
    ResetLineCount();
    m_nLastLineBytes = 0;
    m_bLastLineContinued = false;
}

void CDisplayFeed::DropPending()
{
    m_pendingText.clear();
    m_nPendingFrom = 0;
    m_nPendingLineFeeds = 0;
    m_bClearBeforeFlush = false;
}

void CDisplayFeed::ResetLineCount()
{
    ++m_nGeneration;
    m_nAppendedLineFeeds = 0;
    m_nTrimmedLineFeeds = 0;
    emit textReset();
}

void CDisplayFeed::NoteAdded(const QByteArray &utf8)
{
    const qint64 firstLine = m_nAppendedLineFeeds;
    m_nAppendedLineFeeds += utf8.count('\n');
    emit textAdded(utf8, firstLine);
}

QByteArray CDisplayFeed::Decode(const char *text, qsizetype length, qsizetype displayBytes)
{
    QByteArray utf8 = m_decoder->Decode(text, length);
    const QByteArray records = m_decoder->TakeReplacements();
    if (!records.isEmpty()) {
        m_replacements.append(records);
        // Each U+FFFD takes three bytes of the text: more records than that
        // belong to lines that are gone. Cut when there are twice as many.
        const qsizetype shown = displayBytes + m_pendingText.size() + utf8.size();
        const qsizetype keep = (shown / 3 + 1) * CTextDecoder::kReplacementRecord;
        if (m_replacements.size() > 2 * keep)
            m_replacements.remove(0, m_replacements.size() - keep);
    }
    return utf8;
}

void CDisplayFeed::Append(const char *text, qsizetype length, qsizetype displayBytes)
{
    if (!text || length <= 0)
        return;
    const QByteArray utf8 = Decode(text, length, displayBytes);
    // A covered display's text grows read by read. QByteArray's own growth
    // copies the whole text into new memory each time it runs out of room;
    // a reserve grows it in place where it can.
    const qsizetype needed = m_pendingText.size() + utf8.size();
    if (!m_pendingText.isEmpty() && needed > m_pendingText.capacity())
        m_pendingText.reserve(std::max(needed, 2 * m_pendingText.capacity()));
    m_pendingText.append(utf8);
    NoteAdded(utf8);
    if (m_nMaxLines > 0) {
        m_nPendingLineFeeds += utf8.count('\n');
        TrimPendingToCap();
    }
}

void CDisplayFeed::AppendMarker(const QString &text, char lastShown)
{
    m_decoder->Reset();
    const char last = !m_pendingText.isEmpty() ? m_pendingText.back() : lastShown;
    QByteArray added;
    if (last != '\n' && last != '\r')
        added.append('\n');
    added.append(text.toUtf8());
    added.append('\n');
    m_pendingText.append(added);
    NoteAdded(added);
    if (m_nMaxLines > 0)
        m_nPendingLineFeeds = m_pendingText.count('\n') - m_pendingText.left(m_nPendingFrom).count('\n');
}

void CDisplayFeed::TrimPendingToCap()
{
    // Lets the waiting text of a hidden display grow to twice the cap before
    // cutting, so that the count is not redone for every chunk.
    if (m_nMaxLines <= 0 || m_nPendingLineFeeds <= 2 * qsizetype(m_nMaxLines))
        return;
    const qsizetype cut = CutForCap(m_pendingText, m_nPendingFrom, m_nPendingLineFeeds, m_nMaxLines);
    m_nPendingLineFeeds -= m_pendingText.mid(m_nPendingFrom, cut - m_nPendingFrom).count('\n');
    m_pendingText.remove(0, cut);
    m_nPendingFrom = 0;
    // What the display holds is older than cap lines that wait.
    m_bClearBeforeFlush = true;
    m_nTrimmedLineFeeds = m_nAppendedLineFeeds - m_nPendingLineFeeds;
    emit topTrimmed();
}

void CDisplayFeed::NoteDisplayReplaced(qsizetype displayBytes)
{
    m_bClearBeforeFlush = false;
    m_nTrimmedBytes += displayBytes;
    m_nLastLineBytes = 0;
    m_bLastLineContinued = false;
}

qsizetype CDisplayFeed::SliceLength(qsizetype room) const
{
    const qsizetype left = PendingBytes();
    if (left <= room)
        return left;
    const qsizetype lineEnd = m_pendingText.lastIndexOf('\n', m_nPendingFrom + room - 1);
    qsizetype take = lineEnd >= m_nPendingFrom ? lineEnd + 1 - m_nPendingFrom : room;
    while (take < left && (static_cast<unsigned char>(m_pendingText[m_nPendingFrom + take]) & 0xC0) == 0x80)
        ++take;
    return take;
}

QByteArray CDisplayFeed::TakeSlice(qsizetype take)
{
    const QByteArray utf8 = m_pendingText.sliced(m_nPendingFrom, take);
    m_nPendingFrom += take;
    if (m_nMaxLines > 0)
        m_nPendingLineFeeds -= utf8.count('\n');
    if (m_nPendingFrom == m_pendingText.size()) {
        m_pendingText.clear();
        m_nPendingFrom = 0;
        m_nPendingLineFeeds = 0;
    }
    return utf8;
}

QByteArray CDisplayFeed::BreakLines(const QByteArray &utf8, QList<qsizetype> &breaks)
{
    return BreakLongLines(utf8, kMaxLineBytes, kContinuedLineBytes, m_nLastLineBytes, m_bLastLineContinued, breaks);
}

void CDisplayFeed::NoteTopTrimmed(qint64 bytes, qint64 lineFeeds)
{
    m_nTrimmedBytes += bytes;
    m_nTrimmedLineFeeds += lineFeeds;
    emit topTrimmed();
}

void CDisplayFeed::NotePrepended(qint64 bytes, qint64 lineFeeds)
{
    m_nTrimmedBytes -= bytes;
    const qint64 lines = m_nAppendedLineFeeds - m_nTrimmedLineFeeds + lineFeeds;
    ResetLineCount();
    m_nAppendedLineFeeds = lines;
}
