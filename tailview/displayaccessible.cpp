/*
 * Exposes a Scintilla display to Qt accessibility as text, converting between the UTF-16 offsets
 * of the accessibility interface and Scintilla's UTF-8 byte positions. The conversion rests on
 * Scintilla's UTF-16 line character index, which EnsureIndex allocates on demand; OffsetOf maps
 * bytes to offsets and PositionOf maps back, and the text, boundary, caret and selection queries
 * build on both. Caret and selection moves are reported from SCN_UPDATEUI, and the static Notify
 * helpers report text appended, prepended or removed. Events go out only while accessibility is
 * active or listening is forced, to the forced sink if one is set, otherwise to Qt.
 */
#include "tailview/displayaccessible.h"

#include <Qsci/qsciscintillabase.h>

#include <QTextBoundaryFinder>

#include <algorithm>

using Sci = QsciScintillaBase;

namespace {

// Requests the UTF-16 line index and serves as the index argument of the index queries.
constexpr long kUtf16 = Sci::SC_LINECHARACTERINDEX_UTF16;

// Shared by every instance: ForceListening sets both, IsListening and Deliver read them.
bool g_bForceListening = false;
CDisplayAccessible::NoticeSink g_pSink = nullptr;

long Send(const Sci *display, unsigned msg, unsigned long wParam = 0, long lParam = 0)
{
    return display->SendScintilla(msg, wParam, lParam);
}

long LineCount(const Sci *display)
{
    return Send(display, Sci::SCI_GETLINECOUNT);
}

long LineStartOffset(const Sci *display, long line)
{
    return Send(display, Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), kUtf16);
}

// The bytes [from, to) as text; the display holds UTF-8.
QString TextRange(const Sci *display, long from, long to)
{
    if (to <= from)
        return QString();
    // One byte more than the range, since SCI_GETTEXTRANGE writes a terminating zero; the
    // conversion then takes only to - from bytes.
    QByteArray utf8(to - from + 1, '\0');
    display->SendScintilla(Sci::SCI_GETTEXTRANGE, int(from), int(to), utf8.data());
    return QString::fromUtf8(utf8.constData(), to - from);
}

// Whether index at of text falls between the two halves of a surrogate pair.
bool SplitsPair(const QString &text, int at)
{
    // Example: in "a" followed by a surrogate pair, index 2 is the low half after the high half,
    // so it splits; index 1 does not.
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() && text.at(at - 1).isHighSurrogate();
}

} // namespace

CDisplayAccessible::CDisplayAccessible(QsciScintillaBase *display)
    : QAccessibleWidget(display, QAccessible::EditableText)
{
    // Caret and selection moves, whoever made them; Scintilla reports them
    // once per repaint at most.
    m_updateConnection = QObject::connect(display, &QsciScintillaBase::SCN_UPDATEUI, display,
                                          [this](int updated) { OnUpdateUi(updated); });
}

// Cut here because the lambda holds this while the display, its context object, can outlive it.
CDisplayAccessible::~CDisplayAccessible()
{
    QObject::disconnect(m_updateConnection);
}

QsciScintillaBase *CDisplayAccessible::Display() const
{
    return static_cast<QsciScintillaBase *>(widget());
}

long CDisplayAccessible::Send(unsigned msg, unsigned long wParam, long lParam) const
{
    return ::Send(Display(), msg, wParam, lParam);
}

void *CDisplayAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Declaring the text interface lets assistive tools call the offset methods below; every other
    // interface comes from the widget base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State CDisplayAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectableText = true;
    state.readOnly = Send(Sci::SCI_GETREADONLY) != 0;
    state.editable = !state.readOnly;
    return state;
}

QString CDisplayAccessible::text(QAccessible::Text type) const
{
    QString text = QAccessibleWidget::text(type);
    // Fallback name: the nearest ancestor with a title, stopping at the top-level window, so a
    // nameless display takes its document window's title.
    if (type == QAccessible::Name && text.isEmpty()) {
        // The document window's title names the file shown.
        for (const QWidget *up = widget()->parentWidget(); up && text.isEmpty(); up = up->parentWidget()) {
            text = up->windowTitle();
            if (up->isWindow())
                break;
        }
    }
    return text;
}

