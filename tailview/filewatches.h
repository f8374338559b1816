#pragma once

#include "platform/bytepath.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Whether the kernel reports the changes of files on a file system of this
// type (statfs' f_type) to inotify: only for the local ones named here. On
// network and FUSE mounts (NFS, SMB, sshfs, ...) another machine or process
// writes the files and inotify sees nothing; an unknown type counts as one of
// those.
bool IsWatchableFileSystem(quint64 type);

// Hints that a followed file may have changed, from the kernel (inotify): a
// view whose file has been at rest watches it here and stops polling it at
// its period; the first event hands the key back to the poll. A watch covers
// the file (written, truncated, its mode changed, moved or deleted) and the
// entry of its name in its folder (another file created, moved or deleted
// under that name). It is only a hint: events the kernel does not report
// (writes through a mapping, a folder above the file's own renamed) are found
// by the slower polls the views keep.
//
// Each watch fires once: at the first event for its file, or when the kernel
// drops it (the folder was removed, moved or unmounted, the event queue ran
// over), the key's fired() runs from the event loop and its watch is gone.
class CFileWatches : public QObject
{
    Q_OBJECT
public:
    using Key = const void *;

    explicit CFileWatches(QObject *parent = nullptr);
    ~CFileWatches() override;

    // Watches path for key, calling fired once when it fires (a watch key had
    // already is replaced). False, and
    // nothing watched, when inotify is not available, the file or its folder
    // lies on a file system whose changes it does not see, or the folder
    // cannot be watched (gone, no permission, the system's watch limit); a
    // missing file is watched through its folder alone.
    bool Watch(Key key, const CBytePath &path, std::function<void()> fired);
    // Stops watching for key; its handler is not called any more.
    void Unwatch(Key key);
    bool IsWatching(Key key) const { return m_keys.contains(key); }
    // Kernel watches held (a folder or file shared by several keys counts once).
    int WatchCount() const { return int(m_users.size()); }

private:
    struct Entry
    {
        int folderWatch = -1;
        int fileWatch = -1;
        QByteArray name; // the file's name in its folder
        std::function<void()> fired;
    };
    void ReadEvents();
    // Drops one key's use of watch descriptor wd, and the kernel's watch with the last.
    void Release(int wd, Key key);
    void Fire(Key key);

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    QHash<Key, Entry> m_keys;
    QHash<int, QList<Key>> m_users; // watch descriptor: the keys that use it
};
