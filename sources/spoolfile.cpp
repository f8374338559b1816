/*
 * Creates, grows and trims private spool files, and removes the ones left behind. Create checks
 * the folder with PrepareSpoolFolder, makes a unique file with mkostemp and takes an exclusive
 * flock on it. Append writes everything and then calls DropOldest, which frees the oldest blocks
 * by punching holes, or truncates the file to zero where that fails. RemoveStaleSpools relies on
 * the lock: a spool it can lock is held by no running program.
 */
#include "sources/spoolfile.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kSpoolPrefix[] = "spool-";

QString ErrnoText(const QString &what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

CSpoolFile::~CSpoolFile()
{
    // Unlinked by path before the descriptor is closed; a reader that already has the file open
    // keeps it until it closes.
    if (m_fd >= 0) {
        ::unlink(m_path.CStr());
        ::close(m_fd);
    }
}

std::unique_ptr<CSpoolFile> CSpoolFile::Create(const CBytePath &folder, qint64 keepBytes, QString *error)
{
    if (!PrepareSpoolFolder(folder, error))
        return nullptr;
    // mkostemp replaces the six X's in place, so name ends up holding the real path.
    QByteArray name = folder.Child(kSpoolPrefix).Bytes() + "XXXXXX";
    // O_APPEND sends every write to the end, also after an ftruncate to zero; mkostemp creates the
    // file with mode 0600.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC | O_APPEND);
    if (fd < 0) {
        if (error)
            *error = ErrnoText(PathForDisplay(PathFromBytes(name)));
        return nullptr;
    }
    // Held while the spool is in use; a spool nobody holds is a crash's leftover.
    ::flock(fd, LOCK_EX | LOCK_NB);
    std::unique_ptr<CSpoolFile> spool(new CSpoolFile);
    spool->m_path = CBytePath::FromBytes(name);
    spool->m_fd = fd;
    // The bound is at least one page, the smallest step DropOldest drops in.
    spool->m_nKeepBytes = std::max<qint64>(keepBytes, 4096);
    return spool;
}

bool CSpoolFile::Append(const char *data, qint64 length)
{
    while (length > 0) {
        // A short write advances data and writes the rest; m_nLength counts only bytes actually
        // written.
        const ssize_t written = ::write(m_fd, data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // errno from write is left for the caller.
            return false;
        }
        data += written;
        length -= written;
        m_nLength += written;
    }
    DropOldest();
    return true;
}

void CSpoolFile::DropOldest()
{
    // In steps of an eighth of the bound (at least a page), so that the
    // file keeps at least the bound and is punched once per step.
    const qint64 step = std::max<qint64>(4096, (m_nKeepBytes / 8) & ~qint64(4095));
    const qint64 excess = m_nLength - m_nKeepBytes - m_nDropped;
    if (excess < step)
        return;
    const qint64 drop = excess / step * step;
    if (m_bPunchHoles
        && ::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, m_nDropped, drop) == 0) {
        m_nDropped += drop;
        return;
    }
    // A file system that frees no part of a file: start the file again, which
    // the follower takes for a truncation.
    m_bPunchHoles = false;
    if (::ftruncate(m_fd, 0) == 0) {
        m_nDropped += m_nLength;
        m_nLength = 0;
    }
}

CBytePath DefaultSpoolFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // Used only when it is set to an absolute path.
    if (!runtime.isEmpty() && runtime.startsWith('/'))
        return CBytePath::FromBytes(runtime + "/lumvue-spool");
    // The uid in the name keeps the folders of different users apart in a shared temporary folder.
    return CBytePath::FromBytes(QFile::encodeName(QDir::tempPath())
                                + "/lumvue-spool-" + QByteArray::number(qulonglong(::getuid())));
}

bool PrepareSpoolFolder(const CBytePath &folder, QString *error)
{
    // EEXIST accepts a folder that is already there; the checks below then decide.
    if (::mkdir(folder.CStr(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = ErrnoText(folder.ToDisplay());
        return false;
    }
    struct stat info;
    // lstat, so a symbolic link at this path fails the directory check and is not followed.
    if (::lstat(folder.CStr(), &info) != 0) {
        if (error)
            *error = ErrnoText(folder.ToDisplay());
        return false;
    }
    // Any permission bit for the group or for others refuses the folder.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
        if (error)
            *error = QStringLiteral("%1: not a private folder of this user").arg(folder.ToDisplay());
        return false;
    }
    return true;
}

int RemoveStaleSpools(const CBytePath &folder)
{
    struct stat info;
    // Nothing is removed from a folder that is not this user's directory.
    if (::lstat(folder.CStr(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return 0;
    int removed = 0;
    for (const QByteArray &name : FolderEntries(folder)) {
        if (!name.startsWith(kSpoolPrefix))
            continue;
        const CBytePath path = folder.Child(name);
        // O_NOFOLLOW skips a link named like a spool; O_NONBLOCK keeps the open from waiting on a
        // FIFO.
        const int fd = ::open(path.CStr(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Only a file whose lock no spool holds can be locked, and only then is it unlinked.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.CStr()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}
