#pragma once

#include <QtGlobal>

// When to connect again after a connection to another machine ended: at
// once-ish after the first drop, then at doubling waits up to a ceiling, so
// that a host that is down or refuses the key is not asked every second. A
// connection that stayed up for kSteadyMs counts as good: the next drop
// starts again at the shortest wait. Times are milliseconds on any one
// monotonic clock the caller keeps.
class CReconnectPolicy
{
public:
    static constexpr int kFirstDelayMs = 1000;
    static constexpr int kMaxDelayMs = 60000;
    static constexpr qint64 kSteadyMs = 30000;

    // A connection was started at now.
    void OnStarted(qint64 now) { m_nStartedAt = now; }
    // It ended at now: how long to wait before the next one.
    int OnEnded(qint64 now);
    // Tries that ended in a row without one that stayed up.
    int Failures() const { return m_nFailures; }
    // A fresh start (the user started following again): the next wait is the shortest.
    void Reset() { m_nFailures = 0; }

private:
    qint64 m_nStartedAt = 0;
    int m_nFailures = 0;
};
