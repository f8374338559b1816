#include "tailview/scintillawnd.h"

#include "tailview/displayaccessible.h"
#include "tailview/filetextmime.h"
#include "tailview/longlines.h"

#include <algorithm>

// Text from above what the display holds: it goes in at the top, a slice of
// whole display lines per event-loop pass, the end of the nearest piece first.

void CScintillaWnd::PrependText(EarlierPiece piece)
{
    if (!m_bCreated || piece.shown.isEmpty())
        return;
    m_topText.push_back(std::move(piece));
    m_bHoldView = true;
    m_bFlushPending = true;
    if (IsOnScreen())
        FlushPendingText();
}

qsizetype CScintillaWnd::TopTextBytes() const
{
    qsizetype bytes = 0;
    for (const EarlierPiece &piece : m_topText)
        bytes += piece.shown.size();
    return bytes;
}

bool CScintillaWnd::KeepsView() const
{
    if (!m_bHoldView)
        return false;
    const long caretLine = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SCI_GETCURRENTPOS)));
    return caretLine < Send(SCI_GETLINECOUNT) - 1;
}

long CScintillaWnd::RemoveTopFileLine()
{
    const long lines = Send(SCI_GETLINECOUNT);
    long drop = 1;
    while (drop < lines && (Send(SCI_MARKERGET, static_cast<unsigned long>(drop)) & (1L << kContinuationMarker)))
        ++drop;
    if (drop >= lines)
        return 0; // the line has no line end yet
    return TrimTopLines(drop, lines);
}

bool CScintillaWnd::InsertTopSlice(qsizetype room)
{
    if (m_topText.empty())
        return false;
    EarlierPiece &piece = m_topText.front();
    InsertContextLines(piece);
    // The piece's text not yet in is [0, size): it shrinks from the back.
    const qsizetype end = piece.shown.size();
    qsizetype start = std::max<qsizetype>(0, end - room);
    if (start > 0) {
        // From a display line start on (broken lines are short, so one is near).
        const qsizetype lf = piece.shown.lastIndexOf('\n', start - 1);
        start = lf < 0 ? 0 : lf + 1;
        if (start >= end) {
            const qsizetype next = piece.shown.lastIndexOf('\n', end - 2);
            start = next < 0 ? 0 : next + 1;
        }
    }
    QList<qsizetype> continued;
    while (!piece.breaks.isEmpty() && piece.breaks.back() >= start) {
        continued.append(piece.breaks.back() - start);
        piece.breaks.removeLast();
    }
    InsertLines(0, piece.shown.sliced(start, end - start), continued);
    piece.shown.truncate(start);
    if (piece.shown.isEmpty())
        m_topText.pop_front();
    return true;
}

void CScintillaWnd::InsertContextLines(EarlierPiece &piece)
{
    // The display's first lines are the file's lines from the piece's end
    // on that it shows, each with the display lines that continue it.
    qint64 fileLine = 0;
    long line = 0;
    const long lines = Send(SCI_GETLINECOUNT);
    for (const EarlierExtra &extra : std::as_const(piece.extras)) {
        while (fileLine < extra.shownBefore && line < lines - 1) {
            ++line;
            while (line < lines - 1 && (Send(SCI_MARKERGET, static_cast<unsigned long>(line)) & (1L << kContinuationMarker)))
                ++line;
            ++fileLine;
        }
        InsertLines(Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)), extra.shown, extra.breaks);
        // The inserted line is shown now: the next extra counts it.
        line = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))
                                                                      + long(extra.shown.size())));
        ++fileLine;
    }
    piece.extras.clear();
}

void CScintillaWnd::InsertLines(long at, const QByteArray &text, const QList<qsizetype> &continued)
{
    if (text.isEmpty())
        return;
    const long topDocLine = Send(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(Send(SCI_GETFIRSTVISIBLELINE)));
    const long anchor = Send(SCI_GETANCHOR);
    const long caret = Send(SCI_GETCURRENTPOS);
    const long linesBefore = Send(SCI_GETLINECOUNT);
    const long firstLine = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
    // Scintilla styles lazily from the first position changed: after an
    // insertion near the top it would style all the text below again before
    // it paints the bottom. The inserted text is styled here, and the styles
    // below it, which moved with their text, stay (QScintilla 2.13,
    // Scintilla 3.10: SCI_STARTSTYLING sets the end of the styled text).
    const long styledEnd = Send(SCI_GETENDSTYLED);
    const long length = long(text.size());
    Send(SCI_SETTARGETRANGE, static_cast<unsigned long>(at), at);
    Send(SCI_REPLACETARGET, static_cast<unsigned long>(length), text.constData()); // keeps zero bytes
    if (at == 0)
        CDisplayAccessible::NotifyInsertedAtTop(this, length);
    for (const QPointer<CFileTextMime> &claim : m_pClaims)
        if (claim && claim->Start() >= at)
            claim->Move(length);
    const long added = Send(SCI_GETLINECOUNT) - linesBefore;
    if (styledEnd > at) {
        Send(SCI_COLOURISE, static_cast<unsigned long>(at), at + length);
        Send(SCI_STARTSTYLING, static_cast<unsigned long>(styledEnd + length), 0L);
    }
    for (const qsizetype offset : continued)
        Send(SCI_MARKERADD, static_cast<unsigned long>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(at + offset))),
             kContinuationMarker);
    if (firstLine < m_nRulesLine)
        m_nRulesLine += added;
    ColourLines(firstLine, firstLine + added);
    if (!m_arrIndicatorWords.isEmpty())
        MarkHighlightWords(at, at + length);
    if (m_pHighlightExpression)
        MarkHighlightExpression(at, at + length);
    m_feed.NotePrepended(length, CountLineFeeds(text) - continued.size());
    if (anchor == at && caret == at && at == 0)
        SelectQuietly(length, length);
    if (firstLine <= topDocLine)
        Send(SCI_SETFIRSTVISIBLELINE,
             static_cast<unsigned long>(Send(SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(topDocLine + added))));
}
