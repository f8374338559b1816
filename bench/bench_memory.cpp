// What a display costs in memory: the growth of the process's resident set
// while one view takes in 200 MB of log lines through its ticks, per byte the
// display holds. Run it in a process of its own so that nothing else moves
// the figure.
//
//   bench_memory [--mb N] [--wrap 0|1] [--maxlines N]
//
// --maxlines caps the display (0, the default, keeps every line); with a cap
// the run ends after N megabytes written instead of shown.

#include "benchsupport.h"

#include <QApplication>

#include <malloc.h>
#include <vector>

using namespace bench;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int megabytes = 200;
    int wrapMode = 1;
    int maxLines = 0;
    const QStringList args = qapp.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--mb"))
            megabytes = args[++i].toInt();
        else if (args[i] == QLatin1String("--wrap"))
            wrapMode = args[++i].toInt();
        else if (args[i] == QLatin1String("--maxlines"))
            maxLines = args[++i].toInt();
    }

    // The largest read the settings allow keeps the number of ticks down.
    constexpr int kReadSize = CSetupSettings::kMaxBufferSize;
    CBenchApp app(kReadSize, wrapMode);
    app.SetSetup(QStringLiteral("MAXLINES"), QString::number(maxLines));
    const QString path = app.Path(QStringLiteral("memory.log"));
    AppendToFile(path, std::string());
    CKavrixView *view = app.Open(path);
    if (!view) {
        std::printf("cannot open the view\n");
        return 1;
    }
    Settle();
    const long before = StatusKb("VmRSS");
    const auto start = Clock::now();
    unsigned line = 0;
    long ticks = 0;
    long written = 0;
    long rssMid = 0; // half way through
    // The resident set at each tenth of the run (written with a cap, shown
    // without), to show whether it levels off.
    struct Sample {
        long written;
        long shown;
        long rssKb;
    };
    std::vector<Sample> samples;
    const long goal = long(megabytes) * 1000000L;
    while (maxLines > 0 ? written < long(megabytes) * 1000000L : DisplayLength(view) < long(megabytes) * 1000000L) {
        if (rssMid == 0 && written >= long(megabytes) * 500000L)
            rssMid = StatusKb("VmRSS");
        written += kReadSize;
        AppendToFile(path, LogText(kReadSize, line));
        line += kReadSize / 100;
        view->OnTick();
        ++ticks;
        if (ticks % 20 == 0)
            Settle(std::chrono::milliseconds(200));
        const long shown = DisplayLength(view);
        if ((maxLines > 0 ? written : shown) >= goal * long(samples.size() + 1) / 10) {
            Settle(std::chrono::milliseconds(200));
            samples.push_back({written, shown, StatusKb("VmRSS")});
        }
    }
    // Until the display has taken in everything (a quiet event loop alone
    // does not say so: text may wait for the display's memory).
    const CScintillaWnd &edit = view->GetEditCtrl();
    const auto waitFrom = Clock::now();
    while (edit.HasPendingText() && Clock::now() - waitFrom < std::chrono::minutes(5))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    Settle(std::chrono::milliseconds(60000));
    const double seconds = Ms(Clock::now() - start) / 1000.0;
    const long after = StatusKb("VmRSS");
    const long peak = StatusKb("VmHWM");
    malloc_trim(0);
    const long trimmed = StatusKb("VmRSS");
    const double shown = double(DisplayLength(view));
    const long lines = view->GetEditCtrl().SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);

    std::printf("\n== Memory of one display, wrap mode %d, %ld ticks of %d bytes in %.1f s\n", wrapMode, ticks,
                kReadSize, seconds);
    std::printf("%-40s %12.1f MB in %ld lines\n", "display holds", shown / 1e6, lines);
    std::printf("%-40s %12d\n", "line cap (MAXLINES)", maxLines);
    std::printf("%-40s %12.1f MB\n", "written", double(written) / 1e6);
    std::printf("%-40s %12.1f MB\n", "RSS before", double(before) / 1024.0);
    std::printf("%-40s %12.1f MB\n", "RSS half way", double(rssMid) / 1024.0);
    for (const Sample &sample : samples)
        std::printf("  RSS after %6.1f MB written (%6.1f MB shown) %9.1f MB\n", double(sample.written) / 1e6,
                    double(sample.shown) / 1e6, double(sample.rssKb) / 1024.0);
    std::printf("%-40s %12.1f MB\n", "RSS after", double(after) / 1024.0);
    std::printf("%-40s %12.1f MB\n", "peak RSS", double(peak) / 1024.0);
    std::printf("%-40s %12.1f MB\n", "RSS after malloc_trim", double(trimmed) / 1024.0);
    std::printf("%-40s %12.2f\n", "RSS growth per displayed byte", double(after - before) * 1024.0 / shown);
    std::printf("%-40s %12.2f\n", "  after malloc_trim", double(trimmed - before) * 1024.0 / shown);
    std::printf("%-40s %12.2f\n", "peak growth per displayed byte", double(peak - before) * 1024.0 / shown);
    return 0;
}
