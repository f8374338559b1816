#include "filewriter.h"
#include "tailview/displayaccessible.h"
#include "tailview/scintillawnd.h"
#include "viewfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QTest>

using Sci = QsciScintillaBase;

namespace {

QAccessibleTextInterface *TextOf(QWidget *display)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(display);
    return accessible ? accessible->textInterface() : nullptr;
}

// The change notices the display sends while a tool listens, as text.
QStringList g_notices;
void RecordNotice(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        g_notices << QStringLiteral("+%1 %2").arg(inserted->changePosition()).arg(inserted->textInserted());
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        g_notices << QStringLiteral("-%1 %2").arg(removed->changePosition()).arg(removed->textRemoved());
        break;
    }
    default:
        break;
    }
}

// Stands in for an assistive tool for its lifetime: the display sends its
// notices, and they are recorded.
class CListeningTool
{
public:
    CListeningTool()
    {
        g_notices.clear();
        CDisplayAccessible::ForceListening(true, RecordNotice);
    }
    ~CListeningTool() { CDisplayAccessible::ForceListening(false); }
};

// Hangul (3 bytes, 1 unit each in UTF-16) and a character outside the basic
// plane (4 bytes, 2 units) make byte positions and offsets part ways.
const QString kHangul = QStringLiteral("가나다 한글");
const QString kOutside = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600

} // namespace

// The display's text for assistive tools: read through Qt's accessibility
// interface, in UTF-16 offsets, line by line, with caret and selection.
class TestDisplayAccessible : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsFollowedFileLineByLine();
    void boundaries_data();
    void boundaries();
    void caretAndSelection();
    void noticesOnlyWhileToolListens();

private:
    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<CScintillaWnd> m_edit;
};

void TestDisplayAccessible::init()
{
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(400, 300);
    m_edit = std::make_unique<CScintillaWnd>();
    QVERIFY(m_edit->Create(QStringLiteral("EDIT"), WS_CHILD | WS_VISIBLE, QRect(0, 0, 400, 300), m_parent.get(), 1));
    m_edit->SetEncoding("UTF-8");
    m_parent->show();
}

void TestDisplayAccessible::cleanup()
{
    m_edit.reset();
    m_parent.reset();
}

