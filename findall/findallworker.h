#pragma once

#include "findall/linesearch.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// Runs a search over the text of many windows on a thread of its own. The
// text comes in pieces, each window's in order; a line cut by the end of a
// piece is searched once the rest of it comes. Qt Core only.
class CFindAllWorker
{
public:
    using WindowKey = quintptr;
    struct Found
    {
        WindowKey window = 0;
        quint64 generation = 0; // of the window's text the line was found in
        LineMatch match;
    };

    // wake is called on the worker's thread when results wait to be taken
    // (once until they are) and when it has nothing left to do.
    explicit CFindAllWorker(std::function<void()> wake);
    // Stops the search and ends the thread.
    ~CFindAllWorker();

    // Begins a new search: what was queued or found for the last one goes.
    void Start(std::shared_ptr<const CLineSearch> search);
    // Drops what is queued and found; the search runs no further.
    void Stop();
    // Queues text of window (of its text's generation) whose first byte
    // belongs to line firstLine; with final, a line it leaves unfinished is
    // searched as it is. Text of a new generation drops the old one's rest.
    void Add(WindowKey window, quint64 generation, qint64 firstLine, QByteArray text, bool final = false);
    // Forgets window: its queued text and unfinished line.
    void Forget(WindowKey window);

    // Takes at most max results, in the order found.
    std::vector<Found> Take(size_t max);
    // Bytes queued and not yet searched.
    qint64 QueuedBytes() const;
    // Bytes searched since Start.
    qint64 SearchedBytes() const { return m_nSearched.load(); }
    // Nothing is queued or being searched.
    bool IsIdle() const;

private:
    struct Task
    {
        WindowKey window = 0;
        quint64 generation = 0;
        qint64 firstLine = 0;
        QByteArray text;
        bool final = false;
        bool forget = false;
    };
    struct Carry
    {
        quint64 generation = 0;
        qint64 line = 0;
        QByteArray text; // an unfinished line
    };
    void Run();
    void Process(Task &task, const CLineSearch &search, quint64 epoch);

    std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Task> m_tasks;
    qint64 m_nQueued = 0;
    bool m_bBusy = false;
    bool m_bQuit = false;
    bool m_bWoken = false; // results wait and wake was called for them
    quint64 m_nEpoch = 0;  // a new one with every Start and Stop
    std::shared_ptr<const CLineSearch> m_pSearch;
    std::vector<Found> m_found;
    std::unordered_map<WindowKey, Carry> m_carries; // the worker's own
    std::atomic<qint64> m_nSearched{0};
    std::thread m_thread;
};
