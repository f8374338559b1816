#include "tailview/scintillawnd.h"

#include "res/fonts.h"
#include "res/resource.h"
#include "res/strings.h"
#include "tailview/displayaccessible.h"
#include "tailview/expressionmarks.h"
#include "tailview/findprompt.h"
#include "tailview/highlightrules.h"
#include "tailview/longlines.h"
#include "tailview/setupsettings.h"

#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QStringDecoder>
#include <QKeyEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QRegularExpression>

#include <algorithm>
#include <new>
#include <utility>

namespace {

// As desktops do for text fields: the caret stops blinking after this long
// without input.
constexpr int kCaretRestMs = 10000;
constexpr long kWhite = 0xFFFFFF;
constexpr long kHighlightColour = 0x0000FF; // the filter words' style
// The lexer's keywords are ASCII words only; other highlight words are
// coloured by this indicator instead.
constexpr unsigned long kHighlightIndicator = QsciScintillaBase::INDIC_CONTAINER;
// The highlight rules' matched text, in the colour each range carries as its value.
constexpr unsigned long kRuleIndicator = QsciScintillaBase::INDIC_CONTAINER + 1;
// The filter expression's matches, drawn as the highlight words are.
constexpr unsigned long kExpressionIndicator = QsciScintillaBase::INDIC_CONTAINER + 2;
// SC_INDICFLAG_VALUEFORE, spelt SC_INDICFLAG_VALUEBEFORE in QScintilla 2.13's header.
constexpr long kIndicFlagValueFore = 1;

// Scintilla's colours are 0xBBGGRR.
long ToBgr(unsigned rgb)
{
    return long(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// Styles of Scintilla's C-family lexer.
enum : long {
    SCE_C_COMMENT = 1,
    SCE_C_COMMENTLINE = 2,
    SCE_C_COMMENTDOC = 3,
    SCE_C_NUMBER = 4,
    SCE_C_WORD = 5,
    SCE_C_STRING = 6,
    SCE_C_CHARACTER = 7,
    SCE_C_UUID = 8,
    SCE_C_PREPROCESSOR = 9,
    SCE_C_OPERATOR = 10,
    SCE_C_WORD2 = 16, // keyword set 1: the filter words
};

// (style, foreground) pairs, ended by style -1. Colours are 0xBBGGRR.
constexpr long kStyleColours[][2] = {
    {SCE_C_COMMENT, 0x008000},  {SCE_C_COMMENTLINE, 0x008000}, {SCE_C_COMMENTDOC, 0x008000},
    {SCE_C_NUMBER, 0xD20069},   {SCE_C_STRING, 0x879C8E},      {SCE_C_CHARACTER, 0x879C8E},
    {SCE_C_UUID, 0xFFFF00},     {SCE_C_OPERATOR, 0x000000},    {SCE_C_PREPROCESSOR, 0x799182},
    {SCE_C_WORD, 0xFF0000},     {SCE_C_WORD2, kHighlightColour}, {-1, 0},
};
// The same styles on a dark background (0xBBGGRR), where the colours above
// would be too dark to read; the operator takes the palette's text colour.
constexpr long kDarkHighlightColour = 0x6060FF;
constexpr long kDarkStyleColours[][2] = {
    {SCE_C_COMMENT, 0x55996A},  {SCE_C_COMMENTLINE, 0x55996A}, {SCE_C_COMMENTDOC, 0x55996A},
    {SCE_C_NUMBER, 0xC086C5},   {SCE_C_STRING, 0x7891CE},      {SCE_C_CHARACTER, 0x7891CE},
    {SCE_C_UUID, 0xFFFF00},     {SCE_C_PREPROCESSOR, 0x8FB09B}, {SCE_C_WORD, 0xD69C56},
    {SCE_C_WORD2, kDarkHighlightColour}, {-1, 0},
};

long ToBgr(const QColor &colour)
{
    return long((unsigned(colour.blue()) << 16) | (unsigned(colour.green()) << 8) | unsigned(colour.red()));
}

#if QT_CONFIG(accessibility)
// QScintilla's own accessible (2.11 to at least 2.14) is created even when no
// assistive technology listens, and after every change it counts the
// characters from the start of the text to the caret: with the caret at the
// end of a growing log, each repaint would cost time in proportion to
// everything shown. The display has an accessible of its own instead, which
// answers from Scintilla's line index and does nothing while no tool listens.
QAccessibleInterface *DisplayAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(CScintillaWnd::staticMetaObject.className()) && object->isWidgetType())
        return new CDisplayAccessible(static_cast<CScintillaWnd *>(object));
    return nullptr;
}
#endif

// Notes the first object made as a child of QScintilla's internal
// Scintilla object while it watches the application's events.
class CSciChildCatcher : public QObject
{
public:
    QPointer<QObject> m_pChild;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::ChildAdded && !m_pChild
            && qstrcmp(watched->metaObject()->className(), "QsciScintillaQt") == 0)
            m_pChild = static_cast<QChildEvent *>(e)->child();
        return false;
    }
};

} // namespace

// Selected text as other programs get it: the file's bytes (UTF-8), without
// the breaks of over-long lines. Copying every line of a large display takes
// long, mostly in fresh memory; the text is therefore copied, and joined,
// only when a program asks for it, or before the display changes it.
class CFileTextMime : public QMimeData
{
public:
    // Bytes taken out of the display already, from display position start;
    // continued are the starts of the continued lines among them.
    CFileTextMime(QByteArray bytes, long start, QList<qsizetype> continued)
        : m_nStart(start), m_nEnd(start + long(bytes.size())), m_bytes(std::move(bytes)),
          m_continued(std::move(continued))
    {
    }
    // Positions [start, end) of display, still in it; for the primary
    // selection a zero byte becomes a blank, as in Scintilla's own copy.
    CFileTextMime(CScintillaWnd *display, long start, long end, bool zeroAsBlank)
        : m_pDisplay(display), m_nStart(start), m_nEnd(end), m_bZeroAsBlank(zeroAsBlank)
    {
    }

    long Start() const { return m_nStart; }
    long End() const { return m_nEnd; }
    bool IsInDisplay() const { return m_pDisplay != nullptr; }
    // The text before it in the display grew (shrank) by bytes.
    void Move(long bytes)
    {
        m_nStart += bytes;
        m_nEnd += bytes;
    }
    // Its first bytes leave the display, and it (while still there).
    void DropFront(long bytes)
    {
        if (m_pDisplay)
            m_nStart = std::min(m_nEnd, m_nStart + bytes);
    }
    // Copies the text out of the display now.
    void TakeOut() const
    {
        if (m_pDisplay)
            Text();
    }

    QStringList formats() const override { return {TextPlain()}; }
    bool hasFormat(const QString &mimeType) const override { return mimeType == TextPlain(); }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        Q_UNUSED(type); // QMimeData turns the bytes into text when asked to
        return mimeType == TextPlain() ? QVariant(Text()) : QVariant();
    }

private:
    static QString TextPlain() { return QStringLiteral("text/plain"); }
    const QByteArray &Text() const
    {
        if (!m_bReady) {
            if (m_pDisplay) {
                m_bytes = m_pDisplay->GetFileText(m_nStart, m_nEnd);
                if (m_bZeroAsBlank)
                    m_bytes.replace('\0', ' ');
            } else if (!m_continued.isEmpty()) {
                m_bytes = JoinBrokenLines(m_bytes, m_nStart, m_continued);
            }
            m_pDisplay = nullptr;
            m_continued.clear();
            m_bReady = true;
        }
        return m_bytes;
    }

    mutable QPointer<CScintillaWnd> m_pDisplay;
    long m_nStart = 0;
    long m_nEnd = 0;
    bool m_bZeroAsBlank = false;
    mutable QByteArray m_bytes;
    mutable QList<qsizetype> m_continued;
    mutable bool m_bReady = false;
};

CScintillaWnd::CScintillaWnd()
{
    InstallFontSubstitutions();
#if QT_CONFIG(accessibility)
    static const bool installed = [] {
        QAccessible::installFactory(DisplayAccessible);
        return true;
    }();
    Q_UNUSED(installed);
#endif
}

CScintillaWnd::~CScintillaWnd()
{
    // What was handed over stays available after the display has gone.
    for (const QPointer<CFileTextMime> &claim : m_pClaims)
        if (claim)
            claim->TakeOut();
}

long CScintillaWnd::Send(unsigned msg, unsigned long wParam, long lParam) const
{
    return m_bCreated ? SendScintilla(msg, wParam, lParam) : 0;
}

