/*
 * Tests the display's search: FindNext called directly, F3 and Ctrl+F sent as real key clicks, and
 * GetSelectedText and HasMatch on CP949 text. init builds a parent window holding the display,
 * hands it the member find prompt, and waits until the window is active so keys and focus land on
 * the display. Modal message boxes and the find dialog are answered by CModalDriver callbacks
 * registered with When before the call that opens them. Each callback reads what was shown and
 * closes the window, so the triggering call returns and the checks follow. Caret and Anchor are
 * Scintilla positions, byte offsets in the display's UTF-8 text.
 */
#include "dialogs/dlgfind.h"
#include "dialogs/finddialogprompt.h"
#include "modaldriver.h"
#include "tailview/filtertext.h"
#include "tailview/scintillawnd.h"
#include "displaytext.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

using Sci = QsciScintillaBase;

namespace {

// The moving end of the selection; it equals Anchor when nothing is selected.
long Caret(const CScintillaWnd &edit)
{
    return edit.SendScintilla(Sci::SCI_GETCURRENTPOS);
}

// The fixed end of the selection; after a find it holds the match start.
long Anchor(const CScintillaWnd &edit)
{
    return edit.SendScintilla(Sci::SCI_GETANCHOR);
}

// Message boxes shown while the display searches: text, title, buttons.
struct Messages
{
    // Gets one entry per box, in order, so an unexpected second box shows up in a comparison.
    QStringList texts;
    // Title and buttons keep only the values of the last box shown.
    QString title;
    QMessageBox::StandardButtons buttons;
};

// Registers a handler that records the box and accepts it; ctrlF calls it from inside the find
// dialog's handler.
void AnswerMessage(CModalDriver &driver, Messages &messages)
{
    driver.When<QMessageBox>([&messages](QMessageBox *box) {
        messages.texts << box->text();
        messages.title = box->windowTitle();
        messages.buttons = box->standardButtons();
        box->accept();
    });
}

} // namespace

// Search in the display: the forward search with its wrap-around, the find
// dialog flow of Ctrl+F and F3, each with real key events and the modal
// windows answered from their own event loops.
class TestScintillaFind : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findNext_data();
    void findNext();
    void f3WalksAndWraps();
    void selectedText();
    void ctrlF_data();
    void ctrlF();
    void koreanWordInCp949Text();
    void withoutPrompt();

private:
    // Outlives each test's display, which gets its address through SetFindPrompt in init.
    CFindDialogPrompt m_prompt;
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<CScintillaWnd> m_edit;
};

void TestScintillaFind::init()
{
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(400, 300);
    m_edit = std::make_unique<CScintillaWnd>();
    QVERIFY(m_edit->Create(QStringLiteral("EDIT"), WS_CHILD | WS_VISIBLE, QRect(0, 0, 400, 300), m_parent.get(), 1));
    m_edit->SetFindPrompt(&m_prompt);
    m_parent->show();
    // Without an active window, key clicks and focusWidget checks would not reach the display.
    QApplication::setActiveWindow(m_parent.get());
    QVERIFY(QTest::qWaitForWindowActive(m_parent.get()));
}

void TestScintillaFind::cleanup()
{
    // The display is deleted before its parent; deleting the parent first would delete the child
    // through Qt's ownership and leave m_edit dangling.
    m_edit.reset();
    m_parent.reset();
}

