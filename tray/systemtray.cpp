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

CSystemTray::CSystemTray(QObject *parent) : QObject(parent), m_state(this), m_pIcon(new QSystemTrayIcon(this))
{
    m_timerAnimation.setTimerType(Qt::PreciseTimer);
    connect(&m_timerAnimation, &QTimer::timeout, this, [this] { m_state.OnTimer(kTrayAnimationTimerId); });
    connect(m_pIcon, &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) { emit iconActivated(m_state.IconData().uID, reason); });

    m_bTrayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    m_timerTrayWatch.setTimerType(Qt::CoarseTimer);
    connect(&m_timerTrayWatch, &QTimer::timeout, this, &CSystemTray::CheckTrayAvailable);
    m_timerTrayWatch.start(kTrayWatchMs);

    WatchScreen(QGuiApplication::primaryScreen());
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &CSystemTray::WatchScreen);
}

CSystemTray::~CSystemTray()
{
    m_state.EndAnimation();
    m_state.DeleteIcon();
}

bool CSystemTray::Create(unsigned callbackMessage, const QString &tip, const QIcon &icon, unsigned id)
{
    return m_state.Create(callbackMessage, tip, Handle(icon), id);
}

bool CSystemTray::SetAnimationIcons(const QList<QIcon> &icons)
{
    QList<unsigned> handles;
    handles.reserve(icons.size());
    for (const QIcon &icon : icons)
        handles.append(Handle(icon));
    return m_state.SetAnimationIcons(handles);
}

bool CSystemTray::StartAnimation(int intervalMs, unsigned seconds)
{
    return m_state.StartAnimation(intervalMs, seconds);
}

bool CSystemTray::EndAnimation()
{
    return m_state.EndAnimation();
}

bool CSystemTray::NextAnimationFrame()
{
    return m_state.NextAnimationFrame();
}

bool CSystemTray::DeleteIcon()
{
    return m_state.DeleteIcon();
}

QIcon CSystemTray::CurrentIcon() const
{
    return m_pIcon->icon();
}

unsigned CSystemTray::Handle(const QIcon &icon)
{
    if (icon.isNull())
        return 0;
    for (qsizetype i = 0; i < m_icons.size(); ++i)
        if (m_icons.at(i).cacheKey() == icon.cacheKey())
            return unsigned(i + 1);
    m_icons.append(icon);
    return unsigned(m_icons.size());
}

QIcon CSystemTray::IconOf(unsigned handle) const
{
    return handle ? m_icons.value(qsizetype(handle) - 1) : QIcon();
}

void CSystemTray::Apply(const TrayIconData &data)
{
    // Qt repaints the icon's window for every icon it is given, the same one
    // too; while files grow, each new read puts the resting icon back
    // (often the one shown) between frames every 100 ms.
    if (data.uFlags & NIF_ICON) {
        const QIcon icon = IconOf(data.hIcon);
        if (icon.cacheKey() != m_pIcon->icon().cacheKey())
            m_pIcon->setIcon(icon);
    }
    if (data.uFlags & NIF_TIP)
        m_pIcon->setToolTip(QString::fromUtf8(data.szTip));
}

TrayAddResult CSystemTray::AddIcon(const TrayIconData &data)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return TrayAddResult::Failed;
    Apply(data);
    // Qt keeps a shown icon in the notification area by itself, also across
    // a restart of the area's host.
    if (m_pIcon->isVisible())
        return TrayAddResult::AlreadyPresent;
    m_pIcon->show();
    return TrayAddResult::Added;
}

bool CSystemTray::ModifyIcon(const TrayIconData &data)
{
    Apply(data);
    return m_pIcon->isVisible();
}

bool CSystemTray::DeleteIcon(const TrayIconData &)
{
    m_pIcon->hide();
    return true;
}

bool CSystemTray::StartTimer(unsigned, int intervalMs)
{
    m_timerAnimation.start(qMax(1, intervalMs));
    return m_timerAnimation.isActive();
}

bool CSystemTray::KillTimer(unsigned)
{
    const bool wasActive = m_timerAnimation.isActive();
    m_timerAnimation.stop();
    return wasActive;
}

qint64 CSystemTray::NowSeconds() const
{
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

void CSystemTray::CheckTrayAvailable()
{
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (available == m_bTrayAvailable)
        return;
    m_bTrayAvailable = available;
    if (available)
        m_state.OnTrayCreated();
    emit trayAvailabilityChanged(available);
}

void CSystemTray::WatchScreen(QScreen *screen)
{
    if (!screen)
        return;
    connect(screen, &QScreen::availableGeometryChanged, this, &CSystemTray::OnWorkAreaChanged, Qt::UniqueConnection);
}

void CSystemTray::OnWorkAreaChanged()
{
    m_state.OnWorkAreaChanged();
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