long CScintillaWnd::Send(unsigned msg, unsigned long wParam, const char *text) const
{
    return m_bCreated ? SendScintilla(msg, wParam, text) : 0;
}

bool CScintillaWnd::Create(const QString &windowName, unsigned style, const QRect &rect,
                           QWidget *parent, unsigned id)
{
    if (m_bCreated || !parent)
        return false;
    setParent(parent);
    setObjectName(windowName);
    setFrameShape(QFrame::StyledPanel); // the sunken client edge
    // QScintilla 2.13 gives the control a palette of its own, a copy of the
    // one in force when it was made: without it the control follows the
    // program's palette (see ApplyColours).
    setPalette(QPalette());
    setGeometry(rect);
    m_nCtrlId = id;
    m_bCreated = true;

    if (!m_bMarginSet) {
        const long digit = Send(SCI_TEXTWIDTH, STYLE_LINENUMBER, "9");
        Send(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(Margin::LineNumbers), 4 * digit + 10);
        m_bMarginSet = true;
    }
    Send(SCI_SETMARGINLEFT, 0, 4);
    InitStyles();
    // Scintilla's Qt port draws double-byte code pages byte by byte as Latin-1
    // (seen with QScintilla 2.13), so CP949 never shows as Hangul. The display
    // runs in UTF-8 and every chunk is converted on its way in.
    Send(SCI_SETCODEPAGE, SC_CP_UTF8);
    Send(SCI_SETTABWIDTH, 4);
    Send(SCI_SETSELFORE, 1, 0x0000FF);
    Send(SCI_SETSELBACK, 1, 0x4DE6F7);
    Send(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(Margin::Symbols), 16);
    Send(SCI_SETCARETLINEVISIBLE, 1);
    // The display is never saved, and undo history would grow with every
    // appended chunk for as long as the file is followed.
    Send(SCI_SETUNDOCOLLECTION, 0);
    Send(SCI_INDICSETSTYLE, kHighlightIndicator, INDIC_TEXTFORE);
    Send(SCI_INDICSETSTYLE, kExpressionIndicator, INDIC_TEXTFORE);
    Send(SCI_INDICSETSTYLE, kRuleIndicator, INDIC_TEXTFORE);
    Send(SCI_INDICSETFLAGS, kRuleIndicator, kIndicFlagValueFore);
    // QScintilla (2.11 to at least 2.14) answers every change notification by
    // counting the characters from the start of the text to the change, for
    // its accessible, whether or not anything listens: each append would cost
    // time in proportion to everything shown. Nothing here needs the
    // notifications, so none are sent.
    Send(SCI_SETMODEVENTMASK, 0);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length) { OnTextChanging(position, type, length); });
    Send(SCI_MARKERDEFINE, kContinuationMarker, SC_MARK_SHORTARROW);
    Send(SCI_MARKERSETFORE, kContinuationMarker, 0x808080);
    Send(SCI_MARKERSETBACK, kContinuationMarker, 0xE0E0E0);
    CatchWrapTimer();

    m_nCaretPeriod = static_cast<int>(Send(SCI_GETCARETPERIOD));
    WakeCaret();

    setVisible((style & WS_VISIBLE) != 0);
    return true;
}

void CScintillaWnd::CatchWrapTimer()
{
    // Scintilla wraps lines in passes of a screenful and a hundred lines, on
    // an idle timer; a key that moves the caret past the first line not yet
    // wrapped (Editor::MovedCaret) wraps all the rest at once, which for a
    // large display takes seconds. QScintilla 2.11 to at least 2.14 keeps
    // that timer as a QTimer, child of its internal Scintilla object, made
    // the first time wrapping is switched on: it is caught here as it is
    // made, so that the display can tell whether lines wait to be wrapped and
    // wrap them in passes of its own. Without it (another QScintilla) lines
    // are wrapped as Scintilla does by itself.
    CSciChildCatcher catcher;
    qApp->installEventFilter(&catcher);
    Send(SCI_SETWRAPMODE, SC_WRAP_WORD);
    qApp->removeEventFilter(&catcher);
    Send(SCI_SETWRAPMODE, SC_WRAP_NONE);
    m_pWrapTimer = qobject_cast<QTimer *>(catcher.m_pChild.data());
}

bool CScintillaWnd::IsWrapPending() const
{
    // The timer runs while Scintilla has idle work; the display does no
    // styling in idle time, so that work is wrapping.
    return m_pWrapTimer && m_pWrapTimer->isActive();
}

bool CScintillaWnd::WrapPendingLines(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 longestPass = 0;
    while (IsWrapPending()) {
        const qint64 spent = clock.elapsed();
        if (spent > 0 && spent + longestPass > budgetMs)
            return false;
        // One of Scintilla's own idle passes.
        QTimerEvent tick(m_pWrapTimer->timerId());
        QCoreApplication::sendEvent(m_pWrapTimer, &tick);
        longestPass = std::max(longestPass, clock.elapsed() - spent);
    }
    return true;
}

void CScintillaWnd::InitStyles()
{
    Send(SCI_SETLEXER, SCLEX_CPP);
    Send(SCI_STYLESETSIZE, STYLE_DEFAULT, 9);
    Send(SCI_STYLESETFONT, STYLE_DEFAULT, CSetupSettings::DefaultFontName().toUtf8().constData());
    ApplyColours();
}

bool CScintillaWnd::IsDark(const QPalette &palette)
{
    return palette.color(QPalette::Base).lightness() < 128;
}

void CScintillaWnd::ApplyColours()
{
    // Black on white as the log viewer always was, unless the program's
    // palette is dark: then the palette's own background and text, and
    // lighter colours for the lexer's styles.
    const QPalette &colours = palette();
    const bool dark = IsDark(colours);
    const long back = dark ? ToBgr(colours.color(QPalette::Base)) : kWhite;
    const long text = dark ? ToBgr(colours.color(QPalette::Text)) : 0L;
    Send(SCI_STYLESETFORE, STYLE_DEFAULT, text);
    Send(SCI_STYLESETBACK, STYLE_DEFAULT, back);
    // Every style the lexer gives, then the coloured ones.
    for (unsigned long style = 0; style < STYLE_DEFAULT; ++style) {
        Send(SCI_STYLESETFORE, style, text);
        Send(SCI_STYLESETBACK, style, back);
    }
    for (const auto *pair = dark ? kDarkStyleColours : kStyleColours; pair[0][0] != -1; ++pair)
        Send(SCI_STYLESETFORE, static_cast<unsigned long>((*pair)[0]), (*pair)[1]);
    Send(SCI_STYLESETFORE, SCE_C_OPERATOR, text);
    if (dark) {
        Send(SCI_STYLESETFORE, STYLE_LINENUMBER, ToBgr(colours.color(QPalette::PlaceholderText)));
        Send(SCI_STYLESETBACK, STYLE_LINENUMBER, ToBgr(colours.color(QPalette::Window)));
        Send(SCI_SETCARETLINEBACK, ToBgr(colours.color(QPalette::Base).lighter(160)));
    } else {
        Send(SCI_STYLESETFORE, STYLE_LINENUMBER, 0x808000);
        Send(SCI_STYLESETBACK, STYLE_LINENUMBER, 0xEFEFEF);
        Send(SCI_SETCARETLINEBACK, 0xFFEEE0);
    }
    Send(SCI_SETCARETFORE, text);
    const long highlight = dark ? kDarkHighlightColour : kHighlightColour;
    Send(SCI_INDICSETFORE, kHighlightIndicator, highlight);
    Send(SCI_INDICSETFORE, kExpressionIndicator, highlight);
}

void CScintillaWnd::SetEncoding(const char *encoding)
{
    if (m_encoding == encoding)
        return;
    m_encoding = encoding;
    m_decoder = std::make_unique<CTextDecoder>(encoding);
}

void CScintillaWnd::ScrollToEnd()
{
    // The caret goes to the start of the last line, which scrolls into view.
    Send(SCI_GOTOLINE, static_cast<unsigned long>(Send(SCI_GETLINECOUNT) - 1));
}

void CScintillaWnd::SetAllText(const char *text, qsizetype length)
{
    if (!text || !m_bCreated)
        return;
    DropPendingText();
    // A decoder of its own, which has found nothing in the new text yet.
    m_decoder = std::make_unique<CTextDecoder>(m_encoding.constData());
    ResetLineCount();
    // SCI_SETTEXT would stop at the first zero byte.
    ClearText();
    m_nLastLineBytes = 0;
    m_bLastLineContinued = false;
    ClearRuleColours();
    if (!m_arrIndicatorWords.isEmpty())
        MarkHighlightWords(0);
    if (m_pHighlightExpression)
        MarkHighlightExpression(0);
    // The first slice at once, also on a display not on screen.
    m_replacements.clear();
    m_pendingText = Decode(text, length);
    NoteAdded(m_pendingText);
    if (m_nMaxLines > 0) {
        m_nPendingLineFeeds = m_pendingText.count('\n');
        TrimPendingToCap();
        m_bClearBeforeFlush = false; // the display is empty
    }
    m_bFlushPending = true;
    FlushPendingText();
}

