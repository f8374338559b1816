#include "tailview/scintillawnd.h"

#include "tailview/displayaccessible.h"
#include "tailview/filetextmime.h"
#include "tailview/longlines.h"

#include <QClipboard>
#include <QElapsedTimer>

#include <algorithm>

// How text comes into the display: from the feed (displayfeed.h) a slice per
// event-loop pass, while the display is on screen, into buffers grown ahead
// of it (textgrowth.h), with the lines over the cap taken from the top.

void CScintillaWnd::SetAllText(const char *text, qsizetype length)
{
    if (!text || !m_bCreated)
        return;
    m_bFlushPending = false;
    m_topText.clear();
    m_bHoldView = false;
    m_feed.Restart();
    // SCI_SETTEXT would stop at the first zero byte.
    ClearText();
    ClearRuleColours();
    if (!m_arrIndicatorWords.isEmpty())
        MarkHighlightWords(0);
    if (m_pHighlightExpression)
        MarkHighlightExpression(0);
    // The first slice at once, also on a display not on screen.
    m_feed.SetWholeText(text, length);
    m_bFlushPending = true;
    FlushPendingText();
}

void CScintillaWnd::SetMaxLines(int lines)
{
    m_feed.SetMaxLines(lines);
    if (m_bCreated && TrimToCap() > 0)
        ScrollToEnd();
}

long CScintillaWnd::TrimToCap()
{
    const long length = Send(SCI_GETLENGTH);
    const long lines = Send(SCI_GETLINECOUNT);
    const bool endsWithLineFeed = length > 0 && Send(SCI_GETCHARAT, static_cast<unsigned long>(length - 1)) == '\n';
    return TrimTopLines(long(LinesOverCap(lines, endsWithLineFeed, m_feed.MaxLines())), lines);
}

long CScintillaWnd::TrimBeforeInsert(const QByteArray &shown)
{
    const long length = Send(SCI_GETLENGTH);
    const long lines = Send(SCI_GETLINECOUNT);
    // The lines the text will add, counted as Scintilla counts them: at
    // each CR, LF, and CR LF as one.
    bool afterCr = length > 0 && Send(SCI_GETCHARAT, static_cast<unsigned long>(length - 1)) == '\r';
    long added = 0;
    for (const char c : shown) {
        if (c == '\r' || (c == '\n' && !afterCr))
            ++added;
        afterCr = c == '\r';
    }
    long drop = long(LinesOverCap(lines + added, shown.endsWith('\n'), m_feed.MaxLines()));
    // The pieces of a broken line go with it.
    while (drop > 0 && drop < lines && (Send(SCI_MARKERGET, static_cast<unsigned long>(drop)) & (1L << kContinuationMarker)))
        ++drop;
    // Only lines that the new text does not continue; the rest goes once it is in.
    if (drop <= 0 || drop >= lines - 1)
        return 0;
    // With wrapping on, Scintilla keeps one range of lines to wrap again and
    // widens it over every change: lines taken from the top after an append
    // would have it wrap the whole display. Taken before, the top line waits
    // alone and is wrapped at once, and the new lines wait by themselves.
    const bool waiting = IsWrapPending();
    const long cut = TrimTopLines(drop, lines);
    if (!waiting)
        WrapPendingLines(kWrapBudgetMs);
    return cut;
}

long CScintillaWnd::TrimTopLines(long drop, long lines)
{
    if (drop <= 0)
        return 0;
    // The pieces of a broken line go with it.
    while (drop < lines && (Send(SCI_MARKERGET, static_cast<unsigned long>(drop)) & (1L << kContinuationMarker)))
        ++drop;
    const long cut = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(drop));
    if (cut <= 0)
        return 0;
    // Text handed over from these lines is taken out while their marks
    // still say where long lines were broken. The primary selection follows
    // the selection instead while part of it stays: the selection loses
    // these lines too, and is claimed again as it is set after an append.
    for (int mode = QClipboard::Clipboard; mode <= QClipboard::Selection; ++mode) {
        CFileTextMime *claim = m_pClaims[mode];
        if (!claim)
            continue;
        if (claim->Start() < cut && (mode == QClipboard::Clipboard || claim->End() <= cut))
            claim->TakeOut();
        else if (claim->Start() < cut)
            claim->DropFront(cut - claim->Start());
        claim->Move(-cut);
    }
    m_bTrimming = true;
    // Scintilla would hand the markers of deleted lines to the first line
    // that stays; they go with their lines instead. The line feeds before
    // continued lines are the display's, not the file's.
    long breaks = 0;
    for (long line = Send(SCI_MARKERNEXT, 0, -1L); line >= 0 && line < drop;
         line = Send(SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), -1L)) {
        if (line > 0 && (Send(SCI_MARKERGET, static_cast<unsigned long>(line)) & (1L << kContinuationMarker)))
            ++breaks;
        Send(SCI_MARKERDELETE, static_cast<unsigned long>(line), -1L);
    }
    const auto *removedText = reinterpret_cast<const char *>(SendScintilla(SCI_GETRANGEPOINTER, 0UL, cut));
    const qint64 lineFeeds = removedText ? CountLineFeeds(QByteArrayView(removedText, cut)) : drop;
    // The other markers and the selection move with the text that stays.
    const QString removed = CDisplayAccessible::TextToBeRemoved(this, cut);
    Send(SCI_DELETERANGE, 0, cut);
    m_bTrimming = false;
    CDisplayAccessible::NotifyRemoved(this, removed);
    m_nRulesLine = std::max(0L, m_nRulesLine - drop);
    m_feed.NoteTopTrimmed(cut, lineFeeds - breaks);
    return cut;
}

