#pragma once

#include <QList>

#include "tailview/displayfeed.h"
#include "tailview/earliertext.h"
#include "tailview/textgrowth.h"
#include "tailview/textwalk.h"

#include <Qsci/qsciscintillabase.h>

#include <QBasicTimer>
#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QString>

#include <deque>
#include <memory>

class CFileTextMime;
class CFindPrompt;
class CHighlightRules;
class QMimeData;
class QPalette;
class QRegularExpression;
class QTimer;

// Window styles the view passes to Create.
inline constexpr unsigned WS_CHILD = 0x40000000;
inline constexpr unsigned WS_VISIBLE = 0x10000000;

// The text display of a document view: one Scintilla control set up for log
// text, with the operations the view needs. Text comes in as the file's bytes
// (CP949 unless told otherwise) and is shown as UTF-8; positions and lines are
// the display's. What waits to come in, and the count of its lines, is kept
// by a CDisplayFeed; every call to Scintilla is made here.
// Until Create has run every operation does nothing and reports 0.
class CScintillaWnd : public QsciScintillaBase
{
    Q_OBJECT
public:
    CScintillaWnd();
    ~CScintillaWnd() override;

    // Places the control in parent and sets it up; false when it cannot be made.
    virtual bool Create(const QString &windowName, unsigned style, const QRect &rect, QWidget *parent,
                        unsigned id);
    bool IsCreated() const { return m_bCreated; }
    unsigned GetDlgCtrlID() const { return m_nCtrlId; }

    void InitStyles();
    // Whether palette is a dark one, which the display's colours follow.
    static bool IsDark(const QPalette &palette);

    // The encoding of the bytes that come in ("CP949", "UTF-8"); a change
    // forgets a held-back partial character.
    void SetEncoding(const char *encoding) { m_feed.SetEncoding(encoding); }
    const QByteArray &Encoding() const { return m_feed.Encoding(); }
    // With "auto": the encodings found since the last whole new text
    // (CTextDecoder::FoundEncodings).
    unsigned FoundEncodings() const { return m_feed.FoundEncodings(); }
    // The encoding the shown text is written back in: the one set, or with
    // "auto" CP949 when every line beyond ASCII was read as CP949, else UTF-8
    // (lines of both come back as UTF-8).
    QByteArray ShownEncoding() const { return m_feed.ShownEncoding(); }

    // Replaces the whole text with length bytes of the file (zero bytes
    // included) and shows the last line. Does nothing for a null text.
    void SetAllText(const char *text, qsizetype length);
    // Adds length bytes at the end and shows the last line, also for a null text.
    // A character cut by the end of the previous chunk is completed here.
    // A display that is not on screen (a covered, minimised or hidden
    // window) keeps what it is given and takes it in when it is next painted:
    // laying out lines nobody sees costs most of a busy follow.
    void AppendText(const char *text, qsizetype length);
    // Adds a line of the program's own (not the file's) at the end, on a line
    // of its own; a character cut by the end of the text before is dropped.
    void AppendMarkerLine(const QString &text);
    // Keeps at most lines lines of text (0: all): after each append the
    // oldest go; bookmarks and the selection move with their lines. A line
    // broken for its length goes as a whole.
    void SetMaxLines(int lines);
    // Bytes taken from the top by the cap so far; a position from before an
    // append lies this much further ahead after it.
    qint64 TrimmedBytes() const { return m_feed.TrimmedBytes(); }
    // Takes in what AppendText held back.
    void FlushPendingText();

    // Text read from the file above what the display holds: it goes in at
    // the top, a slice per event-loop pass before any appended text, with
    // its long lines broken, coloured as appended text is; bookmarks, the
    // selection and the line at the top of the view stay with their text.
    // Pieces come nearest the display first, each from the file's text just
    // above the one before.
    void PrependText(EarlierPiece piece);
    // The bytes of text shown, waiting to be appended and waiting to go in at the top.
    qint64 HeldBytes() const { return Send(SCI_GETLENGTH) + m_feed.PendingBytes() + TopTextBytes(); }
    // The caret's position.
    long GetCaretPos() const { return Send(SCI_GETCURRENTPOS); }
    // Earlier text waits to go in at the top.
    bool HasTopText() const { return !m_topText.empty(); }
    qsizetype TopTextBytes() const;
    // Drops the earlier text that waits.
    void DropTopText() { m_topText.clear(); }
    // Removes the display's first line of the file (with the display lines
    // that continue it); the bytes removed.
    long RemoveTopFileLine();
    // The view no longer follows the last line once earlier text came in,
    // until the caret is on the last line again.
    bool KeepsView() const;