void CScintillaWnd::SetMaxLines(int lines)
{
    m_nMaxLines = std::max(0, lines);
    if (m_bCreated && TrimToCap() > 0)
        ScrollToEnd();
}

long CScintillaWnd::TrimToCap()
{
    const long length = Send(SCI_GETLENGTH);
    const long lines = Send(SCI_GETLINECOUNT);
    const bool endsWithLineFeed = length > 0 && Send(SCI_GETCHARAT, static_cast<unsigned long>(length - 1)) == '\n';
    return TrimTopLines(long(LinesOverCap(lines, endsWithLineFeed, m_nMaxLines)), lines);
}

long CScintillaWnd::TrimBeforeInsert(const QByteArray &shown)
{
    const long length = Send(SCI_GETLENGTH);
    const long lines = Send(SCI_GETLINECOUNT);
    // The lines the text will add, counted as Scintilla counts them: at
    // each CR, LF, and CR LF as one.
    bool afterCr = length > 0 && Send(SCI_GETCHARAT, static_cast<unsigned long>(length - 1)) == '\r';
    long added = 0;
    for (const char c : shown) {
        if (c == '\r' || (c == '\n' && !afterCr))
            ++added;
        afterCr = c == '\r';
    }
    long drop = long(LinesOverCap(lines + added, shown.endsWith('\n'), m_nMaxLines));
    // The pieces of a broken line go with it.
    while (drop > 0 && drop < lines && (Send(SCI_MARKERGET, static_cast<unsigned long>(drop)) & (1L << kContinuationMarker)))
        ++drop;
    // Only lines that the new text does not continue; the rest goes once it is in.
    if (drop <= 0 || drop >= lines - 1)
        return 0;
    // With wrapping on, Scintilla keeps one range of lines to wrap again and
    // widens it over every change: lines taken from the top after an append
    // would have it wrap the whole display. Taken before, the top line waits
    // alone and is wrapped at once, and the new lines wait by themselves.
    const bool waiting = IsWrapPending();
    const long cut = TrimTopLines(drop, lines);
    if (!waiting)
        WrapPendingLines(kWrapBudgetMs);
    return cut;
}

long CScintillaWnd::TrimTopLines(long drop, long lines)
{
    if (drop <= 0)
        return 0;
    // The pieces of a broken line go with it.
    while (drop < lines && (Send(SCI_MARKERGET, static_cast<unsigned long>(drop)) & (1L << kContinuationMarker)))
        ++drop;
    const long cut = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(drop));
    if (cut <= 0)
        return 0;
    // Text handed over from these lines is taken out while their marks
    // still say where long lines were broken. The primary selection follows
    // the selection instead while part of it stays: the selection loses
    // these lines too, and is claimed again as it is set after an append.
    for (int mode = QClipboard::Clipboard; mode <= QClipboard::Selection; ++mode) {
        CFileTextMime *claim = m_pClaims[mode];
        if (!claim)
            continue;
        if (claim->Start() < cut && (mode == QClipboard::Clipboard || claim->End() <= cut))
            claim->TakeOut();
        else if (claim->Start() < cut)
            claim->DropFront(cut - claim->Start());
        claim->Move(-cut);
    }
    m_bTrimming = true;
    // Scintilla would hand the markers of deleted lines to the first line
    // that stays; they go with their lines instead. The line feeds before
    // continued lines are the display's, not the file's.
    long breaks = 0;
    for (long line = Send(SCI_MARKERNEXT, 0, -1L); line >= 0 && line < drop;
         line = Send(SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), -1L)) {
        if (line > 0 && (Send(SCI_MARKERGET, static_cast<unsigned long>(line)) & (1L << kContinuationMarker)))
            ++breaks;
        Send(SCI_MARKERDELETE, static_cast<unsigned long>(line), -1L);
    }
    const auto *removedText = reinterpret_cast<const char *>(SendScintilla(SCI_GETRANGEPOINTER, 0UL, cut));
    const qint64 lineFeeds = removedText ? CountLineFeeds(QByteArrayView(removedText, cut)) : drop;
    // The other markers and the selection move with the text that stays.
    const QString removed = CDisplayAccessible::TextToBeRemoved(this, cut);
    Send(SCI_DELETERANGE, 0, cut);
    m_bTrimming = false;
    CDisplayAccessible::NotifyRemoved(this, removed);
    m_nTrimmedBytes += cut;
    m_nTrimmedLineFeeds += lineFeeds - breaks;
    m_nRulesLine = std::max(0L, m_nRulesLine - drop);
    emit topTrimmed();
    return cut;
}

void CScintillaWnd::TrimPendingToCap()
{
    // Lets the pending text of a hidden display grow to twice the cap before
    // cutting, so that the count is not redone for every chunk.
    if (m_nMaxLines <= 0 || m_nPendingLineFeeds <= 2 * qsizetype(m_nMaxLines))
        return;
    const qsizetype cut = CutForCap(m_pendingText, m_nPendingFrom, m_nPendingLineFeeds, m_nMaxLines);
    m_nPendingLineFeeds -= m_pendingText.mid(m_nPendingFrom, cut - m_nPendingFrom).count('\n');
    m_pendingText.remove(0, cut);
    m_nPendingFrom = 0;
    // What the display holds is older than cap lines that wait.
    m_bClearBeforeFlush = true;
    m_nTrimmedLineFeeds = m_nAppendedLineFeeds - m_nPendingLineFeeds;
    emit topTrimmed();
}

void CScintillaWnd::ClearText()
{
    const QString removed = CDisplayAccessible::TextToBeRemoved(this, Send(SCI_GETLENGTH));
    Send(SCI_CLEARALL);
    CDisplayAccessible::NotifyRemoved(this, removed);
    // Scintilla has given its buffers back.
    m_growth.Reset();
    m_growthTimer.stop();
    m_bGrowthHeld = false;
}

void CScintillaWnd::GrowTextBuffers()
{
    m_growth.GrowIfReady([this](qsizetype size) { Send(SCI_ALLOCATE, static_cast<unsigned long>(size)); });
    WatchTextGrowth();
}

void CScintillaWnd::WatchTextGrowth()
{
    if (!m_growth.IsPreparing())
        m_growthTimer.stop();
    else if (!m_growthTimer.isActive())
        m_growthTimer.start(kGrowthPollMs, this);
}

long CScintillaWnd::InsertAtEnd(const QByteArray &utf8)
{
    if (utf8.isEmpty())
        return 0;
    QList<qsizetype> breaks;
    const QByteArray shown = BreakLongLines(utf8, kMaxLineBytes, kContinuedLineBytes, m_nLastLineBytes,
                                             m_bLastLineContinued, breaks);
    long cut = m_nMaxLines > 0 ? TrimBeforeInsert(shown) : 0;
    const long end = Send(SCI_GETLENGTH);
    Send(SCI_APPENDTEXT, static_cast<unsigned long>(shown.size()), shown.constData());
    CDisplayAccessible::NotifyAppended(this, end);
    for (const qsizetype at : std::as_const(breaks)) {
        const long line = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(end + at));
        Send(SCI_MARKERADD, static_cast<unsigned long>(line), kContinuationMarker);
    }
    if (m_pRules)
        ColourNewLines();
    if (m_nMaxLines > 0)
        cut += TrimToCap();
    return cut;
}

void CScintillaWnd::SetHighlightRules(std::shared_ptr<const CHighlightRules> rules)
{
    if (rules && rules->IsEmpty())
        rules.reset();
    m_pRules = std::move(rules);
    if (!m_bCreated)
        return;
    ClearRuleColours();
    if (m_pRules)
        ColourNewLines();
}

void CScintillaWnd::ClearRuleColours()
{
    m_nRulesLine = 0;
    for (int i = 0; i < m_arrMarkerColours.size(); ++i)
        Send(SCI_MARKERDELETEALL, static_cast<unsigned long>(kFirstRuleMarker + i));
    m_arrMarkerColours.clear();
    Send(SCI_SETINDICATORCURRENT, kRuleIndicator);
    Send(SCI_INDICATORCLEARRANGE, 0, Send(SCI_GETLENGTH));
}

