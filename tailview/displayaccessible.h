#pragma once

#include <QAccessibleWidget>
#include <QMetaObject>
#include <QString>

class QsciScintillaBase;

// What assistive technology sees of a document's display: a multi-line text
// with a caret and a selection. Offsets are UTF-16 units, as Qt's accessibility
// interfaces and its AT-SPI bridge count them; the display holds UTF-8. Every
// answer comes from Scintilla's line starts and its per-line UTF-16 index, so
// it costs in proportion to the text asked for (a line, a range), never to
// the whole display. The index is made when an answer or a change notice first
// needs it, that is only once an assistive tool asks; from then on Scintilla
// keeps it up to date as text comes in.
//
// Part of the display's Scintilla wrapper (CScintillaWnd), kept in files of
// its own.
class CDisplayAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit CDisplayAccessible(QsciScintillaBase *display);
    ~CDisplayAccessible() override;

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    // The name is the widget's accessible name, else the title of the
    // document window around it (the file).
    QString text(QAccessible::Text type) const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    // Lines are the display's lines, each with its line end; a paragraph is a
    // line; words and sentences do not reach across a line end.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // Change notices from the display. Each does nothing unless an assistive
    // tool is active, and then one notice covers one change however many
    // lines it holds.
    // The text from byte position from to the end has just come in.
    static void NotifyAppended(QsciScintillaBase *display, long from);
    // The first bytes bytes have just come in at the top.
    static void NotifyInsertedAtTop(QsciScintillaBase *display, long bytes);
    // The first bytes bytes are about to go: the text the notice will carry
    // (none while no tool listens, or beyond kMaxRemovedNoticeBytes).
    static QString TextToBeRemoved(QsciScintillaBase *display, long bytes);
    // They went (removal is always from the top).
    static void NotifyRemoved(QsciScintillaBase *display, const QString &removed);
    // Larger removals (a reload of a large display) go without a notice, rather
    // than copying everything shown while the window waits.
    static constexpr long kMaxRemovedNoticeBytes = 4L << 20;

    // Whether an assistive tool listens: Qt's accessibility is active, or
    // listening was forced on where no platform bridge runs (offscreen tests,
    // and benchmarks that measure what the notices cost). While forced, the
    // notices go to sink if one is given (Qt drops them while inactive).
    using NoticeSink = void (*)(QAccessibleEvent *);
    static bool IsListening();
    static void ForceListening(bool on, NoticeSink sink = nullptr);

private:
    QsciScintillaBase *Display() const;
    long Send(unsigned msg, unsigned long wParam = 0, long lParam = 0) const;
    // Makes Scintilla keep the UTF-16 start of every line; idempotent.
    static void EnsureIndex(QsciScintillaBase *display);
    static int OffsetOf(QsciScintillaBase *display, long position);
    long PositionOf(int offset) const;
    int Clamp(int offset) const;
    // The line holding offset, as UTF-16 offsets [start, end), line end included.
    void LineSpan(long line, int *start, int *end) const;
    long LineOfOffset(int offset) const;
    // The span at offset for a boundary type; false when there is none.
    bool SpanAt(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const;
    void OnUpdateUi(int updated);
    static void Deliver(QAccessibleEvent *event);

    QMetaObject::Connection m_updateConnection;
    int m_nLastSelStart = -1;
    int m_nLastSelEnd = -1;
};
