/*
 * Tests CDlgSetup in three ways: its fixed labels and layout, the values it shows when opened, and
 * modal runs. In each modal run a CModalDriver handler retypes fields, clicks boxes and ends with
 * OK, Enter, Esc or reject. AnswerMessages registers a second handler on the same driver that
 * records and accepts every message box the validation raises, so the handler can go on after a
 * failed OK. The second constructor argument decides the word wrap box and m_bWordWrap, overriding
 * what the caller set. A CProfile file in a temporary directory, with QStandardPaths in test mode,
 * lets the cancel test check that nothing is written.
 */
#include "dialogs/dlgsetup.h"
#include "dialogs/fontpickercombo.h"
#include "modaldriver.h"
#include "platform/profile.h"
#include "platform/setupsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QLineEdit *Edit(CDlgSetup *d, int id)
{
    // Null when id is not a line edit.
    return qobject_cast<QLineEdit *>(d->GetDlgItem(id));
}

QCheckBox *Check(CDlgSetup *d, int id)
{
    return qobject_cast<QCheckBox *>(d->GetDlgItem(id));
}

// A click on the box itself (a click far right of the text misses).
void Click(QCheckBox *box)
{
    // x = 6, halfway down, lands on the indicator at the box's left, so the click toggles it just
    // as a user's would.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

void Retype(QLineEdit *edit, const QString &text)
{
    // Selecting all and then inserting replaces the whole text in one edit, without key events.
    edit->selectAll();
    edit->insert(text);
}

// A message box shown while the dialog runs: its text, icon and title, and
// where the focus went once it closed.
struct Shown
{
    // Every box's text in order, so the test can check how many boxes appeared. Icon and title
    // keep the last box's values.
    QStringList messages;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
};

// The handler fires for each QMessageBox that appears while the driver is active. Accepting the
// box returns control to the dialog, which stays open.
void AnswerMessages(CModalDriver &driver, Shown &shown)
{
    driver.When<QMessageBox>([&shown](QMessageBox *box) {
        shown.messages << box->text();
        shown.icon = box->icon();
        shown.title = box->windowTitle();
        box->accept();
    });
}

} // namespace

// The settings dialog: its template, what it shows when it opens, and how it
// reads its fields on OK, on a click of the message check box and not at all
// on Cancel. Modal runs are driven by real clicks and keys.
class TestDlgSetup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void controlsAndLayout();
    void opensWithCallerValuesAndStoredWrapMode();
    void okReads_data();
    void okReads();
    void invalidFieldKeepsDialogOpen();
    void msgOnWrapOnlyFromCheckClick();
    void cancelChangesNothing();
    void faceNameFollowsPicksOnly();

private:
    // The profile file lives inside this directory, which is removed with the fixture.
    QTemporaryDir m_dir;
    std::unique_ptr<CProfile> m_profile;
};

void TestDlgSetup::initTestCase()
{
    // Test mode points QStandardPaths at test locations, so runs do not touch the user's real
    // settings.
    QStandardPaths::setTestModeEnabled(true);
    m_profile = std::make_unique<CProfile>(m_dir.filePath(QStringLiteral("p.ini")));
}

