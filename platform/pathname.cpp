/*
 * Turns file-name bytes into a QString and back without loss: PathFromBytes decodes each valid
 * UTF-8 sequence and stores each other byte b as the unit U+DC00+b, and PathToBytes undoes this
 * unit by unit. The other functions build on that pair: ProblemWithPath vets incoming paths by
 * their byte length, PathForMessage and PathForDisplay prepare them for people, and PathsShownAs
 * searches the file system for the byte names a displayed form may stand for.
 */
#include "platform/pathname.h"

#include "platform/bytepath.h"

#include <QDir>

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // byte b (0x80..0xFF) is U+DC00 + b

// Only U+DC80..U+DCFF: bytes below 0x80 always decode as ASCII, so U+DC00..U+DC7F never stand for
// an escaped byte.
bool IsEscape(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at data[i], or 0 when the byte there
// does not start one (overlong forms, surrogates and values above U+10FFFF
// are not valid).
qsizetype ValidSequence(const unsigned char *data, qsizetype size, qsizetype i, char32_t &code)
{
    const unsigned char lead = data[i];
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    qsizetype length;
    char32_t min;
    // The lead byte fixes the sequence length and the smallest code point that length may carry; a
    // continuation byte or 0xF8..0xFF as lead gives 0.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        min = 0x80;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        min = 0x800;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        min = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (size - i < length)
        return 0;
    for (qsizetype k = 1; k < length; ++k) {
        if (!IsContinuation(data[i + k]))
            return 0;
        code = (code << 6) | (data[i + k] & 0x3F);
    }
    // For C0 80 the code is 0, below the minimum 0x80, so this overlong NUL is refused and both
    // bytes end up escaped, as U+DCC0 and U+DC80.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

QString PathFromBytes(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    QString result;
    result.reserve(size);
    for (qsizetype i = 0; i < size;) {
        char32_t code = 0;
        const qsizetype length = ValidSequence(data, size, i, code);
        // One byte is escaped and decoding resumes at the next, so a bad lead does not swallow the
        // valid bytes after it.
        if (length == 0) {
            result.append(QChar(char16_t(kEscapeBase + data[i])));
            ++i;
            continue;
        }
        if (code < 0x10000) {
            result.append(QChar(char16_t(code)));
        } else {
            result.append(QChar(QChar::highSurrogate(code)));
            result.append(QChar(QChar::lowSurrogate(code)));
        }
        i += length;
    }
    return result;
}

QByteArray PathToBytes(QStringView path)
{
    QByteArray out;
    out.reserve(path.size() * 3);
    const qsizetype size = path.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = path[i].unicode();
        // Escapes are tested first because they are low surrogates too; each turns back into its
        // single byte, U+DCC0 into 0xC0.
        if (IsEscape(unit)) {
            out.append(char(unit - kEscapeBase));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(path[i + 1].unicode())) {
            AppendUtf8(out, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            AppendUtf8(out, QChar::ReplacementCharacter);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

bool PathHasEscapedBytes(QStringView path)
{
    for (const QChar ch : path)
        if (IsEscape(ch.unicode()))
            return true;
    return false;
}

qsizetype MaxPathBytes()
{
    return PATH_MAX - 1;
}

PathProblem ProblemWithPath(QStringView path)
{
    if (path.isEmpty())
        return PathProblem::Empty;
    // Every unit is at least one byte: a long string is refused before any
    // work on it.
    if (path.size() > MaxPathBytes())
        return PathProblem::TooLong;
    if (path.contains(QChar::Null))
        return PathProblem::HasNul;
    // Counted only now: an escape costs one byte but other units up to three, so a path within the
    // unit limit may still exceed it in bytes.
    if (PathToBytes(path).size() > MaxPathBytes())
        return PathProblem::TooLong;
    return PathProblem::None;
}

QString PathForMessage(QStringView path)
{
    constexpr qsizetype kShown = 60;
    // A path of 200 units shows its first 60 and last 60 around an ellipsis, followed by " (200)";
    // one of 120 or fewer is shown whole.
    QString shown = path.size() <= 2 * kShown
                        ? path.toString()
                        : path.first(kShown).toString() + QStringLiteral("…") + path.last(kShown).toString()
                              + QStringLiteral(" (%1)").arg(path.size());
    shown.replace(QChar::Null, QChar(0x2400)); // the symbol for NUL
    return PathForDisplay(shown);
}

QString PathForDisplay(QStringView path)
{
    QString shown = path.toString();
    for (QChar &ch : shown)
        if (IsEscape(ch.unicode()))
            ch = QChar(QChar::ReplacementCharacter);
    return shown;
}

QStringList ArgumentsFromArgv(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(PathFromBytes(QByteArrayView(argv[i])));
    return arguments;
}

QString CurrentDirPath()
{
    // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles from 4096
    // bytes; another error, or a failure once it is beyond 1 MiB, falls back to QDir's decoded
    // path.
    QByteArray buffer(4096, '\0');
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE || buffer.size() > (1 << 20))
            return QDir::currentPath();
        buffer.resize(buffer.size() * 2);
    }
    return PathFromBytes(QByteArrayView(buffer.constData()));
}

QStringList PathsShownAs(const QString &shown)
{
    // A shown form without U+FFFD, or a relative one, is returned unchanged with no lookup.
    if (!shown.contains(QChar(QChar::ReplacementCharacter)) || !shown.startsWith(QLatin1Char('/')))
        return {shown};
    // Every prefix that matches so far, as bytes.
    QList<QByteArray> prefixes{QByteArray()};
    const QStringList parts = shown.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QList<QByteArray> next;
        for (const QByteArray &prefix : prefixes) {
            if (!part.contains(QChar(QChar::ReplacementCharacter))) {
                next.append(prefix + '/' + PathToBytes(part));
                continue;
            }
            // Every entry of the folder whose displayed form equals the part is kept, the root
            // standing for an empty prefix; since the one-byte names 0xE9 and 0xFF both display as
            // U+FFFD, one part can yield several candidates.
            for (const QByteArray &name : FolderEntries(CBytePath::FromBytes(prefix.isEmpty() ? QByteArray("/") : prefix)))
                if (PathForDisplay(PathFromBytes(name)) == part)
                    next.append(prefix + '/' + name);
        }
        prefixes = std::move(next);
        if (prefixes.isEmpty())
            return {};
    }
    QStringList result;
    for (const QByteArray &bytes : prefixes)
        if (::access(bytes.constData(), F_OK) == 0)
            result.append(PathFromBytes(bytes));
    return result;
}
