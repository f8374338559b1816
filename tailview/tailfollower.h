#pragma once

#include "platform/sharedfile.h"

#include <QByteArray>
#include <QString>

#include <QTime>

#include <algorithm>
#include <memory>

// What one poll of a followed file found.
enum class PollResult {
    Unchanged,   // nothing new
    DataAdded,   // a chunk was read into the caller's buffer
    Truncated,   // the file is shorter than what was read, its first bytes read
                 // changed, or another file took its place: reload its tail
    Unavailable, // the file could not be opened or read: show nothing, reload later
    Restarted,   // with rotated files kept: the old file is read to its end (or
                 // was truncated); mark the change, the next read starts at the
                 // beginning of the file now at the path
};

// Why the last poll found the file unavailable.
enum class FileProblem {
    None,          // the last poll could read the file
    Missing,       // no file at the path
    NoPermission,  // the file may not be read
    NotRegular,    // a folder, FIFO, device or socket
    LinkLoop,      // symbolic links that never reach a file
    ReadError,     // opened, but the length, a seek or a read failed
};

// The reading side of following a file: where the next read starts, what one
// poll reads, whether the file shrank. The file is opened and closed within
// each call and never written. Offsets are 64-bit.
//
// A file truncated in place and written past the read position between two
// polls only looks grown. The follower keeps two short stretches of what it
// read, each at most kFingerprintBytes: the first bytes after the last reload
// (the fingerprint) and the last bytes before the read position (the end
// mark). At each poll that finds growth it reads both again, with one pread
// each: other bytes in either mean the file was rewritten. A file that starts
// with a fixed header keeps its first bytes when rewritten, but its end mark
// then holds other text; only a file rewritten with the same bytes in both
// places goes unseen (and then what the display holds is what the file holds
// there). A poll that finds no growth costs nothing more.
class CTailFollower
{
public:
    static constexpr qint64 kFingerprintBytes = 64;
    // Why the last Truncated came.
    enum class Replacement {
        None,
        Rotated,   // another file (device, inode) under the path
        Truncated, // the same file, shorter than the read position or rewritten
    };
    CTailFollower() = default;
    virtual ~CTailFollower() = default;

    void SetPath(const CBytePath &path) { m_path = path; }
    // Whether a file that another one replaced under the path is read to its
    // end first (from the read position, through the file found again by its
    // device and inode in the same folder, at each poll until it has not grown
    // for two polls, also while the path is missing) and the new file then
    // read from its start, and whether a truncated file is read from its start
    // too, after the rest of it from the copy a rotation left beside it, if
    // any; both end with Restarted. Without, both give Truncated.
    void SetKeepRotated(bool keep) { m_bKeepRotated = keep; }
    // A file that is only ever appended to, whose oldest part its writer may
    // free (a spool, see CFollowedSource): what was read is not checked
    // again, since freed bytes read as zeros.
    void SetAppendOnly(bool appendOnly) { m_bAppendOnly = appendOnly; }
    // Whether a replaced file is still being read to its end.
    bool IsDraining() const { return m_pDraining != nullptr; }
    const CBytePath &Path() const { return m_path; }

    // Reads the last `size` bytes of the file (all of it when shorter) into
    // buffer, which holds size + 1 bytes; a zero byte follows the chunk.
    // DataAdded, an empty file included, or Unavailable, which leaves the read
    // position alone and makes IsReloadPending() true.
    PollResult ReloadTail(char *buffer, qint64 size);
    // Reads at most `size` bytes from the read position on into buffer, as above.
    // When more than skipThreshold bytes wait to be read (never, for 0), the
    // read jumps to the file's last `size` bytes and SkippedBytes() says how
    // many were passed over.
    PollResult ReadNewData(char *buffer, qint64 size, qint64 skipThreshold = 0);