void TestDlgSetup::controlsAndLayout()
{
    CDlgSetup dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("환경 설정"));
    QCOMPARE(qobject_cast<QPushButton *>(dlg.GetDlgItem(CDlgSetup::IDOK))->text(), QStringLiteral("확인"));
    QVERIFY(qobject_cast<QPushButton *>(dlg.GetDlgItem(CDlgSetup::IDOK))->isDefault());
    QCOMPARE(qobject_cast<QPushButton *>(dlg.GetDlgItem(CDlgSetup::IDCANCEL))->text(), QStringLiteral("취소"));
    QCOMPARE(Check(&dlg, CDlgSetup::IDC_MSG_ON_WRAP)->text(), QStringLiteral("검색을 처음부터 다시 시작하면\n메세지창 띄우기"));
    QCOMPARE(Check(&dlg, CDlgSetup::IDC_WORD_WRAP)->text(), QStringLiteral("Word Wrap"));
    QVERIFY(qobject_cast<CFontPickerCombo *>(dlg.GetDlgItem(CDlgSetup::IDC_FONT)));
    QStringList labels;
    for (const QLabel *label : dlg.findChildren<QLabel *>())
        labels << label->text();
    labels.sort();
    // The list is sorted, so child order does not matter. QStringList::sort orders by code point,
    // which puts the Latin labels before the Hangul ones.
    QCOMPARE(labels, (QStringList{"Bytes", "Read Buffer Size :", "pt", "갱신 주기 :", "인코딩 :", "줄 (0: 무제한)",
                                  "초", "최대 줄 수 :", "폰트 :", "폰트크기 :"}));
    QCOMPARE(Check(&dlg, CDlgSetup::IDC_KEEP_ROTATED)->text(), QStringLiteral("교체된 로그의 남은 줄 읽기"));
    QCOMPARE(Check(&dlg, CDlgSetup::IDC_RESTORE_SESSION)->text(), QStringLiteral("시작할 때 지난번 창 다시 열기"));
    QCOMPARE(Check(&dlg, CDlgSetup::IDC_BLINK_ON_FILTER)->text(), QStringLiteral("필터를 통과한 줄에만 트레이 깜빡이기"));
    auto *encoding = qobject_cast<QComboBox *>(dlg.GetDlgItem(CDlgSetup::IDC_ENCODING));
    QVERIFY(encoding);
    QCOMPARE(encoding->count(), 3);
    QCOMPARE(encoding->itemText(2), QStringLiteral("자동"));
    QCOMPARE(dlg.findChild<QGroupBox *>()->title(), QStringLiteral("폰트정보"));

    // Laid out top to bottom, no control over another, OK left of Cancel;
    // the focus starts on OK.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // QTRY retries because focus arrives with the window's activation, which may come later.
    QTRY_COMPARE(QApplication::focusWidget(), dlg.GetDlgItem(CDlgSetup::IDOK));
    QList<QWidget *> controls;
    for (int id : {CDlgSetup::IDC_REFRESH_PERIOD, CDlgSetup::IDC_READ_BUFFER_SIZE, CDlgSetup::IDC_FONT,
                   CDlgSetup::IDC_FONT_POINTS, CDlgSetup::IDC_WORD_WRAP, CDlgSetup::IDC_MSG_ON_WRAP,
                   CDlgSetup::IDC_ENCODING, CDlgSetup::IDC_MAX_LINES, CDlgSetup::IDC_KEEP_ROTATED,
                   CDlgSetup::IDC_RESTORE_SESSION, CDlgSetup::IDC_BLINK_ON_FILTER, CDlgSetup::IDOK})
        controls << dlg.GetDlgItem(id);
    auto top = [&dlg](const QWidget *w) { return w->mapTo(&dlg, QPoint(0, 0)).y(); };
    // Each control must end at or above the top of the next one. The object name in the failure
    // message tells which control overlaps.
    for (qsizetype i = 1; i < controls.size(); ++i)
        QVERIFY2(top(controls[i - 1]) + controls[i - 1]->height() <= top(controls[i]),
                 qPrintable(controls[i]->objectName()));
    QWidget *ok = dlg.GetDlgItem(CDlgSetup::IDOK);
    QWidget *cancel = dlg.GetDlgItem(CDlgSetup::IDCANCEL);
    QCOMPARE(top(ok), top(cancel));
    QVERIFY(ok->mapTo(&dlg, QPoint(0, 0)).x() < cancel->mapTo(&dlg, QPoint(0, 0)).x());
}

void TestDlgSetup::opensWithCallerValuesAndStoredWrapMode()
{
    CDlgSetup dlg(nullptr, 0);
    dlg.m_fRefreshPeriod = 0.7f;
    dlg.m_nReadBufferSize = 50000;
    dlg.m_nFontPoints = 9;
    dlg.m_bMsgOnWrap = 1;
    dlg.m_bWordWrap = 1; // the view's mode does not count
    dlg.m_bRestoreSession = 1;
    dlg.show();
    // 0.7f is shown as "0.7", not with the float's full digits.
    QCOMPARE(Edit(&dlg, CDlgSetup::IDC_REFRESH_PERIOD)->text(), QStringLiteral("0.7"));
    QCOMPARE(Edit(&dlg, CDlgSetup::IDC_READ_BUFFER_SIZE)->text(), QStringLiteral("50000"));
    QCOMPARE(Edit(&dlg, CDlgSetup::IDC_FONT_POINTS)->text(), QStringLiteral("9"));
    QCOMPARE(Check(&dlg, CDlgSetup::IDC_MSG_ON_WRAP)->checkState(), Qt::Checked);
    QCOMPARE(Check(&dlg, CDlgSetup::IDC_WORD_WRAP)->checkState(), Qt::Unchecked);
    QCOMPARE(dlg.m_bWordWrap, 0);
    QVERIFY(Check(&dlg, CDlgSetup::IDC_RESTORE_SESSION)->isChecked());
    QVERIFY(!Check(&dlg, CDlgSetup::IDC_BLINK_ON_FILTER)->isChecked());
    // The picker shows names in their own fonts, entries 18 pixels high.
    auto *combo = qobject_cast<CFontPickerCombo *>(dlg.GetDlgItem(CDlgSetup::IDC_FONT));
    // The dialog puts its picker in NameInFont mode with 18-pixel entries.
    QCOMPARE(combo->Mode(), int(NameInFont));
    QCOMPARE(combo->ItemHeight(), 18);
    QVERIFY(combo->count() > 0);

    CDlgSetup withDefaults;
    withDefaults.show();
    // Default construction sets word wrap to 1 when shown.
    QCOMPARE(withDefaults.m_bWordWrap, 1);
}

