#include "app/kavrixapp.h"
#include "instance/instancelink.h"
#include "mainframe/mainframe.h"
#include "platform/pathname.h"
#include "platform/sessionbus.h"
#include "platform/stallwatchdog.h"
#include "platform/winapp.h"
#include "res/version.h"
#include "sources/sourcetext.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QCommandLineOption &CommandOption()
{
    static const QCommandLineOption option(
        QStringLiteral("command"), QStringLiteral("Follow the output of a shell command line."),
        QStringLiteral("CMD"));
    return option;
}

const QCommandLineOption &JournalOption()
{
    static const QCommandLineOption option(
        QStringLiteral("journal"),
        QStringLiteral("Follow the system journal (journalctl), of the units given as the arguments."));
    return option;
}

const QCommandLineOption &NewInstanceOption()
{
    static const QCommandLineOption option(
        QStringLiteral("new-instance"),
        QStringLiteral("Start a separate Lumvue instead of handing the files to the one already running."));
    return option;
}

void SetUpParser(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Follows growing text files, such as logs."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Files to follow; - for standard input (a pipe). "
                                                "With --journal, the units."),
                                 QStringLiteral("[FILE...]"));
    parser.addOption(CommandOption());
    parser.addOption(JournalOption());
    parser.addOption(NewInstanceOption());
}

bool WantsInfoOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        for (const char *option : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral(LUMVUE_APP_NAME));
    QCoreApplication::setOrganizationName(QStringLiteral(LUMVUE_ORGANIZATION));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMVUE_VERSION));

    // --help and --version need no display.
    if (WantsInfoOnly(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCommandLineParser parser;
        SetUpParser(parser);
        parser.process(core);
        return 0;
    }

    // Placement, always on top, the lock-key lights and the tray need X11;
    // on Wayland desktops this goes through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // No D-Bus session: none is started for us, and none left behind.
    KeepSessionBusFromStarting();

    QApplication qapp(argc, argv);
    // Paths as the bytes given: QCoreApplication::arguments() would replace
    // bytes that are not UTF-8 and so name another file.
    QCommandLineParser parser;
    SetUpParser(parser);
    parser.process(ArgumentsFromArgv(argc, argv));

    // One program per user and display: a start with files while one runs
    // hands them over and ends; a start without files brings it forward.
    QStringList paths;
    QStringList files = parser.positionalArguments();
    for (const QString &command : parser.values(CommandOption())) {
        CSourceSpec what;
        what.kind = CSourceSpec::Kind::Command;
        what.strCommand = command;
        if (command.trimmed().isEmpty()) {
            std::fprintf(stderr, "lumvue: --command needs a command line\n");
            return 2;
        }
        paths << SourceText(what);
    }
    if (parser.isSet(JournalOption())) {
        if (QStandardPaths::findExecutable(QStringLiteral("journalctl")).isEmpty()) {
            std::fprintf(stderr, "lumvue: --journal needs journalctl, which is not installed here\n");
            return 2;
        }
        CSourceSpec what;
        what.kind = CSourceSpec::Kind::Journal;
        what.units = files;
        files.clear();
        paths << SourceText(what);
    }
    // Standard input is taken once, however often "-" is given.
    int input = -1;
    if (files.contains(QStringLiteral("-"))) {
        files.removeAll(QStringLiteral("-"));
        if (::isatty(0)) {
            std::fprintf(stderr, "lumvue: standard input is a terminal; pipe something in, such as: "
                                 "journalctl -f | lumvue -\n");
            return 2;
        }
        input = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
        if (input < 0) {
            std::fprintf(stderr, "lumvue: no standard input to follow: %s\n", std::strerror(errno));
            return 2;
        }
        paths << QString::fromLatin1(InstanceProtocol::kHandedDescriptor);
    }
    for (const QString &path : std::as_const(files)) {
        const QString clean = NormalizeDocumentPath(path);
        switch (ProblemWithPath(clean)) {
        case PathProblem::None:
            paths << clean;
            break;
        case PathProblem::Empty:
        case PathProblem::HasNul: // the command line cannot carry one
            break;
        case PathProblem::TooLong:
            std::fprintf(stderr, "lumvue: not opened, the path is longer than %lld bytes: %s\n",
                         static_cast<long long>(MaxPathBytes()), qUtf8Printable(PathForMessage(path)));
            break;
        }
    }
    QString whyNoSocket;
    CInstanceLink link(InstanceSocketPath(&whyNoSocket));
    if (input >= 0)
        link.SetDescriptors({input});
    switch (link.Start(paths, !parser.isSet(NewInstanceOption()))) {
    case CInstanceLink::Outcome::HandedOver:
        // The running program reads the pipe from here on.
        return 0;
    case CInstanceLink::Outcome::Separate:
        if (!parser.isSet(NewInstanceOption()) || !link.ErrorString().isEmpty()) {
            const QString why = link.ErrorString().isEmpty() ? whyNoSocket : link.ErrorString();
            if (!why.isEmpty())
                std::fprintf(stderr, "lumvue: running on its own: %s\n", qUtf8Printable(why));
        }
        break;
    case CInstanceLink::Outcome::Serving:
        break;
    }

    // The main window may hide (in the tray) while a dialog closes, so the
    // program ends only when the main window itself is closed.
    qapp.setQuitOnLastWindowClosed(false);

    // For benchmarks: the longest time the event loop was kept waiting,
    // written to the named file at each SIGUSR1.
    std::unique_ptr<CStallWatchdog> watchdog;
    if (const QString report = qEnvironmentVariable("LUMVUE_STALL_REPORT"); !report.isEmpty()) {
        watchdog = std::make_unique<CStallWatchdog>();
        watchdog->ReportOnSignal(report);
    }

    CKavrixApp app;
    // Standard input opens as a source of its own.
    for (QString &path : paths)
        if (path == QLatin1String(InstanceProtocol::kHandedDescriptor))
            path = app.Sources().AddInput(input);
    // Answered at once from here on, even while thousands of windows open;
    // what is handed over meanwhile opens once they are open.
    app.AcceptHandOvers(link);
    link.ServeInThread();
    if (!app.InitInstance(paths))
        return 1;
    QObject::connect(app.MainFrame(), &CMainFrame::frameClosed, &qapp, &QCoreApplication::quit);
    return qapp.exec();
}
