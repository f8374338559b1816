// Throughput of the decoder over one read's worth of log lines, for CP949 and
// UTF-8 files: plain ASCII, the usual mix with some Korean lines, mostly
// Korean, and a chunk full of bytes that are not valid in the file's encoding.

#include "tailview/textdecoder.h"

#include "benchsupport.h"

#include <cstdio>
#include <vector>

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
        const char *encoding;
        const char *label;
        std::string chunk;
    };
    std::vector<Case> cases = {
        {"CP949", "ASCII log lines", ascii},
        {"CP949", "log lines, 1 in 5 Korean", LogText(kChunkSize)},
        {"CP949", "Korean text", Repeat("\xb7\xce\xb1\xd7\xc0\xce \xbc\xba\xb0\xf8 \xbb\xe7\xbf\xeb\xc0\xda\n")},
        {"CP949", "bytes that are not CP949", Repeat("\xff\x80\xff abc ")},
    };
    // The same texts as a UTF-8 file holds them: the CP949 cases decoded, cut
    // to one read (a character cut at the end is carried, as in a real read).
    for (size_t i = 0; i < 3; ++i) {
        CTextDecoder toUtf8("CP949");
        const QByteArray utf8 = toUtf8.Decode(cases[i].chunk.data(), qsizetype(cases[i].chunk.size()));
        cases.push_back({"UTF-8", cases[i].label, Repeat(utf8.toStdString())});
    }
    cases.push_back({"UTF-8", "bytes that are not UTF-8", Repeat("\xff\x80\xc3 abc ")});
    std::printf("%-7s %-30s %10s %12s\n", "file", "chunk (50,000 bytes)", "MB/s", "UTF-8 bytes");
    for (const Case &c : cases) {
        CTextDecoder decoder(c.encoding);
        size_t out = 0;
        const double rate = MbPerSecond(decoder, c.chunk, out);
        std::printf("%-7s %-30s %10.0f %12zu\n", c.encoding, c.label, rate, out);
    }
    return 0;
}
