#pragma once

#include <cerrno>
#include <iconv.h>

// One iconv conversion, closed when it goes.
class CIconv
{
public:
    // to and from are iconv encoding names ("UTF-8", "CP949").
    CIconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~CIconv()
    {
        if (IsOpen())
            iconv_close(m_cd);
    }
    CIconv(const CIconv &) = delete;
    CIconv &operator=(const CIconv &) = delete;

    // False when the system cannot convert between the two encodings.
    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }
    // Back to the initial state: a partial sequence of an earlier call is dropped.
    void Reset()
    {
        if (IsOpen())
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }

private:
    iconv_t m_cd;
};

// glibc's CP949 converter reports some invalid double-byte sequences (A2 E8)
// with the input already past them; for others it stops at their first byte.
// After an EILSEQ that left the input at `at`, having started at `begin`:
// whether the two bytes before `at` are such a sequence, already stepped over.
inline bool SteppedOverInvalidPair(iconv_t cd, const char *begin, const char *at)
{
    if (at - begin < 2)
        return false;
    char pair[2] = {at[-2], at[-1]};
    char *in = pair;
    size_t inLeft = sizeof pair;
    char out[16];
    char *dst = out;
    size_t outLeft = sizeof out;
    const bool stepped = iconv(cd, &in, &inLeft, &dst, &outLeft) == size_t(-1) && errno == EILSEQ && inLeft == 0;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return stepped;
}
