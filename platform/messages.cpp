/*
 * PostMessage queues a numbered message as a CPostedMessageEvent; DispatchPostedMessage, called
 * from the receiver's event(), recognises that event type and hands its numbers to OnUserMessage.
 */
#include "platform/messages.h"

#include <QCoreApplication>

QEvent::Type CPostedMessageEvent::EventType()
{
    // Registered once, so posting and dispatching compare the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostMessage(QObject *receiver, unsigned msg, intptr_t wParam, intptr_t lParam)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new CPostedMessageEvent(msg, wParam, lParam));
}

bool DispatchPostedMessage(CMessageTarget *target, QEvent *event)
{
    if (event->type() != CPostedMessageEvent::EventType())
        return false;
    auto *posted = static_cast<CPostedMessageEvent *>(event);
    target->OnUserMessage(posted->m_nMsg, posted->m_wParam, posted->m_lParam);
    return true;
}
