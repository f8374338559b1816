#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class QLocalSocket;
class QSocketNotifier;
class QThread;

// The message a second start sends to the running program: the paths to
// open, made absolute by the sender, kept exactly (see platform/pathname.h),
// the texts of sources (see platform/followedsource.h) and kHandedDescriptor.
// A magic line, a 32-bit big-endian length, then the paths (see
// instancelink.cpp). The running program answers one byte when it has opened them.
namespace InstanceProtocol {
constexpr char kAck = 'K';
// A request's entry that stands for the next descriptor sent along with it
// (SCM_RIGHTS): a second start's standard input, which the running program
// reads from then on.
constexpr char kHandedDescriptor[] = "stdin:";
// Descriptors a request may carry.
constexpr int kMaxDescriptors = 4;
// Larger requests are refused: a few thousand paths at most.
constexpr qint64 kMaxPayload = 4 * 1024 * 1024;

QByteArray EncodeOpenRequest(const QStringList &paths);

enum class Decoded { NeedMore, Complete, Invalid };
// Reads one request from the start of buffer; paths is set when Complete.
Decoded DecodeOpenRequest(const QByteArray &buffer, QStringList &paths);
} // namespace InstanceProtocol

// The socket of the running program for this user and display:
// "lumvue-<display>.socket" in $XDG_RUNTIME_DIR. Empty, with a reason, when
// there is no folder that only this user can write to.
QString InstanceSocketPath(QString *whyNot = nullptr);

// One running program. Start() either hands the paths to a program already
// listening on the socket, or takes the socket, replacing one left behind by
// a program that is gone. A lock file next to the socket keeps two starts at
// the same moment from both taking it.
//
// While serving, the socket stays in place until the link goes, whatever
// comes in: at most kMaxConnections connections are held at once (the rest
// wait in the system's queue), and when the program has no descriptor left
// to take one, accepting pauses and is tried again every kRetryMs and
// whenever a held connection goes. ServeInThread() moves all of that onto a
// thread of its own.
class CInstanceLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 32;
    static constexpr int kRetryMs = 250;

    enum class Outcome {
        Serving,    // this program took the socket and receives hand-overs
        HandedOver, // a running program took the paths: this one ends
        Separate,   // this program runs on its own (asked to, or no socket to be had)
    };

    explicit CInstanceLink(QString socketPath, QObject *parent = nullptr);
    ~CInstanceLink() override;

    // handOver false (--new-instance): never hands over; takes the socket
    // only when no program listens on it. timeoutMs bounds each wait for the
    // running program.
    Outcome Start(const QStringList &paths, bool handOver, int timeoutMs = 5000);
    // Sent with the request, one for each kHandedDescriptor entry, in order;
    // they stay open here (this program ends after a hand-over).
    void SetDescriptors(const QList<int> &descriptors) { m_descriptors = descriptors; }
    // After a Start that gave Serving, for a link without a parent: takes
    // hand-overs on a thread of its own from then on, so that a second start
    // gets its answer at once however busy this thread is (opening thousands
    // of windows, say); openRequested then comes from that thread, and
    // reaches receivers in this one when it gets to them. The thread ends
    // with the link.
    void ServeInThread();
    // Why the last Start ended Separate when it was not asked to.
    QString ErrorString() const { return m_strError; }
    QString SocketPath() const { return m_strSocketPath; }
    // While serving, asked in the link's thread: whether connections are
    // taken now (not paused for lack of descriptors or at kMaxConnections),
    // and how many are held.
    bool IsAccepting() const;
    int HeldConnections() const { return m_nHeld; }

signals:
    // A second start handed these paths over (possibly none: come forward).
    // descriptors: one open descriptor for each kHandedDescriptor entry, in
    // order, which the receiver takes over (entries without one are dropped).
    void openRequested(const QStringList &paths, const QList<int> &descriptors);

private:
    enum class Contact { NoProgram, HandedOver, Refused };
    Contact HandOver(const QStringList &paths, bool handOver, int timeoutMs);
    bool Listen();
    void StopListening();
    void CloseAll();
    void AcceptPending();
    void Serve(int fd);
    void ResumeAccepting();
    // Reads what a connection sent, with the descriptors that came along.
    void OnReadable(class CHandOverConnection *connection);

    QString m_strSocketPath;
    QString m_strError;
    int m_nListenFd = -1;
    quint64 m_nSocketDevice = 0; // of the socket file, to remove only our own
    quint64 m_nSocketInode = 0;
    QSocketNotifier *m_pNotifier = nullptr;
    QTimer m_retryTimer{this}; // a child, so that it moves with the link
    int m_nHeld = 0;
    QList<int> m_descriptors; // sent with the request
    std::unique_ptr<QThread> m_pThread;
};
