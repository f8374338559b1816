// The favourites popup on a real X server with a window manager: it is shown
// without taking activation, closes once it lost the activation it had, and
// the list button toggles it. Clicks and keys go through the X server.
#include "favorites/dlgfavoritelist.h"
#include "favorites/favoritepopuphost.h"
#include "favorites/iconbutton.h"
#include "favorites/iconlistbox.h"
#include "platform/profile.h"
#include "platform/settings.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace {

// Runs xdotool synchronously and is true only for exit code 0; a failure to start gives a negative
// code, so the callers' QVERIFY fails.
bool Xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// A real click at the centre of widget.
bool ClickOn(QWidget *widget, QPoint local = QPoint(-1, -1))
{
    // Any negative x, including the default (-1, -1), selects the centre; the point is mapped to
    // screen coordinates because xdotool moves the real pointer on the X screen.
    if (local.x() < 0)
        local = widget->rect().center();
    const QPoint global = widget->mapToGlobal(local);
    return Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

// A main window with a favourites-list button on a tool bar and a text field.
struct HostWindow
{
    // Members are built in declaration order, so window exists before host gets its address; the
    // list action toggles the popup and reloads the favourites before each show, so the list
    // reflects the profile file at that moment.
    explicit HostWindow(CSettings *settings) : m_pSettings(settings), host(&window)
    {
        auto *bar = window.addToolBar(QStringLiteral("favorites"));
        list = bar->addAction(QStringLiteral("list"));
        anchor = bar->widgetForAction(list);
        edit = new QLineEdit(&window);
        window.setCentralWidget(edit);
        window.setGeometry(200, 150, 600, 400);
        QObject::connect(list, &QAction::triggered, &host, [this] {
            if (host.IsShown()) {
                host.Close();
                return;
            }
            m_pSettings->ReloadFavorites();
            host.Show(m_pSettings->Favorites(), m_pSettings, anchor);
        });
    }
    bool Start()
    {
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }
    CDlgFavoriteList *Popup() const { return host.Popup(); }
    // A click into the main window beside the popup.
    bool ClickElsewhere()
    {
        // The point 10 pixels in from the edit's bottom-right corner; if the popup covers it, the
        // method returns false instead of clicking, since the click would land in the popup.
        const QPoint local(edit->width() - 10, edit->height() - 10);
        if (Popup() && Popup()->frameGeometry().contains(edit->mapToGlobal(local)))
            return false;
        return ClickOn(edit, local);
    }

    CSettings *m_pSettings;
    QMainWindow window;
    CFavoritePopupHost host;
    QAction *list = nullptr;
    QWidget *anchor = nullptr;
    QLineEdit *edit = nullptr;
};

} // namespace

