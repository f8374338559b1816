#include "tailview/pollscheduler.h"

#include <QElapsedTimer>

bool CPollScheduler::Queue(Key key, std::function<void()> tick)
{
    if (!m_queue.Push(key))
        return false;
    m_ticks[key] = std::move(tick);
    PostPass();
    return true;
}

void CPollScheduler::Remove(Key key)
{
    m_queue.Remove(key);
    m_ticks.erase(key);
}

void CPollScheduler::PostPass()
{
    if (m_bPassPosted)
        return;
    m_bPassPosted = true;
    QMetaObject::invokeMethod(this, &CPollScheduler::RunPass, Qt::QueuedConnection);
}

void CPollScheduler::RunPass()
{
    m_bPassPosted = false;
    QElapsedTimer clock;
    clock.start();
    m_queue.RunPass(
        qint64(kPassMs) * 1000000, [&clock] { return clock.nsecsElapsed(); },
        [this](Key key) {
            const auto it = m_ticks.find(key);
            if (it == m_ticks.end())
                return;
            // Out first: a tick may queue its key again for a later pass.
            const std::function<void()> tick = std::move(it->second);
            m_ticks.erase(it);
            tick();
        });
    // The rest after the input that came meanwhile: a posted call runs in a
    // later pass than the one that posts it.
    if (!m_queue.IsEmpty())
        PostPass();
}
