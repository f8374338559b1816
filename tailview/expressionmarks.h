#pragma once

#include <QByteArrayView>
#include <QList>
#include <QRegularExpression>
#include <QStringView>

// Where a regular expression matches in UTF-8 text, line by line, as the line
// filter matches it: on each line's decoded text without its line end (and a
// carriage return before it). Ranges are byte offsets into the text, in order;
// empty matches are left out.
struct CByteRange
{
    qsizetype nStart = 0;
    qsizetype nLength = 0;
    bool operator==(const CByteRange &) const = default;
};
QList<CByteRange> ExpressionMatches(const QRegularExpression &expression, QByteArrayView utf8);

// The UTF-8 bytes of text, as the decoder gave it (a lone surrogate counts as
// the three bytes of its replacement character).
qsizetype Utf8Length(QStringView text);
