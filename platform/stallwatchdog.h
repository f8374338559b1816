#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QSocketNotifier;

// Measures how long the thread's event loop stays away: a timer that should
// fire every few milliseconds records the longest gap between two firings
// beyond its period. A stall shows once it has ended. For benchmarks: it
// wakes the thread all the time, so the program starts one only when asked.
class CStallWatchdog : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 5;

    explicit CStallWatchdog(QObject *parent = nullptr);
    ~CStallWatchdog() override;

    // Longest stall since the start or the last Reset, in milliseconds.
    double LongestStallMs() const { return m_fLongestMs; }
    // The most CPU time the thread used between two firings: the longest
    // stall less the time other processes had the CPU (on a busy machine the
    // wall-clock stall also counts waiting for a core).
    double LongestBusyMs() const { return m_fLongestBusyMs; }
    // How many stalls of more than 100 ms since then.
    int LongStalls() const { return m_nLongStalls; }
    void Reset();

    // Writes "longest-ms long-stall-count longest-busy-ms" to path and resets, whenever the
    // process receives SIGUSR1. One watchdog per process may do this.
    bool ReportOnSignal(const QString &path);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void Report();

    int m_nTimerId = 0;
    QElapsedTimer m_clock;
    qint64 m_nLastNs = 0;
    qint64 m_nLastCpuNs = 0;
    double m_fLongestMs = 0.0;
    double m_fLongestBusyMs = 0.0;
    int m_nLongStalls = 0;
    QString m_strReportPath;
    QSocketNotifier *m_pNotifier = nullptr;
};
