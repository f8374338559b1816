#include "tailview/scintillawnd.h"
#include "viewfixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using Sci = QsciScintillaBase;

namespace {
// The filter words that the lexer cannot colour carry the first container indicator.
bool HighlightIndicatorAt(const CScintillaWnd &edit, long pos)
{
    return edit.SendScintilla(Sci::SCI_INDICATORVALUEAT, static_cast<unsigned long>(Sci::INDIC_CONTAINER), pos) != 0;
}
} // namespace

// The display control on its own: its set-up, text in and out, the filter
// words' colour and its keys.
class TestScintillaWnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void setUp();
    void nullAndSplitText();
    void highlightWords_data();
    void highlightWords();
    void koreanWordAcrossChunks();
    void heldBackWhileNotOnScreen();
    void caretKeysWhileRewrapping();
    void cappedAppendLeavesOnlyNewLinesToWrap();
    void ownKeysBeforeShortcuts();
    void copiedTextOutlivesChanges_data();
    void copiedTextOutlivesChanges();
    void nothingBeforeCreate();
    void noWholeTextWorkPerChange();
    void fontAndWrapInRange_data();
    void fontAndWrapInRange();
    void koreanFixedWidthByDefault();
    void onlyChangesRewrap_data();
    void onlyChangesRewrap();
    void coveredDisplayWrapsWhenShown();

private:
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<CScintillaWnd> m_edit;
};

void TestScintillaWnd::init()
{
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(400, 300);
    m_edit = std::make_unique<CScintillaWnd>();
    QVERIFY(m_edit->Create(QStringLiteral("EDIT"), WS_CHILD | WS_VISIBLE, QRect(0, 0, 400, 300),
                           m_parent.get(), 12345));
    m_parent->show();
}

void TestScintillaWnd::cleanup()
{
    m_edit.reset();
    m_parent.reset();
}

void TestScintillaWnd::setUp()
{
    CScintillaWnd &edit = *m_edit;
    QCOMPARE(edit.parentWidget(), m_parent.get());
    QCOMPARE(edit.objectName(), QStringLiteral("EDIT"));
    QVERIFY(edit.isVisible());
    QVERIFY(!edit.Create(QStringLiteral("EDIT"), WS_CHILD, QRect(), m_parent.get(), 1));
    // Hangul shows only in UTF-8; undo history would grow with every append.
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETCODEPAGE), long(Sci::SC_CP_UTF8));
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETUNDOCOLLECTION), 0);
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETLEXER), long(Sci::SCLEX_CPP));
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETTABWIDTH), 4);
    // Four digits wide, measured before the display's own styles are set.
    const QsciScintillaBase plain;
    const long digit = plain.SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_LINENUMBER, "9");
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETMARGINWIDTHN, 0UL), 4 * digit + 10);
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETMARGINWIDTHN, 1UL), 16);
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETCARETLINEVISIBLE), 1);
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETCARETLINEBACK), 0xFFEEE0);
    QCOMPARE(edit.SendScintilla(Sci::SCI_STYLEGETFORE, 16UL), 0x0000FF);
    QCOMPARE(edit.SendScintilla(Sci::SCI_STYLEGETBACK, Sci::STYLE_LINENUMBER), 0xEFEFEF);
}

void TestScintillaWnd::nullAndSplitText()
{
    CScintillaWnd &edit = *m_edit;
    edit.SetAllText("one\ntwo\nthree", 13);
    edit.SendScintilla(Sci::SCI_GOTOPOS, 2UL);
    edit.SetAllText(nullptr, 0);
    QCOMPARE(DisplayText(edit), QByteArray("one\ntwo\nthree"));
    QCOMPARE(CaretPos(edit), 2);
    edit.AppendText(nullptr, 0);
    QCOMPARE(CaretPos(edit), 8); // start of the last line

    // A lead byte held from the last append does not survive a new text.
    edit.AppendText("\n\xB0", 2);
    QCOMPARE(DisplayText(edit), QByteArray("one\ntwo\nthree\n"));
    edit.SetAllText("y", 1);
    QCOMPARE(DisplayText(edit), QByteArray("y"));
}

