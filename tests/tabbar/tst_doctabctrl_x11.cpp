// The tab bar under a real X server: the pointer is moved and clicked by the
// X server itself, and a real drag passes over the tabs.
#include "areafixture.h"

#include "xpointer.h"

namespace {

using namespace xpointer;

// The tab's centre in screen coordinates, which is what MoveTo takes.
QPoint TabOnScreen(CAreaFixture &f, int index)
{
    return f.Row()->mapToGlobal(f.TabCenter(index));
}

} // namespace

class TestDocTabCtrlX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void clickAndDoubleClick();
    void dragOverActivatesAndDropsNothing();
};

void TestDocTabCtrlX11::initTestCase()
{
    // QSKIP in initTestCase skips every test of the class, not only this step.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
}

void TestDocTabCtrlX11::clickAndDoubleClick()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    // Moved to a known spot before showing, so the tabs lie at a predictable place on screen.
    f.Container().move(60, 60);
    QVERIFY(f.Show());
    f.Container().activateWindow();
    // The window must be active before the X server's clicks can reach it.
    QVERIFY(QTest::qWaitForWindowActive(&f.Container()));
    QMdiSubWindow *a = f.Open(QStringLiteral("/var/log/a.log"));
    QMdiSubWindow *b = f.Open(QStringLiteral("/var/log/b.log"));
    QTRY_COMPARE(f.Selected(), QStringLiteral("b.log"));

    QVERIFY(MoveTo(TabOnScreen(f, 0)));
    // Button 1, clicked once.
    QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE(f.Area()->currentSubWindow(), a);
    QCOMPARE(f.Selected(), QStringLiteral("a.log"));
    QVERIFY(a->isMaximized());

    QVERIFY(MoveTo(TabOnScreen(f, 1)));
    // Two clicks 80 ms apart, meant to arrive as a double-click.
    QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                     QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    QTRY_COMPARE(f.Area()->currentSubWindow(), b);
    QTRY_VERIFY(!b->isMaximized());
    QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                     QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    // A second double-click maximises the window again.
    QTRY_VERIFY(b->isMaximized());
    QCOMPARE(f.Area()->currentSubWindow(), b);
}

void TestDocTabCtrlX11::dragOverActivatesAndDropsNothing()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    f.Container().move(60, 60);
    // Takes drops on the container and counts them in drops.
    CDropTaker behind(&f.Container());
    QVERIFY(f.Show());
    QMdiSubWindow *a = f.Open(QStringLiteral("/var/log/a.log"));
    f.Open(QStringLiteral("/var/log/b.log"));
    QTRY_COMPARE(f.Selected(), QStringLiteral("b.log"));

    // A file dragged from a window of its own.
    QWidget source;
    // The source window sits away from the container, so the drag starts outside it.
    source.setGeometry(60, 600, 200, 100);
    source.show();
    QVERIFY(QTest::qWaitForWindowExposed(&source));

    QMdiSubWindow *activeOverTab = nullptr;
    const QPoint overA = TabOnScreen(f, 0);
    // Drag moves the pointer through the listed points. The lambda records which window is current
    // when Drag calls it. Starting 3 pixels to the left makes the pointer move onto the tab
    // instead of starting on it.
    const Qt::DropAction result = Drag(&source, {overA + QPoint(-3, 0), overA}, [&] {
        activeOverTab = f.Area()->currentSubWindow();
    });
    QCOMPARE(activeOverTab, a);
    // Ending the drag on a tab drops nothing, and the window behind gets no drop.
    QCOMPARE(result, Qt::IgnoreAction);
    QCOMPARE(behind.drops, 0);
    QCOMPARE(f.Area()->subWindowList().size(), 2);
    QCOMPARE(f.Selected(), QStringLiteral("a.log"));

    // Moved on into the document area, the drop goes through.
    const QPoint inArea = f.Area()->mapToGlobal(f.Area()->rect().center());
    // Ending inside the document area lets the drop reach the container, which copies.
    QCOMPARE(Drag(&source, {overA, inArea + QPoint(5, 5), inArea}, [] {}), Qt::CopyAction);
    QCOMPARE(behind.drops, 1);
}

QTEST_MAIN(TestDocTabCtrlX11)
#include "tst_doctabctrl_x11.moc"
