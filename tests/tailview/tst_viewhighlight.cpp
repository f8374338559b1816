#include "filewriter.h"
#include "viewfixture.h"

#include "tailview/filtermode.h"

#include <QTest>

namespace {

using Kind = CHighlightRule::Kind;
using Target = CHighlightRule::Target;

constexpr unsigned long kRuleIndicator = QsciScintillaBase::INDIC_CONTAINER + 1;

// "오류" in CP949.
const QByteArray kErrorKo("\xbf\xc0\xb7\xf9");

// The rule marker on a display line, or -1.
int RuleMarker(const CScintillaWnd &edit, int line)
{
    const long mask = edit.SendScintilla(QsciScintillaBase::SCI_MARKERGET, static_cast<unsigned long>(line));
    for (int i = 0; i < CScintillaWnd::kRuleMarkerCount; ++i)
        if (mask & (1L << (CScintillaWnd::kFirstRuleMarker + i)))
            return i;
    return -1;
}

// The colour (0xBBGGRR) the rules gave the text at a byte position, or 0.
long MatchColour(const CScintillaWnd &edit, long pos)
{
    return edit.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, kRuleIndicator, pos) & 0xFFFFFF;
}

long MarkerBack(const CScintillaWnd &edit, int marker)
{
    // Scintilla has no getter for a marker's colour; the line's style of
    // drawing is enough to tell a background marker.
    return edit.SendScintilla(QsciScintillaBase::SCI_MARKERSYMBOLDEFINED,
                              static_cast<unsigned long>(CScintillaWnd::kFirstRuleMarker + marker));
}

// Whether the text at a byte position shows in the filter's highlight
// colour: the lexer's keyword style for ASCII words, an indicator of the
// same colour for other words and for an expression's matches.
bool FilterMarked(CScintillaWnd &edit, long pos)
{
    edit.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    if (edit.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)) == 16)
        return true;
    const long indicators = edit.SendScintilla(QsciScintillaBase::SCI_INDICATORALLONFOR, static_cast<unsigned long>(pos));
    for (const unsigned long indicator : {0UL + QsciScintillaBase::INDIC_CONTAINER, 2UL + QsciScintillaBase::INDIC_CONTAINER}) {
        if (!(indicators & (1L << indicator)))
            continue;
        if (edit.SendScintilla(QsciScintillaBase::SCI_INDICGETSTYLE, indicator) == QsciScintillaBase::INDIC_TEXTFORE
            && edit.SendScintilla(QsciScintillaBase::SCI_INDICGETFORE, indicator) == 0x0000FF)
            return true;
    }
    return false;
}

} // namespace

// Highlight rules on a real view following a real file: lines coloured as
// they arrive, a line cut between two reads coloured once it is whole, and
// the whole display coloured again when the rules change.
class TestViewHighlight : public QObject
{
    Q_OBJECT
private slots:
    void linesColouredAsTheyArrive();
    void noRulesColourNothing();
    void filterMatchesMarked_data();
    void filterMatchesMarked();
};

void TestViewHighlight::linesColouredAsTheyArrive()
{
    CViewFixture f;
    f.m_frame.m_pRules = std::make_shared<const CHighlightRules>(QList<CHighlightRule>{
        {Kind::Text, true, Target::Line, 0xFF0000, QStringLiteral("ERROR")},
        {Kind::Regex, false, Target::Match, 0x0000FF, QStringLiteral("오류|warn\\w*")},
        {Kind::Text, false, Target::Line, 0x00FF00, QStringLiteral("ok")},
    });
    const QString log = f.Path("app.log");
    QVERIFY(WriteFile(log, "a ERROR\nb ok\nc none\n"));
    CKavrixView *view = f.Open(log);
    const CScintillaWnd &edit = view->GetEditCtrl();
    QCOMPARE(RuleMarker(edit, 0), 0);
    QCOMPARE(RuleMarker(edit, 1), 1);
    QCOMPARE(RuleMarker(edit, 2), -1);
    QCOMPARE(MarkerBack(edit, 0), long(QsciScintillaBase::SC_MARK_BACKGROUND));

    // A line cut by the end of a read is judged once it is whole: "Warn"
    // alone is not coloured, "Warning" then is, in full.
    const long line3 = 20;
    QVERIFY(AppendFile(log, "d Warn"));
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view).mid(line3), QByteArray("d Warn"));
    QCOMPARE(MatchColour(edit, line3 + 2), 0);
    QVERIFY(AppendFile(log, "ing " + kErrorKo + " ERR\nERROR\n"));
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view).mid(line3), QByteArray("d Warning 오류 ERR\nERROR\n"));
    QCOMPARE(RuleMarker(edit, 3), -1);
    QCOMPARE(MatchColour(edit, line3 + 1), 0);
    QCOMPARE(MatchColour(edit, line3 + 2), 0xFF0000);
    QCOMPARE(MatchColour(edit, line3 + 8), 0xFF0000);
    QCOMPARE(MatchColour(edit, line3 + 9), 0);
    QCOMPARE(MatchColour(edit, line3 + 10), 0xFF0000); // "오류": 6 bytes of UTF-8
    QCOMPARE(MatchColour(edit, line3 + 15), 0xFF0000);
    QCOMPARE(MatchColour(edit, line3 + 16), 0);
    QCOMPARE(RuleMarker(edit, 4), 0);

    // New rules colour the whole display again, once.
    view->GetEditCtrl().SetHighlightRules(std::make_shared<const CHighlightRules>(
        QList<CHighlightRule>{{Kind::Text, false, Target::Line, 0x123456, QStringLiteral("none")}}));
    for (int line = 0; line < 5; ++line)
        QCOMPARE(RuleMarker(edit, line), line == 2 ? 0 : -1);
    QCOMPARE(MatchColour(edit, line3 + 2), 0);

    // A reload keeps colouring by the rules in force.
    view->GetEditCtrl().SetHighlightRules(f.m_frame.m_pRules);
    QVERIFY(view->OnReloadRequest());
    QCOMPARE(RuleMarker(edit, 0), 0);
    QCOMPARE(RuleMarker(edit, 2), -1);
    QCOMPARE(MatchColour(edit, line3 + 2), 0xFF0000);
}

