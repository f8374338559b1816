// Throughput of the CP949 to UTF-8 decoder over one read's worth of log lines:
// plain ASCII, the usual mix with some Korean lines, mostly Korean, and a chunk
// full of bytes that are not CP949.

#include "tailview/textdecoder.h"

#include "benchsupport.h"

#include <cstdio>

using namespace bench;

namespace {

constexpr size_t kChunkSize = 50000; // the default read size

double MbPerSecond(CTextDecoder &decoder, const std::string &chunk, size_t &outBytes)
{
    long iterations = 0;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(300);
    while (Clock::now() < deadline) {
        outBytes = size_t(decoder.Decode(chunk.data(), qsizetype(chunk.size())).size());
        ++iterations;
    }
    const double seconds = Ms(Clock::now() - start) / 1000.0;
    return double(chunk.size()) * double(iterations) / seconds / 1e6;
}

std::string Repeat(const std::string &unit)
{
    std::string s;
    while (s.size() < kChunkSize)
        s += unit;
    s.resize(kChunkSize);
    return s;
}

} // namespace

int main()
{
#ifndef NDEBUG
    std::printf("note: assertions on; build in Release for comparable figures\n");
#endif
    std::string ascii = LogText(kChunkSize);
    for (char &c : ascii)
        if (static_cast<unsigned char>(c) >= 0x80)
            c = '?';
    struct Case
    {
        const char *label;
        std::string chunk;
    };
    const Case cases[] = {
        {"ASCII log lines", ascii},
        {"log lines, 1 in 5 Korean", LogText(kChunkSize)},
        {"Korean text", Repeat("\xb7\xce\xb1\xd7\xc0\xce \xbc\xba\xb0\xf8 \xbb\xe7\xbf\xeb\xc0\xda\n")},
        {"bytes that are not CP949", Repeat("\xff\x80\xff abc ")},
    };
    std::printf("%-30s %10s %12s\n", "chunk (50,000 bytes)", "MB/s", "UTF-8 bytes");
    for (const Case &c : cases) {
        CTextDecoder decoder("CP949");
        size_t out = 0;
        const double rate = MbPerSecond(decoder, c.chunk, out);
        std::printf("%-30s %10.0f %12zu\n", c.label, rate, out);
    }
    return 0;
}
