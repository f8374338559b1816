#pragma once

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
