// CP949 decoded in chunks, cut at any points, gives exactly what decoding
// it in one piece gives: a character cut in two is carried to the next chunk.
#include "tailview/textdecoder.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned step = 1 + data[0] % 7; // cut every `step` bytes
    const char *text = reinterpret_cast<const char *>(data + 1);
    const qsizetype length = qsizetype(size - 1);

    CTextDecoder whole("CP949");
    if (!whole.IsValid())
        std::abort();
    const QByteArray expected = whole.Decode(text, length);

    CTextDecoder chunked("CP949");
    QByteArray got;
    for (qsizetype at = 0; at < length; at += step)
        got += chunked.Decode(text + at, std::min<qsizetype>(step, length - at));
    if (chunked.Pending() != whole.Pending() || got != expected)
        std::abort();
    // The output is UTF-8 the display can take.
    if (QString::fromUtf8(expected).toUtf8() != expected)
        std::abort();
    return 0;
}