void TestDlgSetup::okReads_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("buffer");
    QTest::addColumn<QString>("points");
    QTest::addColumn<float>("periodRead");
    QTest::addColumn<int>("bufferRead");
    QTest::addColumn<int>("pointsRead");
    // The limits accepted are a period of 0.5 to 10, a buffer of 1000 to 1000000 and points of 0
    // to 72.
    QTest::addRow("lowest") << "0.5" << "1000" << "0" << 0.5f << 1000 << 0;
    QTest::addRow("highest") << "10" << "1000000" << "72" << 10.0f << 1000000 << 72;
    QTest::addRow("scanned like C") << ".5" << "2000" << "12" << 0.5f << 2000 << 12;
    // As with C scanning, the number is read from the start and the trailing letter is ignored, so
    // "3s" gives 3.
    QTest::addRow("trailing letter") << "3s" << "2000" << "12" << 3.0f << 2000 << 12;
    // "0.7" is compared with 0.7f, meaning the value is read as a float and not a double.
    QTest::addRow("single precision") << "0.7" << "2000" << "12" << 0.7f << 2000 << 12;
}

void TestDlgSetup::okReads()
{
    QFETCH(QString, period);
    QFETCH(QString, buffer);
    QFETCH(QString, points);
    QFETCH(float, periodRead);
    QFETCH(int, bufferRead);
    QFETCH(int, pointsRead);

    CDlgSetup dlg(nullptr, 1);
    dlg.m_fRefreshPeriod = 1.5f;
    dlg.m_nReadBufferSize = 50000;
    dlg.m_bRestoreSession = 1;
    // A message box would stay unanswered and end the run as cancelled.
    CModalDriver driver;
    driver.When<CDlgSetup>([&](CDlgSetup *d) {
        Retype(Edit(d, CDlgSetup::IDC_REFRESH_PERIOD), period);
        Retype(Edit(d, CDlgSetup::IDC_READ_BUFFER_SIZE), buffer);
        Retype(Edit(d, CDlgSetup::IDC_FONT_POINTS), points);
        Click(Check(d, CDlgSetup::IDC_WORD_WRAP));
        Click(Check(d, CDlgSetup::IDC_KEEP_ROTATED));
        Click(Check(d, CDlgSetup::IDC_RESTORE_SESSION)); // set when it opened
        Click(Check(d, CDlgSetup::IDC_BLINK_ON_FILTER));
        auto *encoding = qobject_cast<QComboBox *>(d->GetDlgItem(CDlgSetup::IDC_ENCODING));
        encoding->setFocus();
        // End in the focused combo selects its last entry, index 2.
        QTest::keyClick(encoding, Qt::Key_End);
        // A value past the limit is clamped to CSetupSettings::kMaxMaxLines rather than refused,
        // and DoModal still returns IDOK.
        Retype(Edit(d, CDlgSetup::IDC_MAX_LINES), "999999999999");
        // Return in the edit triggers the default OK button.
        QTest::keyClick(Edit(d, CDlgSetup::IDC_FONT_POINTS), Qt::Key_Return);
    });
    QCOMPARE(dlg.DoModal(), CDlgSetup::IDOK);
    QCOMPARE(dlg.m_nEncoding, 2);
    QCOMPARE(dlg.m_nMaxLines, CSetupSettings::kMaxMaxLines);
    QCOMPARE(dlg.m_bKeepRotated, 1);
    QCOMPARE(dlg.m_bRestoreSession, 0);
    QCOMPARE(dlg.m_bBlinkOnFilter, 1);
    QCOMPARE(dlg.m_fRefreshPeriod, periodRead);
    QCOMPARE(dlg.m_nReadBufferSize, bufferRead);
    QCOMPARE(dlg.m_nFontPoints, pointsRead);
    QCOMPARE(dlg.m_bWordWrap, 0); // stored 1, clicked once
}

