/*
 * Types a name into the Open dialog and presses Return. Each case then checks three things: the
 * dialog accepts, its Open button was enabled, and RemoteText returns an ssh address with the
 * blanks around it trimmed and its case kept, or nothing for a local file, which is then the
 * dialog's selected file.
 */
#include "app/opendialog.h"

#include "modaldriver.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The Open dialog's name field takes a file on another machine as its text,
// and still picks local files as before.
class TestOpenDialog : public QObject
{
    Q_OBJECT
private slots:
    void typedName_data();
    void typedName();
};

void TestOpenDialog::typedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("remote");
    QTest::addRow("ssh address") << "ssh://al@web-1:2222/var/log/my app.log" << "ssh://al@web-1:2222/var/log/my app.log";
    QTest::addRow("ssh address, blanks around") << "  ssh://h/x  " << "ssh://h/x";
    QTest::addRow("scheme in capitals") << "SSH://h/x" << "SSH://h/x";
    // An empty name stands for the temporary local file, whose path is known only at run time.
    QTest::addRow("local file") << "" << "";
}

void TestOpenDialog::typedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, remote);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString local = dir.filePath(QStringLiteral("here.log"));
    // The file must exist for the dialog to select it.
    QFile(local).open(QIODevice::WriteOnly);
    if (typed.isEmpty())
        typed = local;

    COpenDialog dialog(nullptr);
    dialog.setDirectory(dir.path());
    bool openEnabled = false;
    CModalDriver driver;
    driver.When<COpenDialog>([&](COpenDialog *shown) {
        auto *edit = shown->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = shown->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // Without these children the dialog is rejected and the check on exec fails.
        if (!edit || !buttons)
            return shown->reject();
        edit->setText(typed);
        // The button is checked after the text is set and before Return accepts the dialog.
        openEnabled = buttons->button(QDialogButtonBox::Open)->isEnabled();
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY2(driver.Problems().isEmpty(), qPrintable(driver.Problems().join(QLatin1Char('\n'))));
    QVERIFY(openEnabled);
    QCOMPARE(dialog.RemoteText(), remote);
    if (remote.isEmpty())
        QCOMPARE(dialog.selectedFiles(), QStringList{local});
}

QTEST_MAIN(TestOpenDialog)
#include "tst_opendialog.moc"
