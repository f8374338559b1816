/*
 * Follows a file by its path across polls and reads what is appended into the caller's buffer.
 * Each ReadNewData opens the path and compares its identity and length with the read position.
 * Growth is read only after the remembered first bytes (the fingerprint) and the bytes before the
 * read position (the end mark) check out; a new identity or a shorter or rewritten file counts as
 * rotated or truncated. With rotated files kept, the old file is drained first, found by inode or
 * as a copy holding the fingerprint, and then Restart starts over on the new file.
 */
#include "tailview/tailfollower.h"

#include <QDateTime>

#include <cstring>
#include <sys/stat.h>

namespace {

FileProblem ProblemOf(CSharedFile::Error error)
{
    switch (error) {
    case CSharedFile::Error::Missing:
        return FileProblem::Missing;
    case CSharedFile::Error::NoPermission:
        return FileProblem::NoPermission;
    case CSharedFile::Error::NotRegular:
        return FileProblem::NotRegular;
    case CSharedFile::Error::LinkLoop:
        return FileProblem::LinkLoop;
    case CSharedFile::Error::None:
    case CSharedFile::Error::Other:
        break;
    }
    // None and Other name no problem of their own and count as a read error.
    return FileProblem::ReadError;
}

} // namespace

PollResult CTailFollower::Unavailable(FileProblem problem)
{
    // ReloadTail, or a read in ReadNewData, clears the pending reload; while it is set, a missing
    // file is not looked for under another name.
    m_bReloadPending = true;
    m_problem = problem;
    return PollResult::Unavailable;
}

bool CTailFollower::ReadChunk(CSharedFile &file, qint64 offset, char *buffer, qint64 size)
{
    if (!SeekFile(file, offset))
        return false;
    const qint64 count = ReadFile(file, buffer, size);
    if (count < 0 || count > size)
        return false;
    // Terminates the chunk, so buffer must hold size + 1 bytes; a count beyond size is refused
    // because the terminator would overrun.
    buffer[count] = '\0';
    m_nChunkLength = count;
    m_nChunkOffset = offset;
    return true;
}

void CTailFollower::ExtendFingerprint(const char *buffer)
{
    // Only bytes that continue the fingerprint without a gap.
    const qint64 end = m_nFingerprintOffset + m_fingerprint.size();
    // Returns when the fingerprint is full, when the chunk starts past its end, or when the chunk
    // ends at or before that end. Example: a fingerprint at 1000 holding 40 bytes ends at 1040; a
    // 100-byte chunk at 1020 gives from 20 and offers up to 80 bytes.
    if (m_fingerprint.size() >= kFingerprintBytes || m_nChunkOffset > end
        || m_nChunkOffset + m_nChunkLength <= end)
        return;
    const qint64 from = end - m_nChunkOffset;
    const qint64 take = std::min(kFingerprintBytes - m_fingerprint.size(), m_nChunkLength - from);
    m_fingerprint.append(buffer + from, take);
}

void CTailFollower::ExtendEndMark(const char *buffer, bool continues)
{
    // Without continuity the old mark is not next to this chunk, so it starts over. The mark holds
    // at most the last kFingerprintBytes bytes of the chunks read without a gap.
    if (!continues)
        m_endMark.clear();
    const qint64 take = std::min(kFingerprintBytes, m_nChunkLength);
    m_endMark.append(buffer + m_nChunkLength - take, take);
    if (m_endMark.size() > kFingerprintBytes)
        m_endMark.remove(0, m_endMark.size() - kFingerprintBytes);
}