void TestDlgSetup::invalidFieldKeepsDialogOpen()
{
    CDlgSetup dlg;
    dlg.m_fRefreshPeriod = 1.5f;
    dlg.m_nReadBufferSize = 50000;
    Shown shown;
    QString focusedAfter;
    QString selectedAfter;
    bool stillOpen = false;
    CModalDriver driver;
    driver.When<CDlgSetup>([&](CDlgSetup *d) {
        // Both fields are out of range (10.5 > 10 and 999 < 1000), yet only the first one's
        // message appears.
        Retype(Edit(d, CDlgSetup::IDC_REFRESH_PERIOD), QStringLiteral("10.5"));
        Retype(Edit(d, CDlgSetup::IDC_READ_BUFFER_SIZE), QStringLiteral("999"));
        AnswerMessages(driver, shown);
        // The message box is answered inside this click, so the dialog's state can be read right
        // after it.
        QTest::mouseClick(d->GetDlgItem(CDlgSetup::IDOK), Qt::LeftButton);
        stillOpen = d->isVisible();
        focusedAfter = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        selectedAfter = Edit(d, CDlgSetup::IDC_REFRESH_PERIOD)->selectedText();
        // reject ends the run with IDCANCEL once the state has been captured.
        d->reject();
    });
    QCOMPARE(dlg.DoModal(), CDlgSetup::IDCANCEL);
    // One message, about the first failing field only.
    QCOMPARE(shown.messages, QStringList{QStringLiteral("Please enter a number between 0.5 and 10.")});
    QCOMPARE(shown.icon, QMessageBox::Warning);
    QCOMPARE(shown.title, QStringLiteral("Lumvue"));
    QVERIFY(stillOpen);
    // After the message the focus goes back to the failing field with its text selected, so the
    // user can retype it at once.
    QCOMPARE(focusedAfter, QStringLiteral("refreshPeriodEdit"));
    QCOMPARE(selectedAfter, QStringLiteral("10.5"));
    // The buffer size after it was not read.
    QCOMPARE(dlg.m_nReadBufferSize, 50000);
}

void TestDlgSetup::msgOnWrapOnlyFromCheckClick()
{
    // A click with a valid form copies the box's state at once.
    {
        CDlgSetup dlg;
        dlg.m_fRefreshPeriod = 1.5f;
        dlg.m_nReadBufferSize = 50000;
        dlg.m_bMsgOnWrap = 0;
        CModalDriver driver;
        driver.When<CDlgSetup>([](CDlgSetup *d) {
            Click(Check(d, CDlgSetup::IDC_MSG_ON_WRAP));
            // Even though the run is cancelled, m_bMsgOnWrap is 1: the click copied it, and Cancel
            // does not undo that.
            d->reject();
        });
        dlg.DoModal();
        QCOMPARE(dlg.m_bMsgOnWrap, 1);
    }
    // With the period invalid the read stops before the box: the message is
    // shown and the flag keeps its value; OK does not copy the box either.
    CDlgSetup dlg;
    dlg.m_fRefreshPeriod = 1.5f;
    dlg.m_nReadBufferSize = 50000;
    dlg.m_bMsgOnWrap = 0;
    Shown shown;
    int flagAfterClick = -1;
    CModalDriver driver;
    driver.When<CDlgSetup>([&](CDlgSetup *d) {
        Retype(Edit(d, CDlgSetup::IDC_REFRESH_PERIOD), QStringLiteral("x"));
        AnswerMessages(driver, shown);
        Click(Check(d, CDlgSetup::IDC_MSG_ON_WRAP));
        // While the form is invalid, the click shows the message and leaves the flag at 0.
        flagAfterClick = d->m_bMsgOnWrap;
        Retype(Edit(d, CDlgSetup::IDC_REFRESH_PERIOD), QStringLiteral("2"));
        Click(Check(d, CDlgSetup::IDC_MSG_ON_WRAP)); // back to clear
        Click(Check(d, CDlgSetup::IDC_MSG_ON_WRAP)); // set, not clicked again
        Check(d, CDlgSetup::IDC_MSG_ON_WRAP)->setChecked(false); // changed without a click
        // OK reads the box into m_nMsgOnWrapCheck as 0, but leaves m_bMsgOnWrap at the 1 from the
        // last valid click.
        QTest::mouseClick(d->GetDlgItem(CDlgSetup::IDOK), Qt::LeftButton);
    });
    QCOMPARE(dlg.DoModal(), CDlgSetup::IDOK);
    QCOMPARE(shown.messages, QStringList{QStringLiteral("Please enter a number.")});
    QCOMPARE(flagAfterClick, 0);
    QCOMPARE(dlg.m_nMsgOnWrapCheck, 0);
    QCOMPARE(dlg.m_bMsgOnWrap, 1);
}

