#include "tailview/tickqueue.h"

#include <algorithm>
#include <cmath>

bool CTickQueue::Push(Key key)
{
    if (!m_waiting.insert(key).second)
        return false;
    m_entries.push_back({key, m_nPass});
    return true;
}

bool CTickQueue::Contains(Key key) const
{
    return m_waiting.count(key) > 0;
}

void CTickQueue::Remove(Key key)
{
    if (m_waiting.erase(key) > 0)
        std::erase_if(m_entries, [key](const Entry &e) { return e.key == key; });
}

int CTickQueue::RunPass(qint64 budgetNs, const std::function<qint64()> &elapsedNs,
                        const std::function<void(Key)> &run)
{
    // Only those waiting when the pass began: a view due again meanwhile, or
    // one that pushes itself while it runs, does not make the pass longer.
    const quint64 pass = m_nPass++;
    int ran = 0;
    qint64 longestNs = 0;
    qint64 endNs = elapsedNs();
    while (!m_entries.empty() && m_entries.front().pass <= pass) {
        if (ran > 0 && endNs + longestNs > budgetNs)
            break;
        const Key key = m_entries.front().key;
        m_entries.pop_front();
        m_waiting.erase(key);
        const qint64 startNs = endNs;
        run(key); // may push or remove keys
        ++ran;
        endNs = elapsedNs();
        longestNs = std::max(longestNs, endNs - startNs);
    }
    return ran;
}

int CTickQueue::SpreadDelayMs(quint64 index, int periodMs)
{
    if (periodMs <= 1)
        return 0;
    // Steps of the golden ratio's fraction: however many views, each new
    // phase falls into one of the largest gaps left between the others.
    constexpr double kStep = 0.6180339887498949;
    const double fraction = std::fmod(double(index) * kStep, 1.0);
    return std::clamp(int(fraction * periodMs), 0, periodMs - 1);
}
