/*
 * Maps the program's timer ids to a QBasicTimer and a period each, started on the owner; KillTimer
 * stops a timer but keeps its entry, so Period still answers.
 */
#include "platform/timers.h"

void CTimerMap::SetTimer(unsigned id, int periodMs)
{
    // A new id gets an entry here; starting a timer that is already running restarts it.
    Entry &entry = m_timers[id];
    entry.period = periodMs < 1 ? 1 : periodMs;
    entry.timer.start(entry.period, Qt::CoarseTimer, m_pOwner);
}

void CTimerMap::KillTimer(unsigned id)
{
    auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second.timer.stop();
}

bool CTimerMap::IsRunning(unsigned id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second.timer.isActive();
}

int CTimerMap::Period(unsigned id) const
{
    auto it = m_timers.find(id);
    return it == m_timers.end() ? 0 : it->second.period;
}

unsigned CTimerMap::IdOf(int qtTimerId) const
{
    for (const auto &[id, entry] : m_timers)
        if (entry.timer.isActive() && entry.timer.timerId() == qtTimerId)
            return id;
    return 0;
}