void TestDlgSetup::cancelChangesNothing()
{
    // WRAPMODE is written and the file's bytes are captured, so the cancelled run must leave the
    // file byte for byte unchanged.
    m_profile->WriteProfileInt(QStringLiteral("SETUP"), QStringLiteral("WRAPMODE"), 1);
    const QByteArray before = [&] {
        QFile f(m_profile->FileName());
        // An empty array if the file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    CDlgSetup dlg(nullptr, 1);
    dlg.m_fRefreshPeriod = 1.5f;
    dlg.m_nReadBufferSize = 50000;
    dlg.m_nFontPoints = 9;
    CModalDriver driver;
    driver.When<CDlgSetup>([](CDlgSetup *d) {
        Retype(Edit(d, CDlgSetup::IDC_REFRESH_PERIOD), QStringLiteral("3"));
        Retype(Edit(d, CDlgSetup::IDC_FONT_POINTS), QStringLiteral("20"));
        Click(Check(d, CDlgSetup::IDC_WORD_WRAP));
        // Escape sent to the dialog rejects it, discarding the retyped fields and the click.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QCOMPARE(dlg.DoModal(), CDlgSetup::IDCANCEL);
    QCOMPARE(dlg.m_fRefreshPeriod, 1.5f);
    QCOMPARE(dlg.m_nFontPoints, 9);
    QFile f(m_profile->FileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestDlgSetup::faceNameFollowsPicksOnly()
{
    // A name no entry begins with: nothing selected, the name comes back.
    {
        CDlgSetup dlg;
        dlg.m_fRefreshPeriod = 1.5f;
        dlg.m_nReadBufferSize = 50000;
        // The name is stored before the run. The picker looks for an entry that begins with it.
        dlg.SetFontFace(QStringLiteral("No Such Font 9"));
        int selected = -2;
        CModalDriver driver;
        driver.When<CDlgSetup>([&](CDlgSetup *d) {
            selected = qobject_cast<QComboBox *>(d->GetDlgItem(CDlgSetup::IDC_FONT))->currentIndex();
            d->accept();
        });
        QCOMPARE(dlg.DoModal(), CDlgSetup::IDOK);
        // -1 means nothing is selected. GetFontFace still returns the name as set.
        QCOMPARE(selected, -1);
        QCOMPARE(dlg.GetFontFace(), QStringLiteral("No Such Font 9"));
    }
    // The beginning of an installed name selects it, and the name stays
    // until the user picks an entry with the keyboard.
    CDlgSetup dlg;
    dlg.m_fRefreshPeriod = 1.5f;
    dlg.m_nReadBufferSize = 50000;
    // Only the beginning of an installed name is given. The entry is selected, but GetFontFace
    // keeps the partial name until a pick.
    dlg.SetFontFace(QStringLiteral("NanumGothicCod"));
    QString shownEntry;
    QString faceBeforePick;
    QString picked;
    CModalDriver driver;
    driver.When<CDlgSetup>([&](CDlgSetup *d) {
        auto *combo = qobject_cast<QComboBox *>(d->GetDlgItem(CDlgSetup::IDC_FONT));
        shownEntry = combo->currentText();
        faceBeforePick = d->GetFontFace();
        combo->setFocus();
        // Down in the focused combo moves to the next entry, a keyboard pick, and GetFontFace then
        // follows it.
        QTest::keyClick(combo, Qt::Key_Down);
        picked = combo->currentText();
        d->accept();
    });
    QCOMPARE(dlg.DoModal(), CDlgSetup::IDOK);
    QCOMPARE(shownEntry, QStringLiteral("NanumGothicCoding"));
    QCOMPARE(faceBeforePick, QStringLiteral("NanumGothicCod"));
    QVERIFY(picked != shownEntry);
    QCOMPARE(dlg.GetFontFace(), picked);
}

QTEST_MAIN(TestDlgSetup)
#include "tst_dlgsetup.moc"