void TestScintillaFind::findNext_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("msgOnWrap");
    QTest::addColumn<int>("start"); // -1: no match
    QTest::addColumn<bool>("announced");
    // Matches start at 0 ("abc"), 6 ("ABC") and 12 ("abc").
    const QByteArray text("abc x ABC y abc\n");
    QTest::addRow("at the caret") << text << 0 << "abc" << true << 0 << false;
    // From caret 1 the match at 0 is already behind, and the search ignores case, so "ABC" at 6 is
    // next.
    QTest::addRow("after the caret, case ignored") << text << 1 << "abc" << true << 6 << false;
    // Caret 7 lies inside "ABC", so the next match starting after it is at 12.
    QTest::addRow("last one") << text << 7 << "abc" << true << 12 << false;
    // No match starts at or after 13, so the search starts over from the top and finds 0.
    QTest::addRow("wraps to position 0, announced") << text << 13 << "abc" << true << 0 << true;
    QTest::addRow("wraps silently") << text << 13 << "abc" << false << 0 << false;
    // The search after wrapping finds the first match in the text, here "q" at 3, not only one at
    // position 0.
    QTest::addRow("wraps to a later match") << QByteArray("zz q zz\n") << 6 << "q" << true << 3 << true;
    QTest::addRow("upper case finds lower") << text << 1 << "ABC" << false << 6 << false;
    QTest::addRow("nowhere") << text << 3 << "abd" << true << -1 << false;
    // An empty search text finds nothing and leaves the caret alone.
    QTest::addRow("empty text") << text << 3 << "" << true << -1 << false;
}

void TestScintillaFind::findNext()
{
    QFETCH(QByteArray, text);
    QFETCH(int, caret);
    QFETCH(QString, what);
    QFETCH(bool, msgOnWrap);
    QFETCH(int, start);
    QFETCH(bool, announced);

    CScintillaWnd &edit = *m_edit;
    edit.SetAllText(text.constData(), text.size());
    edit.SetSelection(caret, caret);
    edit.m_bMsgWhenFindEnd = msgOnWrap;
    m_parent->setFocus();
    Messages messages;
    bool selectedWhenAnnounced = false;
    CModalDriver driver;
    // The handler is registered only for rows that allow a wrap notice.
    if (msgOnWrap) {
        driver.When<QMessageBox>([&](QMessageBox *box) {
            messages.texts << box->text();
            messages.title = box->windowTitle();
            messages.buttons = box->standardButtons();
            // Records whether a selection already existed while the box was open, so the check
            // further down can show the notice comes before the match is selected.
            selectedWhenAnnounced = Anchor(edit) != Caret(edit);
            box->accept();
        });
    }
    const bool found = edit.FindNext(what);
    QCOMPARE(found, start >= 0);
    if (found) {
        QCOMPARE(Anchor(edit), long(start));
        // The match end is start plus the UTF-8 byte length of what, since positions count bytes.
        QCOMPARE(Caret(edit), long(start + what.toUtf8().size()));
        // A successful find moves focus from the parent to the display.
        QCOMPARE(m_parent->focusWidget(), &edit);
    } else {
        QCOMPARE(Caret(edit), long(caret));
        QCOMPARE(Anchor(edit), long(caret));
    }
    if (announced) {
        QCOMPARE(messages.texts, QStringList{QStringLiteral("처음부터 다시 검색합니다.")});
        QCOMPARE(messages.title, QStringLiteral("Lumvue"));
        QCOMPARE(messages.buttons, QMessageBox::Ok);
        QVERIFY(!selectedWhenAnnounced); // the message comes before the selection
    } else {
        QCOMPARE(messages.texts, QStringList());
    }
}

void TestScintillaFind::f3WalksAndWraps()
{
    CScintillaWnd &edit = *m_edit;
    // "ERROR" starts at 0 and at 13, after "ERROR one\n" (10 bytes) and "ok\n" (3 bytes).
    edit.SetAllText("ERROR one\nok\nERROR two\n", 23);
    edit.setFocus();
    // Nothing searched yet: F3 does nothing.
    edit.SetSelection(3, 3);
    QTest::keyClick(&edit, Qt::Key_F3);
    QCOMPARE(Caret(edit), 3L);
    QCOMPARE(DisplayText(edit), QByteArray("ERROR one\nok\nERROR two\n"));

    edit.m_strFindText = QStringLiteral("error");
    QList<long> starts;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&edit, Qt::Key_F3);
        starts << Anchor(edit);
    }
    // From caret 3 the first F3 finds 13, the second wraps to 0, and the third finds 13 again;
    // "error" matches regardless of case.
    QCOMPARE(starts, (QList<long>{13, 0, 13}));
    // Ctrl+F3 is not the search.
    edit.SetSelection(0, 0);
    // Moving the selection to 0 first means any search would have moved the caret to 5.
    QTest::keyClick(&edit, Qt::Key_F3, Qt::ControlModifier);
    QCOMPARE(Caret(edit), 0L);
}

