#include "instance/instancelink.h"
#include "platform/pathname.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <vector>

using namespace InstanceProtocol;

namespace {

// Starts a link in a thread of its own, as a second program would, while
// this thread's event loop lets the first one answer.
CInstanceLink::Outcome StartElsewhere(const QString &socketPath, const QStringList &paths, bool handOver,
                                      int timeoutMs = 5000)
{
    CInstanceLink::Outcome outcome = CInstanceLink::Outcome::Serving;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        CInstanceLink link(socketPath);
        outcome = link.Start(paths, handOver, timeoutMs);
    }));
    thread->start();
    QDeadlineTimer deadline(timeoutMs * 3);
    while (!thread->isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!thread->wait(deadline))
        qFatal("the second start did not end");
    return outcome;
}

// A socket file that nobody listens on, as a program that crashed leaves it.
bool MakeStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), name.size() + 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFile::exists(path);
}

// A client that connects and sends bytes, as another program might, without
// waiting for anything; -1 when it cannot.
int ConnectRaw(const QString &path, const QByteArray &bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), name.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Descriptors this test opened, closed when it ends however it ends.
struct Descriptors
{
    std::vector<int> fds;
    ~Descriptors() { CloseAll(); }
    void CloseAll()
    {
        for (int fd : fds)
            ::close(fd);
        fds.clear();
    }
    // Opens descriptors until the process may open no more.
    void FillTable()
    {
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fds.push_back(fd);
    }
};

// The process's descriptor limit lowered to what is open now plus room,
// and put back when it goes.
class DescriptorLimit
{
public:
    explicit DescriptorLimit(int room)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size() + room);
        m_bSet = lowered.rlim_cur < m_saved.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { Restore(); }
    bool IsSet() const { return m_bSet; }
    void Restore()
    {
        if (m_bSet)
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
        m_bSet = false;
    }

private:
    rlimit m_saved{};
    bool m_bSet = false;
};

