#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

// Works the modal windows that a call opens, step by step, from timers: each
// step waits for an active modal window of its kind and then acts on it.
// Steps only record what they see; the test checks it once the call has
// returned. When the steps are done, or after the time limit, every modal
// window still open is rejected, so the call always returns.
class CModalDriver : public QObject
{
public:
    using Match = std::function<bool(QWidget *)>;
    using Step = std::function<void(QWidget *)>;

    explicit CModalDriver(int limitMs = 10000) : m_deadline(limitMs) { Schedule(); }

    template <typename T>
    void Add(Step step)
    {
        m_steps.push_back({[](QWidget *w) { return qobject_cast<T *>(w) != nullptr; }, std::move(step)});
    }

    bool AllStepsRan() const { return m_nNext == m_steps.size(); }
    // Steps left when the time ran out, and windows that had to be closed.
    QStringList m_problems;

private:
    void Schedule()
    {
        // A fresh single shot each time: it also fires while an earlier step
        // waits in a nested modal loop.
        QTimer::singleShot(20, this, [this] { Tick(); });
    }

    void Tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        const bool timeUp = m_deadline.hasExpired();
        if (m_nNext < m_steps.size() && !timeUp) {
            Schedule();
            if (modal && modal->isVisible() && m_steps[m_nNext].match(modal)) {
                Step step = m_steps[m_nNext++].step;
                step(modal);
            }
            return;
        }
        if (timeUp && m_nNext < m_steps.size())
            m_problems << QStringLiteral("step %1 never found its window").arg(m_nNext);
        if (modal) {
            m_problems << QStringLiteral("closed %1").arg(modal->metaObject()->className());
            QMetaObject::invokeMethod(modal, "reject");
            Schedule();
        }
        m_nNext = m_steps.size();
    }

    struct Entry
    {
        Match match;
        Step step;
    };
    std::vector<Entry> m_steps;
    size_t m_nNext = 0;
    QDeadlineTimer m_deadline;
};