void TestScintillaWnd::highlightWords_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("highlighted");
    QTest::addRow("word") << "ERROR" << QByteArray("x ERROR y") << 2 << true;
    QTest::addRow("two words") << "WARN ERROR" << QByteArray("a WARN b") << 2 << true;
    QTest::addRow("other case") << "ERROR" << QByteArray("x error y") << 2 << false;
    QTest::addRow("after Korean text")
        << "ERROR" << QByteArray("\xC7\xD1 ERROR") << 8 << true; // a UTF-8 position
    // Korean words, from CP949 text: "오류" (BF C0 B7 F9).
    QTest::addRow("Korean word") << "오류" << QByteArray("x \xBF\xC0\xB7\xF9 y") << 2 << true;
    QTest::addRow("Korean word, its end") << "오류" << QByteArray("x \xBF\xC0\xB7\xF9 y") << 7 << true;
    QTest::addRow("Korean and ASCII words") << "ERROR 오류" << QByteArray("\xBF\xC0\xB7\xF9") << 0 << true;
    QTest::addRow("Korean word inside a longer one")
        << "오류" << QByteArray("\xBF\xC0\xB7\xF9\xB0\xA1") << 0 << false;
    QTest::addRow("not a filter word") << "오류" << QByteArray("x y \xBF\xC0") << 4 << false;
}

void TestScintillaWnd::highlightWords()
{
    QFETCH(QString, words);
    QFETCH(QByteArray, text);
    QFETCH(int, at);
    QFETCH(bool, highlighted);
    CScintillaWnd &edit = *m_edit;
    edit.SetHighlightWords(words);
    edit.SetAllText(text.constData(), text.size());
    edit.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    const long style = edit.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(at));
    QCOMPARE(style == 16 || HighlightIndicatorAt(edit, at), highlighted);
}

void TestScintillaWnd::koreanWordAcrossChunks()
{
    CScintillaWnd &edit = *m_edit;
    edit.SetHighlightWords(QStringLiteral("오류"));
    // The word arrives in two reads, cut inside its first character.
    edit.SetAllText("a \xBF", 3);
    edit.AppendText("\xC0\xB7\xF9 b \xBF\xC0\xB7\xF9", 10);
    QVERIFY(HighlightIndicatorAt(edit, 2));
    QVERIFY(HighlightIndicatorAt(edit, 12));
    QVERIFY(!HighlightIndicatorAt(edit, 9));
    // A word that grows into a longer one with the next read loses its colour.
    edit.AppendText("\xB0\xA1", 2);
    QVERIFY(!HighlightIndicatorAt(edit, 12));
    QVERIFY(HighlightIndicatorAt(edit, 2));
    // New words apply to the text already shown.
    edit.SetHighlightWords(QString());
    QVERIFY(!HighlightIndicatorAt(edit, 2));
}

void TestScintillaWnd::heldBackWhileNotOnScreen()
{
    CScintillaWnd &edit = *m_edit;
    edit.SetAllText("one\ntwo\n", 8);
    edit.SetSelection(0, 3);
    m_parent->hide();

    // "가" (B0 A1) cut in two by the reads, and a zero byte.
    edit.AppendText("three \xB0", 7);
    edit.AppendText("\xA1\0x\n", 4);
    QVERIFY(edit.HasPendingText());
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETLENGTH), 8L);

    m_parent->show();
    QTRY_VERIFY(!edit.HasPendingText());
    QCOMPARE(DisplayText(edit), QByteArray("one\ntwo\nthree \xEA\xB0\x80\0x\n", 20));
    // The selection is where the user left it.
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETSELECTIONSTART), 0L);
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETSELECTIONEND), 3L);

    // Clearing and replacing drop what was held back.
    m_parent->hide();
    edit.AppendText("lost\n", 5);
    edit.ClearAll();
    edit.AppendText("kept\n", 5);
    m_parent->show();
    QTRY_VERIFY(!edit.HasPendingText());
    QCOMPARE(DisplayText(edit), QByteArray("kept\n"));
    m_parent->hide();
    edit.AppendText("lost\n", 5);
    edit.SetAllText("new\n", 4);
    QVERIFY(!edit.HasPendingText());
    QCOMPARE(DisplayText(edit), QByteArray("new\n"));
}

