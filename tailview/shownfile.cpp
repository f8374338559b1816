/*
 * Turns the display's UTF-8 text back into a file's bytes and writes them out. EncodeShownText
 * splits the text at each U+FFFD and passes the pieces between them through iconv with
 * AppendConverted, or copies them for a UTF-8 target. It pairs the later U+FFFDs with the
 * decoder's replacement records, so bytes that could not be decoded are written back unchanged.
 * IsSameFile lets callers refuse the followed file as a target. WriteFileAtomically writes through
 * a QSaveFile, so the target is replaced whole or not at all.
 */
#include "tailview/shownfile.h"

#include "tailview/iconvhandle.h"
#include "tailview/textdecoder.h"

#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// U+FFFD in UTF-8, three bytes long; each search below restarts just past a found one by this
// size.
constexpr QByteArrayView kReplacementChar("\xEF\xBF\xBD");

bool IsUtf8Name(const QByteArray &encoding)
{
    return encoding.compare("UTF-8", Qt::CaseInsensitive) == 0 || encoding.compare("UTF8", Qt::CaseInsensitive) == 0;
}

// Appends utf8 converted by cd to out; characters it cannot convert become '?'.
void AppendConverted(iconv_t cd, QByteArrayView utf8, QByteArray &out)
{
    if (utf8.isEmpty())
        return;
    char *in = const_cast<char *>(utf8.data());
    size_t inLeft = size_t(utf8.size());
    const qsizetype start = out.size();
    // CP949 needs at most as many bytes as UTF-8 for every character.
    out.resize(start + utf8.size() + 16);
    char *dst = out.data() + start;
    size_t outLeft = size_t(utf8.size()) + 16;
    while (inLeft > 0) {
        // A result other than -1 means the whole input was converted; -1 leaves errno saying why
        // this call stopped.
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            // Output full: grow by twice the unread input plus slack, then recompute dst, because
            // resize may move the data.
            out.resize(out.size() + qsizetype(inLeft) * 2 + 16);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // A character without bytes in the encoding, or a cut one: '?' for it.
        const int size = Utf8SequenceLength(reinterpret_cast<const unsigned char *>(in), qsizetype(inLeft));
        // A reported length of zero or less still skips one byte, so the loop always advances.
        const size_t skip = size > 0 ? size_t(size) : 1;
        if (outLeft < 1) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() + 16);
            dst = out.data() + used;
            outLeft = size_t(out.size() - used);
        }
        *dst++ = '?';
        --outLeft;
        in += std::min(skip, inLeft);
        inLeft -= std::min(skip, inLeft);
    }
    // Flushes any shift state of the target encoding before the output is cut back to the bytes
    // actually written.
    iconv(cd, nullptr, nullptr, &dst, &outLeft);
    out.resize(dst - out.data());
}

} // namespace

QByteArray EncodeShownText(const QByteArray &utf8, const QByteArray &encoding, QByteArrayView replacements)
{
    const bool toUtf8 = IsUtf8Name(encoding);
    std::optional<CIconv> iconv;
    if (!toUtf8) {
        // The converter is opened once per call and used for every piece of text below.
        iconv.emplace(encoding.constData(), "UTF-8");
        if (!iconv->IsOpen())
            return utf8; // as shown; the caller cannot do better
    }
    const auto appendText = [&](QByteArrayView text, QByteArray &out) {
        if (toUtf8)
            out.append(text);
        else
            AppendConverted(iconv->Get(), text, out);
    };

    qsizetype marks = 0;
    // Counts the U+FFFDs, because records are paired from the end and the count decides which
    // record the first U+FFFD takes.
    for (qsizetype at = utf8.indexOf(kReplacementChar); at >= 0; at = utf8.indexOf(kReplacementChar, at + 3))
        ++marks;
    constexpr qsizetype record = CTextDecoder::kReplacementRecord;
    const qsizetype records = replacements.size() / record;
    // The U+FFFDs before the first record that is still shown have none.
    qsizetype withoutRecord = std::max<qsizetype>(0, marks - records);
    // Skips the oldest records when they outnumber the U+FFFDs. With 5 records and 3 U+FFFDs,
    // reading starts at record 2. With 2 records and 4 U+FFFDs, it starts at record 0, after two
    // U+FFFDs that have no record.
    const char *next = replacements.data() + (replacements.size() / record - std::min(marks, records)) * record;

    QByteArray out;
    out.reserve(utf8.size());
    qsizetype from = 0;
    for (qsizetype at = utf8.indexOf(kReplacementChar); at >= 0; at = utf8.indexOf(kReplacementChar, from)) {
        appendText(QByteArrayView(utf8).sliced(from, at - from), out);
        from = at + kReplacementChar.size();
        if (withoutRecord > 0) {
            --withoutRecord;
            appendText(kReplacementChar, out);
            continue;
        }
        // A record starts with its byte count. A count of zero marks the file's own U+FFFD;
        // otherwise at most two following bytes are appended as they are, without conversion.
        const int bytes = next[0];
        if (bytes == 0)
            appendText(kReplacementChar, out);
        else
            out.append(next + 1, std::min(bytes, 2));
        next += record;
    }
    appendText(QByteArrayView(utf8).sliced(from), out);
    return out;
}

bool IsSameFile(const QString &a, const QString &b)
{
    const QFileInfo infoA(a);
    const QFileInfo infoB(b);
    if (!infoA.exists() || !infoB.exists())
        return false;
    // Different paths can still be one file through hard links, so device and inode numbers decide
    // next.
    if (infoA.canonicalFilePath() == infoB.canonicalFilePath())
        return true;
    struct stat statA {};
    struct stat statB {};
    return ::stat(QFile::encodeName(a).constData(), &statA) == 0 && ::stat(QFile::encodeName(b).constData(), &statB) == 0
           && statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString &error)
{
    QSaveFile file(path);
    // Never written in place: a target that cannot be replaced is an error.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        // A write that makes no progress ends the loop; the check below then reports the
        // shortfall.
        if (n <= 0)
            break;
        written += qsizetype(n);
    }
    if (written < bytes.size() || file.error() != QFileDevice::NoError) {
        error = file.errorString();
        // Drops the temporary file, so the target stays as it was.
        file.cancelWriting();
        return false;
    }
    // Only commit renames the temporary file over path.
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
