#pragma once

// Writes followed files the way other programs do: appends, partial lines,
// zero bytes, truncation, deletion and re-creation.

#include "platform/bytepath.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <sys/types.h>

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

inline bool AppendFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size();
}

// The same for a name given as bytes, which need not be UTF-8.
inline bool WriteFile(const CBytePath &path, const QByteArray &bytes, int mode = O_TRUNC)
{
    const int fd = ::open(path.CStr(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

inline bool AppendFile(const CBytePath &path, const QByteArray &bytes)
{
    return WriteFile(path, bytes, O_APPEND);
}

// n bytes that show where in the file each one came from.
inline QByteArray Pattern(qint64 n, char first = 'a')
{
    QByteArray bytes(n, '\0');
    for (qint64 i = 0; i < n; ++i)
        bytes[i] = (i % 64 == 63) ? '\n' : char(first + (i % 26));
    return bytes;
}

inline int OpenDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

inline bool MakeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A socket file at path (nobody listens on it).
inline bool MakeSocketFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un addr{};
    if (size_t(name.size()) >= sizeof(addr.sun_path))
        return false;
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}
