// The filter modes and the highlight rules, in-process:
// - MB/s of log text the line filter gets through in each mode, fed in reads
//   of the default size, over a log of some tens of MB in CP949 and in UTF-8;
// - the cost per display line of judging it by the highlight rules, and what
//   that comes to at the busy-files load (200 lines/s in each of 10 files).
// Times are the thread's CPU time, so a busy machine changes them little.
//
//   bench_highlight [--megabytes N]
//   bench_highlight --save-rules INI   writes the rules used here into the
//                                      "HIGHLIGHT" section of INI and stops

#include "platform/profile.h"
#include "platform/settings.h"
#include "tailview/filtermode.h"
#include "tailview/highlightrules.h"

#include "logtext.h"

#include <QStringDecoder>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The thread's own CPU time: the machine these run on is often shared, and
// wall-clock time would count the others' work.
struct Clock
{
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
    }
};
using Kind = CHighlightRule::Kind;
using Target = CHighlightRule::Target;

constexpr size_t kReadSize = 50000; // the default read size
constexpr double kBusyLinesPerSecond = 200.0 * 10;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Ten rules as a user might keep them: seven plain words, three expressions.
QList<CHighlightRule> TenRules()
{
    return {
        {Kind::Text, true, Target::Line, 0xFFC8C8, QStringLiteral("ERROR")},
        {Kind::Text, false, Target::Line, 0xFF8080, QStringLiteral("fatal")},
        {Kind::Text, true, Target::Line, 0xFFE8B0, QStringLiteral("WARN")},
        {Kind::Text, false, Target::Line, 0xFFC8C8, QStringLiteral("오류")},
        {Kind::Text, false, Target::Line, 0xFFE8B0, QStringLiteral("경고")},
        {Kind::Text, false, Target::Match, 0xC00000, QStringLiteral("timed out")},
        {Kind::Text, true, Target::Match, 0xC00000, QStringLiteral("status 500")},
        {Kind::Regex, false, Target::Line, 0xFF8080, QStringLiteral("\\bexception\\b|traceback")},
        {Kind::Regex, true, Target::Match, 0xA06000, QStringLiteral("status [45]\\d\\d")},
        {Kind::Regex, true, Target::Match, 0x0060C0, QStringLiteral("\\[worker-[37]\\]")},
    };
}

// The same rules, the last with a group of its own: the rules are then tried
// one by one instead of in one search.
QList<CHighlightRule> TenRulesOneByOne()
{
    QList<CHighlightRule> rules = TenRules();
    rules.last().strPattern = QStringLiteral("\\[(worker)-[37]\\]");
    return rules;
}

void FilterModes(const char *label, const std::string &log, bool utf8)
{
    struct Case
    {
        FilterMode mode;
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {FilterMode::Contains, "contains", QStringLiteral("ERROR")},
        {FilterMode::Contains, "contains", QStringLiteral("로그인")},
        {FilterMode::Regex, "regular expression", QStringLiteral("ERROR|timed out")},
        {FilterMode::Regex, "regular expression", QStringLiteral("\\[worker-[37]\\]")},
        {FilterMode::Regex, "regular expression", QStringLiteral("(?i)error")},
        {FilterMode::Regex, "regular expression", QStringLiteral("로그인$")},
        {FilterMode::NotContains, "does not contain", QStringLiteral("DEBUG")},
        {FilterMode::NotContains, "does not contain", QStringLiteral("로그인")},
    };
    std::printf("\n%s, %.1f MB in reads of %zu bytes\n", label, double(log.size()) / 1e6, kReadSize);
    std::printf("%-20s %-18s %10s %12s\n", "mode", "text", "MB/s", "kept MB");
    std::vector<char> buf(kReadSize + 1);
    for (const Case &c : cases) {
        const CLineFilter filter(c.mode, c.text, utf8 ? LineEncoding::Utf8 : LineEncoding::Cp949);
        double best = 0.0;
        size_t kept = 0;
        for (int round = 0; round < 2; ++round) {
            Clock::duration spent{};
            kept = 0;
            for (size_t at = 0; at < log.size(); at += kReadSize) {
                const size_t length = std::min(kReadSize, log.size() - at);
                std::memcpy(buf.data(), log.data() + at, length);
                buf[length] = '\0';
                const auto start = Clock::now();
                kept += filter.Apply(buf.data(), length, 0);
                spent += Clock::now() - start;
            }
            best = std::max(best, double(log.size()) / Seconds(spent) / 1e6);
        }
        std::printf("%-20s %-18s %10.0f %12.1f\n", c.name, c.text.toUtf8().constData(), best, double(kept) / 1e6);
    }
}

