#include "instancelink.h"

#include "platform/followedsource.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

namespace InstanceProtocol {
namespace {
constexpr QByteArrayView kMagic = "LUMVUE-OPEN/1\n";
constexpr qsizetype kHeader = kMagic.size() + 4;
} // namespace

// The payload: a 32-bit count of paths, then each path as a 32-bit count of
// UTF-16 units and those units, all big-endian. Every length is checked
// against what arrived before anything is allocated.
QByteArray EncodeOpenRequest(const QStringList &paths)
{
    QByteArray payload;
    auto put32 = [&payload](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        payload.append(bytes, 4);
    };
    put32(quint32(paths.size()));
    for (const QString &path : paths) {
        put32(quint32(path.size()));
        for (QChar c : path) {
            char unit[2];
            qToBigEndian(c.unicode(), unit);
            payload.append(unit, 2);
        }
    }
    QByteArray message(kMagic.data(), kMagic.size());
    char length[4];
    qToBigEndian(quint32(payload.size()), length);
    message.append(length, 4);
    message.append(payload);
    return message;
}

Decoded DecodeOpenRequest(const QByteArray &buffer, QStringList &paths)
{
    const qsizetype head = std::min(buffer.size(), kMagic.size());
    if (QByteArrayView(buffer).first(head) != kMagic.first(head))
        return Decoded::Invalid;
    if (buffer.size() < kHeader)
        return Decoded::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData() + kMagic.size());
    if (length > kMaxPayload)
        return Decoded::Invalid;
    if (buffer.size() < kHeader + qsizetype(length))
        return Decoded::NeedMore;
    const char *at = buffer.constData() + kHeader;
    const char *const end = at + length;
    auto get32 = [&at, end](quint32 &value) {
        if (end - at < 4)
            return false;
        value = qFromBigEndian<quint32>(at);
        at += 4;
        return true;
    };
    quint32 count = 0;
    if (!get32(count) || count > quint32(end - at) / 4)
        return Decoded::Invalid;
    QStringList read;
    for (quint32 i = 0; i < count; ++i) {
        quint32 units = 0;
        if (!get32(units) || units > quint32(end - at) / 2)
            return Decoded::Invalid;
        QString path(qsizetype(units), Qt::Uninitialized);
        for (quint32 u = 0; u < units; ++u, at += 2)
            path[u] = QChar(qFromBigEndian<quint16>(at));
        // A relative path would be taken from the receiver's working folder,
        // which is not the sender's: the sender makes every path absolute.
        // Standard input comes only as the descriptor sent along.
        if (!IsStoredText(path) && path != QLatin1String(kHandedDescriptor))
            return Decoded::Invalid;
        read.append(path);
    }
    if (at != end)
        return Decoded::Invalid;
    paths = read;
    return Decoded::Complete;
}
} // namespace InstanceProtocol

// One connection of a second start: read with recvmsg, since descriptors
// may come along with the request (a plain read would drop them).
class CHandOverConnection : public QObject
{
    Q_OBJECT
public:
    CHandOverConnection(int fd, QObject *parent) : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read)
    {
    }
    ~CHandOverConnection() override
    {
        for (int descriptor : std::as_const(descriptors))
            ::close(descriptor);
        ::close(m_fd);
    }
    int Fd() const { return m_fd; }
    QSocketNotifier &Notifier() { return m_notifier; }

    QByteArray buffer;
    QList<int> descriptors; // received, until handed on
    bool bDone = false;

private:
    int m_fd;
    QSocketNotifier m_notifier;
};

namespace {

// Sends all of message on a connected socket, with descriptors on its first
// byte; false when the socket fails or stays full for timeoutMs.
bool SendWithDescriptors(int fd, const QByteArray &message, const QList<int> &descriptors, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    qsizetype sent = 0;
    while (sent < message.size()) {
        iovec data{const_cast<char *>(message.constData() + sent), size_t(message.size() - sent)};
        msghdr header{};
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * InstanceProtocol::kMaxDescriptors)];
        if (sent == 0 && !descriptors.isEmpty()) {
            const size_t bytes = sizeof(int) * size_t(descriptors.size());
            header.msg_control = control;
            header.msg_controllen = CMSG_SPACE(bytes);
            cmsghdr *entry = CMSG_FIRSTHDR(&header);
            entry->cmsg_level = SOL_SOCKET;
            entry->cmsg_type = SCM_RIGHTS;
            entry->cmsg_len = CMSG_LEN(bytes);
            std::memcpy(CMSG_DATA(entry), descriptors.constData(), bytes);
        }
        const ssize_t count = ::sendmsg(fd, &header, MSG_NOSIGNAL);
        if (count > 0) {
            sent += count;
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const qint64 left = timeoutMs - waited.elapsed();
            pollfd ready{fd, POLLOUT, 0};
            if (left > 0 && ::poll(&ready, 1, int(left)) > 0)
                continue;
        }
        return false;
    }
    return true;
}

