/*
 * Tests CHighlightRule, the stored form of one highlight rule, and CHighlightRules, which compiles
 * a list of rules and reports, for a line, the first rule that matches and the ranges it colours.
 * Rules are parsed from and formatted to a ';'-separated text. They are compiled with invalid ones
 * kept but disabled, and saved and loaded through CSettings on a CProfile whose files lie in a
 * temporary directory. LoadRules and SaveRules go through the same settings calls the program
 * uses.
 */
#include "platform/profile.h"
#include "platform/settings.h"
#include "tailview/highlightrules.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Kind = CHighlightRule::Kind;
using Target = CHighlightRule::Target;
using Range = CHighlightRules::Range;

// Lets rule lists and range lists serve as QTest columns.
Q_DECLARE_METATYPE(QList<CHighlightRule>)
Q_DECLARE_METATYPE(QList<Range>)

namespace {

// Builds a rule with a default colour, so rows name only what they test; the arguments follow the
// order of CHighlightRule's braced initialiser.
CHighlightRule Rule(Kind kind, bool caseSensitive, Target target, const QString &pattern, unsigned rgb = 0x112233)
{
    return CHighlightRule{kind, caseSensitive, target, rgb, pattern};
}

} // namespace

// Highlight rules without a window: their stored form, which rule colours a
// line and where, rules that cannot be compiled, and the profile round trip.
namespace {
// The rules as the program reads them from the profile at its start.
QList<CHighlightRule> LoadRules(const CProfile &profile)
{
    // CSettings takes a non-const profile pointer, hence the const_cast; FromStored turns the
    // stored values into rules and passes over any it cannot read, as saveLoadRoundTrip checks.
    return CHighlightRules::FromStored(CSettings(const_cast<CProfile *>(&profile)).HighlightRules());
}
// Stores rules as the rules command does: the settings read afresh, changed and saved.
void SaveRules(CProfile &profile, const QList<CHighlightRule> &rules)
{
    CSettings settings(&profile);
    // ToStored is given the values already stored, so that unreadable ones can survive the save,
    // which saveLoadRoundTrip expects.
    settings.SetHighlightRules(CHighlightRules::ToStored(rules, settings.HighlightRules()));
    // Save is what lets a fresh CProfile on the same path read the rules back.
    settings.Save();
}
} // namespace

class TestHighlightRules : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void matchLine_data();
    void matchLine();
    void invalidRuleIsKeptButDisabled();
    void saveLoadRoundTrip();
    void handWrittenRules();
    void startingRules();

private:
    // One temporary directory for the whole test object; each test uses a file name of its own in
    // it.
    QTemporaryDir m_dir;
};

void TestHighlightRules::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("pattern");
    // The fields are kind, case flag, target, colour and pattern, in that order.
    QTest::addRow("text rule") << "text;0;line;#FF0000;ERROR" << true << "ERROR";
    // Everything after the fourth ';' is the pattern, so separators, '#' and empty fields inside
    // it are kept.
    QTest::addRow("pattern holds separators") << "regex;1;match;#00ff00;a;b;#c;;" << true << "a;b;#c;;";
    QTest::addRow("empty pattern") << "text;0;line;#000000;" << true << "";
    QTest::addRow("unknown kind") << "word;0;line;#FF0000;x" << false << "";
    QTest::addRow("case not 0 or 1") << "text;2;line;#FF0000;x" << false << "";
    QTest::addRow("unknown target") << "text;0;page;#FF0000;x" << false << "";
    // The colour must be '#' and six hex digits; this row and the next two each break one of
    // these.
    QTest::addRow("colour without #") << "text;0;line;FF0000;x" << false << "";
    QTest::addRow("short colour") << "text;0;line;#FFF;x" << false << "";
    QTest::addRow("colour not hex") << "text;0;line;#GG0000;x" << false << "";
    // Fewer than five fields is no rule, even with the kind, case flag and target right.
    QTest::addRow("missing fields") << "text;0;line" << false << "";
}

void TestHighlightRules::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, pattern);
    const std::optional<CHighlightRule> rule = CHighlightRule::Parse(text);
    QCOMPARE(rule.has_value(), valid);
    // Rows that must fail have nothing more to check.
    if (!rule)
        return;
    QCOMPARE(rule->strPattern, pattern);
    // What is written reads back as the same rule.
    QCOMPARE(CHighlightRule::Parse(rule->Format()), rule);
}

