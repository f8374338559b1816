/*
 * Drives the whole program, through a frame fixture and through separate runs of the built
 * program, to check command and standard-input sources from start to end. Each command is a shell
 * line that blocks on marker files, and the test creates those files with MakeFile, so each phase
 * of output is let through only when the test is ready for it. Lumvue runs a shell line as a
 * separate process that shares the runtime folder exported in initTestCase. The shells write their
 * process ids to files, and PidsIn reads them back to check that closing or killing leaves nothing
 * running.
 */
#include "app/kavrixapp.h"
#include "app/kavrixdoc.h"
#include "dialogs/dlgcommand.h"
#include "instance/instancelink.h"
#include "mainframe/mainframe.h"
#include "platform/documentarea.h"
#include "res/resource.h"
#include "sources/processsource.h"
#include "tabbar/freshnesswords.h"
#include "tailview/kavrixview.h"

#include "displaytext.h"
#include "framefixture.h"
#include "modaldriver.h"
#include "processprobe.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Builds the text that seq prints for from..to, one number per line; for example Seq(1, 3) is
// "1\n2\n3\n", and from greater than to gives an empty array.
QByteArray Seq(int from, int to)
{
    QByteArray text;
    for (int i = from; i <= to; ++i)
        text += QByteArray::number(i) + '\n';
    return text;
}


// Renders the view's freshness as text at the current UTC time with the program's own words, so a
// test can match what the window would say about its state.
QString FreshnessOf(CKavrixView *view)
{
    return view->Freshness().Describe(QDateTime::currentDateTimeUtc(), FreshnessWords());
}

} // namespace

// Commands and standard input followed through the real frame and view.
class tst_SourcesFrame : public QObject
{
    Q_OBJECT

private:
    // Holds the marker files, pid files, config folder and runtime folder for the whole run;
    // QTemporaryDir removes it when the test object goes.
    QTemporaryDir m_dir;
    // Runtime folder inside m_dir, made owner-only and exported in initTestCase, and passed to
    // every Lumvue child so that both sides see the same folder.
    QString m_runtime;

