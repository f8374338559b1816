// The document tabs in the program's own main window, with real views
// following real files.
#include "framefixture.h"
#include "displaytext.h"
#include "modaldriver.h"

#include "platform/documentarea.h"
#include "res/strings.h"
#include "tabbar/doctabctrl.h"
#include "tabbar/windowmenu.h"
#include "tailview/kavrixview.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>

namespace {

// Returns the child's active view as a CKavrixView; qobject_cast gives null when the view is of
// another type, which callers check with QVERIFY before use.
CKavrixView *ViewOf(CMDIChildWnd *child)
{
    return qobject_cast<CKavrixView *>(child->GetActiveView());
}

// Collects the tab captions in their on-screen order, so a whole row can be compared against one
// QStringList inside a single QTRY_COMPARE.
QStringList Texts(QTabBar *row)
{
    QStringList texts;
    for (int i = 0; i < row->count(); ++i)
        texts.append(row->tabText(i));
    return texts;
}

} // namespace

class TestDocTabsFrame : public QObject
{
    Q_OBJECT
private:
    // Made anew in init and destroyed in cleanup, so every test function gets its own main window
    // and its own files.
    std::unique_ptr<CFrameFixture> m_fixture;

    QStringList StartWith(const QStringList &names) { return m_fixture->StartOnFiles(names); }
    CMainFrame *Frame() const { return m_fixture->Frame(); }
    CDocTabCtrl *Bar() const { return Frame()->MdiClient().TabCtrl(); }
    QTabBar *Row() const { return Bar()->TabBar(); }
    // Gives an empty string when no tab is current (index -1), so a comparison with a file name
    // fails instead of reading a caption at an invalid index.
    QString Selected() const { return Row()->currentIndex() < 0 ? QString() : Row()->tabText(Row()->currentIndex()); }
    // Clicks the key into whichever widget has focus, falling back to the frame when none has, so
    // shortcuts take the same route as keys the user types. Always returns true; the callers here
    // ignore the value.
    bool Key(QKeyCombination key)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : Frame();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        return true;
    }

