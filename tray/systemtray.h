#pragma once

#include "tray/trayblink.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTimer>

class QWidget;

// The program's icon in the desktop's notification area: a tooltip, a
// blinking animation on request, and the way a main window hides into the
// notification area and comes back. Qt's tray icon shows it (and puts it back
// when the notification area's host starts again); when it blinks, and with
// which picture, is CTrayBlink's decision.
class CSystemTray : public QObject
{
    Q_OBJECT
public:
    explicit CSystemTray(QObject *parent = nullptr);
    // Removes the icon.
    ~CSystemTray() override;

    // Puts the icon with its tooltip into the notification area. False when
    // there is none now; the icon then appears as soon as one does.
    bool Create(const QString &tip, const QIcon &icon);
    // The pictures of the blink; the first is shown at rest.
    bool SetAnimationIcons(const QList<QIcon> &icons);
    // Shows the next picture every intervalMs for `seconds` whole seconds of
    // a steady clock (0: without end), after ending a running blink. False
    // without pictures or when the timer cannot run.
    bool StartAnimation(int intervalMs, unsigned seconds);
    // Stops the blink and puts the icon given to Create back; whether a
    // blink was running.
    bool EndAnimation();
    bool NextAnimationFrame();
    // Takes the icon out of the notification area for good.
    bool DeleteIcon();
    bool IsAnimating() const { return m_blink.IsRunning(); }

    // A notification area is there to hold the icon.
    bool IsTrayAvailable() const { return m_bTrayAvailable; }
    // The icon now shown (during an animation, its frame).
    QIcon CurrentIcon() const;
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
    // A mouse event on the icon.
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    // A notification area appeared or went away.
    void trayAvailabilityChanged(bool available);

private:
    void ShowIcon(const QIcon &icon);
    void CheckTrayAvailable();
    void ShowAgain(QWidget *window, const QRect &geometry, Qt::WindowStates states);

    QSystemTrayIcon *m_pIcon;
    CTrayBlink m_blink;
    QIcon m_restIcon;
    QList<QIcon> m_frames;
    QTimer m_timerAnimation;
    QTimer m_timerTrayWatch;
    bool m_bTrayAvailable = false;
    // Created and not deleted since.
    bool m_bIconWanted = false;
    QPointer<QWidget> m_pHiddenWindow;
    // The hidden window's client area and its maximised or full-screen
    // state, as it comes back.
    QRect m_hiddenGeometry;
    Qt::WindowStates m_hiddenStates;
};
