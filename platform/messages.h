#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>

// Message numbers shared by the windows of the program.
inline constexpr unsigned WM_USER = 0x0400;
inline constexpr unsigned WM_APP = 0x8000;
inline constexpr unsigned WM_RELOAD_TAIL = WM_USER + 1;      // reload the file's tail now
inline constexpr unsigned WM_CLEAR_DISPLAY = WM_USER + 2;    // clear the display
inline constexpr unsigned WM_FAVORITE_CLOSE = WM_USER + 5;
inline constexpr unsigned WM_FAVORITE_OPEN = WM_USER + 6;
inline constexpr unsigned WM_TRAY_NOTIFY = WM_APP + 1000;

// Something that answers numbered messages, sent (a direct call) or posted
// (delivered when the event loop reaches it).
class CMessageTarget
{
public:
    virtual ~CMessageTarget() = default;
    virtual intptr_t OnUserMessage(unsigned msg, intptr_t wParam, intptr_t lParam) = 0;
};

// The event that carries a posted message.
class CPostedMessageEvent : public QEvent
{
public:
    static QEvent::Type EventType();
    CPostedMessageEvent(unsigned msg, intptr_t wParam, intptr_t lParam)
        : QEvent(EventType()), m_nMsg(msg), m_wParam(wParam), m_lParam(lParam)
    {
    }
    unsigned m_nMsg;
    intptr_t m_wParam;
    intptr_t m_lParam;
};

inline intptr_t SendMessage(CMessageTarget *target, unsigned msg, intptr_t wParam = 0,
                            intptr_t lParam = 0)
{
    return target ? target->OnUserMessage(msg, wParam, lParam) : 0;
}

// Posts msg to receiver, which must also be a CMessageTarget; the message is
// delivered by DispatchPostedMessage from the receiver's event().
void PostMessage(QObject *receiver, unsigned msg, intptr_t wParam = 0, intptr_t lParam = 0);

// For event() overrides: delivers a posted message to target; true when the
// event was one.
bool DispatchPostedMessage(CMessageTarget *target, QEvent *event);
