#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

// The text of the profile's INI file and back, in the form QSettings' own INI
// format writes (so that files written before, and tools that read them with
// QSettings, keep working), with these differences when reading:
//   - ';' starts a comment only at the start of a line. Inside a value it is
//     part of the value, so a hand-written "Rule1=text;0;line;#00FF00;ERROR"
//     reads as it stands (QSettings would read "text").
//   - ',' outside quotes is part of the value: "a, b" reads as "a, b", not as
//     a list.
//   - A line ends at its line break, quoted or not.
//   - A line longer than kMaxLineLength, and whatever lies beyond
//     kMaxReadSize, is skipped (Stats says so); the rest is read.
//   - A value in a form that only another program writes ("@Variant(...)",
//     "@Rect(...)" and the like) is kept as a CIniRawValue: it reads as no
//     value, and is written back exactly as it was read.
// Keys in the map are "section/name" as QSettings would give them (the
// section before the first '/'); a key without '/' belongs to [General].
namespace IniCodec {

// Far more than any line the program writes (a value name of 16,383 Korean
// characters and a value of 32,767 characters, both escaped); a longer line
// can only come from elsewhere.
constexpr qsizetype kMaxLineLength = 512 * 1024;
// Far more than any profile the program writes (every stored list is bounded);
// read in well under a tenth of a second.
constexpr qsizetype kMaxReadSize = 4 * 1024 * 1024;

using Map = QMap<QString, QVariant>;

struct Stats
{
    int nLongLines = 0;    // lines skipped for their length
    bool bCutShort = false; // the text went on past kMaxReadSize
};

// Reads at most kMaxReadSize bytes of data.
Map Read(QByteArrayView data, Stats *stats = nullptr);
QByteArray Write(const Map &map);

// A value as one line of the file would hold it (without "name=").
QByteArray ValueText(const QVariant &value);

} // namespace IniCodec

// A stored value the reader did not understand, kept as its file text.
struct CIniRawValue
{
    QByteArray text;
    bool operator==(const CIniRawValue &) const = default;
};
Q_DECLARE_METATYPE(CIniRawValue)
