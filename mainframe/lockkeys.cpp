/*
 * Tracks Caps, Num and Scroll Lock by asking the X server's XKB extension directly rather than
 * watching key events. The constructor checks for an X11 connection with XKB, subscribes to
 * indicator-state notifications, installs the object as a native event filter and reads the
 * current state once. After that, nativeEventFilter passes each notification to SetState, which
 * keeps only the masked bits and emits stateChanged when they differ. If any check fails,
 * m_pConnection stays null, no filter is installed and the state stays zero.
 */
#include "mainframe/lockkeys.h"

#include <QCoreApplication>
#include <QGuiApplication>

#ifdef LUMVUE_HAVE_XKB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
// xkb.h names a struct member "explicit".
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#endif

namespace {
// Only the indicator bits the Lock enum names; other lights changing leave the masked state equal,
// so no signal is emitted.
constexpr unsigned kLockMask = CLockKeyMonitor::CapsLock | CLockKeyMonitor::NumLock | CLockKeyMonitor::ScrollLock;
}

CLockKeyMonitor::CLockKeyMonitor(QObject *parent) : QObject(parent)
{
#ifdef LUMVUE_HAVE_XKB
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Offscreen, the interface exists but there is no display behind it.
    if (!x11 || !x11->display() || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return;
    // Qt has negotiated XKB on this connection already. Selecting one more
    // event type leaves Qt's own selection alone.
    const uint16_t which = XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY;
    // Asks for every detail of indicator-state notifications on the core keyboard; the zero clear
    // and map arguments select nothing else.
    xcb_xkb_select_events(connection, XCB_XKB_ID_USE_CORE_KBD, which, 0, which, 0, 0, nullptr);
    m_pConnection = connection;
    // The base code the server gave XKB events, compared against in nativeEventFilter.
    m_nXkbEvent = xkb->first_event;
    QCoreApplication::instance()->installNativeEventFilter(this);
    // Notifications arrive only on later changes, so the current state is read once here.
    Refresh();
#endif
}

CLockKeyMonitor::~CLockKeyMonitor()
{
    // m_pConnection is set only once the filter is installed, so this removes exactly what the
    // constructor added.
    if (m_pConnection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void CLockKeyMonitor::Refresh()
{
#ifdef LUMVUE_HAVE_XKB
    if (!m_pConnection)
        return;
    auto *connection = static_cast<xcb_connection_t *>(m_pConnection);
    xcb_xkb_get_indicator_state_reply_t *reply = xcb_xkb_get_indicator_state_reply(
        connection, xcb_xkb_get_indicator_state(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    if (!reply)
        return;
    SetState(reply->state);
    // xcb replies are allocated by the library and belong to the caller.
    free(reply);
#endif
}

bool CLockKeyMonitor::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#ifdef LUMVUE_HAVE_XKB
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit of response_type marks an event sent by another client; masking it lets such
    // events match as well.
    if ((event->response_type & 0x7f) != m_nXkbEvent)
        return false;
    // All XKB events share one code; the second byte tells them apart.
    if (event->pad0 == XCB_XKB_INDICATOR_STATE_NOTIFY)
        SetState(reinterpret_cast<xcb_xkb_indicator_state_notify_event_t *>(event)->state);
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    // Never consumes an event, so Qt still sees every XKB event it uses itself.
    return false;
}

void CLockKeyMonitor::SetState(unsigned state)
{
    state &= kLockMask;
    if (state == m_nState)
        return;
    m_nState = state;
    emit stateChanged(state);
}
