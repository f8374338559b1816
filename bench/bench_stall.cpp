// How long the user-interface thread is kept busy while a file does what
// real logs do, measured on the real view (offscreen) with its own poll timer
// and an event-loop watchdog:
//   longline  a 10 MB line appended in 64 KB pieces (INTERVAL 500), then
//             select all + copy, then closing the window
//   navigate  a display of one million lines: Ctrl+Home, Ctrl+End, Page Up
//             and a typed key, straight after the text came in and once it has
//             settled; the same after the window became narrower (every line
//             waits to be wrapped again); then closing the window
//   fill      the first and last parts of navigate only: the display filled
//             to one million lines, then one tick appending 50,000 bytes
//   burst     50 MB appended at once to a followed file (INTERVAL 1500,
//             BUFFERSIZE 50000): seconds until the last line is shown
//   many      many followed files (--views N, 40 by default; INTERVAL 500),
//             their windows tiled, each file written to by another thread
//             (5 KB ten times a second) after 6 s at rest, for 20 s: the
//             longest stall while every view polls its own file
//
//   bench_stall [longline] [navigate] [fill] [burst] [many] [--wrap 0|1] [--lines N] [--views N]
//
// Without section names all but fill run, each in both wrap modes unless --wrap.
// Figures: the longest stall (the event loop away for longer than the
// watchdog's period), CPU seconds of the process, wall seconds; for keys,
// also when the display had handled them (keys wait while lines wait to be
// wrapped).

#include "benchsupport.h"
#include "platform/preparedmemory.h"
#include "platform/stallwatchdog.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <thread>
#include <functional>

using namespace bench;

namespace {

// Times each event the loop delivers, to name the one behind a stall.
class CTimingApp : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_nDepth++ > 0) {
            const bool done = QApplication::notify(receiver, event);
            --m_nDepth;
            return done;
        }
        // Both may be gone after delivery.
        const char *receiverClass = receiver->metaObject()->className();
        const int type = int(event->type());
        const auto start = Clock::now();
        const bool done = QApplication::notify(receiver, event);
        const double ms = Ms(Clock::now() - start);
        --m_nDepth;
        if (ms > m_fLongestMs) {
            m_fLongestMs = ms;
            m_strLongest = QStringLiteral("%1 to %2").arg(type).arg(QLatin1String(receiverClass));
        }
        return done;
    }
    double m_fLongestMs = 0.0;
    QString m_strLongest;
    int m_nDepth = 0;
};

CTimingApp *g_app = nullptr;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs the event loop until done() holds (checked every 10 ms) or limitMs.
// Returns false on time-out.
bool RunUntil(const std::function<bool()> &done, int limitMs)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer check;
    bool ok = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            ok = true;
            loop.quit();
        } else if (clock.elapsed() > limitMs) {
            loop.quit();
        }
    });
    check.start(10);
    loop.exec();
    return ok;
}

void RunFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    RunUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

// The display's last n bytes.
QByteArray DisplayTail(CKavrixView *view, long n)
{
    const long length = DisplayLength(view);
    const long from = std::max(0L, length - n);
    QByteArray text(length - from + 1, '\0');
    view->GetEditCtrl().SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, from, length, text.data());
    text.resize(length - from);
    return text;
}

void Key(CKavrixView *view, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&view->GetEditCtrl(), &press);
    QApplication::sendEvent(&view->GetEditCtrl(), &release);
}

struct Measure
{
    CStallWatchdog &watchdog;
    double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    explicit Measure(CStallWatchdog &w) : watchdog(w)
    {
        RunFor(20); // let the watchdog start from an idle loop
        watchdog.Reset();
        g_app->m_fLongestMs = 0.0;
        cpu0 = CpuSeconds();
        wall.start();
    }
    void Print(const char *what) const
    {
        std::printf("%-44s stall %7.1f ms (>100 ms: %3d), busy %7.1f ms, cpu %6.2f s, wall %6.2f s\n", what,
                    watchdog.LongestStallMs(), watchdog.LongStalls(), watchdog.LongestBusyMs(), CpuSeconds() - cpu0,
                    double(wall.elapsed()) / 1000.0);
        std::printf("%-44s longest event %.1f ms: %s\n", "", g_app->m_fLongestMs, qPrintable(g_app->m_strLongest));
    }
};

