// The icon list box: row heights, drawing, item records, double-clicks and
// what assistive technology sees.
#include "favorites/iconlistbox.h"
#include "favorites/imagelist.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// Pixel checks compare exact RGB values against these three colours, so they must stay distinct
// from the green icon and from the grey used for disabled text.
const QColor kBase(255, 255, 255);
const QColor kText(0, 0, 0);
const QColor kHighlight(0, 0, 160);

// Fills a 20 x 20 pixmap, the same size as the fixture's image list, so the icon covers its whole
// cell and any pixel inside it reads as the icon colour.
QIcon SolidIcon(const QColor &colour)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A list 200 pixels wide with a known palette, shown and active.
struct ListFixture
{
    // The image list holds one green icon at index 0, which every AddIconItem(..., 0) call refers
    // to. With no frame and no scroll bar, the viewport is the full 200 pixels wide, so the tests
    // can compute the text width as 200 - 26. Passing false leaves the list without an icon list,
    // for text-only rows.
    explicit ListFixture(bool withIcons = true) : images(QSize(20, 20))
    {
        images.Add(SolidIcon(QColor(0, 200, 0)));
        QPalette pal = list.palette();
        pal.setColor(QPalette::Base, kBase);
        pal.setColor(QPalette::Text, kText);
        pal.setColor(QPalette::Highlight, kHighlight);
        pal.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
        list.setPalette(pal);
        list.setFrameShape(QFrame::NoFrame);
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list.resize(200, 300);
        if (withIcons)
            list.SetIconList(&images);
    }
    // Tests wrap this call in QVERIFY, so the geometry and pixel checks that follow run only once
    // the window is exposed.
    bool Show()
    {
        list.show();
        QApplication::setActiveWindow(&list);
        return QTest::qWaitForWindowExposed(&list);
    }
    // The rectangle is in viewport coordinates, the same ones Picture's image uses, so a row
    // rectangle can index pixels directly.
    QRect Row(int index) const { return list.visualItemRect(list.item(index)); }
    QImage Picture() const { return list.viewport()->grab().toImage(); }

    CImageList images;
    CIconListBox list;
};

// How many pixels of colour in rect of image.
int Count(const QImage &image, const QRect &rect, const QColor &colour)
{
    // Only RGB is compared and alpha is ignored; QRect's right and bottom are inclusive, so a 200
    // x 28 row checks 5600 pixels.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                ++n;
    return n;
}

// The leftmost column of rect that holds a pixel of another colour than
// background; -1 when there is none.
int FirstInk(const QImage &image, const QRect &rect, const QColor &background)
{
    // The scan runs column by column, so the first hit is the leftmost column; the result is an
    // image x coordinate, not an offset within rect.
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            if (image.pixelColor(x, y).rgb() != background.rgb())
                return x;
    return -1;
}

} // namespace

class TestIconListBox : public QObject
{
    Q_OBJECT
private slots:
    // A fixed 12-pixel font keeps the row-height arithmetic below predictable on every platform.
    void initTestCase()
    {
        QFont font = QApplication::font();
        font.setPixelSize(12);
        QApplication::setFont(font);
    }

    void rowHeights()
    {
        ListFixture f;
        const QString longText = QStringLiteral("a long name that needs several lines in a list this narrow\tand a tab");
        f.list.AddIconItem(QStringLiteral("short"), 0);
        f.list.AddIconItem(longText, 0);
        QVERIFY(f.Show());
        const QFontMetrics metrics(f.list.font());
        // With text no taller than 24, the 20 + 4 icon cell sets the height of a one-line row.
        QVERIFY(metrics.height() <= 24);
        // One line with 20 x 20 icons: the icon's 20 + 4, plus 4.
        QCOMPARE(f.Row(0).height(), 28);
        // Wrapped at word boundaries to the width right of the icon cell.
        const int wrapped =
            metrics.boundingRect(QRect(0, 0, 200 - 26, 0), Qt::TextWordWrap | Qt::TextExpandTabs, longText).height();
        // More than two lines proves that the text really wraps rather than fitting on one line.
        QVERIFY(wrapped > 2 * metrics.height());
        // The row height is the wrapped text height plus 4: a wrapped height of 45 gives a row of
        // 49.
        QCOMPARE(f.Row(1).height(), wrapped + 4);
        // Rows follow each other with no gap or overlap.
        QCOMPARE(f.Row(1).top(), f.Row(0).bottom() + 1);
        // Narrower, the long row grows; the text still fits the row it is drawn in.
        f.list.resize(120, 300);
        const int narrower =
            metrics.boundingRect(QRect(0, 0, 120 - 26, 0), Qt::TextWordWrap | Qt::TextExpandTabs, longText).height();
        // QTRY is used because the list lays its rows out again only after the resize has been
        // processed.
        QTRY_COMPARE(f.Row(1).height(), narrower + 4);
        // Wrapping to 94 pixels instead of 174 must take more lines.
        QVERIFY(narrower > wrapped);

        ListFixture plain(false);
        plain.list.AddIconItem(QStringLiteral("short"), 0);
        QVERIFY(plain.Show());
        // Without icons there is no 24-pixel floor, so the height is just one text line plus 4.
        QCOMPARE(plain.Row(0).height(), metrics.height() + 4);
    }

