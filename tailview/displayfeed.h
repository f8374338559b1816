#pragma once

#include "tailview/textdecoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// The text on its way into a display, without the display: the file's bytes
// decoded to UTF-8 (what the U+FFFDs stand for kept), held until the display
// takes it in slices, over-long lines broken, the lines over the cap dropped
// from what waits, and the count of line feeds that came in and went from
// the top. The display asks it what to take in next and tells it what it
// removed.
class CDisplayFeed : public QObject
{
    Q_OBJECT
public:
    // Lines longer than this many bytes (UTF-8) are broken into several
    // display lines, each continued one of at most kContinuedLineBytes (see
    // CScintillaWnd for why).
    static constexpr qsizetype kMaxLineBytes = 500;
    static constexpr qsizetype kContinuedLineBytes = 200;

    // The encoding of the bytes that come in ("CP949", "UTF-8", "auto"); a
    // change forgets a held-back partial character.
    void SetEncoding(const char *encoding);
    const QByteArray &Encoding() const { return m_encoding; }
    // With "auto": the encodings found since the last whole new text.
    unsigned FoundEncodings() const { return m_decoder->FoundEncodings(); }
    // The encoding the shown text is written back in: the one set, or with
    // "auto" CP949 when every line beyond ASCII was read as CP949, else UTF-8.
    QByteArray ShownEncoding() const;

    // At most lines lines of text are kept (0: all).
    void SetMaxLines(int lines) { m_nMaxLines = std::max(0, lines); }
    int MaxLines() const { return m_nMaxLines; }

    // A whole new text begins (a new generation, textReset): nothing waits, the
    // decoder starts afresh. The display is to be emptied next.
    void Restart();
    // The whole new text, once the display is empty: length bytes of the
    // file, all of it waiting, cut to the cap.
    void SetWholeText(const char *text, qsizetype length);
    // Everything goes (a new generation): nothing waits, nothing is kept of
    // the U+FFFDs. The decoder keeps a partial character.
    void Clear();
    // Length bytes of the file come in behind what waits; displayBytes: what
    // the display holds now (it bounds the records of U+FFFDs kept).
    void Append(const char *text, qsizetype length, qsizetype displayBytes);
    // A line of the program's own comes in on a line of its own; lastShown is
    // the display's last byte ('\n' when it is empty). A character cut by the
    // end of the text before is dropped.
    void AppendMarker(const QString &text, char lastShown);
    // Nothing waits any more (the count of lines stays).
    void DropPending();

    // Text waits to be taken in.
    bool HasPending() const { return m_nPendingFrom < m_pendingText.size(); }
    qsizetype PendingBytes() const { return m_pendingText.size() - m_nPendingFrom; }
    // The waiting text alone fills the cap: the display is to be emptied
    // before it comes in.
    bool ReplacesDisplay() const { return m_bClearBeforeFlush; }
    // The display was emptied for the waiting text: its bytes count as
    // taken from the top, and the display's last line is new.
    void NoteDisplayReplaced(qsizetype displayBytes);
    // How much of the waiting text the next slice takes with room bytes
    // left: up to the last line end within room, or room bytes when no line
    // ends there (never into a character).
    qsizetype SliceLength(qsizetype room) const;
    // Takes take bytes of the waiting text off its front.
    QByteArray TakeSlice(qsizetype take);
    // A slice as the display shows it: over-long lines broken, going on from
    // the display's last line; breaks: where the continued lines begin.
    QByteArray BreakLines(const QByteArray &utf8, QList<qsizetype> &breaks);
    // The display removed bytes holding lineFeeds of the file's line feeds
    // from its top (topTrimmed).
    void NoteTopTrimmed(qint64 bytes, qint64 lineFeeds);

    // Bytes holding lineFeeds of the file's line feeds came in at the
    // display's top: positions move down by bytes (TrimmedBytes goes down),
    // and the lines are counted anew from the new top (a new generation).
    void NotePrepended(qint64 bytes, qint64 lineFeeds);

    // See CScintillaWnd: the text's generation, the file's line feeds that
    // came in and those taken from the top, bytes taken from the top.
    quint64 Generation() const { return m_nGeneration; }
    qint64 AppendedLineFeeds() const { return m_nAppendedLineFeeds; }
    qint64 TrimmedLineFeeds() const { return m_nTrimmedLineFeeds; }
    qint64 TrimmedBytes() const { return m_nTrimmedBytes; }
    // The waiting text from PendingFrom() on (shared, not copied).
    const QByteArray &PendingText() const { return m_pendingText; }
    qsizetype PendingFrom() const { return m_nPendingFrom; }
    // The decoder's records of what its U+FFFDs stand for, the newest last.
    const QByteArray &Replacements() const { return m_replacements; }

signals:
    // UTF-8 text came in (also while it waits), as the file has it; its first
    // byte belongs to line firstLine.
    void textAdded(const QByteArray &utf8, qint64 firstLine);
    // The whole text is being replaced or cleared: a new generation.
    void textReset();
    // Lines were taken from the top (TrimmedLineFeeds grew).
    void topTrimmed();

private:
    // Decodes length bytes and keeps what their U+FFFDs stand for.
    QByteArray Decode(const char *text, qsizetype length, qsizetype displayBytes);
    void ResetLineCount();
    void NoteAdded(const QByteArray &utf8);
    // Drops the front of the waiting text beyond the cap.
    void TrimPendingToCap();

    QByteArray m_encoding = "CP949";
    std::unique_ptr<CTextDecoder> m_decoder = std::make_unique<CTextDecoder>("CP949");
    // Oldest records go once the display cannot hold that many U+FFFDs.
    QByteArray m_replacements;
    QByteArray m_pendingText; // UTF-8 not yet in the display, from m_nPendingFrom on
    qsizetype m_nPendingFrom = 0;
    qsizetype m_nPendingLineFeeds = 0; // in m_pendingText from m_nPendingFrom on, with a cap
    bool m_bClearBeforeFlush = false;
    int m_nMaxLines = 0;
    quint64 m_nGeneration = 0;
    qint64 m_nAppendedLineFeeds = 0;
    qint64 m_nTrimmedLineFeeds = 0;
    qint64 m_nTrimmedBytes = 0;
    qsizetype m_nLastLineBytes = 0;    // of the display's last line, waiting text included
    bool m_bLastLineContinued = false; // it continues a broken line
};
