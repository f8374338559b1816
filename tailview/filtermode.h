#pragma once

#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

// How the filter text selects lines; stored as the number.
enum class FilterMode { Contains = 0, Regex = 1, NotContains = 2 };

// How a file's lines are read: all CP949, all UTF-8, or each line by itself
// (UTF-8 where the line is valid UTF-8, CP949 otherwise).
enum class LineEncoding { Cp949, Utf8, PerLine };

// A stored mode; anything unknown reads as Contains.
FilterMode FilterModeFromStored(int stored);

// FilterLines with any test of a line: keeps the lines for which keep(line)
// holds (line without its line feed) and the count lines after each, with the
// same rules for context, kept line feeds and the zero byte behind.
size_t FilterLinesIf(char *chunk, size_t length, const std::function<bool(std::string_view)> &keep, int count);

// The decoded text of one line of a CP949 file: invalid or cut bytes become
// U+FFFD; a carriage return before the line end is dropped.
QString DecodeCp949Line(std::string_view line);

// The line filter as the filter bar sets it: a mode and a text, prepared once
// and applied to chunk after chunk.
//
// - Contains: FilterLines on the text's CP949 bytes; a text that CP949 cannot
//   hold is in no line, so nothing is kept.
// - Regex: the expression is matched, case-sensitively, on each line's decoded
//   text. An expression that does not compile keeps every line.
// - NotContains: the lines that do not hold the text; the count keeps nothing
//   extra. A text CP949 cannot hold is in no line: every line is kept.
// In every mode the empty text keeps every line, and a chunk is judged on its
// own (the context ends with it).
class CLineFilter
{
public:
    // encoding: how the file's lines are read (the text's bytes and the
    // decoded lines follow it; read line by line, a line holds the text in
    // either encoding).
    CLineFilter(FilterMode mode, const QString &text, LineEncoding encoding = LineEncoding::Cp949);

    FilterMode Mode() const { return m_mode; }
    const QString &Text() const { return m_strText; }
    LineEncoding Encoding() const { return m_encoding; }
    // Why the filter keeps every line although it was meant to select some
    // (an expression that does not compile); empty otherwise.
    const QString &ErrorText() const { return m_error.strReason; }

    // Cuts chunk[0, length) down in place; returns the new length.
    size_t Apply(char *chunk, size_t length, int count) const;

    // Why text does not compile as a filter expression, as Qt words it (in
    // the language of the translations the program loaded), and the offset in
    // text (UTF-16 units) where that was found; an empty reason when it compiles.
    struct ExpressionProblem
    {
        QString strReason;
        qsizetype nOffset = -1;
    };
    static ExpressionProblem ExpressionError(const QString &text);

private:
    FilterMode m_mode;
    // Whether line holds the text in one of its encodings.
    bool Holds(std::string_view line) const;
    QString DecodeLine(std::string_view line) const;

    QString m_strText;
    LineEncoding m_encoding = LineEncoding::Cp949;
    std::optional<QByteArray> m_bytes; // the text in the file's encoding (per line: CP949)
    QByteArray m_utf8;                 // per line, and not ASCII: its UTF-8 bytes
    QRegularExpression m_regex;
    ExpressionProblem m_error;
};
