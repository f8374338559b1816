#include "tailview/longlines.h"

#include <cstring>

#include <algorithm>

QByteArray BreakLongLines(const QByteArray &utf8, qsizetype limit, qsizetype continuedLimit, qsizetype &lineBytes,
                          bool &continued, QList<qsizetype> &breaks)
{
    breaks.clear();
    const char *const begin = utf8.constData();
    const char *const end = begin + utf8.size();
    QByteArray out;
    out.reserve(utf8.size() + (continuedLimit > 0 ? utf8.size() / continuedLimit + 1 : 0));
    const char *p = begin;
    while (p < end) {
        // Up to the next line end, or the whole rest.
        const char *lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;
        while (p < lineEnd) {
            const qsizetype room = (continued ? continuedLimit : limit) - lineBytes;
            if (room > 0 || limit <= 0) {
                const qsizetype take = limit <= 0 ? lineEnd - p : std::min<qsizetype>(room, lineEnd - p);
                out.append(p, take);
                p += take;
                lineBytes += take;
                continue;
            }
            // Full: the rest of a character cut by the limit stays on this line.
            while (p < lineEnd && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) {
                out.append(*p++);
                ++lineBytes;
            }
            if (p == lineEnd)
                break;
            out.append('\n');
            breaks.append(out.size());
            lineBytes = 0;
            continued = true;
        }
        if (p < end) {
            out.append(*p++); // the line end itself
            lineBytes = 0;
            continued = false;
        }
    }
    return out;
}

QByteArray JoinBrokenLines(const QByteArray &text, qsizetype from, const QList<qsizetype> &continuationStarts)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype copied = 0; // offset in text
    for (const qsizetype start : continuationStarts) {
        const qsizetype feed = start - 1 - from; // the inserted line feed
        if (feed < copied || feed >= text.size() || text[feed] != '\n')
            continue;
        out.append(text.constData() + copied, feed - copied);
        copied = feed + 1;
    }
    out.append(text.constData() + copied, text.size() - copied);
    return out;
}

qsizetype LinesOverCap(qsizetype lineCount, bool endsWithLineFeed, qsizetype cap)
{
    if (cap <= 0)
        return 0;
    const qsizetype textLines = endsWithLineFeed ? lineCount - 1 : lineCount;
    return std::max<qsizetype>(0, textLines - cap);
}

qsizetype CutForCap(const QByteArray &text, qsizetype from, qsizetype lineFeeds, qsizetype cap)
{
    // The text's lines: one per line feed, and an unfinished last one.
    const bool endsWithLineFeed = text.size() > from && text.back() == '\n';
    qsizetype drop = LinesOverCap(lineFeeds + 1, endsWithLineFeed, cap);
    qsizetype at = from;
    while (drop > 0) {
        const qsizetype lf = text.indexOf('\n', at);
        if (lf < 0)
            break;
        at = lf + 1;
        --drop;
    }
    return at;
}

qsizetype CountLineFeeds(QByteArrayView text)
{
    const char *data = text.data();
    const qsizetype size = text.size();
    qsizetype count = 0;
    qsizetype at = 0;
    constexpr quint64 kLineFeeds = 0x0A0A0A0A0A0A0A0AULL;
    constexpr quint64 kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    for (; at + 8 <= size; at += 8) {
        quint64 word;
        memcpy(&word, data + at, sizeof word);
        const quint64 x = word ^ kLineFeeds; // a zero byte where a line feed was
        // The high bit of each byte that is zero, and of no other; summed
        // by a multiplication (without a popcount instruction in the
        // baseline x86-64 set, the builtin is a library call).
        const quint64 zero = ~(((x & kLow7) + kLow7) | x | kLow7);
        count += qsizetype(((zero >> 7) * 0x0101010101010101ULL) >> 56);
    }
    for (; at < size; ++at)
        count += data[at] == '\n' ? 1 : 0;
    return count;
}
