#include "instancelink.h"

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
        if (!path.startsWith(QLatin1Char('/')))
            return Decoded::Invalid;
        read.append(path);
    }
    if (at != end)
        return Decoded::Invalid;
    paths = read;
    return Decoded::Complete;
}
} // namespace InstanceProtocol

namespace {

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
    for (QLocalSocket *socket : findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly)) {
        disconnect(socket, nullptr, this, nullptr);
        delete socket;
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
    socket.write(InstanceProtocol::EncodeOpenRequest(paths));
    QElapsedTimer waited;
    waited.start();
    while (socket.bytesToWrite() > 0 && waited.elapsed() < timeoutMs)
        if (!socket.waitForBytesWritten(int(timeoutMs - waited.elapsed())))
            break;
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
    auto *socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
        delete socket;
        ::close(fd);
        return;
    }
    ++m_nHeld;
    connect(socket, &QObject::destroyed, this, [this] {
        --m_nHeld;
        // Called while the socket is deleted: accept the next one afterwards.
        QMetaObject::invokeMethod(this, &CInstanceLink::ResumeAccepting, Qt::QueuedConnection);
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A sender that never finishes is dropped.
    QTimer::singleShot(10000, socket, [socket] { socket->abort(); socket->deleteLater(); });
}

void CInstanceLink::OnReadyRead(QLocalSocket *socket)
{
    if (socket->property("done").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    QStringList paths;
    switch (InstanceProtocol::DecodeOpenRequest(buffer, paths)) {
    case InstanceProtocol::Decoded::NeedMore:
        socket->setProperty("buffer", buffer);
        return;
    case InstanceProtocol::Decoded::Invalid:
        socket->abort();
        socket->deleteLater();
        return;
    case InstanceProtocol::Decoded::Complete:
        break;
    }
    socket->setProperty("done", true);
    socket->setProperty("buffer", QVariant());
    // Answered at once, so that the sender can end while the files open here.
    socket->putChar(InstanceProtocol::kAck);
    socket->flush();
    socket->disconnectFromServer();
    emit openRequested(paths);
}