    // Row 2 is added with plain addItem and so has no record; row 3 is given the disabled state
    // through the state field only.
    void drawing()
    {
        ListFixture f;
        f.list.AddIconItem(QStringLiteral("selected WWW"), 0);
        f.list.AddIconItem(QStringLiteral("plain WWW"), 0);
        f.list.addItem(QStringLiteral("no record WWW"));
        f.list.AddIconItem(QStringLiteral("disabled WWW"), 0);
        f.list.SetItemRecord(3, 0, 0, 0, CIconListBox::kStateDisabled, CIconListBox::kFieldState);
        QVERIFY(f.Show());
        f.list.item(0)->setSelected(true);
        // Without focus no focus rectangle is drawn, so the pixel counts below see only the
        // background, the icon and the text.
        f.list.clearFocus();
        const QImage image = f.Picture();
        const int width = f.list.viewport()->width();

        // Selected: highlighted from edge to edge, icon cell included, text in
        // the complement of the text colour.
        const QRect selected = f.Row(0);
        QCOMPARE(image.pixelColor(0, selected.top()), kHighlight);
        QCOMPARE(image.pixelColor(1, selected.bottom()), kHighlight);
        QCOMPARE(image.pixelColor(width - 1, selected.center().y()), kHighlight);
        // The icon cell puts the icon 3 pixels in and 2 pixels down; adding 10 to each lands on
        // the centre of the 20 x 20 icon.
        QCOMPARE(image.pixelColor(3 + 10, selected.top() + 2 + 10), QColor(0, 200, 0)); // the icon
        // White is the complement of black text, so selected text shows as white pixels on the
        // highlight colour.
        QVERIFY(Count(image, selected, QColor(255, 255, 255)) > 10);
        QCOMPARE(Count(image, selected, kText), 0);

        const QRect plain = f.Row(1);
        QCOMPARE(image.pixelColor(0, plain.top()), kBase);
        QVERIFY(Count(image, plain, kText) > 10);
        // The text starts right of the icon cell, 20 + 6 wide.
        QVERIFY(FirstInk(image, plain.adjusted(26, 0, 0, 0), kBase) >= 26);
        // Within the icon cell, the first non-base column is x = 3, the icon's left edge.
        QCOMPARE(FirstInk(image, QRect(0, plain.top(), 26, plain.height()), kBase), 3);

        // An item without a record is not drawn at all.
        QCOMPARE(Count(image, f.Row(2), kBase), f.Row(2).width() * f.Row(2).height());

        // Disabled: grey text, no black.
        const QRect disabled = f.Row(3).adjusted(26, 0, 0, 0);
        // The disabled row is checked only right of the icon cell, so the icon's pixels are not
        // counted.
        QCOMPARE(Count(image, disabled, kText), 0);
        QVERIFY(Count(image, disabled, QColor(128, 128, 128)) > 0);
    }

    void withoutIconsTextStartsAtTheEdge()
    {
        ListFixture f(false);
        f.list.AddIconItem(QStringLiteral("WWW"), 0);
        QVERIFY(f.Show());
        const QImage image = f.Picture();
        const int first = FirstInk(image, f.Row(0), kBase);
        // A small margin is allowed, but text without icons begins within 2 pixels of the left
        // edge.
        QVERIFY2(first >= 0 && first <= 2, qPrintable(QString::number(first)));
    }

    void focusRectangleAroundTheRow()
    {
        ListFixture f;
        f.list.AddIconItem(QStringLiteral("one"), 0);
        f.list.AddIconItem(QStringLiteral("two"), 0);
        QVERIFY(f.Show());
        f.list.setFocus();
        QTRY_VERIFY(f.list.hasFocus());
        // NoUpdate makes row 1 current without selecting it, so its background stays white and the
        // dotted inversion shows as black pixels.
        f.list.setCurrentRow(1, QItemSelectionModel::NoUpdate);
        const QImage image = f.Picture();
        const QRect row = f.Row(1);
        // Dotted: every other pixel of the row's edges inverted (white to black).
        const int top = Count(image, QRect(row.left(), row.top(), row.width(), 1), QColor(0, 0, 0));
        // For a 200-pixel row, every other pixel gives between 99 and 101 black pixels.
        QVERIFY2(top >= row.width() / 2 - 1 && top <= row.width() / 2 + 1, qPrintable(QString::number(top)));
        QVERIFY(Count(image, QRect(row.left(), row.bottom(), row.width(), 1), QColor(0, 0, 0)) >= row.width() / 2 - 1);
        // None around the row without the caret.
        QCOMPARE(Count(image, QRect(f.Row(0).left(), f.Row(0).top(), f.Row(0).width(), 1), QColor(0, 0, 0)), 0);
    }