// A followed file of 100,000 lines read back one line at a time from the end
// of the previous one, as a screen reader walks a text.
void TestDisplayAccessible::readsFollowedFileLineByLine()
{
    constexpr int kLines = 100000;
    QStringList lines;
    lines.reserve(kLines);
    int units = 0;
    for (int i = 0; i < kLines; ++i) {
        QString line = QStringLiteral("%1 12:00:%2 worker\tstep %3").arg(i, 6, 10, QLatin1Char('0')).arg(i % 60).arg(i);
        if (i % 7 == 3)
            line += QLatin1Char(' ') + kHangul;
        if (i % 11 == 5)
            line += QLatin1Char(' ') + kOutside + QStringLiteral(" done");
        lines << line;
        units += int(line.size()) + 1;
    }
    CViewFixture f(CSetupSettings::kMaxBufferSize);
    CKavrixView *view = FollowGrowingFile(f, QStringLiteral("big.log"), lines);
    QVERIFY(view);
    const QString log = f.Path(QStringLiteral("big.log"));
    CScintillaWnd &edit = view->GetEditCtrl();
    QTRY_VERIFY(!edit.HasPendingText());
    QCOMPARE(view->GetReadPos(), QFileInfo(log).size());

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&edit);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->text(QAccessible::Name).contains(QStringLiteral("big.log")));
    QCOMPARE(accessible->object(), &edit);
    QVERIFY(accessible->state().focusable);
    QVERIFY(accessible->state().multiLine);
    QAccessibleTextInterface *text = accessible->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), units);

    int offset = 0;
    for (int i = 0; i < kLines; ++i) {
        int start = -1;
        int end = -1;
        const QString got = text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        if (got != lines.at(i) + QLatin1Char('\n') || start != offset) {
            QFAIL(qPrintable(QStringLiteral("line %1 at offset %2: \"%3\" from %4").arg(i).arg(offset).arg(got).arg(start)));
        }
        offset = end;
    }
    QCOMPARE(offset, units);
    // The newest line, as a screen reader asks for it from the end; the
    // caret waits at the start of the empty line after it.
    int start = -1;
    int end = -1;
    QCOMPARE(text->textBeforeOffset(units, QAccessible::LineBoundary, &start, &end), lines.last() + QLatin1Char('\n'));
    QCOMPARE(end, units);
    QCOMPARE(text->cursorPosition(), units);
    QCOMPARE(text->textAtOffset(units, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(start, units);
    QCOMPARE(end, units);

    // A range across a character outside the basic plane and Hangul.
    int line5Start = 0;
    for (int i = 0; i < 5; ++i)
        line5Start += int(lines.at(i).size()) + 1;
    QCOMPARE(text->text(line5Start, line5Start + int(lines.at(5).size())), lines.at(5));
    QCOMPARE(text->text(line5Start - 3, line5Start + 4), lines.at(4).right(2) + QLatin1Char('\n') + lines.at(5).left(4));

    // More text comes in: the index follows.
    QVERIFY(AppendFile(log, QStringLiteral("last %1\n").arg(kHangul).toUtf8()));
    CViewFixture::Tick(view);
    QTRY_VERIFY(!edit.HasPendingText());
    QCOMPARE(text->characterCount(), units + int(kHangul.size()) + 6);
    QCOMPARE(text->textAtOffset(units, QAccessible::LineBoundary, &start, &end), QStringLiteral("last %1\n").arg(kHangul));
}

void TestDisplayAccessible::boundaries_data()
{
    // The display holds "ab 가<U+1F600>c\nsecond line. more\n": offsets
    // 0..6 on the first line (the pair at 4 and 5), 7 its line end, 8..24
    // the second line, 25 its line end, 26 the end of the text.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("where"); // -1 before, 0 at, 1 after
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    const QString first = QStringLiteral("ab 가") + kOutside + QStringLiteral("c\n");
    const QString second = QStringLiteral("second line. more\n");
    const int line = QAccessible::LineBoundary;
    const int chr = QAccessible::CharBoundary;
    const int word = QAccessible::WordBoundary;
    QTest::addRow("line at start") << line << 0 << 0 << first << 0 << 8;
    QTest::addRow("line at its end") << line << 0 << 7 << first << 0 << 8;
    QTest::addRow("second line") << line << 0 << 8 << second << 8 << 26;
    QTest::addRow("line after first") << line << 1 << 3 << second << 8 << 26;
    QTest::addRow("line before second") << line << -1 << 10 << first << 0 << 8;
    QTest::addRow("no line before first") << line << -1 << 2 << QString() << -1 << -1;
    QTest::addRow("line before end") << line << -1 << 26 << second << 8 << 26;
    QTest::addRow("beyond the text") << line << 0 << 40 << QString() << -1 << -1;
    QTest::addRow("hangul char") << chr << 0 << 3 << QStringLiteral("가") << 3 << 4;
    QTest::addRow("pair from its first half") << chr << 0 << 4 << kOutside << 4 << 6;
    QTest::addRow("pair from its second half") << chr << 0 << 5 << kOutside << 4 << 6;
    QTest::addRow("char after the pair") << chr << 1 << 4 << QStringLiteral("c") << 6 << 7;
    QTest::addRow("char before c") << chr << -1 << 6 << kOutside << 4 << 6;
    QTest::addRow("no char at the end") << chr << 0 << 26 << QString() << -1 << -1;
    QTest::addRow("word") << word << 0 << 10 << QStringLiteral("second") << 8 << 14;
    QTest::addRow("word after") << word << 1 << 15 << QStringLiteral(".") << 19 << 20;
    QTest::addRow("whole text") << int(QAccessible::NoBoundary) << 0 << 12 << first + second << 0 << 26;
}

void TestDisplayAccessible::boundaries()
{
    QFETCH(int, type);
    QFETCH(int, where);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    QFETCH(int, start);
    QFETCH(int, end);
    const QByteArray utf8 = (QStringLiteral("ab 가") + kOutside + QStringLiteral("c\nsecond line. more\n")).toUtf8();
    m_edit->SetAllText(utf8.constData(), utf8.size());
    QAccessibleTextInterface *text = TextOf(m_edit.get());
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 26);
    const auto boundary = static_cast<QAccessible::TextBoundaryType>(type);
    int gotStart = 0;
    int gotEnd = 0;
    const QString got = where < 0   ? text->textBeforeOffset(offset, boundary, &gotStart, &gotEnd)
                        : where > 0 ? text->textAfterOffset(offset, boundary, &gotStart, &gotEnd)
                                    : text->textAtOffset(offset, boundary, &gotStart, &gotEnd);
    QCOMPARE(got, expected);
    QCOMPARE(gotStart, start);
    QCOMPARE(gotEnd, end);
}

