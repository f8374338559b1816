/*
 * Works on a path's raw bytes and never decodes them. Folder and name are split at the last '/',
 * and a child is joined on with exactly one '/'. FolderEntries lists a folder through the POSIX
 * directory calls.
 */
#include "platform/bytepath.h"

#include <dirent.h>
#include <memory>

CBytePath CBytePath::FromBytes(QByteArrayView bytes)
{
    CBytePath path;
    path.m_bytes = bytes.toByteArray();
    return path;
}

CBytePath CBytePath::FromText(QStringView path)
{
    CBytePath result;
    result.m_bytes = PathToBytes(path);
    return result;
}

PathProblem CBytePath::Problem() const
{
    if (m_bytes.isEmpty())
        return PathProblem::Empty;
    if (m_bytes.contains('\0'))
        return PathProblem::HasNul;
    return m_bytes.size() > MaxPathBytes() ? PathProblem::TooLong : PathProblem::None;
}

CBytePath CBytePath::Folder() const
{
    const qsizetype slash = m_bytes.lastIndexOf('/');
    if (slash < 0)
        return FromBytes(".");
    // "/a/b" gives "/a", "/a" gives "/" (the slash is at 0), and "a" gives ".".
    return FromBytes(slash == 0 ? QByteArrayView("/") : QByteArrayView(m_bytes).first(slash));
}

QByteArray CBytePath::FileName() const
{
    // With no slash, -1 + 1 gives 0, so the whole path is the name; "a/" gives an empty name.
    return m_bytes.mid(m_bytes.lastIndexOf('/') + 1);
}

CBytePath CBytePath::Child(QByteArrayView name) const
{
    CBytePath child;
    child.m_bytes = m_bytes;
    // "/" + "x" gives "/x", not "//x"; an empty path gives "/x".
    if (!child.m_bytes.endsWith('/'))
        child.m_bytes.append('/');
    child.m_bytes.append(name);
    return child;
}

QList<QByteArray> FolderEntries(const CBytePath &folder)
{
    QList<QByteArray> names;
    // The deleter closes the directory on every return.
    std::unique_ptr<DIR, int (*)(DIR *)> handle(::opendir(folder.CStr()), ::closedir);
    if (!handle)
        return names;
    while (const dirent *entry = ::readdir(handle.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    return names;
}
