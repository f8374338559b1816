/*
 * Copies what a descriptor delivers into a spool file on one detached thread per spooler, so the
 * writer never waits for the reader. The constructor fills a Shared block and hands the thread its
 * own shared_ptr to it, so the block outlives the spooler. Run polls the input, the child's error
 * output, an eventfd used to wake it and the child's exit notifier, and reports changes through
 * Publish under the mutex. Close clears notify and then wakes the thread, which sends SIGTERM,
 * then SIGKILL, and waits for the group. A global count lets WaitForAll wait for threads still
 * running.
 */
#include "sources/spooler.h"

#include "sources/childprocess.h"
#include "sources/spoolfile.h"

#include <QDeadlineTimer>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t kReadBytes = 256 * 1024;
// Only the newest 4096 bytes of error output are kept, which is enough for its last line.
constexpr int kErrorTailBytes = 4096;

// Count of spooler threads still running, guarded by g_threadsMutex; g_threadsDone is signalled
// each time one ends.
std::mutex g_threadsMutex;
std::condition_variable g_threadsDone;
int g_nThreads = 0;

// The last non-empty line of what a process wrote to its error output.
QString LastLine(const QByteArray &tail)
{
    // trimmed() drops the final newline first, so "a\nb\n" gives "b" and not an empty line; an
    // empty tail gives an empty string.
    const QList<QByteArray> lines = tail.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromLocal8Bit(lines.constLast().trimmed());
}

} // namespace

// Held by the spooler and by its thread; the descriptors are closed only when the last holder lets
// go.
struct CSpooler::Shared
{
    std::shared_ptr<CSpoolFile> spool;
    std::unique_ptr<CChildProcess> child;
    int input = -1;
    int errors = -1;
    int wake = -1;
    std::atomic<bool> closing{false};

    mutable std::mutex mutex; // guards state and notify
    CSpoolRun state;
    Notify notify;

    ~Shared()
    {
        for (int fd : {input, errors, wake})
            if (fd >= 0)
                ::close(fd);
    }

    // The change is made under the mutex, so State() never sees half of an update; tell=false
    // skips notify.
    void Publish(const std::function<void(CSpoolRun &)> &change, bool tell = true)
    {
        std::lock_guard lock(mutex);
        change(state);
        if (tell && notify)
            notify();
    }

    void Run();
};