// Caret and selection in offsets both ways: what the display holds is what
// the interface says, and what a tool sets is what the display shows.
void TestDisplayAccessible::caretAndSelection()
{
    const QByteArray utf8 = (kHangul + QLatin1Char('\n') + kOutside + QStringLiteral("xyz\n")).toUtf8();
    m_edit->SetAllText(utf8.constData(), utf8.size());
    QAccessibleTextInterface *text = TextOf(m_edit.get());
    QVERIFY(text);
    QCOMPARE(text->cursorPosition(), 13); // the start of the last line, after lines of 7 and 6 units
    QCOMPARE(text->selectionCount(), 0);

    // Bytes 17 to 23: from the pair's start to after "xy".
    m_edit->SetSelection(17, 23);
    QCOMPARE(text->selectionCount(), 1);
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    QCOMPARE(start, 7);
    QCOMPARE(end, 11);
    QCOMPARE(text->text(start, end), kOutside + QStringLiteral("xy"));

    text->setSelection(0, 2, 9);
    qint64 selStart = 0;
    qint64 selEnd = 0;
    m_edit->GetSelection(selStart, selEnd);
    QCOMPARE(selStart, 6);
    QCOMPARE(selEnd, 21);
    QCOMPARE(m_edit->GetSelectedText(), kHangul.mid(2) + QLatin1Char('\n') + kOutside);
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    text->setCursorPosition(10);
    QCOMPARE(CaretPos(*m_edit), 22);
    QCOMPARE(text->cursorPosition(), 10);

    // Focus lands on the display itself (not its viewport), so a screen
    // reader that follows the focus finds the text.
    m_parent->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_parent.get()));
    m_edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), m_edit.get());
    QVERIFY(QAccessible::queryAccessibleInterface(m_edit.get())->state().focused);

    // The rectangle of a character lies on the display, and the point in it
    // gives the character back.
    const QRect box = text->characterRect(9);
    QVERIFY(box.isValid());
    QCOMPARE(text->offsetAtPoint(box.center()), 9);
}

// Appends, the line cap's removals and a clear reach a listening tool as one
// notice each, with the text and its offset; without a tool the display does
// no accessibility work at all, not even Scintilla's UTF-16 index.
void TestDisplayAccessible::noticesOnlyWhileToolListens()
{
    CScintillaWnd &edit = *m_edit;
    QVERIFY(TextOf(&edit));
    edit.SetAllText("one\n", 4);
    edit.AppendText("two\n", 4);
    edit.ClearAll();
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETLINECHARACTERINDEX), long(Sci::SC_LINECHARACTERINDEX_NONE));

    const CListeningTool tool;
    const QByteArray first = (kHangul + QStringLiteral("\nline 2\n")).toUtf8();
    edit.SetAllText(first.constData(), first.size());
    const QByteArray more = (QStringLiteral("line 3 ") + kOutside + QStringLiteral("\nline 4\n")).toUtf8();
    edit.AppendText(more.constData(), more.size());
    QCOMPARE(g_notices, QStringList({QStringLiteral("+0 %1\nline 2\n").arg(kHangul),
                                     QStringLiteral("+14 line 3 %1\nline 4\n").arg(kOutside)}));

    // The cap takes the two oldest lines after the append.
    g_notices.clear();
    edit.SetMaxLines(2);
    QCOMPARE(g_notices, QStringList({QStringLiteral("-0 %1\nline 2\n").arg(kHangul)}));
    g_notices.clear();
    edit.AppendText("line 5\n", 7);
    // The oldest line goes before the new one comes in.
    QCOMPARE(g_notices, QStringList({QStringLiteral("-0 line 3 %1\n").arg(kOutside), QStringLiteral("+7 line 5\n")}));
    QCOMPARE(TextOf(&edit)->characterCount(), 14);

    g_notices.clear();
    edit.ClearAll();
    QCOMPARE(g_notices, QStringList({QStringLiteral("-0 line 4\nline 5\n")}));
    QCOMPARE(TextOf(&edit)->characterCount(), 0);
}

QTEST_MAIN(TestDisplayAccessible)
#include "tst_displayaccessible.moc"
