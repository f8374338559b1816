/*
 * Matches a query against lines of UTF-8 text, either by scanning the raw bytes for the needle or
 * by decoding each line to UTF-16 for a regular expression or for a needle that is non-ASCII with
 * case ignored. The constructor picks the path once and folds the needle. Search then scans a
 * whole buffer, working out a hit's line bounds and line number only when it reports one, while
 * MatchLine does the same for a single line. Offsets always come back in UTF-8 bytes of the line;
 * decoded matches are converted back from UTF-16 units.
 */
#include "findall/linesearch.h"

#include "tailview/longlines.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Lower-cases only ASCII 'A'..'Z' and passes every other byte through, so folding never alters a
// byte of a multibyte UTF-8 sequence.
inline unsigned char Fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c | 0x20) : c;
}

bool IsAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The offset in UTF-8 bytes of UTF-16 offset units into text.
qsizetype Utf8Offset(QStringView text, qsizetype units)
{
    // Example: for text "Äb" and units 1, the prefix "Ä" encodes to 2 bytes, so the result is 2.
    return QStringView(text).left(units).toUtf8().size();
}

} // namespace

CLineSearch::CLineSearch(const FindAllQuery &query) : m_query(query)
{
    // An empty query leaves m_bValid false, so Search and MatchLine then find nothing.
    if (query.text.isEmpty())
        return;
    if (query.bRegex) {
        m_regex.setPattern(query.text);
        m_regex.setPatternOptions(query.bCaseSensitive ? QRegularExpression::NoPatternOption
                                                       : QRegularExpression::CaseInsensitiveOption);
        if (!m_regex.isValid()) {
            m_strError = m_regex.errorString();
            return;
        }
        m_regex.optimize();
        m_bValid = true;
        return;
    }
    m_needle = query.text.toUtf8();
    // Without case, only a needle of ASCII letters is compared byte by byte;
    // any other needs the lines decoded.
    m_bByBytes = query.bCaseSensitive || IsAscii(m_needle);
    // The needle is folded once here so that FindBytes can compare folded haystack bytes against
    // it directly.
    if (m_bByBytes && !query.bCaseSensitive)
        std::transform(m_needle.begin(), m_needle.end(), m_needle.begin(),
                       [](char c) { return char(Fold(static_cast<unsigned char>(c))); });
    m_bValid = true;
}

qsizetype CLineSearch::FindBytes(QByteArrayView text, qsizetype from) const
{
    // n is at least 1 here, because only a valid byte search calls this, and its needle comes from
    // non-empty text.
    const qsizetype n = m_needle.size();
    const auto *hay = reinterpret_cast<const unsigned char *>(text.data());
    const auto *needle = reinterpret_cast<const unsigned char *>(m_needle.constData());
    const qsizetype size = text.size();
    const bool fold = !m_query.bCaseSensitive;
    // Whether the needle's bytes from 1 to n - 2 are at p (its first and last
    // are compared already).
    const auto middleEqual = [&](const unsigned char *p) {
        for (qsizetype i = 1; i + 1 < n; ++i)
            if ((fold ? Fold(p[i]) : p[i]) != needle[i])
                return false;
        return true;
    };
    qsizetype at = from;
#if defined(__SSE2__)
    // Sixteen places at a time: those where the needle's first and its last
    // byte both are (a letter in either case without case: or-ing 0x20 turns
    // only 'A' into 'a'), then the bytes between at those places alone.
    const auto caseMask = [fold](unsigned char c) { return char(fold && c >= 'a' && c <= 'z' ? 0x20 : 0); };
    const __m128i first = _mm_set1_epi8(char(needle[0]));
    const __m128i last = _mm_set1_epi8(char(needle[n - 1]));
    const __m128i firstMask = _mm_set1_epi8(caseMask(needle[0]));
    const __m128i lastMask = _mm_set1_epi8(caseMask(needle[n - 1]));
    // The bound keeps the second load, 16 bytes from the needle's last byte on, inside text; the
    // scalar loop then goes on where this one stopped. Example: with size 40 and n 5, at 0 and 16
    // run (16 + 4 + 16 = 36), at 32 stops, and the scalar loop tries 32 to 35.
    for (; at + n - 1 + 16 <= size; at += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + at + n - 1));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(starts, firstMask), first),
                                           _mm_cmpeq_epi8(_mm_or_si128(ends, lastMask), last));
        // Each set bit is a candidate place. Clearing the lowest bit each turn visits the places
        // in increasing order, so the first place that passes is the leftmost match.
        for (unsigned places = unsigned(_mm_movemask_epi8(both)); places != 0; places &= places - 1) {
            const qsizetype place = at + __builtin_ctz(places);
            if (middleEqual(hay + place))
                return place;
        }
    }
