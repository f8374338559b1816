// The tray icon in a real notification area (the window manager's tray on the
// test display): presence, the blinking pictures, and hiding a window into the
// notification area with the caption animation.
#include "trayprobe.h"

#include "res/icons.h"
#include "tray/captionanimation.h"
#include "tray/notificationarea.h"
#include "tray/systemtray.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTest>

using trayprobe::Picture;

namespace {

// Asks the X server for the window's attributes; an override-redirect window is one the window
// manager neither frames nor places. A failed reply counts as false, and std::free on a null reply
// does nothing.
bool IsOverrideRedirect(const QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    xcb_get_window_attributes_reply_t *attributes
        = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window->winId())), nullptr);
    const bool result = attributes && attributes->override_redirect;
    std::free(attributes);
    return result;
}

// Returns the first visible CCaptionAnimation among the top-level widgets, or nullptr; hidden ones
// are skipped so that a finished animation is not mistaken for a running one.
CCaptionAnimation *RunningCaptionAnimation()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *animation = qobject_cast<CCaptionAnimation *>(w); animation && animation->isVisible())
            return animation;
    return nullptr;
}

// A tray created the way the main frame creates it.
struct CTrayFixture
{
    CTrayFixture()
    {
        // The result is kept rather than checked here, so each test can verify it with QVERIFY.
        created = tray.Create(QStringLiteral("Lumvue"), LoadResIcon(128));
        // The first icon is the resting picture and the second the blinking one; PictureAt expects
        // grey for icon 128 and yellow for icon 140.
        tray.SetAnimationIcons({LoadResIcon(128), LoadResIcon(140)});
    }
    // Read anew on each call: the geometry stays empty until the notification area has embedded
    // and laid out the icon, which is why tests poll it.
    QRect Geometry() const { return tray.TrayIcon()->geometry(); }

    CSystemTray tray;
    bool created = false;
};

} // namespace

class TestSystemTrayX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void iconIsPresent();
    void blinksWhileDataComesAndStops();
    void targetFallsBackToNotificationArea();
    void hideAndRestoreWithCaptionAnimation();
};

void TestSystemTrayX11::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    // The window manager's tray may come up after the test starts, so availability is polled for
    // up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
}

void TestSystemTrayX11::iconIsPresent()
{
    CTrayFixture fixture;
    QVERIFY(fixture.created);
    QVERIFY(fixture.tray.IsTrayAvailable());
    QTRY_VERIFY(trayprobe::IsEmbedded());
    QTRY_VERIFY(!fixture.Geometry().isEmpty());
    QCOMPARE(fixture.tray.TrayIcon()->toolTip(), QStringLiteral("Lumvue"));
    QTRY_COMPARE(trayprobe::PictureAt(fixture.Geometry()), Picture::Grey);
    // With the icon embedded, the animation target is exactly the icon's own geometry.
    QCOMPARE(fixture.tray.FindTrayRect(), fixture.Geometry());

    QVERIFY(fixture.tray.DeleteIcon());
    QTRY_VERIFY(!trayprobe::IsEmbedded());
}

void TestSystemTrayX11::blinksWhileDataComesAndStops()
{
    CTrayFixture fixture;
    QVERIFY(fixture.created);
    QTRY_COMPARE(trayprobe::PictureAt(fixture.Geometry()), Picture::Grey);
    const QRect icon = fixture.Geometry();

    // New data every 300 ms for two seconds, as a growing file reports it.
    QSet<Picture> seen;
    QString sequence;
    QElapsedTimer sinceStart;
    QElapsedTimer sinceLast;
    sinceStart.start();
    // Restarting every 300 ms keeps the blink running, since each start counts its end from that
    // restart.
    while (sinceStart.elapsed() < 2000) {
        QVERIFY(fixture.tray.StartAnimation(100, 1));
        sinceLast.start();
        while (sinceLast.elapsed() < 300) {
            QTest::qWait(30);
            const Picture picture = trayprobe::PictureAt(icon);
            seen.insert(picture);
            // The first letter of each sample ('y', 'g' or 'n') builds a trace that is printed if
            // both pictures were not seen.
            sequence += QLatin1Char(trayprobe::Name(picture)[0]);
            QVERIFY(fixture.tray.IsAnimating());
        }
    }
    QVERIFY2(seen.contains(Picture::Yellow) && seen.contains(Picture::Grey), qPrintable(sequence));

    // The data stopped: the blinking ends by itself (when, in whole seconds of
    // the clock, is the state machine's rule) and the program's icon is back.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.tray.IsAnimating(), 4000);
    QTRY_COMPARE(trayprobe::PictureAt(icon), Picture::Grey);
    // A second look after 300 ms shows that no frame that was already queued brings the yellow
    // picture back.
    QTest::qWait(300);
    QCOMPARE(trayprobe::PictureAt(icon), Picture::Grey);
}

