/*
 * Gives the wait before reconnecting: the wait doubles with each failure, and a connection that
 * lasted kSteadyMs starts again at the shortest.
 */
#include "platform/reconnectpolicy.h"

#include <algorithm>

int CReconnectPolicy::OnEnded(qint64 now)
{
    if (now - m_nStartedAt >= kSteadyMs)
        m_nFailures = 0;
    const int doublings = std::min(m_nFailures, 16);
    ++m_nFailures;
    return int(std::min<qint64>(qint64(kFirstDelayMs) << doublings, kMaxDelayMs));
}