bool CTailFollower::ReadBytesHold(CSharedFile &file)
{
    // Rereads the bytes at offset and compares them; nothing remembered counts as holding. The
    // local array fits because both marks are capped at kFingerprintBytes.
    const auto holds = [this, &file](qint64 offset, const QByteArray &wanted) {
        if (wanted.isEmpty())
            return true;
        char bytes[kFingerprintBytes];
        const qint64 count = ReadFileAt(file, offset, bytes, wanted.size());
        return count == wanted.size() && memcmp(bytes, wanted.constData(), size_t(count)) == 0;
    };
    // A rewritten file is noticed here only when one of the two remembered ranges now reads
    // differently.
    return holds(m_nFingerprintOffset, m_fingerprint) && holds(m_nReadPos - m_endMark.size(), m_endMark);
}

PollResult CTailFollower::Replaced(Replacement why)
{
    // Only records the reason and leaves the read state as it is; the caller sees Truncated for a
    // rotation too.
    m_replacement = why;
    return PollResult::Truncated;
}

PollResult CTailFollower::Restart(CSharedFile &file, Replacement why)
{
    m_replacement = why;
    m_pDraining.reset();
    m_identity = file.GetIdentity();
    // From position 0 with nothing remembered, the next poll's byte check has nothing to compare.
    // Reading then starts at the new file's first byte, and the fingerprint rebuilds from offset
    // 0.
    m_nReadPos = 0;
    m_nFingerprintOffset = 0;
    m_fingerprint.clear();
    m_endMark.clear();
    m_nChunkLength = 0;
    m_nChunkOffset = 0;
    m_nSkipped = 0;
    const qint64 length = file.GetLength();
    m_nFileLength = length < 0 ? 0 : length;
    m_problem = FileProblem::None;
    return PollResult::Restarted;
}

bool CTailFollower::StartDraining()
{
    if (m_identity == CSharedFile::Identity{})
        return false;
    const CBytePath folder = m_path.Folder();
    // Looks in the folder for the followed file under another name, matched by device and inode,
    // so that its rest can be read.
    for (const QByteArray &name : FolderEntries(folder)) {
        const CBytePath path = folder.Child(name);
        struct stat info;
        if (::stat(path.CStr(), &info) != 0 || quint64(info.st_ino) != m_identity.inode
            || quint64(info.st_dev) != m_identity.device)
            continue;
        auto file = std::make_unique<CSharedFile>();
        // Identity is checked again after opening, because the entry may change between stat and
        // open.
        if (file->Open(path) && file->GetIdentity() == m_identity) {
            m_pDraining = std::move(file);
            m_nQuietPolls = 0;
            m_bDrainingCopy = false;
            return true;
        }
    }
    return false;
}

PollResult CTailFollower::Truncation(CSharedFile &file, char *buffer, qint64 size)
{
    // A copy holding the fingerprint is drained from the read position; without one, reading
    // starts again at the file's start.
    if (StartDrainingCopy(file))
        return Drain(buffer, size);
    return Restart(file, Replacement::Truncated);
}

