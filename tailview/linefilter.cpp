#include "tailview/linefilter.h"

#include <cstring>

namespace {

// Moves kept lines to the front of the chunk. Adjacent kept lines form one run
// and move with one memmove; the write position never passes the read position.
class Compactor
{
public:
    explicit Compactor(char *out) : m_pOut(out) {}

    void Keep(const char *begin, const char *end)
    {
        if (begin != m_pRunEnd) {
            Flush();
            m_pRunBegin = begin;
        }
        m_pRunEnd = end;
    }

    char *Finish()
    {
        Flush();
        return m_pOut;
    }

private:
    void Flush()
    {
        const size_t n = static_cast<size_t>(m_pRunEnd - m_pRunBegin);
        if (n != 0 && m_pOut != m_pRunBegin)
            std::memmove(m_pOut, m_pRunBegin, n);
        m_pOut += n;
        m_pRunBegin = m_pRunEnd = nullptr;
    }

    char *m_pOut;
    const char *m_pRunBegin = nullptr;
    const char *m_pRunEnd = nullptr;
};

} // namespace

std::string_view NextLine(const char *&cursor, const char *end)
{
    const char *begin = cursor;
    const size_t rest = static_cast<size_t>(end - begin);
    const void *lf = rest != 0 ? std::memchr(begin, '\n', rest) : nullptr;
    if (lf == nullptr) {
        cursor = nullptr;
        return {begin, rest};
    }
    cursor = static_cast<const char *>(lf) + 1;
    return {begin, static_cast<size_t>(cursor - begin)};
}

size_t FilterLines(char *chunk, size_t length, const QByteArray &filterText, int count)
{
    // Every line contains the empty text, and context lines are kept anyway.
    if (filterText.isEmpty())
        return length;

    size_t newLength = 0;
    // A line never holds its own line feed, so such a text matches no line; it
    // must not be searched for across line ends below.
    if (!filterText.contains('\n')) {
        const char *const end = chunk + length;
        const std::string_view needle(filterText.constData(), static_cast<size_t>(filterText.size()));
        Compactor out(chunk);
        const char *cursor = chunk;
        // Search the rest of the chunk at once rather than line by line, so
        // lines without a match cost little more than a memchr over them
        // (string_view::find measured several times faster than memmem here).
        while (cursor != nullptr && cursor != end) {
            const size_t at = std::string_view(cursor, static_cast<size_t>(end - cursor)).find(needle);
            if (at == std::string_view::npos)
                break;
            const char *hit = cursor + at;
            const void *prevLf = memrchr(cursor, '\n', static_cast<size_t>(hit - cursor));
            const char *lineBegin = prevLf ? static_cast<const char *>(prevLf) + 1 : cursor;
            cursor = hit;
            const std::string_view line = NextLine(cursor, end);
            out.Keep(lineBegin, line.data() + line.size());
            if (cursor == nullptr)
                break;
            if (count < 0) {
                out.Keep(cursor, end);
                break;
            }
            // The empty line behind a final line feed counts as a context line
            // but adds nothing.
            for (int kept = 0; kept < count && cursor != nullptr; ++kept) {
                const std::string_view after = NextLine(cursor, end);
                out.Keep(after.data(), after.data() + after.size());
            }
        }
        newLength = static_cast<size_t>(out.Finish() - chunk);
    }
    if (newLength < length)
        chunk[newLength] = '\0';
    return newLength;
}
