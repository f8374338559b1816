#include "tailview/scintillawnd.h"

#include <Qsci/qsciglobal.h>

#include <QApplication>
#include <QChildEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

// The display's keys: its own (copy, select all, find, bookmarks), and the
// keys that move the caret while lines wait to be wrapped, which Scintilla
// would answer by wrapping every waiting line at once.

namespace {

// The QScintilla versions whose idle wrap timer is known to be a QTimer made
// as CatchWrapTimer expects; with another the display leaves wrapping and
// the keys to Scintilla.
constexpr bool kWrapTimerKnown = QSCINTILLA_VERSION >= 0x020b00 && QSCINTILLA_VERSION < 0x020f00;

// Notes the first object made as a child of QScintilla's internal
// Scintilla object while it watches the application's events.
class CSciChildCatcher : public QObject
{
public:
    QPointer<QObject> m_pChild;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::ChildAdded && !m_pChild
            && qstrcmp(watched->metaObject()->className(), "QsciScintillaQt") == 0)
            m_pChild = static_cast<QChildEvent *>(e)->child();
        return false;
    }
};

} // namespace

void CScintillaWnd::CatchWrapTimer()
{
    // Scintilla wraps lines in passes of a screenful and a hundred lines, on
    // an idle timer; a key that moves the caret past the first line not yet
    // wrapped (Editor::MovedCaret) wraps all the rest at once, which for a
    // large display takes seconds. QScintilla 2.11 to at least 2.14 keeps
    // that timer as a QTimer, child of its internal Scintilla object, made
    // the first time wrapping is switched on: it is caught here as it is
    // made, so that the display can tell whether lines wait to be wrapped and
    // wrap them in passes of its own. Without it (another QScintilla) lines
    // are wrapped as Scintilla does by itself, and keys go straight to it.
    if constexpr (!kWrapTimerKnown)
        return;
    CSciChildCatcher catcher;
    qApp->installEventFilter(&catcher);
    Send(SCI_SETWRAPMODE, SC_WRAP_WORD);
    qApp->removeEventFilter(&catcher);
    Send(SCI_SETWRAPMODE, SC_WRAP_NONE);
    m_pWrapTimer = qobject_cast<QTimer *>(catcher.m_pChild.data());
    if (m_pWrapTimer)
        m_pWrapTimer->installEventFilter(this);
}

bool CScintillaWnd::eventFilter(QObject *watched, QEvent *e)
{
    // A covered display (behind the maximised window, minimised, hidden)
    // wraps nothing until it is shown: after a reload or a new width, each
    // of Scintilla's idle passes lays out tens of milliseconds of lines
    // nobody sees, in every such display at once.
    if (watched == m_pWrapTimer && e->type() == QEvent::Timer && !m_bOwnWrapPass && !IsOnScreen()) {
        m_pWrapTimer->stop();
        m_bWrapPaused = true;
        return true;
    }
    return QsciScintillaBase::eventFilter(watched, e);
}

void CScintillaWnd::ResumeWrapping()
{
    if (!m_bWrapPaused)
        return;
    m_bWrapPaused = false;
    if (m_pWrapTimer)
        m_pWrapTimer->start();
}

bool CScintillaWnd::IsWrapPending() const
{
    // The timer runs while Scintilla has idle work; the display does no
    // styling in idle time, so that work is wrapping.
    return m_pWrapTimer && (m_pWrapTimer->isActive() || m_bWrapPaused);
}

bool CScintillaWnd::WrapPendingLines(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 longestPass = 0;
    ResumeWrapping();
    const QScopedValueRollback<bool> own(m_bOwnWrapPass, true);
    while (IsWrapPending()) {
        const qint64 spent = clock.elapsed();
        if (spent > 0 && spent + longestPass > budgetMs)
            return false;
        // One of Scintilla's own idle passes.
        QTimerEvent tick(m_pWrapTimer->timerId());
        QCoreApplication::sendEvent(m_pWrapTimer, &tick);
        longestPass = std::max(longestPass, clock.elapsed() - spent);
    }
    return true;
}

