// The favourites-list button of the running program on a real X display with
// a window manager: after its popup closes, by whichever way, the button is
// drawn as it was before the popup opened. Clicks and keys go through the X
// server, as a user's do.
#include "framefixture.h"

#include "favorites/dlgfavoritelist.h"
#include "favorites/iconlistbox.h"
#include "platform/settings.h"

#include <QAction>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

bool Xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

bool MoveTo(const QPoint &global)
{
    return Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// A real click (or double-click) at local in widget, its centre by default,
// held down for a moment as a hand does.
bool ClickOn(const QWidget *widget, QPoint local = QPoint(-1, -1), int clicks = 1)
{
    if (local.x() < 0)
        local = widget->rect().center();
    const QPoint global = widget->mapToGlobal(local);
    QStringList args{QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
    if (clicks > 1)
        args << QStringLiteral("click") << QStringLiteral("--repeat") << QString::number(clicks) << QStringLiteral("1");
    else
        args << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mousedown") << QStringLiteral("1")
             << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
    return Xdotool(args);
}

} // namespace

class TestFavoriteButtonX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void drawnAsBeforeAfterPopupCloses_data();
    void drawnAsBeforeAfterPopupCloses();

private:
    // A point in the document area, away from the tool bar and the popup.
    QPoint RestingPoint() const
    {
        QWidget *area = m_frame->centralWidget();
        return area->mapToGlobal(QPoint(area->width() - 20, area->height() - 20));
    }
    // What the screen shows of the button.
    QImage Picture() const
    {
        const QPoint origin = m_button->mapToGlobal(QPoint(0, 0));
        return m_button->screen()
            ->grabWindow(0, origin.x(), origin.y(), m_button->width(), m_button->height())
            .toImage();
    }

    std::unique_ptr<CFrameFixture> m_fixture;
    CMainFrame *m_frame = nullptr;
    QToolButton *m_button = nullptr;
    QString m_favoritePath;
};

void TestFavoriteButtonX11::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
}

void TestFavoriteButtonX11::init()
{
    m_fixture = std::make_unique<CFrameFixture>();
    m_favoritePath = m_fixture->MakeFile(QStringLiteral("fav.log"), "favourite\n");
    {
        CProfile profile(m_fixture->IniPath());
        CSettings settings(&profile);
        QVERIFY(settings.AddFavorite(QStringLiteral("fav"), CBytePath::FromText(m_favoritePath)));
        QVERIFY(settings.AddFavorite(QStringLiteral("other"), CBytePath::FromText(m_favoritePath)));
    }
    m_fixture->Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 10000);
    m_frame = m_fixture->Start().MainFrame();
    QVERIFY(QTest::qWaitForWindowActive(m_frame));
    QAction *list = m_frame->CommandAction(ID_FAVORITE_LIST);
    m_button = qobject_cast<QToolButton *>(m_frame->FavoritesBar()->widgetForAction(list));
    QVERIFY(m_button);
}

void TestFavoriteButtonX11::cleanup()
{
    m_fixture->Quit();
    m_fixture.reset();
    m_frame = nullptr;
    m_button = nullptr;
}

void TestFavoriteButtonX11::drawnAsBeforeAfterPopupCloses_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("clickedInto");
    QTest::addRow("click outside") << QStringLiteral("outside") << true;
    QTest::addRow("escape") << QStringLiteral("escape") << true;
    QTest::addRow("choosing a favourite") << QStringLiteral("choose") << true;
    QTest::addRow("star again, not clicked into") << QStringLiteral("star") << false;
    QTest::addRow("star again, clicked into") << QStringLiteral("star") << true;
}

void TestFavoriteButtonX11::drawnAsBeforeAfterPopupCloses()
{
    QFETCH(QString, way);
    QFETCH(bool, clickedInto);

    // The button as the screen shows it with the pointer elsewhere.
    QVERIFY(MoveTo(RestingPoint()));
    QTRY_VERIFY(!m_button->underMouse());
    m_button->repaint();
    const QImage resting = Picture();

    QVERIFY(ClickOn(m_button));
    QTRY_VERIFY(m_frame->FavoritePopup());
    CDlgFavoriteList *popup = m_frame->FavoritePopup();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QTRY_VERIFY(!m_button->isDown());
    CIconListBox *list = popup->List();
    if (clickedInto) {
        QVERIFY(ClickOn(list->viewport(), list->visualItemRect(list->item(0)).center()));
        QTRY_VERIFY(popup->isActiveWindow());
    }

    if (way == QLatin1String("outside")) {
        QVERIFY(ClickOn(m_frame->centralWidget(), m_frame->centralWidget()->mapFromGlobal(RestingPoint())));
    } else if (way == QLatin1String("escape")) {
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    } else if (way == QLatin1String("choose")) {
        QVERIFY(ClickOn(list->viewport(), list->visualItemRect(list->item(0)).center(), 2));
        QTRY_VERIFY(ViewOf(m_frame, m_favoritePath));
    } else {
        QVERIFY(ClickOn(m_button));
    }
    QTRY_VERIFY(!m_frame->FavoritePopup());
    QTRY_VERIFY(m_frame->isActiveWindow());
    QVERIFY(!m_button->isDown());

    // Once the pointer rests elsewhere, nothing is left of the popup on the
    // button: not pressed, not hovered, drawn as at the start.
    QVERIFY(MoveTo(RestingPoint()));
    QTRY_VERIFY(!m_button->underMouse());
    QVERIFY(!m_button->isDown());
    QTRY_COMPARE(Picture(), resting);
}

QTEST_MAIN(TestFavoriteButtonX11)
#include "tst_favoritebutton_x11.moc"
