// The tray icon's blink, decided without a window and shown through Qt's
// tray icon, and where the caption animation meets the notification area.
#include "tray/systemtray.h"
#include "tray/trayblink.h"
#include "tray/traytarget.h"

#include <QPixmap>
#include <QTest>

namespace {

QIcon Filled(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

class TestTrayBlink : public QObject
{
    Q_OBJECT
private slots:
    void alternatesAndEnds();
    void elapsedWholeSeconds_data();
    void elapsedWholeSeconds();
    void restartCountsFromTheRestart();
    void nothingToShow();
    void trayShowsWhatTheBlinkSays();
    void targetRect_data();
    void targetRect();
    void captionFrameTravels();
};

void TestTrayBlink::alternatesAndEnds()
{
    CTrayBlink blink;
    QVERIFY(blink.Start(2, 1000, 1));
    QVERIFY(blink.IsRunning());
    QCOMPARE(blink.FrameIndex(), 0);
    QList<int> shown;
    for (int i = 0; i < 5; ++i)
        shown.append(blink.Tick(1000 + i / 3));
    QCOMPARE(shown, (QList<int>{1, 0, 1, 0, 1}));
    // Two seconds of the clock on, the resting picture goes back.
    QCOMPARE(blink.Tick(1002), -1);
    QVERIFY(!blink.IsRunning());
    // Ticks that were already queued change nothing.
    QCOMPARE(blink.Tick(1002), -1);
}

void TestTrayBlink::elapsedWholeSeconds_data()
{
    QTest::addColumn<unsigned>("period");
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<bool>("running");
    QTest::addRow("1 s, same second") << 1u << 0 << true;
    QTest::addRow("1 s, next second") << 1u << 1 << true;
    QTest::addRow("1 s, two seconds on") << 1u << 2 << false;
    QTest::addRow("3 s, three seconds on") << 3u << 3 << true;
    QTest::addRow("3 s, four seconds on") << 3u << 4 << false;
    QTest::addRow("without end") << 0u << 100000 << true;
}

void TestTrayBlink::elapsedWholeSeconds()
{
    QFETCH(unsigned, period);
    QFETCH(int, secondsLater);
    QFETCH(bool, running);
    CTrayBlink blink;
    QVERIFY(blink.Start(2, 1000, period));
    QCOMPARE(blink.Tick(1000 + secondsLater), running ? 1 : -1);
    QCOMPARE(blink.IsRunning(), running);
}

void TestTrayBlink::restartCountsFromTheRestart()
{
    CTrayBlink blink;
    QVERIFY(blink.Start(2, 1000, 1));
    QCOMPARE(blink.Tick(1000), 1);
    QVERIFY(blink.Start(2, 1001, 1));
    QCOMPARE(blink.FrameIndex(), 0);
    QCOMPARE(blink.Tick(1001), 1);
    // Two seconds after the first start it still runs; two after the second
    // it ends.
    QCOMPARE(blink.Tick(1002), 0);
    QCOMPARE(blink.Tick(1003), -1);
}

void TestTrayBlink::nothingToShow()
{
    CTrayBlink blink;
    QVERIFY(!blink.Start(0, 1000, 1));
    QVERIFY(!blink.IsRunning());
    QCOMPARE(blink.Tick(1000), -1);

    CSystemTray tray;
    tray.Create(QStringLiteral("Lumvue"), Filled(Qt::gray));
    QVERIFY(!tray.StartAnimation(100, 1));
    QVERIFY(!tray.IsAnimating());
    QVERIFY(!tray.EndAnimation());
}

// A second start while the icon blinks puts the resting picture back first
// and starts over; the end puts it back too, whatever was shown last.
void TestTrayBlink::trayShowsWhatTheBlinkSays()
{
    const QIcon grey = Filled(Qt::gray);
    const QIcon yellow = Filled(Qt::yellow);
    CSystemTray tray;
    tray.Create(QStringLiteral("Lumvue"), grey);
    QCOMPARE(tray.TrayIcon()->toolTip(), QStringLiteral("Lumvue"));
    QVERIFY(tray.SetAnimationIcons({grey, yellow}));
    QCOMPARE(tray.CurrentIcon().cacheKey(), grey.cacheKey());

    QVERIFY(tray.StartAnimation(100, 1));
    QVERIFY(tray.NextAnimationFrame());
    QCOMPARE(tray.CurrentIcon().cacheKey(), yellow.cacheKey());
    QVERIFY(tray.StartAnimation(100, 1));
    QCOMPARE(tray.CurrentIcon().cacheKey(), grey.cacheKey());
    QVERIFY(tray.NextAnimationFrame());
    QCOMPARE(tray.CurrentIcon().cacheKey(), yellow.cacheKey());

    // The timer ends it by itself, on the resting picture.
    QTRY_VERIFY_WITH_TIMEOUT(!tray.IsAnimating(), 4000);
    QCOMPARE(tray.CurrentIcon().cacheKey(), grey.cacheKey());
    QVERIFY(!tray.EndAnimation());
}

void TestTrayBlink::targetRect_data()
{
    QTest::addColumn<QRect>("icon");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    const QRect icon(1200, 1000, 22, 22);
    const QRect area(1100, 996, 120, 28);
    QTest::addRow("icon geometry") << icon << area << icon;
    QTest::addRow("notification area window") << QRect() << area << area;
    QTest::addRow("empty icon geometry") << QRect(5, 5, 0, 0) << area << area;
    QTest::addRow("work-area corner") << QRect() << QRect() << QRect(1130, 970, 150, 30);
}

void TestTrayBlink::targetRect()
{
    QFETCH(QRect, icon);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    // The work area of a 1280 x 1024 screen with a 24-pixel panel at the bottom.
    QCOMPARE(ChooseTrayTargetRect(icon, area, QRect(0, 0, 1280, 1000)), expected);
}

void TestTrayBlink::captionFrameTravels()
{
    const QRect window(100, 100, 800, 600);
    const QRect tray(1200, 1000, 22, 22);
    QCOMPARE(CaptionFrameAt(window, tray, 0.0), window);
    QCOMPARE(CaptionFrameAt(window, tray, 1.0), tray);
    QCOMPARE(CaptionFrameAt(window, tray, 2.0), tray);
    const QRect half = CaptionFrameAt(window, tray, 0.5);
    QVERIFY(half.width() < window.width() && half.width() > tray.width());
    QVERIFY(half.left() > window.left() && half.left() < tray.left());
    QVERIFY(half.bottom() > window.bottom() && half.bottom() < tray.bottom());
}

QTEST_MAIN(TestTrayBlink)
#include "tst_trayblink.moc"