class TestFavoritePopupX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Only the xcb platform routes xdotool input to these windows; the three favourites are
        // added once and shared by every test, so a test that deletes one has to put it back.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        QVERIFY(m_dir.isValid());
        m_pProfile = std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("p.ini")));
        m_pSettings = std::make_unique<CSettings>(m_pProfile.get());
        for (const QString &name : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
            QVERIFY(m_pSettings->AddFavorite(name, CBytePath::FromText(QStringLiteral("/log/") + name)));
    }

    void shownWithoutActivation()
    {
        HostWindow w(m_pSettings.get());
        QVERIFY(w.Start());
        w.list->trigger();
        QVERIFY(w.Popup());
        QVERIFY(QTest::qWaitForWindowExposed(w.Popup()));
        // The popup sits under the anchor's bottom-left corner, and 300 ms later the main window
        // still holds activation.
        QCOMPARE(w.Popup()->pos(), w.anchor->mapToGlobal(QPoint(0, w.anchor->height())));
        QTest::qWait(300);
        QVERIFY(w.window.isActiveWindow());
        QVERIFY(!w.Popup()->isActiveWindow());

        // A click elsewhere before any click into the popup leaves it open.
        w.edit->setText(QStringLiteral("text"));
        w.edit->setCursorPosition(0);
        // The cursor was at 0; a click near the right end of the edit moves it past the four
        // characters, which shows that the click reached the main window.
        QVERIFY(w.ClickElsewhere());
        QTRY_COMPARE(w.edit->cursorPosition(), 4);
        QTest::qWait(300);
        QVERIFY(w.Popup() && w.Popup()->isVisible());
    }

    void closesWhenItLosesActivation()
    {
        HostWindow w(m_pSettings.get());
        QVERIFY(w.Start());
        w.list->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(w.Popup()));
        CIconListBox *list = w.Popup()->List();
        // Favourites are listed in byte order (one, three, two), so row 1 is three; a real pointer
        // click activates the popup.
        QVERIFY(ClickOn(list->viewport(), list->visualItemRect(list->item(1)).center()));
        QTRY_VERIFY(w.Popup()->isActiveWindow());
        QCOMPARE(list->currentRow(), 1);
        // Deleting keeps it open and active.
        QVERIFY(ClickOn(w.Popup()->DeleteButton()));
        QTRY_COMPARE(list->count(), 2);
        QTest::qWait(300);
        QVERIFY(w.Popup() && w.Popup()->isActiveWindow());

        QVERIFY(w.ClickElsewhere());
        QTRY_VERIFY(!w.Popup());
        // Row 1, three, was deleted above; adding it back restores the three favourites that the
        // later tests expect.
        QVERIFY(m_pSettings->AddFavorite(QStringLiteral("three"), CBytePath::FromBytes("/log/three")));
    }

    void escapeCloses()
    {
        HostWindow w(m_pSettings.get());
        QVERIFY(w.Start());
        w.list->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(w.Popup()));
        // The popup must be active, so that the Escape key sent through the X server reaches it.
        QVERIFY(ClickOn(w.Popup()->List()->viewport(), QPoint(5, 5)));
        QTRY_VERIFY(w.Popup()->isActiveWindow());
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY(!w.Popup());
        QTRY_VERIFY(w.window.isActiveWindow());
    }

    void listButtonCloses_data()
    {
        QTest::addColumn<bool>("clickedInto");
        QTest::addRow("not yet clicked into") << false;
        QTest::addRow("active") << true;
    }
    void listButtonCloses()
    {
        QFETCH(bool, clickedInto);
        HostWindow w(m_pSettings.get());
        QVERIFY(w.Start());
        QVERIFY(ClickOn(w.anchor));
        QTRY_VERIFY(w.Popup());
        QVERIFY(QTest::qWaitForWindowExposed(w.Popup()));
        if (clickedInto) {
            QVERIFY(ClickOn(w.Popup()->List()->viewport(), QPoint(5, 5)));
            QTRY_VERIFY(w.Popup()->isActiveWindow());
        }
        // Counting the triggers shows that the second click on the button reached the action
        // exactly once.
        QSignalSpy triggered(w.list, &QAction::triggered);
        QVERIFY(ClickOn(w.anchor));
        QTRY_COMPARE(triggered.size(), 1);
        QTRY_VERIFY(!w.Popup());
        // It does not come back: the click closed it and nothing else.
        QTest::qWait(600);
        QVERIFY(!w.Popup());
        // The next click opens it again.
        QVERIFY(ClickOn(w.anchor));
        QTRY_VERIFY(w.Popup());
    }

    void staysOnScreenNearTheEdge()
    {
        HostWindow w(m_pSettings.get());
        const QRect screen = w.window.screen()->availableGeometry();
        // Places the 100 x 80 window 120 pixels from the bottom-right of the usable screen area,
        // so a popup placed under the button would run past the edge; the check waits because the
        // window manager may still move the frame.
        w.window.setGeometry(screen.right() - 120, screen.bottom() - 120, 100, 80);
        QVERIFY(w.Start());
        w.list->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(w.Popup()));
        QTRY_VERIFY(screen.contains(w.Popup()->frameGeometry()));
        QVERIFY(!w.Popup()->isActiveWindow());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CProfile> m_pProfile;
    std::unique_ptr<CSettings> m_pSettings;
};

QTEST_MAIN(TestFavoritePopupX11)
#include "tst_favoritepopup_x11.moc"
