#include "findall/findallworker.h"

CFindAllWorker::CFindAllWorker(std::function<void()> wake) : m_wake(std::move(wake))
{
    m_thread = std::thread([this] { Run(); });
}

CFindAllWorker::~CFindAllWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_bQuit = true;
        m_tasks.clear();
    }
    m_cv.notify_all();
    m_thread.join();
}

void CFindAllWorker::Start(std::shared_ptr<const CLineSearch> search)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_nEpoch;
        m_pSearch = std::move(search);
        m_tasks.clear();
        m_nQueued = 0;
        m_found.clear();
        m_bWoken = false;
        m_nSearched = 0;
        m_tasks.push_back(Task{0, 0, 0, QByteArray(), false, true}); // forgets every unfinished line
    }
    m_cv.notify_all();
}

void CFindAllWorker::Stop()
{
    std::lock_guard lock(m_mutex);
    ++m_nEpoch;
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

void CFindAllWorker::Forget(WindowKey window)
{
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_tasks.begin(); it != m_tasks.end();) {
            if (it->window == window && !it->forget) {
                m_nQueued -= it->text.size();
                it = m_tasks.erase(it);
            } else {
                ++it;
            }
        }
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
    return m_tasks.empty() && !m_bBusy;
}

void CFindAllWorker::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return m_bQuit || !m_tasks.empty(); });
        if (m_bQuit)
            return;
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_nQueued -= task.text.size();
        m_bBusy = true;
        const std::shared_ptr<const CLineSearch> search = m_pSearch;
        const quint64 epoch = m_nEpoch;
        lock.unlock();
        if (task.forget) {
            if (task.window == 0)
                m_carries.clear();
            else
                m_carries.erase(task.window);
        } else if (search) {
            Process(task, *search, epoch);
        }
        lock.lock();
        m_bBusy = false;
        if (m_tasks.empty()) {
            lock.unlock();
            m_wake();
            lock.lock();
        }
    }
}

void CFindAllWorker::Process(Task &task, const CLineSearch &search, quint64 epoch)
{
    Carry &carry = m_carries[task.window];
    if (carry.generation != task.generation) {
        carry = Carry{task.generation, task.firstLine, QByteArray()};
    }
    qint64 firstLine = task.firstLine;
    QByteArray text;
    if (!carry.text.isEmpty()) {
        firstLine = carry.line;
        text = carry.text + task.text;
    } else {
        text = std::move(task.text);
    }
    carry.text.clear();
    // The unfinished last line waits for its rest, unless this is the end.
    qsizetype complete = text.size();
    if (!task.final) {
        complete = text.lastIndexOf('\n') + 1;
        if (complete < text.size()) {
            carry.text = text.sliced(complete);
            carry.line = firstLine + text.first(complete).count('\n');
        }
    }
    std::vector<Found> found;
    search.Search(QByteArrayView(text).first(complete), firstLine, [&](LineMatch &&match) {
        found.push_back(Found{task.window, task.generation, std::move(match)});
    });
    m_nSearched += complete;
    if (found.empty())
        return;
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        if (epoch != m_nEpoch)
            return;
        if (m_found.empty())
            m_found = std::move(found);
        else
            m_found.insert(m_found.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        wake = !m_bWoken;
        m_bWoken = true;
    }
    if (wake)
        m_wake();
}