    // Starts shellLine under /bin/sh -c in m_dir, with the test's runtime and config folders, the
    // offscreen platform and the program's path in $LUMVUE, so the line can run the program
    // through that variable; output is forwarded to the test's own channels, and the caller owns
    // the process and waits for it to start.
    std::unique_ptr<QProcess> Lumvue(const QString &shellLine)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LUMVUE"), QStringLiteral(LUMVUE_BINARY));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(m_dir.path());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), shellLine});
        return process;
    }
    // Path of a marker or pid file inside m_dir.
    QString Step(const QString &name) const { return m_dir.filePath(name); }
    // Shell text that polls every 0.02 s until the file exists; spliced into a command, it holds
    // the command at that point until the test creates the file; the name goes inside single
    // quotes, so it must contain none.
    static QString WaitFor(const QString &file)
    {
        return QStringLiteral("while [ ! -e '%1' ]; do sleep 0.02; done; ").arg(file);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_runtime = m_dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkdir(m_runtime));
        // Owner read, write and search only; the environment variable is then set in this process
        // too, before any fixture starts.
        QVERIFY(QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
    }

    // Output reaches the display byte for byte while the window is stopped
    // and after it was cleared; the end shows in the window's state.
    void commandAcrossStopStartAndClear()
    {
        CFrameFixture fixture;
        // Stored before Start so the program reads it when it starts.
        fixture.Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 500);
        CKavrixApp &app = fixture.Start();
        // Three phases, each held back by a marker: 1..2000 at once, 2001..30000 after "a", and
        // after "b" a NUL, a 0xFF byte and a line with no newline, ending with exit code 4.
        const QString command = QStringLiteral("command:seq 1 2000; ") + WaitFor(Step(QStringLiteral("a")))
                                + QStringLiteral("seq 2001 30000; ") + WaitFor(Step(QStringLiteral("b")))
                                + QStringLiteral("printf 'x\\0y\\377 no end'; exit 4");
        CDocument *doc = app.OpenDocumentFile(command);
        QVERIFY(doc);
        // The title is the whole source text, prefix included.
        QCOMPARE(doc->GetTitle(), command);
        auto *view = qobject_cast<CKavrixView *>(doc->GetViews().constFirst());
        CScintillaWnd &edit = view->GetEditCtrl();
        QTRY_COMPARE_WITH_TIMEOUT(DisplayText(edit), Seq(1, 2000), 10000);

        // Stopped: the output is taken in, and shown once started again.
        QVERIFY(fixture.Frame()->CommandAction(ID_STOP)->isEnabled());
        fixture.Frame()->CommandAction(ID_STOP)->trigger();
        auto *source = static_cast<CKavrixDoc *>(doc)->Source();
        // Bytes taken in so far; once "a" exists this must grow by exactly the second phase while
        // the display stays on the first phase.
        const qint64 before = source->BytesIn();
        MakeFile(m_dir, QStringLiteral("a"), {});
        // Seq(2001, 30000) is 7999 four-digit lines of 5 bytes plus 20001 five-digit lines of 6
        // bytes, so 39995 + 120006 = 160001 bytes.
        QTRY_COMPARE_WITH_TIMEOUT(source->BytesIn(), before + Seq(2001, 30000).size(), 10000);
        QCOMPARE(DisplayText(edit), Seq(1, 2000));
        QVERIFY(fixture.Frame()->CommandAction(ID_START)->isEnabled());
        fixture.Frame()->CommandAction(ID_START)->trigger();
        // Started again, the held bytes show after the first phase with nothing lost.
        QTRY_COMPARE_WITH_TIMEOUT(DisplayText(edit), Seq(1, 30000), 10000);

        // Cleared: what comes after is shown alone, binary bytes and an unended line too.
        QVERIFY(fixture.Frame()->CommandAction(ID_CLEAR)->isEnabled());
        fixture.Frame()->CommandAction(ID_CLEAR)->trigger();
        // The display is empty at once, before the third phase is let through.
        QCOMPARE(DisplayText(edit), QByteArray());
        MakeFile(m_dir, QStringLiteral("b"), {});
        // (a byte that is no text shows as U+FFFD)
        QTRY_COMPARE_WITH_TIMEOUT(DisplayText(edit), QByteArray("x\0y\xEF\xBF\xBD no end", 13), 10000);
        // The end of the run, with exit code 4, shows in the freshness text.
        QTRY_VERIFY_WITH_TIMEOUT(FreshnessOf(view).endsWith(QStringLiteral("끝남 (종료 코드 4)")), 10000);
    }

    // Past its bound a spool keeps its newest part; the display passes over the rest with the skip marker.
    void boundReachedWhileStopped()
    {
        CFrameFixture fixture;
        fixture.Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 500);
        CKavrixApp &app = fixture.Start();
        // Keep bound of 256 KiB; seq 1 1000000 writes 6888896 bytes, so while the window is
        // stopped the spool must drop its older part.
        app.Sources().SetKeepBytes(256 * 1024);
        const QString command = QStringLiteral("command:echo first; ") + WaitFor(Step(QStringLiteral("bound")))
                                + QStringLiteral("seq 1 1000000; echo last");
        CDocument *doc = app.OpenDocumentFile(command);
        auto *view = qobject_cast<CKavrixView *>(doc->GetViews().constFirst());
        CScintillaWnd &edit = view->GetEditCtrl();
        // "first" shows before the stop, so it is the start that stays at the top.
        QTRY_COMPARE_WITH_TIMEOUT(DisplayText(edit), QByteArray("first\n"), 10000);
        QVERIFY(fixture.Frame()->CommandAction(ID_STOP)->isEnabled());
        fixture.Frame()->CommandAction(ID_STOP)->trigger();
        MakeFile(m_dir, QStringLiteral("bound"), {});
        auto *source = static_cast<CKavrixDoc *>(doc)->Source();
        // Waits up to 20 s for the run to end while the window is still stopped, so the whole
        // bound is passed with nothing shown.
        QTRY_VERIFY_WITH_TIMEOUT(source->Run().phase == CSpoolRun::Phase::Ended, 20000);
        QVERIFY(fixture.Frame()->CommandAction(ID_START)->isEnabled());
        fixture.Frame()->CommandAction(ID_START)->trigger();
        // Once started again, the newest part shows at the end.
        QTRY_VERIFY_WITH_TIMEOUT(DisplayText(edit).endsWith("999999\n1000000\nlast\n"), 10000);
        const QByteArray shown = DisplayText(edit);
        QVERIFY(shown.startsWith("first\n"));
        // The dropped middle is passed over with the skip marker between the kept start and the
        // newest part.
        QVERIFY(shown.contains(" bytes skipped "));
        QVERIFY(!shown.contains('\0')); // nothing of the freed part
    }

    void closingTheWindowEndsTheProcess()
    {
        CFrameFixture fixture;
        CKavrixApp &app = fixture.Start();
        const QString pids = Step(QStringLiteral("close-pids"));
        CDocument *doc = app.OpenDocumentFile(
            QStringLiteral("command:trap '' TERM; echo $$ > '%1'; sleep 300 & echo $! >> '%1'; wait").arg(pids));
        QVERIFY(doc);
        QTRY_COMPARE_WITH_TIMEOUT(PidsIn(pids).size(), 2, 10000);
        // The process id the source reports; it must be running before the close and gone within 6
        // s after it.
        const qint64 guard = static_cast<CKavrixDoc *>(doc)->Source()->ProcessId();
        QVERIFY(IsRunning(guard));
        fixture.Frame()->MDIGetActive()->close();
        // The window is gone first; after that each process must end.
        QTRY_COMPARE(fixture.Frame()->ChildFrames().size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!IsRunning(guard), 6000);
        for (qint64 pid : PidsIn(pids))
            QTRY_VERIFY_WITH_TIMEOUT(!IsRunning(pid), 6000);
    }

    void killedProgramLeavesNoProcess()
    {
        const QString pids = Step(QStringLiteral("kill-pids"));
        // exec replaces the outer shell, so shell->processId() is the program itself and SIGKILL
        // reaches it directly; the escaped dollar signs pass through the outer shell and expand in
        // the command's own shell.
        auto shell = Lumvue(QStringLiteral("exec \"$LUMVUE\" --new-instance --command "
                                           "\"echo \\$\\$ > '%1'; sleep 300 & echo \\$! >> '%1'; wait\"")
                                .arg(pids));
        QVERIFY(shell->waitForStarted());
        // Up to 20 s, because the separate program starts from scratch.
        QTRY_COMPARE_WITH_TIMEOUT(PidsIn(pids).size(), 2, 20000);
        ::kill(pid_t(shell->processId()), SIGKILL);
        QVERIFY(shell->waitForFinished());
        // After a kill the program could not handle, the shell and its sleep must still end.
        for (qint64 pid : PidsIn(pids))
            QTRY_VERIFY_WITH_TIMEOUT(!IsRunning(pid), 6000);
    }

    // "lumvue -" with a program running: the pipe goes to the running one,
    // the second start ends, and the writer writes on into this program.
    void standardInputHandedToRunningProgram()
    {
        CFrameFixture fixture;
        CKavrixApp &app = fixture.Start();
        // This process serves the instance socket in the runtime folder and accepts hand-overs, so
        // the program started by the shell finds a running one.
        CInstanceLink link(InstanceSocketPath());
        QCOMPARE(link.Start({}, true), CInstanceLink::Outcome::Serving);
        app.AcceptHandOvers(link);
        link.ServeInThread();
        const QString ended = Step(QStringLiteral("second-start-ended"));
        // The writer prints first, waits for marker "more", then prints second; the program's exit
        // status is written to the ended file as soon as it returns.
        auto shell = Lumvue(QStringLiteral("(printf 'first\\n'; %1 printf 'second\\n') | "
                                           "{ \"$LUMVUE\" -; echo $? > '%2'; }")
                                .arg(WaitFor(Step(QStringLiteral("more"))), ended));
        QVERIFY(shell->waitForStarted());
        // The second start ends while its writer still writes.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ended) && QFile(ended).size() > 0, 20000);
        QTRY_COMPARE(fixture.Frame()->ChildFrames().size(), 1);
        CDocument *doc = fixture.Frame()->GetActiveDocument();
        // The window for standard input carries a fixed title, not a path.
        QCOMPARE(doc->GetTitle(), QStringLiteral("표준 입력"));
        auto *view = qobject_cast<CKavrixView *>(doc->GetViews().constFirst());
        QTRY_COMPARE_WITH_TIMEOUT(DisplayText(view->GetEditCtrl()), QByteArray("first\n"), 10000);
        MakeFile(m_dir, QStringLiteral("more"), {});
        // "second" arrives after the second start has already ended, so this program holds the
        // writer's pipe.
        QTRY_COMPARE_WITH_TIMEOUT(DisplayText(view->GetEditCtrl()), QByteArray("first\nsecond\n"), 10000);
        // The freshness text ends with the end-of-input words once the writer closes.
        QTRY_VERIFY_WITH_TIMEOUT(FreshnessOf(view).endsWith(QStringLiteral("입력 끝")), 10000);
        // The writer's shell can end only after its output was read to the end.
        QTRY_COMPARE(shell->state(), QProcess::NotRunning);
        // Never kept for a later run.
        QVERIFY(RecentPaths(*app.GetRecentFileList()).isEmpty());
    }

    // The File menu's dialog opens a command; the recent files and the
    // session keep it by its text, standard input never.
    void commandFromTheMenuKeptByItsText()
    {
        CFrameFixture fixture;
        // Stored before Start so that the session is restored on the next start.
        fixture.Store(QStringLiteral("SETUP"), QStringLiteral("RESTORESESSION"), 1);
        CKavrixApp &app = fixture.Start();
        {
            // The driver answers the dialog when it opens: OK starts disabled, then the line and
            // the merge-errors box are filled and OK is clicked; Problems lists any failure inside
            // the callback.
            CModalDriver driver;
            driver.When<CDlgCommand>([](CDlgCommand *dialog) {
                auto *line = qobject_cast<QLineEdit *>(dialog->GetDlgItem(CDlgCommand::IDC_COMMAND_LINE));
                auto *ok = qobject_cast<QPushButton *>(dialog->GetDlgItem(CModalDialog::IDOK));
                QVERIFY(!ok->isEnabled()); // nothing to run yet
                line->setText(QStringLiteral("echo \"$((6 * 7))\" >&2"));
                qobject_cast<QCheckBox *>(dialog->GetDlgItem(CDlgCommand::IDC_COMMAND_MERGE_ERRORS))->setChecked(true);
                ok->click();
            });
            QVERIFY(fixture.Frame()->CommandAction(ID_FILE_OPEN_COMMAND)->isEnabled());
            fixture.Frame()->CommandAction(ID_FILE_OPEN_COMMAND)->trigger();
            QCOMPARE(driver.Problems(), QStringList());
        }
        // Merging errors makes the prefix command+stderr; the line writes 42 to standard error, so
        // 42 shows only if it was merged.
        const QString text = QStringLiteral("command+stderr:echo \"$((6 * 7))\" >&2");
        QCOMPARE(fixture.Frame()->GetActiveDocument()->GetPathName(), text);
        auto *view = qobject_cast<CKavrixView *>(fixture.Frame()->GetActiveView());
        QTRY_COMPARE_WITH_TIMEOUT(DisplayText(view->GetEditCtrl()), QByteArray("42\n"), 10000);

        // A pipe whose write end is closed at once gives an input that ends immediately, opened as
        // a second window.
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        ::close(fds[1]);
        QVERIFY(app.OpenDocumentFile(app.Sources().AddInput(fds[0])));
        QCOMPARE(fixture.Frame()->ChildFrames().size(), 2);
        // Only the command is in the recent files, not standard input.
        QCOMPARE(RecentPaths(*app.GetRecentFileList()), QStringList{text});

        // Quitting and starting again restores one window, the command, which runs again and shows
        // 42.
        fixture.Quit();
        CKavrixApp &again = fixture.Start();
        QCOMPARE(fixture.Frame()->ChildFrames().size(), 1);
        QCOMPARE(fixture.Frame()->GetActiveDocument()->GetPathName(), text);
        view = qobject_cast<CKavrixView *>(fixture.Frame()->GetActiveView());
        QTRY_COMPARE_WITH_TIMEOUT(DisplayText(view->GetEditCtrl()), QByteArray("42\n"), 10000);
        QCOMPARE(RecentPaths(*again.GetRecentFileList()), QStringList{text});
        // A standard input named in a stored session opens nothing.
        QVERIFY(!again.OpenDocumentFile(QStringLiteral("stdin:1")));
    }

    void terminalRefused()
    {
        // posix_openpt, grantpt and unlockpt make a pseudo-terminal, and ptsname names its slave
        // side, which is given to the program as standard input.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
        const QString terminal = QString::fromLocal8Bit(::ptsname(master));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setStandardInputFile(terminal);
        process.start(QStringLiteral(LUMVUE_BINARY), {QStringLiteral("--new-instance"), QStringLiteral("-")});
        QVERIFY(process.waitForFinished(20000));
        ::close(master);
        // Started with "-" on a terminal, the program must exit with code 2 and say why on
        // standard error; the master is closed only after the program ended.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("standard input is a terminal"));
    }
};

QTEST_MAIN(tst_SourcesFrame)
#include "tst_sources_frame.moc"
