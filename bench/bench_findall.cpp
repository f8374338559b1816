// Find in all windows over many large displays (P11): the time until the
// first result is in the list and until the search is over, against
// `grep -c` over the same bytes, and the longest time the user-interface
// thread was kept busy meanwhile (an event-loop watchdog).
//
//   bench_findall [--windows N] [--mb M] [--every K] [--ignore-case] [--save]
//
// With --save: "save as" of the last (active) window instead: the time the
// user-interface thread spends copying its text out, and until the file is
// written.
// N windows (20) of M MB (50) of UTF-8 log text each; every K-th line (1000)
// holds the word searched for. The windows are filled as a busy log grows
// (1 MB per poll); those covered hold their text back until shown, as in the
// program. Offscreen.

#include "benchsupport.h"
#include "findall/findallcontroller.h"
#include "platform/stallwatchdog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

using namespace bench;

namespace {

const char kWord[] = "req4711x";

// size bytes of log text with the word on every every-th line.
std::string TextWithWord(size_t size, unsigned first, unsigned every)
{
    const std::string plain = LogText(size, first, true);
    std::string text;
    text.reserve(size + size / every / 8 + 64);
    size_t line = 0;
    size_t from = 0;
    while (from < plain.size()) {
        size_t end = plain.find('\n', from);
        if (end == std::string::npos)
            end = plain.size();
        text.append(plain, from, end - from);
        if (++line % every == every / 2)
            text += std::string(" ") + kWord;
        if (end < plain.size())
            text += '\n';
        from = end + 1;
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int windows = 20;
    int megabytes = 50;
    unsigned every = 1000;
    bool caseSensitive = true;
    QStringList args = qapp.arguments().mid(1);
    if (args.removeAll(QStringLiteral("--ignore-case")) > 0)
        caseSensitive = false;
    const bool save = args.removeAll(QStringLiteral("--save")) > 0;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--windows"))
            windows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--mb"))
            megabytes = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--every"))
            every = args[i + 1].toUInt();
    }

    CBenchApp app(1000000, 1);
    app.SetSetup(QStringLiteral("ENCODING"), QStringLiteral("UTF-8"));
    app.SetSetup(QStringLiteral("INTERVAL"), QStringLiteral("100000")); // polls only when told
    QStringList paths;
    const auto fillStart = Clock::now();
    for (int w = 0; w < windows; ++w) {
        const QString path = app.Path(QStringLiteral("log%1.log").arg(w));
        paths << path;
        QFile(path).open(QIODevice::WriteOnly);
        CKavrixView *view = app.Open(path);
        if (!view) {
            std::printf("cannot open %s\n", qPrintable(path));
            return 1;
        }
        const std::string text = TextWithWord(size_t(megabytes) * 1000000, unsigned(w) * 1000000, every);
        for (size_t at = 0; at < text.size(); at += 900000) {
            AppendToFile(path, text.substr(at, 900000));
            view->OnTick();
        }
    }
    Settle(std::chrono::milliseconds(120000));
    std::printf("P11 fill: %d windows of %d MB in %.1f s\n", windows, megabytes, Ms(Clock::now() - fillStart) / 1000);

    if (save) {
        auto *view = qobject_cast<CKavrixView *>(app.m_frame.GetActiveView());
        CStallWatchdog saveWatchdog;
        Settle();
        saveWatchdog.Reset();
        bool written = false;
        bool ok = false;
        QObject::connect(&view->Saver(), &CShownTextSaver::finished, &qapp, [&](bool success) {
            written = true;
            ok = success;
        });
        QElapsedTimer saveClock;
        saveClock.start();
        view->Saver().Save(app.Path(QStringLiteral("saved.log")), paths.back());
        const double startMs = double(saveClock.nsecsElapsed()) / 1e6;
        while (!written)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("save as: %ld bytes shown, user-interface thread %.0f ms to start, written in %.0f ms (%s); "
                    "longest stall %.0f ms (busy %.0f ms)\n",
                    DisplayLength(view), startMs, double(saveClock.nsecsElapsed()) / 1e6, ok ? "ok" : "failed",
                    saveWatchdog.LongestStallMs(), saveWatchdog.LongestBusyMs());
        return ok ? 0 : 1;
    }

    // grep over the same bytes, in the same run (from the page cache).
    QElapsedTimer grepClock;
    grepClock.start();
    QProcess grep;
    QStringList grepArgs{QStringLiteral("-c"), QStringLiteral("-F")};
    if (!caseSensitive)
        grepArgs << QStringLiteral("-i");
    grep.start(QStringLiteral("grep"), grepArgs + QStringList{QStringLiteral("-e"), QString::fromLatin1(kWord)} + paths);
    grep.waitForFinished(-1);
    const double grepMs = double(grepClock.nsecsElapsed()) / 1e6;
    qint64 grepCount = 0;
    for (const QByteArray &line : grep.readAllStandardOutput().split('\n'))
        if (const qsizetype colon = line.lastIndexOf(':'); colon >= 0)
            grepCount += line.mid(colon + 1).toLongLong();

    CFindAllController controller(&app.m_frame, app.Settings());
    CStallWatchdog watchdog;
    Settle();
    watchdog.Reset();
    QElapsedTimer clock;
    double firstMs = -1;
    QObject::connect(controller.Model(), &QAbstractItemModel::rowsInserted, &controller,
                     [&](const QModelIndex &parent) {
                         if (parent.isValid() && firstMs < 0)
                             firstMs = double(clock.nsecsElapsed()) / 1e6;
                     });
    bool done = false;
    QObject::connect(&controller, &CFindAllController::searchFinished, &controller, [&] { done = true; });
    clock.start();
    controller.Find(FindAllQuery{QString::fromLatin1(kWord), false, caseSensitive});
    const double startMs = double(clock.nsecsElapsed()) / 1e6;
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double lastMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf("P11 find \"%s\" (%s) in %d windows of %d MB: started in %.0f ms, first result %.0f ms, last %.0f ms, %lld results "
                "(grep -c: %lld in %.0f ms; %.2fx grep); longest stall %.0f ms (busy %.0f ms), %d over 100 ms\n",
                kWord, caseSensitive ? "with case" : "without case", windows, megabytes, startMs, firstMs, lastMs, controller.Model()->ResultCount(), grepCount, grepMs,
                grepMs > 0 ? lastMs / grepMs : 0.0, watchdog.LongestStallMs(), watchdog.LongestBusyMs(),
                watchdog.LongStalls());
    return controller.Model()->ResultCount() == grepCount ? 0 : 1;
}