// The display's name as part of a file name.
QString DisplayTag()
{
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("none");
    for (QChar &c : display)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return display;
}

} // namespace

QString InstanceSocketPath(QString *whyNot)
{
    auto fail = [whyNot](const QString &reason) {
        if (whyNot)
            *whyNot = reason;
        return QString();
    };
    // Qt falls back to a folder of its own when XDG_RUNTIME_DIR is not set.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        return fail(QStringLiteral("no runtime folder"));
    // Anyone who can write there could stand in for the running program.
    struct stat st {};
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(QStringLiteral("%1 is not a folder").arg(dir));
    if (st.st_uid != ::geteuid() || (st.st_mode & 0077) != 0)
        return fail(QStringLiteral("%1 is open to other users").arg(dir));
    return dir + QStringLiteral("/lumvue-") + DisplayTag() + QStringLiteral(".socket");
}

CInstanceLink::CInstanceLink(QString socketPath, QObject *parent)
    : QObject(parent), m_strSocketPath(std::move(socketPath))
{
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(kRetryMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &CInstanceLink::ResumeAccepting);
}

CInstanceLink::~CInstanceLink()
{
    if (m_pThread) {
        // Everything is closed in the thread it belongs to; then the link
        // comes back here to be deleted.
        QThread *here = QThread::currentThread();
        QMetaObject::invokeMethod(
            this, [this, here] { CloseAll(); moveToThread(here); }, Qt::BlockingQueuedConnection);
        m_pThread->quit();
        m_pThread->wait();
    }
    CloseAll();
}

void CInstanceLink::CloseAll()
{
    // The held connections go without telling a link that is going.
    for (CHandOverConnection *connection : findChildren<CHandOverConnection *>(Qt::FindDirectChildrenOnly)) {
        disconnect(connection, nullptr, this, nullptr);
        delete connection;
    }
    m_nHeld = 0;
    StopListening();
}

void CInstanceLink::ServeInThread()
{
    if (m_nListenFd < 0 || m_pThread || parent())
        return;
    m_pThread = std::make_unique<QThread>();
    m_pThread->setObjectName(QStringLiteral("hand-over"));
    moveToThread(m_pThread.get());
    m_pThread->start();
}

bool CInstanceLink::IsAccepting() const
{
    return m_pNotifier && m_pNotifier->isEnabled();
}

CInstanceLink::Outcome CInstanceLink::Start(const QStringList &paths, bool handOver, int timeoutMs)
{
    m_strError.clear();
    if (m_strSocketPath.isEmpty()) {
        m_strError = QStringLiteral("no socket path");
        return Outcome::Separate;
    }
    QLockFile lock(m_strSocketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(timeoutMs)) {
        m_strError = QStringLiteral("%1.lock is held").arg(m_strSocketPath);
        return Outcome::Separate;
    }
    switch (HandOver(paths, handOver, timeoutMs)) {
    case Contact::HandedOver:
        return Outcome::HandedOver;
    case Contact::Refused:
        return Outcome::Separate;
    case Contact::NoProgram:
        break;
    }
    return Listen() ? Outcome::Serving : Outcome::Separate;
}

CInstanceLink::Contact CInstanceLink::HandOver(const QStringList &paths, bool handOver, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_strSocketPath);
    if (!socket.waitForConnected(timeoutMs)) {
        // No socket, or one that nobody listens on any more.
        if (socket.error() == QLocalSocket::ServerNotFoundError ||
            socket.error() == QLocalSocket::ConnectionRefusedError)
            return Contact::NoProgram;
        m_strError = socket.errorString();
        return Contact::Refused;
    }
    if (!handOver)
        return Contact::Refused; // a separate program was asked for
    QElapsedTimer waited;
    waited.start();
    if (m_descriptors.isEmpty()) {
        socket.write(InstanceProtocol::EncodeOpenRequest(paths));
        while (socket.bytesToWrite() > 0 && waited.elapsed() < timeoutMs)
            if (!socket.waitForBytesWritten(int(timeoutMs - waited.elapsed())))
                break;
    } else if (m_descriptors.size() > InstanceProtocol::kMaxDescriptors
               || !SendWithDescriptors(int(socket.socketDescriptor()), InstanceProtocol::EncodeOpenRequest(paths),
                                       m_descriptors, timeoutMs)) {
        m_strError = QStringLiteral("the running Lumvue could not be handed standard input");
        return Contact::Refused;
    }
    while (waited.elapsed() < timeoutMs) {
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(int(timeoutMs - waited.elapsed()))) {
            char answer = 0;
            if (socket.getChar(&answer) && answer == InstanceProtocol::kAck)
                return Contact::HandedOver;
            break;
        }
        if (socket.state() != QLocalSocket::ConnectedState)
            break;
    }
    m_strError = QStringLiteral("the running Lumvue did not answer");
    return Contact::Refused;
}

