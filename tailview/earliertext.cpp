/*
 * Turns file bytes read above the display into pieces ready to go in at its top. Make records the
 * piece's file offsets, line-feed count and anchor from the raw bytes, drops a leading UTF-8
 * byte-order mark, runs the line filter in place, and hands the kept bytes to Show to be decoded
 * and have over-long lines broken. ContextAfter finds the lines below a piece that a kept line
 * near its end would pull in as context. It replays the filter over the bytes that follow, one
 * line at a time, through Keeps. The CLineFilter is built once in the constructor, and Keeps is
 * only reached once ContextCount has found it.
 */
#include "tailview/earliertext.h"

#include "tailview/displayfeed.h"
#include "tailview/linefilter.h"
#include "tailview/longlines.h"
#include "tailview/textdecoder.h"

qsizetype FirstLineStart(QByteArrayView bytes, qint64 from)
{
    // At the file's start every byte begins a line; elsewhere the bytes up to the first line feed
    // belong to a line that began earlier, so for "ab\ncd\n" read from 100 the result is 3.
    if (from <= 0)
        return 0;
    const qsizetype lf = bytes.indexOf('\n');
    return lf < 0 ? -1 : lf + 1;
}

CEarlierText::CEarlierText(const QByteArray &encoding, LineEncoding lineEncoding,
                           const std::optional<EarlierFilter> &filter)
    : m_encoding(encoding), m_lineEncoding(lineEncoding), m_filter(filter)
{
    // The filter is built once here and reused for every piece and every Keeps call.
    if (m_filter)
        m_pFilter = std::make_unique<CLineFilter>(m_filter->mode, m_filter->text, m_lineEncoding);
}

CEarlierText::~CEarlierText() = default;

EarlierPiece CEarlierText::Make(QByteArray raw, qint64 from)
{
    EarlierPiece piece;
    piece.from = from;
    // to, fileLineFeeds and anchor all come from the unfiltered bytes, so they describe the file
    // itself, not what the filter keeps.
    piece.to = from + raw.size();
    piece.fileLineFeeds = CountLineFeeds(raw);
    piece.anchor = raw.left(EarlierPiece::kAnchorBytes);
    qsizetype skip = 0;
    // A byte-order mark can only sit at offset 0, and it is not looked for when the file is read
    // as CP949.
    if (from == 0 && m_lineEncoding != LineEncoding::Cp949)
        skip = Utf8BomLength(raw.constData(), raw.size());
    char *text = raw.data() + skip;
    qsizetype length = raw.size() - skip;
    // Apply compacts the kept lines to the front of text in place and returns their length.
    if (m_pFilter)
        length = qsizetype(m_pFilter->Apply(text, size_t(length), m_filter->count));
    // Truncating before removing keeps the offsets right: with skip 3 and 10 kept bytes,
    // truncating to 13 and then removing 3 leaves exactly the 10 kept bytes.
    raw.truncate(skip + length);
    raw.remove(0, skip);
    Show(std::move(raw), piece.shown, piece.breaks);
    // The breaks inserted by BreakLongLines are counted as line feeds in shown, so they are
    // subtracted: 5 line feeds with 2 breaks gives 3.
    piece.lineFeeds = CountLineFeeds(piece.shown) - piece.breaks.size();
    return piece;
}

void CEarlierText::Show(QByteArray bytes, QByteArray &shown, QList<qsizetype> &breaks) const
{
    // A piece starts at a line start: nothing is carried over from another.
    CTextDecoder decoder(m_encoding.constData());
    // A fresh decoder and a zero line length with no continuation are used because each piece
    // starts at a line start.
    const QByteArray utf8 = decoder.Decode(bytes.constData(), bytes.size());
    qsizetype lineBytes = 0;
    bool continued = false;
    shown = BreakLongLines(utf8, CDisplayFeed::kMaxLineBytes, CDisplayFeed::kContinuedLineBytes, lineBytes, continued,
                           breaks);
}

int CEarlierText::ContextCount() const
{
    // NotContains has no context, and a negative count is clamped to 0 here, so either way
    // ContextAfter returns nothing.
    if (!m_pFilter || m_filter->mode == FilterMode::NotContains)
        return 0; // keeps nothing extra
    return std::max(0, m_filter->count);
}

bool CEarlierText::Keeps(QByteArrayView line) const
{
    // The bytes are copied because Apply rewrites them in place; the added line feed makes the
    // filter see one whole line.
    QByteArray copy = line.toByteArray();
    if (!copy.endsWith('\n'))
        copy.append('\n');
    // With no context, a result above 0 means the filter kept the line.
    return m_pFilter->Apply(copy.data(), size_t(copy.size()), 0) > 0;
}

namespace {

// The complete lines of text, each with its line feed.
QList<QByteArrayView> WholeLines(QByteArrayView text, qsizetype max = -1)
{
    QList<QByteArrayView> lines;
    qsizetype at = 0;
    // A trailing part without a line feed is never returned, and max caps how many lines are
    // collected.
    while (at < text.size() && (max < 0 || lines.size() < max)) {
        const qsizetype lf = text.indexOf('\n', at);
        if (lf < 0)
            break;
        lines.append(text.sliced(at, lf + 1 - at));
        at = lf + 1;
    }
    return lines;
}

} // namespace

QList<EarlierExtra> CEarlierText::ContextAfter(QByteArrayView pieceEnd, QByteArrayView head,
                                               QByteArrayView after) const
{
    const int count = ContextCount();
    if (count <= 0)
        return {};
    // How far the context of the piece's last kept line reaches below it.
    int reach = 0;
    qsizetype end = pieceEnd.size();
    for (int back = 0; back < count && end > 0; ++back) {
        // Searching before the line's own final byte skips its line feed; -1 means the line starts
        // at pieceEnd's first byte.
        const qsizetype lf = end >= 2 ? pieceEnd.first(end - 1).lastIndexOf('\n') : -1;
        const QByteArrayView line = pieceEnd.sliced(lf + 1, end - lf - 1);
        if (Keeps(line)) {
            reach = count - back;
            break;
        }
        if (lf < 0)
            break;
        end = lf + 1;
    }
    if (reach == 0)
        return {};
    // Which of those lines the display shows: the filter ran from head on.
    const QList<QByteArrayView> lines = WholeLines(after, reach);
    QList<bool> shown;
    int context = 0;
    const auto judge = [&](QByteArrayView line) {
        if (context > 0) {
            --context;
            return true;
        }
        if (Keeps(line)) {
            context = count;
            return true;
        }
        return false;
    };
    for (const QByteArrayView line : WholeLines(head))
        judge(line);
    for (const QByteArrayView line : lines)
        shown.append(judge(line));
    QList<EarlierExtra> extras;
    qint64 before = 0;
    // before counts every earlier reached line, shown or not, so shownBefore is the line's index
    // among them.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!shown.at(i)) {
            EarlierExtra extra;
            extra.shownBefore = before;
            Show(lines.at(i).toByteArray(), extra.shown, extra.breaks);
            extras.append(std::move(extra));
        }
        ++before;
    }
    return extras;
}
