// The tray icon of the running program on a real X display with the window
// manager's tray: it blinks while followed files grow, the main window hides
// into it and comes back with one click, and following goes on meanwhile.
#include "framefixture.h"
#include "trayprobe.h"

#include "displaytext.h"
#include "tailview/kavrixview.h"
#include "favorites/dlgfavoritelist.h"
#include "tray/systemtray.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSet>
#include <QtTest>

using trayprobe::Picture;

namespace {

// A real mouse click on the screen, through the X server.
bool ClickAt(const QPoint &point, int button = 1)
{
    return QProcess::execute(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                   QStringLiteral("click"), QString::number(button)})
        == 0;
}

// The X server's view of the window: mapped or not.
bool IsMapped(const QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    xcb_get_window_attributes_reply_t *attributes
        = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window->winId())), nullptr);
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    return mapped;
}

} // namespace

class TestTrayFrameX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void blinksWhileFileGrows();
    void hideToTrayAndRestore();

private:
    CMainFrame *StartWith(const QStringList &paths)
    {
        // The shortest poll interval, so data arrives several times a second.
        m_fixture->Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 500);
        CMainFrame *frame = m_fixture->Start(paths).MainFrame();
        return frame;
    }

    std::unique_ptr<CFrameFixture> m_fixture;
};

void TestTrayFrameX11::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
}

void TestTrayFrameX11::init()
{
    m_fixture = std::make_unique<CFrameFixture>();
}

void TestTrayFrameX11::cleanup()
{
    m_fixture->Quit();
    m_fixture.reset();
}

void TestTrayFrameX11::blinksWhileFileGrows()
{
    const QString path = m_fixture->MakeFile(QStringLiteral("grow.log"), "start\n");
    CMainFrame *frame = StartWith({path});
    CSystemTray *tray = frame->TrayIcon();
    QVERIFY(tray);
    QCOMPARE(tray->TrayIcon()->toolTip(), QStringLiteral("Lumvue"));
    QTRY_VERIFY(trayprobe::IsEmbedded());
    // The first read of the file counts as new data too.
    QTRY_VERIFY_WITH_TIMEOUT(!tray->IsAnimating(), 4000);
    QTRY_COMPARE(trayprobe::PictureAt(tray->TrayIcon()->geometry()), Picture::Grey);

    // The file grows for three seconds.
    QSet<Picture> seen;
    QElapsedTimer growing;
    growing.start();
    int line = 0;
    while (growing.elapsed() < 3000) {
        QVERIFY(Append(path, QByteArray("line ") + QByteArray::number(++line) + '\n'));
        for (int i = 0; i < 6; ++i) {
            QTest::qWait(30);
            seen.insert(trayprobe::PictureAt(tray->TrayIcon()->geometry()));
        }
    }
    QVERIFY(seen.contains(Picture::Yellow));
    QVERIFY(seen.contains(Picture::Grey));

    // It stops growing: the last data shows, then the blinking ends by itself
    // on the program's icon.
    const QString lastSize = QStringLiteral("%1 bytes").arg(QFileInfo(path).size());
    QTRY_COMPARE(frame->FileInfoText(), lastSize);
    QTRY_VERIFY_WITH_TIMEOUT(!tray->IsAnimating(), 4000);
    QTRY_COMPARE(trayprobe::PictureAt(tray->TrayIcon()->geometry()), Picture::Grey);
}

void TestTrayFrameX11::hideToTrayAndRestore()
{
    const QString path = m_fixture->MakeFile(QStringLiteral("hidden.log"), "before\n");
    CMainFrame *frame = StartWith({path});
    CKavrixView *view = ViewOf(frame, path);
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowActive(frame));
    frame->move(150, 110);
    frame->resize(720, 520);
    QTRY_COMPARE(frame->pos(), QPoint(150, 110));
    QTRY_COMPARE(frame->size(), QSize(720, 520));
    const QRect geometry = frame->geometry();
    CSystemTray *tray = frame->TrayIcon();
    QTRY_VERIFY(trayprobe::IsEmbedded());
    QTRY_VERIFY(!tray->TrayIcon()->geometry().isEmpty());

    QAction *moveToTray = frame->CommandAction(ID_MOVE_TO_TRAY);
    QVERIFY(moveToTray);
    QVERIFY(moveToTray->isEnabled());
    // The favourites list and a menu are open: they go with the window.
    frame->CommandAction(ID_FAVORITE_LIST)->trigger();
    QVERIFY(frame->FavoritePopup());
    QVERIFY(QTest::qWaitForWindowExposed(frame->FavoritePopup()));
    QMenu *menu = frame->menuBar()->actions().constFirst()->menu();
    menu->popup(frame->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(menu->isVisible());
    moveToTray->trigger();
    QVERIFY(frame->IsInTray());
    QVERIFY(!frame->FavoritePopup());
    QVERIFY(!menu->isVisible());
    QTRY_VERIFY(!frame->isVisible());
    QTRY_VERIFY(!IsMapped(frame));
    // Nothing of the program is left on the desktop but its icon.
    const auto shown = [] {
        QStringList names;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && !window->inherits("QSystemTrayIconSys"))
                names.append(QString::fromLatin1(window->metaObject()->className()));
        return names;
    };
    QTRY_VERIFY2(shown().isEmpty(), qPrintable(shown().join(QLatin1Char(','))));
    // A click anywhere but with the left button brings nothing back.
    const QPoint icon = tray->TrayIcon()->geometry().center();
    QVERIFY(ClickAt(icon, 3));
    QVERIFY(ClickAt(icon, 2));
    QTest::qWait(300);
    QVERIFY(frame->IsInTray());
    QVERIFY(!frame->isVisible());

    // Following goes on while hidden, and new data makes the icon blink.
    QByteArray written;
    for (int i = 1; i <= 40; ++i)
        written += "while hidden " + QByteArray::number(i) + '\n';
    QVERIFY(Append(path, written.left(200)));
    QTRY_VERIFY(tray->IsAnimating());
    QVERIFY(Append(path, written.mid(200)));
    QTRY_COMPARE(frame->FileInfoText(), QStringLiteral("%1 bytes").arg(QFileInfo(path).size()));

    // One left click on the icon: the window is back where it was, active.
    QVERIFY(ClickAt(tray->TrayIcon()->geometry().center()));
    QTRY_VERIFY(frame->isVisible());
    QVERIFY(!frame->IsInTray());
    QVERIFY(QTest::qWaitForWindowActive(frame));
    QTRY_COMPARE(frame->geometry(), geometry);
    QTRY_COMPARE(QApplication::activeWindow(), frame);
    // Every line written while hidden is on the display.
    QTRY_COMPARE(DisplayText(view->GetEditCtrl()), "before\n" + written);

    // A second click while the window is shown changes nothing.
    QVERIFY(ClickAt(tray->TrayIcon()->geometry().center()));
    QTest::qWait(300);
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->geometry(), geometry);
}

QTEST_MAIN(TestTrayFrameX11)
#include "tst_trayframe_x11.moc"
