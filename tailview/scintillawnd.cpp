#include "tailview/scintillawnd.h"

#include "res/fonts.h"
#include "tailview/displayaccessible.h"
#include "tailview/filetextmime.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QPalette>
#include <QRegularExpression>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

// The display itself: the control's setup, the font, size and wrap mode, the
// selection, the caret's blinking and the events it answers. Text comes in
// through displayingest.cpp, is coloured in displaycolours.cpp, copied out in
// displayselection.cpp; keys are in displaykeys.cpp, find and bookmarks in
// displayfind.cpp.

namespace {

// As desktops do for text fields: the caret stops blinking after this long
// without input.
constexpr int kCaretRestMs = 10000;

#if QT_CONFIG(accessibility)
// QScintilla's own accessible (2.11 to at least 2.14) is created even when no
// assistive technology listens, and after every change it counts the
// characters from the start of the text to the caret: with the caret at the
// end of a growing log, each repaint would cost time in proportion to
// everything shown. The display has an accessible of its own instead, which
// answers from Scintilla's line index and does nothing while no tool listens.
QAccessibleInterface *DisplayAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(CScintillaWnd::staticMetaObject.className()) && object->isWidgetType())
        return new CDisplayAccessible(static_cast<CScintillaWnd *>(object));
    return nullptr;
}
#endif

} // namespace

CScintillaWnd::CScintillaWnd()
{
    connect(&m_feed, &CDisplayFeed::textAdded, this, &CScintillaWnd::textAdded);
    connect(&m_feed, &CDisplayFeed::textReset, this, &CScintillaWnd::textReset);
    connect(&m_feed, &CDisplayFeed::topTrimmed, this, &CScintillaWnd::topTrimmed);
    InstallFontSubstitutions();
#if QT_CONFIG(accessibility)
    static const bool installed = [] {
        QAccessible::installFactory(DisplayAccessible);
        return true;
    }();
    Q_UNUSED(installed);
#endif
}

CScintillaWnd::~CScintillaWnd()
{
    // What was handed over stays available after the display has gone.
    for (const QPointer<CFileTextMime> &claim : m_pClaims)
        if (claim)
            claim->TakeOut();
}

long CScintillaWnd::Send(unsigned msg, unsigned long wParam, long lParam) const
{
    return m_bCreated ? SendScintilla(msg, wParam, lParam) : 0;
}

long CScintillaWnd::Send(unsigned msg, unsigned long wParam, const char *text) const
{
    return m_bCreated ? SendScintilla(msg, wParam, text) : 0;
}

bool CScintillaWnd::Create(const QString &windowName, unsigned style, const QRect &rect,
                           QWidget *parent, unsigned id)
{
    if (m_bCreated || !parent)
        return false;
    setParent(parent);
    setObjectName(windowName);
    setFrameShape(QFrame::StyledPanel); // the sunken client edge
    // QScintilla 2.13 gives the control a palette of its own, a copy of the
    // one in force when it was made: without it the control follows the
    // program's palette (see ApplyColours).
    setPalette(QPalette());
    setGeometry(rect);
    m_nCtrlId = id;
    m_bCreated = true;

    if (!m_bMarginSet) {
        const long digit = Send(SCI_TEXTWIDTH, STYLE_LINENUMBER, "9");
        Send(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(Margin::LineNumbers), 4 * digit + 10);
        m_bMarginSet = true;
    }
    Send(SCI_SETMARGINLEFT, 0, 4);
    InitStyles();
    // Scintilla's Qt port draws double-byte code pages byte by byte as Latin-1
    // (seen with QScintilla 2.13), so CP949 never shows as Hangul. The display
    // runs in UTF-8 and every chunk is converted on its way in.
    Send(SCI_SETCODEPAGE, SC_CP_UTF8);
    Send(SCI_SETTABWIDTH, 4);
    Send(SCI_SETSELFORE, 1, 0x0000FF);
    Send(SCI_SETSELBACK, 1, 0x4DE6F7);
    Send(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(Margin::Symbols), 16);
    Send(SCI_SETCARETLINEVISIBLE, 1);
    // The display is never saved, and undo history would grow with every
    // appended chunk for as long as the file is followed.
    Send(SCI_SETUNDOCOLLECTION, 0);
    InitIndicators();
    // QScintilla (2.11 to at least 2.14) answers every change notification by
    // counting the characters from the start of the text to the change, for
    // its accessible, whether or not anything listens: each append would cost
    // time in proportion to everything shown. Nothing here needs the
    // notifications, so none are sent.
    Send(SCI_SETMODEVENTMASK, 0);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length) { OnTextChanging(position, type, length); });
    Send(SCI_MARKERDEFINE, kContinuationMarker, SC_MARK_SHORTARROW);
    Send(SCI_MARKERSETFORE, kContinuationMarker, 0x808080);
    Send(SCI_MARKERSETBACK, kContinuationMarker, 0xE0E0E0);
    CatchWrapTimer();

    m_nCaretPeriod = static_cast<int>(Send(SCI_GETCARETPERIOD));
    WakeCaret();

    setVisible((style & WS_VISIBLE) != 0);
    return true;
}

