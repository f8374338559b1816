#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Breaks over-long lines of UTF-8 text into display lines of at most about
// `limit` bytes, and the display lines that continue one of at most about
// `continuedLimit` bytes, so that laying out one line never costs more than
// laying out that many bytes. A break goes only before the first byte of a
// character and never between a carriage return and what follows it.
//
// lineBytes and continued carry the length of the text's unfinished last
// display line, and whether it continues a broken line, from one call to the
// next (0 and false for a new text). Returns the text with a line feed
// inserted at each break; breaks receives, for each one, the offset in the
// result at which the continued line begins.
QByteArray BreakLongLines(const QByteArray &utf8, qsizetype limit, qsizetype continuedLimit, qsizetype &lineBytes,
                          bool &continued, QList<qsizetype> &breaks);

// The inverse for one stretch of display text that starts at display
// position `from`: removes the line feeds that BreakLongLines inserted, given
// the display positions at which the continued lines begin.
QByteArray JoinBrokenLines(const QByteArray &text, qsizetype from, const QList<qsizetype> &continuationStarts);

// How many lines to take from the top of a display of lineCount lines so
// that at most cap lines of text stay; the empty line behind a final line
// feed does not count. 0 for a cap of 0 (no cap).
qsizetype LinesOverCap(qsizetype lineCount, bool endsWithLineFeed, qsizetype cap);

// Where to cut the front of pending text [from, end) that holds lineFeeds line
// feeds so that its last cap lines stay; from when nothing needs to go.
qsizetype CutForCap(const QByteArray &text, qsizetype from, qsizetype lineFeeds, qsizetype cap);

// How many line feeds text holds; a word at a time, several times faster than
// a byte at a time over a large text.
qsizetype CountLineFeeds(QByteArrayView text);