bool CScintillaWnd::IsOwnKey(const QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_A:
        return (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    case Qt::Key_C:
    case Qt::Key_F:
        return ctrl;
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
        return !ctrl;
    default:
        return false;
    }
}

bool CScintillaWnd::PreTranslateKey(const QKeyEvent *e)
{
    if (!IsOwnKey(e))
        return false;
    switch (e->key()) {
    case Qt::Key_A:
        SelectAll();
        break;
    case Qt::Key_C:
        CopySelection();
        break;
    case Qt::Key_F2:
        GotoPrevBookmark();
        break;
    case Qt::Key_F4:
        GotoNextBookmark();
        break;
    case Qt::Key_F:
        OnFind();
        break;
    case Qt::Key_F3:
        FindNext(m_strFindText);
        break;
    default:
        break;
    }
    return true;
}

bool CScintillaWnd::MovesCaret(const QKeyEvent *e)
{
    // The moves in Scintilla's own key map (QsciScintillaBase keeps
    // Scintilla's); other combinations of these keys move nothing.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const Qt::KeyboardModifiers other = mods & ~Qt::ShiftModifier;
    const bool altShift = other == Qt::AltModifier && shift; // rectangular selection
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        return other == Qt::NoModifier || other == Qt::ControlModifier || altShift;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return other == Qt::NoModifier || (other == Qt::ControlModifier && !shift) || altShift;
    case Qt::Key_Home:
    case Qt::Key_End:
        return other == Qt::NoModifier || other == Qt::ControlModifier || other == Qt::AltModifier;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return other == Qt::NoModifier || altShift;
    case Qt::Key_Slash:        // word parts
    case Qt::Key_Backslash:
    case Qt::Key_BracketLeft:  // paragraphs
    case Qt::Key_BracketRight:
        return other == Qt::ControlModifier;
    default:
        return false;
    }
}

void CScintillaWnd::keyPressEvent(QKeyEvent *e)
{
    e->accept();
    // Keys come after those held before them.
    if (m_heldKeys.empty() && DispatchKey(e))
        return;
    if (m_heldKeys.empty())
        ShowKeysHeld(true);
    m_heldKeys.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent *>(e->clone())));
    if (!m_bReplayQueued) {
        m_bReplayQueued = true;
        QMetaObject::invokeMethod(this, &CScintillaWnd::ReplayHeldKeys, Qt::QueuedConnection);
    }
}

bool CScintillaWnd::DispatchKey(QKeyEvent *e)
{
    if (MovesCaret(e) && !WrapPendingLines(m_nKeyWrapBudgetMs))
        return MoveCaretWhileWrapping(e);
    m_nChosenCaret = -1;
    HandleKey(e);
    return true;
}