void TestScintillaFind::selectedText()
{
    CScintillaWnd &edit = *m_edit;
    QCOMPARE(edit.GetSelectedText(), QString());
    // EncodeCp949's optional is dereferenced directly, because the Korean text given here must
    // encode.
    const QByteArray cp949 = *EncodeCp949(QStringLiteral("첫 줄 오류\nsecond line\n"));
    edit.SetAllText(cp949.constData(), cp949.size());
    QCOMPARE(edit.GetSelectedText(), QString());
    // In UTF-8, "첫 줄 " takes 3+1+3+1 = 8 bytes, so 8 to 15 covers the two syllables and the line
    // feed.
    edit.SetSelection(8, 15); // "오류" (3 bytes each in the display) and the line end
    QCOMPARE(edit.GetSelectedText(), QStringLiteral("오류\n"));
    // A rectangular selection comes out longer than end minus start.
    edit.SendScintilla(Sci::SCI_SETSELECTIONMODE, Sci::SC_SEL_RECTANGLE);
    edit.SendScintilla(Sci::SCI_SETANCHOR, 0L);
    edit.SendScintilla(Sci::SCI_SETCURRENTPOS, 16L);
    edit.SendScintilla(Sci::SCI_SETSELECTIONMODE, Sci::SC_SEL_RECTANGLE);
    const QString rectangle = edit.GetSelectedText();
    // The rectangle's rows come out joined by line ends.
    QVERIFY(rectangle.contains(QLatin1Char('\n')));
    QVERIFY(rectangle.toUtf8().size() >= 2);
}

void TestScintillaFind::ctrlF_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<QString>("typed"); // empty: confirm as proposed; "\x1b": Esc
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("lastAfter");
    QTest::addColumn<int>("anchorAfter");
    QTest::addColumn<int>("caretAfter");
    QTest::addColumn<QString>("message");
    // Text: "alpha beta\ngamma beta\n"
    QTest::addRow("selection proposed") << 0 << 5 << "gamma" << "" << "alpha" << "alpha" << 0 << 5 << "";
    // With an empty selection the last text is proposed; "beta" is found at 6 to 10.
    QTest::addRow("last text proposed") << 2 << 2 << "beta" << "" << "beta" << "beta" << 6 << 10 << "";
    // The typed word is searched from caret 0 and found at 11 to 16.
    QTest::addRow("nothing to propose") << 0 << 0 << "" << "gamma" << "" << "gamma" << 11 << 16 << "";
    // A failed search still stores the typed text, but it leaves the selection at 3 and shows the
    // message.
    QTest::addRow("not found") << 3 << 3 << "beta" << "delta" << "beta" << "delta" << 3 << 3
                               << "찾는 검색어가 없습니다.";
    // Esc leaves the remembered text and the selection unchanged, and shows no message.
    QTest::addRow("cancel keeps everything") << 3 << 3 << "beta" << "\x1b" << "beta" << "beta" << 3 << 3 << "";
}

