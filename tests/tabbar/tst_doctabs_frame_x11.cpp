// The document tabs of the program's main window under a real X server:
// clicks, double-clicks and a drag made by the X server's own pointer.
#include "framefixture.h"
#include "xpointer.h"

#include "tabbar/doctabctrl.h"

#include <QMdiArea>
#include <QMenuBar>
#include <QTabBar>

using namespace xpointer;

// init starts a fresh frame on a.log and b.log with b.log active, and every test moves the real
// pointer through xdotool in screen coordinates.
class TestDocTabsFrameX11 : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<CFrameFixture> m_fixture;
    // Points into the fixture's frame; set to null in cleanup once the fixture is gone.
    CMainFrame *m_pFrame = nullptr;
    QStringList m_paths;

    QTabBar *Row() const { return m_pFrame->MdiClient().TabCtrl()->TabBar(); }
    // The centre of a tab in global coordinates, as xdotool mousemove needs screen positions.
    QPoint TabOnScreen(int index) const { return Row()->mapToGlobal(Row()->tabRect(index).center()); }
    QString ActivePath() const
    {
        return m_pFrame->GetActiveDocument() ? m_pFrame->GetActiveDocument()->GetPathName() : QString();
    }

private slots:
    // Skips every test unless the platform plugin is xcb, because xdotool acts on the X server's
    // own pointer.
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
    }
    void init()
    {
        m_fixture = std::make_unique<CFrameFixture>();
        m_fixture->Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 10000);
        const QString window = QStringLiteral("윈도우");
        // Stored under the key held in window before Start, together with INTERVAL, so each run
        // starts from the same values.
        m_fixture->Store(window, QStringLiteral("LEFT"), 40);
        m_fixture->Store(window, QStringLiteral("TOP"), 40);
        m_fixture->Store(window, QStringLiteral("RIGHT"), 840);
        m_fixture->Store(window, QStringLiteral("BOTTOM"), 540);
        m_paths = {m_fixture->MakeFile(QStringLiteral("a.log"), "a\n"), m_fixture->MakeFile(QStringLiteral("b.log"), "b\n")};
        m_pFrame = m_fixture->Start(m_paths).MainFrame();
        QVERIFY(QTest::qWaitForWindowExposed(m_pFrame));
        m_pFrame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_pFrame));
        // Two tabs with the second, b.log, current, so every test starts from the same state.
        QTRY_COMPARE(Row()->count(), 2);
        QTRY_COMPARE(Row()->currentIndex(), 1);
    }
    void cleanup()
    {
        m_fixture.reset();
        m_pFrame = nullptr;
    }

    void clickAndDoubleClick()
    {
        QVERIFY(MoveTo(TabOnScreen(0)));
        QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_COMPARE(ActivePath(), m_paths[0]);
        CMDIChildWnd *a = m_pFrame->MDIGetActive();
        QVERIFY(a->isMaximized());

        // Two clicks of button 1, 80 ms apart, sent as one double click.
        const QStringList doubleClick{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                      QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")};
        QVERIFY(Xdotool(doubleClick));
        QTRY_VERIFY(!a->isMaximized());
        QCOMPARE(m_pFrame->MDIGetActive(), a);
        // The tab's position is read again after the restore before the second double click, which
        // must maximise the same window.
        QVERIFY(MoveTo(TabOnScreen(0)));
        QVERIFY(Xdotool(doubleClick));
        QTRY_VERIFY(a->isMaximized());
        QCOMPARE(ActivePath(), m_paths[0]);
    }

    void windowKeysThroughTheXServer_data()
    {
        QTest::addColumn<QString>("key"); // as xdotool names it
        QTest::addColumn<int>("windowsAfter");
        QTest::addColumn<int>("activeAfter"); // index into the paths

        // With b.log active: Ctrl+F4 leaves one window on a.log, and with two windows a step
        // either way lands on a.log.
        QTest::addRow("Ctrl+F4 closes the active window") << "ctrl+F4" << 1 << 0;
        QTest::addRow("Ctrl+F6 steps to the next") << "ctrl+F6" << 2 << 0;
        QTest::addRow("Ctrl+Shift+F6 steps back") << "ctrl+shift+F6" << 2 << 0;
    }
    void windowKeysThroughTheXServer()
    {
        QFETCH(QString, key);
        QFETCH(int, windowsAfter);
        QFETCH(int, activeAfter);

        // Typed into the display of the active window, as the user does.
        QWidget *display = m_pFrame->MDIGetActive()->GetActiveView();
        // The click in the middle of the active view puts focus there, so the key goes where the
        // user would type it.
        QVERIFY(MoveTo(display->mapToGlobal(display->rect().center())));
        QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(m_pFrame->isActiveWindow());
        QVERIFY(Xdotool({QStringLiteral("key"), key}));
        QTRY_COMPARE(m_pFrame->ChildFrames().size(), windowsAfter);
        QTRY_COMPARE(ActivePath(), m_paths[activeAfter]);
    }

    void dragOverActivatesAndDropsNothing()
    {
        const QString dragged = m_fixture->MakeFile(QStringLiteral("dragged.log"), "d\n");
        QWidget source;
        // A separate window at y 700, so the drag starts from outside the frame.
        source.setGeometry(40, 700, 200, 100);
        source.show();
        QVERIFY(QTest::qWaitForWindowExposed(&source));

        QString activeOverTab;
        const QPoint overA = TabOnScreen(0);
        // Moves 3 px onto tab 0; the callback records the active path while the pointer rests over
        // the tab, before release.
        const Qt::DropAction result =
            Drag(&source, {overA + QPoint(-3, 0), overA}, [&] { activeOverTab = ActivePath(); }, dragged);
        QCOMPARE(activeOverTab, m_paths[0]);
        // IgnoreAction means the tab refused the drop; after 200 ms there must still be only two
        // windows.
        QCOMPARE(result, Qt::IgnoreAction);
        QTest::qWait(200);
        QCOMPARE(m_pFrame->ChildFrames().size(), 2); // the file was not opened

        // Moved on and dropped on the window (its menu bar), it opens.
        QMenuBar *menuBar = m_pFrame->menuBar();
        // A point 10 px from the right end of the menu bar, halfway down.
        const QPoint onWindow = menuBar->mapToGlobal(QPoint(menuBar->width() - 10, menuBar->height() / 2));
        QVERIFY(Drag(&source, {overA, onWindow + QPoint(-5, 0), onWindow}, [] {}, dragged) != Qt::IgnoreAction);
        QTRY_COMPARE(m_pFrame->ChildFrames().size(), 3);
        QTRY_COMPARE(ActivePath(), dragged);
    }
};

// Creates the application and runs each private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(TestDocTabsFrameX11)
#include "tst_doctabs_frame_x11.moc"
