// The line filter against a plain model of its contract: the lines that
// contain the text, and count lines after each (not tested themselves).
#include "tailview/linefilter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the expected output by cutting chunk after each '\n' and keeping that newline with its
// line; the piece after the last '\n' has none and may be empty. For chunk "a\nxb\nc", text "x"
// and count 1, "xb\n" matches and "c" follows, giving "xb\nc".
std::string Model(const std::string &chunk, const std::string &text, int count)
{
    std::string out;
    long context = 0; // lines still to keep after a match; -1 for all
    size_t at = 0;
    for (;;) {
        const size_t feed = chunk.find('\n', at);
        const std::string line = chunk.substr(at, feed == std::string::npos ? std::string::npos : feed + 1 - at);
        const std::string content = feed == std::string::npos ? line : line.substr(0, line.size() - 1);
        // The count lines after a match are kept without being searched, so a match among them
        // does not extend the run.
        if (context != 0) {
            out += line;
            if (context > 0)
                --context;
        } else if (text.find('\n') == std::string::npos && content.find(text) != std::string::npos) {
            out += line;
            context = count < 0 ? -1 : count;
        }
        if (feed == std::string::npos)
            break;
        at = feed + 1;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // Gives -4 to 4; a first byte of 0xFF gives -1, which keeps everything after the first match.
    const int count = int(int8_t(data[0])) % 5;
    const size_t textLength = std::min<size_t>(data[1] % 8, size - 2);
    const std::string text(reinterpret_cast<const char *>(data + 2), textLength);
    const std::string chunk(reinterpret_cast<const char *>(data + 2 + textLength), size - 2 - textLength);

    std::vector<char> buffer(chunk.begin(), chunk.end());
    // The extra NUL keeps buffer[length] readable, and FilterLines works in place on buffer.
    buffer.push_back('\0');
    const size_t length = FilterLines(buffer.data(), chunk.size(), QByteArray::fromStdString(text), count);
    if (length > chunk.size())
        std::abort();
    if (std::string(buffer.data(), length) != Model(chunk, text, count))
        std::abort();
    // After the kept text, the filter must end the buffer with a NUL.
    if (length < chunk.size() && buffer[length] != '\0')
        std::abort();
    return 0;
}