bool CTailFollower::StartDrainingCopy(const CSharedFile &followed)
{
    if (m_fingerprint.isEmpty())
        return false;
    const CBytePath folder = m_path.Folder();
    CBytePath best;
    qint64 bestTime = -1;
    for (const QByteArray &name : FolderEntries(folder)) {
        const CBytePath path = folder.Child(name);
        struct stat info;
        if (::stat(path.CStr(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Modification time in milliseconds: 12 s and 345678901 ns give 12345.
        const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
        // A candidate shorter than the read position cannot hold what was followed. Of the rest
        // the newest wins, and on equal times the later entry wins.
        if (info.st_size < m_nReadPos || modified < bestTime)
            continue;
        CSharedFile candidate;
        // The followed file itself is not taken as a copy.
        if (!candidate.Open(path) || candidate.GetIdentity() == followed.GetIdentity())
            continue;
        char bytes[kFingerprintBytes];
        if (candidate.ReadAt(m_nFingerprintOffset, bytes, m_fingerprint.size()) != m_fingerprint.size()
            || memcmp(bytes, m_fingerprint.constData(), size_t(m_fingerprint.size())) != 0)
            continue;
        best = path;
        bestTime = modified;
    }
    if (best.IsEmpty())
        return false;
    auto file = std::make_unique<CSharedFile>();
    if (!file->Open(best))
        return false;
    m_pDraining = std::move(file);
    m_nQuietPolls = 0;
    m_bDrainingCopy = true;
    return true;
}

PollResult CTailFollower::Drain(char *buffer, qint64 size)
{
    const qint64 length = m_pDraining->GetLength();
    if (length > m_nReadPos) {
        // The drained file is read on from the same read position, since its bytes are the ones
        // followed so far.
        if (!ReadChunk(*m_pDraining, m_nReadPos, buffer, size)) {
            m_pDraining.reset();
            return Unavailable(FileProblem::ReadError);
        }
        m_nSkipped = 0;
        m_nReadPos += m_nChunkLength;
        ExtendEndMark(buffer, true);
        m_nFileLength = length;
        m_nQuietPolls = 0;
        m_problem = FileProblem::None;
        return PollResult::DataAdded;
    }
    // Each read resets m_nQuietPolls, so moving on takes two polls in a row without growth.
    if (++m_nQuietPolls < 2)
        return PollResult::Unchanged;
    // Read to its end: on to the file the path names now, once there is one.
    CSharedFile file;
    // While nothing is under the path yet, draining goes on and no problem is shown.
    if (OpenFile(file, size) < 0) {
        m_problem = FileProblem::None;
        return PollResult::Unchanged;
    }
    // After draining a copy, the file under the path is the truncated one, so it is read again
    // from its start.
    if (m_bDrainingCopy)
        return Restart(file, Replacement::Truncated);
    if (file.GetIdentity() == m_identity) {
        m_pDraining.reset(); // back under its name
        return PollResult::Unchanged;
    }
    return Restart(file, Replacement::Rotated);
}

qint64 CTailFollower::OpenFile(CSharedFile &file, qint64 size)
{
    // With no buffer space nothing could be read, so no file is opened.
    if (size <= 0) {
        m_problem = FileProblem::ReadError;
        return -1;
    }
    if (!file.Open(m_path)) {
        m_problem = ProblemOf(file.LastError());
        return -1;
    }
    // The length measured at opening; -1 means it is unknown and is reported as a read error.
    const qint64 length = file.LengthAtOpen();
    m_problem = length < 0 ? FileProblem::ReadError : FileProblem::None;
    return length;
}

PollResult CTailFollower::ReloadTail(char *buffer, qint64 size)
{
    m_pDraining.reset();
    CSharedFile file;
    const qint64 length = OpenFile(file, size);
    if (length < 0)
        return Unavailable(m_problem);
    // The tail starts size bytes before the end, usually inside a line; that
    // partial line is shown as it is.
    const qint64 start = length > size ? length - size : 0;
    if (!ReadChunk(file, start, buffer, size))
        return Unavailable(FileProblem::ReadError);
    m_bReloadPending = false;
    m_nSkipped = 0;
    m_nReadPos = start + m_nChunkLength;
    m_nFileLength = length;
    m_identity = file.GetIdentity();
    // The fingerprint now starts at the tail's first byte rather than at the file's.
    m_nFingerprintOffset = start;
    m_fingerprint.clear();
    ExtendFingerprint(buffer);
    ExtendEndMark(buffer, false);
    return PollResult::DataAdded;
}

PollResult CTailFollower::ReadNewData(char *buffer, qint64 size, qint64 skipThreshold)
{
    // While draining, the path is not looked at until Drain moves on.
    if (m_pDraining && size > 0)
        return Drain(buffer, size);
    CSharedFile file;
    const qint64 length = OpenFile(file, size);
    if (length < 0) {
        // Renamed away, and no new file yet.
        if (m_bKeepRotated && m_problem == FileProblem::Missing && !m_bReloadPending && StartDraining())
            return Drain(buffer, size);
        return Unavailable(m_problem);
    }
    // A rotated log: a new file under the old name. Its length says nothing
    // about what of it was read, even when it has grown past the read position.
    if (file.GetIdentity() != m_identity) {
        // Without keeping rotated files the caller is only told; with it, the old file's rest is
        // read before the new file.
        if (!m_bKeepRotated)
            return Replaced(Replacement::Rotated);
        if (StartDraining())
            return Drain(buffer, size);
        return Restart(file, Replacement::Rotated);
    }
    if (length > m_nReadPos) {
        // Grown, or truncated and written past the read position since.
        if (!m_bAppendOnly && !ReadBytesHold(file))
            return m_bKeepRotated ? Truncation(file, buffer, size) : Replaced(Replacement::Truncated);
        // Too far behind to show all of it: on to the file's last read.
        const qint64 from = skipThreshold > 0 && length - m_nReadPos > skipThreshold
                                ? std::max(m_nReadPos, length - size) : m_nReadPos;
        // Example: read position 1000, length 200000, size 50000, threshold 100000. Being 199000
        // behind is past the threshold, so from is 150000 and 149000 bytes are skipped.
        if (!ReadChunk(file, from, buffer, size))
            return Unavailable(FileProblem::ReadError);
        m_bReloadPending = false;
        m_nSkipped = from - m_nReadPos;
        m_nReadPos = from + m_nChunkLength;
        ExtendFingerprint(buffer);
        // A skip breaks the end mark, so it starts over from this chunk; the fingerprint grows
        // only when a chunk meets its end.
        ExtendEndMark(buffer, m_nSkipped == 0);
        const qint64 after = file.GetLength();
        // Measured again after reading, since the file may have grown meanwhile; the length at
        // opening is used when that fails.
        m_nFileLength = after < 0 ? length : after;
        return PollResult::DataAdded;
    }
    // The idle poll of an unchanged file ends here, after a stat, an open, an
    // fstat and a close.
    if (length == m_nReadPos)
        return PollResult::Unchanged;
    // Shorter: measured once more, since a file written again from its start
    // may have regrown past the read position meanwhile (the next poll checks
    // its first bytes then).
    const qint64 again = file.GetLength();
    if (again < 0)
        return Unavailable(FileProblem::ReadError);
    // Regrown to or past the read position, so it is left to the next poll, whose byte check then
    // decides.
    if (again >= m_nReadPos)
        return PollResult::Unchanged;
    return m_bKeepRotated ? Truncation(file, buffer, size) : Replaced(Replacement::Truncated);
}

QString GroupDigits(qint64 value)
{
    QString digits = QString::number(value < 0 ? -value : value);
    // Inserts commas every three digits from the right. "1234567" takes one at 4, then at 1,
    // giving "1,234,567"; a minus sign goes in front of them.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString SkipMarkerText(qint64 skippedBytes)
{
    return QStringLiteral("\u2500\u2500 %1 bytes skipped \u2500\u2500").arg(GroupDigits(skippedBytes));
}

QString BehindText(qint64 behind)
{
    return QStringLiteral(" \u00b7 %1 behind").arg(behind);
}

QString EncodingPaneText(bool utf8, bool cp949)
{
    if (utf8 && cp949)
        return QStringLiteral(" \u00b7 UTF-8, CP949");
    if (utf8)
        return QStringLiteral(" \u00b7 UTF-8");
    // Empty when neither encoding applies.
    return cp949 ? QStringLiteral(" \u00b7 CP949") : QString();
}

QString ReplacedMarkerText(CTailFollower::Replacement why, const QTime &time)
{
    // 24-hour clock with seconds.
    const QString clock = time.toString(QStringLiteral("HH:mm:ss"));
    return why == CTailFollower::Replacement::Truncated
               ? QStringLiteral("\u2500\u2500 truncated %1 \u2500\u2500").arg(clock)
               : QStringLiteral("\u2500\u2500 rotated %1 \u2500\u2500").arg(clock);
}
