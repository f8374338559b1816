// The main window hidden into the notification area and brought back, again
// and again, under openbox (trayer as the notification area): it comes back
// where it was, at its size and maximised or not, when the user moved it with
// the window manager, where the stored placement put it, and with part of it
// off the screen; Qt's idea of its frame stays right, so that the placement
// stored at the end puts it there again at the next start. Runs on an X
// server of its own, 1600 x 1000.
#include "framefixture.h"
#include "privatedisplay.h"
#include "trayprobe.h"

#include "tray/systemtray.h"

#include <QAction>
#include <QProcess>
#include <QtTest>

namespace {

bool Xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

QStringList Point(const QPoint &p)
{
    return {QString::number(p.x()), QString::number(p.y())};
}

// Drags the window by its title bar by offset, as a user moves it: press,
// a few steps, release.
bool DragTitleBy(const QWidget *window, const QPoint &offset)
{
    const QRect frame = window->frameGeometry();
    const QPoint grip(frame.left() + 60, (frame.top() + window->geometry().top()) / 2);
    QStringList args = QStringList{QStringLiteral("mousemove")} + Point(grip);
    args << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int step = 1; step <= 4; ++step)
        args << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
             << Point(grip + offset * step / 4);
    args << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mouseup") << QStringLiteral("1");
    return Xdotool(args);
}

// Where the X server has the window's client area, in root coordinates.
QRect ServerGeometry(const QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const auto id = xcb_window_t(window->winId());
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    if (!geometry)
        return QRect();
    xcb_translate_coordinates_reply_t *origin
        = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr);
    QRect rect;
    if (origin)
        rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(origin);
    std::free(geometry);
    return rect;
}

// The window manager has let go of the window: it is no longer inside a frame.
bool Unframed(const QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(window->winId())), nullptr);
    const bool unframed = tree && tree->parent == tree->root;
    std::free(tree);
    return unframed;
}

} // namespace

class TestTrayPlacementX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void comesBackWhereItWas_data();
    void comesBackWhereItWas();

private:
    CWindowManager m_windowManager;
    CTrayHost m_trayHost;
};

void TestTrayPlacementX11::initTestCase()
{
    QVERIFY(m_windowManager.Start());
    QVERIFY(m_trayHost.Start());
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
}

void TestTrayPlacementX11::comesBackWhereItWas_data()
{
    // The stored placement (empty: none), where the user then drags the
    // window by its title bar (none: not at all), and whether the user then
    // maximises it with a double-click on the title bar.
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<bool>("maximise");
    QTest::addRow("moved by the window manager") << QRect() << QPoint(210, 140) << false;
    QTest::addRow("placed by the stored placement") << QRect(210, 140, 600, 420) << QPoint() << false;
    QTest::addRow("stored, then moved") << QRect(210, 140, 600, 420) << QPoint(300, 200) << false;
    QTest::addRow("partly off the screen") << QRect(300, 250, 600, 420) << QPoint(1300, 800) << false;
    QTest::addRow("maximised") << QRect(210, 140, 600, 420) << QPoint() << true;
}

void TestTrayPlacementX11::comesBackWhereItWas()
{
    QFETCH(QRect, stored);
    QFETCH(QPoint, target);
    QFETCH(bool, maximise);
    CFrameFixture fixture;
    if (!stored.isNull()) {
        const QString section = QStringLiteral("윈도우");
        fixture.Store(section, QStringLiteral("LEFT"), stored.left());
        fixture.Store(section, QStringLiteral("TOP"), stored.top());
        fixture.Store(section, QStringLiteral("RIGHT"), stored.left() + stored.width());
        fixture.Store(section, QStringLiteral("BOTTOM"), stored.top() + stored.height());
    }
    fixture.Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 10000);
    CMainFrame *frame = fixture.Start({fixture.MakeFile(QStringLiteral("a.log"), "a\n")}).MainFrame();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    if (!stored.isNull())
        QTRY_COMPARE(frame->pos(), stored.topLeft());
    if (!target.isNull()) {
        QVERIFY(DragTitleBy(frame, target - frame->pos()));
        QTRY_COMPARE(frame->pos(), target);
    }
    if (maximise) {
        const QRect frameRect = frame->frameGeometry();
        const QPoint title(frameRect.left() + 60, (frameRect.top() + frame->geometry().top()) / 2);
        QVERIFY(Xdotool(QStringList{QStringLiteral("mousemove")} + Point(title)
                        + QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                            QStringLiteral("1")}));
        QTRY_VERIFY(frame->isMaximized());
    }
    QTRY_COMPARE(ServerGeometry(frame), frame->geometry());
    const QRect before = frame->geometry();
    const QRect frameBefore = frame->frameGeometry();

    CSystemTray *tray = frame->TrayIcon();
    QTRY_VERIFY(trayprobe::IsEmbedded());
    QTRY_VERIFY(!tray->TrayIcon()->geometry().isEmpty());
    // Again and again: a window that walks does so a little each time.
    for (int round = 0; round < 4; ++round) {
        frame->CommandAction(ID_MOVE_TO_TRAY)->trigger();
        QVERIFY(frame->IsInTray());
        QTRY_VERIFY(!frame->isVisible());
        // As when the user comes back later: the window manager is done with it.
        QTRY_VERIFY(Unframed(frame));

        // Each click goes to another spot of the icon than the one before: two
        // at one spot in quick succession would be a double-click.
        static int clicks = 0;
        const QPoint icon = tray->TrayIcon()->geometry().center() + QPoint(6 * (clicks++ % 3 - 1), 0);
        QVERIFY(Xdotool(QStringList{QStringLiteral("mousemove")} + Point(icon)
                        + QStringList{QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(frame->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(frame));
        // Where Qt has it and where the X server has it.
        QTRY_COMPARE(frame->geometry(), before);
        QTRY_COMPARE(ServerGeometry(frame), before);
        QCOMPARE(frame->isMaximized(), maximise);
        if (maximise)
            continue;
        // Qt's idea of the frame too, which the stored placement is taken from.
        // (A maximised window's frame is the window manager's: Qt learns its
        // edges late.)
        QTRY_COMPARE(frame->frameGeometry(), frameBefore);
    }
    if (maximise)
        return fixture.Quit();

    // Ended while in the notification area (the session ends): the next start
    // puts the window where it was.
    frame->CommandAction(ID_MOVE_TO_TRAY)->trigger();
    QTRY_VERIFY(!frame->isVisible());
    fixture.Quit();
    const QString section = QStringLiteral("윈도우");
    QCOMPARE(QPoint(fixture.Stored(section, QStringLiteral("LEFT")), fixture.Stored(section, QStringLiteral("TOP"))),
        frameBefore.topLeft());
    frame = fixture.Start().MainFrame();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    QTRY_COMPARE(ServerGeometry(frame), before);
    QTRY_COMPARE(frame->frameGeometry(), frameBefore);
    fixture.Quit();
}

int main(int argc, char **argv)
{
    CPrivateDisplay display;
    if (!display.Start("1600x1000x24"))
        return 1;
    QApplication app(argc, argv);
    TestTrayPlacementX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_trayplacement_x11.moc"
