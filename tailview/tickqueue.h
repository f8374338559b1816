#pragma once

#include <QtGlobal>

#include <deque>
#include <functional>
#include <unordered_set>

// The order in which the views of one program poll their files. Their timers
// only say that a view is due; the reads run from this queue, in the order the
// views became due, a few per event-loop pass: with many files open, every
// view's read in one pass would keep the user-interface thread busy for their
// sum.
class CTickQueue
{
public:
    using Key = const void *;

    // Adds key at the back; false when it waits already (it keeps its place).
    bool Push(Key key);
    // Takes key out of the queue (a view that stopped or went).
    void Remove(Key key);
    bool Contains(Key key) const;
    bool IsEmpty() const { return m_entries.empty(); }
    qsizetype Size() const { return qsizetype(m_entries.size()); }

    // Runs the waiting keys from the front, each through run(key), while the
    // pass has time: always the first, then the next only while the time
    // spent (elapsedNs(), from the start of the pass) and one run as long as
    // the longest so far stay within budgetNs. Those not run keep the front
    // of the queue. A key pushed while the pass runs waits for the next one.
    // Returns how many ran.
    int RunPass(qint64 budgetNs, const std::function<qint64()> &elapsedNs, const std::function<void(Key)> &run);

    // When a view that starts polling with period periodMs should first poll
    // (0 to periodMs - 1 ms), the index-th to start: views started together
    // poll at phases spread over the period, not all at once.
    static int SpreadDelayMs(quint64 index, int periodMs);

private:
    struct Entry
    {
        Key key;
        quint64 pass; // the pass under way when it was pushed
    };
    std::deque<Entry> m_entries;
    std::unordered_set<Key> m_waiting; // the keys of m_entries: thousands of views queue at once
    quint64 m_nPass = 0;
};
