#include "tailview/textdecoder.h"

#include <cerrno>
#include <cstring>

#include <QByteArrayView>

namespace {

// Runs iconv over the whole input, each invalid sequence marked once with
// mark. growth is the most output bytes one input byte can give. Returns the
// bytes left at the end because they form an incomplete sequence.
QByteArray Convert(iconv_t cd, const char *data, size_t length, size_t growth, QByteArray &out,
                   QByteArrayView mark, QByteArray &replaced)
{
    char *in = const_cast<char *>(data);
    size_t inLeft = length;
    out.resize(qsizetype(length * growth + 8));
    char *dst = out.data();
    size_t outLeft = size_t(out.size());
    const auto reserve = [&](size_t extra) {
        const qsizetype used = dst - out.data();
        out.resize(out.size() + qsizetype(extra) + 16);
        dst = out.data() + used;
        outLeft = size_t(out.size() - used);
    };
    QByteArray rest;
    while (inLeft > 0) {
        const char *from = in;
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            reserve(inLeft * growth);
        } else if (errno == EINVAL) {
            rest = QByteArray(in, qsizetype(inLeft));
            break;
        } else {
            if (outLeft < size_t(mark.size()))
                reserve(size_t(mark.size()));
            memcpy(dst, mark.data(), size_t(mark.size()));
            dst += mark.size();
            outLeft -= size_t(mark.size());
            if (SteppedOverInvalidPair(cd, from, in)) {
                const char record[] = {2, in[-2], in[-1]};
                replaced.append(record, sizeof record);
            } else {
                const char record[] = {1, *in, 0};
                replaced.append(record, sizeof record);
                ++in;
                --inLeft;
            }
        }
    }
    out.resize(dst - out.data());
    return rest;
}

bool IsAscii(const char *data, qsizetype length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    unsigned char any = 0;
    for (qsizetype i = 0; i < length; ++i)
        any |= bytes[i];
    return any < 0x80;
}

} // namespace

int Utf8SequenceLength(const unsigned char *data, qsizetype length)
{
    if (length <= 0)
        return 0;
    const unsigned char lead = data[0];
    if (lead < 0x80)
        return 1;
    int size;
    unsigned char low = 0x80; // bounds of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    for (int i = 1; i < size; ++i) {
        if (i >= length)
            return -1;
        const unsigned char byte = data[i];
        if (i == 1 ? (byte < low || byte > high) : (byte & 0xC0) != 0x80)
            return 0;
    }
    return size;
}

bool LooksLikeUtf8(const char *data, qsizetype length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    qsizetype at = 0;
    while (at < length && at < 3 && (bytes[at] & 0xC0) == 0x80)
        ++at;
    bool multiByte = false;
    while (at < length) {
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        const int size = Utf8SequenceLength(bytes + at, length - at);
        if (size < 0)
            break; // cut by the end
        if (size == 0)
            return false;
        multiByte = true;
        at += size;
    }
    return multiByte;
}

