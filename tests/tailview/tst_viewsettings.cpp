/*
 * Drives the setup and find dialogs against views of real log files and checks what changes in the
 * profile, the poll timer and the Scintilla editor. Each test writes files, opens views through
 * CViewFixture and registers a handler with CModalDriver for a dialog type. It then runs
 * RunSetupCommand or presses Ctrl+F, which opens that dialog modally. The handler types, clicks
 * and closes the dialog, and afterwards the test compares stored and applied values. A handler
 * must be registered before the call that opens its dialog, because that call returns only once
 * the dialog is closed.
 */
#include "dialogs/dlgfind.h"
#include "dialogs/finddialogprompt.h"
#include "dialogs/dlgsetup.h"
#include "mainframe/setupcommand.h"
#include "filewriter.h"
#include "modaldriver.h"
#include "tailview/filtertext.h"
#include "viewfixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <vector>

using Sci = QsciScintillaBase;

namespace {

// Profile section under which every setup key is read back.
const QString kSetup = QStringLiteral("SETUP");

QLineEdit *Field(CDlgSetup *dlg, int id)
{
    // qobject_cast yields null for an item that is not a QLineEdit, so callers must pass ids of
    // line edits only.
    return qobject_cast<QLineEdit *>(dlg->GetDlgItem(id));
}

// Replaces a field's text as the user does: everything selected, then typed over.
void Retype(CDlgSetup *dlg, int id, const QString &text)
{
    QLineEdit *edit = Field(dlg, id);
    // Selecting first makes the typed text replace the field, so it is not merged with the stored
    // value such as "1.5".
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Clicks a check box on its box, which takes clicks where its text does not reach.
void ClickCheck(CDlgSetup *dlg, int id)
{
    QWidget *check = dlg->GetDlgItem(id);
    // x = 6 lands on the box at the left edge, and half the height centres the click vertically.
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
}

void ClickOk(CDlgSetup *dlg)
{
    QTest::mouseClick(dlg->GetDlgItem(CDlgSetup::IDOK), Qt::LeftButton);
}

long StyleSize(CKavrixView *view)
{
    // Point size of STYLE_DEFAULT, which the font size setting changes; the tests expect 12 after
    // setup and 9 otherwise.
    return view->GetEditCtrl().SendScintilla(Sci::SCI_STYLEGETSIZE, static_cast<unsigned long>(Sci::STYLE_DEFAULT));
}

QByteArray ProfileBytes(const CViewFixture &fixture)
{
    QFile file(fixture.m_app.GetProfile()->FileName());
    // Empty when the profile cannot be opened, so callers check for non-empty before comparing
    // snapshots.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Types text into a widget as a keyboard with an input method would, Korean included.
void TypeText(QWidget *widget, const QString &text)
{
    // One KeyPress per character, with key code 0 and the character as text, hands over committed
    // text without any keyboard mapping, which Hangul needs.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

} // namespace

// The settings command and the search on real views of real files: what the
// command stores, which views take it, and following that goes on while a
// dialog is open.
class TestViewSettings : public QObject
{
    Q_OBJECT
private slots:
    void appliesToItsViewAndLaterViews();
    void periodStoredTruncated_data();
    void periodStoredTruncated();
    void cancelChangesNothing();
    void stoppedViewStaysStopped();
    void firstPollsSpread();
    void bufferSizeKeepsText();
    void followingGoesOnWhileDialogsAreOpen();
    void koreanWordInCp949File();
};

void TestViewSettings::appliesToItsViewAndLaterViews()
{
    // A buffer of 1000 bytes and an interval of 1500 ms, which the dialog shows as "1.5" seconds.
    CViewFixture fixture(1000, 1500);
    for (const char *name : {"a.log", "b.log", "c.log"})
        QVERIFY(WriteFile(fixture.Path(QLatin1String(name)), "line\n"));
    CKavrixView *a = fixture.Open(fixture.Path(QStringLiteral("a.log")), true);
    CKavrixView *b = fixture.Open(fixture.Path(QStringLiteral("b.log")), true);
    QVERIFY(a && b);

    // The program's own two show what is stored and are stored with the rest.
    fixture.SetSetup(QStringLiteral("RESTORESESSION"), QStringLiteral("1"));
    QString shownPeriod;
    QString shownBuffer;
    bool shownRestore = false;
    bool shownBlink = true;
    CModalDriver driver;
    driver.When<CDlgSetup>([&](CDlgSetup *dlg) {
        shownPeriod = Field(dlg, CDlgSetup::IDC_REFRESH_PERIOD)->text();
        shownBuffer = Field(dlg, CDlgSetup::IDC_READ_BUFFER_SIZE)->text();
        shownRestore = qobject_cast<QCheckBox *>(dlg->GetDlgItem(CDlgSetup::IDC_RESTORE_SESSION))->isChecked();
        // States are read before any click, so they show what was stored: blink starts unchecked
        // and the click at the next line turns it on.
        shownBlink = qobject_cast<QCheckBox *>(dlg->GetDlgItem(CDlgSetup::IDC_BLINK_ON_FILTER))->isChecked();
        ClickCheck(dlg, CDlgSetup::IDC_BLINK_ON_FILTER);
        Retype(dlg, CDlgSetup::IDC_REFRESH_PERIOD, QStringLiteral("3"));
        Retype(dlg, CDlgSetup::IDC_FONT_POINTS, QStringLiteral("12"));
        ClickCheck(dlg, CDlgSetup::IDC_MSG_ON_WRAP);
        ClickCheck(dlg, CDlgSetup::IDC_WORD_WRAP);
        ClickOk(dlg);
    });
    // Runs the command on view a only, which is why b keeps its old values below.
    RunSetupCommand(a->window(), *a, fixture.Settings());
    // Zero pending shows the dialog opened and the handler ran.
    QCOMPARE(driver.Pending(), 0);
    QCOMPARE(shownPeriod, QStringLiteral("1.5"));
    QCOMPARE(shownBuffer, QStringLiteral("1000"));
    QVERIFY(shownRestore);
    QVERIFY(!shownBlink);

    const CProfile &profile = *fixture.m_app.GetProfile();
    // 3 typed seconds are stored as 3000 ms.
    QCOMPARE(profile.GetProfileInt(kSetup, QStringLiteral("INTERVAL"), 0), 3000);
    QCOMPARE(profile.GetProfileInt(kSetup, QStringLiteral("BUFFERSIZE"), 0), 1000);
    // The font name was never touched in the handler but is still written with the rest.
    QCOMPARE(profile.GetProfileString(kSetup, QStringLiteral("FONTNAME")), QStringLiteral("굴림체"));
    QCOMPARE(profile.GetProfileInt(kSetup, QStringLiteral("FONTSIZE"), 0), 12);
    QCOMPARE(profile.GetProfileInt(kSetup, QStringLiteral("MSGSHOWWHENFINDEND"), -1), 1);
    // Word wrap starts checked, as b still shows, so one click stores 0.
    QCOMPARE(profile.GetProfileInt(kSetup, QStringLiteral("WRAPMODE"), -1), 0);
    QCOMPARE(profile.GetProfileInt(kSetup, QStringLiteral("RESTORESESSION"), -1), 1);
    QCOMPARE(profile.GetProfileInt(kSetup, QStringLiteral("BLINKONFILTER"), -1), 1);

    // The view takes the values at once; the other open view keeps its own.
    QVERIFY(a->PollTimer().isActive());
    QCOMPARE(a->PollTimer().interval(), 3000);
    QCOMPARE(StyleSize(a), 12L);
    QVERIFY(a->GetEditCtrl().m_bMsgWhenFindEnd);
    QCOMPARE(a->GetEditCtrl().SendScintilla(Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_NONE));
    QCOMPARE(b->PollTimer().interval(), 1500);
    QCOMPARE(StyleSize(b), 9L);
    QVERIFY(!b->GetEditCtrl().m_bMsgWhenFindEnd);
    QCOMPARE(b->GetEditCtrl().SendScintilla(Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_WORD));

    // A view opened afterwards reads the stored values.
    CKavrixView *c = fixture.Open(fixture.Path(QStringLiteral("c.log")), true);
    // A view opened later gets the same settings as a, not the settings b still has.
    QCOMPARE(c->CurrentSettings(), a->CurrentSettings());
    QCOMPARE(c->PollTimer().interval(), 3000);
    QCOMPARE(StyleSize(c), 12L);
}

// Each row gives the typed text, the milliseconds stored and the text the dialog shows when it
// opens again.
void TestViewSettings::periodStoredTruncated_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shownAgain");
    // 0.7 in single precision lies just below 0.7.
    QTest::addRow("0.7 s") << "0.7" << 699 << "0.7";
    // Input with a leading dot is accepted and shown again with a leading zero.
    QTest::addRow("lowest") << ".5" << 500 << "0.5";
    QTest::addRow("highest") << "10" << 10000 << "10";
    // A trailing unit is ignored: "2.25s" becomes 2250 ms.
    QTest::addRow("unit typed after") << "2.25s" << 2250 << "2.25";
}

void TestViewSettings::periodStoredTruncated()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shownAgain);
    CViewFixture fixture;
    QVERIFY(WriteFile(fixture.Path(QStringLiteral("a.log")), "a\n"));
    CKavrixView *view = fixture.Open(fixture.Path(QStringLiteral("a.log")), true);
    CModalDriver driver;
    driver.When<CDlgSetup>([&](CDlgSetup *dlg) {
        Retype(dlg, CDlgSetup::IDC_REFRESH_PERIOD, typed);
        ClickOk(dlg);
    });
    RunSetupCommand(view->window(), *view, fixture.Settings());
    QCOMPARE(fixture.m_app.GetProfile()->GetProfileInt(kSetup, QStringLiteral("INTERVAL"), 0), stored);
    // The view polls at what was stored, as a view opened later will.
    QCOMPARE(view->PollTimer().interval(), stored);
    // Opening the same path again yields a view that takes its period from the profile.
    QCOMPARE(fixture.Open(fixture.Path(QStringLiteral("a.log")), true)->PollTimer().interval(), stored);

