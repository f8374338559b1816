#include "tailview/scintillawnd.h"

#include "tailview/longlines.h"

// What searches and "save as" read of the display: its text as the file has
// it, walked in pieces, and a line of the file found again.

#include <algorithm>

QByteArray CScintillaWnd::GetShownText(QByteArray &replacements) const
{
    replacements = m_feed.Replacements();
    const QByteArrayView pending = QByteArrayView(m_feed.PendingText()).sliced(m_feed.PendingFrom());
    // Pending text that alone fills the cap replaces the display when it comes in.
    if (m_feed.ReplacesDisplay())
        return pending.toByteArray();
    QByteArray text = GetFileText(0, Send(SCI_GETLENGTH));
    text.append(pending);
    return text;
}

CScintillaWnd::TextWalk CScintillaWnd::BeginTextWalk() const
{
    TextWalk walk;
    walk.generation = m_feed.Generation();
    walk.pending = m_feed.PendingText();
    walk.pendingFrom = m_feed.PendingFrom();
    walk.pendingEndLine = m_feed.AppendedLineFeeds();
    if (!m_feed.ReplacesDisplay()) {
        walk.next = m_feed.TrimmedBytes();
        walk.line = m_feed.TrimmedLineFeeds();
        walk.displayEnd = m_feed.TrimmedBytes() + Send(SCI_GETLENGTH);
    }
    return walk;
}

QByteArray CScintillaWnd::WalkText(TextWalk &walk, qsizetype maxBytes) const
{
    if (walk.generation != m_feed.Generation() || m_feed.ReplacesDisplay() || !m_bCreated)
        return QByteArray();
    long pos = long(walk.next - m_feed.TrimmedBytes());
    if (pos < 0) {
        pos = 0;
        walk.line = m_feed.TrimmedLineFeeds();
    }
    const long end = std::min(long(walk.displayEnd - m_feed.TrimmedBytes()), Send(SCI_GETLENGTH));
    if (pos >= end) {
        walk.next = walk.displayEnd;
        return QByteArray();
    }
    long stop = end;
    if (pos + maxBytes < end) {
        // At the start of a line of the file, not of a piece of a broken one.
        long line = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos + maxBytes)) + 1;
        const long lines = Send(SCI_GETLINECOUNT);
        while (line < lines && (Send(SCI_MARKERGET, static_cast<unsigned long>(line)) & (1L << kContinuationMarker)))
            ++line;
        if (line < lines)
            stop = std::min(end, Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    }
    const QByteArray text = GetFileText(pos, stop);
    walk.next = stop + m_feed.TrimmedBytes();
    walk.line += CountLineFeeds(text);
    return text;
}

bool CScintillaWnd::SelectFileLine(qint64 line, qsizetype start, qsizetype length)
{
    const qint64 fileLine = line - m_feed.TrimmedLineFeeds();
    if (!m_bCreated || fileLine < 0 || m_feed.ReplacesDisplay())
        return false;
    // Each continued line before it moves it one display line down.
    const long mask = 1L << kContinuationMarker;
    long displayLine = long(fileLine);
    for (long marked = Send(SCI_MARKERNEXT, 1, mask); marked >= 0 && marked <= displayLine;
         marked = Send(SCI_MARKERNEXT, static_cast<unsigned long>(marked + 1), mask))
        ++displayLine;
    const long lines = Send(SCI_GETLINECOUNT);
    if (displayLine >= lines)
        return false;
    // A byte of the file's line, over the pieces it was broken into.
    const auto position = [&](qsizetype offset) {
        long piece = displayLine;
        long pieceStart = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(piece));
        for (;;) {
            const long pieceLength = Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(piece)) - pieceStart;
            const bool continued =
                piece + 1 < lines && (Send(SCI_MARKERGET, static_cast<unsigned long>(piece + 1)) & mask);
            if (!continued || offset < pieceLength)
                return pieceStart + long(std::min<qsizetype>(offset, pieceLength));
            offset -= pieceLength;
            pieceStart = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(++piece));
        }
    };
    SetSelection(position(start), position(start + length));
    return true;
}
