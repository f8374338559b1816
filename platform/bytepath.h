#pragma once

#include "platform/pathname.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

// A file's name as the system takes it: its bytes, exactly. Everything that
// opens, lists or looks up a file takes one of these, so that the form of a
// name made for people (PathForDisplay, where a byte that is not UTF-8 shows
// as U+FFFD) never reaches the file system: a string becomes a path only
// through FromText, which reads the form PathFromBytes makes and keeps every
// byte.
class CBytePath
{
public:
    CBytePath() = default;
    static CBytePath FromBytes(QByteArrayView bytes);
    // The path that a string of PathFromBytes' form holds.
    static CBytePath FromText(QStringView path);

    // The bytes, followed by a NUL for the system's calls.
    const QByteArray &Bytes() const { return m_bytes; }
    const char *CStr() const { return m_bytes.constData(); }
    // The path as the program's strings carry it (PathFromBytes), for the
    // profile, the hand-over and captions.
    QString ToText() const { return PathFromBytes(m_bytes); }
    // As shown to people; never a path again.
    QString ToDisplay() const { return PathForDisplay(ToText()); }

    bool IsEmpty() const { return m_bytes.isEmpty(); }
    bool IsAbsolute() const { return m_bytes.startsWith('/'); }
    // Why no file can have this path (see ProblemWithPath).
    PathProblem Problem() const;
    // The folder that holds the file: everything before the last '/' ("/"
    // for a file in the root, "." for a bare name).
    CBytePath Folder() const;
    // The name within that folder.
    QByteArray FileName() const;
    // The entry name of this folder.
    CBytePath Child(QByteArrayView name) const;

    bool operator==(const CBytePath &) const = default;
    friend size_t qHash(const CBytePath &path, size_t seed = 0) noexcept { return qHash(path.m_bytes, seed); }

private:
    QByteArray m_bytes;
};

// The names in a folder, as their bytes, "." and ".." left out; none when the
// folder cannot be read.
QList<QByteArray> FolderEntries(const CBytePath &folder);