    void records()
    {
        ListFixture f;
        // AddIconItem returns the new index; the image index is stored as given, 7 here, even
        // though the list holds only one icon.
        QCOMPARE(f.list.AddIconItem(QStringLiteral("a"), 7), 0);
        QCOMPARE(f.list.AddIconItem(QStringLiteral("b"), 0), 1);
        std::optional<IconItemRecord> record = f.list.ItemRecord(0);
        QVERIFY(record);
        QCOMPARE(record->nImage, 7);
        QCOMPARE(record->nUser, 0u);
        QCOMPARE(record->nState, 0u);

        // Only the fields the mask names change.
        QCOMPARE(f.list.SetItemRecord(0, 11, 22, 3, 1, CIconListBox::kFieldUser | CIconListBox::kFieldState), 0);
        record = f.list.ItemRecord(0);
        QCOMPARE(record->nUser, 11u);
        QCOMPARE(record->nUser2, 0u);
        QCOMPARE(record->nImage, 7);
        // State value 1, set above, is reported as disabled.
        QVERIFY(f.list.IsItemDisabled(0));
        // An item without a record gets a zero-filled one.
        f.list.addItem(QStringLiteral("plain"));
        // An item added without AddIconItem has no record, so the optional is empty.
        QVERIFY(!f.list.ItemRecord(2));
        QCOMPARE(f.list.SetItemRecord(2, 0, 5, 0, 0, CIconListBox::kFieldUser2), 0);
        QCOMPARE(f.list.ItemRecord(2)->nUser2, 5u);
        // An index past the last item returns -1.
        QCOMPARE(f.list.SetItemRecord(9, 0, 0, 0, 0, CIconListBox::kFieldAll), -1);

        f.list.RemoveIconItem(0);
        QCOMPARE(f.list.count(), 2);
        QCOMPARE(f.list.ItemText(0), QStringLiteral("b"));
        // After removal the former row 1, with state 0, becomes row 0, so records move with their
        // items.
        QVERIFY(!f.list.IsItemDisabled(0));
    }

    // Row -1 stands for a point 40 pixels below the last item. Only a disabled item stops dblClk;
    // empty space still passes the double-click on.
    void doubleClick_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("passedOn");
        QTest::addRow("on an item") << 0 << false << true;
        QTest::addRow("on a disabled item") << 0 << true << false;
        QTest::addRow("below the last item") << -1 << false << true;
    }
    void doubleClick()
    {
        QFETCH(int, row);
        QFETCH(bool, disabled);
        ListFixture f;
        f.list.AddIconItem(QStringLiteral("one"), 0);
        if (disabled)
            f.list.SetItemRecord(0, 0, 0, 0, CIconListBox::kStateDisabled, CIconListBox::kFieldState);
        QVERIFY(f.Show());
        QSignalSpy spy(&f.list, &CIconListBox::dblClk);
        const QPoint at = row >= 0 ? f.Row(row).center() : QPoint(50, f.Row(0).bottom() + 40);
        QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, {}, at);
        QTEST(spy.size() == 1, "passedOn");
    }

    void accessible()
    {
        ListFixture f;
        f.list.AddIconItem(QStringLiteral("Server"), 0);
        f.list.AddIconItem(QStringLiteral("서버 로그"), 0);
        f.list.AddIconItem(QStringLiteral("web"), 0);
        f.list.SetItemRecord(2, 0, 0, 0, CIconListBox::kStateDisabled, CIconListBox::kFieldState);
        QVERIFY(f.Show());
        f.list.setFocus();
        QTRY_VERIFY(f.list.hasFocus());
        // Row 1 is current but not selected and row 0 is selected but not current, so focused and
        // selected can be checked separately.
        f.list.setCurrentRow(1, QItemSelectionModel::NoUpdate);
        f.list.item(0)->setSelected(true);

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&f.list);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->childCount(), 3);
        QStringList names;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *child = iface->child(i);
            QCOMPARE(child->role(), QAccessible::ListItem);
            QCOMPARE(child->parent(), iface);
            QCOMPARE(iface->indexOfChild(child), i);
            names << child->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Server"), QStringLiteral("서버 로그"), QStringLiteral("web")}));
        QVERIFY(iface->child(0)->state().selected);
        QVERIFY(!iface->child(0)->state().focused);
        QVERIFY(iface->child(1)->state().focused);
        QVERIFY(!iface->child(1)->state().selected);
        QVERIFY(iface->child(2)->state().disabled);
        // childAt takes global coordinates, so the row centre is mapped from the viewport to the
        // screen.
        QCOMPARE(iface->childAt(f.list.viewport()->mapToGlobal(f.Row(1).center()).x(),
                                f.list.viewport()->mapToGlobal(f.Row(1).center()).y()),
                 iface->child(1));

        // A removed row takes its element with it; the others follow.
        QAccessibleInterface *second = iface->child(1);
        // child(0) must be the same interface pointer that was child(1) before, so accessible
        // elements stay with their rows rather than their indices.
        f.list.RemoveIconItem(0);
        QCOMPARE(iface->childCount(), 2);
        QCOMPARE(iface->child(0), second);
        QCOMPARE(iface->child(0)->text(QAccessible::Name), QStringLiteral("서버 로그"));
    }
};

QTEST_MAIN(TestIconListBox)
#include "tst_iconlistbox.moc"
