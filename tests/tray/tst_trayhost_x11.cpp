// The tray icon when the notification area comes and goes: no notification
// area at start, one that appears later, and its host killed and restarted.
// Runs on an X server of its own with trayer as the host.
#include "privatedisplay.h"
#include "trayprobe.h"

#include "res/icons.h"
#include "tray/systemtray.h"

#include <QSignalSpy>
#include <QTest>

using trayprobe::Picture;

class TestTrayHostX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void iconFollowsTheHost();
};

void TestTrayHostX11::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
}

void TestTrayHostX11::iconFollowsTheHost()
{
    CSystemTray tray;
    QSignalSpy availability(&tray, &CSystemTray::trayAvailabilityChanged);
    QVERIFY(!tray.Create(QStringLiteral("Lumvue"), LoadResIcon(128)));
    QVERIFY(!tray.IsTrayAvailable());
    QVERIFY(!trayprobe::IsEmbedded());
    tray.SetAnimationIcons({LoadResIcon(128), LoadResIcon(140)});
    // With no notification area at all the animation goes to the corner of
    // the work area.
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(tray.FindTrayRect(), QRect(workArea.right() - 149, workArea.bottom() - 29, 150, 30));

    // A notification area appears: the icon goes into it.
    CTrayHost host;
    QVERIFY(host.Start());
    QVERIFY(availability.wait(5000));
    QCOMPARE(availability.last().first().toBool(), true);
    QVERIFY(tray.IsTrayAvailable());
    QTRY_VERIFY_WITH_TIMEOUT(trayprobe::IsEmbedded(), 5000);
    QTRY_COMPARE(trayprobe::PictureAt(tray.TrayIcon()->geometry()), Picture::Grey);

    // The host dies.
    host.Stop();
    QTRY_VERIFY_WITH_TIMEOUT(!tray.IsTrayAvailable(), 5000);
    QCOMPARE(availability.last().first().toBool(), false);
    QTRY_VERIFY(!trayprobe::IsEmbedded());

    // It is started again: the icon comes back by itself, with its tooltip,
    // and new data still makes it blink.
    QVERIFY(host.Start());
    QTRY_VERIFY_WITH_TIMEOUT(tray.IsTrayAvailable(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(trayprobe::IsEmbedded(), 5000);
    QTRY_COMPARE(trayprobe::PictureAt(tray.TrayIcon()->geometry()), Picture::Grey);
    QCOMPARE(tray.TrayIcon()->toolTip(), QStringLiteral("Lumvue"));
    QVERIFY(tray.StartAnimation(100, 1));
    QTRY_COMPARE(trayprobe::PictureAt(tray.TrayIcon()->geometry()), Picture::Yellow);
    QTRY_VERIFY_WITH_TIMEOUT(!tray.IsAnimating(), 3000);
    QTRY_COMPARE(trayprobe::PictureAt(tray.TrayIcon()->geometry()), Picture::Grey);
}

LUMVUE_PRIVATE_DISPLAY_TEST_MAIN(TestTrayHostX11)
#include "tst_trayhost_x11.moc"