bool IsSocketFile(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

class tst_InstanceLink : public QObject
{
    Q_OBJECT

private slots:
    void requestRoundTrips_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addRow("none") << QStringList();
        QTest::addRow("one") << QStringList{QStringLiteral("/var/log/syslog")};
        QTest::addRow("Hangul and blanks") << QStringList{QStringLiteral("/tmp/디스크 로그.log"), QStringLiteral("/a b")};
        // Bytes that are not UTF-8 travel as escapes and must come back as they were.
        QTest::addRow("raw bytes") << QStringList{PathFromBytes("/tmp/\xb5\xf0.log")};
    }
    void requestRoundTrips()
    {
        QFETCH(QStringList, paths);
        const QByteArray message = EncodeOpenRequest(paths);
        QStringList decoded;
        QCOMPARE(DecodeOpenRequest(message, decoded), Decoded::Complete);
        QCOMPARE(decoded, paths);
        if (!paths.isEmpty())
            QCOMPARE(PathToBytes(decoded.last()), PathToBytes(paths.last()));
        // Every shorter piece, as a socket may deliver it, asks for more.
        for (qsizetype cut = 0; cut < message.size(); ++cut) {
            QStringList partial;
            QCOMPARE(DecodeOpenRequest(message.first(cut), partial), Decoded::NeedMore);
        }
    }

    void badRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("message");
        const QByteArray good = EncodeOpenRequest({QStringLiteral("/a.log")});
        QByteArray wrongMagic = good;
        wrongMagic[0] = 'X';
        QTest::addRow("another program") << wrongMagic;
        QTest::addRow("another program, short") << QByteArray("GET /");
        QByteArray huge = good.first(14);
        huge.append("\x7f\xff\xff\xff", 4);
        QTest::addRow("length beyond the limit") << huge;
        QByteArray garbled = good;
        garbled[garbled.size() - 3] = '\xff';
        garbled[18] = '\x7f'; // a count of strings the payload cannot hold
        QTest::addRow("payload does not parse") << garbled;
        QTest::addRow("relative path") << EncodeOpenRequest({QStringLiteral("a.log")});
        QTest::addRow("empty path") << EncodeOpenRequest({QString()});
        // Standard input comes only as a descriptor sent along, never by number.
        QTest::addRow("standard input by number") << EncodeOpenRequest({QStringLiteral("stdin:1")});
    }
    void badRequestsAreRefused()
    {
        QFETCH(QByteArray, message);
        QStringList paths{QStringLiteral("/untouched")};
        QCOMPARE(DecodeOpenRequest(message, paths), Decoded::Invalid);
        QCOMPARE(paths, QStringList{QStringLiteral("/untouched")});
    }

    void socketOnlyInPrivateFolder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<bool>("usable");
        QTest::addRow("owner only") << 0700 << false << true;
        // Others could reach the socket there: not used.
        QTest::addRow("group can read") << 0750 << false << false;
        QTest::addRow("everyone can write") << 0777 << false << false;
        QTest::addRow("another user's") << 0700 << true << false;
    }
    void socketOnlyInPrivateFolder()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(bool, usable);
        QTemporaryDir dir;
        const QByteArray name = QFile::encodeName(dir.path());
        QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0);
        if (otherOwner) {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
        }
        qputenv("XDG_RUNTIME_DIR", name);
        qputenv("DISPLAY", ":42.0");
        QString why;
        const QString path = InstanceSocketPath(&why);
        if (usable)
            QCOMPARE(path, dir.path() + QStringLiteral("/lumvue-_42.0.socket"));
        else
            QVERIFY(!path.startsWith(dir.path()));
        // Wherever it goes instead (Qt's own fallback, or nowhere), only this user reaches it.
        if (!path.isEmpty()) {
            struct stat st {};
            QVERIFY(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &st) == 0);
            QCOMPARE(st.st_uid, ::geteuid());
            QCOMPARE(st.st_mode & 0077, 0u);
        }
        if (otherOwner)
            QVERIFY(::chown(name.constData(), 0, 0) == 0);
    }

    void secondStartHandsOver()
    {
        QTemporaryDir dir;
        const QString socketPath = dir.filePath(QStringLiteral("lumvue.socket"));
        CInstanceLink first(socketPath);
        QCOMPARE(first.Start({}, true), CInstanceLink::Outcome::Serving);
        // Only this user may connect.
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(socketPath).constData(), &st) == 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        QCOMPARE(st.st_mode & 0077, 0u);

        QSignalSpy opened(&first, &CInstanceLink::openRequested);
        const QStringList paths{QStringLiteral("/tmp/a.log"), PathFromBytes("/tmp/\xff.log")};
        QCOMPARE(StartElsewhere(socketPath, paths, true), CInstanceLink::Outcome::HandedOver);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toStringList(), paths);

        // A start without files only asks the running one to come forward.
        QCOMPARE(StartElsewhere(socketPath, {}, true), CInstanceLink::Outcome::HandedOver);
        QTRY_COMPARE(opened.size(), 2);
        QVERIFY(opened[1][0].toStringList().isEmpty());

        // A separate program leaves the running one alone and its socket in place.
        QCOMPARE(StartElsewhere(socketPath, paths, false), CInstanceLink::Outcome::Separate);
        QTest::qWait(100);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(StartElsewhere(socketPath, {}, true), CInstanceLink::Outcome::HandedOver);
    }

    // A pipe handed over with the request: the running program reads what
    // is written into it after the second start has ended; a source's text
    // passes as it is.
    void descriptorHandedOver()
    {
        QTemporaryDir dir;
        const QString socketPath = dir.filePath(QStringLiteral("lumvue.socket"));
        CInstanceLink first(socketPath);
        QCOMPARE(first.Start({}, true), CInstanceLink::Outcome::Serving);
        QSignalSpy opened(&first, &CInstanceLink::openRequested);
        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        const QStringList paths{QStringLiteral("command:tail -f /a.log"),
                                QString::fromLatin1(InstanceProtocol::kHandedDescriptor)};
        CInstanceLink::Outcome outcome = CInstanceLink::Outcome::Serving;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            CInstanceLink second(socketPath);
            second.SetDescriptors({pipe[0]});
            outcome = second.Start(paths, true);
        }));
        thread->start();
        QTRY_VERIFY(thread->isFinished());
        QCOMPARE(outcome, CInstanceLink::Outcome::HandedOver);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toStringList(), paths);
        const QList<int> descriptors = opened[0][1].value<QList<int>>();
        QCOMPARE(descriptors.size(), 1);
        ::close(pipe[0]); // the sender's copy: gone with the second start
        QCOMPARE(::write(pipe[1], "later\n", 6), ssize_t(6));
        ::close(pipe[1]);
        char got[16] = {};
        QCOMPARE(::read(descriptors[0], got, sizeof got), ssize_t(6));
        QCOMPARE(QByteArray(got, 6), QByteArray("later\n"));
        QVERIFY((::fcntl(descriptors[0], F_GETFD) & FD_CLOEXEC) != 0);
        ::close(descriptors[0]);
    }

    void staleSocketIsReplaced_data()
    {
        QTest::addColumn<bool>("handOver");
        QTest::addRow("plain start") << true;
        QTest::addRow("new instance") << false;
    }
    void staleSocketIsReplaced()
    {
        QFETCH(bool, handOver);
        QTemporaryDir dir;
        const QString socketPath = dir.filePath(QStringLiteral("lumvue.socket"));
        QVERIFY(MakeStaleSocket(socketPath));
        CInstanceLink link(socketPath);
        QCOMPARE(link.Start({QStringLiteral("/a.log")}, handOver), CInstanceLink::Outcome::Serving);
        QSignalSpy opened(&link, &CInstanceLink::openRequested);
        QCOMPARE(StartElsewhere(socketPath, {QStringLiteral("/b.log")}, true), CInstanceLink::Outcome::HandedOver);
        QTRY_COMPARE(opened.size(), 1);
    }

    void silentProgramIsNotWaitedForever()
    {
        // Something listens but never answers (a hung program): the second
        // start runs on its own after its wait, and says why.
        QTemporaryDir dir;
        const QString socketPath = dir.filePath(QStringLiteral("lumvue.socket"));
        QLocalServer deaf;
        QVERIFY(deaf.listen(socketPath));
        CInstanceLink link(socketPath);
        QCOMPARE(link.Start({QStringLiteral("/a.log")}, true, 300), CInstanceLink::Outcome::Separate);
        QVERIFY(!link.ErrorString().isEmpty());
        QVERIFY(deaf.isListening());
    }

    void garbageDoesNotReachTheProgram()
    {
        QTemporaryDir dir;
        const QString socketPath = dir.filePath(QStringLiteral("lumvue.socket"));
        CInstanceLink link(socketPath);
        QCOMPARE(link.Start({}, true), CInstanceLink::Outcome::Serving);
        QSignalSpy opened(&link, &CInstanceLink::openRequested);
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        QVERIFY(socket.waitForConnected(2000));
        socket.write("GET / HTTP/1.0\r\n\r\n");
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(opened.size(), 0);
        // and the program still serves the next start
        QCOMPARE(StartElsewhere(socketPath, {}, true), CInstanceLink::Outcome::HandedOver);
    }

    void heldConnectionsAreBounded()
    {
        QTemporaryDir dir;
        const QString socketPath = dir.filePath(QStringLiteral("lumvue.socket"));
        CInstanceLink link(socketPath);
        QCOMPARE(link.Start({}, true), CInstanceLink::Outcome::Serving);
        QSignalSpy opened(&link, &CInstanceLink::openRequested);
        // Senders that never finish fill every place; whole requests behind
        // them wait in the system's queue.
        Descriptors stalled;
        Descriptors complete;
        for (int i = 0; i < CInstanceLink::kMaxConnections; ++i) {
            stalled.fds.push_back(ConnectRaw(socketPath, "LUMVU"));
            QVERIFY(stalled.fds.back() >= 0);
        }
        QTRY_COMPARE(link.HeldConnections(), CInstanceLink::kMaxConnections);
        for (int i = 0; i < 3; ++i) {
            complete.fds.push_back(ConnectRaw(socketPath, EncodeOpenRequest({QStringLiteral("/w.log")})));
            QVERIFY(complete.fds.back() >= 0);
        }
        QTRY_VERIFY(!link.IsAccepting());
        QCOMPARE(link.HeldConnections(), CInstanceLink::kMaxConnections);
        QCOMPARE(opened.size(), 0);
        // Each that goes lets one in.
        for (int i = 0; i < 3; ++i)
            ::close(stalled.fds[size_t(i)]);
        stalled.fds.erase(stalled.fds.begin(), stalled.fds.begin() + 3);
        QTRY_COMPARE(opened.size(), 3);
        stalled.CloseAll();
        complete.CloseAll();
        QTRY_COMPARE(link.HeldConnections(), 0);
        QVERIFY(link.IsAccepting());
    }

    void listenerOutlivesRunningOutOfDescriptors()
    {
        QTemporaryDir dir;
        const QString socketPath = dir.filePath(QStringLiteral("lumvue.socket"));
        CInstanceLink link(socketPath);
        QCOMPARE(link.Start({}, true), CInstanceLink::Outcome::Serving);
        QSignalSpy opened(&link, &CInstanceLink::openRequested);
        DescriptorLimit limit(32);
        QVERIFY(limit.IsSet());

        Descriptors clients;
        for (int i = 0; i < 4; ++i) {
            clients.fds.push_back(ConnectRaw(socketPath, "LUMVU"));
            QVERIFY(clients.fds.back() >= 0);
        }
        QTRY_COMPARE(link.HeldConnections(), 4);
        // Every descriptor taken, then one more sender: the program cannot
        // take its connection.
        Descriptors fillers;
        fillers.FillTable();
        QVERIFY(!fillers.fds.empty());
        ::close(fillers.fds.back());
        fillers.fds.pop_back();
        clients.fds.push_back(ConnectRaw(socketPath, EncodeOpenRequest({QStringLiteral("/late.log")})));
        QVERIFY(clients.fds.back() >= 0);
        QTRY_VERIFY(!link.IsAccepting());
        QVERIFY(IsSocketFile(socketPath));
        QCOMPARE(link.HeldConnections(), 4);

        // Descriptors free again: the waiting sender is served.
        fillers.CloseAll();
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toStringList(), QStringList{QStringLiteral("/late.log")});
        QVERIFY(link.IsAccepting());
        clients.CloseAll();
        QTRY_COMPARE(link.HeldConnections(), 0);
        limit.Restore();
        QVERIFY(IsSocketFile(socketPath));
        QCOMPARE(StartElsewhere(socketPath, {QStringLiteral("/b.log")}, true), CInstanceLink::Outcome::HandedOver);
        QTRY_COMPARE(opened.size(), 2);
    }

    void answersWhileThisThreadIsBusy()
    {
        QTemporaryDir dir;
        const QString socketPath = dir.filePath(QStringLiteral("lumvue.socket"));
        QStringList received;
        QObject receiver;
        {
            CInstanceLink link(socketPath);
            QCOMPARE(link.Start({}, true), CInstanceLink::Outcome::Serving);
            connect(&link, &CInstanceLink::openRequested, &receiver,
                    [&received](const QStringList &paths) { received += paths; });
            link.ServeInThread();
            // This thread waits on the second start without running its
            // event loop, as a program busy opening windows would.
            CInstanceLink second(socketPath);
            QCOMPARE(second.Start({QStringLiteral("/c.log")}, true), CInstanceLink::Outcome::HandedOver);
            QTRY_COMPARE(received, QStringList{QStringLiteral("/c.log")});
        }
        QVERIFY(!QFile::exists(socketPath));
    }

    void socketGoesWithTheProgram()
    {
        QTemporaryDir dir;
        const QString socketPath = dir.filePath(QStringLiteral("lumvue.socket"));
        {
            CInstanceLink link(socketPath);
            QCOMPARE(link.Start({}, true), CInstanceLink::Outcome::Serving);
            const int held = ConnectRaw(socketPath, "LUMVU");
            QVERIFY(held >= 0);
            QTRY_COMPARE(link.HeldConnections(), 1);
            ::close(held);
        }
        QVERIFY(!QFile::exists(socketPath));
        // One that a later program put in its place stays.
        {
            CInstanceLink link(socketPath);
            QCOMPARE(link.Start({}, true), CInstanceLink::Outcome::Serving);
            QVERIFY(QFile::remove(socketPath));
            QVERIFY(MakeStaleSocket(socketPath));
        }
        QVERIFY(IsSocketFile(socketPath));
    }
};

QTEST_GUILESS_MAIN(tst_InstanceLink)
#include "tst_instancelink.moc"
