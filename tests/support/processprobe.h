#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <csignal>
#include <sys/types.h>

// Whether a process is running, and not a zombie waiting for a parent that
// does not reap it.
inline bool IsRunning(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

// The process ids a test's child wrote into path, one per line.
inline QList<qint64> PidsIn(const QString &path)
{
    QList<qint64> pids;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                pids << line.trimmed().toLongLong();
    return pids;
}
