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

// Runs a search over the text of many windows on threads of its own (one per
// core, at most kMaxThreads). The text comes in pieces, each window's in
// order and searched by one thread at a time; a line cut by the end of a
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
    static constexpr int kMaxThreads = 2;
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
    // The same for text from byte from on, whose last byte belongs to line
    // endLine (its line feeds are counted on the worker's thread).
    void AddEndingAt(WindowKey window, quint64 generation, qint64 endLine, QByteArray text, qsizetype from,
                     bool final = false);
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
        bool lineAtEnd = false; // firstLine is the line of the last byte
        qsizetype from = 0;     // the text begins here
    };
    struct Carry
    {
        quint64 generation = 0;
        qint64 line = 0;
        QByteArray text; // an unfinished line
    };
    void Run();
    // The first queued task no thread may hold back: the window's earlier
    // text is not being searched, and a task that forgets every window waits
    // for all others. m_tasks.end() for none.
    std::deque<Task>::iterator NextTask();
    void Process(Task &task, Carry &carry, const CLineSearch &search, quint64 epoch);

    std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Task> m_tasks;
    qint64 m_nQueued = 0;
    std::vector<WindowKey> m_busy; // windows being searched (0: all, forgotten)
    bool m_bQuit = false;
    bool m_bWoken = false; // results wait and wake was called for them
    quint64 m_nEpoch = 0;  // a new one with every Start and Stop
    std::shared_ptr<const CLineSearch> m_pSearch;
    std::vector<Found> m_found;
    // Reached under m_mutex, used by the thread that searches the window
    // (elements stay where they are as others come and go).
    std::unordered_map<WindowKey, Carry> m_carries;
    std::atomic<qint64> m_nSearched{0};
    std::vector<std::thread> m_threads;
};