// A key that moves the caret makes Scintilla wrap, at once, every line that
// waits to be wrapped: seconds with a large display whose width has changed.
// The keys a reader uses (caret, word, paragraph, line scroll) answer at once
// where Scintilla would put the caret; any other waits while the display wraps
// the lines a pass at a time, and the keys after it wait with it, so that all
// take effect in the order typed.
void TestScintillaWnd::caretKeysWhileRewrapping()
{
    CScintillaWnd &edit = *m_edit;
    edit.SetWrapMode(1);
    // A key wraps hardly more than one of Scintilla's passes first, however
    // fast the machine, so that lines still wait after all the keys of a run.
    edit.SetKeyWrapBudget(0);
    QByteArray text;
    for (int i = 0; i < 30000; ++i)
        text += "2026-12-16 07:00:00.000 [worker-" + QByteArray::number(i % 8)
                + "] INFO com.example.Service - request " + QByteArray::number(i) + " handled"
                + QByteArray(i % 5 * 9, '.') + "\n";
    edit.AppendText(text.constData(), text.size());
    QTRY_VERIFY_WITH_TIMEOUT(!edit.HasPendingText() && !edit.IsWrapPending(), 120000);
    const auto press = [&](const QList<QKeyCombination> &keys) {
        for (const QKeyCombination key : keys)
            QTest::keyClick(&edit, key.key(), key.keyboardModifiers());
        return std::pair(edit.SendScintilla(Sci::SCI_GETANCHOR), CaretPos(edit));
    };
    // Alt+Home and Alt+End go by display lines: to a line's second display
    // line and back, and across the break between two. Alt with other
    // arrows, Ctrl+Shift with Up or Down, and Alt+Page Down move nothing.
    const QList<QList<QKeyCombination>> runs = {
        {Qt::Key_Up, Qt::Key_Up, Qt::Key_Home, Qt::CTRL | Qt::Key_Right, Qt::CTRL | Qt::Key_Right,
         Qt::CTRL | Qt::SHIFT | Qt::Key_Left, Qt::ALT | Qt::Key_End, Qt::Key_Right, Qt::ALT | Qt::Key_Home,
         Qt::ALT | Qt::Key_End, Qt::ALT | Qt::Key_Home},
        {Qt::Key_PageUp, Qt::Key_Down, Qt::Key_End, Qt::CTRL | Qt::Key_Left, Qt::CTRL | Qt::Key_Backslash,
         Qt::ALT | Qt::Key_Home, Qt::CTRL | Qt::SHIFT | Qt::Key_Backslash, Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight},
        {Qt::SHIFT | Qt::Key_Up, Qt::SHIFT | Qt::Key_Left, Qt::Key_Right, Qt::CTRL | Qt::SHIFT | Qt::Key_Right,
         Qt::CTRL | Qt::SHIFT | Qt::Key_Slash, Qt::ALT | Qt::Key_Left, Qt::ALT | Qt::Key_Up},
        {Qt::Key_Up, Qt::SHIFT | Qt::Key_Home, Qt::Key_Left, Qt::Key_Down, Qt::CTRL | Qt::Key_BracketLeft,
         Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft, Qt::ALT | Qt::Key_End, Qt::ALT | Qt::Key_End},
        // Line scrolls move the caret only when it would leave the screen.
        {Qt::CTRL | Qt::Key_Home, Qt::Key_Down, Qt::SHIFT | Qt::Key_End, Qt::CTRL | Qt::Key_Down,
         Qt::CTRL | Qt::Key_Down, Qt::CTRL | Qt::Key_End, Qt::CTRL | Qt::Key_Up, Qt::CTRL | Qt::Key_Up,
         Qt::CTRL | Qt::SHIFT | Qt::Key_Up, Qt::ALT | Qt::Key_PageDown},
    };
    for (const QList<QKeyCombination> &keys : runs) {
        // A new width: every line waits to be wrapped again, and the keys
        // answer at once, ...
        edit.resize(edit.width() - 7, edit.height());
        QVERIFY(edit.IsWrapPending());
        QCOMPARE(press({Qt::CTRL | Qt::Key_End}), std::pair(long(text.size()), long(text.size())));
        const auto early = press(keys);
        QVERIFY(edit.IsWrapPending());
        QVERIFY(!edit.HasHeldKeys());
        // ... where Scintilla puts the caret once every line is wrapped.
        QTRY_VERIFY_WITH_TIMEOUT(!edit.IsWrapPending(), 120000);
        press({Qt::CTRL | Qt::Key_End});
        QCOMPARE(early, press(keys));
    }

    // The rectangular selection's keys wait, and those after them too, until
    // the lines are wrapped; meanwhile the pointer says that the display is
    // busy.
    const Qt::CursorShape pointer = edit.viewport()->cursor().shape();
    edit.resize(edit.width() + 30, edit.height());
    QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, 'x');
    QVERIFY(edit.HasHeldKeys());
    QCOMPARE(edit.viewport()->cursor().shape(), Qt::BusyCursor);
    QCOMPARE(CaretPos(edit), 4); // the word move was not held
    QTRY_VERIFY_WITH_TIMEOUT(!edit.HasHeldKeys(), 120000);
    QCOMPARE(edit.viewport()->cursor().shape(), pointer);
    // The typed character makes Scintilla wrap its line again in idle time.
    QTRY_VERIFY_WITH_TIMEOUT(!edit.IsWrapPending(), 120000);
    QVERIFY2(DisplayText(edit).startsWith("x2026-12-16"), DisplayText(edit).left(20).constData());
}

