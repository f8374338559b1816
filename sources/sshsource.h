#pragma once

#include "platform/followedsource.h"
#include "platform/reconnectpolicy.h"
#include "platform/sshlocation.h"
#include "sources/spooler.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class CSpoolFile;

// The words an ssh source's state is said in.
struct CSshWords
{
    QString strRetrying;    // "%1 · reconnecting at %2": %1 why it ended, %2 a clock time
    QString strEnded;       // "ended, code %1", the remote command's or ssh's exit
    QString strSignalled;   // "ended by signal %1 (%2)"
    QString strBadAddress;  // "not an ssh:// address: %1", %1 one of the five below
    QString strBadUser;
    QString strBadHost;
    QString strBadPort;
    QString strNoPath;
    QString strBadPath;
};

// The line written where a connection that had brought data ended, at time;
// the file's tail follows it again once a connection is made.
QByteArray DisconnectedMarkerText(const QTime &time);

// A file on another machine, followed through the system's ssh client
// running tail -F there (see SshArguments), spooled like a process's output.
//
// What ssh or tail says on the error output is the state while no data came
// after it (a refused key, an unknown host key, a missing file that tail
// waits for). A connection that ends is made again after the waits of
// CReconnectPolicy; where a connection that had brought data ended, a marker
// line goes into the spool, and the next connection shows the file's last
// tailBytes after it again. Nothing is written on the other
// machine; ending the source ends ssh, and with its connection the remote tail.
class CSshSource : public QObject, public CFollowedSource
{
    Q_OBJECT
public:
    // text: ssh://...; one that names no location (see CSshLocation::Parse)
    // never connects and says why as its state.
    CSshSource(const QString &text, qint64 tailBytes, qint64 keepBytes, const CBytePath &spoolFolder,
               CSshWords words);
    ~CSshSource() override;

    CBytePath SpoolPath() const override;
    qint64 KeepBytes() const override { return m_nKeepBytes; }
    void Begin() override;
    QString StateText() const override;
    // Waiting: the connection is down, or what came last was a complaint.
    bool IsWaiting() const override;

    const CSshLocation &Location() const { return m_location; }
    // Connections made so far.
    int Connections() const { return m_nConnections; }
    // ssh's process of the current connection, -1 between connections.
    qint64 ProcessId() const { return m_nPid; }

signals:
    // The state changed (on the main thread).
    void stateChanged();

private:
    void Connect();
    void OnRunChanged();
    // Ends the line the last connection left open and writes the marker.
    void MarkGap();
    // The current connection's state as of now, the last one's between connections.
    CSpoolRun LiveRun() const;

    CSshLocation m_location;
    CSshLocation::Problem m_problem = CSshLocation::Problem::None;
    qint64 m_nTailBytes;
    qint64 m_nKeepBytes;
    CSshWords m_words;
    std::shared_ptr<CSpoolFile> m_pSpool;
    QString m_strSpoolError;
    std::unique_ptr<CSpooler> m_pSpooler;
    CSpoolRun m_run;            // of the current (or last) connection
    qint64 m_nPid = -1;
    int m_nConnections = 0;
    bool m_bBegun = false;
    CReconnectPolicy m_policy;
    QElapsedTimer m_clock;
    QTimer m_retryTimer;
    QDateTime m_retryAt;
};
