// Any bytes of a file name come back unchanged from their path form, the
// shown form never holds an escaped byte, and valid UTF-8 is plain text.
#include "platform/pathname.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = PathFromBytes(bytes);
    if (PathToBytes(path) != bytes)
        std::abort();
    if (PathHasEscapedBytes(PathForDisplay(path)))
        std::abort();
    const QString utf8 = QString::fromUtf8(bytes);
    if (!PathHasEscapedBytes(path) && path != utf8)
        std::abort();
    // Any string at all turns into bytes without crashing, and back into a
    // string that names the same bytes.
    const QString any = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    const QByteArray anyBytes = PathToBytes(any);
    if (PathToBytes(PathFromBytes(anyBytes)) != anyBytes)
        std::abort();
    return 0;
}
