// Where the tab bar and the MDI area go, as numbers.
#include "tabbar/tablayout.h"

#include <QTest>

class TestTabLayout : public QObject
{
    Q_OBJECT
private slots:
    void borderClientRect_data();
    void borderClientRect();
    void documentArea_data();
    void documentArea();
};

void TestTabLayout::borderClientRect_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("client");
    // A border of 5 on each side: 400 by 300 at 0,0 leaves 390 by 290 at 5,5.
    QTest::addRow("ordinary") << QRect(0, 0, 400, 300) << QRect(5, 5, 390, 290);
    QTest::addRow("offset") << QRect(20, 40, 100, 50) << QRect(25, 45, 90, 40);
    QTest::addRow("11 wide") << QRect(0, 0, 11, 300) << QRect(5, 5, 1, 290);
    // At 10 or less there is no room for two borders: the width becomes 0 with the left edge at x
    // plus 10; a height of 10 likewise gives top 7 plus 10, that is 17.
    QTest::addRow("10 wide collapses") << QRect(0, 0, 10, 300) << QRect(10, 5, 0, 290);
    QTest::addRow("10 high collapses") << QRect(3, 7, 300, 10) << QRect(8, 17, 290, 0);
    QTest::addRow("both collapse") << QRect(0, 0, 4, 6) << QRect(4, 6, 0, 0);
    QTest::addRow("nothing") << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0);
}

void TestTabLayout::borderClientRect()
{
    QFETCH(QRect, window);
    QFETCH(QRect, client);
    QCOMPARE(BorderClientRect(window, 5), client);
}

void TestTabLayout::documentArea_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<int>("tabRow");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<QRect>("mdi");
    // Border 5, then the row of tabs, then the display frame.
    QTest::addRow("ordinary") << QRect(0, 0, 800, 600) << true << 24 << 2 << QRect(0, 0, 800, 600)
                              << QRect(7, 31, 786, 562);
    // Bar rect equals the area; MDI top is 60 + 5 + 24 + 2 = 91 and its height 500 - 38 = 462, the
    // 38 being the border, row and frame above plus frame and border below.
    QTest::addRow("below toolbars") << QRect(0, 60, 800, 500) << true << 24 << 2 << QRect(0, 60, 800, 500)
                                    << QRect(7, 91, 786, 462);
    QTest::addRow("after a resize") << QRect(0, 0, 300, 200) << true << 24 << 2 << QRect(0, 0, 300, 200)
                                    << QRect(7, 31, 286, 162);
    // With no row the MDI area is inset by border plus frame, 7, on every side.
    QTest::addRow("no tabs yet") << QRect(0, 0, 800, 600) << true << 0 << 2 << QRect(0, 0, 800, 600)
                                 << QRect(7, 7, 786, 586);
    // 38 is exactly 5 + 24 + 2 above plus 2 + 5 below, leaving height 0 at top 31; one pixel less
    // gives the all-zero rect.
    QTest::addRow("exactly the row") << QRect(0, 0, 800, 38) << true << 24 << 2 << QRect(0, 0, 800, 38)
                                     << QRect(7, 31, 786, 0);
    QTest::addRow("too low for the row") << QRect(0, 0, 800, 37) << true << 24 << 2 << QRect(0, 0, 800, 37)
                                         << QRect(0, 0, 0, 0);
    QTest::addRow("collapsed height") << QRect(0, 0, 800, 10) << true << 24 << 2 << QRect(0, 0, 800, 10)
                                      << QRect(0, 0, 0, 0);
    QTest::addRow("too narrow") << QRect(0, 0, 12, 600) << true << 24 << 2 << QRect(0, 0, 12, 600)
                                << QRect(0, 0, 0, 0);
    // A hidden bar gives a null bar rect and leaves the whole area to the MDI area.
    QTest::addRow("bar hidden") << QRect(0, 60, 800, 500) << false << 24 << 2 << QRect()
                                << QRect(0, 60, 800, 500);
}

void TestTabLayout::documentArea()
{
    QFETCH(QRect, area);
    QFETCH(bool, barShown);
    QFETCH(int, tabRow);
    QFETCH(int, frame);
    QFETCH(QRect, bar);
    QFETCH(QRect, mdi);
    // Border 5, as in borderClientRect, so the two functions can be checked against each other
    // below.
    const DocAreaLayout layout = CalcDocAreaLayout(area, barShown, 5, tabRow, frame);
    QCOMPARE(layout.bar, bar);
    QCOMPARE(layout.mdi, mdi);
    // Skipped when the bar is hidden, where the MDI area is the whole area, and when the result is
    // the all-zero rect; neither lies inside the border rect.
    if (barShown && !mdi.isEmpty())
        QVERIFY(BorderClientRect(area, 5).contains(mdi));
}

QTEST_GUILESS_MAIN(TestTabLayout)
#include "tst_tablayout.moc"
