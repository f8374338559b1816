// The main window when there is no notification area: hiding into one is
// offered only while one is there, and a window hidden in a notification
// area that goes away comes back. Runs on an X server of its own.
#include "framefixture.h"
#include "privatedisplay.h"
#include "trayprobe.h"

#include "tray/systemtray.h"

#include <QAction>
#include <QtTest>

class TestTrayFramelessX11 : public QObject
{
    Q_OBJECT
private slots:
    void hideNeedsANotificationArea();
};

void TestTrayFramelessX11::hideNeedsANotificationArea()
{
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    CFrameFixture fixture;
    CMainFrame *frame = fixture.Start().MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    CSystemTray *tray = frame->TrayIcon();
    QVERIFY(tray);
    QVERIFY(!tray->IsTrayAvailable());
    QAction *moveToTray = frame->CommandAction(ID_MOVE_TO_TRAY);
    QVERIFY(moveToTray);
    QVERIFY(!moveToTray->isEnabled());
    // Even when triggered, the window stays where it can be reached.
    moveToTray->trigger();
    QVERIFY(frame->isVisible());
    QVERIFY(!frame->IsInTray());

    // A notification area appears: the icon goes in and hiding is offered.
    CTrayHost host;
    QVERIFY(host.Start());
    QTRY_VERIFY_WITH_TIMEOUT(tray->IsTrayAvailable(), 5000);
    QTRY_VERIFY(trayprobe::IsEmbedded());
    QTRY_VERIFY(moveToTray->isEnabled());
    moveToTray->trigger();
    QVERIFY(frame->IsInTray());
    QTRY_VERIFY(!frame->isVisible());
    QVERIFY(!moveToTray->isEnabled());

    // The notification area goes away with the window in it: the window
    // comes back, and hiding is no longer offered.
    host.Stop();
    QTRY_VERIFY_WITH_TIMEOUT(frame->isVisible(), 5000);
    QVERIFY(!frame->IsInTray());
    QTRY_VERIFY(!moveToTray->isEnabled());
    fixture.Quit();
}

LUMVUE_PRIVATE_DISPLAY_TEST_MAIN(TestTrayFramelessX11)
#include "tst_trayframeless_x11.moc"