void CScintillaWnd::ColourNewLines()
{
    const long last = Send(SCI_GETLINECOUNT) - 1;
    if (last <= m_nRulesLine)
        return;
    // The new complete lines come out of the display in one piece and are
    // decoded line by line into one buffer: no allocation per line.
    const long blockStart = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(m_nRulesLine));
    const long blockEnd = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(last));
    QByteArray utf8(blockEnd - blockStart + 1, Qt::Uninitialized); // and the zero byte behind
    Send(SCI_SETTARGETRANGE, static_cast<unsigned long>(blockStart), blockEnd);
    Send(SCI_GETTARGETTEXT, 0, utf8.data());
    QString units(utf8.size(), Qt::Uninitialized); // a UTF-8 byte gives at most one unit
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (long line = m_nRulesLine; line < last; ++line) {
        const long start = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long end = Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        if (end <= start)
            continue;
        QChar *const begin = units.data();
        const QChar *const stop =
            decoder.appendToBuffer(begin, QByteArrayView(utf8.constData() + (start - blockStart), end - start));
        const QStringView text(begin, stop - begin);
        const CHighlightRules::Match match = m_pRules->MatchLine(text);
        if (match.nRule < 0)
            continue;
        const CHighlightRule &rule = m_pRules->Rules().at(match.nRule);
        if (rule.target == CHighlightRule::Target::Line) {
            qsizetype marker = m_arrMarkerColours.indexOf(rule.nRgb);
            if (marker < 0 && m_arrMarkerColours.size() < kRuleMarkerCount) {
                marker = m_arrMarkerColours.size();
                m_arrMarkerColours.append(rule.nRgb);
                const auto number = static_cast<unsigned long>(kFirstRuleMarker + marker);
                Send(SCI_MARKERDEFINE, number, SC_MARK_BACKGROUND);
                Send(SCI_MARKERSETBACK, number, ToBgr(rule.nRgb));
            }
            if (marker >= 0)
                Send(SCI_MARKERADD, static_cast<unsigned long>(line), static_cast<long>(kFirstRuleMarker + marker));
            continue;
        }
        Send(SCI_SETINDICATORCURRENT, kRuleIndicator);
        Send(SCI_SETINDICATORVALUE, static_cast<unsigned long>(SC_INDICVALUEBIT | ToBgr(rule.nRgb)));
        // Ranges are in UTF-16 units of text; the display counts UTF-8 bytes.
        qsizetype unit = 0;
        long byte = start;
        for (const CHighlightRules::Range &range : match.ranges) {
            byte += long(Utf8Length(text.sliced(unit, range.nStart - unit)));
            const long length = long(Utf8Length(text.sliced(range.nStart, range.nLength)));
            Send(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(byte), length);
            byte += length;
            unit = range.nStart + range.nLength;
        }
    }
    m_nRulesLine = std::max(m_nRulesLine, last);
}

void CScintillaWnd::AppendMarkerLine(const QString &text)
{
    if (!m_bCreated)
        return;
    m_decoder->Reset();
    const long length = Send(SCI_GETLENGTH);
    const char last = !m_pendingText.isEmpty() ? m_pendingText.back()
                      : length > 0 ? char(Send(SCI_GETCHARAT, static_cast<unsigned long>(length - 1)))
                                   : '\n';
    QByteArray added;
    if (last != '\n' && last != '\r')
        added.append('\n');
    added.append(text.toUtf8());
    added.append('\n');
    m_pendingText.append(added);
    NoteAdded(added);
    if (m_nMaxLines > 0)
        m_nPendingLineFeeds = m_pendingText.count('\n') - m_pendingText.left(m_nPendingFrom).count('\n');
    m_bFlushPending = true;
    if (IsOnScreen())
        FlushPendingText();
}

bool CScintillaWnd::IsOnScreen() const
{
    return isVisible() && !viewport()->visibleRegion().isEmpty();
}

void CScintillaWnd::DropPendingText()
{
    m_pendingText.clear();
    m_nPendingFrom = 0;
    m_nPendingLineFeeds = 0;
    m_bClearBeforeFlush = false;
    m_bFlushPending = false;
}

void CScintillaWnd::ResetLineCount()
{
    ++m_nGeneration;
    m_nAppendedLineFeeds = 0;
    m_nTrimmedLineFeeds = 0;
    emit textReset();
}

void CScintillaWnd::NoteAdded(const QByteArray &utf8)
{
    const qint64 firstLine = m_nAppendedLineFeeds;
    m_nAppendedLineFeeds += utf8.count('\n');
    emit textAdded(utf8, firstLine);
}

QByteArray CScintillaWnd::Decode(const char *text, qsizetype length)
{
    QByteArray utf8 = m_decoder->Decode(text, length);
    const QByteArray records = m_decoder->TakeReplacements();
    if (!records.isEmpty()) {
        m_replacements.append(records);
        // Each U+FFFD takes three bytes of the text: more records than that
        // belong to lines that are gone. Cut when there are twice as many.
        const qsizetype shown = Send(SCI_GETLENGTH) + m_pendingText.size() + utf8.size();
        const qsizetype keep = (shown / 3 + 1) * CTextDecoder::kReplacementRecord;
        if (m_replacements.size() > 2 * keep)
            m_replacements.remove(0, m_replacements.size() - keep);
    }
    return utf8;
}

void CScintillaWnd::AppendText(const char *text, qsizetype length)
{
    if (!m_bCreated)
        return;
    // Decoded at once: what a covered display saves is the layout, and the
    // decoder's state must follow the order of the chunks.
    if (text && length > 0) {
        const QByteArray utf8 = Decode(text, length);
        // A covered display's text grows read by read. QByteArray's own
        // growth copies the whole text into new memory each time it runs
        // out of room; a reserve grows it in place where it can.
        const qsizetype needed = m_pendingText.size() + utf8.size();
        if (!m_pendingText.isEmpty() && needed > m_pendingText.capacity())
            m_pendingText.reserve(std::max(needed, 2 * m_pendingText.capacity()));
        m_pendingText.append(utf8);
        NoteAdded(utf8);
        if (m_nMaxLines > 0) {
            m_nPendingLineFeeds += utf8.count('\n');
            TrimPendingToCap();
        }
    }
    m_bFlushPending = true;
    if (IsOnScreen())
        FlushPendingText();
}

void CScintillaWnd::FlushPendingText()
{
    if (!m_bFlushPending)
        return;
    m_bFlushPending = false;
    if (m_bClearBeforeFlush) {
        m_bClearBeforeFlush = false;
        const long length = Send(SCI_GETLENGTH);
        ClearText();
        m_nTrimmedBytes += length;
        m_nLastLineBytes = 0;
        m_bLastLineContinued = false;
    m_bLastLineContinued = false;
        ClearRuleColours();
    }
    // A selection the user made survives, as it does an append on screen.
    long selStart = Send(SCI_GETSELECTIONSTART);
    long selEnd = Send(SCI_GETSELECTIONEND);
    const qsizetype left = m_pendingText.size() - m_nPendingFrom;
    // What this event-loop pass may still take in.
    const qsizetype room = m_nSliceBytes - m_nPassBytes;
    if (left > 0 && room <= 0) {
        m_bFlushPending = true;
        QueueNextSlice();
        return;
    }
    if (left > 0) {
        // Every line that comes in is laid out before the display scrolls to
        // it: a large text goes in a slice per event-loop pass.
        qsizetype take = left;
        if (left > room) {
            const qsizetype lineEnd = m_pendingText.lastIndexOf('\n', m_nPendingFrom + room - 1);
            take = lineEnd >= m_nPendingFrom ? lineEnd + 1 - m_nPendingFrom : room;
            while (take < left
                   && (static_cast<unsigned char>(m_pendingText[m_nPendingFrom + take]) & 0xC0) == 0x80)
                ++take;
        }
        // Growing a large display's text buffers into fresh memory would
        // take long: the text waits (a moment) for memory made ready instead.
        // (Growing into it is a copy of tens of milliseconds at most.)
        GrowTextBuffers();
        const bool wait = m_growth.MustWait(Send(SCI_GETLENGTH), take);
        WatchTextGrowth(); // MustWait may have begun or given up making blocks ready
        m_bGrowthHeld = wait;
        if (wait) {
            m_bFlushPending = true;
            return;
        }
        const QByteArray utf8 = m_pendingText.sliced(m_nPendingFrom, take);
        m_nPendingFrom += take;
        if (m_nMaxLines > 0)
            m_nPendingLineFeeds -= utf8.count('\n');
        m_nPassBytes += take;
        m_sinceInsert.start();
        if (m_nPendingFrom == m_pendingText.size()) {
            m_pendingText.clear();
            m_nPendingFrom = 0;
            m_nPendingLineFeeds = 0;
        } else {
            m_bFlushPending = true;
        }
        long end = Send(SCI_GETLENGTH);
        const long cut = InsertAtEnd(utf8);
        if (cut > 0) {
            end = std::max(0L, end - cut);
            selStart -= cut;
            selEnd -= cut;
            if (selEnd <= 0)
                selStart = selEnd = 0;
            selStart = std::max(0L, selStart);
        }
        // A word may have begun at the end of the text before.
        if (!m_arrIndicatorWords.isEmpty())
            MarkHighlightWords(std::max(0L, end - m_nLongestIndicatorWord));
        if (m_pHighlightExpression)
            MarkHighlightExpression(end);
    }
    // The next pass wraps the new lines and takes the rest.
    if (m_bFlushPending || m_nPassBytes > 0)
        QueueNextSlice();
    if (selEnd <= selStart) {
        ScrollToEnd();
        return;
    }
    // A selection stays with the caret at its end. Under X11 every setting of
    // a selection by Scintilla copies all of it to the primary selection
    // (QScintilla 2.13, ClaimSelection): one that is in place already is only
    // scrolled to, and another is set without that copy.
    if (Send(SCI_GETANCHOR) == selStart && Send(SCI_GETCURRENTPOS) == selEnd)
        Send(SCI_SCROLLCARET);
    else
        SetSelection(selStart, selEnd);
}

