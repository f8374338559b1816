#include "tailview/filewatches.h"

#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>

namespace {

// What the kernel is told to report.
constexpr quint32 kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF
                                  | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
constexpr quint32 kFileEvents = IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_MASK_ADD;

// statfs' f_type of a path; false when it cannot be asked, missing set when
// nothing is there.
bool FileSystemOf(const char *path, quint64 &type, bool &missing)
{
    struct statfs info;
    missing = false;
    if (::statfs(path, &info) == 0) {
        type = quint64(info.f_type);
        return true;
    }
    missing = errno == ENOENT || errno == ENOTDIR;
    return false;
}

} // namespace

bool IsWatchableFileSystem(quint64 type)
{
    // The kernel's own numbers (linux/magic.h and the file systems' sources).
    static constexpr quint64 kLocal[] = {
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0x01021994, // tmpfs
        0x858458F6, // ramfs
        0xF2F52010, // f2fs
        0x52654973, // reiserfs
        0x3153464A, // jfs
        0x2FC12FC1, // zfs
        0xCA451A4E, // bcachefs
        0x794C7630, // overlayfs
    };
    return std::find(std::begin(kLocal), std::end(kLocal), type) != std::end(kLocal);
}

CFileWatches::CFileWatches(QObject *parent) : QObject(parent)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_pNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CFileWatches::ReadEvents);
}

CFileWatches::~CFileWatches()
{
    m_pNotifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFileWatches::Watch(Key key, const CBytePath &path, std::function<void()> fired)
{
    Unwatch(key);
    if (m_fd < 0 || path.IsEmpty())
        return false;
    const CBytePath folder = path.Folder();
    quint64 type = 0;
    bool missing = false;
    if (!FileSystemOf(folder.CStr(), type, missing) || !IsWatchableFileSystem(type))
        return false;
    const bool fileThere = FileSystemOf(path.CStr(), type, missing);
    if (!fileThere && !missing)
        return false;
    if (fileThere && !IsWatchableFileSystem(type))
        return false; // a link into a network mount, or a mount on the name itself
    Entry entry;
    entry.name = path.FileName();
    entry.fired = std::move(fired);
    // The folder first: a file made after the file's watch failed for want
    // of it is reported there.
    entry.folderWatch = ::inotify_add_watch(m_fd, folder.CStr(), kFolderEvents);
    if (entry.folderWatch < 0)
        return false;
    m_users[entry.folderWatch].append(key);
    entry.fileWatch = ::inotify_add_watch(m_fd, path.CStr(), kFileEvents);
    if (entry.fileWatch < 0) {
        // Gone meanwhile, or not to be read (a change of its mode is
        // reported through the folder): the folder tells when that changes.
        // Any other failure would leave the file's writes unseen.
        if (errno != ENOENT && errno != EACCES && errno != ENOTDIR) {
            Release(entry.folderWatch, key);
            return false;
        }
    } else {
        m_users[entry.fileWatch].append(key);
    }
    m_keys.insert(key, std::move(entry));
    return true;
}

void CFileWatches::Unwatch(Key key)
{
    const auto it = m_keys.constFind(key);
    if (it == m_keys.cend())
        return;
    const int fileWatch = it->fileWatch;
    const int folderWatch = it->folderWatch;
    m_keys.erase(it);
    if (fileWatch >= 0)
        Release(fileWatch, key);
    Release(folderWatch, key);
}

void CFileWatches::Release(int wd, Key key)
{
    const auto it = m_users.find(wd);
    if (it == m_users.end())
        return;
    it->removeOne(key);
    if (!it->isEmpty())
        return;
    m_users.erase(it);
    // Fails harmlessly for a watch the kernel dropped already.
    ::inotify_rm_watch(m_fd, wd);
}

void CFileWatches::ReadEvents()
{
    // Every event waiting is read before anyone is told: a handler may
    // watch or unwatch keys.
    QList<Key> fired;
    QSet<Key> seen;
    const auto fire = [&fired, &seen](Key key) {
        if (!seen.contains(key)) {
            seen.insert(key);
            fired.append(key);
        }
    };
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= count;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: any file may have changed.
                for (auto key = m_keys.keyBegin(); key != m_keys.keyEnd(); ++key)
                    fire(*key);
                continue;
            }
            const auto users = m_users.constFind(event->wd);
            if (users == m_users.cend())
                continue;
            const QByteArray name = event->len ? QByteArray(event->name) : QByteArray();
            for (Key key : *users) {
                const Entry &entry = *m_keys.constFind(key);
                if (entry.fileWatch == event->wd || name.isEmpty() || name == entry.name)
                    fire(key);
            }
        }
    }
    for (Key key : fired)
        Fire(key);
}

void CFileWatches::Fire(Key key)
{
    const auto it = m_keys.find(key);
    if (it == m_keys.end())
        return; // unwatched by the handler of a key told before it
    const std::function<void()> fired = std::move(it->fired);
    Unwatch(key);
    if (fired)
        fired();
}
