// The program under a dark palette, as a dark desktop theme gives it: the
// displays and the status bar's controls stay readable.
#include "framefixture.h"

#include "tailview/kavrixview.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPalette>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// WCAG's contrast ratio of two colours: 1 for the same, 21 for black on white.
double Contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor FromBgr(long bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QPalette DarkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));
    return dark;
}

// The best contrast any pixel of the image has with its most common colour
// (the background).
double BestContrast(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb background = std::max_element(counts.cbegin(), counts.cend()).key();
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, Contrast(QColor(it.key()), QColor(background)));
    return best;
}

} // namespace

class tst_PaletteFrame : public QObject
{
    Q_OBJECT

private slots:
    void darkPaletteStaysReadable_data()
    {
        // Set before the program starts, or while it runs.
        QTest::addColumn<bool>("whileRunning");
        QTest::addRow("at start") << false;
        QTest::addRow("while running") << true;
    }
    void darkPaletteStaysReadable()
    {
        QFETCH(bool, whileRunning);
        const QPalette light = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        if (!whileRunning)
            QApplication::setPalette(DarkPalette());
        CFrameFixture fixture;
        const QString log = fixture.MakeFile(QStringLiteral("app.log"), "12:00 ERROR \"disk\" 42 // full\n");
        fixture.Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 10000);
        CMainFrame *frame = fixture.Start({log}).MainFrame();
        if (whileRunning)
            QApplication::setPalette(DarkPalette());

        // The display: a dark background, and every style of the log's text
        // (words, numbers, strings, comments, operators) readable on it.
        CScintillaWnd &edit = ViewOf(frame, log)->GetEditCtrl();
        // A new palette reaches the windows through the event loop.
        QTRY_VERIFY(FromBgr(edit.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 32UL)).lightness() < 128);
        const QColor back = FromBgr(edit.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 32UL));
        QVERIFY2(back.lightness() < 128, qPrintable(back.name()));
        for (unsigned long style : {0UL, 1UL, 2UL, 4UL, 5UL, 6UL, 9UL, 10UL, 16UL, 32UL}) {
            const QColor fore = FromBgr(edit.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style));
            QVERIFY2(Contrast(fore, back) >= 3, qPrintable(QStringLiteral("style %1: %2 on %3").arg(style).arg(fore.name(), back.name())));
        }
        QVERIFY(Contrast(FromBgr(edit.SendScintilla(QsciScintillaBase::SCI_GETCARETFORE)), back) >= 3);

        // The filter check box's label, as drawn.
        QCheckBox *check = frame->FilterBarControls().m_pFilterCheck;
        QVERIFY(check);
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        const QRect label = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        QVERIFY(!label.isEmpty());
        const QImage drawn = check->grab().toImage().copy(label);
        QVERIFY2(BestContrast(drawn) >= 3, qPrintable(QString::number(BestContrast(drawn))));

        // Back to a light palette, back to black on white.
        QApplication::setPalette(light);
        QTRY_COMPARE(edit.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, 32UL), 0xFFFFFFL);
        QCOMPARE(edit.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 32UL), 0L);
        fixture.Quit();
    }
};

QTEST_MAIN(tst_PaletteFrame)
#include "tst_palette_frame.moc"