private slots:
    // Runs before each test function; an invalid fixture fails the test at once instead of leaving
    // later calls on a frame that never started.
    void init()
    {
        m_fixture = std::make_unique<CFrameFixture>();
        QVERIFY(m_fixture->IsValid());
    }
    void cleanup()
    {
        m_fixture.reset();
    }

    void tabsOverTheDocumentArea()
    {
        // Three files, one with a non-ASCII name, so the captions must keep Unicode file names;
        // the last file started is expected to be the selected tab.
        const QStringList paths = StartWith({QStringLiteral("a.log"), QStringLiteral("b.log"), QStringLiteral("디스크.log")});
        QVERIFY(QTest::qWaitForWindowExposed(Frame()));
        QVERIFY(Frame()->MdiClient().IsAttached());
        QTRY_COMPARE(Texts(Row()), (QStringList{"a.log", "b.log", "디스크.log"}));
        QTRY_COMPARE(Selected(), QStringLiteral("디스크.log"));
        // The full path, then how fresh the file is.
        QCOMPARE(Row()->tabToolTip(0).section(QLatin1Char('\n'), 0, 0), paths[0]);
        // The bar is the whole document area; the MDI area lies below its tabs.
        QCOMPARE(Bar()->geometry(), Frame()->DocumentArea()->rect());
        // Retried because the layout settles only after events are processed; the next line also
        // requires the MDI area to start strictly below the tab row, so no tab is covered.
        QTRY_COMPARE(Frame()->MdiArea()->geometry().topLeft(), Bar()->DisplayRect().topLeft());
        QVERIFY(Frame()->MdiArea()->geometry().top() > Row()->geometry().bottom());
    }

    void ctrlF4ClosesAndCtrlF6Steps()
    {
        StartWith({QStringLiteral("a.log"), QStringLiteral("b.log"), QStringLiteral("c.log")});
        // The frame must be the active window before keys are clicked, otherwise its window
        // shortcuts would not see them.
        QApplication::setActiveWindow(Frame());
        QVERIFY(QTest::qWaitForWindowActive(Frame()));
        QTRY_COMPARE(Selected(), QStringLiteral("c.log"));
        // A snapshot taken before anything closes, so indices 0, 1 and 2 keep naming a.log, b.log
        // and c.log for the checks below.
        QList<CMDIChildWnd *> children = Frame()->ChildFrames();

        // From the last child, c.log, Ctrl+F6 wraps around to the first; Ctrl+Shift+F6 then wraps
        // back from the first to the last.
        Key(Qt::CTRL | Qt::Key_F6);
        QCOMPARE(Frame()->MDIGetActive(), children[0]);
        QTRY_COMPARE(Selected(), QStringLiteral("a.log"));
        Key(Qt::CTRL | Qt::SHIFT | Qt::Key_F6);
        QCOMPARE(Frame()->MDIGetActive(), children[2]);
        Key(Qt::Key_F6); // still there
        QCOMPARE(Frame()->MDIGetActive(), children[0]);

        // Closing the active a.log must remove exactly one child; the count is retried, so a
        // second close would still fail the check.
        Key(Qt::CTRL | Qt::Key_F4);
        QTRY_COMPARE(Frame()->ChildFrames().size(), 2); // one, not more
        QTRY_COMPARE(Texts(Row()), (QStringList{"b.log", "c.log"}));
        QTRY_COMPARE(Selected(), Row()->tabText(Row()->currentIndex()));
        // The active document's file name (the last '/' section of its path) must equal the
        // selected caption, so the tab bar and the MDI area agree on which window is active.
        QCOMPARE(Frame()->GetActiveDocument()->GetPathName().section(QLatin1Char('/'), -1), Selected());

        // Also among windows that are not maximised.
        for (CMDIChildWnd *child : Frame()->ChildFrames())
            child->showNormal();
        // With every window restored, the first is made active and the last is remembered; one
        // Ctrl+F4 must leave only that last window.
        Frame()->MdiArea()->setActiveSubWindow(Frame()->ChildFrames().constFirst());
        CMDIChildWnd *survivor = Frame()->ChildFrames().constLast();
        Key(Qt::CTRL | Qt::Key_F4);
        QTRY_COMPARE(Frame()->ChildFrames(), QList<CMDIChildWnd *>{survivor});
    }

    void restoredWindowsGetUsableSizes_data()
    {
        // Each row gives one way the active window leaves the maximised state; the checks that
        // follow are the same for both.
        QTest::addColumn<bool>("byDoubleClick"); // on the active tab, else the window's own restore

        QTest::addRow("double-click on the active tab") << true;
        QTest::addRow("the window restored itself") << false;
    }

    void restoredWindowsGetUsableSizes()
    {
        QFETCH(bool, byDoubleClick);

        StartWith({QStringLiteral("a.log"), QStringLiteral("b.log"), QStringLiteral("c.log")});
        QVERIFY(QTest::qWaitForWindowExposed(Frame()));
        QTRY_COMPARE(Selected(), QStringLiteral("c.log"));
        // Windows start maximised, so only the active one is restored, either by the double click
        // on its tab or by its own showNormal.
        CMDIChildWnd *active = Frame()->MDIGetActive();
        QVERIFY(active->isMaximized());
        if (byDoubleClick)
            QTest::mouseDClick(Row(), Qt::LeftButton, {}, Row()->tabRect(Row()->currentIndex()).center());
        else
            active->showNormal();
        QVERIFY(!active->isMaximized());

        // None shrinks to its title bar: each window shows its text, inside
        // the area, and no two lie exactly on top of each other.
        const QRect room = Frame()->MdiArea()->viewport()->rect();
        // Top-left corners of the windows seen so far; a repeated corner means two windows lie
        // exactly on top of each other.
        QList<QPoint> corners;
        for (CMDIChildWnd *child : Frame()->ChildFrames()) {
            // Each window is activated first, so its geometry is checked as it is when it comes
            // forward; its title goes into the failure messages.
            Frame()->MdiArea()->setActiveSubWindow(child);
            QVERIFY(!child->isMaximized());
            const QString name = child->windowTitle();
            // Each side must be at least half the viewport: in a 786 by 562 viewport a window
            // needs at least 393 by 281.
            QVERIFY2(child->width() >= room.width() / 2 && child->height() >= room.height() / 2, qPrintable(name));
            QVERIFY2(room.contains(child->geometry()), qPrintable(name));
            QVERIFY2(!corners.contains(child->pos()), qPrintable(name));
            corners.append(child->pos());
        }
        // A size the user gave a window is its own: it keeps it.
        const QRect chosen(room.topLeft() + QPoint(5, 5), room.size() / 2);
        // A half-size rect offset by 5,5 is set, then the window is maximised and restored; it
        // must come back to exactly that rect.
        active->setGeometry(chosen);
        active->showMaximized();
        active->showNormal();
        QCOMPARE(active->geometry(), chosen);
    }

    void windowMenuListsWindows()
    {
        QStringList names;
        // Two-digit numbers with a leading zero give f01.log to f11.log, eleven files, more than
        // the list shows.
        for (int i = 1; i <= 11; ++i)
            names.append(QStringLiteral("f%1.log").arg(i, 2, 10, QLatin1Char('0')));
        const QStringList paths = StartWith(names);
        CWindowMenuList *list = Frame()->WindowList();
        QVERIFY(list);
        list->Fill();
        const QList<QAction *> entries = list->Entries();
        // kMaxListed entries plus one last entry for the rest; each listed entry reads '&', its
        // 1-based number, a space, then the full path.
        QCOMPARE(entries.size(), CWindowMenuList::kMaxListed + 1);
        for (int i = 0; i < CWindowMenuList::kMaxListed; ++i) {
            QCOMPARE(entries[i]->text(), QStringLiteral("&%1 %2").arg(i + 1).arg(paths[i]));
            QCOMPARE(entries[i]->isChecked(), false); // f11 is active, not listed
        }
        QCOMPARE(entries.last()->text(), LoadResString(IDS_MORE_WINDOWS));

        // Triggering the third entry activates the third file. Filling again must rebuild the
        // list, not add to it, so the count is unchanged and only that third entry is checked.
        entries[2]->trigger();
        QCOMPARE(Frame()->GetActiveDocument()->GetPathName(), paths[2]);
        list->Fill();
        const QList<QAction *> again = list->Entries();
        QCOMPARE(again.count(), CWindowMenuList::kMaxListed + 1); // made anew, not added to
        QVERIFY(again[2]->isChecked());
        QCOMPARE(std::count_if(again.cbegin(), again.cend(), [](QAction *a) { return a->isChecked(); }), 1);

        // The rest through the list of all windows.
        CModalDriver driver;
        // The handler answers the dialog with the eleventh path and accepts it; Pending reaching 0
        // shows the dialog was opened and answered.
        driver.When<QInputDialog>([&paths](QInputDialog *dialog) {
            dialog->setTextValue(paths[10]);
            dialog->accept();
        });
        list->Entries().last()->trigger(); // the list opens once the menu has closed
        QTRY_COMPARE(driver.Pending(), 0);
        QTRY_COMPARE(Frame()->GetActiveDocument()->GetPathName(), paths[10]);
        QTRY_COMPARE(Selected(), QStringLiteral("f11.log"));
    }

    void secondWindowNumbered()
    {
        const QStringList paths = StartWith({QStringLiteral("a.log"), QStringLiteral("b.log")});
        Frame()->MdiArea()->setActiveSubWindow(Frame()->ChildFrames().constFirst());
        // A second window on a.log: its two windows get the suffixes :1 and :2 in title and
        // caption, while b.log keeps its plain path.
        Frame()->CommandAction(ID_WINDOW_NEW)->trigger();
        QList<CMDIChildWnd *> children = Frame()->ChildFrames();
        QCOMPARE(children.size(), 3);
        QCOMPARE(children[0]->windowTitle(), paths[0] + QStringLiteral(":1"));
        QCOMPARE(children[2]->windowTitle(), paths[0] + QStringLiteral(":2"));
        QCOMPARE(children[1]->windowTitle(), paths[1]);
        QTRY_COMPARE(Texts(Row()), (QStringList{"a.log:1", "b.log", "a.log:2"}));
        QTRY_COMPARE(Selected(), QStringLiteral("a.log:2"));

        // Back to one window: no number.
        children[0]->close();
        // With one window on a.log left, its suffix goes from both its caption and its title.
        QTRY_COMPARE(Texts(Row()), (QStringList{"b.log", "a.log"}));
        QCOMPARE(children[2]->windowTitle(), paths[0]);
    }

    void tabSwitchShowsHeldBackText()
    {
        QByteArray many;
        // 300 lines, more than the view shows at once, as the check on lines on screen below
        // requires.
        for (int i = 1; i <= 300; ++i)
            many += "line " + QByteArray::number(i) + "\n";
        const QString first = m_fixture->MakeFile(QStringLiteral("first.log"), many);
        const QString second = m_fixture->MakeFile(QStringLiteral("second.log"), "x\n");
        // Stored before Start so this run uses it; new data is then read through the explicit
        // OnTick call below.
        m_fixture->Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 10000);
        m_fixture->Start({first, second});
        QVERIFY(QTest::qWaitForWindowExposed(Frame()));
        QTRY_COMPARE(Texts(Row()), (QStringList{"first.log", "second.log"}));
        // The first child shows first.log and lies behind the maximised second.log.
        CKavrixView *covered = ViewOf(Frame()->ChildFrames().constFirst());
        QVERIFY(covered);

        // It grows while covered by the maximised active window.
        QVERIFY(Append(first, "the newest line\n"));
        // The appended line is read while the window is covered, so the edit control keeps it as
        // pending text.
        covered->OnTick();
        QVERIFY(covered->GetEditCtrl().HasPendingText());

        // Clicking tab 0 activates the covered view; the pending text must be in place at once,
        // before the first paint.
        QTest::mouseClick(Row(), Qt::LeftButton, {}, Row()->tabRect(0).center());
        CScintillaWnd &edit = covered->GetEditCtrl();
        QCOMPARE(Frame()->GetActiveView(), covered);
        QVERIFY(!edit.HasPendingText()); // complete as it comes forward, before it paints
        QVERIFY(DisplayText(edit).endsWith("line 300\nthe newest line\n"));
        QTRY_VERIFY(edit.isVisible());
        // The last line (the empty one after the final line feed) in view.
        const long lines = edit.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
        const long onScreen = edit.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        QVERIFY(onScreen > 0 && onScreen < lines);
        QTRY_VERIFY(edit.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) + onScreen >= lines - 1);
    }
};

// Creates the application and runs each private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(TestDocTabsFrame)
#include "tst_doctabs_frame.moc"