void TestScintillaWnd::cappedAppendLeavesOnlyNewLinesToWrap()
{
    CScintillaWnd &edit = *m_edit;
    edit.SetWrapMode(1);
    edit.SetMaxLines(3000);
    QByteArray text;
    for (int i = 0; i < 3200; ++i)
        text += "line " + QByteArray::number(i) + " " + QByteArray("wrapped several times, ").repeated(16) + "\n";
    edit.AppendText(text.constData(), text.size());
    QTRY_VERIFY_WITH_TIMEOUT(!edit.HasPendingText() && !edit.IsWrapPending(), 60000);
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETLINECOUNT), 3001);

    // Scintilla wraps a few hundred lines at most per pass; the new lines
    // alone take one.
    const QByteArray more = "one more line\r\nand another\n";
    edit.AppendText(more.constData(), more.size());
    QVERIFY(edit.IsWrapPending());
    QVERIFY(edit.WrapPendingLines(0));
    // The cap held, the top lines went.
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETLINECOUNT), 3001);
    QVERIFY(DisplayText(edit).startsWith("line 202 "));
    QVERIFY(DisplayText(edit).endsWith(more));
}

void TestScintillaWnd::ownKeysBeforeShortcuts()
{
    CScintillaWnd &edit = *m_edit;
    int frameCopies = 0;
    QAction copy(m_parent.get());
    copy.setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    copy.setShortcutContext(Qt::WindowShortcut);
    m_parent->addAction(&copy);
    connect(&copy, &QAction::triggered, this, [&] { ++frameCopies; });
    QApplication::setActiveWindow(m_parent.get());
    QVERIFY(QTest::qWaitForWindowActive(m_parent.get()));
    edit.setFocus();

    edit.SetAllText("hello world", 11);
    edit.SetSelection(6, 11);
    QApplication::clipboard()->clear();
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("world"));
    QCOMPARE(frameCopies, 0);

    // Keys the control does not claim reach the window's shortcuts.
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(frameCopies, 1);
}

void TestScintillaWnd::copiedTextOutlivesChanges_data()
{
    QTest::addColumn<bool>("all"); // Ctrl+A, or the last line
    QTest::addColumn<QString>("change");
    QTest::addRow("all, appended to") << true << "append";
    QTest::addRow("all, lines over the cap") << true << "cap";
    QTest::addRow("all, typed into") << true << "type";
    QTest::addRow("all, cleared") << true << "clear";
    QTest::addRow("all, display closed") << true << "close";
    QTest::addRow("last line, lines before it over the cap") << false << "cap";
    QTest::addRow("last line, typed before it") << false << "type";
    QTest::addRow("last line, cleared") << false << "clear";
}