void CScintillaWnd::ClearText()
{
    const QString removed = CDisplayAccessible::TextToBeRemoved(this, Send(SCI_GETLENGTH));
    Send(SCI_CLEARALL);
    CDisplayAccessible::NotifyRemoved(this, removed);
    // Scintilla has given its buffers back.
    m_growth.Reset();
    m_growthTimer.stop();
    m_bGrowthHeld = false;
}

void CScintillaWnd::GrowTextBuffers()
{
    m_growth.GrowIfReady([this](qsizetype size) { Send(SCI_ALLOCATE, static_cast<unsigned long>(size)); });
    WatchTextGrowth();
}

void CScintillaWnd::WatchTextGrowth()
{
    if (!m_growth.IsPreparing())
        m_growthTimer.stop();
    else if (!m_growthTimer.isActive())
        m_growthTimer.start(kGrowthPollMs, this);
}

long CScintillaWnd::InsertAtEnd(const QByteArray &utf8)
{
    if (utf8.isEmpty())
        return 0;
    QList<qsizetype> breaks;
    const QByteArray shown = m_feed.BreakLines(utf8, breaks);
    long cut = m_feed.MaxLines() > 0 ? TrimBeforeInsert(shown) : 0;
    const long end = Send(SCI_GETLENGTH);
    Send(SCI_APPENDTEXT, static_cast<unsigned long>(shown.size()), shown.constData());
    CDisplayAccessible::NotifyAppended(this, end);
    for (const qsizetype at : std::as_const(breaks)) {
        const long line = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(end + at));
        Send(SCI_MARKERADD, static_cast<unsigned long>(line), kContinuationMarker);
    }
    if (m_pRules)
        ColourNewLines();
    if (m_feed.MaxLines() > 0)
        cut += TrimToCap();
    return cut;
}

void CScintillaWnd::AppendMarkerLine(const QString &text)
{
    if (!m_bCreated)
        return;
    const long length = Send(SCI_GETLENGTH);
    m_feed.AppendMarker(text, length > 0 ? char(Send(SCI_GETCHARAT, static_cast<unsigned long>(length - 1))) : '\n');
    m_bFlushPending = true;
    if (IsOnScreen())
        FlushPendingText();
}

void CScintillaWnd::AppendText(const char *text, qsizetype length)
{
    if (!m_bCreated)
        return;
    // Decoded at once: what a covered display saves is the layout, and the
    // decoder's state must follow the order of the chunks.
    m_feed.Append(text, length, Send(SCI_GETLENGTH));
    m_bFlushPending = true;
    if (IsOnScreen())
        FlushPendingText();
}

