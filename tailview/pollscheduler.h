#pragma once

#include "tailview/filewatches.h"
#include "tailview/tickqueue.h"

#include <QObject>

#include <functional>
#include <unordered_map>

// Runs the polls of the views of one main window that fell due, in the order
// they fell due, a few per event-loop pass (see CTickQueue), and spreads the
// first polls of views that start together over their period. Whoever owns
// the views' main window owns one and hands it to them; it lives on the
// user-interface thread.
class CPollScheduler : public QObject
{
    Q_OBJECT
public:
    using Key = CTickQueue::Key;
    // The polls that fall due together run in event-loop passes of about this
    // long at most (at least one per pass); the user's input is handled in
    // between.
    static constexpr int kPassMs = 50;

    // key's poll fell due: tick runs in a later event-loop pass, after the
    // polls that fell due before it. False when key waits already (it keeps
    // its place and its first tick).
    bool Queue(Key key, std::function<void()> tick);
    // Takes key out (a view that stopped or went); its tick does not run.
    void Remove(Key key);
    bool Contains(Key key) const { return m_queue.Contains(key); }
    // When a view that starts polling with period periodMs now should first
    // poll (0 to periodMs - 1 ms): each start here takes the next phase.
    int NextStartDelayMs(int periodMs) { return CTickQueue::SpreadDelayMs(m_nStarts++, periodMs); }
    // The kernel's hints about the views' files, through one inotify
    // descriptor for all of them.
    CFileWatches &Watches() { return m_watches; }

private:
    void PostPass();
    void RunPass();

    CTickQueue m_queue;
    CFileWatches m_watches;
    std::unordered_map<Key, std::function<void()>> m_ticks; // of the keys in m_queue
    bool m_bPassPosted = false;
    quint64 m_nStarts = 0; // views started so far, for the spread of their phases
};
