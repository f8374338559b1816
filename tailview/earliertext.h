#pragma once

#include "tailview/filtermode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class CLineFilter;
class CTextDecoder;

// Where the first whole line of bytes read from file offset `from` begins
// (bytes that end just above a line start, without their last byte):
// 0 at the start of the file, just past the first line feed elsewhere (the
// bytes before it end a line that begins further up), -1 when they hold no
// line feed. A line start is also a character start in every encoding the
// display reads: a line feed is never part of a CP949 or UTF-8 character.
qsizetype FirstLineStart(QByteArrayView bytes, qint64 from);

// How the line filter is set when earlier text is read.
struct EarlierFilter
{
    FilterMode mode = FilterMode::Contains;
    QString text;
    int count = 0; // context lines after each kept line
};

// A line below a piece of earlier text that the filter's context after the
// piece's last lines reaches, but that the display does not show: it goes in
// after shownBefore of the file's lines that the display shows from the
// piece's end on.
struct EarlierExtra
{
    qint64 shownBefore = 0;
    QByteArray shown;        // display text of the line, as in EarlierPiece
    QList<qsizetype> breaks;
};

// A stretch of the file above what the display holds, made ready to go in
// at its top: file bytes [from, to), which begin and end at line starts.
struct EarlierPiece
{
    QList<EarlierExtra> extras; // go in first
    qint64 from = 0;
    qint64 to = 0;
    QByteArray shown;        // display text: filtered, UTF-8, over-long lines broken
    QList<qsizetype> breaks; // offsets in shown where continued display lines begin
    qint64 lineFeeds = 0;    // the file's line feeds in shown (not the breaks)
    qint64 fileLineFeeds = 0; // the file's line feeds in [from, to), filtered out or not
    QByteArray anchor;        // the file's first bytes from `from` on (at most kAnchorBytes)
    static constexpr qsizetype kAnchorBytes = 64;
};

// Turns file bytes above the display into display text the way appended
// text is made: a UTF-8 byte-order mark at the file's start dropped (when
// the file is read as UTF-8 or line by line), the line filter applied to the
// bytes, the kept lines decoded, over-long lines broken. Each piece begins at
// a line start, so it is decoded and broken afresh; the filter judges each
// piece on its own, as it judges each appended chunk. Qt Core only; one
// object per thread.
class CEarlierText
{
public:
    // encoding: "CP949", "UTF-8" or "auto" as the display reads the file;
    // filter: none when the filter is off.
    CEarlierText(const QByteArray &encoding, LineEncoding lineEncoding, const std::optional<EarlierFilter> &filter);
    ~CEarlierText();

    // raw: file bytes [from, from + raw.size()), starting and ending at line
    // starts (changed in place).
    EarlierPiece Make(QByteArray raw, qint64 from);

    // The lines below a piece that the context lines after its last kept
    // lines reach, as grep -A does across the boundary, and that the display
    // does not show: the filter ran afresh from head on (the part of a line
    // the display began with, or nothing) when it took in the lines after
    // head. pieceEnd: the piece's last bytes (at least its last count lines);
    // after: the file's bytes from the piece's end on, past head (at least
    // count lines of them where the file has them).
    QList<EarlierExtra> ContextAfter(QByteArrayView pieceEnd, QByteArrayView head, QByteArrayView after) const;
    // Context lines kept after each kept line (0 without the filter).
    int ContextCount() const;

private:
    // Whether the filter keeps line (with or without its line feed) by itself.
    bool Keeps(QByteArrayView line) const;
    // The display text of whole lines.
    void Show(QByteArray utf8Source, QByteArray &shown, QList<qsizetype> &breaks) const;

    QByteArray m_encoding;
    LineEncoding m_lineEncoding;
    std::optional<EarlierFilter> m_filter;
    std::unique_ptr<CLineFilter> m_pFilter;
};
