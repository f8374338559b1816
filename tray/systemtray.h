#pragma once

#include "tray/traystate.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTimer>

class QScreen;
class QWidget;

// The program's icon in the desktop's notification area: a tooltip, a
// blinking animation on request, and the way a main window hides into the
// notification area and comes back. Qt's tray icon does the drawing; the
// decisions live in CTrayState.
class CSystemTray : public QObject, private CTrayIconBackend
{
    Q_OBJECT
public:
    explicit CSystemTray(QObject *parent = nullptr);
    // Removes the icon.
    ~CSystemTray() override;

    // Puts the icon with its tooltip into the notification area. False when
    // there is none now; the icon then appears as soon as one does.
    bool Create(unsigned callbackMessage, const QString &tip, const QIcon &icon, unsigned id);
    bool SetAnimationIcons(const QList<QIcon> &icons);
    bool StartAnimation(int intervalMs, unsigned seconds);
    bool EndAnimation();
    bool NextAnimationFrame();
    bool DeleteIcon();

    // A notification area is there to hold the icon.
    bool IsTrayAvailable() const { return m_bTrayAvailable; }
    // The icon now shown (during an animation, its frame).
    QIcon CurrentIcon() const;
    const CTrayState &State() const { return m_state; }
    QSystemTrayIcon *TrayIcon() const { return m_pIcon; }

    // Whether hiding and restoring draw the caption animation: when forced,
    // or when the desktop has its user-interface effects switched on (the
    // platform theme's general effects setting, Qt::UI_General).
    static bool IsAnimationWanted(bool force);
    // Where the caption animation meets the notification area, in screen
    // coordinates.
    QRect FindTrayRect() const;
    // Takes window off the screen and the taskbar; it keeps its place and
    // size for RestoreFrameFromTray.
    void HideFrameToTray(QWidget *window, bool force);
    // Brings window back where it was, active and in front.
    void RestoreFrameFromTray(QWidget *window, bool force);

signals:
    // A mouse event on the icon, with the id given to Create.
    void iconActivated(unsigned id, QSystemTrayIcon::ActivationReason reason);
    // A notification area appeared or went away.
    void trayAvailabilityChanged(bool available);

private:
    // CTrayIconBackend
    TrayAddResult AddIcon(const TrayIconData &data) override;
    bool ModifyIcon(const TrayIconData &data) override;
    bool DeleteIcon(const TrayIconData &data) override;
    bool StartTimer(unsigned id, int intervalMs) override;
    bool KillTimer(unsigned id) override;
    qint64 NowSeconds() const override;

    unsigned Handle(const QIcon &icon);
    QIcon IconOf(unsigned handle) const;
    void Apply(const TrayIconData &data);
    void CheckTrayAvailable();
    void WatchScreen(QScreen *screen);
    void OnWorkAreaChanged();
    void ShowAgain(QWidget *window, const QRect &geometry, Qt::WindowStates states);

    CTrayState m_state;
    QSystemTrayIcon *m_pIcon;
    QList<QIcon> m_icons;
    QTimer m_timerAnimation;
    QTimer m_timerTrayWatch;
    bool m_bTrayAvailable = false;
    QPointer<QWidget> m_pHiddenWindow;
    // The hidden window's client area and its maximised or full-screen
    // state, as it comes back.
    QRect m_hiddenGeometry;
    Qt::WindowStates m_hiddenStates;
};
