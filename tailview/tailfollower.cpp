#include "tailview/tailfollower.h"

#include <cstring>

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
    case CSharedFile::Error::None:
    case CSharedFile::Error::Other:
        break;
    }
    return FileProblem::ReadError;
}

} // namespace

PollResult CTailFollower::Unavailable(FileProblem problem)
{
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
    buffer[count] = '\0';
    m_nChunkLength = count;
    m_nChunkOffset = offset;
    return true;
}

void CTailFollower::ExtendFingerprint(const char *buffer)
{
    // Only bytes that continue the fingerprint without a gap.
    const qint64 end = m_nFingerprintOffset + m_fingerprint.size();
    if (m_fingerprint.size() >= kFingerprintBytes || m_nChunkOffset > end
        || m_nChunkOffset + m_nChunkLength <= end)
        return;
    const qint64 from = end - m_nChunkOffset;
    const qint64 take = std::min(kFingerprintBytes - m_fingerprint.size(), m_nChunkLength - from);
    m_fingerprint.append(buffer + from, take);
}

bool CTailFollower::FingerprintHolds(CSharedFile &file)
{
    if (m_fingerprint.isEmpty())
        return true;
    char bytes[kFingerprintBytes];
    const qint64 count = ReadFileAt(file, m_nFingerprintOffset, bytes, m_fingerprint.size());
    return count == m_fingerprint.size() && memcmp(bytes, m_fingerprint.constData(), size_t(count)) == 0;
}

PollResult CTailFollower::Replaced(Replacement why)
{
    m_replacement = why;
    return PollResult::Truncated;
}

qint64 CTailFollower::OpenFile(CSharedFile &file, qint64 size)
{
    if (size <= 0) {
        m_problem = FileProblem::ReadError;
        return -1;
    }
    if (!file.Open(m_strPath)) {
        m_problem = ProblemOf(file.LastError());
        return -1;
    }
    const qint64 length = file.GetLength();
    m_problem = length < 0 ? FileProblem::ReadError : FileProblem::None;
    return length;
}

PollResult CTailFollower::ReloadTail(char *buffer, qint64 size)
{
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
    m_nFingerprintOffset = start;
    m_fingerprint.clear();
    ExtendFingerprint(buffer);
    return PollResult::DataAdded;
}

PollResult CTailFollower::ReadNewData(char *buffer, qint64 size, qint64 skipThreshold)
{
    CSharedFile file;
    const qint64 length = OpenFile(file, size);
    if (length < 0)
        return Unavailable(m_problem);
    // A rotated log: a new file under the old name. Its length says nothing
    // about what of it was read, even when it has grown past the read position.
    if (file.GetIdentity() != m_identity)
        return Replaced(Replacement::Rotated);
    if (length > m_nReadPos) {
        // Grown, or truncated and written past the read position since.
        if (!FingerprintHolds(file))
            return Replaced(Replacement::Truncated);
        // Too far behind to show all of it: on to the file's last read.
        const qint64 from = skipThreshold > 0 && length - m_nReadPos > skipThreshold
                                ? std::max(m_nReadPos, length - size) : m_nReadPos;
        if (!ReadChunk(file, from, buffer, size))
            return Unavailable(FileProblem::ReadError);
        m_bReloadPending = false;
        m_nSkipped = from - m_nReadPos;
        m_nReadPos = from + m_nChunkLength;
        ExtendFingerprint(buffer);
        const qint64 after = file.GetLength();
        m_nFileLength = after < 0 ? length : after;
        return PollResult::DataAdded;
    }
    const qint64 again = file.GetLength();
    if (again < 0)
        return Unavailable(FileProblem::ReadError);
    return again < m_nReadPos ? Replaced(Replacement::Truncated) : PollResult::Unchanged;
}

QString GroupDigits(qint64 value)
{
    QString digits = QString::number(value < 0 ? -value : value);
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

QString EncodingPaneText(bool utf8)
{
    return utf8 ? QStringLiteral(" \u00b7 UTF-8") : QStringLiteral(" \u00b7 CP949");
}