    // Bytes the last DataAdded placed in the buffer.
    qint64 ChunkLength() const { return m_nChunkLength; }
    // File offset of the first byte of that chunk.
    qint64 ChunkOffset() const { return m_nChunkOffset; }
    // What the last Truncated found.
    Replacement LastReplacement() const { return m_replacement; }
    // File length to report with that chunk: the length the tail was cut from
    // after a reload, the length right after the read otherwise.
    qint64 FileLength() const { return m_nFileLength; }
    // Offset of the first byte not yet read.
    qint64 ReadPos() const { return m_nReadPos; }
    // Bytes the file held beyond the read position when it was last measured.
    qint64 Backlog() const { return std::max<qint64>(0, m_nFileLength - m_nReadPos); }
    // Bytes the last DataAdded jumped over (0 when it read on from where it was).
    qint64 SkippedBytes() const { return m_nSkipped; }
    bool IsReloadPending() const { return m_bReloadPending; }
    // The file the read position belongs to.
    CSharedFile::Identity FileIdentity() const { return m_identity; }
    // Why the last poll returned Unavailable; None after one that read the file.
    FileProblem Problem() const { return m_problem; }

protected:
    // File access, replaceable to make a seek or read fail in tests.
    virtual bool SeekFile(CSharedFile &file, qint64 offset) { return file.Seek(offset); }
    virtual qint64 ReadFile(CSharedFile &file, char *buffer, qint64 count)
    {
        return file.Read(buffer, count);
    }
    virtual qint64 ReadFileAt(CSharedFile &file, qint64 offset, char *buffer, qint64 count)
    {
        return file.ReadAt(offset, buffer, count);
    }

private:
    PollResult Unavailable(FileProblem problem);
    // Opens the file for one poll; its length, or -1 when it cannot be read.
    qint64 OpenFile(CSharedFile &file, qint64 size);
    // Seeks to offset and reads up to size bytes; false on failure.
    bool ReadChunk(CSharedFile &file, qint64 offset, char *buffer, qint64 size);
    // Takes what the chunk just read adds to the fingerprint.
    void ExtendFingerprint(const char *buffer);
    // Takes the end of the chunk just read, which ends at the read position,
    // into the end mark; continues: the chunk began where the mark ended.
    void ExtendEndMark(const char *buffer, bool continues);
    // Whether the file still holds the fingerprint's and the end mark's
    // bytes; false also when they cannot be read.
    bool ReadBytesHold(CSharedFile &file);
    PollResult Replaced(Replacement why);
    // On to the start of file, which the path names now.
    PollResult Restart(CSharedFile &file, Replacement why);
    // Opens the followed file again by its identity among the files of its
    // folder; false when it is gone.
    bool StartDraining();
    // After a truncation in place: opens the copy of the followed file that
    // its rotation left in the same folder (the newest other regular file at
    // least as long as the read position and holding the fingerprint's bytes)
    // to read what was written after the last poll; false when there is none.
    bool StartDrainingCopy(const CSharedFile &followed);
    PollResult Drain(char *buffer, qint64 size);
    // A truncation with rotated files kept: the rest from a copy, then the start.
    PollResult Truncation(CSharedFile &file, char *buffer, qint64 size);

    CBytePath m_path;
    qint64 m_nReadPos = 0;
    qint64 m_nFileLength = 0;
    qint64 m_nChunkLength = 0;
    qint64 m_nChunkOffset = 0;
    qint64 m_nFingerprintOffset = 0;
    QByteArray m_fingerprint; // at most kFingerprintBytes, read from m_nFingerprintOffset
    QByteArray m_endMark;     // at most kFingerprintBytes, read just before m_nReadPos
    Replacement m_replacement = Replacement::None;
    qint64 m_nSkipped = 0;
    bool m_bReloadPending = false;
    FileProblem m_problem = FileProblem::None;
    CSharedFile::Identity m_identity; // of the file the read position belongs to
    bool m_bKeepRotated = false;
    bool m_bAppendOnly = false;
    std::unique_ptr<CSharedFile> m_pDraining; // a replaced file read to its end
    int m_nQuietPolls = 0;                     // polls the draining file did not grow
    bool m_bDrainingCopy = false;              // the draining file is a copy of the truncated one
};

// The line shown where a followed file was replaced or truncated, at time.
QString ReplacedMarkerText(CTailFollower::Replacement why, const QTime &time);

// 48213004 as "48,213,004".
QString GroupDigits(qint64 value);
// The line shown where a read jumped over part of the file.
QString SkipMarkerText(qint64 skippedBytes);
// What follows the file size in the status bar while the display is behind
// the file: " · 1550000 behind".
QString BehindText(qint64 behind);
// What follows the file size in the status bar: the encoding the file is
// read in, " · UTF-8" or " · CP949", or both (" · UTF-8, CP949") where lines
// are read each by itself and both came in; empty for neither.
QString EncodingPaneText(bool utf8, bool cp949);
