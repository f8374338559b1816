#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// The keyboard's Caps, Num and Scroll Lock state as the X server keeps it
// (its indicator lights), whichever window has the focus. Without an X display
// (offscreen, a build without X11) every lock reads as off.
class CLockKeyMonitor : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    enum Lock : unsigned { CapsLock = 1u << 0, NumLock = 1u << 1, ScrollLock = 1u << 2 };

    explicit CLockKeyMonitor(QObject *parent = nullptr);
    ~CLockKeyMonitor() override;

    bool IsAvailable() const { return m_pConnection != nullptr; }
    // Lock bits, as of the last query or server notification.
    unsigned State() const { return m_nState; }
    // Asks the server again.
    void Refresh();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void stateChanged(unsigned state);

private:
    void SetState(unsigned state);

    void *m_pConnection = nullptr; // xcb_connection_t
    int m_nXkbEvent = -1;          // the XKB extension's event code
    unsigned m_nState = 0;
};
