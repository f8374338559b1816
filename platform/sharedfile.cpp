/*
 * Opens a regular file read-only in three steps: it checks the path with stat, opens it
 * non-blocking, then checks the descriptor with fstat. This way a path swapped for another kind of
 * file between the steps is still refused. A successful Open records the file's device, inode and
 * length, and later calls work on the descriptor, not the path. Read continues from the file
 * position and ReadAt from a given offset, both through ReadFully, which loops over short reads.
 */
#include "platform/sharedfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CSharedFile::~CSharedFile()
{
    Close();
}

namespace {

CSharedFile::Error ErrorOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return CSharedFile::Error::Missing;
    case EACCES:
    case EPERM:
        return CSharedFile::Error::NoPermission;
    case ENXIO:
    case ENODEV:
    case EISDIR:
        return CSharedFile::Error::NotRegular;
    case ELOOP:
        return CSharedFile::Error::LinkLoop;
    default:
        return CSharedFile::Error::Other;
    }
}

} // namespace

bool CSharedFile::Open(const CBytePath &path)
{
    Close();
    // Missing is the failure reported for an empty name or one holding a NUL byte, which would cut
    // a C path short.
    m_error = Error::Missing;
    const QByteArray &name = path.Bytes();
    if (name.isEmpty() || name.contains('\0'))
        return false;
    // Look before opening: opening some devices has side effects.
    struct stat info;
    if (::stat(name.constData(), &info) != 0) {
        m_error = ErrorOf(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        m_error = Error::NotRegular;
        return false;
    }
    // O_NONBLOCK: should the path have become a FIFO since the stat, the open
    // must not wait for a writer.
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_error = ErrorOf(errno);
        return false;
    }
    // The check runs on the descriptor itself, since the file at the path may have changed since
    // the stat.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        m_error = Error::NotRegular;
        return false;
    }
    m_fd = fd;
    m_error = Error::None;
    m_identity = {quint64(info.st_dev), quint64(info.st_ino)};
    m_nOpenLength = info.st_size;
    return true;
}

void CSharedFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

CSharedFile::Identity CSharedFile::GetIdentity() const
{
    return m_fd < 0 ? Identity{} : m_identity;
}

qint64 CSharedFile::GetLength() const
{
    struct stat info;
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return -1;
    return info.st_size;
}

bool CSharedFile::Seek(qint64 offset)
{
    // lseek returns the new offset, so success means that offset comes back.
    return m_fd >= 0 && offset >= 0 && ::lseek(m_fd, offset, SEEK_SET) == offset;
}

namespace {

// Reads until count bytes, end of file or an error; an interrupted call is
// repeated. readSome(buffer, want, done) is one read() or pread().
template <typename ReadSome>
qint64 ReadFully(char *buffer, qint64 count, ReadSome readSome)
{
    qint64 done = 0;
    while (done < count) {
        // done is passed so that ReadAt's pread resumes where the last call stopped, e.g. at
        // offset + 4096 after a first read of 4096 bytes.
        const ssize_t n = readSome(buffer + done, static_cast<size_t>(count - done), done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // Zero bytes means end of file, and the count read so far is returned, possibly short of
        // count.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

qint64 CSharedFile::Read(char *buffer, qint64 count)
{
    if (m_fd < 0 || count < 0)
        return -1;
    return ReadFully(buffer, count, [this](char *at, size_t want, qint64) {
        return ::read(m_fd, at, want);
    });
}

qint64 CSharedFile::ReadAt(qint64 offset, char *buffer, qint64 count)
{
    if (m_fd < 0 || count < 0 || offset < 0)
        return -1;
    return ReadFully(buffer, count, [this, offset](char *at, size_t want, qint64 done) {
        return ::pread(m_fd, at, want, offset + done);
    });
}
