#include "app/kavrixapp.h"
#include "instance/instancelink.h"
#include "mainframe/mainframe.h"
#include "platform/docview.h"
#include "platform/profile.h"
#include "res/version.h"

#include "framefixture.h"

#include <QFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The real program started a second time: it hands its files to the running
// one and ends.
class tst_HandOverFrame : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_runtime;

    // The program, started with this test's runtime folder and a configuration
    // folder in the test's folder ("config" unless given).
    std::unique_ptr<QProcess> Lumvue(const QStringList &arguments, const QString &config = QStringLiteral("config"))
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(config));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(m_dir.path());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(LUMVUE_BINARY), arguments);
        return process;
    }
    static bool EndsWith(QProcess &process, int code)
    {
        // Waited for with the event loop running: the running program in this
        // process has to answer.
        if (process.state() != QProcess::NotRunning) {
            QSignalSpy finished(&process, &QProcess::finished);
            if (!finished.wait(30000))
                return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == code;
    }
    // Whether a program listens on the socket (one left behind refuses).
    static bool Listening(const QString &socketPath)
    {
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        const bool connected = probe.waitForConnected(1000);
        probe.abort();
        return connected;
    }
    // The first entry of the recent-file list in the profile under this
    // configuration folder.
    QString RecentFile(const QString &config) const
    {
        CProfile profile(m_dir.filePath(config + QStringLiteral("/" LUMVUE_ORGANIZATION "/Lumvue.ini")));
        return profile.GetProfileString(QStringLiteral("Recent File List"), QStringLiteral("File1"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_runtime = m_dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkdir(m_runtime));
        QVERIFY(QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
    }

    void secondStartOpensItsFilesHere()
    {
        const QString first = MakeFile(m_dir, QStringLiteral("first.log"));
        const QString second = MakeFile(m_dir, QStringLiteral("second.log"));
        CKavrixApp app(std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("frame.ini"))));
        QVERIFY(app.InitInstance({}));
        CInstanceLink link(InstanceSocketPath());
        QCOMPARE(link.Start({}, true), CInstanceLink::Outcome::Serving);
        app.AcceptHandOvers(link);
        link.ServeInThread(); // as the program does
        CMainFrame *frame = app.MainFrame();
        frame->showMinimized();

        // One relative, one absolute: both name files as the starting shell sees them.
        auto process = Lumvue({QStringLiteral("first.log"), second});
        QVERIFY(EndsWith(*process, 0));
        QTRY_COMPARE(frame->ChildFrames().size(), 2);
        QCOMPARE(frame->ChildFrames()[0]->GetActiveDocument()->GetPathName(), first);
        QCOMPARE(frame->GetActiveDocument()->GetPathName(), second);
        QVERIFY(frame->isVisible());
        QVERIFY(!frame->isMinimized());

        // Without files: the window only comes forward.
        frame->hide();
        process = Lumvue({});
        QVERIFY(EndsWith(*process, 0));
        QTRY_VERIFY(frame->isVisible());
        QCOMPARE(frame->ChildFrames().size(), 2);

        // A file already open here is brought forward, not opened twice.
        process = Lumvue({first});
        QVERIFY(EndsWith(*process, 0));
        QTRY_COMPARE(frame->GetActiveDocument()->GetPathName(), first);
        QCOMPARE(frame->ChildFrames().size(), 2);
    }

    // Paths no file can have are refused where they come in, with a message
    // that names them shortened, and are neither opened nor remembered.
    void impossiblePathsAreRefused()
    {
        const QString good = MakeFile(m_dir, QStringLiteral("good.log"));
        CKavrixApp app(std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("refused.ini"))));
        QVERIFY(app.InitInstance({}));
        CMainFrame *frame = app.MainFrame();
        const QString withNul = m_dir.filePath(QStringLiteral("a")) + QChar(0) + QStringLiteral("b.log");
        const QString huge = QLatin1Char('/') + QString(2000000, QLatin1Char('x'));
        app.OpenHandedOver({withNul, huge, good});
        QCOMPARE(frame->ChildFrames().size(), 1);
        QCOMPARE(frame->GetActiveDocument()->GetPathName(), good);
        auto *box = frame->findChild<QMessageBox *>(QStringLiteral("pathsRefusedBox"));
        QVERIFY(box);
        QVERIFY(box->text().contains(QStringLiteral("NUL")));
        QVERIFY(box->text().contains(QStringLiteral("2000001")));
        QVERIFY(box->text().size() < 1000);
        box->close();
        QCOMPARE(RecentPaths(*app.GetRecentFileList()), QStringList{good});

        // From the command line of a second start: the rest is handed over.
        CInstanceLink link(InstanceSocketPath());
        QCOMPARE(link.Start({}, true), CInstanceLink::Outcome::Serving);
        app.AcceptHandOvers(link);
        const QString other = MakeFile(m_dir, QStringLiteral("other.log"));
        auto process = Lumvue({QLatin1Char('/') + QString(5000, QLatin1Char('y')), other});
        QVERIFY(EndsWith(*process, 0));
        QTRY_COMPARE(frame->ChildFrames().size(), 2);
        QCOMPARE(frame->GetActiveDocument()->GetPathName(), other);
    }

    void crashedProgramLeavesNoObstacle()
    {
        // A program killed outright leaves its socket behind; the next start
        // takes it over and serves the one after.
        const QString late = MakeFile(m_dir, QStringLiteral("late.log"));
        auto crashed = Lumvue({});
        QVERIFY(crashed->waitForStarted());
        const QString socket = InstanceSocketPath();
        QVERIFY(socket.startsWith(m_runtime));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 20000);
        ::kill(pid_t(crashed->processId()), SIGKILL);
        QVERIFY(crashed->waitForFinished(10000));
        QVERIFY(QFile::exists(socket));

        auto running = Lumvue({});
        QVERIFY(running->waitForStarted());
        // It does not hand over to the dead socket: it takes the socket and
        // keeps running.
        QTRY_VERIFY_WITH_TIMEOUT(Listening(socket), 20000);
        QCOMPARE(running->state(), QProcess::Running);

        auto third = Lumvue({late});
        QVERIFY(EndsWith(*third, 0));
        // The running program opened it: its recent-file list says so.
        QTRY_COMPARE_WITH_TIMEOUT(RecentFile(QStringLiteral("config")), late, 10000);

        // --new-instance starts a program of its own even so: with a
        // configuration of its own, its recent-file list shows that it opened
        // the file itself.
        const QString own = MakeFile(m_dir, QStringLiteral("own.log"));
        auto separate = Lumvue({QStringLiteral("--new-instance"), own}, QStringLiteral("separate-config"));
        QVERIFY(separate->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(RecentFile(QStringLiteral("separate-config")), own, 20000);
        QCOMPARE(separate->state(), QProcess::Running);
        QCOMPARE(RecentFile(QStringLiteral("config")), late);
        for (QProcess *process : {running.get(), separate.get()}) {
            process->terminate();
            QVERIFY(process->waitForFinished(10000));
        }
    }
};

QTEST_MAIN(tst_HandOverFrame)
#include "tst_handover_frame.moc"
