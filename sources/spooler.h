#pragma once

#include <QString>

#include <functional>
#include <memory>

class CChildProcess;
class CSpoolFile;

// What became of one run of a source.
struct CSpoolRun
{
    enum class Phase {
        Running, // taking in output
        Ended,   // the input ended, and the process (if any) with it
        Failed,  // the process could not start, or the spool could not take the output
    };
    Phase phase = Phase::Running;
    bool bHasStatus = false; // a process ended: waitpid's status in nWaitStatus
    int nWaitStatus = 0;
    QString strMessage;      // why it failed; the process's last error line, if it wrote one
                             // (also while it runs, once the line is complete)
    qint64 nBytesIn = 0;     // bytes taken in by this run
    qint64 nBytesAtMessage = 0; // nBytesIn when the process wrote that line
};

// Takes what a descriptor delivers into a spool file as it comes, on a
// thread of its own, so that a writer never waits for the display: the
// display reads the spool at its own pace. With a process, also keeps the
// last line of its error output, reaps it when it ends, and at Close()
// signals its group (SIGTERM, SIGKILL 2 s later) and reaps it.
//
// The thread lives on after the object when the process takes its time to
// end; WaitForAll() at the program's end waits for such threads.
class CSpooler
{
public:
    static constexpr int kKillAfterMs = 2000;
    using Notify = std::function<void()>;

    // input: read end, taken over; child: the process writing into it, or
    // null; notify: called on the spooler's thread whenever State() changed,
    // never after Close() returned.
    CSpooler(std::shared_ptr<CSpoolFile> spool, int input, std::unique_ptr<CChildProcess> child, Notify notify);
    // Closes (see Close).
    ~CSpooler();
    CSpooler(const CSpooler &) = delete;
    CSpooler &operator=(const CSpooler &) = delete;

    CSpoolRun State() const;
    // Stops taking input and ends the process: returns at once; the thread
    // ends the group and reaps it.
    void Close();

    // Waits up to ms for the threads of closed spoolers to end; whether all did.
    static bool WaitForAll(int ms);

private:
    struct Shared;
    std::shared_ptr<Shared> m_pShared;
};
