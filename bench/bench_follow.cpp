// The cost of following, measured on the real view with its real display
// (offscreen): a tick on an unchanged file, a tick that appends one read into
// displays of growing size, and a full reload of the tail of a 4 GB file.
//
//   bench_follow [idle] [append] [reload] [--wrap 0|1] [--max-mb N] [--big-dir DIR] [--a11y]
//
// --a11y: appends as while an assistive tool reads the display (its line
// index made, a change notice built for every slice; offscreen Qt has no
// bridge to pass them to).
// Without section names all three run. The 4 GB file is sparse (only its last
// megabyte is written) and is deleted at the end.

#include "benchsupport.h"
#include "tailview/displayaccessible.h"

#include <QAccessible>

#include <QApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace bench;

namespace {

constexpr int kReadSize = 50000; // the default read size

// An unchanged file: open, two length queries and a close per tick.
void BenchIdleTick()
{
    CBenchApp app(kReadSize, 1);
    const QString path = app.Path(QStringLiteral("idle.log"));
    AppendToFile(path, LogText(1 << 20));
    CKavrixView *view = app.Open(path);
    if (!view) {
        std::printf("idle: cannot open the view\n");
        return;
    }
    Settle();
    const long signalsBefore = app.m_frame.m_nSignals;
    std::vector<double> rounds;
    constexpr int kTicksPerRound = 2000;
    for (int round = 0; round < 15; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < kTicksPerRound; ++i)
            view->OnTick();
        rounds.push_back(Ms(Clock::now() - start) * 1000.0 / kTicksPerRound);
    }
    // The event loop pass that follows a tick in the real program.
    const auto start = Clock::now();
    constexpr int kPasses = 2000;
    for (int i = 0; i < kPasses; ++i) {
        view->OnTick();
        QCoreApplication::processEvents();
    }
    const double withLoop = Ms(Clock::now() - start) * 1000.0 / kPasses;
    std::printf("\n== Tick on an unchanged file\n");
    std::printf("%-44s %10.2f us (median of %zu rounds of %d)\n", "tick, no new data", Median(rounds),
                rounds.size(), kTicksPerRound);
    std::printf("%-44s %10.2f us\n", "tick + one event-loop pass", withLoop);
    std::printf("%-44s %10ld (must be 0)\n", "new-data signals during idle ticks",
                app.m_frame.m_nSignals - signalsBefore);
}

// One read (50,000 bytes) appended per tick into a display that already holds
// 1, 10, 100, ... MB. Reports the tick itself and the event-loop work that it
// leaves behind (painting, Scintilla's idle styling and wrapping).
void BenchAppend(int wrapMode, int maxMb, bool a11y)
{
    CBenchApp app(kReadSize, wrapMode);
    const QString path = app.Path(QStringLiteral("append.log"));
    AppendToFile(path, std::string());
    CKavrixView *view = app.Open(path);
    if (!view) {
        std::printf("append: cannot open the view\n");
        return;
    }
    Settle();
    if (a11y) {
        CDisplayAccessible::ForceListening(true);
        QAccessible::queryAccessibleInterface(&view->GetEditCtrl())->textInterface()->characterCount();
    }
    std::printf("\n== Tick appending %d bytes, wrap mode %d%s\n", kReadSize, wrapMode,
                a11y ? ", an assistive tool reading" : "");
    std::printf("%10s %12s %12s %12s %12s %12s\n", "display MB", "tick ms", "tick max", "loop ms", "tick+loop",
                "fill s");

    // Each row: the display holds the size shown, then 40 ticks append one
    // read each; medians. The display is filled straight through the control
    // in 1 MB pieces (the same append path as a tick, minus the file): reading
    // 200 MB through 50,000-byte ticks would only make the run longer.
    const std::string piece = LogText(1 << 20, 1000000);
    unsigned line = 0;
    // Warm-up: the first ticks of a new display also pay for its first layout.
    for (int i = 0; i < 10; ++i) {
        AppendToFile(path, LogText(kReadSize, line));
        line += 500;
        view->OnTick();
        Settle();
    }
    double firstTickPlusLoop = 0.0;
    for (int targetMb : {1, 10, 100, 200, 400}) {
        if (targetMb > maxMb)
            break;
        const auto fillStart = Clock::now();
        while (DisplayLength(view) < long(targetMb) * 1000000L) {
            CScintillaWnd &edit = view->GetEditCtrl();
            edit.AppendText(piece.data(), qsizetype(piece.size()));
            // The display takes in a slice per event-loop pass.
            const auto pieceStart = Clock::now();
            while (edit.HasPendingText() && Clock::now() - pieceStart < std::chrono::seconds(60))
                QCoreApplication::processEvents();
            if (edit.HasPendingText()) {
                std::printf("append: the display does not take its text in\n");
                return;
            }
        }
        Settle(std::chrono::milliseconds(60000));
        const double fillSeconds = Ms(Clock::now() - fillStart) / 1000.0;
        const double shownMb = double(DisplayLength(view)) / 1e6;

        std::vector<double> ticks;
        std::vector<double> loops;
        for (int i = 0; i < 40; ++i) {
            const std::string chunk = LogText(kReadSize, line);
            line += 500;
            AppendToFile(path, chunk);
            const auto start = Clock::now();
            view->OnTick();
            const auto ticked = Clock::now();
            ticks.push_back(Ms(ticked - start));
            loops.push_back(Ms(Settle()));
        }
        const double tick = Median(ticks);
        const double loop = Median(loops);
        if (firstTickPlusLoop == 0.0)
            firstTickPlusLoop = tick + loop;
        std::printf("%10.1f %12.3f %12.3f %12.3f %12.3f %12.1f  (%+.0f %%)\n", shownMb,
                    tick, *std::max_element(ticks.begin(), ticks.end()), loop, tick + loop, fillSeconds,
                    (tick + loop) / firstTickPlusLoop * 100.0 - 100.0);
    }
}

