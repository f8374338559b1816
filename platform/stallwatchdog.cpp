/*
 * Samples wall-clock time and the thread's CPU time on a precise 5 ms timer. It keeps the largest
 * overrun, the largest CPU time between firings and a count of overruns above 100 ms. On request,
 * SIGUSR1 is turned into a pipe write. A QSocketNotifier on that pipe then runs Report in the
 * event loop, which writes the figures to a file and resets them.
 */
#include "platform/stallwatchdog.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

qint64 ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int g_signalPipe[2] = {-1, -1};

// Only write() runs here, as it is async-signal-safe. The pipe is non-blocking, so a full pipe
// drops the byte instead of blocking.
void OnReportSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

CStallWatchdog::CStallWatchdog(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_nLastNs = m_clock.nsecsElapsed();
    m_nLastCpuNs = ThreadCpuNs();
    m_nTimerId = startTimer(kPeriodMs, Qt::PreciseTimer);
}

CStallWatchdog::~CStallWatchdog()
{
    if (m_pNotifier) {
        // The handler goes back to the default before the pipe it writes to is closed.
        std::signal(SIGUSR1, SIG_DFL);
        delete m_pNotifier;
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
}

void CStallWatchdog::Reset()
{
    m_fLongestMs = 0.0;
    m_fLongestBusyMs = 0.0;
    m_nLongStalls = 0;
    m_nLastNs = m_clock.nsecsElapsed();
    m_nLastCpuNs = ThreadCpuNs();
}

void CStallWatchdog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_nTimerId) {
        QObject::timerEvent(event);
        return;
    }
    const qint64 now = m_clock.nsecsElapsed();
    // Example: a firing 125 ms after the last gives a 120 ms stall, counted as long, while an
    // early firing counts as 0.
    const double stallMs = std::max(0.0, double(now - m_nLastNs) / 1e6 - kPeriodMs);
    m_nLastNs = now;
    m_fLongestMs = std::max(m_fLongestMs, stallMs);
    const qint64 cpu = ThreadCpuNs();
    m_fLongestBusyMs = std::max(m_fLongestBusyMs, double(cpu - m_nLastCpuNs) / 1e6);
    m_nLastCpuNs = cpu;
    if (stallMs > 100.0)
        ++m_nLongStalls;
}

bool CStallWatchdog::ReportOnSignal(const QString &path)
{
    // The pipe is global, so a second call in the process, from this or another watchdog, is
    // refused.
    if (m_pNotifier || g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_strReportPath = path;
    m_pNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CStallWatchdog::Report);
    struct sigaction action = {};
    action.sa_handler = OnReportSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGUSR1, &action, nullptr) == 0;
}

void CStallWatchdog::Report()
{
    char bytes[64];
    // Draining every pending byte turns several signals into one report.
    while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    QFile file(m_strReportPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::number(m_fLongestMs, 'f', 1) + ' ' + QByteArray::number(m_nLongStalls) + ' '
                   + QByteArray::number(m_fLongestBusyMs, 'f', 1) + '\n');
    Reset();
}