void TestHighlightRules::matchLine_data()
{
    QTest::addColumn<QList<CHighlightRule>>("rules");
    QTest::addColumn<QString>("line");
    // rule is the index of the winning rule, or -1 for none; ranges are start and length in the
    // line's characters and are filled only for a Match target.
    QTest::addColumn<int>("rule");
    QTest::addColumn<QList<Range>>("ranges");

    const QList<CHighlightRule> ordered = {
        Rule(Kind::Text, true, Target::Line, QStringLiteral("ERROR")),
        Rule(Kind::Regex, false, Target::Match, QStringLiteral("warn\\w*")),
        Rule(Kind::Text, false, Target::Line, QStringLiteral("error")),
    };
    // Rules 0 and 2 both match; the earlier one wins, and a Line target gives no ranges.
    QTest::addRow("first of two matching rules") << ordered << "ERROR and warning" << 0 << QList<Range>{};
    // warn\\w*, ignoring case, matches 'warn' at 0 for 4 characters and 'Warning' at 6 for 7; rule
    // 0's ERROR is not in the line.
    QTest::addRow("match rule, every match") << ordered << "warn: Warning x" << 1
                                             << QList<Range>{{0, 4}, {6, 7}};
    // 'Error' fails the case-sensitive ERROR rule and matches rule 2, which ignores case.
    QTest::addRow("case-sensitive rule passed over") << ordered << "an Error" << 2 << QList<Range>{};
    QTest::addRow("no rule") << ordered << "all fine" << -1 << QList<Range>{};
    // A text rule's '.' is literal: 'a.b' is found only at 4, not in 'axb'.
    QTest::addRow("text rule is not an expression")
        << QList<CHighlightRule>{Rule(Kind::Text, true, Target::Match, QStringLiteral("a.b"))} << "axb a.b" << 0
        << QList<Range>{{4, 3}};
    // Ranges count UTF-16 characters: 오류 starts at 6 and is 2 long, and FAIL, found ignoring case,
    // starts at 9 for 4.
    QTest::addRow("Korean, ignoring case")
        << QList<CHighlightRule>{Rule(Kind::Regex, false, Target::Match, QStringLiteral("\\b오류\\b|fail"))}
        << "12:00 오류 FAIL" << 0 << QList<Range>{{6, 2}, {9, 4}};
    // x* matches only empty text, which does not count as a match, so rule 1 wins.
    QTest::addRow("empty matches colour nothing")
        << QList<CHighlightRule>{Rule(Kind::Regex, false, Target::Match, QStringLiteral("x*")),
                                 Rule(Kind::Text, false, Target::Line, QStringLiteral("y"))}
        << "y" << 1 << QList<Range>{};
    // The order of the rules decides, not where in the line they match: zeta, found at the right,
    // beats al\\w+ at the start.
    QTest::addRow("earlier rule further right still wins")
        << QList<CHighlightRule>{Rule(Kind::Text, false, Target::Line, QStringLiteral("zeta")),
                                 Rule(Kind::Regex, false, Target::Match, QStringLiteral("al\\w+"))}
        << "alpha then zeta" << 0 << QList<Range>{};
    // Each rule matches further left than the one before it, yet rule 0 still wins.
    QTest::addRow("each earlier rule further right than the last")
        << QList<CHighlightRule>{Rule(Kind::Text, false, Target::Line, QStringLiteral("c")),
                                 Rule(Kind::Text, false, Target::Line, QStringLiteral("b")),
                                 Rule(Kind::Text, false, Target::Line, QStringLiteral("a"))}
        << "a b c" << 0 << QList<Range>{};
    // The look-behind needs the x that rule 1 matches; rule 0 still wins and colours only the y,
    // at 1 for 1.
    QTest::addRow("an earlier rule looking back past where the search goes on")
        << QList<CHighlightRule>{Rule(Kind::Regex, true, Target::Match, QStringLiteral("(?<=x)y")),
                                 Rule(Kind::Text, true, Target::Line, QStringLiteral("x"))}
        << "xy" << 0 << QList<Range>{{1, 1}};
    // Rule 0 matches nothing and rule 1 only empty text where rule 2 finds y, so rule 2 wins.
    QTest::addRow("earlier rule matching only empty text, later rule at the same place")
        << QList<CHighlightRule>{Rule(Kind::Text, false, Target::Line, QStringLiteral("q")),
                                 Rule(Kind::Regex, false, Target::Match, QStringLiteral("z*")),
                                 Rule(Kind::Text, false, Target::Line, QStringLiteral("y"))}
        << "y" << 2 << QList<Range>{};
    // The (?i) inside rule 0 lets its y ignore case, so 'xY' matches and rule 0 wins.
    QTest::addRow("option set inside a rule stays there")
        << QList<CHighlightRule>{Rule(Kind::Regex, true, Target::Line, QStringLiteral("x(?i)y")),
                                 Rule(Kind::Text, true, Target::Line, QStringLiteral("Q"))}
        << "q xY" << 0 << QList<Range>{};
    // The same (?i) does not make rule 1's Q ignore case, so 'q' matches neither rule.
    QTest::addRow("option of one rule does not reach the next")
        << QList<CHighlightRule>{Rule(Kind::Regex, true, Target::Line, QStringLiteral("x(?i)y")),
                                 Rule(Kind::Text, true, Target::Line, QStringLiteral("Q"))}
        << "q z" << -1 << QList<Range>{};
    // Groups and back references work within a rule: (ab)\\1 matches 'abab' at 2 for 4.
    QTest::addRow("rule with groups and a back reference")
        << QList<CHighlightRule>{Rule(Kind::Text, false, Target::Line, QStringLiteral("none")),
                                 Rule(Kind::Regex, false, Target::Match, QStringLiteral("(ab)\\1"))}
        << "x abab ab" << 1 << QList<Range>{{2, 4}};
    // The quoting of rule 0 ends with rule 0, which finds 'a|b' as literal text and wins.
    QTest::addRow("quoting to the end of a rule")
        << QList<CHighlightRule>{Rule(Kind::Regex, true, Target::Line, QStringLiteral("\\Qa|b")),
                                 Rule(Kind::Regex, true, Target::Line, QStringLiteral("\\E"))}
        << "b a|b" << 0 << QList<Range>{};
    // An empty pattern matches nothing, rather than every line.
    QTest::addRow("empty pattern is no rule")
        << QList<CHighlightRule>{Rule(Kind::Text, false, Target::Line, QString())} << "x" << -1 << QList<Range>{};
}