void TestScintillaFind::ctrlF()
{
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    QFETCH(QString, lastText);
    QFETCH(QString, typed);
    QFETCH(QString, proposed);
    QFETCH(QString, lastAfter);
    QFETCH(int, anchorAfter);
    QFETCH(int, caretAfter);
    QFETCH(QString, message);

    CScintillaWnd &edit = *m_edit;
    edit.SetAllText("alpha beta\ngamma beta\n", 22);
    edit.SetSelection(selStart, selEnd);
    edit.m_strFindText = lastText;
    edit.setFocus();

    QString shown;
    Messages messages;
    CModalDriver driver;
    // Runs while the find dialog is open; the message handler is added here so it is ready before
    // Return triggers the search.
    driver.When<CDlgFind>([&](CDlgFind *dlg) {
        auto *field = qobject_cast<QLineEdit *>(dlg->GetDlgItem(CDlgFind::IDC_FIND_TEXT));
        shown = field->text();
        if (!message.isEmpty())
            AnswerMessage(driver, messages);
        if (typed == QLatin1String("\x1b")) {
            QTest::keyClick(field, Qt::Key_Escape);
            return;
        }
        if (!typed.isEmpty())
            QTest::keyClicks(field, typed); // replaces the selected proposal
        QTest::keyClick(field, Qt::Key_Return);
    });
    // Returns only after the handler has closed the dialog.
    QTest::keyClick(&edit, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(shown, proposed);
    QCOMPARE(edit.m_strFindText, lastAfter);
    QCOMPARE(Anchor(edit), long(anchorAfter));
    QCOMPARE(Caret(edit), long(caretAfter));
    QCOMPARE(messages.texts, message.isEmpty() ? QStringList() : QStringList{message});
    // Focus returns to the display after the dialog closes.
    QCOMPARE(m_parent->focusWidget(), &edit);
    // The keys went nowhere else.
    QCOMPARE(DisplayText(edit), QByteArray("alpha beta\ngamma beta\n"));
}

void TestScintillaFind::koreanWordInCp949Text()
{
    CScintillaWnd &edit = *m_edit;
    const QByteArray cp949 = *EncodeCp949(QStringLiteral("정상 처리\n데이터베이스 오류 발생\n"));
    edit.SetAllText(cp949.constData(), cp949.size());
    edit.SetSelection(0, 0);
    // The Unicode word is found in text that arrived as CP949 bytes.
    QVERIFY(edit.HasMatch(QStringLiteral("오류")));
    QVERIFY(!edit.HasMatch(QStringLiteral("경고")));
    QVERIFY(edit.FindNext(QStringLiteral("오류")));
    QCOMPARE(edit.GetSelectedText(), QStringLiteral("오류"));
}

void TestScintillaFind::withoutPrompt()
{
    CScintillaWnd &edit = *m_edit;
    edit.SetFindPrompt(nullptr);
    edit.SetAllText("abc x abc\n", 10);
    edit.SetSelection(8, 8);
    edit.m_bMsgWhenFindEnd = true;
    edit.m_strFindText = QStringLiteral("abc");
    edit.setFocus();
    bool asked = false;
    CModalDriver driver;
    // QMessageBox is also a QDialog, so this catches a wrap notice as well as a find dialog.
    driver.When<QDialog>([&asked](QDialog *dlg) {
        asked = true;
        dlg->reject();
    });
    // F3 wraps around without a notice; Ctrl+F asks nothing and moves nothing.
    QTest::keyClick(&edit, Qt::Key_F3);
    // From caret 8, "abc" at 0 to 3 is found by wrapping, and m_bMsgWhenFindEnd being true still
    // produces no notice.
    QCOMPARE(Anchor(edit), 0L);
    QCOMPARE(Caret(edit), 3L);
    // Without a prompt, Ctrl+F leaves the selection and the remembered text as they were.
    QTest::keyClick(&edit, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(Anchor(edit), 0L);
    QCOMPARE(Caret(edit), 3L);
    QCOMPARE(edit.m_strFindText, QStringLiteral("abc"));
    QVERIFY(!asked);
    QCOMPARE(DisplayText(edit), QByteArray("abc x abc\n"));
}

// Creates the QApplication that the widgets, the clipboard and key events need.
QTEST_MAIN(TestScintillaFind)
#include "tst_scintillafind.moc"
