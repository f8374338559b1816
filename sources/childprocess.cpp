#include "sources/childprocess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// Leads the group: runs the command as its child, kills the group when the
// program dies (SIGUSR1, the parent-death signal) or the terminal of a
// session it never had hangs up, and ends as the command ended. A command
// killed by a signal makes the guard kill itself with the same one.
constexpr char kGuardScript[] =
    "trap 'kill -KILL 0' USR1 HUP\n"
    "\"$@\" &\n"
    "wait $!\n"
    "s=$?\n"
    "if [ \"$s\" -gt 128 ] && [ \"$s\" -lt 160 ]; then trap - USR1 HUP; kill -$((s - 128)) $$; fi\n"
    "exit \"$s\"\n";

void CloseFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        return int(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

// Between fork and exec only calls that are safe after a fork in a program
// with threads.
[[noreturn]] void RunChild(const char *const *argv, int outWrite, int errWrite, int statusWrite,
                           pid_t parent)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGUSR1);
    if (::getppid() != parent) // the program ended before the line above
        ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            ::signal(sig, SIG_DFL);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(outWrite, 1) < 0 || ::dup2(errWrite, 2) < 0) {
        const int error = errno;
        (void)!::write(statusWrite, &error, sizeof error);
        ::_exit(127);
    }
    // Nothing of the program's stays open in the child (no pipe, spool or
    // socket) but the status pipe, which closes at the exec.
    if (statusWrite != 3) {
        ::dup2(statusWrite, 3);
        statusWrite = 3;
    }
    ::fcntl(3, F_SETFD, FD_CLOEXEC);
    if (::close_range(4, ~0U, 0) != 0)
        for (int fd = 4; fd < 65536; ++fd)
            ::close(fd);
    ::execv("/bin/sh", const_cast<char *const *>(argv));
    const int error = errno;
    (void)!::write(statusWrite, &error, sizeof error);
    ::_exit(127);
}

} // namespace

CChildProcess::~CChildProcess()
{
    CloseFd(m_outFd);
    CloseFd(m_errFd);
    CloseFd(m_pidFd);
}

bool CChildProcess::Start(const QList<QByteArray> &argv, bool mergeErrors)
{
    if (argv.isEmpty()) {
        m_strError = QStringLiteral("no command");
        return false;
    }
    // Made before the fork: after it the child may not allocate.
    QList<QByteArray> guardArgs = {QByteArrayLiteral("/bin/sh"), QByteArrayLiteral("-c"),
                                   QByteArray(kGuardScript), QByteArrayLiteral("sh")};
    guardArgs += argv;
    std::vector<const char *> args;
    for (const QByteArray &arg : guardArgs)
        args.push_back(arg.constData());
    args.push_back(nullptr);

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int status[2] = {-1, -1};
    const auto fail = [&](const char *what) {
        m_strError = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
        for (int *pair : {out, err, status})
            for (int i = 0; i < 2; ++i)
                CloseFd(pair[i]);
        return false;
    };
    if (::pipe2(out, O_CLOEXEC) != 0 || (!mergeErrors && ::pipe2(err, O_CLOEXEC) != 0)
        || ::pipe2(status, O_CLOEXEC) != 0)
        return fail("pipe");
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return fail("fork");
    if (pid == 0)
        RunChild(args.data(), out[1], mergeErrors ? out[1] : err[1], status[1], parent);
    // Also here, so that a signal sent to the group right after finds it.
    ::setpgid(pid, pid);
    m_pid = pid;
    m_pidFd = OpenPidFd(pid);
    CloseFd(out[1]);
    CloseFd(err[1]);
    CloseFd(status[1]);
    m_outFd = out[0];
    m_errFd = err[0];
    // The status pipe closes at exec; an errno comes through it when exec failed.
    int error = 0;
    ssize_t got;
    do
        got = ::read(status[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    CloseFd(status[0]);
    if (got == ssize_t(sizeof error)) {
        errno = error;
        m_strError = QStringLiteral("/bin/sh: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
        while (::waitpid(m_pid, &m_nStatus, 0) < 0 && errno == EINTR) {
        }
        m_bReaped = true;
        CloseFd(m_outFd);
        CloseFd(m_errFd);
        return false;
    }
    return true;
}

int CChildProcess::TakeOutput()
{
    const int fd = m_outFd;
    m_outFd = -1;
    return fd;
}

int CChildProcess::TakeErrors()
{
    const int fd = m_errFd;
    m_errFd = -1;
    return fd;
}

void CChildProcess::Signal(int signal)
{
    if (m_pid > 0 && (!m_bReaped || GroupAlive()))
        ::kill(-m_pid, signal);
}

bool CChildProcess::GroupAlive() const
{
    return m_pid > 0 && (::kill(-m_pid, 0) == 0 || errno == EPERM);
}

bool CChildProcess::TryReap()
{
    if (m_bReaped || m_pid <= 0)
        return m_bReaped;
    int status = 0;
    const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
    if (got == m_pid) {
        m_nStatus = status;
        m_bReaped = true;
    } else if (got < 0 && errno == ECHILD) {
        m_bReaped = true; // reaped elsewhere; its status is lost
    }
    return m_bReaped;
}

QString DescribeWaitStatus(int status, const QString &exitedWords, const QString &signalledWords)
{
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char *name = ::sigabbrev_np(sig);
        return signalledWords.arg(sig).arg(name ? QStringLiteral("SIG") + QLatin1String(name) : QString());
    }
    return exitedWords.arg(WIFEXITED(status) ? WEXITSTATUS(status) : status);
}
