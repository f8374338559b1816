#pragma once

#include "platform/followedsource.h"
#include "sources/spooler.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

class CSpoolFile;

// The words a source's state is said in; each %1, %2 is filled in.
struct CSourceWords
{
    QString strEnded;      // "ended, code %1"
    QString strSignalled;  // "ended by signal %1 (%2)"
    QString strFailed;     // "could not start: %1"
    QString strInputEnded; // "end of input"
    QString strRestarting; // "%1; starting again", %1 how it ended
};

// A document window's source that is a process's output or a descriptor
// (standard input): spooled from Begin() on, its state kept for the window.
// Lives on the main thread, which also starts the processes (see
// CChildProcess). Destroying it ends the process (SIGTERM, then SIGKILL) and
// removes the spool without waiting for either.
class CProcessSource : public QObject, public CFollowedSource
{
    Q_OBJECT
public:
    // A pause before a source that ends is started again, so that one that
    // fails at once does not run in a loop.
    static constexpr int kRestartDelayMs = 1000;

    // argv runs at Begin() in a process group of its own; mergeErrors takes
    // its error output into the spool, restart starts it again whenever it ends.
    CProcessSource(QList<QByteArray> argv, bool mergeErrors, bool restart, qint64 keepBytes,
                   const CBytePath &spoolFolder, CSourceWords words);
    // Takes over fd (standard input, or one handed over), read from Begin() on.
    CProcessSource(int fd, qint64 keepBytes, const CBytePath &spoolFolder, CSourceWords words);
    ~CProcessSource() override;

    CBytePath SpoolPath() const override;
    qint64 KeepBytes() const override { return m_nKeepBytes; }
    void Begin() override;
    QString StateText() const override;

    // The state of the current (or last) run.
    CSpoolRun Run() const;
    // The process of the current run (its group), -1 for none.
    qint64 ProcessId() const { return m_nPid; }
    // Bytes taken in over all runs.
    qint64 BytesIn() const;

signals:
    // The run's state changed (on the main thread).
    void stateChanged();

private:
    void StartRun();
    void OnRunChanged();

    QList<QByteArray> m_argv;
    bool m_bMergeErrors = false;
    bool m_bRestart = false;
    int m_fd = -1; // a descriptor source's until Begin
    qint64 m_nKeepBytes;
    CSourceWords m_words;
    std::shared_ptr<CSpoolFile> m_pSpool;
    QString m_strSpoolError;
    std::unique_ptr<CSpooler> m_pSpooler;
    CSpoolRun m_lastRun; // the state shown: the current run's, or the last one's while it restarts
    qint64 m_nPid = -1;
    qint64 m_nEarlierBytes = 0; // taken in by runs before the current one
    bool m_bBegun = false;
    QTimer m_restartTimer;
};