int Utf8BomLength(const char *data, qsizetype length)
{
    return length >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

CTextDecoder::CTextDecoder(const char *encoding)
    : m_bUtf8(qstricmp(encoding, "UTF-8") == 0 || qstricmp(encoding, "UTF8") == 0),
      m_bPerLine(qstricmp(encoding, "auto") == 0),
      m_bAsciiAsIs(qstricmp(encoding, "CP949") == 0 || m_bPerLine)
{
    if (!m_bUtf8)
        m_iconv.emplace("UTF-8", m_bPerLine ? "CP949" : encoding);
}

bool CTextDecoder::IsValid() const
{
    return m_bUtf8 || (m_iconv && m_iconv->IsOpen());
}

QByteArray CTextDecoder::DecodeUtf8(const char *data, qsizetype length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    QByteArray out;
    out.reserve(length);
    qsizetype at = 0;
    qsizetype runStart = 0; // valid bytes not yet copied
    while (at < length) {
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        const int size = Utf8SequenceLength(bytes + at, length - at);
        if (size > 0) {
            // The file's own U+FFFD is told apart from those that stand
            // for invalid bytes.
            if (size == 3 && bytes[at] == 0xEF && bytes[at + 1] == 0xBF && bytes[at + 2] == 0xBD)
                m_replacements.append("\0\0\0", 3);
            at += size;
            continue;
        }
        out.append(data + runStart, at - runStart);
        if (size < 0) {
            m_carry = QByteArray(data + at, length - at);
            return out;
        }
        out.append("\xEF\xBF\xBD");
        const char record[] = {1, data[at], 0};
        m_replacements.append(record, sizeof record);
        runStart = ++at;
    }
    out.append(data + runStart, length - runStart);
    return out;
}

QByteArray CTextDecoder::DecodePerLine(const char *data, qsizetype length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    QByteArray out;
    out.reserve(length);
    // Lines go out in runs: [runStart, at) is ASCII and UTF-8 lines, copied
    // as they are, or (runCp949) ASCII and CP949 lines, converted in one go.
    qsizetype runStart = 0;
    bool runCp949 = false;
    const auto flush = [&](qsizetype end) {
        if (end <= runStart)
            return;
        if (!runCp949) {
            out.append(data + runStart, end - runStart);
            return;
        }
        QByteArray converted;
        m_iconv->Reset();
        m_carry = Convert(m_iconv->Get(), data + runStart, size_t(end - runStart), 3, converted, "\xEF\xBF\xBD",
                          m_replacements);
        out.append(converted);
    };
    qsizetype at = 0;
    while (at < length) {
        const auto *lineFeed = static_cast<const char *>(memchr(data + at, '\n', size_t(length - at)));
        const qsizetype end = lineFeed ? lineFeed - data + 1 : length;
        // Whether the line is UTF-8, and where a character the end cuts starts.
        bool multiByte = false;
        bool utf8 = true;
        qsizetype cut = -1;
        int ownMarks = 0; // the file's own U+FFFDs, should it be UTF-8
        for (qsizetype i = at; i < end;) {
            if (bytes[i] < 0x80) {
                ++i;
                continue;
            }
            const int size = Utf8SequenceLength(bytes + i, end - i);
            if (size == 3 && bytes[i] == 0xEF && bytes[i + 1] == 0xBF && bytes[i + 2] == 0xBD)
                ++ownMarks;
            if (size == 0 || (size < 0 && lineFeed)) {
                utf8 = false;
                break;
            }
            if (size < 0) {
                cut = i;
                break;
            }
            multiByte = true;
            i += size;
        }
        if (!multiByte && utf8 && cut < 0) {
            // ASCII: the same in either run.
        } else if (utf8) {
            // A line whose only character beyond ASCII is cut is not yet known.
            if (multiByte)
                m_nFound |= FoundUtf8;
            if (runCp949) {
                flush(at);
                runStart = at;
                runCp949 = false;
            }
            // After the records of the lines before it.
            for (int mark = 0; mark < ownMarks; ++mark)
                m_replacements.append("\0\0\0", 3);
            if (cut >= 0) {
                flush(cut);
                m_carry = QByteArray(data + cut, length - cut);
                return out;
            }
        } else {
            m_nFound |= FoundCp949;
            if (!runCp949) {
                flush(at);
                runStart = at;
                runCp949 = true;
            }
        }
        at = end;
    }
    flush(length);
    return out;
}

void CTextDecoder::Reset()
{
    m_carry.clear();
    m_replacements.clear();
    if (m_iconv)
        m_iconv->Reset();
}

QByteArray CTextDecoder::Decode(const char *data, qsizetype length)
{
    if (!data || length < 0)
        length = 0;
    QByteArray joined;
    if (!m_carry.isEmpty()) {
        joined = m_carry;
        joined.append(data, length);
        data = joined.constData();
        length = joined.size();
        m_carry.clear();
    }
    if (m_bUtf8)
        return DecodeUtf8(data, length);
    if (!IsValid())
        return QByteArray(data, length);
    // Most reads of a log are ASCII alone, which CP949 keeps byte for byte.
    if (m_bAsciiAsIs && IsAscii(data, length))
        return QByteArray(data, length);
    if (m_bPerLine)
        return DecodePerLine(data, length);
    QByteArray out;
    // A double-byte character becomes at most three bytes, and so does a
    // single invalid byte (U+FFFD).
    m_carry = Convert(m_iconv->Get(), data, size_t(length), 3, out, "\xEF\xBF\xBD", m_replacements);
    return out;
}
