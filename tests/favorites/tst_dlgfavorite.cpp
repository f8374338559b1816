// Adding a favourite: the add command's dialog and its messages.
#include "modaldriver.h"

#include "favorites/dlgfavorite.h"
#include "platform/pathname.h"
#include "platform/profile.h"
#include "platform/settings.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The path mixes Hangul with ASCII, so the tests check that text survives being shown in the
// dialog and then stored and read back unchanged.
const QString kPath = QStringLiteral("/var/log/서버/app.log");

// The favourites as a later run of the program reads them.
FavoriteMap Stored(const QString &path)
{
    // A fresh CProfile on the same file is used instead of the fixture's m_pSettings, so the
    // result reflects only what was written to the file.
    CProfile profile(path);
    return CSettings(&profile).Favorites();
}

// Types text into the focused widget of window, a key event per character.
void Type(QWidget *window, const QString &text)
{
    // Each character is sent as a single KeyPress, with key code 0 and the character as its text,
    // to window's current focus widget. The caller must make sure the intended field has focus
    // first.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(window->focusWidget(), &press);
    }
}

} // namespace

class TestDlgFavorite : public QObject
{
    Q_OBJECT
private slots:
    // Each test function gets its own file (p1.ini, p2.ini, and so on) in the shared directory, so
    // favourites never carry over between tests. The settings object is destroyed before the
    // profile it points at is replaced; only then is the new settings object made.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_pSettings.reset();
        m_pProfile = std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("p%1.ini").arg(++m_nFile)));
        m_pSettings = std::make_unique<CSettings>(m_pProfile.get());
    }

    void noOpenFileShowsAMessageOnly()
    {
        CModalDriver driver;
        QString message;
        driver.When<QMessageBox>([&](QMessageBox *box) {
            message = box->text() + QLatin1Char('|') + box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        // An empty CBytePath stands for "no open file". The call must return false after showing
        // only the message box, and the file must stay empty.
        QVERIFY(!AddFavoriteFromDialog(nullptr, m_pSettings.get(), CBytePath()));
        QCOMPARE(driver.Pending(), 0);
        QCOMPARE(driver.Problems(), QStringList());
        QCOMPARE(message, QStringLiteral("열려있는 파일이 없습니다.|Lumvue"));
        QVERIFY(Stored(m_pProfile->FileName()).empty());
    }

    // The user asked for the favourite to be kept: a store that cannot be
    // written says so, once, in a message box.
    void failedSaveIsShown()
    {
        // A directory at the ini file's own path makes every write to the store fail.
        QVERIFY(QDir().mkdir(m_pProfile->FileName()));
        CModalDriver driver;
        driver.When<CDlgFavorite>([&](CDlgFavorite *dlg) {
            Type(dlg, QStringLiteral("Server"));
            QTest::mouseClick(dlg->AddButton(), Qt::LeftButton);
        });
        QStringList messages;
        driver.When<QMessageBox>([&](QMessageBox *box) {
            messages << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // Not on standard error as well.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("settings")));
        // The call returns false even though the user pressed the add button, because the save did
        // not succeed.
        QVERIFY(!AddFavoriteFromDialog(nullptr, m_pSettings.get(), CBytePath::FromText(kPath)));
        QCOMPARE(driver.Problems(), QStringList());
        QCOMPARE(messages.size(), 1);
        // The message begins with a first line and the store's file name, and ends with a line
        // giving the reason.
        QVERIFY(messages[0].startsWith(QStringLiteral("설정을 저장하지 못했습니다.\n") + m_pProfile->FileName()));
        QVERIFY(messages[0].endsWith(QStringLiteral("설정 파일이나 그 폴더에 쓸 수 없습니다.")));
    }

    void dialogLayout()
    {
        CModalDriver driver;
        QStringList seen;
        driver.When<CDlgFavorite>([&](CDlgFavorite *dlg) {
            // QString::number on a bool gives "1" or "0", so the read-only and default-button
            // checks both expect "1".
            seen << dlg->windowTitle() << dlg->PathEdit()->text()
                 << QString::number(dlg->PathEdit()->isReadOnly()) << QString::number(dlg->AddButton()->isDefault());
            QStringList labels;
            for (QLabel *label : dlg->findChildren<QLabel *>())
                labels << label->text();
            seen << labels.join(QLatin1Char('|'));
            // The tab order from the name field on.
            QStringList order{dlg->focusWidget()->objectName()};
            // Four Tab presses from nameEdit visit addButton, cancelButton and pathEdit, then wrap
            // back to nameEdit.
            for (int i = 0; i < 4; ++i) {
                QTest::keyClick(dlg->focusWidget(), Qt::Key_Tab);
                order << dlg->focusWidget()->objectName();
            }
            seen << order.join(QLatin1Char(','));
            // Rejecting lets the call return. Its return value is not checked here.
            dlg->reject();
        });
        AddFavoriteFromDialog(nullptr, m_pSettings.get(), CBytePath::FromText(kPath));
        QCOMPARE(driver.Pending(), 0);
        QCOMPARE(seen, (QStringList{QStringLiteral("즐겨찾기 추가"), kPath, QStringLiteral("1"), QStringLiteral("1"),
                                    QStringLiteral("자주 사용하는 파일을 즐겨찾기에 추가합니다.|이름 :|경로 :"),
                                    QStringLiteral("nameEdit,addButton,cancelButton,pathEdit,nameEdit")}));
    }

    // A name whose bytes are not UTF-8 is shown with replacement characters
    // and stored with its bytes.
    void oddBytesShownReplacedStoredExact()
    {
        // The bytes 0xff and 0xfe are not valid UTF-8, so each one should appear as U+FFFD in the
        // path field. The stored entry must still hold the original bytes.
        const CBytePath path = CBytePath::FromBytes("/var/log/\xff\xfe.log");
        CModalDriver driver;
        QString shown;
        driver.When<CDlgFavorite>([&](CDlgFavorite *dlg) {
            shown = dlg->PathEdit()->text();
            Type(dlg, QStringLiteral("odd"));
            QTest::mouseClick(dlg->AddButton(), Qt::LeftButton);
        });
        QVERIFY(AddFavoriteFromDialog(nullptr, m_pSettings.get(), path));
        QCOMPARE(driver.Problems(), QStringList());
        QCOMPARE(shown, QStringLiteral("/var/log/\uFFFD\uFFFD.log"));
        const FavoriteMap map = Stored(m_pProfile->FileName());
        QCOMPARE(map.size(), size_t(1));
        QCOMPARE(map.begin()->second.Bytes(), QByteArray("/var/log/\xff\xfe.log"));
    }

    void endings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("stored");
        // Enter and the add button store the favourite, while cancel and Escape do not. A name
        // made of one blank still counts as a name.
        QTest::addRow("Enter") << QStringLiteral("Server") << QStringLiteral("enter") << true;
        QTest::addRow("the add button") << QStringLiteral("서버 로그") << QStringLiteral("add") << true;
        QTest::addRow("a name of one blank") << QStringLiteral(" ") << QStringLiteral("add") << true;
        QTest::addRow("the cancel button") << QStringLiteral("Server") << QStringLiteral("cancel") << false;
        QTest::addRow("Escape") << QStringLiteral("Server") << QStringLiteral("escape") << false;
    }
    void endings()
    {
        QFETCH(QString, name);
        QFETCH(QString, ending);
        QFETCH(bool, stored);
        CModalDriver driver;
        driver.When<CDlgFavorite>([&](CDlgFavorite *dlg) {
            Type(dlg, name);
            if (ending == QLatin1String("enter"))
                QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
            else if (ending == QLatin1String("add"))
                QTest::mouseClick(dlg->AddButton(), Qt::LeftButton);
            else if (ending == QLatin1String("cancel"))
                QTest::mouseClick(dlg->CancelButton(), Qt::LeftButton);
            else
                QTest::keyClick(dlg->focusWidget(), Qt::Key_Escape);
        });
        // The call's return value must match whether anything was stored.
        QCOMPARE(AddFavoriteFromDialog(nullptr, m_pSettings.get(), CBytePath::FromText(kPath)), stored);
        QCOMPARE(driver.Problems(), QStringList());
        const FavoriteMap map = Stored(m_pProfile->FileName());
        if (stored) {
            QCOMPARE(map.size(), size_t(1));
            // The key must equal the typed name exactly, so the single blank is not trimmed away.
            QCOMPARE(map.begin()->first, name);
            QCOMPARE(map.begin()->second.ToText(), kPath);
        } else {
            QVERIFY(map.empty());
        }
    }

    // The steps run in order. Return on the empty name opens the message box in a nested loop
    // inside keyClick. The second step handles that box from the timer. Once it is closed, the
    // same dialog is still open and matches the third step.
    void emptyNameKeepsTheDialogOpen()
    {
        CModalDriver driver;
        QString message;
        QString focusAfter;
        driver.When<CDlgFavorite>([&](CDlgFavorite *dlg) {
            QTest::keyClick(dlg->focusWidget(), Qt::Key_Return); // opens the message, returns when it is gone
        });
        driver.When<QMessageBox>([&](QMessageBox *box) {
            message = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        driver.When<CDlgFavorite>([&](CDlgFavorite *dlg) {
            // Checks that focus goes back to the name field after the message box closes.
            focusAfter = dlg->focusWidget() ? dlg->focusWidget()->objectName() : QString();
            Type(dlg, QStringLiteral("web"));
            QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
        });
        QVERIFY(AddFavoriteFromDialog(nullptr, m_pSettings.get(), CBytePath::FromText(kPath)));
        QCOMPARE(driver.Problems(), QStringList());
        QCOMPARE(message, QStringLiteral("이름이 비어 있습니다."));
        QCOMPARE(focusAfter, QStringLiteral("nameEdit"));
        QCOMPARE(Stored(m_pProfile->FileName()).at(QStringLiteral("web")).ToText(), kPath);
    }

private:
    // The directory lives as long as the test object, so every p%1.ini file sits in it and is
    // removed together at the end.
    QTemporaryDir m_dir;
    std::unique_ptr<CProfile> m_pProfile;
    std::unique_ptr<CSettings> m_pSettings;
    int m_nFile = 0;
};

QTEST_MAIN(TestDlgFavorite)
#include "tst_dlgfavorite.moc"