void CScintillaWnd::QueueNextSlice()
{
    if (m_bFlushQueued)
        return;
    m_bFlushQueued = true;
    QMetaObject::invokeMethod(this, &CScintillaWnd::FlushNextSlice, Qt::QueuedConnection);
}

void CScintillaWnd::FlushNextSlice()
{
    m_bFlushQueued = false;
    const qsizetype inserted = m_nPassBytes;
    m_nPassBytes = 0;
    // A display covered meanwhile goes on when it is painted again.
    if (!IsOnScreen())
        return;
    // Scintilla would wrap the lines that came in a few at a time when idle,
    // and all that are left at once at the next caret key: they are wrapped
    // here a pass at a time before the next slice comes in. While a new width
    // has every line waiting, the text still goes on coming in, a slice now
    // and then.
    QElapsedTimer pass;
    pass.start();
    const bool wrapped = WrapPendingLines(kWrapBudgetMs);
    const qint64 wrapMs = pass.elapsed();
    // Scintilla wraps all the lines of the last slice in one of its passes:
    // the next slice is as large as wraps within the budget at that rate.
    if (wrapped && inserted > 0)
        m_nSliceBytes = wrapMs > 0 ? std::clamp(qsizetype(inserted * kWrapBudgetMs / wrapMs), kMinFlushSliceBytes,
                                                kFlushSliceBytes)
                                   : kFlushSliceBytes;
    if (!m_bFlushPending)
        return;
    if (!wrapped && m_sinceInsert.isValid() && m_sinceInsert.elapsed() < kWrapHoldMs) {
        QueueNextSlice();
        return;
    }
    // One of Scintilla's wrap passes can take most of what a pass may (long
    // display lines take long to lay out): the next slice then comes in on
    // the next pass.
    if (wrapped && wrapMs > kWrapBudgetMs) {
        QueueNextSlice();
        return;
    }
    FlushPendingText();
}

void CScintillaWnd::GetSelection(qint64 &start, qint64 &end) const
{
    start = Send(SCI_GETSELECTIONSTART);
    end = Send(SCI_GETSELECTIONEND);
}

void CScintillaWnd::SetSelection(qint64 anchor, qint64 caret)
{
    if (!SelectQuietly(long(anchor), long(caret))) {
        Send(SCI_SETSEL, static_cast<unsigned long>(anchor), static_cast<long>(caret));
        return;
    }
    // The primary selection follows the selection while it is the display's.
    const CFileTextMime *primary = m_pClaims[QClipboard::Selection];
    const long start = long(std::min(anchor, caret));
    const long end = long(std::max(anchor, caret));
    if (primary && end > start && (primary->Start() != start || primary->End() != end))
        ClaimText(start, end, QClipboard::Selection);
}

bool CScintillaWnd::IsSelection(qint64 anchor, qint64 caret) const
{
    return m_bCreated && Send(SCI_GETANCHOR) == anchor && Send(SCI_GETCURRENTPOS) == caret;
}

void CScintillaWnd::SetHighlightWords(const QString &words)
{
    const QByteArray utf8 = words.toUtf8();
    Send(SCI_SETKEYWORDS, 1, utf8.constData());
    m_arrIndicatorWords.clear();
    m_nLongestIndicatorWord = 0;
    for (const QString &word : words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const QByteArray bytes = word.toUtf8();
        if (bytes.size() == word.size())
            continue; // ASCII: the lexer colours it
        m_arrIndicatorWords.append(bytes);
        m_nLongestIndicatorWord = std::max(m_nLongestIndicatorWord, long(bytes.size()));
    }
    MarkHighlightWords(0);
}

void CScintillaWnd::SetHighlightExpression(const QString &pattern)
{
    const bool had = m_pHighlightExpression != nullptr;
    if (had && m_pHighlightExpression->pattern() == pattern)
        return;
    m_pHighlightExpression.reset();
    if (!pattern.isEmpty()) {
        auto expression = std::make_unique<QRegularExpression>(pattern);
        if (expression->isValid()) {
            expression->optimize();
            m_pHighlightExpression = std::move(expression);
        }
    }
    if (!m_bCreated || (!had && !m_pHighlightExpression))
        return;
    MarkHighlightExpression(0);
}

void CScintillaWnd::MarkHighlightExpression(long from)
{
    // A line may have gone on since it was marked: it is matched again whole.
    const long start =
        Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(from))));
    const long end = Send(SCI_GETLENGTH);
    Send(SCI_SETINDICATORCURRENT, kExpressionIndicator);
    Send(SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start), end - start);
    if (!m_pHighlightExpression || end <= start)
        return;
    QByteArray utf8(end - start + 1, Qt::Uninitialized); // and the zero byte behind
    Send(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    Send(SCI_GETTARGETTEXT, 0, utf8.data());
    utf8.truncate(end - start);
    for (const CByteRange &range : ExpressionMatches(*m_pHighlightExpression, utf8))
        Send(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start + range.nStart), long(range.nLength));
}

void CScintillaWnd::MarkHighlightWords(long from)
{
    const long end = Send(SCI_GETLENGTH);
    Send(SCI_SETINDICATORCURRENT, kHighlightIndicator);
    Send(SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(from), end - from);
    if (m_arrIndicatorWords.isEmpty())
        return;
    // Whole words with case, as the lexer matches its keywords.
    Send(SCI_SETSEARCHFLAGS, SCFIND_MATCHCASE | SCFIND_WHOLEWORD);
    for (const QByteArray &word : std::as_const(m_arrIndicatorWords)) {
        long start = from;
        while (start < end) {
            Send(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
            const long found = Send(SCI_SEARCHINTARGET, static_cast<unsigned long>(word.size()), word.constData());
            if (found < 0)
                break;
            const long foundEnd = Send(SCI_GETTARGETEND);
            Send(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(found), foundEnd - found);
            start = std::max(foundEnd, found + 1);
        }
    }
}

// Scintilla lays out and wraps every line again after any change of a
// style, even to the value it has: the font, size and wrap mode are set only
// when they change.
void CScintillaWnd::SetFontName(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    QByteArray current(Send(SCI_STYLEGETFONT, STYLE_DEFAULT, static_cast<const char *>(nullptr)) + 1, '\0');
    if (m_bCreated)
        SendScintilla(SCI_STYLEGETFONT, STYLE_DEFAULT, current.data());
    current.chop(1);
    if (current != utf8)
        Send(SCI_STYLESETFONT, STYLE_DEFAULT, utf8.constData());
}

void CScintillaWnd::SetFontSize(int points)
{
    const int size = std::clamp(points, kMinFontPoints, kMaxFontPoints);
    if (Send(SCI_STYLEGETSIZE, STYLE_DEFAULT) != size)
        Send(SCI_STYLESETSIZE, STYLE_DEFAULT, size);
}

void CScintillaWnd::SetWrapMode(int mode)
{
    const int wrap = std::clamp(mode, 0, 1);
    if (Send(SCI_GETWRAPMODE) != wrap)
        Send(SCI_SETWRAPMODE, static_cast<unsigned long>(wrap));
}

void CScintillaWnd::ClearAll()
{
    DropPendingText();
    m_replacements.clear();
    ResetLineCount();
    ClearText();
    m_nLastLineBytes = 0;
    m_bLastLineContinued = false;
    ClearRuleColours();
}

QByteArray CScintillaWnd::GetSelectedFileText() const
{
    return GetFileText(Send(SCI_GETSELECTIONSTART), Send(SCI_GETSELECTIONEND));
}

QByteArray CScintillaWnd::GetFileText(long start, long end) const
{
    start = std::max(0L, start);
    end = std::min(end, Send(SCI_GETLENGTH));
    if (!m_bCreated || end <= start)
        return QByteArray();
    // Read where Scintilla keeps it (it moves its gap out of the range, which
    // after appends lies at the end): a large selection is copied once, into
    // the text handed over, and not first into a zeroed buffer.
    const auto *range = reinterpret_cast<const char *>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    if (!range)
        return QByteArray();
    const QList<qsizetype> starts = ContinuedLineStarts(start, end);
    return starts.isEmpty() ? QByteArray(range, end - start)
                            : JoinBrokenLines(QByteArray::fromRawData(range, end - start), start, starts);
}

QList<qsizetype> CScintillaWnd::ContinuedLineStarts(long start, long end) const
{
    QList<qsizetype> starts;
    const long lastLine = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(end));
    long line = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)) + 1;
    while (line <= lastLine) {
        line = Send(SCI_MARKERNEXT, static_cast<unsigned long>(line), 1L << kContinuationMarker);
        if (line < 0 || line > lastLine)
            break;
        starts.append(Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
        ++line;
    }
    return starts;
}

