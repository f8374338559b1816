#include "tailview/highlightrules.h"



#include <QDebug>

namespace {

constexpr qsizetype kMaxPrefixRules = 32;

// The first of count alternatives (groups 1 to count) that took part in match.
qsizetype FirstAlternative(const QRegularExpressionMatch &match, qsizetype count)
{
    for (qsizetype n = 0; n < count; ++n) {
        if (match.hasCaptured(int(n + 1)))
            return n;
    }
    return count - 1; // not reached: one alternative always took part
}

const QString kValuePrefix = QStringLiteral("Rule");

std::optional<unsigned> ParseColour(QStringView text)
{
    if (text.size() != 7 || !text.startsWith(u'#'))
        return std::nullopt;
    bool ok = false;
    const unsigned rgb = text.mid(1).toUInt(&ok, 16);
    return ok ? std::optional<unsigned>(rgb) : std::nullopt;
}

} // namespace

std::optional<CHighlightRule> CHighlightRule::Parse(const QString &text)
{
    // The first four fields hold no ';'; everything after the fourth is the pattern.
    QList<QStringView> fields;
    qsizetype from = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype at = text.indexOf(u';', from);
        if (at < 0)
            return std::nullopt;
        fields.append(QStringView(text).mid(from, at - from));
        from = at + 1;
    }
    CHighlightRule rule;
    if (fields[0] == u"text")
        rule.kind = Kind::Text;
    else if (fields[0] == u"regex")
        rule.kind = Kind::Regex;
    else
        return std::nullopt;
    if (fields[1] == u"0" || fields[1] == u"1")
        rule.bCaseSensitive = fields[1] == u"1";
    else
        return std::nullopt;
    if (fields[2] == u"line")
        rule.target = Target::Line;
    else if (fields[2] == u"match")
        rule.target = Target::Match;
    else
        return std::nullopt;
    const std::optional<unsigned> rgb = ParseColour(fields[3]);
    if (!rgb)
        return std::nullopt;
    rule.nRgb = *rgb;
    rule.strPattern = text.mid(from);
    return rule;
}

QString CHighlightRule::Format() const
{
    return QStringLiteral("%1;%2;%3;#%4;%5")
        .arg(kind == Kind::Regex ? QStringLiteral("regex") : QStringLiteral("text"),
             bCaseSensitive ? QStringLiteral("1") : QStringLiteral("0"),
             target == Target::Match ? QStringLiteral("match") : QStringLiteral("line"),
             QStringLiteral("%1").arg(nRgb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper(), strPattern);
}

CHighlightRules::CHighlightRules(const QList<CHighlightRule> &rules) : m_rules(rules)
{
    m_compiled.reserve(rules.size());
    for (const CHighlightRule &rule : rules) {
        Compiled compiled;
        if (rule.strPattern.isEmpty()) {
            // It would colour every line; most likely a rule not yet written.
            compiled.strError = QStringLiteral("빈 패턴");
        } else {
            QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
            if (!rule.bCaseSensitive)
                options |= QRegularExpression::CaseInsensitiveOption;
            const QString pattern = rule.kind == CHighlightRule::Kind::Regex
                                        ? rule.strPattern
                                        : QRegularExpression::escape(rule.strPattern);
            compiled.regex = QRegularExpression(pattern, options);
            if (!compiled.regex.isValid()) {
                compiled.strError = compiled.regex.errorString();
                compiled.nErrorOffset = compiled.regex.patternErrorOffset();
            } else {
                // Compiles (with the JIT where there is one) now rather than
                // at the first line.
                compiled.regex.optimize();
            }
        }
        m_compiled.append(compiled);
    }
    BuildCombined();
}

void CHighlightRules::BuildCombined()
{
    // Each rule in its own group, its case option scoped to it: an option a
    // pattern sets inside stays inside. A pattern that recurses into the
    // whole expression would recurse into all rules, so it is matched alone.
    // \G would hold at the offset a later search starts from.
    static const QRegularExpression recursion(QStringLiteral(R"(\(\?[R0]|\\g[<']?0|\\G)"));
    QStringList alternatives;
    QList<int> rules;
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        if (!m_compiled[i].strError.isEmpty())
            continue;
        const QRegularExpression &regex = m_compiled[i].regex;
        if (regex.captureCount() != 0 || regex.pattern().contains(recursion))
            return;
        alternatives.append((m_rules[i].bCaseSensitive ? QStringLiteral("((?-i:") : QStringLiteral("((?i:"))
                            + regex.pattern() + QStringLiteral("))"));
        rules.append(int(i));
    }
    if (rules.size() < 2)
        return;
    QRegularExpression combined(alternatives.join(u'|'), QRegularExpression::UseUnicodePropertiesOption);
    // A pattern that changed the meaning of what follows it (\Q without \E)
    // shows in the group count.
    if (!combined.isValid() || combined.captureCount() != rules.size())
        return;
    combined.optimize();
    m_combined = combined;
    m_combinedRules = rules;
    if (rules.size() > kMaxPrefixRules)
        return;
    for (qsizetype n = 1; n < alternatives.size(); ++n) {
        QRegularExpression prefix(alternatives.first(n).join(u'|'), QRegularExpression::UseUnicodePropertiesOption);
        prefix.optimize();
        m_prefixes.append(prefix);
    }
}

