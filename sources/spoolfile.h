#pragma once

#include "platform/bytepath.h"

#include <QString>

#include <memory>

// A private file that the output of a source is written into, for the
// follower to read like any other growing file: mode 0600, in a folder of
// mode 0700 that only the user owns. The file is only ever appended to; past
// its bound the oldest part is dropped (its blocks freed, its bytes reading
// as zeros) so that it keeps the newest keepBytes and never holds more.
//
// While the object lives it holds a lock on the file; RemoveStaleSpools
// removes the spools that no running program holds (left by a crash).
class CSpoolFile
{
public:
    ~CSpoolFile();
    CSpoolFile(const CSpoolFile &) = delete;
    CSpoolFile &operator=(const CSpoolFile &) = delete;

    // A new empty spool in folder (made if missing); null with error set on failure.
    static std::unique_ptr<CSpoolFile> Create(const CBytePath &folder, qint64 keepBytes, QString *error);

    const CBytePath &Path() const { return m_path; }
    qint64 KeepBytes() const { return m_nKeepBytes; }
    // Bytes written so far: the file's length.
    qint64 Length() const { return m_nLength; }
    // Bytes dropped from the start so far.
    qint64 Dropped() const { return m_nDropped; }

    // Appends all of data, then drops what lies before the newest KeepBytes.
    // False, with errno, when the file cannot take it (a full disk).
    bool Append(const char *data, qint64 length);

private:
    CSpoolFile() = default;
    void DropOldest();

    CBytePath m_path;
    int m_fd = -1;
    qint64 m_nKeepBytes = 0;
    qint64 m_nLength = 0;
    qint64 m_nDropped = 0;
    bool m_bPunchHoles = true; // false where the file system frees no part of a file
};

// The folder the spools live in: $XDG_RUNTIME_DIR/lumvue-spool, or a folder
// of the user's own in the temporary folder without one.
CBytePath DefaultSpoolFolder();
// Makes folder (mode 0700) or checks that it is the user's own, not a link
// and reachable by nobody else; false with error otherwise.
bool PrepareSpoolFolder(const CBytePath &folder, QString *error);
// Removes the spools in folder that no running program holds; how many.
int RemoveStaleSpools(const CBytePath &folder);
