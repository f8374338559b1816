#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The filter text as the bytes it has in a followed file, which is CP949
// (the display decodes it from CP949 too), so that a Korean filter text finds
// Korean lines.
//
// No value when a character of the text has no CP949 form (an emoji, "é") or
// the text is not valid UTF-16. No line of the file can contain such a text,
// so the caller must treat it as a filter that keeps nothing; dropping or
// replacing the character instead would make the filter keep lines that do
// not hold the text. An empty text gives an empty array.
std::optional<QByteArray> EncodeCp949(const QString &text);

// The filter text as the bytes it has in a file of the given encoding: CP949
// as above, or UTF-8 (no value only for text that is not valid UTF-16).
std::optional<QByteArray> EncodeFilterText(const QString &text, bool utf8);