    // For a search over what the window holds. Lines are counted by the
    // file's line feeds (not the breaks of over-long lines), from the last
    // time the whole text was replaced or cleared (a new generation).
    quint64 TextGeneration() const { return m_feed.Generation(); }
    // Line feeds that came in, and those taken from the top since (by the
    // cap; lines that text held back will replace count as taken at once).
    // The display's first line is line TrimmedLineFeeds().
    qint64 AppendedLineFeeds() const { return m_feed.AppendedLineFeeds(); }
    qint64 TrimmedLineFeeds() const { return m_feed.TrimmedLineFeeds(); }
    // Where a walk over the text shown now begins (see CDisplayTextWalk).
    using TextWalk = CDisplayTextWalk;
    TextWalk BeginTextWalk() const;
    // The display's text from walk.next on, up to a line start about
    // maxBytes further (or walk.displayEnd), as the file has it; walk.next
    // and walk.line move past it. Lines the cap took meanwhile are passed
    // over. Empty at the end, or when the generation changed.
    QByteArray WalkText(TextWalk &walk, qsizetype maxBytes) const;
    // Selects bytes [start, start + length) of line (counted as above) and
    // scrolls to them; false when the display does not hold that line.
    bool SelectFileLine(qint64 line, qsizetype start, qsizetype length);
    bool HasPendingText() const { return m_bFlushPending; }
    // No text shown and none waiting to be.
    bool IsEmpty() const;
    // The size the text buffers were grown to ahead of the text (0: left to
    // Scintilla), and whether blocks for the next size are being made ready.
    qsizetype GrownCapacity() const { return m_growth.Capacity(); }
    bool IsGrowthPreparing() const { return m_growth.IsPreparing(); }
    // Text is taken in at most this many bytes per event-loop pass; with
    // wrapping on, fewer when the last slice took longer than
    // kWrapBudgetMs to wrap (text with few spaces is slow to lay out), but
    // not fewer than kMinFlushSliceBytes.
    static constexpr qsizetype kFlushSliceBytes = 128 * 1024;
    static constexpr qsizetype kMinFlushSliceBytes = 32 * 1024;
    // Earlier text without wrapping: nothing waits to be laid out, so a pass
    // takes in more of it.
    static constexpr qsizetype kTopSliceBytes = 1024 * 1024;
    // Whether lines wait to be wrapped at the display's width (wrapping on,
    // after text came in or the width, font or size changed).
    bool IsWrapPending() const;
    // Wraps waiting lines for about budgetMs; true when none are left.
    bool WrapPendingLines(int budgetMs);
    // Lines wait to be wrapped until the display, now not on screen, is shown.
    bool IsWrapPaused() const { return m_bWrapPaused; }
    // What one event-loop pass may spend on wrapping lines.
    static constexpr int kWrapBudgetMs = 30;
    // Keys held until waiting lines are wrapped (see keyPressEvent).
    bool HasHeldKeys() const { return !m_heldKeys.empty(); }
    // What a key that moves the caret spends wrapping waiting lines before
    // it is answered from the lines as they are (kWrapBudgetMs; at least
    // one of Scintilla's passes). With 0 the answer never depends on how
    // fast the machine wraps.
    void SetKeyWrapBudget(int budgetMs) { m_nKeyWrapBudgetMs = budgetMs; }
    void GetSelection(qint64 &start, qint64 &end) const;
    // Selects from anchor to caret and scrolls the caret into view. Under
    // X11 the primary selection follows only a selection of the display's
    // own that it holds already (Scintilla would copy every selected line
    // there each time).
    void SetSelection(qint64 anchor, qint64 caret);
    // Whether the selection runs from anchor to caret.
    bool IsSelection(qint64 anchor, qint64 caret) const;
    // The highlight rules lines are coloured by (none: no colouring). Each
    // line is judged once, when its line end arrives; setting rules judges
    // the whole display again once.
    void SetHighlightRules(std::shared_ptr<const CHighlightRules> rules);
    // Line backgrounds take markers from kFirstRuleMarker on, one per colour;
    // lines of further colours are not given a background.
    static constexpr int kFirstRuleMarker = 2;
    static constexpr int kRuleMarkerCount = 20;
    // Words shown in the highlight colour (space-separated).
    void SetHighlightWords(const QString &words);
    // Matches of a regular expression (with case, on each line, as the line
    // filter matches) shown in the same colour; the empty pattern, or one that
    // does not compile, marks nothing.
    void SetHighlightExpression(const QString &pattern);
    void SetFontName(const QString &name);
    // Sizes outside what can be read (a stored 0, or 5000) are shown at the
    // nearest of these bounds.
    static constexpr int kMinFontPoints = 6;
    static constexpr int kMaxFontPoints = 72;
    void SetFontSize(int points);
    // 0 no wrapping, 1 wrapping at word boundaries; other values count as
    // the nearer of the two.
    void SetWrapMode(int mode);
    void ClearAll();