#endif
    for (; at + n <= size; ++at) {
        if ((fold ? Fold(hay[at]) : hay[at]) == needle[0] && (fold ? Fold(hay[at + n - 1]) : hay[at + n - 1]) == needle[n - 1]
            && middleEqual(hay + at))
            return at;
    }
    return -1;
}

bool CLineSearch::MatchDecoded(QByteArrayView line, qsizetype &start, qsizetype &length) const
{
    const QString text = QString::fromUtf8(line);
    qsizetype unitStart = -1;
    qsizetype unitLength = 0;
    if (m_query.bRegex) {
        const QRegularExpressionMatch match = m_regex.match(text);
        if (!match.hasMatch())
            return false;
        unitStart = match.capturedStart();
        unitLength = match.capturedLength();
    } else {
        // This is reached without a regex only when case is ignored and the needle is not ASCII,
        // so the case-insensitive flag is fixed.
        unitStart = text.indexOf(m_query.text, 0, Qt::CaseInsensitive);
        if (unitStart < 0)
            return false;
        unitLength = m_query.text.size();
    }
    // Both offsets go back to UTF-8 bytes. For line "Ärger" and query "rg", unitStart 1 becomes
    // start 2, and the length stays 2.
    start = Utf8Offset(text, unitStart);
    length = Utf8Offset(QStringView(text).sliced(unitStart), unitLength);
    return true;
}

bool CLineSearch::MatchLine(QByteArrayView line, qsizetype &start, qsizetype &length) const
{
    if (!m_bValid)
        return false;
    if (!m_bByBytes)
        return MatchDecoded(line, start, length);
    const qsizetype at = FindBytes(line, 0);
    if (at < 0)
        return false;
    start = at;
    length = m_needle.size();
    return true;
}

void CLineSearch::Search(QByteArrayView text, qint64 firstLine, const std::function<void(LineMatch &&)> &found) const
{
    if (!m_bValid)
        return;
    const char *data = text.data();
    const qsizetype size = text.size();
    qint64 line = firstLine;
    qsizetype counted = 0; // line feeds before here are in line
    const auto report = [&](qsizetype lineStart, qsizetype lineEnd, qsizetype start, qsizetype length) {
        line += CountLineFeeds(QByteArrayView(data + counted, lineStart - counted));
        counted = lineStart;
        LineMatch match;
        match.nLine = line;
        match.nStart = start;
        match.nLength = length;
        // A carriage return ending a CRLF line is dropped from the kept text, but the match
        // offsets still count from lineStart.
        const qsizetype shown = lineEnd > lineStart && data[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd;
        match.text = QByteArray(data + lineStart, std::min(shown - lineStart, kMaxLineBytes));
        found(std::move(match));
    };
    if (m_bByBytes) {
        // The needle is searched in the whole text; a line is looked at only
        // where it is found.
        qsizetype from = 0;
        while (from < size) {
            const qsizetype at = FindBytes(text, from);
            if (at < 0)
                break;
            // Line bounds are looked for only around a match, so lines without one are scanned
            // just once, by FindBytes.
            const void *before = at > 0 ? memrchr(data, '\n', size_t(at)) : nullptr;
            const qsizetype lineStart = before ? static_cast<const char *>(before) - data + 1 : 0;
            const void *after = memchr(data + at, '\n', size_t(size - at));
            const qsizetype lineEnd = after ? static_cast<const char *>(after) - data : size;
            // A needle with a line feed does not match across lines.
            if (at + m_needle.size() <= lineEnd || !m_needle.contains('\n'))
                report(lineStart, lineEnd, at - lineStart, m_needle.size());
            // Jumping past the line feed reports each line once even when it holds several
            // matches. A match in the last line sets from to size + 1, which ends the loop.
            from = lineEnd + 1;
        }
        return;
    }
    // Each line is decoded on its own, without its line feed. A text that ends in a line feed
    // yields no empty extra line, since lineStart then equals size.
    for (qsizetype lineStart = 0; lineStart < size;) {
        const void *after = memchr(data + lineStart, '\n', size_t(size - lineStart));
        const qsizetype lineEnd = after ? static_cast<const char *>(after) - data : size;
        qsizetype start = 0;
        qsizetype length = 0;
        if (MatchDecoded(QByteArrayView(data + lineStart, lineEnd - lineStart), start, length))
            report(lineStart, lineEnd, start, length);
        lineStart = lineEnd + 1;
    }
}