// Lines as the display holds them (UTF-8, no line end).
std::vector<std::string> DisplayLines(const std::string &utf8Log)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < utf8Log.size()) {
        size_t to = utf8Log.find('\n', from);
        if (to == std::string::npos)
            break;
        lines.emplace_back(utf8Log, from, to - from);
        from = to + 1;
    }
    return lines;
}

void RuleCost(const char *label, const QList<CHighlightRule> &list, const std::vector<std::string> &lines)
{
    const CHighlightRules rules(list);
    // Decoded as the display does it: into one buffer, line after line.
    QString units(4096, Qt::Uninitialized);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    double best = 1e300;
    long coloured = 0;
    for (int round = 0; round < 3; ++round) {
        coloured = 0;
        const auto start = Clock::now();
        for (const std::string &line : lines) {
            QChar *const begin = units.data();
            const QChar *const stop = decoder.appendToBuffer(begin, QByteArrayView(line.data(), qsizetype(line.size())));
            if (!rules.IsEmpty() && rules.MatchLine(QStringView(begin, stop - begin)).nRule >= 0)
                ++coloured;
        }
        best = std::min(best, Seconds(Clock::now() - start));
    }
    const double nsPerLine = best / double(lines.size()) * 1e9;
    std::printf("%-44s %10.0f %12.3f %10.1f%%\n", label, nsPerLine, nsPerLine * kBusyLinesPerSecond * 60 / 1e9,
                100.0 * double(coloured) / double(lines.size()));
}

} // namespace

int main(int argc, char **argv)
{
    size_t megabytes = 32;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--save-rules") == 0 && i + 1 < argc) {
            CProfile profile{QString::fromLocal8Bit(argv[i + 1])};
            CSettings settings(&profile);
            settings.SetHighlightRules(CHighlightRules::ToStored(TenRules(), settings.HighlightRules()));
            if (!settings.Save())
                return 1;
            return CHighlightRules::FromStored(CSettings(&profile).HighlightRules()) == TenRules() ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--megabytes") == 0 && i + 1 < argc) {
            megabytes = std::stoul(argv[++i]);
            continue;
        }
        std::fprintf(stderr, "usage: bench_highlight [--megabytes N] | --save-rules INI\n");
        return 2;
    }
#ifndef NDEBUG
    std::printf("note: assertions on; build in Release for comparable figures\n");
#endif
    const std::string cp949 = bench::LogText(megabytes * 1000 * 1000);
    const std::string utf8 = bench::LogText(megabytes * 1000 * 1000, 0, true);
    FilterModes("CP949 log", cp949, false);
    FilterModes("UTF-8 log", utf8, true);

    const std::vector<std::string> lines = DisplayLines(bench::LogText(8 * 1000 * 1000, 0, true));
    std::printf("\nHighlight rules over %zu display lines (one in five Korean)\n", lines.size());
    std::printf("%-44s %10s %12s %11s\n", "rules", "ns/line", "CPU-s/min*", "coloured");
    RuleCost("none (decoding only)", {}, lines);
    RuleCost("3 starting rules", CHighlightRules::StartingRules(), lines);
    RuleCost("10 rules, 3 expressions", TenRules(), lines);
    RuleCost("10 rules, 3 expressions, tried one by one", TenRulesOneByOne(), lines);
    std::printf("* at %.0f lines/s (200 lines/s in each of 10 files)\n", kBusyLinesPerSecond);
    return 0;
}
