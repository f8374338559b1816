#pragma once

#include <QByteArray>

#include <cstddef>
#include <string_view>

// The line of a chunk [cursor, end) that starts at cursor, up to and including
// its line feed; cursor moves behind it. When no line feed follows, the line is
// the rest of the chunk and cursor becomes null. A chunk that ends with a line
// feed therefore has an empty last line, and every chunk, even an empty one,
// has at least one line: `while (cursor) NextLine(cursor, end);` visits them all.
std::string_view NextLine(const char *&cursor, const char *end);

// Cuts chunk[0, length) down, in place, to the lines that contain filterText and
// the count lines that follow each of them; returns the new length.
//
// - A line is matched on its raw bytes up to, not including, its line feed (a
//   carriage return before it counts as content), case-sensitively. Zero bytes
//   are ordinary bytes. The empty filter text is in every line; a text that
//   holds a line feed is in none.
// - Kept lines keep their line feed; a last line without one stays without.
// - Lines kept after a match are not tested, so a match among them does not
//   lengthen the context; the context ends with the chunk. A negative count
//   keeps everything after the first match.
// - The chunk is judged on its own: a line cut by the end of one chunk is
//   judged in two halves, one per call.
//
// When the chunk shrinks, a zero byte follows the kept lines. No allocation.
size_t FilterLines(char *chunk, size_t length, const QByteArray &filterText, int count);
