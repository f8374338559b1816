#include "mainframe/mainframe.h"

#include "favorites/favoritepopuphost.h"
#include "platform/settings.h"
#include "res/resource.h"
#include "res/strings.h"
#include "tray/systemtray.h"

#include <QApplication>

// The main window and the notification area: the new-data blink, hiding into
// the tray and coming back.

void CMainFrame::SignalNewData(int shown)
{
    if (!m_wndTrayIcon)
        return;
    if (shown == 0 && IsFilterChecked() && Settings() && Settings()->Setup().bBlinkOnFilter)
        return;
    m_wndTrayIcon->SetAnimationIcons({m_arrAnimIcons[0], m_arrAnimIcons[1]});
    m_wndTrayIcon->StartAnimation(100, 1);
}

void CMainFrame::CreateTrayIcon()
{
    m_wndTrayIcon = new CSystemTray(this);
    connect(m_wndTrayIcon, &CSystemTray::iconActivated, this, &CMainFrame::OnTrayNotify);
    connect(m_wndTrayIcon, &CSystemTray::trayAvailabilityChanged, this, &CMainFrame::OnTrayAvailability);
    // Without a notification area now, the icon appears with one; the frame
    // works either way.
    m_wndTrayIcon->Create(LoadResString(IDS_APP_NAME), m_arrAnimIcons[0]);
    m_bInTray = 0;
}

void CMainFrame::OnMoveToTray()
{
    if (m_bInTray || !m_wndTrayIcon || !m_wndTrayIcon->IsTrayAvailable())
        return;
    // The window's popups are windows of their own: they would stay on the
    // desktop, alone, while the window is away.
    m_pFavoritePopups->Close();
    while (QWidget *popup = QApplication::activePopupWidget())
        if (!popup->close())
            popup->hide();
    m_wndTrayIcon->HideFrameToTray(this, false);
    m_bInTray = 1;
    ShowTrayCommandState();
}

void CMainFrame::OnTrayNotify(QSystemTrayIcon::ActivationReason reason)
{
    // A left-button press brings the window back; nothing else does anything.
    if (reason != QSystemTrayIcon::Trigger || !m_bInTray)
        return;
    m_wndTrayIcon->RestoreFrameFromTray(this, false);
    m_bInTray = 0;
    ShowTrayCommandState();
}

void CMainFrame::BringToFront()
{
    if (m_bInTray && m_wndTrayIcon) {
        m_wndTrayIcon->RestoreFrameFromTray(this, false);
        m_bInTray = 0;
        ShowTrayCommandState();
    }
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void CMainFrame::OnTrayAvailability(bool available)
{
    // A window hidden in a notification area that went away could never be
    // brought back: it comes back at once.
    if (!available && m_bInTray) {
        m_wndTrayIcon->RestoreFrameFromTray(this, false);
        m_bInTray = 0;
    }
    ShowTrayCommandState();
}
