/*
 * Filters chunks of file bytes line by line in place and decodes lines for regular-expression
 * matching. FilterLinesIf compacts the kept lines, plus their context lines, to the chunk's front.
 * CLineFilter picks a byte search or a regular expression by mode, with the filter text encoded
 * the way the file's lines are. CP949 lines are decoded through one iconv converter per thread,
 * and lines found to be UTF-8 with Qt's decoder.
 */
#include "tailview/filtermode.h"

#include "tailview/filtertext.h"
#include "tailview/iconvhandle.h"
#include "tailview/linefilter.h"

#include <QByteArrayView>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// One converter per thread, opened at first use: the filter runs on the
// user-interface thread, line after line.
class Cp949ToUtf16
{
public:
    Cp949ToUtf16() : m_iconv("UTF-16LE", "CP949") {}

    QString Convert(std::string_view bytes)
    {
        QString out;
        // If the converter could not be opened, bytes map one-to-one to Latin-1 characters.
        if (!m_iconv.IsOpen()) {
            out = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
            return out;
        }
        // Reset keeps state left from the previous line out of this one.
        m_iconv.Reset();
        // A CP949 byte never becomes more than one UTF-16 unit.
        out.resize(qsizetype(bytes.size()));
        char *in = const_cast<char *>(bytes.data());
        size_t inLeft = bytes.size();
        char *outBegin = reinterpret_cast<char *>(out.data());
        char *outPtr = outBegin;
        // outLeft counts bytes, and each output unit takes two of them.
        size_t outLeft = bytes.size() * sizeof(char16_t);
        while (inLeft > 0) {
            const char *from = in;
            // A return other than -1 means the whole input was converted.
            if (iconv(m_iconv.Get(), &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                break;
            // An invalid sequence, or a character cut by the line's end.
            const bool stepped = errno == EILSEQ && SteppedOverInvalidPair(m_iconv.Get(), from, in);
            const char16_t replacement = 0xFFFD;
            std::copy_n(reinterpret_cast<const char *>(&replacement), sizeof replacement, outPtr);
            outPtr += sizeof replacement;
            outLeft -= sizeof replacement;
            // Each error writes one U+FFFD; when the input was not already moved past the bad
            // bytes, one byte is skipped so the loop advances.
            if (!stepped) {
                ++in;
                --inLeft;
            }
        }
        // out is cut to the units actually written.
        out.truncate(qsizetype((outPtr - outBegin) / qsizetype(sizeof(char16_t))));
        return out;
    }

private:
    CIconv m_iconv;
};

bool IsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// Any stored value other than Regex or NotContains reads as Contains.
FilterMode FilterModeFromStored(int stored)
{
    switch (stored) {
    case int(FilterMode::Regex):
        return FilterMode::Regex;
    case int(FilterMode::NotContains):
        return FilterMode::NotContains;
    default:
        return FilterMode::Contains;
    }
}

size_t FilterLinesIf(char *chunk, size_t length, const std::function<bool(std::string_view)> &keep, int count)
{
    const char *const end = chunk + length;
    char *out = chunk;
    const char *cursor = chunk;
    int contextLeft = 0;
    bool contextToEnd = false;
    // The loop ends once NextLine leaves cursor null. A negative count keeps every line after the
    // first kept one; otherwise count lines follow each kept line.
    while (cursor != nullptr) {
        const std::string_view line = NextLine(cursor, end);
        bool kept = false;
        if (contextToEnd) {
            kept = true;
        } else if (contextLeft > 0) {
            kept = true;
            --contextLeft;
        } else {
            // keep sees the line without its line feed.
            std::string_view content = line;
            if (!content.empty() && content.back() == '\n')
                content.remove_suffix(1);
            // The empty line behind a final line feed is no line to test.
            if (!(content.empty() && line.empty() && cursor == nullptr) && keep(content)) {
                kept = true;
                if (count < 0)
                    contextToEnd = true;
                else
                    contextLeft = count;
            }
        }
        if (kept && !line.empty()) {
            // out never runs ahead of the line being read, so moving kept bytes forward in the
            // same buffer is sound.
            if (out != line.data())
                std::memmove(out, line.data(), line.size());
            out += line.size();
        }
    }
    const size_t newLength = static_cast<size_t>(out - chunk);
    // A shortened chunk is zero-terminated: 10 bytes with 6 kept gives chunk[6] = 0.
    if (newLength < length)
        chunk[newLength] = '\0';
    return newLength;
}

QString DecodeCp949Line(std::string_view line)
{
    // A carriage return is dropped, and all-ASCII lines skip the converter because Latin-1 maps
    // them unchanged.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (IsAscii(line))
        return QString::fromLatin1(line.data(), qsizetype(line.size()));
    thread_local Cp949ToUtf16 converter;
    return converter.Convert(line);
}

CLineFilter::CLineFilter(FilterMode mode, const QString &text, LineEncoding encoding)
    : m_mode(mode), m_strText(text), m_encoding(encoding)
{
    // An invalid pattern is stored as an error, and Apply then keeps every line.
    if (mode == FilterMode::Regex) {
        m_regex.setPattern(text);
        if (m_regex.isValid())
            m_regex.optimize();
        else
            m_error = ExpressionError(text);
        return;
    }
    m_bytes = EncodeFilterText(text, encoding == LineEncoding::Utf8);
    // Read line by line, a file may hold UTF-8 lines, so the UTF-8 form becomes a second text to
    // search for when it differs.
    if (encoding == LineEncoding::PerLine && text.isValidUtf16()) {
        const QByteArray utf8 = text.toUtf8();
        if (!m_bytes)
            m_bytes = utf8; // only UTF-8 lines can hold it
        else if (*m_bytes != utf8)
            m_utf8 = utf8;
    }
}

bool CLineFilter::Holds(std::string_view line) const
{
    // m_bytes is set whenever Apply reaches Holds, because Contains and NotContains both check it
    // first.
    const std::string_view first(m_bytes->constData(), size_t(m_bytes->size()));
    if (line.find(first) != std::string_view::npos)
        return true;
    return !m_utf8.isEmpty() && line.find(std::string_view(m_utf8.constData(), size_t(m_utf8.size()))) != std::string_view::npos;
}

QString CLineFilter::DecodeLine(std::string_view line) const
{
    // A line is treated as UTF-8 when the file is, or when per-line reading finds valid non-ASCII
    // UTF-8; ASCII lines decode the same either way.
    const bool utf8 = m_encoding == LineEncoding::Utf8
                      || (m_encoding == LineEncoding::PerLine && !IsAscii(line)
                          && QByteArrayView(line.data(), qsizetype(line.size())).isValidUtf8());
    if (!utf8)
        return DecodeCp949Line(line);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}

CLineFilter::ExpressionProblem CLineFilter::ExpressionError(const QString &text)
{
    const QRegularExpression regex(text);
    if (regex.isValid())
        return {};
    return {regex.errorString(), regex.patternErrorOffset()};
}

size_t CLineFilter::Apply(char *chunk, size_t length, int count) const
{
    // An empty filter text keeps the whole chunk.
    if (m_strText.isEmpty())
        return length;
    switch (m_mode) {
    case FilterMode::Contains:
        // Text that cannot be written in the file's encoding matches nothing, so Contains keeps no
        // line.
        if (!m_bytes) {
            if (length > 0)
                chunk[0] = '\0';
            return 0;
        }
        // With a single text to search for, the plain byte search in FilterLines is used.
        if (m_utf8.isEmpty())
            return FilterLines(chunk, length, *m_bytes, count);
        return FilterLinesIf(chunk, length, [this](std::string_view line) { return Holds(line); }, count);
    case FilterMode::NotContains:
        if (!m_bytes)
            return length;
        // NotContains passes 0, so it never keeps context lines.
        return FilterLinesIf(chunk, length, [this](std::string_view line) { return !Holds(line); }, 0);
    case FilterMode::Regex:
        if (!m_error.strReason.isEmpty())
            return length;
        return FilterLinesIf(
            chunk, length, [this](std::string_view line) { return m_regex.match(DecodeLine(line)).hasMatch(); },
            count);
    }
    return length;
}