// The clipboard keeps what was copied, as the file holds it, whatever
// happens to the display before a program asks for it.
void TestScintillaWnd::copiedTextOutlivesChanges()
{
    QFETCH(bool, all);
    QFETCH(QString, change);
    CScintillaWnd &edit = *m_edit;
    edit.SetEncoding("UTF-8");
    const QByteArray text = "첫 줄\n" + QByteArray(1200, 'y') + " 끝\nzero " + QByteArray(1, '\0') + " byte\nlast\n";
    edit.AppendText(text.constData(), text.size());
    QTRY_VERIFY(!edit.HasPendingText());
    const long length = edit.SendScintilla(Sci::SCI_GETLENGTH);
    QVERIFY(length > text.size()); // the long line is broken on screen
    if (all) {
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        // Where Scintilla's own select all leaves the caret.
        QCOMPARE(edit.SendScintilla(Sci::SCI_GETANCHOR), length);
        QCOMPARE(CaretPos(edit), 0);
    } else {
        edit.SetSelection(length - 5, length);
    }
    QApplication::clipboard()->clear();
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    if (change == QLatin1String("append")) {
        edit.AppendText("more\n", 5);
    } else if (change == QLatin1String("cap")) {
        edit.SetMaxLines(1);
        QCOMPARE(DisplayText(edit), QByteArray("last\n"));
    } else if (change == QLatin1String("type")) {
        edit.SendScintilla(Sci::SCI_GOTOPOS, 3UL);
        QTest::keyClick(&edit, 'x');
        QVERIFY(DisplayText(edit).startsWith("첫x"));
    } else if (change == QLatin1String("clear")) {
        edit.ClearAll();
    } else {
        m_edit.reset();
    }
    const QMimeData *pasted = QApplication::clipboard()->mimeData();
    QVERIFY(pasted);
    QCOMPARE(pasted->data(QStringLiteral("text/plain")), all ? text : QByteArray("last\n"));
    QCOMPARE(pasted->text().toUtf8(), all ? text : QByteArray("last\n"));
}

void TestScintillaWnd::nothingBeforeCreate()
{
    CScintillaWnd edit;
    edit.SetAllText("text", 4);
    edit.AppendText("more", 4);
    edit.AddBookmark(1);
    edit.GotoNextBookmark();
    QVERIFY(!edit.IsCreated());
    QCOMPARE(DisplayText(edit), QByteArray());
    QCOMPARE(edit.GetCurrentLineNo(), 1);
}

// QScintilla's accessibility support counts the characters from the start of
// the text to each change and, after a change, to the caret: appends to a
// long display would slow down with everything shown. Neither hook may run.
void TestScintillaWnd::noWholeTextWorkPerChange()
{
    CScintillaWnd &edit = *m_edit;
    QSignalSpy modified(&edit, &QsciScintillaBase::SCN_MODIFIED);
    edit.SetAllText("one\n", 4);
    edit.AppendText("two\n", 4);
    edit.ClearAll();
    QCOMPARE(modified.count(), 0);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&edit);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    // Its text comes from Scintilla's UTF-16 line index, made only once a
    // tool asks for it.
    QVERIFY(accessible->textInterface());
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETLINECHARACTERINDEX), long(Sci::SC_LINECHARACTERINDEX_NONE));
}

void TestScintillaWnd::fontAndWrapInRange_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("shownPoints");
    QTest::addColumn<int>("wrap");
    QTest::addColumn<int>("shownWrap");
    QTest::addRow("as given") << 12 << 12 << 1 << 1;
    QTest::addRow("bounds") << 6 << 6 << 0 << 0;
    QTest::addRow("zero") << 0 << 6 << -1 << 0;
    QTest::addRow("negative") << -9 << 6 << 2 << 1;
    QTest::addRow("absurd") << 5000 << 72 << 1000 << 1;
}

