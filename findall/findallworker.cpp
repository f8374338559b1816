/*
 * Runs the find-all search on a pool of threads fed from one task queue guarded by m_mutex. Add
 * and AddEndingAt queue a window's text, and Forget and Start queue forget tasks. Run takes a task
 * through NextTask, searches it outside the lock in Process and files the matches in m_found,
 * which Take hands out. Each window's tasks run one at a time in queue order, so an unfinished
 * last line kept in m_carries joins the text that follows. m_nEpoch, raised by Start and Stop,
 * lets Process drop the matches of an earlier search.
 */
#include "findall/findallworker.h"

#include "tailview/longlines.h"

#include <algorithm>

CFindAllWorker::CFindAllWorker(std::function<void()> wake) : m_wake(std::move(wake))
{
    // hardware_concurrency may return 0; the clamp gives at least one thread and at most
    // kMaxThreads.
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMaxThreads)));
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { Run(); });
}

CFindAllWorker::~CFindAllWorker()
{
    {
        std::lock_guard lock(m_mutex);
        // Threads leave at m_bQuit; one inside Process first finishes its task, which join waits
        // for.
        m_bQuit = true;
        m_tasks.clear();
    }
    m_cv.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void CFindAllWorker::Start(std::shared_ptr<const CLineSearch> search)
{
    {
        std::lock_guard lock(m_mutex);
        // Raising the epoch makes a Process still running for the previous search drop its
        // matches.
        ++m_nEpoch;
        m_pSearch = std::move(search);
        m_tasks.clear();
        m_nQueued = 0;
        m_found.clear();
        m_bWoken = false;
        m_nSearched = 0;
        // NextTask runs this forget-all task (window 0) only at the queue's head with no thread
        // busy, so no carry is cleared while a Process uses it.
        m_tasks.push_back(Task{0, 0, 0, QByteArray(), false, true}); // forgets every unfinished line
    }
    m_cv.notify_all();
}

void CFindAllWorker::Stop()
{
    std::lock_guard lock(m_mutex);
    ++m_nEpoch;
    // With no search, Add and AddEndingAt ignore text until the next Start; carries stay until
    // Start's forget-all.
    m_pSearch.reset();
    m_tasks.clear();
    m_nQueued = 0;
    m_found.clear();
    m_bWoken = false;
}

void CFindAllWorker::Add(WindowKey window, quint64 generation, qint64 firstLine, QByteArray text, bool final)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_pSearch)
            return;
        m_nQueued += text.size();
        m_tasks.push_back(Task{window, generation, firstLine, std::move(text), final, false});
    }
    m_cv.notify_all();
}

void CFindAllWorker::AddEndingAt(WindowKey window, quint64 generation, qint64 endLine, QByteArray text,
                                 qsizetype from, bool final)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_pSearch)
            return;
        // Only the bytes from from on are counted as queued.
        from = std::clamp<qsizetype>(from, 0, text.size());
        m_nQueued += text.size() - from;
        m_tasks.push_back(Task{window, generation, endLine, std::move(text), final, false, true, from});
    }
    m_cv.notify_all();
}

void CFindAllWorker::Forget(WindowKey window)
{
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_tasks.begin(); it != m_tasks.end();) {
            // Forget tasks already queued stay; dropped text leaves the queued byte count.
            if (it->window == window && !it->forget) {
                m_nQueued -= it->text.size() - it->from;
                it = m_tasks.erase(it);
            } else {
                ++it;
            }
        }
        // This per-window forget runs only once the window's running task is done, so its carry is
        // not erased under Process.
        m_tasks.push_back(Task{window, 0, 0, QByteArray(), false, true});
    }
    m_cv.notify_all();
}

std::vector<CFindAllWorker::Found> CFindAllWorker::Take(size_t max)
{
    std::lock_guard lock(m_mutex);
    std::vector<Found> taken;
    if (m_found.size() <= max) {
        taken.swap(m_found);
    } else {
        taken.assign(std::make_move_iterator(m_found.begin()), std::make_move_iterator(m_found.begin() + qsizetype(max)));
        m_found.erase(m_found.begin(), m_found.begin() + qsizetype(max));
    }
    // m_bWoken stays true while matches remain, so Process calls m_wake no more; the caller has to
    // come back for the rest.
    m_bWoken = !m_found.empty();
    return taken;
}

qint64 CFindAllWorker::QueuedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_nQueued;
}

