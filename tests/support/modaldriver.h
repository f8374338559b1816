#pragma once

// Answers modal dialogs and message boxes from inside their own event loops.
// Each When<T>(action) waits for the next modal widget of type T; the
// handlers run in the order they were registered, and a handler may register
// more (a message box that its dialog will show). Actions should only record
// what they see and close the widget; checks belong after exec() returns.
// Should a widget stay open past the deadline, every modal widget is closed,
// so a test fails instead of hanging. Handlers that never ran die with the
// driver.

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

class CModalDriver
{
public:
    explicit CModalDriver(int deadlineMs = 10000) : m_deadline(deadlineMs)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Poll(); });
    }

    template <typename T> void When(std::function<void(T *)> action)
    {
        m_handlers.push_back([action](QWidget *widget) {
            T *typed = qobject_cast<T *>(widget);
            if (typed)
                action(typed);
            return typed != nullptr;
        });
        m_timer.start();
    }

    int Pending() const { return int(m_handlers.size()); }

private:
    void Poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // A handler runs only for a widget of its type; anything else waits
        // for the deadline.
        if (modal && modal->isVisible() && modal != m_handled && !m_handlers.empty()) {
            const auto handler = m_handlers.front();
            m_handlers.pop_front();
            QPointer<QWidget> guard(modal);
            if (handler(modal))
                m_handled = guard;
            else
                m_handlers.push_front(handler);
        }
        if (m_deadline.hasExpired()) {
            qWarning("CModalDriver: a modal window stayed open too long; closing it");
            for (QWidget *open = QApplication::activeModalWidget(); open; open = QApplication::activeModalWidget())
                open->close();
            m_timer.stop();
        }
    }

    QTimer m_timer;
    QDeadlineTimer m_deadline;
    std::deque<std::function<bool(QWidget *)>> m_handlers;
    QPointer<QWidget> m_handled;
};
