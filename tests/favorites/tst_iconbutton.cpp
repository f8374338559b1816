// The icon button: its pictures, where they go, and how each state looks.
#include "favorites/iconbutton.h"
#include "res/icons.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// Distinct face, light and dark colours, so each pixel tells which palette role painted it.
const QColor kFace(212, 208, 200);
const QColor kLight(255, 255, 255);
const QColor kDark(128, 128, 128);

// Starts from the application palette and sets the roles the button paints with: the face, the
// text, and the light and dark edges.
QPalette ButtonPalette(const QColor &face, const QColor &text)
{
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::Button, face);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Light, kLight);
    pal.setColor(QPalette::Dark, kDark);
    return pal;
}

QImage Picture(CIconButton &button)
{
    // Renders the widget into an image in RGB32, so pixel colours compare without alpha.
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool Contains(const QImage &image, const QRect &rect, const QColor &colour)
{
    // Bounds are inclusive, because QRect's right() and bottom() are the last pixel; the search
    // stops at the first pixel of the colour.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

} // namespace

class TestIconButton : public QObject
{
    Q_OBJECT
private slots:
    void pictureSizes_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("image");
        // The first id's picture is 16 x 15 while its image reports 16 x 16; the second id is 15 x
        // 15 in both.
        QTest::addRow("open, 16 x 15") << 135u << QSize(16, 15) << QSize(16, 16);
        QTest::addRow("delete, 15 x 15") << 136u << QSize(15, 15) << QSize(15, 15);
    }
    void pictureSizes()
    {
        QFETCH(unsigned, id);
        CIconButton button;
        QVERIFY(button.SetButtonBitmap(id, kBitmapTransparent));
        QTEST(button.PictureSize(), "picture");
        QTEST(button.ImageSize(), "image");
        // The bitmap has the transparent colour as its background at 1x and 2x.
        for (qreal ratio : {1.0, 2.0}) {
            // At ratio 2 a 16 x 15 picture loads as 32 x 30, exactly the picture size times the
            // ratio.
            const QImage bitmap = LoadResBitmap(id, ratio);
            QCOMPARE(bitmap.size(), button.PictureSize() * ratio);
            QCOMPARE(bitmap.pixel(0, 0), kBitmapTransparent);
        }
    }

    void secondBitmapReplacesTheFirst()
    {
        CIconButton button;
        QVERIFY(button.SetButtonBitmap(135, kBitmapTransparent));
        QVERIFY(button.SetButtonBitmap(136, kBitmapTransparent));
        QCOMPARE(button.PictureSize(), QSize(15, 15));
        // A bitmap that cannot be loaded leaves none.
        QVERIFY(!button.SetButtonBitmap(999, kBitmapTransparent));
        QVERIFY(!button.HasPicture());
        QCOMPARE(button.PictureSize(), QSize());
        button.resize(29, 26);
        QVERIFY(!Picture(button).isNull()); // draws face and frame only
    }

    void pictureTop_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("top");
        QTest::addRow("26 high") << 26 << 5;
        QTest::addRow("20 high") << 20 << 4;
        QTest::addRow("lower than the picture") << 12 << 6;
    }
    void pictureTop()
    {
        QFETCH(int, height);
        CIconButton button;
        // For a 15-pixel picture the top is (26 - 15) / 2 = 5 when centred, 4 at height 20 where
        // centring would give 2, and 6 when the button is lower than the picture.
        button.resize(29, height);
        QVERIFY(button.SetButtonBitmap(136, kBitmapTransparent));
        QTEST(button.Layout().rcPicture.top(), "top");
        QCOMPARE(button.Layout().rcPicture.left(), 6);
        // Resizing lays it out again.
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // Resizing the shown button makes it lay out again from the new size; QTRY waits for the
        // window system to apply it.
        button.resize(29, 26);
        QTRY_COMPARE(button.size(), QSize(29, 26));
        QCOMPARE(button.Layout().rcPicture.top(), 5);
    }

    void states()
    {
        CIconButton button;
        button.setPalette(ButtonPalette(kFace, Qt::black));
        button.resize(29, 26);
        QVERIFY(button.SetButtonBitmap(136, kBitmapTransparent));
        const QRect picture = button.Layout().rcPicture;
        const QImage normal = Picture(button);
        // Raised frame: light top-left edge; the face shows where the bitmap
        // has its transparent colour (its top-left corner).
        QCOMPARE(normal.pixelColor(0, 0), kLight);
        QCOMPARE(normal.pixelColor(picture.topLeft()), kFace);
        // The key colour must not survive anywhere in the picture area, not just at its corner.
        QVERIFY(!Contains(normal, picture, QColor(kBitmapTransparent)));
        const QImage drawn = normal.copy(picture);

        button.setDown(true);
        const QImage pressed = Picture(button);
        // No raised frame, a black frame instead, picture one pixel right and down.
        QCOMPARE(pressed.pixelColor(0, 0), QColor(Qt::black));
        // (28, 25) is the bottom-right pixel of the 29 x 26 button, so the black frame reaches
        // both corners.
        QCOMPARE(pressed.pixelColor(28, 25), QColor(Qt::black));
        QCOMPARE(pressed.copy(picture.translated(1, 1)), drawn);
        button.setDown(false);

        button.setEnabled(false);
        const QImage disabled = Picture(button);
        // Embossed: only face, light and shadow colours where the picture is.
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x = picture.left(); x <= picture.right(); ++x) {
                const QColor c = disabled.pixelColor(x, y);
                QVERIFY2(c == kFace || c == kLight || c == kDark, qPrintable(c.name()));
            }
        // Dark inside the picture and light in the same area moved one pixel right and down give
        // the embossed look.
        QVERIFY(Contains(disabled, picture, kDark));
        QVERIFY(Contains(disabled, picture.translated(1, 1), kLight));
    }

    void focusFrame()
    {
        QWidget window;
        auto *button = new CIconButton(&window);
        button->setPalette(ButtonPalette(kFace, Qt::black));
        button->setGeometry(10, 10, 60, 26);
        button->setText(QStringLiteral("W"));
        window.show();
        // The window must be active for hasFocus to become true, and focus is what makes the
        // button draw its focus frame.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        const QImage focused = Picture(*button);
        // A black frame round the whole button, the raised frame inside it,
        // and a dotted focus rectangle round the text area.
        QCOMPARE(focused.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(focused.pixelColor(59, 25), QColor(Qt::black));
        QCOMPARE(focused.pixelColor(1, 1), kLight);
        const QRect focus = button->Layout().rcFocus;
        int inverted = 0;
        // A dotted line alternates pixels, so about half of the top row of rcFocus, give or take
        // one pixel, differs from the face.
        for (int x = focus.left(); x <= focus.right(); ++x)
            if (focused.pixelColor(x, focus.top()) != kFace)
                ++inverted;
        QVERIFY2(inverted >= focus.width() / 2 - 1 && inverted <= focus.width() / 2 + 1,
                 qPrintable(QString::number(inverted)));
    }

    void textColourIsReadOnce()
    {
        QPalette old = QApplication::palette();
        // The red text colour is in the application palette only while the button is built; the
        // palette set later has green text and a new face.
        QApplication::setPalette(ButtonPalette(kFace, QColor(200, 0, 0)));
        CIconButton button;
        QApplication::setPalette(old);
        button.resize(80, 26);
        button.setText(QStringLiteral("WWW"));
        QFont font = button.font();
        font.setPixelSize(14);
        font.setBold(true);
        button.setFont(font);
        // Later colour changes reach the face, not the text.
        const QColor newFace(180, 200, 220);
        button.setPalette(ButtonPalette(newFace, QColor(0, 160, 0)));
        const QImage image = Picture(button);
        // The text area's top-left pixel shows the new face, yet the glyphs are red and never
        // green, so the text colour is the one present at construction.
        QCOMPARE(image.pixelColor(button.Layout().rcText.left(), button.Layout().rcText.top()), newFace);
        QVERIFY(Contains(image, button.Layout().rcText, QColor(200, 0, 0)));
        QVERIFY(!Contains(image, button.Layout().rcText, QColor(0, 160, 0)));
    }

    void accessible()
    {
        CIconButton button;
        button.setAccessibleName(QStringLiteral("삭제"));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(iface);
        // Assistive tools see a push button named by its accessible name, and its press action
        // emits clicked exactly once.
        QCOMPARE(iface->role(), QAccessible::PushButton);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("삭제"));
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.size(), 1);

        CIconButton unnamed;
        unnamed.setToolTip(QStringLiteral("열기"));
        // Without an accessible name the tooltip becomes the name, and a disabled button offers no
        // press action.
        QCOMPARE(QAccessible::queryAccessibleInterface(&unnamed)->text(QAccessible::Name), QStringLiteral("열기"));
        unnamed.setEnabled(false);
        QVERIFY(QAccessible::queryAccessibleInterface(&unnamed)->state().disabled);
        QVERIFY(!QAccessible::queryAccessibleInterface(&unnamed)->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }
};

QTEST_MAIN(TestIconButton)
#include "tst_iconbutton.moc"