QMimeData *CScintillaWnd::toMimeData(const QByteArray &text, bool rectangular) const
{
    // Under X11 Scintilla hands every new selection to the primary selection
    // through here (and a dragged one), as QScintilla's default UTF-16 text,
    // after copying it out itself. The bytes are kept as they are, as a copy
    // does (text/plain is UTF-8), and are joined where over-long lines were
    // broken, and made text, only when a paste asks for them.
    if (rectangular)
        return QsciScintillaBase::toMimeData(text, rectangular);
    const long start = Send(SCI_GETSELECTIONSTART);
    const long end = Send(SCI_GETSELECTIONEND);
    if (Send(SCI_GETSELECTIONS) > 1 || text.size() != end - start) {
        auto *mime = new QMimeData; // several selections
        mime->setData(QStringLiteral("text/plain"), text);
        return mime;
    }
    auto *mime = new CFileTextMime(text, start, ContinuedLineStarts(start, end));
    // Followed by appends (FlushPendingText), as a claim of the display's own.
    m_pClaims[QClipboard::Selection] = mime;
    const_cast<CScintillaWnd *>(this)->WatchClaimedText();
    return mime;
}

void CScintillaWnd::SelectAll()
{
    // Scintilla's select all (QScintilla 2.13) copies every line for the
    // primary selection under X11 (ClaimSelection): 10 MB cost 100 to 200 ms,
    // most of it in fresh memory. Set this way the selection is not copied;
    // the text is claimed where it is.
    const long length = Send(SCI_GETLENGTH);
    Send(SCI_CLEARSELECTIONS);
    Send(SCI_SETSELECTION, 0, length); // caret, anchor
    if (length > 0)
        ClaimText(0, length, QClipboard::Selection);
}

bool CScintillaWnd::SelectQuietly(long anchor, long caret)
{
    if (Send(SCI_GETSELECTIONS) > 1 || Send(SCI_GETSELECTIONMODE) != SC_SEL_STREAM)
        return false;
    Send(SCI_SETSELECTION, static_cast<unsigned long>(caret), anchor);
    Send(SCI_SCROLLCARET);
    return true;
}

void CScintillaWnd::SelectByKey(long anchor, long caret)
{
    if (!SelectQuietly(anchor, caret)) {
        Send(SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
        return;
    }
    // Scintilla claims the primary selection for every selection a key
    // makes that is not empty; so does the display, without the copy.
    if (anchor != caret)
        ClaimText(std::min(anchor, caret), std::max(anchor, caret), QClipboard::Selection);
}

void CScintillaWnd::ClaimText(long start, long end, int mode)
{
    QClipboard *clipboard = QApplication::clipboard();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        return;
    auto *mime = new CFileTextMime(this, start, end, mode == QClipboard::Selection);
    m_pClaims[mode] = mime;
    WatchClaimedText();
    clipboard->setMimeData(mime, QClipboard::Mode(mode));
}

void CScintillaWnd::WatchClaimedText()
{
    // Before-change notices only: QScintilla's own work for a notice (its
    // accessible's count of the characters before the change) is done for
    // changes made, not for changes about to be made.
    Send(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
}

void CScintillaWnd::OnTextChanging(int position, int type, int length)
{
    if (m_bTrimming)
        return; // TrimTopLines has seen to the claims
    bool watching = false;
    for (int mode = QClipboard::Clipboard; mode <= QClipboard::Selection; ++mode) {
        CFileTextMime *claim = m_pClaims[mode];
        // The clipboard's text once out of the display needs nothing more;
        // the primary selection's place is followed for FlushPendingText.
        if (claim && mode == QClipboard::Clipboard && !claim->IsInDisplay())
            m_pClaims[mode] = claim = nullptr;
        if (!claim)
            continue;
        watching = true;
        const bool insert = type & SC_MOD_BEFOREINSERT;
        if (position >= claim->End())
            continue; // behind it: appended text
        if (insert ? position <= claim->Start() : position + long(length) <= claim->Start()) {
            claim->Move(insert ? length : -length); // before it: lines over the cap
            continue;
        }
        claim->TakeOut();
    }
    if (!watching)
        Send(SCI_SETMODEVENTMASK, 0);
}

void CScintillaWnd::CopySelection()
{
    // Rectangular and multiple selections are Scintilla's own business.
    if (Send(SCI_SELECTIONISRECTANGLE) || Send(SCI_GETSELECTIONS) > 1) {
        Send(SCI_COPY);
        return;
    }
    const long start = Send(SCI_GETSELECTIONSTART);
    const long end = Send(SCI_GETSELECTIONEND);
    if (end <= start)
        return; // as Scintilla's copy: an empty selection leaves the clipboard alone
    // Handed over as UTF-8, as the display holds it, and copied out of the
    // display only when a paste asks for it or the display is about to
    // change it.
    ClaimText(start, end, QClipboard::Clipboard);
}

bool CScintillaWnd::IsEmpty() const
{
    return !m_bCreated || (!m_bFlushPending && Send(SCI_GETLENGTH) == 0);
}

int CScintillaWnd::GetCurrentLineNo() const
{
    return static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SCI_GETCURRENTPOS))))
           + 1;
}

void CScintillaWnd::AddBookmark(int line)
{
    Send(SCI_MARKERADD, static_cast<unsigned long>(line - 1), 0L);
}

void CScintillaWnd::DeleteBookmark(int line)
{
    if (Send(SCI_MARKERGET, static_cast<unsigned long>(line - 1)) & 1)
        Send(SCI_MARKERDELETE, static_cast<unsigned long>(line - 1), 0L);
}

void CScintillaWnd::DeleteAllBookmarks()
{
    // Marker 0 only: the continuation marks of long lines stay.
    Send(SCI_MARKERDELETEALL, 0);
}

void CScintillaWnd::GotoNextBookmark()
{
    const long line = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SCI_GETCURRENTPOS)));
    const long found = Send(SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), 1);
    if (found >= 0)
        Send(SCI_GOTOLINE, static_cast<unsigned long>(found));
}

void CScintillaWnd::GotoPrevBookmark()
{
    const long line = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SCI_GETCURRENTPOS)));
    if (line < 1)
        return; // nothing lies before the first line
    const long found = Send(SCI_MARKERPREVIOUS, static_cast<unsigned long>(line - 1), 1);
    if (found >= 0)
        Send(SCI_GOTOLINE, static_cast<unsigned long>(found));
}

bool CScintillaWnd::IsOwnKey(const QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_A:
        return (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    case Qt::Key_C:
    case Qt::Key_F:
        return ctrl;
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
        return !ctrl;
    default:
        return false;
    }
}

bool CScintillaWnd::PreTranslateKey(const QKeyEvent *e)
{
    if (!IsOwnKey(e))
        return false;
    switch (e->key()) {
    case Qt::Key_A:
        SelectAll();
        break;
    case Qt::Key_C:
        CopySelection();
        break;
    case Qt::Key_F2:
        GotoPrevBookmark();
        break;
    case Qt::Key_F4:
        GotoNextBookmark();
        break;
    case Qt::Key_F:
        OnFind();
        break;
    case Qt::Key_F3:
        FindNext(m_strFindText);
        break;
    default:
        break;
    }
    return true;
}

