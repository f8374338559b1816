/*
 * Checks start-up and main-window behaviour through the real application. It covers which windows
 * a command line opens and how repeated or differently spelled paths reuse a document. It also
 * covers dropped files, command routing, the recent-file list and the about box. Start keeps the
 * app in m_app and cleanup destroys it after every function, so functions never share windows or
 * documents. Given --print-recent and a profile path, the same executable prints that profile's
 * recent list instead, so one test can check that another process reads what this one wrote.
 */
#include "app/kavrixapp.h"
#include "mainframe/mainframe.h"
#include "platform/docview.h"
#include "platform/profile.h"
#include "platform/settings.h"
#include "res/resource.h"
#include "tailview/kavrixview.h"

#include "displaytext.h"
#include "framefixture.h"
#include "modaldriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// The menu bar's titles: without documents the file, edit and help menus,
// with one the bookmark and window menus too.
const QStringList kMenusWithoutDocuments{QStringLiteral("파일(&F)"), QStringLiteral("편집(&E)"),
                                         QStringLiteral("도움말(&H)")};
// Order matters: MenuTitles keeps the menu bar's order and the comparison is exact.
const QStringList kMenusWithDocuments{QStringLiteral("파일(&F)"), QStringLiteral("편집(&E)"), QStringLiteral("보기(&V)"),
                                      QStringLiteral("북마크"),
                                      QStringLiteral("창(&W)"), QStringLiteral("도움말(&H)")};

// Texts of the menu bar's visible top-level actions; hidden menus are left out so the two lists
// above can be compared whole.
QStringList MenuTitles(CMainFrame *frame)
{
    QStringList titles;
    for (const QAction *action : frame->menuBar()->actions())
        if (action->isVisible())
            titles.append(action->text());
    return titles;
}

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_ini;
    // Owns the running app between Start and cleanup; each Start replaces the one before.
    std::unique_ptr<CKavrixApp> m_app;

    // The returned reference is valid only until the next Start or cleanup.
    CKavrixApp &Start(const QStringList &paths)
    {
        m_app = std::make_unique<CKavrixApp>(std::make_unique<CProfile>(m_ini));
        if (!m_app->InitInstance(paths))
            qFatal("start-up failed");
        return *m_app;
    }
    // Counts the documents of the first registered document template.
    int DocumentCount() const
    {
        return int(m_app->GetDocTemplates().front()->GetDocuments().size());
    }

