/*
 * Tests CDlgFind first without running it, checking its title, its controls and that the field and
 * the button share one row, and then through data-driven modal runs. In each run a CModalDriver
 * handler acts on the dialog once it is up, following the "how" column as a small script. A "type
 * X," prefix sends X one character at a time, and a "Delete" prefix presses Delete. The ending
 * then chooses Enter, Esc, the close box or a click on the button. After DoModal returns, the test
 * checks the result code, what the edit showed, selected and focused, and the final m_strFindWhat.
 */
#include "dialogs/dlgfind.h"
#include "modaldriver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The find dialog run modally, driven by real key events and clicks.
class TestDlgFind : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void runs_data();
    void runs();
};

void TestDlgFind::layout()
{
    CDlgFind dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Find"));
    auto *edit = qobject_cast<QLineEdit *>(dlg.GetDlgItem(CDlgFind::IDC_FIND_TEXT));
    auto *find = qobject_cast<QPushButton *>(dlg.GetDlgItem(CDlgFind::IDOK));
    QVERIFY(edit && find);
    QCOMPARE(find->text(), QStringLiteral("찾기"));
    QVERIFY(find->isDefault());
    // The dialog has no cancel button, so the rows with result 2 cancel through Esc or the close
    // box.
    QVERIFY(!dlg.GetDlgItem(CDlgFind::IDCANCEL));
    // The field, then the button on its right, in one row.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QRect field(edit->mapTo(&dlg, QPoint(0, 0)), edit->size());
    const QRect button(find->mapTo(&dlg, QPoint(0, 0)), find->size());
    // The field ends left of where the button starts.
    QVERIFY(field.right() < button.left());
    // The two vertical ranges overlap, which is what places both controls in one row.
    QVERIFY(field.bottom() >= button.top() && button.bottom() >= field.top());
}

void TestDlgFind::runs_data()
{
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("how"); // what the user does
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("found");
    // Enter and the button give 1, while Esc and the close box give 2. On 2, m_strFindWhat keeps
    // the proposal even though text was typed.
    QTest::addRow("typing replaces the proposal") << "ERROR" << "type warn, Enter" << 1 << "warn";
    QTest::addRow("Korean typed") << "ERROR" << "type 오류, Enter" << 1 << "오류";
    QTest::addRow("proposal confirmed with the button") << "ERROR" << "click" << 1 << "ERROR";
    // Delete clears the whole proposal because it opens fully selected. An empty search text is
    // still accepted with 1.
    QTest::addRow("empty confirmed") << "ERROR" << "Delete, Enter" << 1 << "";
    QTest::addRow("Esc cancels") << "ERROR" << "type warn, Esc" << 2 << "ERROR";
    QTest::addRow("close box cancels") << "ERROR" << "type warn, close" << 2 << "ERROR";
    QTest::addRow("opens empty") << "" << "Enter" << 1 << "";
}

void TestDlgFind::runs()
{
    QFETCH(QString, proposed);
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(QString, found);

    CDlgFind dlg;
    dlg.m_strFindWhat = proposed;
    QString shownText;
    QString selectedText;
    bool editHadFocus = false;
    CModalDriver driver;
    // The handler runs while DoModal's loop is active and only fills the captured locals. The
    // checks on them come after DoModal returns.
    driver.When<CDlgFind>([&](CDlgFind *d) {
        auto *edit = qobject_cast<QLineEdit *>(d->GetDlgItem(CDlgFind::IDC_FIND_TEXT));
        shownText = edit->text();
        selectedText = edit->selectedText();
        // The focus arrives with the window's activation, which the window
        // system may report after the dialog has been shown.
        editHadFocus = QTest::qWaitFor([edit] { return edit->hasFocus(); });
        if (how.startsWith(QLatin1String("type "))) {
            // For "type warn, Enter", mid(5) gives "warn, Enter" and section 0 of that gives
            // "warn".
            const QString typed = how.mid(5).section(QLatin1Char(','), 0, 0);
            for (const QChar c : typed) {
                // Key code 0 with the character as the event text inserts characters that have no
                // Qt key, such as Hangul syllables, as plain typed text.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(edit, &press);
            }
        }
        if (how.startsWith(QLatin1String("Delete")))
            QTest::keyClick(edit, Qt::Key_Delete);
        // Only the ending is checked, so "type warn, close" reaches the close branch. "click"
        // matches no ending and falls through to the last test.
        if (how.endsWith(QLatin1String("Enter")))
            QTest::keyClick(edit, Qt::Key_Return);
        else if (how.endsWith(QLatin1String("Esc")))
            QTest::keyClick(edit, Qt::Key_Escape);
        else if (how.endsWith(QLatin1String("close")))
            d->close();
        else if (how == QLatin1String("click"))
            QTest::mouseClick(d->GetDlgItem(CDlgFind::IDOK), Qt::LeftButton);
    });
    QCOMPARE(dlg.DoModal(), result);
    QCOMPARE(shownText, proposed);
    // The whole proposal must be selected when the dialog opens, which is why typing replaces it
    // rather than appending to it.
    QCOMPARE(selectedText, proposed);
    QVERIFY(editHadFocus);
    QCOMPARE(dlg.m_strFindWhat, found);
}

QTEST_MAIN(TestDlgFind)
#include "tst_dlgfind.moc"