bool CDisplayAccessible::IsListening()
{
    return g_bForceListening || QAccessible::isActive();
}

void CDisplayAccessible::ForceListening(bool on, NoticeSink sink)
{
    g_bForceListening = on;
    // Turning listening off also drops the sink, so Deliver goes back to Qt.
    g_pSink = on ? sink : nullptr;
}

void CDisplayAccessible::Deliver(QAccessibleEvent *event)
{
    if (g_pSink)
        g_pSink(event);
    else
        QAccessible::updateAccessibility(event);
}

void CDisplayAccessible::EnsureIndex(QsciScintillaBase *display)
{
    // Allocated once per display; later calls see the flag set and do nothing.
    if (!(::Send(display, Sci::SCI_GETLINECHARACTERINDEX) & kUtf16))
        ::Send(display, Sci::SCI_ALLOCATELINECHARACTERINDEX, kUtf16);
}

int CDisplayAccessible::OffsetOf(QsciScintillaBase *display, long position)
{
    EnsureIndex(display);
    // The offset is the line's UTF-16 start from the index plus the code units from the line's
    // byte start to position. Example: a line at byte 10 and offset 8, with position 13 after a
    // two-byte "é" and "x", gives 8 + 2 = 10.
    const long line = ::Send(display, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long lineStart = ::Send(display, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return int(LineStartOffset(display, line)
               + ::Send(display, Sci::SCI_COUNTCODEUNITS, static_cast<unsigned long>(lineStart), position));
}

int CDisplayAccessible::characterCount() const
{
    EnsureIndex(Display());
    // The start of the line after the last is the end of the text.
    return int(LineStartOffset(Display(), LineCount(Display())));
}

int CDisplayAccessible::Clamp(int offset) const
{
    // Offsets given to text, the caret and the selection setters are pinned to 0..count here
    // rather than rejected.
    return std::clamp(offset, 0, characterCount());
}

long CDisplayAccessible::LineOfOffset(int offset) const
{
    EnsureIndex(Display());
    return Send(Sci::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(Clamp(offset)), kUtf16);
}

long CDisplayAccessible::PositionOf(int offset) const
{
    offset = Clamp(offset);
    if (offset == characterCount())
        return Send(Sci::SCI_GETLENGTH);
    const long line = LineOfOffset(offset);
    const long lineStart = Send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long within = offset - LineStartOffset(Display(), line);
    // The relative move counts code units from the line's byte start, so a multi-byte character is
    // stepped over whole.
    return within == 0 ? lineStart
                       : Send(Sci::SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(lineStart), within);
}

// The end is the next line's start, so a line's span includes its line end; past the last line
// that is the text's end, which characterCount relies on.
void CDisplayAccessible::LineSpan(long line, int *start, int *end) const
{
    *start = int(LineStartOffset(Display(), line));
    *end = int(LineStartOffset(Display(), line + 1));
}

QString CDisplayAccessible::text(int startOffset, int endOffset) const
{
    startOffset = Clamp(startOffset);
    endOffset = Clamp(endOffset);
    if (endOffset <= startOffset)
        return QString();
    return TextRange(Display(), PositionOf(startOffset), PositionOf(endOffset));
}

bool CDisplayAccessible::SpanAt(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const
{
    const int count = characterCount();
    // offset == count is accepted: line and word queries at the end still answer, and only the
    // character query refuses it.
    if (offset < 0 || offset > count)
        return false;
    switch (type) {
    case QAccessible::NoBoundary:
        *start = 0;
        *end = count;
        return true;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        LineSpan(LineOfOffset(offset), start, end);
        return true;
    case QAccessible::CharBoundary: {
        if (offset == count)
            return false;
        // Reads up to one unit on each side so that a surrogate pair around offset can be seen; at
        // is offset's index within that snippet.
        const QString around = text(std::max(0, offset - 1), std::min(count, offset + 2));
        const int at = offset - std::max(0, offset - 1);
        *start = SplitsPair(around, at) ? offset - 1 : offset;
        *end = *start + 1;
        // Example: offset 5 on the high half of a pair gives start 5; the low half at 6 splits
        // from it, so end becomes 7.
        if (SplitsPair(around, *end - std::max(0, offset - 1)))
            ++*end;
        return true;
    }
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: {
        int lineStart = 0;
        int lineEnd = 0;
        LineSpan(LineOfOffset(offset), &lineStart, &lineEnd);
        const QString line = text(lineStart, lineEnd);
        QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                     : QTextBoundaryFinder::Sentence,
                                   line);
        // Boundaries are searched within the offset's line only, in line-relative indices that are
        // added back to lineStart afterwards.
        finder.setPosition(offset - lineStart);
        // At a boundary the span starts there, otherwise at the previous one; the finder is reset
        // before looking forward because toPreviousBoundary moved it.
        const int from = finder.isAtBoundary() ? int(finder.position()) : int(finder.toPreviousBoundary());
        finder.setPosition(offset - lineStart);
        int to = int(finder.toNextBoundary());
        if (from < 0)
            return false;
        // With no further boundary, the span runs to the line's end.
        if (to < 0)
            to = int(line.size());
        *start = lineStart + from;
        *end = lineStart + to;
        // An empty span counts as a failure except at the very end of the text.
        return *end > *start || offset == count;
    }
    }
    return false;
}

QString CDisplayAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                         int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0;
    int end = 0;
    if (!SpanAt(offset, boundaryType, &start, &end))
        return QString();
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString CDisplayAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0;
    int end = 0;
    if (boundaryType == QAccessible::NoBoundary) {
        end = Clamp(offset);
    } else {
        // The span just before the one at offset (offset at the end: the last).
        int atStart = offset;
        // At the end of the text the character query fails, and the span before is then looked up
        // from the end itself.
        if (SpanAt(offset, boundaryType, &start, &end))
            atStart = start;
        else if (offset != characterCount())
            return QString();
        // Nothing lies before offset 0, and a span found that does not begin before atStart is not
        // a preceding one.
        if (atStart <= 0 || !SpanAt(atStart - 1, boundaryType, &start, &end) || start >= atStart)
            return QString();
    }
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

QString CDisplayAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    int start = 0;
    int end = 0;
    if (boundaryType == QAccessible::NoBoundary) {
        start = Clamp(offset);
        end = characterCount();
    } else {
        // The span that begins where the one at offset ends.
        if (!SpanAt(offset, boundaryType, &start, &end) || end <= start)
            return QString();
        // The next span must begin at or after where the current one ends; an empty current span
        // was already refused.
        const int atEnd = end;
        if (!SpanAt(atEnd, boundaryType, &start, &end) || start < atEnd)
            return QString();
    }
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
}

int CDisplayAccessible::cursorPosition() const
{
    return OffsetOf(Display(), Send(Sci::SCI_GETCURRENTPOS));
}

void CDisplayAccessible::setCursorPosition(int position)
{
    Send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(PositionOf(position)));
}