void TestHighlightRules::matchLine()
{
    QFETCH(QList<CHighlightRule>, rules);
    QFETCH(QString, line);
    QFETCH(int, rule);
    QFETCH(QList<Range>, ranges);
    const CHighlightRules compiled(rules);
    const CHighlightRules::Match match = compiled.MatchLine(line);
    QCOMPARE(match.nRule, rule);
    QCOMPARE(match.ranges, ranges);
}

void TestHighlightRules::invalidRuleIsKeptButDisabled()
{
    const QList<CHighlightRule> rules = {
        Rule(Kind::Regex, false, Target::Line, QStringLiteral("(unclosed")),
        Rule(Kind::Text, false, Target::Line, QStringLiteral("(unclosed")),
    };
    const CHighlightRules compiled(rules);
    // Rules() gives back the list as it was given, the broken rule included.
    QCOMPARE(compiled.Rules(), rules);
    // Rule 0 is disabled with a reason; rule 1, the same text as a plain text rule, is enabled.
    QVERIFY(!compiled.IsEnabled(0));
    QVERIFY(!compiled.ErrorText(0).isEmpty());
    QVERIFY(compiled.IsEnabled(1));
    QVERIFY(compiled.ErrorText(1).isEmpty());
    // The broken rule is passed over; the plain text one finds the bracket.
    QCOMPARE(compiled.MatchLine(u"an (unclosed bracket").nRule, 1);
}

