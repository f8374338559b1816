#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>


// One highlight rule: what to look for in a line and how to colour it.
struct CHighlightRule
{
    enum class Kind { Text, Regex };
    enum class Target { Line, Match };

    Kind kind = Kind::Text;
    bool bCaseSensitive = false;
    // Line: the whole line's background; Match: the matched text's foreground.
    Target target = Target::Line;
    unsigned nRgb = 0xFFC0C0; // 0xRRGGBB
    QString strPattern;

    bool operator==(const CHighlightRule &) const = default;

    // "kind;case;target;#RRGGBB;pattern": kind "text" or "regex", case "0"
    // (ignore case) or "1", target "line" or "match"; the pattern comes last
    // and may hold ';'. No value for a text that is not of this form.
    static std::optional<CHighlightRule> Parse(const QString &text);
    QString Format() const;
};

// The rules in force, compiled once; a line is coloured by the first rule that
// matches it. A rule whose pattern is not a valid expression (or is empty) is
// kept, so that it can be mended, but matches nothing.
class CHighlightRules
{
public:
    CHighlightRules() = default;
    explicit CHighlightRules(const QList<CHighlightRule> &rules);

    const QList<CHighlightRule> &Rules() const { return m_rules; }
    bool IsEmpty() const { return m_rules.isEmpty(); }
    // Whether rule index takes part in matching; ErrorText says why not (as
    // Qt words it for an expression that does not compile), ErrorOffset where
    // in the pattern (UTF-16 units; -1 for no place in it).
    bool IsEnabled(qsizetype index) const;
    QString ErrorText(qsizetype index) const;
    qsizetype ErrorOffset(qsizetype index) const;

    struct Range
    {
        qsizetype nStart = 0;
        qsizetype nLength = 0;
        bool operator==(const Range &) const = default;
    };
    struct Match
    {
        int nRule = -1; // -1: no rule matched
        // For a Match rule, every non-empty match in the line, in order;
        // empty for a Line rule.
        QList<Range> ranges;
    };
    // The first enabled rule that matches line (decoded text, without its
    // line end), and where.
    Match MatchLine(QStringView line) const;

    // The rules of the stored values (CSettings::HighlightRules), in order;
    // a value that cannot be read is passed over and named on standard error.
    static QList<CHighlightRule> FromStored(const QStringList &values);
    // The values that store rules in place of stored: the rules in order, then
    // the stored values FromStored could not read (a hand-written rule with a
    // slip in it is kept).
    static QStringList ToStored(const QList<CHighlightRule> &rules, const QStringList &stored);

    // Three rules a user may start from: error and warning lines, info words.
    static QList<CHighlightRule> StartingRules();

private:
    struct Compiled
    {
        QRegularExpression regex; // for Regex rules
        QString strError;         // empty while the rule is enabled
        qsizetype nErrorOffset = -1;
    };
    void BuildCombined();
    // The first enabled rule in [index, below) that matches line.
    Match MatchFrom(QStringView line, qsizetype index, qsizetype below) const;

    QList<CHighlightRule> m_rules;
    QList<Compiled> m_compiled;
    // Every enabled rule as one alternative, group n + 1 for m_combinedRules[n]:
    // a line no rule matches costs one search. Invalid (not used) when a rule
    // has groups of its own, whose numbers the alternation would shift.
    QRegularExpression m_combined;
    QList<int> m_combinedRules;
    // m_prefixes[n]: alternatives 0 to n of m_combined alone, for a line where
    // the alternation found alternative n + 1 first (an earlier rule may still
    // match further on). Empty for long lists, which try those rules singly.
    QList<QRegularExpression> m_prefixes;
};
