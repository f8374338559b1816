#pragma once

// Answers modal dialogs and message boxes from inside their own event loops.
// Each When<T>(action) waits for the next modal widget of type T; the
// handlers run in the order they were registered, and a handler may register
// more (a message box that its dialog will show). A widget whose handler
// returned with it still open may be handled again by a later handler (a
// dialog that stays open after the message box its handler caused). Actions
// should only record what they see and close the widget (or send the keys
// that will); checks belong after exec() returns.
// At the deadline every modal widget still open is closed and named in
// Problems(), together with the handlers that never found their widget, so a
// test fails instead of hanging; those handlers stay counted in Pending() and
// die with the driver.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

class CModalDriver : public QObject
{
public:
    explicit CModalDriver(int deadlineMs = 10000) : m_deadline(deadlineMs) {}

    template <typename T> void When(std::function<void(T *)> action)
    {
        m_handlers.push_back({[](QWidget *widget) { return qobject_cast<T *>(widget) != nullptr; },
                              [action](QWidget *widget) { action(static_cast<T *>(widget)); },
                              QString::fromLatin1(T::staticMetaObject.className())});
        Schedule();
    }

    int Pending() const { return int(m_handlers.size()); }
    // Handlers that never found their widget, and widgets the driver closed.
    QStringList Problems() const { return m_problems; }

private:
    struct Handler
    {
        std::function<bool(QWidget *)> matches;
        std::function<void(QWidget *)> action;
        QString typeName;
    };

    void Schedule()
    {
        if (m_scheduled || m_gaveUp)
            return;
        m_scheduled = true;
        // A fresh single shot each time: a timer does not fire again while
        // its own slot waits in a nested modal loop, a new one does.
        QTimer::singleShot(5, this, [this] {
            m_scheduled = false;
            Tick();
        });
    }

    bool Running(QWidget *widget) const
    {
        return std::find(m_running.begin(), m_running.end(), widget) != m_running.end();
    }

    void Tick()
    {
        if (m_deadline.hasExpired()) {
            GiveUp();
            return;
        }
        Schedule();
        QWidget *modal = QApplication::activeModalWidget();
        // A handler runs only for a widget of its type that no running
        // handler holds; anything else waits for the deadline.
        if (modal && modal->isVisible() && !Running(modal) && !m_handlers.empty()
            && m_handlers.front().matches(modal)) {
            const Handler handler = m_handlers.front();
            m_handlers.pop_front();
            m_running.push_back(modal);
            handler.action(modal);
            m_running.erase(std::find(m_running.begin(), m_running.end(), modal));
        }
    }

    void GiveUp()
    {
        m_gaveUp = true;
        for (const Handler &handler : m_handlers)
            m_problems << QStringLiteral("no %1 came").arg(handler.typeName);
        for (QWidget *open = QApplication::activeModalWidget(); open && open->isVisible();
             open = QApplication::activeModalWidget()) {
            m_problems << QStringLiteral("closed %1").arg(QString::fromLatin1(open->metaObject()->className()));
            Close(open);
        }
        if (!m_problems.isEmpty())
            qWarning("CModalDriver: %s", qPrintable(m_problems.join(QStringLiteral("; "))));
    }

    // A message box without an escape button ignores close(); rejecting
    // ends any dialog, hiding anything else.
    static void Close(QWidget *widget)
    {
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->reject();
        else
            widget->close();
        if (widget->isVisible())
            widget->hide();
    }

    QDeadlineTimer m_deadline;
    std::deque<Handler> m_handlers;
    std::vector<QWidget *> m_running; // widgets whose handler is on the stack
    QStringList m_problems;
    bool m_scheduled = false;
    bool m_gaveUp = false;
};