bool CHighlightRules::IsEnabled(qsizetype index) const
{
    return index >= 0 && index < m_compiled.size() && m_compiled[index].strError.isEmpty();
}

QString CHighlightRules::ErrorText(qsizetype index) const
{
    return index >= 0 && index < m_compiled.size() ? m_compiled[index].strError : QString();
}

qsizetype CHighlightRules::ErrorOffset(qsizetype index) const
{
    return index >= 0 && index < m_compiled.size() ? m_compiled[index].nErrorOffset : -1;
}

CHighlightRules::Match CHighlightRules::MatchLine(QStringView line) const
{
    if (m_combinedRules.isEmpty())
        return MatchFrom(line, 0, m_rules.size());
    // The alternation finds the leftmost place any rule matches, and there
    // the first rule in order; an earlier rule may still match further right.
    const QRegularExpressionMatch any = m_combined.match(line);
    if (!any.hasMatch())
        return Match();
    qsizetype found = FirstAlternative(any, m_combinedRules.size());
    if (m_prefixes.isEmpty()) {
        const Match earlier = MatchFrom(line, 0, m_combinedRules[found]);
        if (earlier.nRule >= 0)
            return earlier;
    } else {
        // No earlier rule matches up to where this one did: search on from
        // there for the earlier ones alone, until none is left or none matches.
        qsizetype from = any.capturedStart(int(found + 1)) + 1;
        while (found > 0 && from <= line.size()) {
            const QRegularExpressionMatch earlier = m_prefixes[found - 1].match(line, from);
            if (!earlier.hasMatch())
                break;
            found = FirstAlternative(earlier, found);
            from = earlier.capturedStart(int(found + 1)) + 1;
        }
    }
    // No rule before this one matches. It may be a Match rule that matched
    // only empty text; then the rules after it decide.
    return MatchFrom(line, m_combinedRules[found], m_rules.size());
}

CHighlightRules::Match CHighlightRules::MatchFrom(QStringView line, qsizetype index, qsizetype below) const
{
    Match result;
    for (qsizetype i = index; i < below; ++i) {
        if (!m_compiled[i].strError.isEmpty())
            continue;
        const QRegularExpression &regex = m_compiled[i].regex;
        if (m_rules[i].target == CHighlightRule::Target::Line) {
            if (!regex.match(line).hasMatch())
                continue;
            result.nRule = int(i);
            return result;
        }
        QRegularExpressionMatchIterator it = regex.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength() > 0)
                result.ranges.append({m.capturedStart(), m.capturedLength()});
        }
        if (!result.ranges.isEmpty()) {
            result.nRule = int(i);
            return result;
        }
    }
    return result;
}

QList<CHighlightRule> CHighlightRules::FromStored(const QStringList &values)
{
    QList<CHighlightRule> rules;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (const std::optional<CHighlightRule> rule = CHighlightRule::Parse(values[i]))
            rules.append(*rule);
        else
            qWarning().noquote() << QStringLiteral("Highlight rule %1%2 is not understood and is left as it is: %3")
                                        .arg(kValuePrefix)
                                        .arg(i + 1)
                                        .arg(values[i]);
    }
    return rules;
}

QStringList CHighlightRules::ToStored(const QList<CHighlightRule> &rules, const QStringList &stored)
{
    QStringList values;
    for (const CHighlightRule &rule : rules)
        values << rule.Format();
    for (const QString &text : stored)
        if (!CHighlightRule::Parse(text))
            values << text;
    return values;
}

QList<CHighlightRule> CHighlightRules::StartingRules()
{
    using K = CHighlightRule::Kind;
    using T = CHighlightRule::Target;
    return {
        {K::Regex, false, T::Line, 0xFFC8C8, QStringLiteral("\\b(?:error|fatal|critical)\\b|오류")},
        {K::Regex, false, T::Line, 0xFFE8B0, QStringLiteral("\\b(?:warn|warning)\\b|경고")},
        {K::Regex, false, T::Match, 0x0060C0, QStringLiteral("\\binfo\\b|정보")},
    };
}
