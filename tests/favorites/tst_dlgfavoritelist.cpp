// The favourites popup offscreen: what it lists, opening, deleting, closing
// requests and where it goes. Activation rules: tst_favoritepopup_x11.
#include "favorites/dlgfavoritelist.h"
#include "favorites/iconbutton.h"
#include "favorites/iconlistbox.h"
#include "platform/profile.h"
#include "platform/settings.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Gives the item texts in row order, as the list shows them.
QStringList Rows(const CIconListBox *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->ItemText(i);
    return rows;
}

// Gives the first argument of each openFavorite emission, in the order the signals were sent.
QStringList Opened(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &args : spy)
        names << args.at(0).toString();
    return names;
}

} // namespace

class TestDlgFavoriteList : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_pSettings.reset();
        m_pProfile = std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("p%1.ini").arg(++m_nFile)));
        m_pSettings = std::make_unique<CSettings>(m_pProfile.get());
        // The names are added out of order, so the contents test can show that the popup sorts
        // them itself.
        for (const QString &name : {QStringLiteral("web"), QStringLiteral("Server"), QStringLiteral("서버"),
                                    QStringLiteral("db"), QStringLiteral("Apple")})
            QVERIFY(m_pSettings->AddFavorite(name, CBytePath::FromText(QStringLiteral("/log/") + name)));
        // m_map is the snapshot every popup in a test is built from.
        m_map = m_pSettings->Favorites();

        m_pOwner = std::make_unique<QWidget>();
        // The owner is shown and exposed before any test runs, so mapToGlobal on the anchor gives
        // real screen positions for placement.
        m_pOwner->setGeometry(100, 100, 400, 300);
        m_pAnchor = new QToolButton(m_pOwner.get());
        m_pAnchor->setGeometry(20, 10, 23, 22);
        m_pOwner->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pOwner.get()));
    }
    void cleanup()
    {
        // The anchor is a child of the owner and is deleted with it. Popups are locals, destroyed
        // when each test function returns.
        m_pOwner.reset();
    }

    void contents()
    {
        CDlgFavoriteList popup(m_map, m_pSettings.get(), m_pAnchor, m_pOwner.get());
        // The rows follow code-point order, with capitals before small letters and Hangul last,
        // rather than the order they were added.
        QCOMPARE(Rows(popup.List()), (QStringList{QStringLiteral("Apple"), QStringLiteral("Server"), QStringLiteral("db"),
                                                  QStringLiteral("web"), QStringLiteral("서버")}));
        for (int i = 0; i < popup.List()->count(); ++i)
            QCOMPARE(popup.List()->ItemRecord(i)->nImage, 0);
        // The image list holds one 20×20 picture, and every row uses image 0.
        QCOMPARE(popup.Images().ImageSize(), QSize(20, 20));
        QCOMPARE(popup.Images().ImageCount(), 1);
        QVERIFY(!popup.Images().Image(0).isNull());
        QCOMPARE(popup.OpenButton()->PictureSize(), QSize(16, 15));
        QCOMPARE(popup.DeleteButton()->PictureSize(), QSize(15, 15));
        QCOMPARE(popup.List()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(popup.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(popup.testAttribute(Qt::WA_ShowWithoutActivating));
        // The buttons have no text: names and tool tips say what they do.
        for (auto [button, name] : {std::pair{popup.OpenButton(), QStringLiteral("열기")},
                                    std::pair{popup.DeleteButton(), QStringLiteral("삭제")}}) {
            QCOMPARE(button->text(), QString());
            QCOMPARE(button->toolTip(), name);
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), name);
        }
        // Empty map, empty list.
        CDlgFavoriteList empty(FavoriteMap(), m_pSettings.get(), m_pAnchor, m_pOwner.get());
        QCOMPARE(empty.List()->count(), 0);
    }

    void openSelectedInListOrder_data()
    {
        // The "opened" column lists names in list order, not click order. For example, clicking
        // rows {4, 0, 2} opens rows 0, 2 and 4: Apple, db, 서버.
        QTest::addColumn<QList<int>>("clicked"); // rows Ctrl-clicked, in this order
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("opened");
        QTest::addRow("three with Enter") << QList<int>{4, 0, 2} << QStringLiteral("enter")
                                          << QStringList{QStringLiteral("Apple"), QStringLiteral("db"), QStringLiteral("서버")};
        QTest::addRow("two with the open button")
            << QList<int>{3, 1} << QStringLiteral("button") << QStringList{QStringLiteral("Server"), QStringLiteral("web")};
        QTest::addRow("nothing selected") << QList<int>{} << QStringLiteral("button") << QStringList{};
        QTest::addRow("double-click") << QList<int>{1} << QStringLiteral("double") << QStringList{QStringLiteral("Server")};
    }
    void openSelectedInListOrder()
    {
        QFETCH(QList<int>, clicked);
        QFETCH(QString, how);
        CDlgFavoriteList popup(m_map, m_pSettings.get(), m_pAnchor, m_pOwner.get());
        popup.ShowBelowAnchor();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        CIconListBox *list = popup.List();
        QSignalSpy opened(&popup, &CDlgFavoriteList::openFavorite);
        QSignalSpy closing(&popup, &CDlgFavoriteList::closeRequested);
        // Each open is handled before the next name is taken.
        QStringList seenClosing;
        // This runs on each openFavorite and records how many close requests had arrived so far.
        // Only "0" entries prove that no close request came in the middle of the opening.
        connect(&popup, &CDlgFavoriteList::openFavorite, this,
                [&](const QString &) { seenClosing << QString::number(closing.size()); });
        if (how == QLatin1String("double")) {
            // A plain click selects only the clicked row.
            list->item(3)->setSelected(true);
            const QPoint at = list->visualItemRect(list->item(clicked.first())).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            for (int row : clicked)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                  list->visualItemRect(list->item(row)).center());
            if (how == QLatin1String("enter"))
                QTest::keyClick(list, Qt::Key_Return);
            else
                QTest::mouseClick(popup.OpenButton(), Qt::LeftButton);
        }
        QTEST(Opened(opened), "opened");
        // The close request comes later, from the event loop.
        QCOMPARE(closing.size(), 0);
        // QTRY_COMPARE keeps running the event loop until the queued close request arrives, or
        // times out.
        QTRY_COMPARE(closing.size(), 1);
        // The list has one "0" per opened name. With nothing selected both sides are empty, yet a
        // close request is still expected.
        QCOMPARE(seenClosing, QStringList(opened.size(), QStringLiteral("0")));
    }

    void enterFromTheButtons()
    {
        CDlgFavoriteList popup(m_map, m_pSettings.get(), m_pAnchor, m_pOwner.get());
        // The popup is never shown. Enter while the delete button has focus still opens the
        // selected row (row 2, db) instead of deleting it.
        popup.List()->item(2)->setSelected(true);
        QSignalSpy opened(&popup, &CDlgFavoriteList::openFavorite);
        QTest::keyClick(popup.DeleteButton(), Qt::Key_Enter);
        QCOMPARE(Opened(opened), QStringList{QStringLiteral("db")});
    }

    void deleteTakesTheCaretItem_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("left");
        // Delete removes only the current row, whatever is selected. Caret 1 removes Server, caret
        // 4 with no selection removes 서버, and caret 2 outside the selection {0, 1} removes db.
        const QStringList all{QStringLiteral("Apple"), QStringLiteral("Server"), QStringLiteral("db"),
                              QStringLiteral("web"), QStringLiteral("서버")};
        QTest::addRow("several selected, caret on one of them")
            << QList<int>{0, 1, 3} << 1 << QStringList{all[0], all[2], all[3], all[4]};
        QTest::addRow("nothing selected") << QList<int>{} << 4 << all.mid(0, 4);
        QTest::addRow("caret outside the selection") << QList<int>{0, 1} << 2
                                                     << QStringList{all[0], all[1], all[3], all[4]};
    }
    void deleteTakesTheCaretItem()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, caret);
        QFETCH(QStringList, left);
        CDlgFavoriteList popup(m_map, m_pSettings.get(), m_pAnchor, m_pOwner.get());
        CIconListBox *list = popup.List();
        // NoUpdate moves the current row without touching the selection.
        list->setCurrentRow(caret, QItemSelectionModel::NoUpdate);
        for (int row : selected)
            list->item(row)->setSelected(true);
        QSignalSpy closing(&popup, &CDlgFavoriteList::closeRequested);
        QTest::mouseClick(popup.DeleteButton(), Qt::LeftButton);
        QCOMPARE(Rows(list), left);
        // Gone from the store at once; the popup stays.
        CProfile reread(m_pProfile->FileName());
        const FavoriteMap stored = CSettings(&reread).Favorites();
        QStringList storedNames;
        for (const auto &entry : stored)
            storedNames << entry.first;
        QCOMPARE(storedNames, left);
        // Waiting 20 ms gives any queued close request time to arrive before checking that none
        // came.
        QTest::qWait(20);
        QCOMPARE(closing.size(), 0);
    }

    void deleteThatFailsKeepsTheRow()
    {
        // The store went away behind the popup's back and cannot be written.
        CDlgFavoriteList popup(m_map, m_pSettings.get(), m_pAnchor, m_pOwner.get());
        // The file is removed and a directory is made at its path, so the next write fails. The
        // popup must keep all five rows.
        QVERIFY(QFile::remove(m_pProfile->FileName()));
        QVERIFY(QDir().mkpath(m_pProfile->FileName()));
        popup.List()->setCurrentRow(0);
        popup.OnDelete();
        QCOMPARE(popup.List()->count(), 5);

        CDlgFavoriteList empty(FavoriteMap(), m_pSettings.get(), m_pAnchor, m_pOwner.get());
        // With an empty list there is no current row, and OnDelete leaves the count at zero.
        empty.OnDelete(); // nothing to delete, nothing happens
        QCOMPARE(empty.List()->count(), 0);
    }

    void escapeAsksToClose()
    {
        CDlgFavoriteList popup(m_map, m_pSettings.get(), m_pAnchor, m_pOwner.get());
        popup.ShowBelowAnchor();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QSignalSpy closing(&popup, &CDlgFavoriteList::closeRequested);
        // Escape hides the popup at once, and the close request follows from the event loop. More
        // than one request is accepted.
        QTest::keyClick(popup.List(), Qt::Key_Escape);
        QVERIFY(!popup.isVisible());
        QTRY_VERIFY(closing.size() >= 1);
    }

    void deactivationTowardsTheListButtonWaitsForItsClick()
    {
        CDlgFavoriteList popup(m_map, m_pSettings.get(), m_pAnchor, m_pOwner.get());
        popup.ShowBelowAnchor();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // The activation changes are made through setActiveWindow, since the offscreen platform
        // has no window manager to make them.
        QApplication::setActiveWindow(&popup);
        QTRY_VERIFY(popup.isActiveWindow());
        QSignalSpy closing(&popup, &CDlgFavoriteList::closeRequested);
        // The press on the list button takes the activation away first...
        QTest::mousePress(m_pAnchor, Qt::LeftButton);
        QApplication::setActiveWindow(m_pOwner.get());
        QTRY_VERIFY(!popup.isActiveWindow());
        // The 50 ms wait gives a wrongly queued close request time to show up while the button is
        // still held.
        QTest::qWait(50);
        // ...and the popup leaves the closing to the button's command.
        QCOMPARE(closing.size(), 0);
        QTest::mouseRelease(m_pAnchor, Qt::LeftButton);
        QTRY_COMPARE(closing.size(), 1);

        // Elsewhere, losing the activation closes it at once.
        CDlgFavoriteList other(m_map, m_pSettings.get(), m_pAnchor, m_pOwner.get());
        other.ShowBelowAnchor();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY(other.isActiveWindow());
        QSignalSpy otherClosing(&other, &CDlgFavoriteList::closeRequested);
        QApplication::setActiveWindow(m_pOwner.get());
        QTRY_COMPARE(otherClosing.size(), 1);
    }

    void placedUnderTheButton()
    {
        CDlgFavoriteList popup(m_map, m_pSettings.get(), m_pAnchor, m_pOwner.get());
        popup.ShowBelowAnchor();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        // The popup's top-left corner sits at the anchor's bottom-left corner, in global
        // coordinates.
        QCOMPARE(popup.pos(), m_pAnchor->mapToGlobal(QPoint(0, m_pAnchor->height())));

        // Near the screen's bottom-right corner it stays on the screen.
        const QRect screen = m_pOwner->screen()->availableGeometry();
        // The owner is moved to leave only 30 pixels before the bottom-right corner. QTRY waits
        // because the move can take effect later.
        m_pOwner->move(screen.right() - 30, screen.bottom() - 30);
        QTRY_COMPARE(m_pOwner->pos(), QPoint(screen.right() - 30, screen.bottom() - 30));
        CDlgFavoriteList edge(m_map, m_pSettings.get(), m_pAnchor, m_pOwner.get());
        edge.ShowBelowAnchor();
        QVERIFY(screen.contains(edge.geometry()));
        // With no room below, the popup goes above the anchor, with its bottom edge one pixel
        // above the anchor's top.
        QCOMPARE(edge.geometry().bottom(), m_pAnchor->mapToGlobal(QPoint(0, 0)).y() - 1);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CProfile> m_pProfile;
    std::unique_ptr<CSettings> m_pSettings;
    FavoriteMap m_map;
    std::unique_ptr<QWidget> m_pOwner;
    // The anchor is owned by m_pOwner as its child, and this pointer only refers to it.
    QToolButton *m_pAnchor = nullptr;
    int m_nFile = 0;
};

QTEST_MAIN(TestDlgFavoriteList)
#include "tst_dlgfavoritelist.moc"