void CSpooler::Shared::Run()
{
    std::unique_ptr<char[]> buffer(new char[kReadBytes]);
    QByteArray errorTail;
    // With no input descriptor, the input counts as ended from the start.
    bool inputEnded = input < 0;
    bool writeFailed = false;
    // killAt stays Forever until closing is first seen, so the SIGTERM block below runs only once.
    QDeadlineTimer killAt = QDeadlineTimer::Forever;
    bool killed = false;
    for (;;) {
        if (closing && killAt.isForever()) {
            // Nobody reads on: the writer gets EPIPE instead of waiting.
            if (input >= 0)
                ::close(input);
            input = -1;
            inputEnded = true;
            if (child)
                child->Signal(SIGTERM);
            killAt.setRemainingTime(kKillAfterMs);
        }
        // Reaped without blocking on each pass; HasEnded then holds, so the status is published
        // once.
        if (child && !child->HasEnded() && child->TryReap()) {
            const int status = child->WaitStatus();
            Publish([&](CSpoolRun &run) {
                run.bHasStatus = true;
                run.nWaitStatus = status;
                // Exit codes 127 and 126 are the shell's codes for a command not found or not
                // executable, so the run becomes Failed even after it was Ended.
                const bool notStarted = WIFEXITED(status) && (WEXITSTATUS(status) == 127 || WEXITSTATUS(status) == 126);
                if (notStarted) {
                    run.phase = CSpoolRun::Phase::Failed;
                    run.strMessage = LastLine(errorTail);
                } else if (run.phase == CSpoolRun::Phase::Running) {
                    run.phase = CSpoolRun::Phase::Ended;
                    run.strMessage = LastLine(errorTail);
                }
            });
        }
        const bool childDone = !child || child->HasEnded();
        // Closing ends when the whole group has: children of the process
        // may live on after it, deaf to SIGTERM.
        if (closing && (!child || (childDone && (killed || !child->GroupAlive()))))
            break;
        // Without closing, the loop ends only once the input has ended and the process is reaped,
        // so output still in the pipe is read first.
        if (!closing && inputEnded && childDone) {
            Publish([](CSpoolRun &run) {
                if (run.phase == CSpoolRun::Phase::Running)
                    run.phase = CSpoolRun::Phase::Ended;
            });
            break;
        }
        // Reached only after the SIGTERM block has set killAt; child is not null here, because
        // closing with no child broke out above.
        if (closing && !killed && killAt.hasExpired()) {
            child->Signal(SIGKILL);
            killed = true;
        }

        pollfd fds[4];
        int count = 0;
        const auto watch = [&](int fd) {
            if (fd >= 0)
                fds[count++] = pollfd{fd, POLLIN, 0};
            return fd >= 0 ? count - 1 : -1;
        };
        const int inAt = watch(input);
        const int errAt = watch(errors);
        const int wakeAt = watch(wake);
        const int exitAt = watch(child && !child->HasEnded() ? child->ExitNotifier() : -1);
        // Later assignments win: while closing, a live child wakes the loop at the kill deadline,
        // a reaped one every 50 ms to look at its group, and after SIGKILL every 100 ms.
        int timeout = -1;
        if (child && !child->HasEnded() && child->ExitNotifier() < 0)
            timeout = 100; // no pidfd: look for its end now and then
        if (closing && childDone)
            timeout = 50; // the group's last members
        if (closing && !killed && !childDone)
            timeout = int(std::max<qint64>(1, killAt.remainingTime()));
        else if (killed)
            timeout = 100;
        if (::poll(fds, nfds_t(count), timeout) < 0 && errno != EINTR)
            break;
        // Drained so that the eventfd does not stay readable; it is only there to wake poll for
        // Close.
        if (wakeAt >= 0 && fds[wakeAt].revents) {
            quint64 value;
            (void)!::read(wake, &value, sizeof value);
        }
        if (errAt >= 0 && fds[errAt].revents) {
            const ssize_t got = ::read(errors, buffer.get(), kReadBytes);
            if (got > 0) {
                errorTail.append(buffer.get(), got);
                // The front is cut to keep the last kErrorTailBytes: 4000 held plus 200 read keeps
                // bytes 104 onward.
                if (errorTail.size() > kErrorTailBytes)
                    errorTail.remove(0, errorTail.size() - kErrorTailBytes);
                // Said at once: a process that complains and runs on (tail
                // waiting for a missing file) waits for something until
                // output comes after the complaint (read before the output
                // that came with it).
                if (errorTail.endsWith('\n'))
                    Publish([&](CSpoolRun &run) {
                        run.strMessage = LastLine(errorTail);
                        // A later nBytesIn equal to this means no output has come since the
                        // complaint.
                        run.nBytesAtMessage = run.nBytesIn;
                    });
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(errors);
                errors = -1;
            }
        }
        if (inAt >= 0 && fds[inAt].revents) {
            const ssize_t got = ::read(input, buffer.get(), kReadBytes);
            if (got > 0) {
                // Once an append has failed, this run never writes to the spool again.
                if (!writeFailed && !spool->Append(buffer.get(), got)) {
                    // Read on and drop it, so that the writer is never held up.
                    writeFailed = true;
                    const QString why = QString::fromLocal8Bit(std::strerror(errno));
                    Publish([&](CSpoolRun &run) {
                        run.phase = CSpoolRun::Phase::Failed;
                        run.strMessage = why;
                    });
                }
                // No notify for the byte count alone, so steady output does not wake the receiver
                // on every read; dropped bytes are counted too.
                Publish([&](CSpoolRun &run) { run.nBytesIn += got; }, false);
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(input);
                input = -1;
                inputEnded = true;
            }
        }
        (void)exitAt;
    }
}

CSpooler::CSpooler(std::shared_ptr<CSpoolFile> spool, int input, std::unique_ptr<CChildProcess> child, Notify notify)
    : m_pShared(std::make_shared<Shared>())
{
    m_pShared->spool = std::move(spool);
    m_pShared->input = input;
    // The error output is taken before child is moved into Shared.
    if (child)
        m_pShared->errors = child->TakeErrors();
    m_pShared->child = std::move(child);
    // Non-blocking, so the drain in Run never blocks.
    m_pShared->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_pShared->notify = std::move(notify);
    {
        std::lock_guard lock(g_threadsMutex);
        // Counted before the thread starts, so WaitForAll cannot miss a thread that has not run
        // yet.
        ++g_nThreads;
    }
    std::thread([shared = m_pShared] {
        shared->Run();
        // The spool goes with the last holder; the thread is counted out last.
        shared->spool.reset();
        std::lock_guard lock(g_threadsMutex);
        --g_nThreads;
        g_threadsDone.notify_all();
    }).detach();
}

CSpooler::~CSpooler()
{
    Close();
}

CSpoolRun CSpooler::State() const
{
    std::lock_guard lock(m_pShared->mutex);
    return m_pShared->state;
}

void CSpooler::Close()
{
    {
        std::lock_guard lock(m_pShared->mutex);
        // Cleared under the mutex that Publish calls it under, so once this block ends no call is
        // made or under way.
        m_pShared->notify = nullptr;
    }
    // Only the first Close wakes the thread; later calls, the destructor's among them, return
    // here.
    if (m_pShared->closing.exchange(true))
        return;
    const quint64 one = 1;
    (void)!::write(m_pShared->wake, &one, sizeof one);
}

bool CSpooler::WaitForAll(int ms)
{
    std::unique_lock lock(g_threadsMutex);
    // True at once when no thread runs; false if some are still counted after ms.
    return g_threadsDone.wait_for(lock, std::chrono::milliseconds(ms), [] { return g_nThreads == 0; });
}