int CDisplayAccessible::selectionCount() const
{
    return Send(Sci::SCI_GETSELECTIONEND) > Send(Sci::SCI_GETSELECTIONSTART) ? 1 : 0;
}

void CDisplayAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = OffsetOf(Display(), Send(Sci::SCI_GETSELECTIONSTART));
    *endOffset = OffsetOf(Display(), Send(Sci::SCI_GETSELECTIONEND));
}

void CDisplayAccessible::addSelection(int startOffset, int endOffset)
{
    // One selection only: a new one replaces it.
    setSelection(0, startOffset, endOffset);
}

void CDisplayAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        Send(Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(Send(Sci::SCI_GETCURRENTPOS)));
}

void CDisplayAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // Both offsets go through PositionOf, so they are clamped and converted to bytes; start
    // becomes the anchor and end the caret.
    Send(Sci::SCI_SETSEL, static_cast<unsigned long>(PositionOf(startOffset)), PositionOf(endOffset));
}

QRect CDisplayAccessible::characterRect(int offset) const
{
    if (offset < 0 || offset >= characterCount())
        return QRect();
    const long position = PositionOf(offset);
    const long next = Send(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
    const long line = Send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const int x = int(Send(Sci::SCI_POINTXFROMPOSITION, 0, position));
    const int y = int(Send(Sci::SCI_POINTYFROMPOSITION, 0, position));
    int width = int(Send(Sci::SCI_POINTXFROMPOSITION, 0, next)) - x;
    // A zero width, or a next position on another line, marks a line end, which gets the width of
    // a space in the default style.
    if (width <= 0 || Send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(next)) != line)
        width = int(Display()->SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, " ")); // a line end
    const int height = int(Send(Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    const QPoint topLeft = Display()->viewport()->mapToGlobal(QPoint(x, y));
    return QRect(topLeft, QSize(width, height));
}

int CDisplayAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = Display()->viewport()->mapFromGlobal(point);
    // POSITIONFROMPOINTCLOSE gives -1 away from the text, which becomes the -1 for no character.
    const long position = Send(Sci::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(local.x()), local.y());
    return position < 0 ? -1 : OffsetOf(Display(), position);
}

void CDisplayAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // End is passed first so that, when not all of the range fits, Scintilla keeps the start in
    // view.
    Send(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(PositionOf(endIndex)), PositionOf(startIndex));
}

QString CDisplayAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}

void CDisplayAccessible::OnUpdateUi(int updated)
{
    // Only selection updates matter, and only while someone listens; the caret event goes out each
    // time, the selection event only when the range differs from the last one sent.
    if (!IsListening() || !(updated & Sci::SC_UPDATE_SELECTION))
        return;
    QsciScintillaBase *display = Display();
    QAccessibleTextCursorEvent moved(display, cursorPosition());
    Deliver(&moved);
    int start = 0;
    int end = 0;
    selection(0, &start, &end);
    if (start != m_nLastSelStart || end != m_nLastSelEnd) {
        m_nLastSelStart = start;
        m_nLastSelEnd = end;
        QAccessibleTextSelectionEvent selected(display, start, end);
        Deliver(&selected);
    }
}

void CDisplayAccessible::NotifyAppended(QsciScintillaBase *display, long from)
{
    if (!IsListening())
        return;
    // Everything from from to the end is taken as appended; nothing is sent unless the length grew
    // past from.
    const long to = ::Send(display, Sci::SCI_GETLENGTH);
    if (to <= from)
        return;
    QAccessibleTextInsertEvent inserted(display, OffsetOf(display, from), TextRange(display, from, to));
    Deliver(&inserted);
}

void CDisplayAccessible::NotifyInsertedAtTop(QsciScintillaBase *display, long bytes)
{
    if (!IsListening() || bytes <= 0)
        return;
    // Prepended text starts at offset 0 and is read now, so it must already be in the display.
    QAccessibleTextInsertEvent inserted(display, 0, TextRange(display, 0, bytes));
    Deliver(&inserted);
}

QString CDisplayAccessible::TextToBeRemoved(QsciScintillaBase *display, long bytes)
{
    // Called before the removal, while the text can still be read; past kMaxRemovedNoticeBytes, or
    // with nobody listening, the empty result makes NotifyRemoved send nothing.
    if (!IsListening() || bytes <= 0 || bytes > kMaxRemovedNoticeBytes)
        return QString();
    return TextRange(display, 0, bytes);
}

void CDisplayAccessible::NotifyRemoved(QsciScintillaBase *display, const QString &removed)
{
    if (removed.isEmpty() || !IsListening())
        return;
    // Reported at offset 0, matching TextToBeRemoved reading from the start.
    QAccessibleTextRemoveEvent event(display, 0, removed);
    Deliver(&event);
}