// Deleting the document window, as closing it does.
void MeasureClose(CBenchApp &app, const char *what)
{
    const auto start = Clock::now();
    qDeleteAll(app.m_frame.ChildFrames());
    const double ms = Ms(Clock::now() - start);
    const double settle = Ms(Settle());
    std::printf("%-52s %8.1f ms, then %.1f ms of events\n", what, ms, settle);
}

void BenchLongLine(int wrapMode)
{
    std::printf("\n== P7: a 10 MB line in 64 KB pieces, wrap %d\n", wrapMode);
    CBenchApp app(50000, wrapMode);
    app.SetSetup(QStringLiteral("INTERVAL"), QString::number(500));
    const QString path = app.Path(QStringLiteral("long.log"));
    AppendToFile(path, LogText(20000));
    CKavrixView *view = app.Open(path);
    view->OnStart();
    Settle();
    CStallWatchdog watchdog;
    {
        Measure m(watchdog);
        const std::string piece(65536, 'y');
        constexpr qint64 kTotal = 10 << 20;
        qint64 written = 0;
        QTimer writer;
        QObject::connect(&writer, &QTimer::timeout, [&] {
            if (written < kTotal) {
                AppendToFile(path, piece);
                written += qint64(piece.size());
            }
        });
        writer.start(30); // about 2 MB/s
        const qint64 end = 20000 + kTotal;
        const bool ok = RunUntil([&] { return view->GetReadPos() >= end; }, 120000);
        writer.stop();
        RunFor(1000);
        m.Print(ok ? "append 10 MB line, until all shown + 1 s" : "append 10 MB line (TIMED OUT)");
    }
    {
        Measure m(watchdog);
        Key(view, Qt::Key_A, Qt::ControlModifier);
        RunFor(300);
        m.Print("select all");
    }
    {
        Measure m(watchdog);
        Key(view, Qt::Key_C, Qt::ControlModifier);
        RunFor(300);
        m.Print("copy");
    }
    {
        // What a paste into another program asks of the clipboard.
        Measure m(watchdog);
        // Taken out of the display only now, in one call the watchdog does
        // not see: timed as a whole.
        const auto start = Clock::now();
        const QMimeData *mime = QApplication::clipboard()->mimeData();
        const qsizetype bytes = mime ? mime->data(QStringLiteral("text/plain")).size() : 0;
        const double ms = Ms(Clock::now() - start);
        m.Print("the clipboard's text asked for");
        std::printf("%-44s %lld bytes in %.1f ms\n", "", static_cast<long long>(bytes), ms);
    }
    {
        Measure m(watchdog);
        Key(view, Qt::Key_Home, Qt::ControlModifier);
        RunFor(300);
        Key(view, Qt::Key_End, Qt::ControlModifier);
        RunFor(300);
        Key(view, Qt::Key_PageUp);
        RunFor(300);
        m.Print("Ctrl+Home, Ctrl+End, Page Up");
    }
    MeasureClose(app, "close the window");
}

