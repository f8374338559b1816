// Throughput of the line filter over one read's worth of log lines.
// Prints MB/s of chunk bytes filtered per case; runs about a second per case.

#include "tailview/filtertext.h"
#include "tailview/linefilter.h"

#include "logtext.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kChunkSize = 50000; // the default read size
constexpr double kSecondsPerCase = 0.25;

struct Result
{
    double mbPerSecond;
    size_t keptBytes;
};

// Times only the filter call, not the copy before it, so the figure counts chunk bytes per second
// of filtering alone: 50,000 bytes run 2,000 times in 0.1 s of filtering gives 1,000 MB/s;
// keptBytes is what the last run returned.
template<typename Fn>
Result Run(const std::string &chunk, Fn filter)
{
    std::vector<char> buf(chunk.size() + 1);
    long iterations = 0;
    size_t kept = 0;
    Clock::duration spent{};
    const auto deadline = Clock::now() + std::chrono::duration<double>(kSecondsPerCase);
    // The chunk is copied back into buf before every run because a filter may rewrite its buffer
    // in place (FilterLineByLine does), and one byte past it is set to NUL each time.
    while (Clock::now() < deadline) {
        std::memcpy(buf.data(), chunk.data(), chunk.size());
        buf[chunk.size()] = '\0';
        const auto start = Clock::now();
        kept = filter(buf.data(), chunk.size());
        spent += Clock::now() - start;
        ++iterations;
    }
    const double seconds = std::chrono::duration<double>(spent).count();
    return {double(chunk.size()) * double(iterations) / seconds / 1e6, kept};
}

// The straightforward way for comparison: every line copied into a line
// buffer, searched there, appended to a fresh output area, copied back.
size_t FilterLineByLine(char *chunk, size_t length, const QByteArray &filterText, int count)
{
    // Only whole input lines are copied out, so the output never outgrows the input.
    std::vector<char> out(length + 1, '\0');
    std::vector<char> lineBuf(length + 1);
    const std::string_view needle(filterText.constData(), size_t(filterText.size()));
    size_t outLength = 0;
    const char *cursor = chunk;
    const char *end = chunk + length;
    bool context = false;
    int kept = 0;
    while (cursor != nullptr) {
        const std::string_view line = NextLine(cursor, end);
        std::memcpy(lineBuf.data(), line.data(), line.size());
        const std::string_view copy(lineBuf.data(), line.size());
        // The line end is cut off before searching, so the needle is sought in the line's text
        // only.
        const std::string_view content = copy.substr(0, copy.find('\n'));
        // After a match with a nonzero count, the next count lines are kept unsearched and
        // unconditionally: count 2 keeps the match plus two lines, and a match among those does
        // not restart the count. With -1, ++kept never reaches the count, so every line after the
        // first match is kept.
        if (context) {
            std::memcpy(out.data() + outLength, copy.data(), copy.size());
            outLength += copy.size();
            if (++kept == count) {
                context = false;
                kept = 0;
            }
        } else if (content.find(needle) != std::string_view::npos) {
            std::memcpy(out.data() + outLength, copy.data(), copy.size());
            outLength += copy.size();
            context = count != 0;
        }
    }
    // Writes back the full length: the kept lines, then the zeros left in out, so the returned
    // length marks where kept text ends.
    std::memcpy(chunk, out.data(), length);
    return outLength;
}

} // namespace

int main()
{
#ifndef NDEBUG
    std::printf("note: assertions on; build in Release for comparable figures\n");
#endif
    const std::string chunk = bench::LogText(kChunkSize);
    std::printf("chunk: %zu bytes of log lines\n\n", chunk.size());
    std::printf("%-30s %6s %12s %12s %10s\n", "filter", "count", "MB/s", "line-by-line", "kept bytes");

    struct Case
    {
        const char *label;
        QByteArray text;
        int count;
    };
    // Count 0 keeps matching lines only. An empty needle is found in every line, so empty filter
    // text keeps everything in the line-by-line version.
    const Case cases[] = {
        {"ERROR (about 1 line in 50)", "ERROR", 0},
        {"ERROR", "ERROR", 2},
        {"ERROR", "ERROR", 20},
        {"ERROR", "ERROR", -1},
        {"INFO (most lines)", "INFO", 0},
        {"worker-3 (1 line in 8)", "worker-3", 1},
        {"no match", "FATAL", 0},
        {"timestamp (common first byte)", "07:45:", 0},
        {"timed out (common first byte)", "timed out", 0},
        {"empty filter text", "", 0},
        {"Korean, CP949", EncodeCp949(QStringLiteral("로그인")).value_or("?"), 0},
    };
    for (const Case &c : cases) {
        const Result fast = Run(chunk, [&](char *buf, size_t length) { return FilterLines(buf, length, c.text, c.count); });
        const Result slow = Run(chunk, [&](char *buf, size_t length) { return FilterLineByLine(buf, length, c.text, c.count); });
        // Both filters run over the same chunk, and a difference in kept bytes is flagged beside
        // the figures.
        std::printf("%-30s %6d %12.0f %12.0f %10zu%s\n", c.label, c.count, fast.mbPerSecond, slow.mbPerSecond,
                    fast.keptBytes, fast.keptBytes == slow.keptBytes ? "" : "  (results differ!)");
    }

    // The view encodes the filter text once per chunk.
    const auto start = Clock::now();
    long calls = 0;
    size_t total = 0;
    while (Clock::now() - start < std::chrono::milliseconds(250)) {
        // A failed encoding adds 0 bytes, lowering the average printed below.
        total += size_t(EncodeCp949(QStringLiteral("오류 ERROR")).value_or(QByteArray()).size());
        ++calls;
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / double(calls);
    std::printf("\nEncodeCp949 of a short text: %.2f us per call (%zu bytes)\n", us, total / size_t(calls));
    return 0;
}