    // The dialog shows the period as the user gave it, not the milliseconds.
    QString shown;
    driver.When<CDlgSetup>([&](CDlgSetup *dlg) {
        shown = Field(dlg, CDlgSetup::IDC_REFRESH_PERIOD)->text();
        // Rejecting closes without applying anything, so this second run only reads the field.
        dlg->reject();
    });
    RunSetupCommand(view->window(), *view, fixture.Settings());
    // For the 0.7 row, 699 ms would read 0.699; the field still shows 0.7.
    QCOMPARE(shown, shownAgain);
    QCOMPARE(view->PollTimer().interval(), stored);
}

void TestViewSettings::cancelChangesNothing()
{
    CViewFixture fixture(1000, 1500);
    QVERIFY(WriteFile(fixture.Path(QStringLiteral("a.log")), "a\n"));
    CKavrixView *view = fixture.Open(fixture.Path(QStringLiteral("a.log")), true);
    // Byte snapshot of the whole profile file; comparing it later catches any change in content
    // from a cancelled dialog.
    const QByteArray before = ProfileBytes(fixture);
    QVERIFY(!before.isEmpty());
    const CSetupSettings settingsBefore = view->CurrentSettings();

    CModalDriver driver;
    driver.When<CDlgSetup>([&](CDlgSetup *dlg) {
        Retype(dlg, CDlgSetup::IDC_REFRESH_PERIOD, QStringLiteral("3"));
        Retype(dlg, CDlgSetup::IDC_READ_BUFFER_SIZE, QStringLiteral("5000"));
        ClickCheck(dlg, CDlgSetup::IDC_WORD_WRAP);
        // Escape closes the dialog as a cancel after three edits.
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    RunSetupCommand(view->window(), *view, fixture.Settings());
    QCOMPARE(driver.Pending(), 0);
    QCOMPARE(ProfileBytes(fixture), before);
    QCOMPARE(view->CurrentSettings(), settingsBefore);
    QCOMPARE(view->PollTimer().interval(), 1500);
    QCOMPARE(view->GetEditCtrl().SendScintilla(Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_WORD));
}

void TestViewSettings::stoppedViewStaysStopped()
{
    CViewFixture fixture(1000, 1500);
    QVERIFY(WriteFile(fixture.Path(QStringLiteral("a.log")), "a\n"));
    // Opening without true leaves the view stopped.
    CKavrixView *view = fixture.Open(fixture.Path(QStringLiteral("a.log"))); // stopped
    QVERIFY(!view->IsRunning());
    CModalDriver driver;
    driver.When<CDlgSetup>([&](CDlgSetup *dlg) {
        Retype(dlg, CDlgSetup::IDC_REFRESH_PERIOD, QStringLiteral("2"));
        ClickOk(dlg);
    });
    RunSetupCommand(view->window(), *view, fixture.Settings());
    QCOMPARE(fixture.m_app.GetProfile()->GetProfileInt(kSetup, QStringLiteral("INTERVAL"), 0), 2000);
    // Still stopped: no timer.
    QVERIFY(!view->IsRunning());
    QVERIFY(!view->PollTimer().isActive());
    // Started again, it polls at the new period.
    view->OnStart();
    QVERIFY(view->PollTimer().isActive());
    QCOMPARE(view->PollTimer().interval(), 2000);
}

// Views opened together (a restored session) do not all poll at once, period
// after period: each first polls at a phase of its own, then at the period.
void TestViewSettings::firstPollsSpread()
{
    CViewFixture fixture(1000, 1500);
    std::vector<int> firstPolls;
    for (const char *name : {"a.log", "b.log", "c.log"}) {
        QVERIFY(WriteFile(fixture.Path(QLatin1String(name)), "a\n"));
        CKavrixView *view = fixture.Open(fixture.Path(QLatin1String(name)), true);
        QCOMPARE(view->PollTimer().interval(), 1500);
        firstPolls.push_back(view->FirstPollInMs());
        // Each first poll is a phase inside one period, from 0 up to 1500 ms.
        QVERIFY(firstPolls.back() >= 0 && firstPolls.back() < 1500);
    }
    std::sort(firstPolls.begin(), firstPolls.end());
    // Neighbouring phases must be more than 150 ms apart, a tenth of the period; on failure the
    // message prints all three.
    QVERIFY2(firstPolls[1] - firstPolls[0] > 150 && firstPolls[2] - firstPolls[1] > 150,
             qPrintable(QStringLiteral("%1 %2 %3").arg(firstPolls[0]).arg(firstPolls[1]).arg(firstPolls[2])));
}

void TestViewSettings::bufferSizeKeepsText()
{
    CViewFixture fixture(1000, 500);
    const QString path = fixture.Path(QStringLiteral("a.log"));
    const QByteArray content = Pattern(3000);
    QVERIFY(WriteFile(path, content));
    CKavrixView *view = fixture.Open(path);
    // On open only the last 1000 bytes, the buffer size, are shown.
    QCOMPARE(DisplayText(view), content.right(1000));
    CModalDriver driver;
    driver.When<CDlgSetup>([&](CDlgSetup *dlg) {
        Retype(dlg, CDlgSetup::IDC_READ_BUFFER_SIZE, QStringLiteral("2000"));
        ClickOk(dlg);
    });
    RunSetupCommand(view->window(), *view, fixture.Settings());
    QCOMPARE(view->GetBufferSize(), 2000);
    // A new buffer size does not reload: the display keeps its 1000 bytes.
    QCOMPARE(DisplayText(view), content.right(1000));
    // The read position stays at the end of the file, so the next poll reads only appended bytes.
    QCOMPARE(view->GetReadPos(), content.size());
    // What is appended later is read with the new size, after what was shown.
    const QByteArray more = Pattern(1500, 'A');
    QVERIFY(AppendFile(path, more));
    // One tick takes in all 1500 appended bytes, more than the old size of 1000 but within the new
    // 2000.
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), content.right(1000) + more);
    // A full reload shows the last bytes of the new size.
    QVERIFY(view->OnReloadRequest());
    // Of the 4500 bytes now in the file, the reload shows the last 2000.
    QCOMPARE(DisplayText(view), (content + more).right(2000));
}