void TestHighlightRules::saveLoadRoundTrip()
{
    const QString path = m_dir.filePath(QStringLiteral("rules.ini"));
    // The patterns hold ';', '=', quotes, brackets, '%', '#', leading and trailing blanks, Korean
    // and backslashes, all of which must come back unchanged; the colours lie near both ends of
    // the range.
    const QList<CHighlightRule> rules = {
        Rule(Kind::Regex, true, Target::Match, QStringLiteral("a;b=c\\d+ \"q\" [x] %20 #1 "), 0xABCDEF),
        Rule(Kind::Text, false, Target::Line, QStringLiteral(" 오류 경고 "), 0x000001),
        Rule(Kind::Text, true, Target::Line, QStringLiteral("\\back\\slash/"), 0xFFFFFF),
    };
    {
        // The first profile object goes out of scope before another one reads the file.
        CProfile profile(path);
        SaveRules(profile, rules);
    }
    CProfile profile(path);
    QCOMPARE(LoadRules(profile), rules);
    // Fewer rules leave no old ones behind.
    SaveRules(profile, rules.mid(0, 1));
    QCOMPARE(LoadRules(CProfile(path)), rules.mid(0, 1));
    // Rule2, left from the earlier save of three rules, is gone from the section.
    QVERIFY(profile.GetProfileString(QStringLiteral("HIGHLIGHT"), QStringLiteral("Rule2")).isNull());
    // A value that cannot be read is passed over, and kept when the rules
    // are saved: it may be a hand-written rule with a slip in it.
    profile.WriteProfileString(QStringLiteral("HIGHLIGHT"), QStringLiteral("Rule2"), QStringLiteral("junk"));
    // Rule3 is a valid rule written next to the unreadable Rule2.
    profile.WriteProfileString(QStringLiteral("HIGHLIGHT"), QStringLiteral("Rule3"), rules[2].Format());
    // ignoreMessage expects exactly this warning from the next load; a missing warning, or one
    // with other text, fails the test.
    QTest::ignoreMessage(QtWarningMsg, "Highlight rule Rule2 is not understood and is left as it is: junk");
    // The junk Rule2 is passed over and the other rules keep their order.
    QCOMPARE(LoadRules(profile), (QList<CHighlightRule>{rules[0], rules[2]}));
    // Saving a single rule writes it as Rule1, keeps the junk Rule2 and drops Rule3, as the next
    // two checks show.
    SaveRules(profile, {rules[1]});
    QCOMPARE(profile.GetProfileString(QStringLiteral("HIGHLIGHT"), QStringLiteral("Rule2")), QStringLiteral("junk"));
    QVERIFY(profile.GetProfileString(QStringLiteral("HIGHLIGHT"), QStringLiteral("Rule3")).isNull());
    QTest::ignoreMessage(QtWarningMsg, "Highlight rule Rule2 is not understood and is left as it is: junk");
    // The junk that was kept warns again at each load.
    QCOMPARE(LoadRules(profile), QList<CHighlightRule>{rules[1]});
}

void TestHighlightRules::handWrittenRules()
{
    // Typed into the file in the documented form, ';' and all.
    const QString path = m_dir.filePath(QStringLiteral("hand.ini"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Rule2's pattern 'a;b' holds a separator, written the way a user would type it.
        file.write("[HIGHLIGHT]\nRule1=text;0;line;#00FF00;ERROR\nRule2=regex;1;match;#FF0000;a;b\n");
    }
    // '#00FF00' and '#FF0000' read as 0x00FF00 and 0xFF0000, and a case flag of 1 makes the rule
    // case-sensitive.
    const QList<CHighlightRule> expected{Rule(Kind::Text, false, Target::Line, QStringLiteral("ERROR"), 0x00FF00),
                                         Rule(Kind::Regex, true, Target::Match, QStringLiteral("a;b"), 0xFF0000)};
    CProfile profile(path);
    QCOMPARE(LoadRules(profile), expected);
    // Saved again as they are, they read back the same.
    SaveRules(profile, expected);
    // Reading through a fresh CProfile shows what reached the file.
    QCOMPARE(LoadRules(CProfile(path)), expected);
}

void TestHighlightRules::startingRules()
{
    // Not in force until stored.
    CProfile profile(m_dir.filePath(QStringLiteral("fresh.ini")));
    // A new profile file holds no rules.
    QVERIFY(LoadRules(profile).isEmpty());
    const CHighlightRules rules(CHighlightRules::StartingRules());
    // StartingRules gives three rules, and each must compile; a failing one prints its reason.
    QCOMPARE(rules.Rules().size(), 3);
    for (qsizetype i = 0; i < rules.Rules().size(); ++i)
        QVERIFY2(rules.IsEnabled(i), qPrintable(rules.ErrorText(i)));
    // Rule 0 takes error lines whatever their case, in English or Korean, rule 1 takes warnings
    // and rule 2 info lines.
    QCOMPARE(rules.MatchLine(u"2026-12-16 [Error] disk full").nRule, 0);
    QCOMPARE(rules.MatchLine(u"12:00 오류: 디스크").nRule, 0);
    QCOMPARE(rules.MatchLine(u"12:00 경고 느림").nRule, 1);
    QCOMPARE(rules.MatchLine(u"WARN slow").nRule, 1);
    QCOMPARE(rules.MatchLine(u"INFO started").nRule, 2);
    // None of the rules takes 'errors' or 'information', longer words that begin with what rules 0
    // and 2 find.
    QCOMPARE(rules.MatchLine(u"errors=0 information").nRule, -1);
}

QTEST_GUILESS_MAIN(TestHighlightRules)
#include "tst_highlightrules.moc"