void TestSystemTrayX11::targetFallsBackToNotificationArea()
{
    // Another program's icon keeps the notification area occupied.
    QSystemTrayIcon other(LoadResIcon(140));
    other.show();
    CTrayFixture fixture;
    QTRY_VERIFY(!fixture.Geometry().isEmpty());
    QTRY_VERIFY(!other.geometry().isEmpty());
    // The area grows as the icons come in: wait for the layout to settle.
    QTRY_VERIFY2(FindNotificationAreaWindow().contains(fixture.Geometry().center())
            && FindNotificationAreaWindow().contains(other.geometry().center()),
        qPrintable(QStringLiteral("area %1,%2 %3x%4")
                       .arg(FindNotificationAreaWindow().x())
                       .arg(FindNotificationAreaWindow().y())
                       .arg(FindNotificationAreaWindow().width())
                       .arg(FindNotificationAreaWindow().height())));
    // Without our icon the notification area's window is the target.
    QVERIFY(fixture.tray.DeleteIcon());
    // Formats a rectangle for the failure message, so a mismatch shows all three rectangles.
    const auto show = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    // After DeleteIcon the target falls back to the notification area's window, which may still be
    // laying itself out again, hence the ten-second poll.
    QTRY_VERIFY2_WITH_TIMEOUT(fixture.tray.FindTrayRect() == FindNotificationAreaWindow(),
        qPrintable(show(fixture.tray.FindTrayRect()) + QStringLiteral(" / ") + show(FindNotificationAreaWindow())
            + QStringLiteral(" other ") + show(other.geometry())),
        10000);
    // The fallback rectangle is the whole area, so it still covers the other program's icon.
    QVERIFY(fixture.tray.FindTrayRect().contains(other.geometry().center()));
}

void TestSystemTrayX11::hideAndRestoreWithCaptionAnimation()
{
    CTrayFixture fixture;
    QTRY_VERIFY(!fixture.Geometry().isEmpty());
    QWidget window;
    window.setWindowTitle(QStringLiteral("Lumvue"));
    window.resize(520, 380);
    window.move(180, 130);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Waits until the window manager has framed the window, so frameBefore includes the title bar
    // and borders.
    QTRY_VERIFY(window.frameGeometry() != window.geometry());
    const QRect before = window.geometry();
    const QRect frameBefore = window.frameGeometry();

    fixture.tray.HideFrameToTray(&window, true);
    QVERIFY(!window.isVisible());
    CCaptionAnimation *toTray = RunningCaptionAnimation();
    QVERIFY(toTray);
    QVERIFY(IsOverrideRedirect(toTray));
    // The animation travels from the outer frame, not from the client area, to the icon.
    QCOMPARE(toTray->From(), frameBefore);
    QCOMPARE(toTray->To(), fixture.Geometry());
    QCOMPARE(toTray->accessibleName(), QStringLiteral("Lumvue"));
    // The QPointer turns null once the animation deletes itself, which must happen within two
    // seconds.
    QPointer<CCaptionAnimation> gone(toTray);
    QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), 2000);

    fixture.tray.RestoreFrameFromTray(&window, true);
    CCaptionAnimation *back = RunningCaptionAnimation();
    QVERIFY(back);
    // The way back is the reverse path: from the icon to the frame that was saved before hiding.
    QCOMPARE(back->From(), fixture.Geometry());
    QCOMPARE(back->To(), frameBefore);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The client geometry is compared after the restore, so a window that drifts by the width of
    // its frame would fail here.
    QTRY_COMPARE(window.geometry(), before);
    QTRY_VERIFY(QApplication::activeWindow() == &window);
}

// Creates the QApplication and runs the private slots in the order they are declared.
QTEST_MAIN(TestSystemTrayX11)
#include "tst_systemtray_x11.moc"
