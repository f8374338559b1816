#include "tailview/textdecoder.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

iconv_t Handle(void *cd)
{
    return static_cast<iconv_t>(cd);
}

// Runs iconv over the whole input; onInvalid steps over an unconvertible
// sequence and says what it becomes. growth is the most output bytes one input
// byte can give. Returns the bytes left
// at the end because they form an incomplete sequence.
template <typename OnInvalid>
QByteArray Convert(iconv_t cd, const char *data, size_t length, size_t growth, QByteArray &out,
                   OnInvalid onInvalid)
{
    char *in = const_cast<char *>(data);
    size_t inLeft = length;
    out.resize(qsizetype(length * growth + 8));
    char *dst = out.data();
    size_t outLeft = size_t(out.size());
    const auto reserve = [&](size_t extra) {
        const qsizetype used = dst - out.data();
        out.resize(out.size() + qsizetype(extra) + 16);
        dst = out.data() + used;
        outLeft = size_t(out.size() - used);
    };
    QByteArray rest;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG) {
            reserve(inLeft * growth);
        } else if (errno == EINVAL) {
            rest = QByteArray(in, qsizetype(inLeft));
            break;
        } else {
            const QByteArray mark = onInvalid(in, inLeft);
            if (outLeft < size_t(mark.size()))
                reserve(size_t(mark.size()));
            memcpy(dst, mark.constData(), size_t(mark.size()));
            dst += mark.size();
            outLeft -= size_t(mark.size());
        }
    }
    out.resize(dst - out.data());
    return rest;
}

} // namespace

CTextDecoder::CTextDecoder(const char *encoding) : m_cd(iconv_open("UTF-8", encoding)) {}

CTextDecoder::~CTextDecoder()
{
    if (IsValid())
        iconv_close(Handle(m_cd));
}

bool CTextDecoder::IsValid() const
{
    return Handle(m_cd) != kNoConverter;
}

void CTextDecoder::Reset()
{
    m_carry.clear();
    if (IsValid())
        iconv(Handle(m_cd), nullptr, nullptr, nullptr, nullptr);
}

QByteArray CTextDecoder::Decode(const char *data, qsizetype length)
{
    if (!data || length < 0)
        length = 0;
    QByteArray joined;
    if (!m_carry.isEmpty()) {
        joined = m_carry;
        joined.append(data, length);
        data = joined.constData();
        length = joined.size();
        m_carry.clear();
    }
    if (!IsValid())
        return QByteArray(data, length);
    QByteArray out;
    // A double-byte character becomes at most three bytes, and so does a
    // single invalid byte (U+FFFD).
    m_carry = Convert(Handle(m_cd), data, size_t(length), 3, out, [](char *&in, size_t &inLeft) {
        ++in;
        --inLeft;
        return QByteArrayLiteral("\xEF\xBF\xBD");
    });
    return out;
}
