#include "tray/systemtray.h"

#include "tray/captionanimation.h"
#include "tray/notificationarea.h"
#include "tray/traytarget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <functional>

namespace {
// How often we look whether a notification area came or went.
constexpr int kTrayWatchMs = 1000;

// Runs a function once, when the window is next exposed, then goes.
class CExposeWatcher : public QObject
{
public:
    CExposeWatcher(QWindow *window, std::function<void()> onExposed)
        : QObject(window), m_onExposed(std::move(onExposed))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            // After Qt has handled the exposure, once.
            QMetaObject::invokeMethod(this, [this] {
                m_onExposed();
                deleteLater();
            }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onExposed;
};
} // namespace

namespace {
// Whole seconds of a clock that never goes back.
qint64 NowSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

CSystemTray::CSystemTray(QObject *parent) : QObject(parent), m_pIcon(new QSystemTrayIcon(this))
{
    m_timerAnimation.setTimerType(Qt::PreciseTimer);
    connect(&m_timerAnimation, &QTimer::timeout, this, &CSystemTray::NextAnimationFrame);
    connect(m_pIcon, &QSystemTrayIcon::activated, this, &CSystemTray::iconActivated);

    m_bTrayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    m_timerTrayWatch.setTimerType(Qt::CoarseTimer);
    connect(&m_timerTrayWatch, &QTimer::timeout, this, &CSystemTray::CheckTrayAvailable);
    m_timerTrayWatch.start(kTrayWatchMs);
}

CSystemTray::~CSystemTray()
{
    DeleteIcon();
}

bool CSystemTray::Create(const QString &tip, const QIcon &icon)
{
    m_restIcon = icon;
    ShowIcon(icon);
    m_pIcon->setToolTip(tip);
    m_bIconWanted = true;
    // Without a notification area now, the icon is shown when one appears;
    // Qt puts a shown icon back by itself when the area's host starts anew.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_pIcon->show();
    return true;
}

bool CSystemTray::SetAnimationIcons(const QList<QIcon> &icons)
{
    m_frames = icons;
    return true;
}

bool CSystemTray::StartAnimation(int intervalMs, unsigned seconds)
{
    if (m_frames.isEmpty())
        return false;
    EndAnimation();
    m_blink.Start(int(m_frames.size()), NowSeconds(), seconds);
    m_timerAnimation.start(qMax(1, intervalMs));
    return true;
}

bool CSystemTray::EndAnimation()
{
    // The timer, not the blink: a blink that has just run out still has
    // its last picture up.
    const bool running = m_timerAnimation.isActive();
    m_blink.Stop();
    m_timerAnimation.stop();
    if (running && !m_restIcon.isNull())
        ShowIcon(m_restIcon);
    return running;
}

bool CSystemTray::NextAnimationFrame()
{
    const int frame = m_blink.Tick(NowSeconds());
    if (frame < 0 || frame >= m_frames.size()) {
        EndAnimation();
        return false;
    }
    ShowIcon(m_frames.at(frame));
    return true;
}

bool CSystemTray::DeleteIcon()
{
    EndAnimation();
    m_bIconWanted = false;
    m_pIcon->hide();
    return true;
}

QIcon CSystemTray::CurrentIcon() const
{
    return m_pIcon->icon();
}

void CSystemTray::ShowIcon(const QIcon &icon)
{
    // Qt repaints the icon's window for every icon it is given, the same one
    // too; while files grow, each new read puts the resting icon back
    // (often the one shown) between frames every 100 ms.
    if (icon.cacheKey() != m_pIcon->icon().cacheKey())
        m_pIcon->setIcon(icon);
}

void CSystemTray::CheckTrayAvailable()
{
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (available == m_bTrayAvailable)
        return;
    m_bTrayAvailable = available;
    if (available && m_bIconWanted)
        m_pIcon->show();
    emit trayAvailabilityChanged(available);
}

bool CSystemTray::IsAnimationWanted(bool force)
{
    if (force)
        return true;
    // The style's animation duration is no desktop setting (Fusion always
    // answers 200 ms); the general effects switch comes from the desktop.
    return QApplication::isEffectEnabled(Qt::UI_General);
}

QRect CSystemTray::FindTrayRect() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    const QRect icon = m_pIcon->isVisible() ? m_pIcon->geometry() : QRect();
    // The X display is only asked when the tray gives no rectangle.
    const QRect area = icon.isEmpty() ? FindNotificationAreaWindow() : QRect();
    return ChooseTrayTargetRect(icon, area, workArea);
}

void CSystemTray::HideFrameToTray(QWidget *window, bool force)
{
    if (!window)
        return;
    if (IsAnimationWanted(force) && window->isVisible())
        CCaptionAnimation::Run(window->frameGeometry(), FindTrayRect(), window->windowTitle());
    m_pHiddenWindow = window;
    m_hiddenGeometry = window->geometry();
    m_hiddenStates = window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    // On X11 a hidden top-level window is withdrawn: it leaves the screen and
    // the taskbar.
    window->hide();
}

void CSystemTray::RestoreFrameFromTray(QWidget *window, bool force)
{
    if (!window)
        return;
    const bool hiddenHere = m_pHiddenWindow == window;
    const QRect geometry = hiddenHere ? m_hiddenGeometry : window->geometry();
    const Qt::WindowStates states = hiddenHere ? m_hiddenStates : Qt::WindowStates();
    m_pHiddenWindow = nullptr;
    m_hiddenGeometry = QRect();
    m_hiddenStates = {};
    if (!IsAnimationWanted(force)) {
        ShowAgain(window, geometry, states);
        return;
    }
    CCaptionAnimation *animation
        = CCaptionAnimation::Run(FindTrayRect(), window->frameGeometry(), window->windowTitle());
    QPointer<QWidget> target(window);
    connect(animation, &CCaptionAnimation::finished, this, [this, target, geometry, states] {
        if (target)
            ShowAgain(target, geometry, states);
    });
}

void CSystemTray::ShowAgain(QWidget *window, const QRect &geometry, Qt::WindowStates states)
{
    // Qt keeps the window's place and size while it is hidden, and the map
    // request asks for them as the user's own. The window manager takes back
    // a maximised state when the window is withdrawn: it goes with the map
    // request again.
    if (states)
        window->setWindowState(window->windowState() | states);
    window->show();
    window->raise();
    window->activateWindow();
    if (window->isMaximized() || window->isFullScreen())
        return;
    // Some window managers place a window that is mapped again anew: the
    // place is put back once the window manager has framed and shown it. Not
    // before: a frame asked for while the window is hidden, or before the
    // window manager has put one around it, is taken for none and kept, and
    // pos() then gives the client area's corner (the stored placement walks
    // by the title bar).
    QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    new CExposeWatcher(handle, [target = QPointer<QWidget>(window), geometry] {
        if (target && target->isVisible() && target->geometry() != geometry)
            target->setGeometry(geometry);
    });
}
