#pragma once

#include "tailview/iconvhandle.h"

#include <QByteArray>

#include <optional>
#include <utility>

// Turns the bytes of a followed file, chunk by chunk, into UTF-8 for the
// display. A character that the end of a chunk cut in two is held back and
// completed by the next chunk; a byte that is not valid in the encoding comes
// out as U+FFFD, so nothing read is lost silently. Zero bytes pass through.
class CTextDecoder
{
public:
    // encoding is an iconv name such as "CP949"; "UTF-8" is checked here
    // (overlong forms, surrogates and code points beyond U+10FFFF are invalid).
    // "auto" reads each line by itself: as UTF-8 where the line is valid
    // UTF-8, as CP949 otherwise (CP949 text with Hangul is never valid UTF-8).
    // A line cut by the end of a chunk is read as far as it goes; a
    // character that may continue is held back.
    explicit CTextDecoder(const char *encoding);

    // False when the system cannot convert from the encoding; bytes then
    // pass through unchanged.
    bool IsValid() const;

    // Converts length bytes, preceded by what the previous call held back.
    QByteArray Decode(const char *data, qsizetype length);
    // Forgets a held-back partial character (the display starts afresh).
    void Reset();
    // Bytes held back for the next chunk.
    qsizetype Pending() const { return m_carry.size(); }
    // What stands behind each U+FFFD that Decode wrote since the last call,
    // in order, one record of kReplacementRecord bytes each: the number of
    // file bytes it replaces (1 or 2; 0 when the file itself holds U+FFFD),
    // then those bytes. Taking them empties the list.
    static constexpr qsizetype kReplacementRecord = 3;
    QByteArray TakeReplacements() { return std::exchange(m_replacements, QByteArray()); }

    // The encodings "auto" found in lines that are not ASCII alone since it
    // was made (always none for a fixed encoding).
    enum Found : unsigned { FoundNone = 0, FoundUtf8 = 1, FoundCp949 = 2 };
    unsigned FoundEncodings() const { return m_nFound; }

private:
    QByteArray DecodeUtf8(const char *data, qsizetype length);
    QByteArray DecodePerLine(const char *data, qsizetype length);

    std::optional<CIconv> m_iconv; // none for UTF-8
    bool m_bUtf8 = false;
    bool m_bPerLine = false; // "auto"
    bool m_bAsciiAsIs = false; // bytes below 0x80 are the same characters in UTF-8
    unsigned m_nFound = FoundNone;
    QByteArray m_carry;
    QByteArray m_replacements;
};

// The length of the UTF-8 sequence that starts at data (1 to 4), 0 when the
// bytes there are no valid sequence, -1 when they are the valid start of one
// that the end of the data cuts.
int Utf8SequenceLength(const unsigned char *data, qsizetype length);

// Whether the tail of a file reads as UTF-8: valid throughout, with at least
// one multi-byte character. Continuation bytes at the start (a character
// the tail was cut from) and a character cut by the end are not held against it.
bool LooksLikeUtf8(const char *data, qsizetype length);

// The UTF-8 byte-order mark's length at the start of data (3), or 0.
int Utf8BomLength(const char *data, qsizetype length);