long CScintillaWnd::FindText(const QByteArray &utf8, long from, long to, long &matchEnd) const
{
    // Scintilla's Sci_TextToFind (positions as long).
    struct TextToFind
    {
        struct
        {
            long cpMin;
            long cpMax;
        } chrg;
        const char *lpstrText;
        struct
        {
            long cpMin;
            long cpMax;
        } chrgText;
    } find{{from, to}, utf8.constData(), {0, 0}};
    if (!m_bCreated)
        return -1;
    const long found = SendScintilla(SCI_FINDTEXT, static_cast<unsigned long>(m_nSearchFlags), &find);
    matchEnd = find.chrgText.cpMax;
    return found;
}

bool CScintillaWnd::HasMatch(const QString &text) const
{
    long end = 0;
    return !text.isEmpty() && FindText(text.toUtf8(), 0, Send(SCI_GETLENGTH), end) >= 0;
}

bool CScintillaWnd::FindNext(const QString &text)
{
    if (text.isEmpty() || !m_bCreated)
        return false;
    const QByteArray utf8 = text.toUtf8();
    long end = 0;
    long found = FindText(utf8, Send(SCI_GETCURRENTPOS), Send(SCI_GETLENGTH), end);
    if (found < 0) {
        found = FindText(utf8, 0, Send(SCI_GETLENGTH), end);
        if (found < 0)
            return false;
        if (m_bMsgWhenFindEnd) {
            QPointer<CScintillaWnd> alive(this);
            ShowMessage(LoadResString(IDS_FIND_WRAPPED));
            // Following went on meanwhile: appends keep the match where it
            // was, but a reloaded display may hold other text.
            if (!alive || (found = FindText(utf8, 0, Send(SCI_GETLENGTH), end)) < 0)
                return false;
        }
    }
    setFocus(Qt::OtherFocusReason);
    Send(SCI_GOTOPOS, static_cast<unsigned long>(found));
    Send(SCI_SETSEL, static_cast<unsigned long>(found), end);
    return true;
}

QString CScintillaWnd::GetSelectedText() const
{
    if (Send(SCI_GETSELECTIONEND) <= Send(SCI_GETSELECTIONSTART))
        return QString();
    // Asked for its length first: a rectangular selection is longer than
    // its end minus its start.
    const long length = Send(SCI_GETSELTEXT, 0, nullptr);
    if (length <= 0)
        return QString();
    try {
        QByteArray text(length + 1, '\0');
        SendScintilla(SCI_GETSELTEXT, 0UL, static_cast<void *>(text.data()));
        return QString::fromUtf8(text.constData());
    } catch (const std::bad_alloc &) {
        return QString();
    }
}

void CScintillaWnd::ShowMessage(const QString &text)
{
    if (m_pFindPrompt)
        m_pFindPrompt->ShowFindNotice(window(), text);
}

void CScintillaWnd::OnFind()
{
    if (!m_pFindPrompt)
        return;
    QPointer<CScintillaWnd> alive(this);
    const QString selected = GetSelectedText();
    QString text = selected.isEmpty() ? m_strFindText : selected;
    const bool confirmed = m_pFindPrompt->AskFindText(window(), text);
    if (!alive)
        return;
    if (confirmed) {
        m_strFindText = text;
        if (HasMatch(m_strFindText))
            FindNext(m_strFindText);
        else
            ShowMessage(LoadResString(IDS_FIND_NOT_FOUND));
    }
    if (alive)
        setFocus(Qt::OtherFocusReason);
}

void CScintillaWnd::WakeCaret()
{
    if (!m_bCreated || m_nCaretPeriod <= 0)
        return;
    if (!m_caretRestTimer.isActive())
        Send(SCI_SETCARETPERIOD, static_cast<unsigned long>(m_nCaretPeriod));
    m_caretRestTimer.start(kCaretRestMs, this);
}

void CScintillaWnd::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_caretRestTimer.timerId()) {
        m_caretRestTimer.stop();
        // Period 0: the caret stays on, and its blink timer is gone.
        Send(SCI_SETCARETPERIOD, 0);
        return;
    }
    if (e->timerId() == m_growthTimer.timerId()) {
        GrowTextBuffers();
        if (m_bGrowthHeld && !m_growth.IsPreparing()) {
            m_bGrowthHeld = false;
            QueueNextSlice();
        }
        return;
    }
    QsciScintillaBase::timerEvent(e);
}

bool CScintillaWnd::viewportEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Paint:
        // On screen again: take in what was held back, then paint that.
        if (m_bFlushPending)
            QMetaObject::invokeMethod(this, &CScintillaWnd::FlushPendingText, Qt::QueuedConnection);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        WakeCaret();
        break;
    default:
        break;
    }
    return QsciScintillaBase::viewportEvent(e);
}

void CScintillaWnd::resizeEvent(QResizeEvent *e)
{
    // A display that follows its newest line keeps it in view at any size:
    // text set while the window was small or not yet laid out (several files
    // opened at once) would otherwise leave it below the bottom edge.
    const long caret = m_bCreated ? Send(SCI_GETCURRENTPOS) : -1;
    const bool following = caret >= 0 && Send(SCI_GETANCHOR) == caret
                           && Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret))
                                  == Send(SCI_GETLINECOUNT) - 1;
    QsciScintillaBase::resizeEvent(e);
    if (following)
        Send(SCI_SCROLLCARET);
}

bool CScintillaWnd::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::PaletteChange:
        if (m_bCreated)
            ApplyColours();
        break;
    case QEvent::KeyPress:
    case QEvent::FocusIn:
    case QEvent::InputMethod:
        WakeCaret();
        break;
    default:
        break;
    }
    // The control's keys come before the main window's shortcuts (Ctrl+C
    // copies here rather than reaching the frame's copy command).
    if (e->type() == QEvent::ShortcutOverride && IsOwnKey(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return QsciScintillaBase::event(e);
}

bool CScintillaWnd::MovesCaret(const QKeyEvent *e)
{
    // The moves in Scintilla's own key map (QsciScintillaBase keeps
    // Scintilla's); other combinations of these keys move nothing.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const Qt::KeyboardModifiers other = mods & ~Qt::ShiftModifier;
    const bool altShift = other == Qt::AltModifier && shift; // rectangular selection
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        return other == Qt::NoModifier || other == Qt::ControlModifier || altShift;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return other == Qt::NoModifier || (other == Qt::ControlModifier && !shift) || altShift;
    case Qt::Key_Home:
    case Qt::Key_End:
        return other == Qt::NoModifier || other == Qt::ControlModifier || other == Qt::AltModifier;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return other == Qt::NoModifier || altShift;
    case Qt::Key_Slash:        // word parts
    case Qt::Key_Backslash:
    case Qt::Key_BracketLeft:  // paragraphs
    case Qt::Key_BracketRight:
        return other == Qt::ControlModifier;
    default:
        return false;
    }
}

void CScintillaWnd::keyPressEvent(QKeyEvent *e)
{
    e->accept();
    // Keys come after those held before them.
    if (m_heldKeys.empty() && DispatchKey(e))
        return;
    if (m_heldKeys.empty())
        ShowKeysHeld(true);
    m_heldKeys.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent *>(e->clone())));
    if (!m_bReplayQueued) {
        m_bReplayQueued = true;
        QMetaObject::invokeMethod(this, &CScintillaWnd::ReplayHeldKeys, Qt::QueuedConnection);
    }
}

bool CScintillaWnd::DispatchKey(QKeyEvent *e)
{
    if (MovesCaret(e) && !WrapPendingLines(m_nKeyWrapBudgetMs))
        return MoveCaretWhileWrapping(e);
    m_nChosenCaret = -1;
    HandleKey(e);
    return true;
}