void CScintillaWnd::ScrollToEnd()
{
    // The caret goes to the start of the last line, which scrolls into view.
    Send(SCI_GOTOLINE, static_cast<unsigned long>(Send(SCI_GETLINECOUNT) - 1));
}

bool CScintillaWnd::IsOnScreen() const
{
    return isVisible() && !viewport()->visibleRegion().isEmpty();
}

bool CScintillaWnd::IsEmpty() const
{
    return !m_bCreated || (!m_bFlushPending && Send(SCI_GETLENGTH) == 0);
}

void CScintillaWnd::GetSelection(qint64 &start, qint64 &end) const
{
    start = Send(SCI_GETSELECTIONSTART);
    end = Send(SCI_GETSELECTIONEND);
}

void CScintillaWnd::SetSelection(qint64 anchor, qint64 caret)
{
    if (!SelectQuietly(long(anchor), long(caret))) {
        Send(SCI_SETSEL, static_cast<unsigned long>(anchor), static_cast<long>(caret));
        return;
    }
    // The primary selection follows the selection while it is the display's.
    const CFileTextMime *primary = m_pClaims[QClipboard::Selection];
    const long start = long(std::min(anchor, caret));
    const long end = long(std::max(anchor, caret));
    if (primary && end > start && (primary->Start() != start || primary->End() != end))
        ClaimText(start, end, QClipboard::Selection);
}

bool CScintillaWnd::IsSelection(qint64 anchor, qint64 caret) const
{
    return m_bCreated && Send(SCI_GETANCHOR) == anchor && Send(SCI_GETCURRENTPOS) == caret;
}

// Scintilla lays out and wraps every line again after any change of a
// style, even to the value it has: the font, size and wrap mode are set only
// when they change.
void CScintillaWnd::SetFontName(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    QByteArray current(Send(SCI_STYLEGETFONT, STYLE_DEFAULT, static_cast<const char *>(nullptr)) + 1, '\0');
    if (m_bCreated)
        SendScintilla(SCI_STYLEGETFONT, STYLE_DEFAULT, current.data());
    current.chop(1);
    if (current != utf8)
        Send(SCI_STYLESETFONT, STYLE_DEFAULT, utf8.constData());
}

void CScintillaWnd::SetFontSize(int points)
{
    const int size = std::clamp(points, kMinFontPoints, kMaxFontPoints);
    if (Send(SCI_STYLEGETSIZE, STYLE_DEFAULT) != size)
        Send(SCI_STYLESETSIZE, STYLE_DEFAULT, size);
}

void CScintillaWnd::SetWrapMode(int mode)
{
    const int wrap = std::clamp(mode, 0, 1);
    if (Send(SCI_GETWRAPMODE) != wrap)
        Send(SCI_SETWRAPMODE, static_cast<unsigned long>(wrap));
}

void CScintillaWnd::WakeCaret()
{
    if (!m_bCreated || m_nCaretPeriod <= 0)
        return;
    if (!m_caretRestTimer.isActive())
        Send(SCI_SETCARETPERIOD, static_cast<unsigned long>(m_nCaretPeriod));
    m_caretRestTimer.start(kCaretRestMs, this);
}

void CScintillaWnd::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_caretRestTimer.timerId()) {
        m_caretRestTimer.stop();
        // Period 0: the caret stays on, and its blink timer is gone.
        Send(SCI_SETCARETPERIOD, 0);
        return;
    }
    if (e->timerId() == m_growthTimer.timerId()) {
        GrowTextBuffers();
        if (m_bGrowthHeld && !m_growth.IsPreparing()) {
            m_bGrowthHeld = false;
            QueueNextSlice();
        }
        return;
    }
    QsciScintillaBase::timerEvent(e);
}

bool CScintillaWnd::viewportEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Paint:
        // On screen again: wrap what waits, take in what was held back,
        // then paint that.
        ResumeWrapping();
        if (m_bFlushPending)
            QMetaObject::invokeMethod(this, &CScintillaWnd::FlushPendingText, Qt::QueuedConnection);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        WakeCaret();
        break;
    default:
        break;
    }
    return QsciScintillaBase::viewportEvent(e);
}

void CScintillaWnd::resizeEvent(QResizeEvent *e)
{
    // A display that follows its newest line keeps it in view at any size:
    // text set while the window was small or not yet laid out (several files
    // opened at once) would otherwise leave it below the bottom edge.
    const long caret = m_bCreated ? Send(SCI_GETCURRENTPOS) : -1;
    const bool following = caret >= 0 && Send(SCI_GETANCHOR) == caret
                           && Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret))
                                  == Send(SCI_GETLINECOUNT) - 1;
    QsciScintillaBase::resizeEvent(e);
    if (following)
        Send(SCI_SCROLLCARET);
}

bool CScintillaWnd::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::PaletteChange:
        if (m_bCreated)
            ApplyColours();
        break;
    case QEvent::KeyPress:
    case QEvent::FocusIn:
    case QEvent::InputMethod:
        WakeCaret();
        break;
    default:
        break;
    }
    // The control's keys come before the main window's shortcuts (Ctrl+C
    // copies here rather than reaching the frame's copy command).
    if (e->type() == QEvent::ShortcutOverride && IsOwnKey(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return QsciScintillaBase::event(e);
}