// The full reload: the last read of a 4 GB file replaces the display.
void BenchReload(const QString &bigDir)
{
    const QString path = QDir(bigDir).filePath(QStringLiteral("lumvue-bench-4g-%1.log").arg(::getpid()));
    constexpr qint64 kSize = 4LL << 30;
    const std::string tail = LogText(1 << 20, 7000000);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(kSize - qint64(tail.size()))) {
            std::printf("reload: cannot make %s\n", qPrintable(path));
            return;
        }
    }
    AppendToFile(path, tail);
    {
        CBenchApp app(kReadSize, 1);
        const auto openStart = Clock::now();
        CKavrixView *view = app.Open(path);
        const double openMs = Ms(Clock::now() - openStart);
        const double settleMs = Ms(Settle());
        std::vector<double> reloads;
        std::vector<double> loops;
        for (int i = 0; i < 30 && view; ++i) {
            const auto start = Clock::now();
            view->ReloadTail();
            reloads.push_back(Ms(Clock::now() - start));
            loops.push_back(Ms(Settle()));
        }
        std::printf("\n== Full reload of the tail of a %lld GiB file\n", static_cast<long long>(kSize >> 30));
        std::printf("%-44s %10.3f ms\n", "open the document window (incl. reload)", openMs);
        std::printf("%-44s %10.3f ms\n", "  then the event loop until idle", settleMs);
        std::printf("%-44s %10.3f ms (median of %zu)\n", "ReloadTail", Median(reloads), reloads.size());
        std::printf("%-44s %10.3f ms\n", "  then the event loop until idle", Median(loops));
        std::printf("%-44s %10ld bytes, read position %lld\n", "display", view ? DisplayLength(view) : 0L,
                    view ? static_cast<long long>(view->GetReadPos()) : 0LL);
    }
    QFile::remove(path);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
#ifndef NDEBUG
    std::printf("note: assertions on; build in Release for comparable figures\n");
#endif
    QStringList sections;
    int wrapMode = -1;
    int maxMb = 200;
    QString bigDir = QDir::tempPath();
    bool a11y = false;
    const QStringList args = qapp.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--wrap") && i + 1 < args.size())
            wrapMode = args[++i].toInt();
        else if (args[i] == QLatin1String("--max-mb") && i + 1 < args.size())
            maxMb = args[++i].toInt();
        else if (args[i] == QLatin1String("--a11y"))
            a11y = true;
        else if (args[i] == QLatin1String("--big-dir") && i + 1 < args.size())
            bigDir = args[++i];
        else
            sections << args[i];
    }
    if (sections.isEmpty())
        sections = {QStringLiteral("idle"), QStringLiteral("append"), QStringLiteral("reload")};

    if (sections.contains(QLatin1String("idle")))
        BenchIdleTick();
    if (sections.contains(QLatin1String("append"))) {
        for (int mode : {1, 0})
            if (wrapMode < 0 || wrapMode == mode)
                BenchAppend(mode, maxMb, a11y);
    }
    if (sections.contains(QLatin1String("reload")))
        BenchReload(bigDir);
    return 0;
}