    // Bookmark lines are 1-based.
    int GetCurrentLineNo() const;
    void AddBookmark(int line);
    void DeleteBookmark(int line);
    void DeleteAllBookmarks();
    // Neither walk wraps around: at the last (first) bookmark nothing moves.
    void GotoNextBookmark();
    void GotoPrevBookmark();

    // Lines longer than this many bytes (UTF-8) are shown as several display
    // lines, each after the first marked in the symbol margin: laying out a
    // line costs in proportion to its length on every change and paint, and
    // Scintilla wraps a fixed number of lines per idle pass, however long.
    // Copy gives the text without the inserted breaks.
    static constexpr qsizetype kMaxLineBytes = CDisplayFeed::kMaxLineBytes;
    // The display lines that continue a broken line are shorter: one of
    // Scintilla's idle wrap passes lays out a screenful and 100 lines
    // whatever their length, and a line of many megabytes would otherwise
    // make every pass lay out 500 bytes a line, too long for one event-loop
    // pass on a busy machine. Lines of ordinary logs stay whole.
    static constexpr qsizetype kContinuedLineBytes = CDisplayFeed::kContinuedLineBytes;
    static constexpr int kContinuationMarker = 1;
    // Puts the selected text, as the file holds it, on the clipboard.
    void CopySelection();
    // The selection's text without the breaks of over-long lines (UTF-8).
    QByteArray GetSelectedFileText() const;
    // What the display shows, and what it holds back to show once it is
    // painted, as UTF-8 without the breaks of over-long lines; replacements:
    // what stands behind its last U+FFFDs (see EncodeShownText).
    QByteArray GetShownText(QByteArray &replacements) const;
    // The text of display positions [start, end) without the breaks of
    // over-long lines (UTF-8).
    QByteArray GetFileText(long start, long end) const;
    // Selects every line (Ctrl+A) as Scintilla does, the caret at the start.
    void SelectAll();

    // Search state, used by the find commands.
    int m_nSearchFlags = 0;
    QString m_strFindText;
    bool m_bMsgWhenFindEnd = false;

