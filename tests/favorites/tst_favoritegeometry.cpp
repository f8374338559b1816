// The geometry of the favourites windows, without widgets.
#include "favorites/favoritegeometry.h"

#include <QTest>

// Checks two pure geometry functions without creating any widget, which is why it runs under
// QTEST_GUILESS_MAIN. LayoutIconButton places a picture, a text area and a focus frame inside a
// button's client size. FavoritePopupPosition places a popup of a given size against an anchor
// rectangle within a screen rectangle. Each check is table-driven: the _data slot lists the inputs
// with the expected rectangles or points, and the matching slot fetches one row and compares.
class TestFavoriteGeometry : public QObject
{
    Q_OBJECT
private slots:
    void pictureLayout_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("rcPicture");
        QTest::addColumn<QRect>("rcText");
        QTest::addColumn<QRect>("rcFocus");
        // left, top, width, height
        QTest::addRow("26 high: centred") << QSize(29, 26) << QSize(15, 15) << QRect(6, 5, 15, 15)
                                          << QRect(27, 6, -4, 14) << QRect(25, 4, 0, 18);
        // Worked row: the text starts at 6 + 15 + 6 = 27, is 60 - 27 - 6 = 27 wide and 20 - 12 = 8
        // high, and the focus rectangle is that text rectangle grown by 2 on every side.
        QTest::addRow("20 high: not above 4") << QSize(60, 20) << QSize(15, 15) << QRect(6, 4, 15, 15)
                                              << QRect(27, 6, 27, 8) << QRect(25, 4, 31, 12);
        QTest::addRow("lower than the picture: 6") << QSize(60, 14) << QSize(16, 15) << QRect(6, 6, 16, 15)
                                                   << QRect(28, 6, 26, 2) << QRect(26, 4, 30, 6);
        QTest::addRow("as high as the picture: 6") << QSize(60, 15) << QSize(16, 15) << QRect(6, 6, 16, 15)
                                                   << QRect(28, 6, 26, 3) << QRect(26, 4, 30, 7);
    }
    void pictureLayout()
    {
        QFETCH(QSize, client);
        QFETCH(QSize, picture);
        const IconButtonLayout layout = LayoutIconButton(client, picture);
        QTEST(layout.rcPicture, "rcPicture");
        QTEST(layout.rcText, "rcText");
        QTEST(layout.rcFocus, "rcFocus");
    }

    void popupPosition_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QPoint>("expected");
        // The popup goes under the anchor at y = 30 + 22 = 52 unless it would cross the right or
        // bottom edge; then x becomes 1280 - 305 or y becomes the anchor top minus 271.
        QTest::addRow("below the button") << QRect(400, 30, 23, 22) << QPoint(400, 52);
        QTest::addRow("right edge: moved left") << QRect(1260, 30, 20, 22) << QPoint(1280 - 305, 52);
        QTest::addRow("bottom edge: above the button") << QRect(400, 1000, 23, 22) << QPoint(400, 1000 - 271);
        QTest::addRow("bottom right corner") << QRect(1270, 1010, 10, 14) << QPoint(1280 - 305, 1010 - 271);
        QTest::addRow("left of the screen") << QRect(-10, 30, 23, 22) << QPoint(0, 52);
    }
    void popupPosition()
    {
        QFETCH(QRect, anchor);
        QTEST(FavoritePopupPosition(anchor, QSize(305, 271), QRect(0, 0, 1280, 1024)), "expected");
    }
};

QTEST_GUILESS_MAIN(TestFavoriteGeometry)
#include "tst_favoritegeometry.moc"