bool CScintillaWnd::MoveCaretWhileWrapping(const QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool alt = mods == Qt::AltModifier; // Alt+Home, Alt+End: by display lines
    if (!alt && (mods & ~(Qt::ShiftModifier | Qt::ControlModifier)))
        return false;
    const bool extend = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const long caret = Send(SCI_GETCURRENTPOS);
    const long anchor = Send(SCI_GETANCHOR);
    const auto line = static_cast<unsigned long>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
    long target = caret;
    bool vertical = false;
    switch (e->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
        if (alt) {
            target = DisplayLineBound(caret, e->key() == Qt::Key_End);
            break;
        }
        if (e->key() == Qt::Key_End) {
            target = ctrl ? Send(SCI_GETLENGTH) : Send(SCI_GETLINEENDPOSITION, line);
            break;
        }
        if (ctrl) {
            target = 0;
        } else {
            // To the first character that is not a blank, and from there to
            // the line's start.
            const long text = Send(SCI_GETLINEINDENTPOSITION, line);
            target = caret == text ? Send(SCI_POSITIONFROMLINE, line) : text;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (ctrl) {
            const bool left = e->key() == Qt::Key_Left;
            MoveAsTextView(extend ? (left ? SCI_WORDLEFTEXTEND : SCI_WORDRIGHTEXTEND)
                                  : (left ? SCI_WORDLEFT : SCI_WORDRIGHT));
            return true;
        }
        const bool left = e->key() == Qt::Key_Left;
        if (!extend && anchor != caret)
            target = left ? std::min(anchor, caret) : std::max(anchor, caret);
        else
            target = Send(left ? SCI_POSITIONBEFORE : SCI_POSITIONAFTER, static_cast<unsigned long>(caret));
        break;
    }
    // With Shift: where a layout types these characters only with Shift.
    // Where they are typed without it, Qt reports Ctrl+Shift with the
    // shifted characters (?, |, {, }), which Scintilla does not bind.
    case Qt::Key_Slash:
        MoveAsTextView(extend ? SCI_WORDPARTLEFTEXTEND : SCI_WORDPARTLEFT);
        return true;
    case Qt::Key_Backslash:
        MoveAsTextView(extend ? SCI_WORDPARTRIGHTEXTEND : SCI_WORDPARTRIGHT);
        return true;
    case Qt::Key_BracketLeft:
        MoveAsTextView(extend ? SCI_PARAUPEXTEND : SCI_PARAUP);
        return true;
    case Qt::Key_BracketRight:
        MoveAsTextView(extend ? SCI_PARADOWNEXTEND : SCI_PARADOWN);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (ctrl) {
            // Scrolls a display line, the caret only as far as it has to stay
            // on screen: Scintilla's own command wraps no more than the lines
            // it paints, which the repaint has wrapped.
            viewport()->repaint();
            Send(e->key() == Qt::Key_Up ? SCI_LINESCROLLUP : SCI_LINESCROLLDOWN);
            m_nChosenCaret = -1;
            return true;
        }
        [[fallthrough]];
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (ctrl)
            return false;
        vertical = true;
        // Scintilla wraps the lines it paints: those around the caret, which
        // is on screen after every move.
        viewport()->repaint();
        const bool page = e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown;
        const long direction = e->key() == Qt::Key_Up || e->key() == Qt::Key_PageUp ? -1 : 1;
        const long rows = page ? std::max(1L, Send(SCI_LINESONSCREEN) - 1) : 1;
        const long x = m_nChosenCaret == caret ? m_nChosenX : Send(SCI_POINTXFROMPOSITION, 0, caret);
        const long y = Send(SCI_POINTYFROMPOSITION, 0, caret);
        target = Send(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(x),
                      y + direction * rows * Send(SCI_TEXTHEIGHT, line));
        if (page)
            Send(SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(
                                              std::max(0L, Send(SCI_GETFIRSTVISIBLELINE) + direction * rows)));
        m_nChosenX = x;
        break;
    }
    default:
        return false;
    }
    // Both scroll the caret into view as far as the display lines are known,
    // without waiting for the rest to be wrapped.
    if (extend)
        SelectByKey(anchor, target);
    else
        Send(SCI_GOTOPOS, static_cast<unsigned long>(target));
    if (vertical) {
        m_nChosenCaret = target;
    } else {
        m_nChosenCaret = -1;
        Send(SCI_CHOOSECARETX);
    }
    return true;
}

long CScintillaWnd::DisplayLineBound(long caret, bool end)
{
    // Scintilla's own command lays out the caret's line alone to find its
    // display line, and then wraps every waiting line as the caret moves.
    // The same layout answers where each position of the line is drawn: the
    // positions on the caret's display line are those drawn at its height.
    // The repaint has Scintilla take up the display's present width.
    viewport()->repaint();
    const auto line = static_cast<unsigned long>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)));
    const auto height = [this](long pos) { return Send(SCI_POINTYFROMPOSITION, 0, pos); };
    const long y = height(caret);
    if (!end) {
        long low = Send(SCI_POSITIONFROMLINE, line);
        long high = caret;
        while (low < high) {
            const long mid = low + (high - low) / 2;
            if (height(mid) < y)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }
    const long lineEnd = Send(SCI_GETLINEENDPOSITION, line);
    long low = caret;
    long high = lineEnd;
    while (low < high) {
        const long mid = low + (high - low + 1) / 2;
        if (height(mid) > y)
            high = mid - 1;
        else
            low = mid;
    }
    // Before a break that is not the line's end Scintilla puts the caret
    // one byte back, and then out of a character it lands in, forwards.
    while (low < lineEnd && (Send(SCI_GETCHARAT, static_cast<unsigned long>(low)) & 0xC0) == 0x80)
        ++low;
    return low;
}

void CScintillaWnd::MoveAsTextView(unsigned command)
{
    // Scintilla's key commands wrap every waiting line before they scroll
    // (QScintilla 2.13, Editor::MovedCaret); a view that wraps nothing runs
    // the same command on the same text at once. It shares the document only
    // for the moment: each view of a document is told of every change to it.
    if (!m_pTextView)
        m_pTextView = std::make_unique<CScintillaWnd>();
    CScintillaWnd &view = *m_pTextView;
    view.SendScintilla(SCI_SETDOCPOINTER, 0UL, SendScintillaPtrResult(SCI_GETDOCPOINTER));
    view.SendScintilla(SCI_SETSEL, static_cast<unsigned long>(Send(SCI_GETANCHOR)), Send(SCI_GETCURRENTPOS));
    view.SendScintilla(command);
    const long anchor = view.SendScintilla(SCI_GETANCHOR);
    const long caret = view.SendScintilla(SCI_GETCURRENTPOS);
    view.SendScintilla(SCI_SETDOCPOINTER, 0UL, static_cast<void *>(nullptr));
    SelectByKey(anchor, caret);
    m_nChosenCaret = -1;
    Send(SCI_CHOOSECARETX);
}

void CScintillaWnd::ShowKeysHeld(bool held)
{
    // Back to the pointer Scintilla set, which it does not set again until
    // it would change.
    if (held) {
        m_heldCursor = viewport()->cursor();
        viewport()->setCursor(Qt::BusyCursor);
    } else {
        viewport()->setCursor(m_heldCursor);
    }
}

bool CScintillaWnd::IsCommandKey(const QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    // Cut and paste by the keys that go with Shift.
    return (e->modifiers() & Qt::ShiftModifier) && (e->key() == Qt::Key_Insert || e->key() == Qt::Key_Delete);
}

void CScintillaWnd::HandleKey(QKeyEvent *e)
{
    if (PreTranslateKey(e)) {
        e->accept();
        return;
    }
    if (!IsCommandKey(e)) {
        QsciScintillaBase::keyPressEvent(e);
        return;
    }
    // Scintilla types the text of any key it has no command for, Alt+B as
    // "b" (QScintilla 2.13), and its commands under Ctrl cut, paste, delete
    // words or lines and change case. Such keys only move, select or copy
    // here: the key goes in without its text, and the document is read-only
    // while Scintilla runs its command.
    QKeyEvent bare(e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                   e->nativeModifiers(), QString(), e->isAutoRepeat(), e->count());
    Send(SCI_SETREADONLY, 1);
    QsciScintillaBase::keyPressEvent(&bare);
    Send(SCI_SETREADONLY, 0);
    e->setAccepted(bare.isAccepted());
}

void CScintillaWnd::ReplayHeldKeys()
{
    m_bReplayQueued = false;
    const QPointer<CScintillaWnd> alive(this);
    while (!m_heldKeys.empty()) {
        // Out of the queue first: Ctrl+F runs a dialog, and the window may
        // go meanwhile.
        std::unique_ptr<QKeyEvent> key = std::move(m_heldKeys.front());
        m_heldKeys.pop_front();
        if (!DispatchKey(key.get())) {
            m_heldKeys.push_front(std::move(key));
            m_bReplayQueued = true;
            QMetaObject::invokeMethod(this, &CScintillaWnd::ReplayHeldKeys, Qt::QueuedConnection);
            return;
        }
        if (!alive)
            return;
    }
    ShowKeysHeld(false);
}
