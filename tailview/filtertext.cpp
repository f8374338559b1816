#include "tailview/filtertext.h"

#include "tailview/iconvhandle.h"

std::optional<QByteArray> EncodeCp949(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();

    // toUtf8() would put a stand-in character for a lone surrogate, and the
    // filter would then look for that character.
    if (!text.isValidUtf16())
        return std::nullopt;

    // Not "EUC-KR": it loses the lead byte of characters outside KS X 1001.
    CIconv cd("CP949", "UTF-8");
    if (!cd.IsOpen())
        return std::nullopt;

    QByteArray utf8 = text.toUtf8();
    QByteArray out(2 * utf8.size(), Qt::Uninitialized);
    char *in = utf8.data();
    size_t inLeft = static_cast<size_t>(utf8.size());
    char *outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    // A nonzero count means a character was approximated: the text would then
    // match lines that do not hold it.
    if (iconv(cd.Get(), &in, &inLeft, &outPtr, &outLeft) != 0)
        return std::nullopt;
    out.truncate(static_cast<qsizetype>(outPtr - out.data()));
    return out;
}

std::optional<QByteArray> EncodeFilterText(const QString &text, bool utf8)
{
    if (!utf8)
        return EncodeCp949(text);
    if (!text.isValidUtf16())
        return std::nullopt;
    return text.toUtf8();
}