bool CScintillaWnd::MoveCaretWhileWrapping(const QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool alt = mods == Qt::AltModifier; // Alt+Home, Alt+End: by display lines
    if (!alt && (mods & ~(Qt::ShiftModifier | Qt::ControlModifier)))
        return false;
    const bool extend = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const long caret = Send(SCI_GETCURRENTPOS);
    const long anchor = Send(SCI_GETANCHOR);
    const auto line = static_cast<unsigned long>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
    long target = caret;
    bool vertical = false;
    switch (e->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
        if (alt) {
            target = DisplayLineBound(caret, e->key() == Qt::Key_End);
            break;
        }
        if (e->key() == Qt::Key_End) {
            target = ctrl ? Send(SCI_GETLENGTH) : Send(SCI_GETLINEENDPOSITION, line);
            break;
        }
        if (ctrl) {
            target = 0;
        } else {
            // To the first character that is not a blank, and from there to
            // the line's start.
            const long text = Send(SCI_GETLINEINDENTPOSITION, line);
            target = caret == text ? Send(SCI_POSITIONFROMLINE, line) : text;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (ctrl) {
            const bool left = e->key() == Qt::Key_Left;
            MoveAsTextView(extend ? (left ? SCI_WORDLEFTEXTEND : SCI_WORDRIGHTEXTEND)
                                  : (left ? SCI_WORDLEFT : SCI_WORDRIGHT));
            return true;
        }
        const bool left = e->key() == Qt::Key_Left;
        if (!extend && anchor != caret)
            target = left ? std::min(anchor, caret) : std::max(anchor, caret);
        else
            target = Send(left ? SCI_POSITIONBEFORE : SCI_POSITIONAFTER, static_cast<unsigned long>(caret));
        break;
    }
    // With Shift: where a layout types these characters only with Shift.
    // Where they are typed without it, Qt reports Ctrl+Shift with the
    // shifted characters (?, |, {, }), which Scintilla does not bind.
    case Qt::Key_Slash:
        MoveAsTextView(extend ? SCI_WORDPARTLEFTEXTEND : SCI_WORDPARTLEFT);
        return true;
    case Qt::Key_Backslash:
        MoveAsTextView(extend ? SCI_WORDPARTRIGHTEXTEND : SCI_WORDPARTRIGHT);
        return true;
    case Qt::Key_BracketLeft:
        MoveAsTextView(extend ? SCI_PARAUPEXTEND : SCI_PARAUP);
        return true;
    case Qt::Key_BracketRight:
        MoveAsTextView(extend ? SCI_PARADOWNEXTEND : SCI_PARADOWN);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (ctrl) {
            // Scrolls a display line, the caret only as far as it has to stay
            // on screen: Scintilla's own command wraps no more than the lines
            // it paints, which the repaint has wrapped.
            viewport()->repaint();
            Send(e->key() == Qt::Key_Up ? SCI_LINESCROLLUP : SCI_LINESCROLLDOWN);
            m_nChosenCaret = -1;
            return true;
        }
        [[fallthrough]];
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (ctrl)
            return false;
        vertical = true;
        // Scintilla wraps the lines it paints: those around the caret, which
        // is on screen after every move.
        viewport()->repaint();
        const bool page = e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown;
        const long direction = e->key() == Qt::Key_Up || e->key() == Qt::Key_PageUp ? -1 : 1;
        const long rows = page ? std::max(1L, Send(SCI_LINESONSCREEN) - 1) : 1;
        const long x = m_nChosenCaret == caret ? m_nChosenX : Send(SCI_POINTXFROMPOSITION, 0, caret);
        const long y = Send(SCI_POINTYFROMPOSITION, 0, caret);
        target = Send(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(x),
                      y + direction * rows * Send(SCI_TEXTHEIGHT, line));
        if (page)
            Send(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(
                                              std::max(0L, Send(SCI_GETFIRSTVISIBLELINE) + direction * rows)));
        m_nChosenX = x;
        break;
    }
    default:
        return false;
    }
    // Both scroll the caret into view as far as the display lines are known,
    // without waiting for the rest to be wrapped.
    if (extend)
        SelectByKey(anchor, target);
    else
        Send(SCI_GOTOPOS, static_cast<unsigned long>(target));
    if (vertical) {
        m_nChosenCaret = target;
    } else {
        m_nChosenCaret = -1;
        Send(SCI_CHOOSECARETX);
    }
    return true;
}