bool CFindAllWorker::IsIdle() const
{
    std::lock_guard lock(m_mutex);
    return m_tasks.empty() && m_busy.empty();
}

std::deque<CFindAllWorker::Task>::iterator CFindAllWorker::NextTask()
{
    const auto busy = [this](WindowKey window) {
        // A window counts as busy while one of its tasks runs, and every window does while a
        // forget-all runs.
        return std::find(m_busy.begin(), m_busy.end(), window) != m_busy.end() || (window != 0 && !m_busy.empty() && m_busy.front() == 0);
    };
    std::vector<WindowKey> passed; // windows with a task held back before here
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        // A forget-all is a barrier: nothing queued behind it is handed out before it has run.
        if (it->forget && it->window == 0)
            return it == m_tasks.begin() && m_busy.empty() ? it : m_tasks.end();
        // A task is passed over when its window runs or an earlier task of its window was passed
        // over, so each window's text is searched in order.
        if (!busy(it->window) && std::find(passed.begin(), passed.end(), it->window) == passed.end())
            return it;
        passed.push_back(it->window);
    }
    return m_tasks.end();
}

void CFindAllWorker::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        auto next = m_tasks.end();
        // The predicate stores the task it found in next, so the queue is not searched twice.
        m_cv.wait(lock, [this, &next] { return m_bQuit || (next = NextTask()) != m_tasks.end(); });
        if (m_bQuit)
            return;
        Task task = std::move(*next);
        m_tasks.erase(next);
        m_nQueued -= task.text.size() - task.from;
        m_busy.push_back(task.window);
        // search and epoch are copied under the lock; a Start or Stop during Process only decides
        // whether its matches are kept.
        const std::shared_ptr<const CLineSearch> search = m_pSearch;
        const quint64 epoch = m_nEpoch;
        Carry *carry = nullptr;
        // Forget tasks erase carries under the lock and search nothing.
        if (task.forget) {
            if (task.window == 0)
                m_carries.clear();
            else
                m_carries.erase(task.window);
        } else {
            carry = &m_carries[task.window];
        }
        lock.unlock();
        if (carry && search)
            Process(task, *carry, *search, epoch);
        lock.lock();
        m_busy.erase(std::find(m_busy.begin(), m_busy.end(), task.window));
        const bool idle = m_tasks.empty() && m_busy.empty();
        lock.unlock();
        // The finished window's next task may be runnable now.
        m_cv.notify_all(); // the window's next text may go on now
        // The wake when nothing is queued or running lets the owner see the search end.
        if (idle)
            m_wake();
        lock.lock();
    }
}

void CFindAllWorker::Process(Task &task, Carry &carry, const CLineSearch &search, quint64 epoch)
{
    QByteArrayView body = QByteArrayView(task.text).sliced(task.from);
    // AddEndingAt passed the line after the text; subtracting the line feeds gives the first, so
    // endLine 100 with 3 line feeds yields 97.
    if (task.lineAtEnd)
        task.firstLine -= CountLineFeeds(body);
    // A new generation means the text was replaced, and the old unfinished line is discarded.
    if (carry.generation != task.generation)
        carry = Carry{task.generation, task.firstLine, QByteArray()};
    qint64 firstLine = task.firstLine;
    QByteArray joined; // an unfinished line and what completes it
    // The carried unfinished line goes in front, numbered from where it began.
    if (!carry.text.isEmpty()) {
        firstLine = carry.line;
        joined = carry.text;
        joined.append(body);
        body = joined;
    }
    carry.text.clear();
    // The unfinished last line waits for its rest, unless this is the end.
    qsizetype complete = body.size();
    if (!task.final) {
        complete = body.lastIndexOf('\n') + 1;
        if (complete < body.size()) {
            carry.text = body.sliced(complete).toByteArray();
            carry.line = firstLine + CountLineFeeds(body.first(complete));
        }
    }
    std::vector<Found> found;
    search.Search(body.first(complete), firstLine, [&](LineMatch &&match) {
        found.push_back(Found{task.window, task.generation, std::move(match)});
    });
    m_nSearched += complete;
    if (found.empty())
        return;
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        // Matches of a search since stopped or restarted are dropped.
        if (epoch != m_nEpoch)
            return;
        if (m_found.empty())
            m_found = std::move(found);
        else
            m_found.insert(m_found.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        // Only the first batch since the last Take wakes the owner.
        wake = !m_bWoken;
        m_bWoken = true;
    }
    if (wake)
        m_wake();
}
