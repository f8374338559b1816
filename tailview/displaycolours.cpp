#include "tailview/scintillawnd.h"

#include "tailview/expressionmarks.h"
#include "tailview/highlightrules.h"
#include "platform/setupsettings.h"

#include <QPalette>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

// The display's colours: the styles of the lexer for light and dark
// palettes, the highlight words and expression, and the highlight rules that
// colour each line once its line end has come in.

namespace {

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

} // namespace

void CScintillaWnd::InitIndicators()
{
    Send(SCI_INDICSETSTYLE, kHighlightIndicator, INDIC_TEXTFORE);
    Send(SCI_INDICSETSTYLE, kExpressionIndicator, INDIC_TEXTFORE);
    Send(SCI_INDICSETSTYLE, kRuleIndicator, INDIC_TEXTFORE);
    Send(SCI_INDICSETFLAGS, kRuleIndicator, kIndicFlagValueFore);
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
    ColourLines(m_nRulesLine, last);
    m_nRulesLine = std::max(m_nRulesLine, last);
}

void CScintillaWnd::ColourLines(long first, long last)
{
    if (last <= first || !m_pRules)
        return;
    // The complete lines come out of the display in one piece and are
    // decoded line by line into one buffer: no allocation per line.
    const long blockStart = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    const long blockEnd = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(last));
    QByteArray utf8(blockEnd - blockStart + 1, Qt::Uninitialized); // and the zero byte behind
    Send(SCI_SETTARGETRANGE, static_cast<unsigned long>(blockStart), blockEnd);
    Send(SCI_GETTARGETTEXT, 0, utf8.data());
    QString units(utf8.size(), Qt::Uninitialized); // a UTF-8 byte gives at most one unit
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (long line = first; line < last; ++line) {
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

void CScintillaWnd::MarkHighlightExpression(long from, long to)
{
    // A line may have gone on since it was marked: it is matched again whole.
    const long start =
        Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(from))));
    const long end = to < 0 ? Send(SCI_GETLENGTH) : to;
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

void CScintillaWnd::MarkHighlightWords(long from, long to)
{
    const long end = to < 0 ? Send(SCI_GETLENGTH) : to;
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
