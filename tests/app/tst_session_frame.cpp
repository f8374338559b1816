/*
 * Checks that the open document windows come back at the next start when SETUP/RESTORESESSION is
 * on in the profile. Restored are their order, which one is active, whether each is running and
 * its encoding. Each test builds the real application over a profile file of its own in a
 * temporary directory. It changes windows, exits through Exit or by closing the main window, then
 * starts again with no paths. The second start must rebuild from the profile alone.
 */
#include "app/kavrixapp.h"
#include "mainframe/mainframe.h"
#include "platform/docview.h"
#include "platform/profile.h"
#include "platform/session.h"
#include "res/resource.h"
#include "tailview/kavrixview.h"

#include "framefixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The windows open at exit come back at the next start, through the real
// application and main window.
class tst_SessionFrame : public QObject
{
    Q_OBJECT

private:
    // Holds every profile and log file the tests make; it is removed with the test object.
    QTemporaryDir m_dir;
    // Profile path for the current function and data row, set by init before each run.
    QString m_ini;

    // Builds a new application over a fresh profile object for m_ini and opens the given paths. A
    // failed start aborts the whole run through qFatal rather than failing one row.
    std::unique_ptr<CKavrixApp> Start(const QStringList &paths)
    {
        auto app = std::make_unique<CKavrixApp>(std::make_unique<CProfile>(m_ini));
        if (!app->InitInstance(paths))
            qFatal("start-up failed");
        return app;
    }
    // Paths in the order ChildFrames returns the windows, which the tests compare against the
    // order the files were given.
    static QStringList Paths(const CMainFrame &frame)
    {
        QStringList paths;
        for (CMDIChildWnd *child : frame.ChildFrames())
            paths << child->GetActiveDocument()->GetPathName();
        return paths;
    }
    // Null if that window's view is not a CKavrixView; at() asserts on an index out of range.
    static CKavrixView *ViewOf(const CMainFrame &frame, int index)
    {
        return qobject_cast<CKavrixView *>(frame.ChildFrames().at(index)->GetActiveView());
    }
    // Exits through the File menu's exit command, as a user would.
    static void Exit(std::unique_ptr<CKavrixApp> &app)
    {
        // The command runs before the app is destroyed, so the session checks below see what the
        // exit path wrote; reset then frees the app so the next Start builds a fresh one.
        app->MainFrame()->CommandAction(ID_APP_EXIT)->trigger();
        app.reset();
    }

private slots:
    void init()
    {
        // One profile per function and row, for example "sessionSavedAndRestored-exit
        // command.ini", so no row sees a session another left.
        m_ini = m_dir.filePath(QStringLiteral("%1-%2.ini").arg(QTest::currentTestFunction(), QTest::currentDataTag()));
    }

    void sessionSavedAndRestored_data()
    {
        QTest::addColumn<bool>("hideOnClose"); // exit with the window hidden-on-close or closed
        QTest::addRow("exit command") << true;
        QTest::addRow("window closed") << false;
    }
    void sessionSavedAndRestored()
    {
        QFETCH(bool, hideOnClose);
        {
            // Restoring is switched on before the first start; the profile object is scoped so it
            // is gone before the app opens the same file.
            CProfile profile(m_ini);
            profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("RESTORESESSION"), 1);
        }
        const QString a = MakeFile(m_dir, QStringLiteral("a.log"));
        const QString b = MakeFile(m_dir, QStringLiteral("b.log"));
        // Open at exit but deleted before the restart, to show a missing file is still restored.
        const QString gone = MakeFile(m_dir, QStringLiteral("gone.log"));
        auto app = Start({a, b, gone});
        CMainFrame *frame = app->MainFrame();
        // b stopped and read as CP949, a active at exit.
        app->OpenDocumentFile(b);
        // Stop acts on the active window, which OpenDocumentFile(b) just brought forward.
        frame->CommandAction(ID_STOP)->trigger();
        // Index 1 is b because the windows keep the order of Start's paths.
        CSetupSettings cp949 = ViewOf(*frame, 1)->CurrentSettings();
        cp949.encoding = CSetupSettings::Encoding::Cp949;
        ViewOf(*frame, 1)->ApplySettings(cp949);
        // Bringing a forward again makes the restart restore the active window, not the last one
        // opened.
        app->OpenDocumentFile(a);
        QCOMPARE(frame->GetActiveDocument()->GetPathName(), a);
        if (hideOnClose) {
            frame->SetHideOnClose(true);
            Exit(app);
        } else {
            frame->close();
            app.reset();
        }
        // Removed only after the first app is destroyed, so the saved session already lists it.
        QVERIFY(QFile::remove(gone));

        app = Start({});
        frame = app->MainFrame();
        // The second start got no paths, so these three windows come from the profile.
        QCOMPARE(Paths(*frame), (QStringList{a, b, gone}));
        QCOMPARE(frame->GetActiveDocument()->GetPathName(), a);
        QVERIFY(ViewOf(*frame, 0)->IsRunning());
        QVERIFY(!ViewOf(*frame, 1)->IsRunning());
        QVERIFY(ViewOf(*frame, 2)->IsRunning());
        // Each window reads its file as it did.
        QCOMPARE(ViewOf(*frame, 0)->CurrentSettings().encoding, CSetupSettings::Encoding::Auto);
        QCOMPARE(ViewOf(*frame, 1)->CurrentSettings().encoding, CSetupSettings::Encoding::Cp949);
        QCOMPARE(ViewOf(*frame, 1)->GetLineEncoding(), LineEncoding::Cp949);
        // The file that went waits for its return, as any missing file.
        QCOMPARE(ViewOf(*frame, 2)->GetFileProblem(), FileProblem::Missing);

        // The next exit keeps what is open then: b closed.
        frame->ChildFrames()[1]->close();
        // This exit writes the session again, replacing the three-window one.
        Exit(app);
        app = Start({});
        QCOMPARE(Paths(*app->MainFrame()), (QStringList{a, gone}));
        Exit(app);
    }

    void commandLineOrSettingOffOpensNoSession_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<bool>("giveFile");
        QTest::addRow("off") << false << false;
        QTest::addRow("on, a file given") << true << true;
    }
    void commandLineOrSettingOffOpensNoSession()
    {
        QFETCH(bool, restore);
        QFETCH(bool, giveFile);
        const QString a = MakeFile(m_dir, QStringLiteral("a.log"));
        const QString c = MakeFile(m_dir, QStringLiteral("c.log"));
        {
            CProfile profile(m_ini);
            profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("RESTORESESSION"), 1);
        }
        auto app = Start({a});
        Exit(app);
        {
            CProfile profile(m_ini);
            profile.WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("RESTORESESSION"), restore ? 1 : 0);
        }
        app = Start(giveFile ? QStringList{c} : QStringList());
        QCOMPARE(Paths(*app->MainFrame()), giveFile ? QStringList{c} : QStringList());
        Exit(app);
        // Off, nothing is written either: turned on again, the old session is there.
        if (!restore) {
            CProfile profile(m_ini);
            QCOMPARE(CSession::Load(profile).windows.size(), 1);
        }
    }
};

QTEST_MAIN(tst_SessionFrame)
#include "tst_session_frame.moc"
