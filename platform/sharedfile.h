#pragma once

#include "platform/bytepath.h"

#include <QtGlobal>

// Read access to a file that other programs keep open and go on writing.
// Only existing regular files open (links are followed); a FIFO, device,
// directory or socket fails like a missing file, so opening never waits on
// another process. Nothing is locked or written; the descriptor closes with
// the object.
class CSharedFile
{
public:
    CSharedFile() = default;
    ~CSharedFile();
    CSharedFile(const CSharedFile &) = delete;
    CSharedFile &operator=(const CSharedFile &) = delete;

    // Why an open failed.
    enum class Error {
        None,
        Missing,      // no such file (or a folder on the way is missing)
        NoPermission, // the file or a folder on the way may not be read
        NotRegular,   // a folder, FIFO, device or socket
        LinkLoop,     // symbolic links that lead back to themselves (or too many in a row)
        Other,        // anything else (too many open files, I/O error, ...)
    };

    // False when path is missing, unreadable or not a regular file; Error()
    // then says which.
    bool Open(const CBytePath &path);
    Error LastError() const { return m_error; }
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // Which file on disk this is: another file at the same path (replaced
    // by a rename, deleted and made again) has another identity.
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Identity &) const = default;
    };
    // The open file's identity; a null one ({0, 0}) on failure.
    Identity GetIdentity() const;

    // Current length in bytes, or -1 on failure.
    qint64 GetLength() const;
    // The length as Open found it (taken with the identity, so one system
    // call fewer than GetLength right after opening); -1 when not open.
    qint64 LengthAtOpen() const { return m_fd < 0 ? -1 : m_nOpenLength; }
    // Moves to offset from the beginning; false on failure.
    bool Seek(qint64 offset);
    // Reads up to count bytes; fewer only at the end of the file. -1 on failure.
    qint64 Read(char *buffer, qint64 count);
    // Reads up to count bytes from offset on without moving the file position
    // (one pread for a short read); fewer only at the end of the file. -1 on failure.
    qint64 ReadAt(qint64 offset, char *buffer, qint64 count);

private:
    int m_fd = -1;
    Error m_error = Error::None;
    Identity m_identity; // taken at Open: an open descriptor's file never changes
    qint64 m_nOpenLength = -1;
};