void TestViewSettings::followingGoesOnWhileDialogsAreOpen()
{
    // Declared before the fixture so it is destroyed after it, and the frame's pointer never
    // outlives the prompt.
    CFindDialogPrompt prompt;
    CViewFixture fixture(1000, 500);
    fixture.m_frame.m_pFindPrompt = &prompt;
    const QString path = fixture.Path(QStringLiteral("a.log"));
    QVERIFY(WriteFile(path, "first line\n"));
    CKavrixView *view = fixture.Open(path, true);
    CScintillaWnd &edit = view->GetEditCtrl();
    // The frame must be active and the editor focused for the Ctrl+F keystroke to reach the
    // editor.
    QApplication::setActiveWindow(&fixture.m_frame);
    edit.setFocus();

    bool duringSettings = false;
    bool duringFind = false;
    CModalDriver driver;
    driver.When<CDlgSetup>([&](CDlgSetup *dlg) {
        AppendFile(path, "while the settings are open\n");
        // qWaitFor spins the event loop inside the modal handler for up to 5 s; it is true only if
        // the view polled and showed the line while the dialog was open.
        duringSettings = QTest::qWaitFor([&] { return DisplayText(view).contains("settings are open"); }, 5000);
        dlg->reject();
    });
    RunSetupCommand(view->window(), *view, fixture.Settings());
    driver.When<CDlgFind>([&](CDlgFind *dlg) {
        AppendFile(path, "while the search is open\n");
        duringFind = QTest::qWaitFor([&] { return DisplayText(view).contains("search is open"); }, 5000);
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    // Ctrl+F opens the find dialog, whose handler was registered just above.
    QTest::keyClick(&edit, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(driver.Pending(), 0);
    QVERIFY(duringSettings);
    QVERIFY(duringFind);
    // Each appended line appears exactly once and in order, so no poll during a dialog read twice.
    QCOMPARE(DisplayText(view), QByteArray("first line\nwhile the settings are open\nwhile the search is open\n"));
}

void TestViewSettings::koreanWordInCp949File()
{
    CFindDialogPrompt prompt;
    CViewFixture fixture(1000, 500);
    fixture.m_frame.m_pFindPrompt = &prompt;
    const QString path = fixture.Path(QStringLiteral("k.log"));
    // The file is written in CP949, not UTF-8.
    QVERIFY(WriteFile(path, *EncodeCp949(QStringLiteral("정상 처리\n데이터베이스 오류 발생\n끝\n"))));
    CKavrixView *view = fixture.Open(path);
    CScintillaWnd &edit = view->GetEditCtrl();
    QApplication::setActiveWindow(&fixture.m_frame);
    edit.setFocus();
    // With the caret at the start, the search begins at the top of the text.
    edit.SetSelection(0, 0);

    CModalDriver driver;
    driver.When<CDlgFind>([&](CDlgFind *dlg) {
        // TypeText rather than keyClicks, so the Hangul reaches the field as committed text.
        TypeText(dlg->GetDlgItem(CDlgFind::IDC_FIND_TEXT), QStringLiteral("오류"));
        // Return starts the search and closes the dialog.
        QTest::keyClick(dlg, Qt::Key_Return);
    });
    QTest::keyClick(&edit, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(driver.Pending(), 0);
    QCOMPARE(edit.GetSelectedText(), QStringLiteral("오류"));
    qint64 start = 0;
    qint64 end = 0;
    edit.GetSelection(start, end);
    const qint64 found = start;
    // The editor holds UTF-8, so the match starts at the UTF-8 byte length of the text before it,
    // not at its CP949 offset.
    QCOMPARE(found, qint64(QStringLiteral("정상 처리\n데이터베이스 ").toUtf8().size()));

    // The found selection survives what following appends.
    QVERIFY(AppendFile(path, *EncodeCp949(QStringLiteral("새 줄\n"))));
    // One tick reads the appended line.
    CViewFixture::Tick(view);
    QVERIFY(DisplayText(view).endsWith(QStringLiteral("새 줄\n").toUtf8()));
    QCOMPARE(edit.GetSelectedText(), QStringLiteral("오류"));
    // F3 goes on from the match, wraps, and finds the only one again.
    QTest::keyClick(&edit, Qt::Key_F3);
    edit.GetSelection(start, end);
    QCOMPARE(start, found);
    QCOMPARE(edit.GetSelectedText(), QStringLiteral("오류"));
}

// Generates main(), which creates the application object and runs every slot above.
QTEST_MAIN(TestViewSettings)
#include "tst_viewsettings.moc"
