#pragma once

#include <QByteArray>

// Turns the bytes of a followed file, chunk by chunk, into UTF-8 for the
// display. A character that the end of a chunk cut in two is held back and
// completed by the next chunk; a byte that is not valid in the encoding comes
// out as U+FFFD, so nothing read is lost silently. Zero bytes pass through.
class CTextDecoder
{
public:
    // encoding is an iconv name such as "CP949".
    explicit CTextDecoder(const char *encoding);
    ~CTextDecoder();
    CTextDecoder(const CTextDecoder &) = delete;
    CTextDecoder &operator=(const CTextDecoder &) = delete;

    // False when the system cannot convert from the encoding; bytes then
    // pass through unchanged.
    bool IsValid() const;

    // Converts length bytes, preceded by what the previous call held back.
    QByteArray Decode(const char *data, qsizetype length);
    // Forgets a held-back partial character (the display starts afresh).
    void Reset();
    // Bytes held back for the next chunk.
    qsizetype Pending() const { return m_carry.size(); }

private:
    void *m_cd; // iconv_t
    QByteArray m_carry;
};