bool CInstanceLink::Listen()
{
    // Called under the lock with nobody listening: whatever is there was left
    // by a program that is gone. QLocalServer is not used: it closes itself,
    // and removes the socket file, the first time it cannot accept.
    const QByteArray name = QFile::encodeName(m_strSocketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path)) {
        m_strError = QStringLiteral("%1 is too long for a socket").arg(m_strSocketPath);
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_strError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::unlink(name.constData());
    struct stat st {};
    // Only this user may connect (the folder is this user's alone already).
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0
        || ::stat(name.constData(), &st) != 0) {
        m_strError = QStringLiteral("%1: %2").arg(m_strSocketPath, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    m_nListenFd = fd;
    m_nSocketDevice = quint64(st.st_dev);
    m_nSocketInode = quint64(st.st_ino);
    m_pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CInstanceLink::AcceptPending);
    return true;
}

void CInstanceLink::StopListening()
{
    if (m_nListenFd < 0)
        return;
    m_retryTimer.stop();
    delete m_pNotifier;
    m_pNotifier = nullptr;
    ::close(m_nListenFd);
    m_nListenFd = -1;
    // A socket that another program has put in its place stays.
    const QByteArray name = QFile::encodeName(m_strSocketPath);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && quint64(st.st_dev) == m_nSocketDevice
        && quint64(st.st_ino) == m_nSocketInode)
        ::unlink(name.constData());
}

void CInstanceLink::AcceptPending()
{
    while (m_nHeld < kMaxConnections) {
        const int fd = ::accept4(m_nListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            Serve(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // No descriptor (or memory) for it now: it waits in the queue, and
        // the socket stays, until one is free again.
        m_pNotifier->setEnabled(false);
        m_retryTimer.start();
        return;
    }
    // Held to the limit: the next one waits until one goes.
    m_pNotifier->setEnabled(false);
}

void CInstanceLink::ResumeAccepting()
{
    if (m_pNotifier && !m_pNotifier->isEnabled() && m_nHeld < kMaxConnections) {
        m_pNotifier->setEnabled(true);
        AcceptPending();
    }
}

void CInstanceLink::Serve(int fd)
{
    auto *connection = new CHandOverConnection(fd, this);
    ++m_nHeld;
    connect(connection, &QObject::destroyed, this, [this] {
        --m_nHeld;
        // Called while the connection is deleted: accept the next one afterwards.
        QMetaObject::invokeMethod(this, &CInstanceLink::ResumeAccepting, Qt::QueuedConnection);
    });
    connect(&connection->Notifier(), &QSocketNotifier::activated, this,
            [this, connection] { OnReadable(connection); });
    // A sender that never finishes is dropped.
    QTimer::singleShot(10000, connection, [connection] { connection->deleteLater(); });
}

void CInstanceLink::OnReadable(CHandOverConnection *connection)
{
    const int fd = connection->Fd();
    for (;;) {
        char bytes[16384];
        iovec data{bytes, sizeof bytes};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * InstanceProtocol::kMaxDescriptors)];
        msghdr header{};
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t count = ::recvmsg(fd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        for (cmsghdr *entry = CMSG_FIRSTHDR(&header); count > 0 && entry; entry = CMSG_NXTHDR(&header, entry)) {
            if (entry->cmsg_level != SOL_SOCKET || entry->cmsg_type != SCM_RIGHTS)
                continue;
            const size_t n = (entry->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < n; ++i) {
                int received;
                std::memcpy(&received, CMSG_DATA(entry) + i * sizeof(int), sizeof received);
                connection->descriptors.append(received);
            }
        }
        if (count <= 0) {
            // The sender went (or the connection failed) before a whole request.
            connection->Notifier().setEnabled(false);
            connection->deleteLater();
            return;
        }
        if (!connection->bDone)
            connection->buffer.append(bytes, count);
    }
    if (connection->bDone)
        return;
    QStringList paths;
    switch (InstanceProtocol::DecodeOpenRequest(connection->buffer, paths)) {
    case InstanceProtocol::Decoded::NeedMore:
        return;
    case InstanceProtocol::Decoded::Invalid:
        connection->Notifier().setEnabled(false);
        connection->deleteLater();
        return;
    case InstanceProtocol::Decoded::Complete:
        break;
    }
    connection->bDone = true;
    connection->buffer.clear();
    // Each descriptor entry takes the next descriptor; one without is dropped.
    QList<int> handed;
    QStringList open;
    for (const QString &path : std::as_const(paths)) {
        if (path != QLatin1String(InstanceProtocol::kHandedDescriptor)) {
            open << path;
        } else if (!connection->descriptors.isEmpty()) {
            handed << connection->descriptors.takeFirst();
            open << path;
        }
    }
    // Answered at once, so that the sender can end while the files open here.
    const char ack = InstanceProtocol::kAck;
    (void)!::send(fd, &ack, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    connection->Notifier().setEnabled(false);
    connection->deleteLater();
    emit openRequested(open, handed);
}

#include "instancelink.moc"