long CScintillaWnd::DisplayLineBound(long caret, bool end)
{
    // Scintilla's own command lays out the caret's line alone to find its
    // display line, and then wraps every waiting line as the caret moves.
    // The same layout answers where each position of the line is drawn: the
    // positions on the caret's display line are those drawn at its height.
    // The repaint has Scintilla take up the display's present width.
    viewport()->repaint();
    const auto line = static_cast<unsigned long>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
    const auto height = [this](long pos) { return Send(SCI_POINTYFROMPOSITION, 0, pos); };
    const long y = height(caret);
    if (!end) {
        long low = Send(SCI_POSITIONFROMLINE, line);
        long high = caret;
        while (low < high) {
            const long mid = low + (high - low) / 2;
            if (height(mid) < y)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }
    const long lineEnd = Send(SCI_GETLINEENDPOSITION, line);
    long low = caret;
    long high = lineEnd;
    while (low < high) {
        const long mid = low + (high - low + 1) / 2;
        if (height(mid) > y)
            high = mid - 1;
        else
            low = mid;
    }
    // Before a break that is not the line's end Scintilla puts the caret
    // one byte back, and then out of a character it lands in, forwards.
    while (low < lineEnd && (Send(SCI_GETCHARAT, static_cast<unsigned long>(low)) & 0xC0) == 0x80)
        ++low;
    return low;
}

void CScintillaWnd::MoveAsTextView(unsigned command)
{
    // Scintilla's key commands wrap every waiting line before they scroll
    // (QScintilla 2.13, Editor::MovedCaret); a view that wraps nothing runs
    // the same command on the same text at once. It shares the document only
    // for the moment: each view of a document is told of every change to it.
    if (!m_pTextView)
        m_pTextView = std::make_unique<CScintillaWnd>();
    CScintillaWnd &view = *m_pTextView;
    view.SendScintilla(SCI_SETDOCPOINTER, 0UL, SendScintillaPtrResult(SCI_GETDOCPOINTER));
    view.SendScintilla(SCI_SETSEL, static_cast<unsigned long>(Send(SCI_GETANCHOR)), Send(SCI_GETCURRENTPOS));
    view.SendScintilla(command);
    const long anchor = view.SendScintilla(SCI_GETANCHOR);
    const long caret = view.SendScintilla(SCI_GETCURRENTPOS);
    view.SendScintilla(SCI_SETDOCPOINTER, 0UL, static_cast<void *>(nullptr));
    SelectByKey(anchor, caret);
    m_nChosenCaret = -1;
    Send(SCI_CHOOSECARETX);
}

void CScintillaWnd::ShowKeysHeld(bool held)
{
    // Back to the pointer Scintilla set, which it does not set again until
    // it would change.
    if (held) {
        m_heldCursor = viewport()->cursor();
        viewport()->setCursor(Qt::BusyCursor);
    } else {
        viewport()->setCursor(m_heldCursor);
    }
}

bool CScintillaWnd::IsCommandKey(const QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    // Cut and paste by the keys that go with Shift.
    return (e->modifiers() & Qt::ShiftModifier) && (e->key() == Qt::Key_Insert || e->key() == Qt::Key_Delete);
}

void CScintillaWnd::HandleKey(QKeyEvent *e)
{
    if (PreTranslateKey(e)) {
        e->accept();
        return;
    }
    if (!IsCommandKey(e)) {
        QsciScintillaBase::keyPressEvent(e);
        return;
    }
    // Scintilla types the text of any key it has no command for, Alt+B as
    // "b" (QScintilla 2.13), and its commands under Ctrl cut, paste, delete
    // words or lines and change case. Such keys only move, select or copy
    // here: the key goes in without its text, and the document is read-only
    // while Scintilla runs its command.
    QKeyEvent bare(e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                   e->nativeModifiers(), QString(), e->isAutoRepeat(), e->count());
    Send(SCI_SETREADONLY, 1);
    QsciScintillaBase::keyPressEvent(&bare);
    Send(SCI_SETREADONLY, 0);
    e->setAccepted(bare.isAccepted());
}

void CScintillaWnd::ReplayHeldKeys()
{
    m_bReplayQueued = false;
    const QPointer<CScintillaWnd> alive(this);
    while (!m_heldKeys.empty()) {
        // Out of the queue first: Ctrl+F runs a dialog, and the window may
        // go meanwhile.
        std::unique_ptr<QKeyEvent> key = std::move(m_heldKeys.front());
        m_heldKeys.pop_front();
        if (!DispatchKey(key.get())) {
            m_heldKeys.push_front(std::move(key));
            m_bReplayQueued = true;
            QMetaObject::invokeMethod(this, &CScintillaWnd::ReplayHeldKeys, Qt::QueuedConnection);
            return;
        }
        if (!alive)
            return;
    }
    ShowKeysHeld(false);
}