void TestScintillaWnd::fontAndWrapInRange()
{
    QFETCH(int, points);
    QFETCH(int, shownPoints);
    QFETCH(int, wrap);
    QFETCH(int, shownWrap);
    m_edit->SetFontSize(points);
    m_edit->SetWrapMode(wrap);
    QCOMPARE(m_edit->SendScintilla(Sci::SCI_STYLEGETSIZE, Sci::STYLE_DEFAULT), long(shownPoints));
    QCOMPARE(m_edit->SendScintilla(Sci::SCI_GETWRAPMODE), long(shownWrap));
}

// The stored default face is a Windows font; the display still shows Hangul
// in a fixed-width face, under the name as stored.
void TestScintillaWnd::koreanFixedWidthByDefault()
{
    CScintillaWnd &edit = *m_edit;
    QByteArray face(64, '\0');
    edit.SendScintilla(Sci::SCI_STYLEGETFONT, Sci::STYLE_DEFAULT, face.data());
    QCOMPARE(QString::fromUtf8(face.constData()), QStringLiteral("굴림체"));
    const auto width = [&edit](const char *text) {
        return edit.SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, text);
    };
    QCOMPARE(width("iiii"), width("WWWW"));
    QCOMPARE(width("\xea\xb0\x80"), 2 * width("a")); // 가
}

QTEST_MAIN(TestScintillaWnd)
#include "tst_scintillawnd.moc"

void TestScintillaWnd::onlyChangesRewrap_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("wrap");
    QTest::addColumn<bool>("rewrapped");
    const QString font = QStringLiteral("Monospace");
    QTest::addRow("nothing changed") << font << 11 << 1 << false;
    QTest::addRow("size clamped to the one shown") << font << 2 << 1 << false;
    QTest::addRow("wrap counted as on") << font << 11 << 7 << false;
    QTest::addRow("other font") << QStringLiteral("DejaVu Sans") << 11 << 1 << true;
    QTest::addRow("other size") << font << 12 << 1 << true;
}

void TestScintillaWnd::onlyChangesRewrap()
{
    QFETCH(QString, font);
    QFETCH(int, points);
    QFETCH(int, wrap);
    QFETCH(bool, rewrapped);
    CScintillaWnd &edit = *m_edit;
    edit.SetWrapMode(1);
    edit.SetFontName(QStringLiteral("Monospace"));
    edit.SetFontSize(points < CScintillaWnd::kMinFontPoints ? CScintillaWnd::kMinFontPoints : 11);
    const QByteArray text = QByteArray("a line long enough to be wrapped at the width of the display, twice or more\n")
                                .repeated(300);
    edit.AppendText(text.constData(), text.size());
    QTRY_VERIFY(!edit.HasPendingText() && !edit.IsWrapPending());
    // Every line is laid out again after any change of the font, size or wrap.
    edit.SetFontName(font);
    edit.SetFontSize(points);
    edit.SetWrapMode(wrap);
    QCOMPARE(edit.IsWrapPending(), rewrapped);
}

// A display that is not on screen lays out no lines: what waits to be
// wrapped (after a new font here, or a reload) is wrapped once it is shown.
void TestScintillaWnd::coveredDisplayWrapsWhenShown()
{
    CScintillaWnd &edit = *m_edit;
    edit.SetWrapMode(1);
    edit.SetFontName(QStringLiteral("Monospace"));
    const QByteArray text = QByteArray("a line long enough to be wrapped at the width of the display, twice or more\n")
                                .repeated(3000);
    edit.AppendText(text.constData(), text.size());
    QTRY_VERIFY(!edit.HasPendingText() && !edit.IsWrapPending());
    m_parent->hide();
    edit.SetFontSize(14);
    QVERIFY(edit.IsWrapPending());
    QTRY_VERIFY(edit.IsWrapPaused());
    QVERIFY(edit.IsWrapPending());
    m_parent->show();
    QTRY_VERIFY(!edit.IsWrapPending());
    QVERIFY(!edit.IsWrapPaused());
}