private slots:
    void init()
    {
        // Stops every function early if the temporary directory could not be made.
        QVERIFY(m_dir.isValid());
        // Rows of one data-driven function share this profile, as the name carries only the
        // function's name.
        m_ini = m_dir.filePath(QStringLiteral("profile-%1.ini").arg(QTest::currentTestFunction()));
    }
    void cleanup() { m_app.reset(); }

    void noArgumentsOpensNothing()
    {
        CKavrixApp &app = Start({});
        CMainFrame *frame = app.MainFrame();
        // With no arguments the main window still shows, empty, with the menus for no document.
        QVERIFY(frame && frame->isVisible());
        QVERIFY(frame->ChildFrames().isEmpty());
        QCOMPARE(frame->windowTitle(), QStringLiteral("Lumvue v1.7"));
        QCOMPARE(MenuTitles(frame), kMenusWithoutDocuments);
    }

    void pathOpensOneMaximisedWindow()
    {
        const QString path = MakeFile(m_dir, QStringLiteral("app.log"));
        CKavrixApp &app = Start({path});
        const QList<CMDIChildWnd *> children = app.MainFrame()->ChildFrames();
        QCOMPARE(children.size(), 1);
        // A single opened window starts maximised, titled with its full path.
        QVERIFY(children[0]->isMaximized());
        QCOMPARE(children[0]->windowTitle(), path);
        QCOMPARE(app.MainFrame()->windowTitle(), QStringLiteral("Lumvue v1.7 - ") + path);
        QCOMPARE(MenuTitles(app.MainFrame()), kMenusWithDocuments);
    }

    void samePathActivatesExisting_data()
    {
        // Other spellings of a.log, each joined to the test directory below.
        QTest::addColumn<QString>("spelling");
        QTest::addRow("same") << QStringLiteral("a.log");
        QTest::addRow("dot-dot") << QStringLiteral("sub/../a.log");
        QTest::addRow("dot") << QStringLiteral("./a.log");
        QTest::addRow("double slash") << QStringLiteral("sub//..//a.log");
    }
    void samePathActivatesExisting()
    {
        QFETCH(QString, spelling);
        // Made so the spellings that go through sub pass through a real directory.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
        const QString path = MakeFile(m_dir, QStringLiteral("a.log"));
        const QString other = MakeFile(m_dir, QStringLiteral("b.log"));
        CKavrixApp &app = Start({path});
        CDocument *first = app.GetDocTemplates().front()->FindDocument(path);
        QVERIFY(first);
        app.OpenDocumentFile(other);
        QCOMPARE(DocumentCount(), 2);

        // Any spelling that resolves to a.log gives back the first document, adds no document or
        // window, and brings it forward still maximised.
        CDocument *again = app.OpenDocumentFile(m_dir.path() + QLatin1Char('/') + spelling);
        QCOMPARE(again, first);
        QCOMPARE(DocumentCount(), 2);
        QCOMPARE(app.MainFrame()->ChildFrames().size(), 2);
        QCOMPARE(app.MainFrame()->GetActiveDocument(), first);
        QVERIFY(app.MainFrame()->MDIGetActive()->isMaximized());
    }

    void missingPathOpensWaitingWindow()
    {
        // No file is made, so the path is missing at start.
        const QString path = m_dir.filePath(QStringLiteral("not-yet.log"));
        CKavrixApp &app = Start({path});
        QCOMPARE(app.MainFrame()->ChildFrames().size(), 1);
        // A missing file still gets a window holding its path, rather than failing start-up.
        QCOMPARE(app.MainFrame()->GetActiveDocument()->GetPathName(), path);
    }

    void closingLastWindowDropsDocumentAndMenu()
    {
        const QString path = MakeFile(m_dir, QStringLiteral("c.log"));
        CKavrixApp &app = Start({path});
        app.MainFrame()->ChildFrames().front()->close();
        // Polled, since the document may go only after pending events have run.
        QTRY_COMPARE(DocumentCount(), 0);
        QCOMPARE(MenuTitles(app.MainFrame()), kMenusWithoutDocuments);
        // The same path opens afresh once closed.
        app.OpenDocumentFile(path);
        QCOMPARE(DocumentCount(), 1);
    }

    void droppedFilesOpen()
    {
        const QString a = MakeFile(m_dir, QStringLiteral("drop-a.log"));
        // The space in the name checks that file URLs turn back into whole local paths.
        const QString b = MakeFile(m_dir, QStringLiteral("drop b.log"));
        CKavrixApp &app = Start({});
        QMimeData mime;
        // The third URL is not a local file and is ignored: two documents result, not three.
        mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl(QStringLiteral("https://example.invalid/x"))});
        CMainFrame *frame = app.MainFrame();
        // The drop counts only if the enter event is accepted; both events are sent straight to
        // the frame.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &drop);
        QCOMPARE(DocumentCount(), 2);
        QVERIFY(app.GetDocTemplates().front()->FindDocument(a));
        QVERIFY(app.GetDocTemplates().front()->FindDocument(b));

        // Dropped on the display, which covers most of the window, a file
        // opens as well; the display takes no text from it.
        const QString c = MakeFile(m_dir, QStringLiteral("drop-c.log"));
        auto *view = qobject_cast<CKavrixView *>(frame->GetActiveView());
        QVERIFY(view);
        // Taken before the drop, to show afterwards that the drop put no text into the display.
        const QByteArray before = DisplayText(view->GetEditCtrl());
        QCoreApplication::processEvents(); // the display is made ready for drops
        // The drop goes to the viewport, where Scintilla's mouse and drop events land.
        QWidget *display = view->GetEditCtrl().viewport();
        QMimeData third;
        third.setUrls({QUrl::fromLocalFile(c)});
        QDragEnterEvent enterDisplay(QPoint(5, 5), Qt::CopyAction, &third, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(display, &enterDisplay);
        QVERIFY(enterDisplay.isAccepted());
        QDropEvent dropDisplay(QPointF(5, 5), Qt::CopyAction, &third, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(display, &dropDisplay);
        QCOMPARE(DocumentCount(), 3);
        QVERIFY(app.GetDocTemplates().front()->FindDocument(c));
        QCOMPARE(DisplayText(view->GetEditCtrl()), before);
    }

    void commandsReachTheirHandlers()
    {
        CKavrixApp &app = Start({});
        CMainFrame *frame = app.MainFrame();
        // The application's: there with or without a document.
        QVERIFY(frame->CommandAction(ID_APP_ABOUT)->isEnabled());
        // The active window's: disabled while no document window exists.
        QVERIFY(!frame->CommandAction(ID_BOOKMARK_SET)->isEnabled());

        app.OpenDocumentFile(MakeFile(m_dir, QStringLiteral("route.log")));
        QVERIFY(frame->CommandAction(ID_BOOKMARK_SET)->isEnabled());
        // Set-bookmark marks the caret's line.
        frame->CommandAction(ID_BOOKMARK_SET)->trigger();
        CScintillaWnd &edit = static_cast<CKavrixView *>(frame->GetActiveView())->GetEditCtrl();
        // One is subtracted from GetCurrentLineNo to get the zero-based line SCI_MARKERGET takes;
        // a non-zero result is the mask of markers set on it.
        const long line = edit.GetCurrentLineNo() - 1;
        QVERIFY(edit.SendScintilla(QsciScintillaBase::SCI_MARKERGET, static_cast<unsigned long>(line)) != 0);
        // Stop reaches the active window's view.
        frame->CommandAction(ID_STOP)->trigger();
        QVERIFY(!static_cast<CKavrixView *>(frame->GetActiveView())->IsRunning());

        // Exit closes every document without asking.
        frame->CommandAction(ID_APP_EXIT)->trigger();
        QTRY_COMPARE(DocumentCount(), 0);
        QVERIFY(!frame->isVisible());
    }

    void recentFilesOpenFromFileMenu()
    {
        // The & in the name checks that the menu text doubles it, so it is not taken as a
        // mnemonic.
        const QString path = MakeFile(m_dir, QStringLiteral("menu & more.log"));
        CKavrixApp &app = Start({path});
        app.MainFrame()->ChildFrames().front()->close();
        QTRY_COMPARE(DocumentCount(), 0);

        QMenu *file = app.MainFrame()->FileMenu();
        // Emitting aboutToShow by hand makes the menu fill in its recent entries without opening
        // it.
        emit file->aboutToShow();
        QAction *entry = nullptr;
        // Entries are matched by their recentFile property, which holds the raw path, not by their
        // text.
        for (QAction *action : file->actions())
            if (action->property("recentFile").toString() == path)
                entry = action;
        QVERIFY(entry);
        // For the first slot the text is "&1 " and the path with each & doubled, as in "&1
        // /tmp/x/menu && more.log".
        QCOMPARE(entry->text(), QStringLiteral("&1 ") + QString(path).replace(QStringLiteral("&"), QStringLiteral("&&")));
        entry->trigger();
        QCOMPARE(DocumentCount(), 1);
        QCOMPARE(app.MainFrame()->GetActiveDocument()->GetPathName(), path);
    }

    void aboutBoxShowsVersion()
    {
        CKavrixApp &app = Start({});
        QString title, text;
        // The driver answers the modal box when it appears. It records the title and every label's
        // text, each followed by |, then accepts the box so trigger returns.
        CModalDriver driver;
        driver.When<QDialog>([&](QDialog *box) {
            title = box->windowTitle();
            for (QLabel *label : box->findChildren<QLabel *>())
                text += label->text() + QLatin1Char('|');
            box->accept();
        });
        app.MainFrame()->CommandAction(ID_APP_ABOUT)->trigger();
        // Zero pending means the registered handler ran.
        QCOMPARE(driver.Pending(), 0);
        QCOMPARE(title, QStringLiteral("Lumvue 정보"));
        QVERIFY(text.contains(QStringLiteral("Lumvue Version 1.7|")));
    }

    void everyWindowShowsItsNewestLine_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("handedOver"); // to a program started without files, else on its command line

        QTest::addRow("three on the command line") << 3 << false;
        QTest::addRow("ten handed over") << 10 << true;
    }

    void everyWindowShowsItsNewestLine()
    {
        QFETCH(int, files);
        QFETCH(bool, handedOver);

        QStringList paths;
        // Two hundred numbered lines per file put the last line far below the first screen and
        // make each file's text differ.
        for (int i = 0; i < files; ++i) {
            QByteArray text;
            for (int line = 1; line <= 200; ++line)
                text += "file " + QByteArray::number(i) + " line " + QByteArray::number(line) + '\n';
            paths.append(MakeFile(m_dir, QStringLiteral("n%1.log").arg(i), text));
        }
        // Handed-over files go to an app started empty, through OpenHandedOver instead of the
        // command line.
        CKavrixApp &app = Start(handedOver ? QStringList() : paths);
        if (handedOver)
            app.OpenHandedOver(paths);
        CMainFrame *frame = app.MainFrame();
        // Scroll positions are only meaningful once the frame is shown on screen.
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QCOMPARE(frame->ChildFrames().size(), files);

        // Each window, brought forward, shows its last line whole, the caret on it.
        for (CMDIChildWnd *child : frame->ChildFrames()) {
            // Each window is brought forward in turn, so windows not shown first must have
            // scrolled as well.
            frame->MdiArea()->setActiveSubWindow(child);
            CScintillaWnd &edit = static_cast<CKavrixView *>(child->GetActiveView())->GetEditCtrl();
            const QString name = child->GetActiveDocument()->GetPathName();
            // Waits until the whole file is displayed: the displayed bytes equal the file's size.
            QTRY_COMPARE(DisplayText(edit).size(), QFileInfo(name).size());
            const auto send = [&edit](unsigned message, unsigned long arg = 0) {
                return edit.SendScintilla(message, arg);
            };
            // With 200 lines, each ending in a line feed, the line count is 201, so lastLine is
            // 200.
            const long lastLine = send(QsciScintillaBase::SCI_GETLINECOUNT) - 1; // empty, after the last line feed
            const long newest = send(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, lastLine - 1);
            const long below = send(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, lastLine);
            // The newest line starts at or below the top, and the line after it is above top plus
            // lines on screen, so the newest line is shown whole.
            QTRY_VERIFY2(send(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) <= newest
                             && below < send(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)
                                            + send(QsciScintillaBase::SCI_LINESONSCREEN),
                         qPrintable(name));
            // The caret is on the empty line after the last line feed.
            QCOMPARE(send(QsciScintillaBase::SCI_LINEFROMPOSITION, send(QsciScintillaBase::SCI_GETCURRENTPOS)),
                     lastLine);
        }
    }

    void filesOfOneStartEnterTheRecentListTogether()
    {
        // Written once, when all are open (each on its own would rewrite the
        // profile a dozen times): the stored list is whole and in order.
        QStringList given;
        for (int i = 0; i < 14; ++i)
            given.append(MakeFile(m_dir, QStringLiteral("s%1.log").arg(i)));
        CKavrixApp &app = Start(given);
        // Of 14 files, a list of 12 keeps only the newest first: s13 down to s2, with s0 and s1
        // dropped.
        QStringList expected = given.mid(2);
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(RecentPaths(*app.GetRecentFileList()), expected);
        // A new profile object reads what was written to the file, not the app's list in memory.
        CProfile stored(m_ini);
        CSettings settings(&stored);
        QCOMPARE(RecentPaths(CRecentFileList(&settings, 12)), expected);
    }

    void recentFilesKeepTwelveNewestFirst()
    {
        CKavrixApp &app = Start({});
        QStringList opened;
        // Prepending makes opened newest first: opened[0] is r13 and opened[13] is r0.
        for (int i = 0; i < 14; ++i)
            opened.prepend(MakeFile(m_dir, QStringLiteral("r%1.log").arg(i)));
        // Walking backwards opens them oldest first, r0 to r13.
        for (auto it = opened.crbegin(); it != opened.crend(); ++it)
            app.OpenDocumentFile(*it);
        // Opening an older one again moves it to the front.
        for (CMDIChildWnd *child : app.MainFrame()->ChildFrames())
            if (child->GetActiveDocument()->GetPathName() == opened[5])
                child->close();
        QTRY_VERIFY(!app.GetDocTemplates().front()->FindDocument(opened[5]));
        app.OpenDocumentFile(opened[5]);
        // The twelve newest, with r8 moved from place 5 to the front.
        QStringList expected = opened.mid(0, 12);
        expected.move(5, 0);
        QCOMPARE(RecentPaths(*app.GetRecentFileList()), expected);

        // Another process reading the same profile sees the same list.
        QProcess reader;
        // Runs this same binary in its print mode on the profile, waiting up to 30 seconds.
        reader.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-recent"), m_ini});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.exitCode(), 0);
        const QStringList printed =
            QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(printed, expected);
    }
};

int main(int argc, char **argv)
{
    // Child mode: print the recent-file list of the given profile and exit.
    if (argc == 3 && qstrcmp(argv[1], "--print-recent") == 0) {
        QCoreApplication core(argc, argv);
        CProfile profile(QString::fromLocal8Bit(argv[2]));
        CSettings settings(&profile);
        const CRecentFileList list(&settings, 12);
        // Each stored path is printed as its bytes, one per line.
        for (const CBytePath &path : list.Entries())
            std::printf("%s\n", path.CStr());
        return 0;
    }
    QApplication app(argc, argv);
    // Qt's test mode points standard locations at test directories, away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    tst_Startup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
