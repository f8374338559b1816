// Reading back all of a large log above its tail (P12) while a writer
// appends to it: the time until the display holds the whole file, against
// our own reading, decoding and line breaking of the same bytes without a
// display in the same run, the longest time the user-interface thread was
// kept busy meanwhile (an event-loop watchdog), and resident memory per
// byte shown.
//
//   bench_earlier [--mb M] [--lines-per-second L] [--wrap 0|1]
//
// M MB (400) of UTF-8 log text; L lines a second (200) appended while the
// file is read back, each poll taken in as it comes. Offscreen.

#include "benchsupport.h"
#include "platform/stallwatchdog.h"
#include "tailview/earliertext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace bench;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int megabytes = 400;
    int linesPerSecond = 200;
    int wrap = 1;
    const QStringList args = qapp.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--mb"))
            megabytes = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--lines-per-second"))
            linesPerSecond = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--wrap"))
            wrap = args[i + 1].toInt();
    }

    CBenchApp app(50000, wrap);
    app.SetSetup(QStringLiteral("ENCODING"), QStringLiteral("UTF-8"));
    app.SetSetup(QStringLiteral("INTERVAL"), QStringLiteral("100000")); // polls only when told
    app.SetSetup(QStringLiteral("EARLIERBOUND"), QString::number(4 * megabytes + 64));
    const QString path = app.Path(QStringLiteral("big.log"));
    QFile(path).open(QIODevice::WriteOnly);
    for (int mb = 0; mb < megabytes; mb += 50)
        AppendToFile(path, LogText(size_t(std::min(50, megabytes - mb)) * 1000000, unsigned(mb) * 20000, true));
    const qint64 fileBytes = QFileInfo(path).size();

    // Our own reading and decoding over the same bytes, without a display
    // (from the page cache, as the display's reading will be).
    QElapsedTimer ownClock;
    ownClock.start();
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        CEarlierText maker("UTF-8", LineEncoding::Utf8, std::nullopt);
        qint64 shown = 0;
        for (qint64 from = 0; from < fileBytes; from += 16 << 20) {
            file.seek(from);
            shown += maker.Make(file.read(16 << 20), from).shown.size();
        }
        if (shown < fileBytes)
            std::printf("decoded only %lld of %lld bytes\n", shown, fileBytes);
    }
    const double ownMs = double(ownClock.nsecsElapsed()) / 1e6;

    CKavrixView *view = app.Open(path);
    if (!view) {
        std::printf("cannot open %s\n", qPrintable(path));
        return 1;
    }
    Settle();
    const long rssBefore = StatusKb("VmRSS");

    // The writer, and the view's polls that take in what it wrote.
    unsigned next = 900000000;
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, &qapp, [&] {
        std::string lines;
        for (int i = 0; i < std::max(1, linesPerSecond / 20); ++i)
            lines += "appended line " + std::to_string(next++) + " while reading back\n";
        AppendToFile(path, lines);
        view->OnTick();
    });
    writer.start(50);

    CStallWatchdog watchdog;
    watchdog.Reset();
    QElapsedTimer clock;
    clock.start();
    view->ReadEarlier(true);
    while (view->IsReadingEarlier() || view->GetEditCtrl().HasTopText() || view->GetEditCtrl().HasPendingText())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const double readMs = double(clock.nsecsElapsed()) / 1e6;
    writer.stop();
    Settle();
    const long rss = StatusKb("VmRSS");
    const long shown = DisplayLength(view);
    std::printf("P12 all of %.0f MB (wrap %d, %d lines/s appended): read back in %.2f s (%.0f MB/s), above %lld bytes; "
                "reading and decoding alone %.2f s (%.0f MB/s), %.2fx that; longest stall %.0f ms (busy %.0f ms), "
                "%d over 100 ms; resident %.0f MB for %.0f MB shown (%.2f per byte; %.0f MB before reading back)\n",
                double(fileBytes) / 1e6, wrap, linesPerSecond, readMs / 1000, double(fileBytes) / 1e3 / readMs,
                view->EarlierBytes(), ownMs / 1000, double(fileBytes) / 1e3 / ownMs, readMs / ownMs,
                watchdog.LongestStallMs(), watchdog.LongestBusyMs(), watchdog.LongStalls(), double(rss) / 1024,
                double(shown) / 1e6, double(rss) * 1024 / double(std::max(1L, shown)), double(rssBefore) / 1024);
    return view->EarlierBytes() == 0 && view->LastEarlierEnd() == CEarlierReader::End::FileStart ? 0 : 1;
}