void BenchNavigate(int wrapMode, long lines, bool fillOnly)
{
    std::printf("\n== P8: a display of %ld lines, wrap %d%s\n", lines, wrapMode, fillOnly ? " (fill only)" : "");
    CBenchApp app(1000000, wrapMode);
    const QString path = app.Path(QStringLiteral("nav.log"));
    AppendToFile(path, LogText(1000));
    CKavrixView *view = app.Open(path);
    Settle();
    CStallWatchdog watchdog;
    CScintillaWnd &edit = view->GetEditCtrl();
    const long rssBefore = StatusKb("VmRSS");
    const std::string piece = LogText(1 << 20, 1000000);
    const long perPiece = long(std::count(piece.begin(), piece.end(), '\n'));
    {
        Measure m(watchdog);
        for (long n = 0; n < lines; n += perPiece) {
            edit.AppendText(piece.data(), qsizetype(piece.size()));
            QCoreApplication::processEvents();
        }
        const bool ok = RunUntil([&] { return !edit.HasPendingText() && !edit.IsWrapPending(); }, 600000);
        m.Print(ok ? "fill (1 MB appends), until shown and wrapped" : "fill (TIMED OUT)");
    }
    const auto tick = [&] {
        // A read appended while the display is this large.
        Measure m(watchdog);
        AppendToFile(path, LogText(50000, 5000000));
        view->OnTick();
        RunFor(400);
        m.Print("one tick appending 50,000 bytes");
    };
    if (fillOnly) {
        tick();
        std::printf("display lines: %ld, bytes: %ld\n", edit.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT),
                    DisplayLength(view));
        const auto perByte = [&](long kb) { return double(kb - rssBefore) * 1024.0 / double(DisplayLength(view)); };
        std::printf("RSS growth per displayed byte: %.2f now, %.2f at the peak", perByte(StatusKb("VmRSS")),
                    perByte(StatusKb("VmHWM")));
        // Blocks being made ready for the next growth count until the buffers have grown into them.
        RunUntil([&] { return !edit.IsGrowthPreparing(); }, 10000);
        std::printf(", %.2f once grown", perByte(StatusKb("VmRSS")));
        std::printf("\n");
        std::printf("text buffers grown to: %lld bytes (0: by Scintilla), prepared blocks taken: %d\n",
                    static_cast<long long>(edit.GrownCapacity()), CPreparedMemory::TakenCount());
        MeasureClose(app, "close the window");
        return;
    }
    // A key counts as answered once the display has handled it.
    const auto act = [&](const QString &what, const std::function<void()> &action) {
        Measure m(watchdog);
        action();
        const auto start = Clock::now();
        RunUntil([&] { return !edit.HasHeldKeys(); }, 600000);
        const double answered = Ms(Clock::now() - start);
        RunFor(400);
        m.Print(qPrintable(what));
        std::printf("%-44s answered after %.1f ms\n", "", answered);
    };
    for (const char *when : {"straight after", "after 20 s of idle"}) {
        if (when[0] == 'a')
            RunFor(20000);
        for (int round = 0; round < 2; ++round) {
            const QString prefix = QLatin1String(when) + QStringLiteral(", ");
            act(prefix + QStringLiteral("Ctrl+Home"), [&] { Key(view, Qt::Key_Home, Qt::ControlModifier); });
            act(prefix + QStringLiteral("Ctrl+End"), [&] { Key(view, Qt::Key_End, Qt::ControlModifier); });
            act(prefix + QStringLiteral("Page Up"), [&] { Key(view, Qt::Key_PageUp); });
            act(prefix + QStringLiteral("typed key"), [&] { Key(view, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); });
        }
    }
    tick();
    // A narrower window: every line waits to be wrapped again.
    act(QStringLiteral("width changed, then Ctrl+Home"), [&] {
        app.m_frame.resize(900, 700);
        Key(view, Qt::Key_Home, Qt::ControlModifier);
    });
    act(QStringLiteral("then Ctrl+End"), [&] { Key(view, Qt::Key_End, Qt::ControlModifier); });
    act(QStringLiteral("then Page Up"), [&] { Key(view, Qt::Key_PageUp); });
    act(QStringLiteral("then Up"), [&] { Key(view, Qt::Key_Up); });
    act(QStringLiteral("then Ctrl+Right"), [&] { Key(view, Qt::Key_Right, Qt::ControlModifier); });
    act(QStringLiteral("then Ctrl+Up"), [&] { Key(view, Qt::Key_Up, Qt::ControlModifier); });
    act(QStringLiteral("then Alt+End"), [&] { Key(view, Qt::Key_End, Qt::AltModifier); });
    act(QStringLiteral("then Ctrl+Shift+]"), [&] {
        Key(view, Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
    });
    act(QStringLiteral("then Alt+Shift+Down (waits)"), [&] {
        Key(view, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    });
    {
        Measure m(watchdog);
        const bool ok = RunUntil([&] { return !edit.IsWrapPending(); }, 600000);
        m.Print(ok ? "until every line is wrapped again" : "until every line is wrapped again (TIMED OUT)");
    }
    std::printf("display lines: %ld\n", edit.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    MeasureClose(app, "close the window");
}

void BenchBurst(int wrapMode)
{
    std::printf("\n== P9: 50 MB appended at once, wrap %d\n", wrapMode);
    CBenchApp app(50000, wrapMode);
    const QString path = app.Path(QStringLiteral("burst.log"));
    AppendToFile(path, LogText(1 << 20));
    CKavrixView *view = app.Open(path);
    view->OnStart();
    Settle();
    CStallWatchdog watchdog;
    std::string burst = LogText(50000000, 3000000);
    burst += "the last line\n";
    Measure m(watchdog);
    // Written by another thread, as another process would.
    std::thread writer([&] { AppendToFile(path, burst); });
    const bool ok = RunUntil([&] { return DisplayTail(view, 14) == "the last line\n"; }, 120000);
    const double shown = double(m.wall.elapsed()) / 1000.0;
    writer.join();
    m.Print(ok ? "until the last line is shown" : "until the last line is shown (TIMED OUT)");
    std::printf("%-52s %8.2f s; display %ld bytes\n", "last line shown after", shown, DisplayLength(view));
    MeasureClose(app, "close the window");
}

void BenchMany(int wrapMode, int views)
{
    std::printf("\n== many views: %d files written to at once, wrap %d\n", views, wrapMode);
    CBenchApp app(50000, wrapMode);
    app.SetSetup(QStringLiteral("INTERVAL"), QString::number(500));
    QStringList paths;
    for (int i = 0; i < views; ++i) {
        paths << app.Path(QStringLiteral("f%1.log").arg(i, 3, 10, QLatin1Char('0')));
        AppendToFile(paths.back(), LogText(20000, unsigned(i) * 1000000));
        app.Open(paths.back(), true);
    }
    // Every display on screen, as when the user tiles them.
    app.m_frame.MdiArea()->tileSubWindows();
    Settle();
    CStallWatchdog watchdog;
    // The files at rest first (idle files are polled on coarse timers, lined
    // up with each other's), then all written to at once.
    RunFor(6000);
    std::atomic<bool> writing{true};
    // Another thread, as other processes would: 5 KB per file every 100 ms.
    std::thread writer([&] {
        unsigned n = 0;
        while (writing) {
            for (const QString &path : std::as_const(paths))
                AppendToFile(path, LogText(5000, 500000000 + 50 * n++));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    {
        Measure m(watchdog);
        RunFor(20000);
        m.Print("20 s of following");
    }
    writing = false;
    writer.join();
    MeasureClose(app, "close the windows");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CTimingApp qapp(argc, argv);
    g_app = &qapp;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
#ifndef NDEBUG
    std::printf("note: assertions on; build in Release for comparable figures\n");
#endif
    QStringList sections;
    int wrapMode = -1;
    long lines = 1000000;
    int views = 40;
    const QStringList args = qapp.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--wrap") && i + 1 < args.size())
            wrapMode = args[++i].toInt();
        else if (args[i] == QLatin1String("--lines") && i + 1 < args.size())
            lines = args[++i].toLong();
        else if (args[i] == QLatin1String("--views") && i + 1 < args.size())
            views = args[++i].toInt();
        else
            sections << args[i];
    }
    if (sections.isEmpty())
        sections = {QStringLiteral("longline"), QStringLiteral("navigate"), QStringLiteral("burst"),
                    QStringLiteral("many")};
    for (int mode : {1, 0}) {
        if (wrapMode >= 0 && wrapMode != mode)
            continue;
        if (sections.contains(QLatin1String("longline")))
            BenchLongLine(mode);
        if (sections.contains(QLatin1String("navigate")))
            BenchNavigate(mode, lines, false);
        else if (sections.contains(QLatin1String("fill")))
            BenchNavigate(mode, lines, true);
        if (sections.contains(QLatin1String("burst")))
            BenchBurst(mode);
        if (sections.contains(QLatin1String("many")))
            BenchMany(mode, views);
    }
    return 0;
}
