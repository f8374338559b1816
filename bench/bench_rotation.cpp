// Lines lost or shown twice when a followed log is rotated under a writer:
// a writer appends numbered lines at a steady rate, logrotate rotates the file
// every few seconds, the view polls at its shortest interval on its own timer.
// Every number written is looked for in what the display held at any time
// (sampled every 100 ms, more often than lines arrive); doubled and
// out-of-order lines are counted in the display at the end.
//
//   bench_rotation [--keep 0|1] [--mode create|copytruncate] [--rotations N] [--rate LINES_PER_S]
//
// In create mode the writer reopens its file 300 ms after each rotation, as a
// service told by logrotate's postrotate script does.

#include "benchsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <map>

using namespace bench;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int keep = 1;
    QString mode = QStringLiteral("create");
    int rotations = 5;
    int rate = 200;
    const QStringList args = qapp.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--keep"))
            keep = args[++i].toInt();
        else if (args[i] == QLatin1String("--mode"))
            mode = args[++i];
        else if (args[i] == QLatin1String("--rotations"))
            rotations = args[++i].toInt();
        else if (args[i] == QLatin1String("--rate"))
            rate = args[++i].toInt();
    }
    QString logrotate = QStandardPaths::findExecutable(QStringLiteral("logrotate"));
    if (logrotate.isEmpty())
        logrotate = QStandardPaths::findExecutable(QStringLiteral("logrotate"), {QStringLiteral("/usr/sbin")});
    if (logrotate.isEmpty()) {
        std::printf("logrotate is not installed\n");
        return 1;
    }

    CBenchApp app(CSetupSettings().nBufferSize, 1);
    app.SetSetup(QStringLiteral("INTERVAL"), QString::number(CSetupSettings::kMinIntervalMs));
    app.SetSetup(QStringLiteral("KEEPROTATED"), QString::number(keep));
    const QString path = app.Path(QStringLiteral("app.log"));
    const QString conf = app.Path(QStringLiteral("logrotate.conf"));
    QFile confFile(conf);
    if (!confFile.open(QIODevice::WriteOnly)
        || confFile.write(QStringLiteral("\"%1\" {\n    %2\n    rotate 100\n}\n").arg(path, mode).toUtf8()) < 0)
        return 1;
    confFile.close();

    FILE *writer = std::fopen(QFile::encodeName(path).constData(), "a");
    if (!writer)
        return 1;
    CKavrixView *view = app.Open(path);
    if (!view)
        return 1;
    view->OnStart();

    long written = 0;
    QElapsedTimer clock;
    clock.start();
    bool writing = true;
    QTimer writeTimer;
    QObject::connect(&writeTimer, &QTimer::timeout, [&] {
        if (!writing)
            return;
        const long due = long(clock.elapsed() * rate / 1000);
        for (; written < due; ++written)
            std::fprintf(writer, "seq %08ld some log text that a service writes\n", written);
        std::fflush(writer);
    });
    writeTimer.start(5);

    const auto displayText = [&] {
        CScintillaWnd &edit = view->GetEditCtrl();
        const long length = edit.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        QByteArray bytes(length + 1, '\0');
        edit.SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                           static_cast<void *>(bytes.data()));
        bytes.resize(length);
        return bytes;
    };
    std::map<long, bool> everShown;
    QTimer sampleTimer;
    QObject::connect(&sampleTimer, &QTimer::timeout, [&] {
        for (const QByteArray &line : displayText().split('\n'))
            if (line.startsWith("seq "))
                everShown[line.mid(4, 8).toLong()] = true;
    });
    sampleTimer.start(100);

    int done = 0;
    QProcess rotate;
    QTimer rotateTimer;
    QObject::connect(&rotateTimer, &QTimer::timeout, [&] {
        rotate.start(logrotate, {QStringLiteral("-s"), app.Path(QStringLiteral("state")), QStringLiteral("-f"), conf});
        rotate.waitForFinished(30000);
        ++done;
        if (mode == QLatin1String("create")) {
            QTimer::singleShot(300, [&] {
                std::fclose(writer);
                writer = std::fopen(QFile::encodeName(path).constData(), "a");
            });
        }
        if (done == rotations) {
            rotateTimer.stop();
            QTimer::singleShot(2000, [&] { writing = false; });
            QTimer::singleShot(5000, &qapp, &QCoreApplication::quit);
        }
    });
    rotateTimer.start(3000);
    qapp.exec();
    std::fclose(writer);

    const QByteArray text = displayText();
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith("seq "))
            everShown[line.mid(4, 8).toLong()] = true;
    std::map<long, int> seen;
    long markers = 0;
    long outOfOrder = 0;
    long last = -1;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("seq ")) {
            const long n = line.mid(4, 8).toLong();
            ++seen[n];
            if (n < last)
                ++outOfOrder;
            last = n;
        } else if (line.contains("rotated") || line.contains("truncated")) {
            ++markers;
        }
    }
    // The first lines shown are the tail at the open; count from the first one seen.
    const long first = everShown.empty() ? 0 : everShown.begin()->first;
    long missing = 0;
    long twice = 0;
    for (long n = first; n < written; ++n) {
        if (!everShown.count(n))
            ++missing;
        const auto it = seen.find(n);
        if (it != seen.end() && it->second > 1)
            twice += it->second - 1;
    }
    std::printf("\n== Rotation under a writer: %s, KEEPROTATED=%d, %d rotations, %d lines/s\n",
                qPrintable(mode), keep, done, rate);
    std::printf("%-40s %12ld\n", "lines written", written);
    std::printf("%-40s %12ld\n", "lines never shown", missing);
    std::printf("%-40s %12.1f\n", "  per rotation", done ? double(missing) / done : 0.0);
    std::printf("%-40s %12ld\n", "lines shown twice", twice);
    std::printf("%-40s %12ld\n", "lines out of order", outOfOrder);
    std::printf("%-40s %12ld\n", "marker lines", markers);
    return 0;
}