void TestViewHighlight::noRulesColourNothing()
{
    CViewFixture f;
    const QString log = f.Path("plain.log");
    QVERIFY(WriteFile(log, "a ERROR\nb ok\n"));
    CKavrixView *view = f.Open(log);
    const CScintillaWnd &edit = view->GetEditCtrl();
    QVERIFY(AppendFile(log, "c ERROR\n"));
    CViewFixture::Tick(view);
    for (int line = 0; line < 4; ++line)
        QCOMPARE(edit.SendScintilla(QsciScintillaBase::SCI_MARKERGET, static_cast<unsigned long>(line)), 0L);
    QCOMPARE(edit.SendScintilla(QsciScintillaBase::SCI_INDICATOREND, kRuleIndicator, 0L), 0L);
}

void TestViewHighlight::filterMatchesMarked_data()
{
    // The log comes in two reads, the second finishing a line the first
    // began. marked: what shows in the highlight colour (each occurrence in
    // the display); plain: what does not.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArrayList>("marked");
    QTest::addColumn<QByteArrayList>("plain");
    const int contains = int(FilterMode::Contains);
    const int regex = int(FilterMode::Regex);
    QTest::addRow("text") << contains << QStringLiteral("timeout") << QByteArrayList{"timeout"}
                          << QByteArrayList{"timer", "conn"};
    QTest::addRow("expression") << regex << QStringLiteral("time\\w+") << QByteArrayList{"timeout", "timer"}
                                << QByteArrayList{"conn", "tim "};
    QTest::addRow("Korean expression") << regex << QStringLiteral("오류|경고") << QByteArrayList{"오류", "경고"}
                                       << QByteArrayList{"timeout"};
    QTest::addRow("with case") << regex << QStringLiteral("Timeout") << QByteArrayList{}
                               << QByteArrayList{"timeout"};
    QTest::addRow("expression that does not compile") << regex << QStringLiteral("(time") << QByteArrayList{}
                                                       << QByteArrayList{"timeout", "timer"};
    QTest::addRow("excluded text") << int(FilterMode::NotContains) << QStringLiteral("timeout") << QByteArrayList{}
                                   << QByteArrayList{"timeout"};
}

void TestViewHighlight::filterMatchesMarked()
{
    QFETCH(int, mode);
    QFETCH(QString, filter);
    QFETCH(QByteArrayList, marked);
    QFETCH(QByteArrayList, plain);
    CViewFixture f;
    f.m_frame.m_strFilter = filter;
    f.m_frame.m_nFilterMode = mode;
    // "경고" and "오류" in CP949.
    const QString log = f.Path("app.log");
    QVERIFY(WriteFile(log, "conn timeout \xb0\xe6\xb0\xed\ntim "));
    CKavrixView *view = f.Open(log);
    QVERIFY(AppendFile(log, "timer " + kErrorKo + "\n"));
    CViewFixture::Tick(view);
    CScintillaWnd &edit = view->GetEditCtrl();
    const QByteArray text = DisplayText(view);
    QCOMPARE(text, QByteArray("conn timeout 경고\ntim timer 오류\n"));

    for (const QByteArray &word : marked) {
        for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
            QVERIFY2(FilterMarked(edit, long(at)), word.constData());
            QVERIFY2(FilterMarked(edit, long(at + word.size() - 1)), word.constData());
            QVERIFY2(!FilterMarked(edit, long(at + word.size())), word.constData());
        }
    }
    for (const QByteArray &word : plain)
        QVERIFY2(!FilterMarked(edit, long(text.indexOf(word))), word.constData());
}

QTEST_MAIN(TestViewHighlight)
#include "tst_viewhighlight.moc"
