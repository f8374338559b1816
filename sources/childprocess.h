#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

// One child process that a document window follows, in a process group of
// its own, with standard input from /dev/null and its output (and, merged,
// its error output) in a pipe the caller reads.
//
// The child never outlives the program: it runs under a small /bin/sh guard
// that leads the group, which the kernel signals when the thread that
// started it ends (the program's main thread, so also when the program is
// killed with SIGKILL), and which then kills the whole group with SIGKILL,
// children the command started of its own included. The guard exits as the
// command does: with its exit code, or by the same signal.
//
// Plain C++ on the system's calls, no Qt event loop: Start() is called on the
// main thread (the kernel ties the parent-death signal to the starting
// thread); the rest on any one thread.
class CChildProcess
{
public:
    CChildProcess() = default;
    ~CChildProcess();
    CChildProcess(const CChildProcess &) = delete;
    CChildProcess &operator=(const CChildProcess &) = delete;

    // Starts argv (argv[0] looked up in PATH by the guard's shell); with
    // mergeErrors the error output goes into the output pipe, else into a
    // pipe of its own. False, with ErrorText(), when no process could be
    // made (no pipe, no fork, no /bin/sh).
    bool Start(const QList<QByteArray> &argv, bool mergeErrors);
    QString ErrorText() const { return m_strError; }

    pid_t Pid() const { return m_pid; }
    // The read ends of the pipes, the caller's from here on (-1 for none).
    int TakeOutput();
    int TakeErrors();
    // A descriptor that becomes readable when the child ends, -1 when the
    // kernel has none (then poll TryReap).
    int ExitNotifier() const { return m_pidFd; }

    // Signals the whole group, also after the child was reaped while other
    // members are left (the group's id is not given to another process
    // while it has one).
    void Signal(int signal);
    // Whether any process of the group is left.
    bool GroupAlive() const;
    // Reaps the child if it has ended; true once it has, status as waitpid gives it.
    bool TryReap();
    bool HasEnded() const { return m_bReaped; }
    int WaitStatus() const { return m_nStatus; }

private:
    pid_t m_pid = -1;
    int m_outFd = -1;
    int m_errFd = -1;
    int m_pidFd = -1;
    bool m_bReaped = false;
    int m_nStatus = 0;
    QString m_strError;
};

// "ended with code 3" / "ended by signal 15 (Terminated)" for a wait status,
// in the program's words: %1 the code, or %1 the signal and %2 its name.
QString DescribeWaitStatus(int status, const QString &exitedWords, const QString &signalledWords);