    // Selects the next match of text after the caret, wrapping once to the
    // start of the text (announced through the prompt when m_bMsgWhenFindEnd
    // is set); gives the display the focus. False, and nothing moves, when
    // text is empty or occurs nowhere.
    bool FindNext(const QString &text);
    // Whether text occurs anywhere in the display.
    bool HasMatch(const QString &text) const;
    // The selected text; empty without a selection.
    QString GetSelectedText() const;
    // Ctrl+F: asks for the text (proposing the selection or the last search
    // text) and searches for it; the focus comes back here in every case.
    // Without a prompt it does nothing.
    void OnFind();
    // Who asks for the search text and shows the search's notices (not
    // owned; it must outlive the display). Without one Ctrl+F asks nothing
    // and a search wraps around without a notice.
    void SetFindPrompt(CFindPrompt *prompt) { m_pFindPrompt = prompt; }

signals:
    // UTF-8 text came in at the end (also while held back), as the file has
    // it; its first byte belongs to line firstLine.
    void textAdded(const QByteArray &utf8, qint64 firstLine);
    // The whole text is being replaced or cleared: a new generation.
    void textReset();
    // Lines were taken from the top (TrimmedLineFeeds grew).
    void topTrimmed();

protected:
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

private:
    enum class Margin : unsigned long { LineNumbers = 0, Symbols = 1 };
    static bool IsOwnKey(const QKeyEvent *e);
    // The styles' colours, for the palette the display has now.
    void ApplyColours();
    // The indicators of the highlight words, expression and rules.
    void InitIndicators();
    // Where the continued lines (kContinuationMarker) between positions start
    // and end begin, in order.
    QList<qsizetype> ContinuedLineStarts(long start, long end) const;
    // The control's own keys; true when the key was consumed.
    bool PreTranslateKey(const QKeyEvent *e);
    void ScrollToEnd();
    bool IsOnScreen() const;
    // Grows the text buffers into the blocks made ready for them, once they
    // are (see CTextGrowth); watches them while they are being made.
    void GrowTextBuffers();
    // Polls the blocks while they are being made ready, and only then.
    void WatchTextGrowth();
    void FlushNextSlice();
    void QueueNextSlice();
    // Keys that move the caret make Scintilla wrap every waiting line
    // first, at once. While lines wait (a new width re-wraps them all) they
    // move the caret here, by what is already known of the display lines
    // (word and paragraph moves, by the text alone; a line scroll, by
    // Scintilla once the lines on screen are wrapped; Alt+Home and Alt+End,
    // by the layout of the caret's line); the rectangular selection's keys
    // (Alt+Shift with arrows, Home, End, Page Up or Page Down) are held and
    // handled in order once the lines are wrapped, a pass at a time, under a
    // busy pointer.
    static bool MovesCaret(const QKeyEvent *e);
    // Handles the key now; false when it has to wait.
    bool DispatchKey(QKeyEvent *e);
    bool MoveCaretWhileWrapping(const QKeyEvent *e);
    // Runs Scintilla's command for a move that depends on the text alone
    // (words, paragraphs) in a second view of the same text that wraps
    // nothing, and selects in the display what it selected there.
    void MoveAsTextView(unsigned command);
    // Where the caret's display line starts (ends), as Scintilla's Alt+Home
    // (Alt+End) finds it, without wrapping any other line.
    long DisplayLineBound(long caret, bool end);
    // Shows whether keys wait for the lines to be wrapped (a busy pointer).
    void ShowKeysHeld(bool held);
    // Keys with Ctrl, Alt or Super, and Shift+Insert or Shift+Delete: they
    // never change the text, however Scintilla binds them.
    static bool IsCommandKey(const QKeyEvent *e);
    void HandleKey(QKeyEvent *e);
    void ReplayHeldKeys();
    void CatchWrapTimer();
    // Hands the text of [start, end) to the clipboard or, under X11, to the
    // primary selection, to be taken out of the display when a program asks
    // for it or before the display changes it.
    void ClaimText(long start, long end, int mode);
    void WatchClaimedText();
    // Scintilla is about to insert (delete) length bytes at position.
    void OnTextChanging(int position, int type, int length);
    // Selects from anchor to caret without Scintilla's copy of the
    // selection for the primary selection; false for a selection of several
    // ranges or lines, which is left to Scintilla.
    bool SelectQuietly(long anchor, long caret);
    // Selects from anchor to caret as a key of Scintilla's would.
    void SelectByKey(long anchor, long caret);
    // Empties the display (Scintilla's text only).
    void ClearText();
    // Adds UTF-8 text at the end of the display, breaking over-long lines,
    // and keeps the cap; the bytes removed from the top.
    long InsertAtEnd(const QByteArray &utf8);
    // Removes the lines beyond the cap from the top; the bytes removed.
    long TrimToCap();
    // Removes the lines that display text shown will push beyond the cap,
    // before it comes in; the bytes removed.
    long TrimBeforeInsert(const QByteArray &shown);
    // Removes drop of lines lines from the top, with the pieces of a broken
    // line; the bytes removed.
    long TrimTopLines(long drop, long lines);
    // The caret blinks while the display is in use and stands still once it
    // has had no input for a while, so that an idle window wakes nobody.
    void WakeCaret();
    // Colours the highlight words that the lexer cannot (those with non-ASCII
    // letters) from position from to to (-1: the end of the text).
    void MarkHighlightWords(long from, long to = -1);
    // Colours the highlight expression's matches from the start of the line
    // that holds position from to to (-1: the end of the text).
    void MarkHighlightExpression(long from, long to = -1);
    // Colours lines [first, last) by the highlight rules.
    void ColourLines(long first, long last);
    // Takes the next slice of earlier text in at the top; false when none waits.
    bool InsertTopSlice(qsizetype room);
    // Inserts whole display lines at position at, as appended text comes
    // in; continued: offsets in text where continued lines begin. The top
    // line of the view, and a caret at the very top, stay with their text.
    void InsertLines(long at, const QByteArray &text, const QList<qsizetype> &continued);
    // The lines the context of the front piece reaches below it.
    void InsertContextLines(EarlierPiece &piece);
    // Colours the lines from m_nRulesLine up to, not including, the last
    // (which has no line end yet) by the highlight rules.
    void ColourNewLines();
    // Removes every colour the rules gave.
    void ClearRuleColours();
    long Send(unsigned msg, unsigned long wParam = 0, long lParam = 0) const;
    long Send(unsigned msg, unsigned long wParam, const char *text) const;
    // SCI_FINDTEXT from from to to; the match's start, or -1. Sets matchEnd.
    long FindText(const QByteArray &utf8, long from, long to, long &matchEnd) const;
    void ShowMessage(const QString &text);
    CFindPrompt *m_pFindPrompt = nullptr;

