// The favourites in the main window: the add command, the list button's
// popup and the files it opens, with the program's own profile and opener.
#include "framefixture.h"
#include "modaldriver.h"

#include "favorites/dlgfavorite.h"
#include "favorites/dlgfavoritelist.h"
#include "favorites/iconlistbox.h"
#include "platform/settings.h"

#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>

namespace {

// Paths of the open documents, in the order they were opened.
QStringList OpenPaths(CKavrixApp &app)
{
    QStringList paths;
    for (const auto &docTemplate : app.GetDocTemplates())
        for (CDocument *doc : docTemplate->GetDocuments())
            paths << doc->GetPathName();
    return paths;
}

QStringList Rows(const CIconListBox *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->ItemText(i);
    return rows;
}

} // namespace

class TestFavoritesFrame : public QObject
{
    Q_OBJECT
private slots:
    void addCommand()
    {
        CFrameFixture fixture;
        CMainFrame *frame = fixture.Start().MainFrame();
        QAction *add = frame->CommandAction(ID_FAVORITE_ADD);
        QVERIFY(add->isEnabled());

        // No document: a message and no dialog.
        {
            CModalDriver driver;
            QString message;
            driver.When<QMessageBox>([&](QMessageBox *box) {
                message = box->text();
                box->accept();
            });
            add->trigger();
            QCOMPARE(message, QStringLiteral("열려있는 파일이 없습니다."));
            QCOMPARE(driver.Problems(), QStringList());
        }

        const QString path = fixture.MakeFile(QStringLiteral("app.log"), "line\n");
        QVERIFY(fixture.App().OpenDocumentFile(path));
        {
            CModalDriver driver;
            QString shownPath;
            driver.When<CDlgFavorite>([&](CDlgFavorite *dlg) {
                shownPath = dlg->PathEdit()->text();
                dlg->NameEdit()->setText(QStringLiteral("앱 로그"));
                dlg->AddButton()->click();
            });
            add->trigger();
            QCOMPARE(driver.Problems(), QStringList());
            QCOMPARE(shownPath, path);
        }
        // Stored at once, in the cache only once the list is opened.
        QCOMPARE(CProfile(fixture.IniPath()).GetProfileString(QStringLiteral("즐겨찾기"), QStringLiteral("앱 로그")), path);
        QVERIFY(frame->FavoriteCache().empty());
        frame->CommandAction(ID_FAVORITE_LIST)->trigger();
        QCOMPARE(frame->FavoriteCache().size(), size_t(1));
    }

    void listOpensFavoritesInListOrder()
    {
        CFrameFixture fixture;
        const QStringList files{fixture.MakeFile(QStringLiteral("a.log"), "a\n"),
                                fixture.MakeFile(QStringLiteral("b.log"), "b\n"),
                                fixture.MakeFile(QStringLiteral("c.log"), "c\n")};
        {
            CProfile profile(fixture.IniPath());
            CSettings settings(&profile);
            QVERIFY(settings.AddFavorite(QStringLiteral("zeta"), CBytePath::FromText(files[0])));
            QVERIFY(settings.AddFavorite(QStringLiteral("Alpha"), CBytePath::FromText(files[1])));
            QVERIFY(settings.AddFavorite(QStringLiteral("mid"), CBytePath::FromText(files[2])));
        }
        CMainFrame *frame = fixture.Start().MainFrame();
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QAction *list = frame->CommandAction(ID_FAVORITE_LIST);
        QWidget *button = frame->FavoritesBar()->widgetForAction(list);

        // The button toggles the popup, shown under its bottom-left corner.
        list->trigger();
        CDlgFavoriteList *popup = frame->FavoritePopup();
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(popup->pos(), button->mapToGlobal(QPoint(0, button->height())));
        QCOMPARE(Rows(popup->List()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("mid"), QStringLiteral("zeta")}));
        list->trigger();
        QVERIFY(!frame->FavoritePopup());

        // A favourite added while the list is shown (here by another run of
        // the program) comes with the next opening.
        list->trigger();
        {
            CProfile other(fixture.IniPath());
            QVERIFY(CSettings(&other).AddFavorite(QStringLiteral("new"), CBytePath::FromText(files[0])));
        }
        QCOMPARE(frame->FavoritePopup()->List()->count(), 3);
        list->trigger();
        list->trigger();
        QCOMPARE(frame->FavoritePopup()->List()->count(), 4);

        // Ctrl-click zeta, then Alpha; Enter opens both in list order and closes.
        popup = frame->FavoritePopup();
        CIconListBox *names = popup->List();
        for (int row : {3, 0})
            QTest::mouseClick(names->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              names->visualItemRect(names->item(row)).center());
        QTest::keyClick(names, Qt::Key_Return);
        QCOMPARE(OpenPaths(fixture.App()), (QStringList{files[1], files[0]}));
        QTRY_VERIFY(!frame->FavoritePopup());

        // Deleted in the popup: gone from the store and from the next list.
        list->trigger();
        popup = frame->FavoritePopup();
        popup->List()->setCurrentRow(1); // mid
        popup->OnDelete();
        QCOMPARE(Rows(popup->List()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("new"), QStringLiteral("zeta")}));
        QVERIFY(frame->FavoritePopup());
        list->trigger();
        list->trigger();
        QCOMPARE(Rows(frame->FavoritePopup()->List()),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("new"), QStringLiteral("zeta")}));
        fixture.Quit();
    }
};

QTEST_MAIN(TestFavoritesFrame)
#include "tst_favorites_frame.moc"