void CScintillaWnd::FlushPendingText()
{
    if (!m_bFlushPending)
        return;
    m_bFlushPending = false;
    if (m_feed.ReplacesDisplay()) {
        const long length = Send(SCI_GETLENGTH);
        ClearText();
        m_feed.NoteDisplayReplaced(length);
        ClearRuleColours();
    }
    // Earlier text goes in before appended text: between its slices the
    // text stays in one place in Scintilla's buffers, which an append at the
    // end would move each time. Appended text comes in between its pieces.
    if (!m_topText.empty()) {
        const qsizetype room = std::max(m_nSliceBytes, Send(SCI_GETWRAPMODE) == SC_WRAP_NONE ? kTopSliceBytes : 0)
                               - m_nPassBytes;
        const size_t pieces = m_topText.size();
        if (room > 0) {
            // The buffers grow into memory made ready for them, as for appended text.
            GrowTextBuffers();
            const bool wait = m_growth.MustWait(Send(SCI_GETLENGTH), std::min(room, TopTextBytes()));
            WatchTextGrowth();
            m_bGrowthHeld = wait;
            if (wait) {
                m_bFlushPending = true;
                return;
            }
            const qsizetype before = Send(SCI_GETLENGTH);
            InsertTopSlice(room);
            m_nPassBytes += Send(SCI_GETLENGTH) - before;
            m_sinceInsert.start();
        }
        m_bFlushPending = !m_topText.empty();
        if (m_topText.size() == pieces || m_nPassBytes >= m_nSliceBytes) {
            m_bFlushPending = true;
            QueueNextSlice();
            return;
        }
    }
    // A selection the user made survives, as it does an append on screen.
    long selStart = Send(SCI_GETSELECTIONSTART);
    long selEnd = Send(SCI_GETSELECTIONEND);
    const qsizetype left = m_feed.PendingBytes();
    // What this event-loop pass may still take in.
    const qsizetype room = m_nSliceBytes - m_nPassBytes;
    if (left > 0 && room <= 0) {
        m_bFlushPending = true;
        QueueNextSlice();
        return;
    }
    if (left > 0) {
        // Every line that comes in is laid out before the display scrolls to
        // it: a large text goes in a slice per event-loop pass.
        const qsizetype take = m_feed.SliceLength(room);
        // Growing a large display's text buffers into fresh memory would
        // take long: the text waits (a moment) for memory made ready instead.
        // (Growing into it is a copy of tens of milliseconds at most.)
        GrowTextBuffers();
        const bool wait = m_growth.MustWait(Send(SCI_GETLENGTH), take);
        WatchTextGrowth(); // MustWait may have begun or given up making blocks ready
        m_bGrowthHeld = wait;
        if (wait) {
            m_bFlushPending = true;
            return;
        }
        const QByteArray utf8 = m_feed.TakeSlice(take);
        m_nPassBytes += take;
        m_sinceInsert.start();
        if (m_feed.HasPending())
            m_bFlushPending = true;
        long end = Send(SCI_GETLENGTH);
        const long cut = InsertAtEnd(utf8);
        if (cut > 0) {
            end = std::max(0L, end - cut);
            selStart -= cut;
            selEnd -= cut;
            if (selEnd <= 0)
                selStart = selEnd = 0;
            selStart = std::max(0L, selStart);
        }
        // A word may have begun at the end of the text before.
        if (!m_arrIndicatorWords.isEmpty())
            MarkHighlightWords(std::max(0L, end - m_nLongestIndicatorWord));
        if (m_pHighlightExpression)
            MarkHighlightExpression(end);
    }
    // The next pass wraps the new lines and takes the rest.
    if (m_bFlushPending || m_nPassBytes > 0)
        QueueNextSlice();
    if (selEnd <= selStart) {
        if (KeepsView())
            return;
        m_bHoldView = false;
        ScrollToEnd();
        return;
    }
    // A selection stays with the caret at its end. Under X11 every setting of
    // a selection by Scintilla copies all of it to the primary selection
    // (QScintilla 2.13, ClaimSelection): one that is in place already is only
    // scrolled to, and another is set without that copy.
    if (Send(SCI_GETANCHOR) == selStart && Send(SCI_GETCURRENTPOS) == selEnd)
        Send(SCI_SCROLLCARET);
    else
        SetSelection(selStart, selEnd);
}

void CScintillaWnd::QueueNextSlice()
{
    if (m_bFlushQueued)
        return;
    m_bFlushQueued = true;
    QMetaObject::invokeMethod(this, &CScintillaWnd::FlushNextSlice, Qt::QueuedConnection);
}

void CScintillaWnd::FlushNextSlice()
{
    m_bFlushQueued = false;
    const qsizetype inserted = m_nPassBytes;
    m_nPassBytes = 0;
    // A display covered meanwhile goes on when it is painted again.
    if (!IsOnScreen())
        return;
    // Scintilla would wrap the lines that came in a few at a time when idle,
    // and all that are left at once at the next caret key: they are wrapped
    // here a pass at a time before the next slice comes in. While a new width
    // has every line waiting, the text still goes on coming in, a slice now
    // and then.
    QElapsedTimer pass;
    pass.start();
    const bool wrapped = WrapPendingLines(kWrapBudgetMs);
    const qint64 wrapMs = pass.elapsed();
    // Scintilla wraps all the lines of the last slice in one of its passes:
    // the next slice is as large as wraps within the budget at that rate.
    if (wrapped && inserted > 0)
        m_nSliceBytes = wrapMs > 0 ? std::clamp(qsizetype(inserted * kWrapBudgetMs / wrapMs), kMinFlushSliceBytes,
                                                kFlushSliceBytes)
                                   : kFlushSliceBytes;
    if (!m_bFlushPending)
        return;
    if (!wrapped && m_sinceInsert.isValid() && m_sinceInsert.elapsed() < kWrapHoldMs) {
        QueueNextSlice();
        return;
    }
    // One of Scintilla's wrap passes can take most of what a pass may (long
    // display lines take long to lay out): the next slice then comes in on
    // the next pass.
    if (wrapped && wrapMs > kWrapBudgetMs) {
        QueueNextSlice();
        return;
    }
    FlushPendingText();
}

void CScintillaWnd::ClearAll()
{
    m_bFlushPending = false;
    m_topText.clear();
    m_bHoldView = false;
    m_feed.Clear();
    ClearText();
    ClearRuleColours();
}