    bool m_bMarginSet = false;
    bool m_bCreated = false;
    unsigned m_nCtrlId = 0;
    CDisplayFeed m_feed;
    QList<QByteArray> m_arrIndicatorWords; // UTF-8
    long m_nLongestIndicatorWord = 0;
    std::unique_ptr<QRegularExpression> m_pHighlightExpression; // null: none
    int m_nCaretPeriod = 0; // Scintilla's blink period while in use
    QBasicTimer m_caretRestTimer;
    bool m_bFlushQueued = false;
    bool m_bFlushPending = false; // FlushPendingText has work (text waits, or a scroll)
    qsizetype m_nPassBytes = 0; // taken in since the last queued flush ran
    qsizetype m_nSliceBytes = kFlushSliceBytes; // what a pass may take in now
    QElapsedTimer m_sinceInsert;
    // Text waits for the lines before it to be wrapped at most this long.
    static constexpr int kWrapHoldMs = 1000;
    QPointer<QTimer> m_pWrapTimer; // Scintilla's idle timer, see CatchWrapTimer
    // Stopped while the display is not on screen, with lines waiting to be
    // wrapped: it runs again when the display is painted.
    bool m_bWrapPaused = false;
    bool m_bOwnWrapPass = false; // WrapPendingLines runs one of its passes
    void ResumeWrapping();
    CTextGrowth m_growth;
    QBasicTimer m_growthTimer; // while blocks for the text buffers are made ready
    static constexpr int kGrowthPollMs = 20;
    bool m_bGrowthHeld = false; // text waits for them
    std::deque<std::unique_ptr<QKeyEvent>> m_heldKeys;
    std::unique_ptr<CScintillaWnd> m_pTextView; // see MoveAsTextView; made when first needed
    QCursor m_heldCursor; // the pointer before keys were held
    bool m_bReplayQueued = false;
    // Where Up and Down keep the caret (x in pixels) while it stays at
    // m_nChosenCaret, as Scintilla does for its own moves.
    long m_nChosenX = 0;
    long m_nChosenCaret = -1;
    int m_nKeyWrapBudgetMs = kWrapBudgetMs;
    // Text handed to the clipboard (0) and the primary selection (1) that is
    // still in the display, or taken out; the primary one may also come from
    // Scintilla (toMimeData).
    mutable QPointer<CFileTextMime> m_pClaims[2];
    bool m_bTrimming = false; // lines over the cap are being removed
    std::deque<EarlierPiece> m_topText; // from the back of the front piece on
    bool m_bHoldView = false;          // see KeepsView
    std::shared_ptr<const CHighlightRules> m_pRules;
    long m_nRulesLine = 0;               // the first line not yet judged
    QList<unsigned> m_arrMarkerColours;  // 0xRRGGBB of marker kFirstRuleMarker + i
};
