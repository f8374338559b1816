/*
 * Tests CKavrixView, the window that follows the end of a file, on real files written by the
 * test's helpers. CViewFixture supplies a frame that counts the view's signals and records the
 * file-info texts it is given, setup values the tests set, and Open, which makes a view on a path.
 * Tick drives the view's poll by hand, so each read happens when the test says. The slots check
 * what the Scintilla display holds, where the caret and selection sit, the read position and
 * backlog, the frame's counts and texts, and the poll timer's type and interval.
 */
#include "filewriter.h"
#include "viewfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using Sci = QsciScintillaBase;

// A view whose display could not be made.
class CInertView : public CKavrixView
{
public:
    using CKavrixView::CKavrixView;

protected:
    // Failing in CreateEditCtrl leaves the view without a display; inertWithoutDisplay gets one
    // through the fixture's view factory.
    bool CreateEditCtrl() override { return false; }
};

// The tail view on real files: what its display holds after opening and after
// each tick, its commands and messages, and the profile values it reads.
class TestKavrixView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void openShowsTail_data();
    void openShowsTail();
    void idleTickChangesNothing();
    void catchUp_data();
    void catchUp();
    void behindWhileCatchingUp();
    void fileComesAndGoes();
    void selectionSurvivesAppend_data();
    void selectionSurvivesAppend();
    void zeroBytesAreShown();
    void longLineInPieces_data();
    void longLineInPieces();
    void longDisplayEndsAtLastLine();
    void closeWithLargeDisplay();
    void oddFileSaysWhyWithoutBlocking_data();
    void oddFileSaysWhyWithoutBlocking();
    void fileBeyondTwoGiB();
    void koreanText_data();
    void koreanText();
    void filterCutsEachChunk();
    void noDescriptorLeft();
    void bookmarks();
    void escapeThenNewData();
    void reloadAndPostedClear();
    void stopThenStartCatchesUp();
    void pollsOfFilesAtRest_data();
    void pollsOfFilesAtRest();
    void profileValuesKeptInRange_data();
    void profileValuesKeptInRange();
    void applySettingsToOpenView_data();
    void applySettingsToOpenView();
    void inertWithoutDisplay();
    void focusAndResize();
    void onlyPlainKeysChangeText_data();
    void onlyPlainKeysChangeText();
};

void TestKavrixView::initTestCase()
{
    // Test mode points QStandardPaths at test locations instead of the user's own while the views
    // run.
    QStandardPaths::setTestModeEnabled(true);
}

void TestKavrixView::openShowsTail_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    // The fixture reads 1000 bytes at a time, so the first row is shown whole and the second shows
    // only its last 1000 bytes.
    QTest::addRow("shorter than the buffer") << true << Pattern(300);
    QTest::addRow("buffer + 37 bytes") << true << Pattern(1037);
    QTest::addRow("empty") << true << QByteArray();
    // A missing file still opens, with an empty display and a reload pending.
    QTest::addRow("missing") << false << QByteArray();
}

void TestKavrixView::openShowsTail()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    CViewFixture f;
    if (exists)
        QVERIFY(WriteFile(f.Path("log"), content));

    CKavrixView *view = f.Open(f.Path("log"));
    QVERIFY(view);
    // right(1000) is the whole content when it is shorter, so one comparison covers every row.
    QCOMPARE(DisplayText(view), content.right(1000));
    // The read position is the file's length, not the amount shown: 1037 for the second row.
    QCOMPARE(view->GetReadPos(), content.size());
    QCOMPARE(view->IsReloadPending(), !exists);
    // The load tells the frame once; lines reached the display unless the file is empty.
    QCOMPARE(f.m_frame.m_nSignals, exists ? 1 : 0);
    QCOMPARE(f.m_frame.m_nShownSignals, content.isEmpty() ? 0 : 1);
    if (exists)
        QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("%1 bytes").arg(content.size()));
}

void TestKavrixView::idleTickChangesNothing()
{
    CViewFixture f;
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += "line " + QByteArray::number(i) + "\n";
    QVERIFY(WriteFile(f.Path("log"), lines.right(1000)));
    CKavrixView *view = f.Open(f.Path("log"));
    CScintillaWnd &edit = view->GetEditCtrl();
    // The caret and the first visible line are set by hand so that the ticks can be seen to keep
    // them.
    edit.SendScintilla(Sci::SCI_GOTOPOS, 25UL);
    edit.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 3UL);
    const int signalCount = f.m_frame.m_nSignals;
    const int infos = f.m_frame.m_fileInfos.size();

    // Three ticks without growth must leave caret, scroll position, signals, file info and text as
    // they were.
    CViewFixture::Tick(view, 3);
    QCOMPARE(CaretPos(edit), 25);
    QCOMPARE(edit.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE), 3);
    QCOMPARE(f.m_frame.m_nSignals, signalCount);
    QCOMPARE(f.m_frame.m_fileInfos.size(), infos);
    QCOMPARE(DisplayText(view), lines.right(1000));
}

void TestKavrixView::catchUp_data()
{
    // The fixture reads 1000 bytes at a time; more than 20 reads behind, the
    // display jumps to the file's last read.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<qint64>("grown");
    QTest::addColumn<QByteArray>("marker");
    QTest::addRow("three reads") << QByteArray("start\n") << qint64(3000) << QByteArray();
    // 20000 bytes is exactly 20 reads behind and is still read in full.
    QTest::addRow("at the threshold") << QByteArray("start\n") << qint64(20000) << QByteArray();
    // One byte over: only the last 1000 of the 20001 bytes are shown, and the marker counts the
    // other 19,001 with thousands separators.
    QTest::addRow("one byte over") << QByteArray("start\n") << qint64(20001)
                                   << QByteArray("\u2500\u2500 19,001 bytes skipped \u2500\u2500\n");
    // When the display ended in a partial line, the marker begins with a line feed of its own;
    // 1,234,567 less 1000 is 1,233,567.
    QTest::addRow("over, after a partial line") << QByteArray("start") << qint64(1234567)
                                                << QByteArray("\n\u2500\u2500 1,233,567 bytes skipped \u2500\u2500\n");
}

void TestKavrixView::catchUp()
{
    QFETCH(QByteArray, before);
    QFETCH(qint64, grown);
    QFETCH(QByteArray, marker);
    CViewFixture f;
    QVERIFY(WriteFile(f.Path("log"), before));
    CKavrixView *view = f.Open(f.Path("log"));
    const QByteArray added = Pattern(grown, 'A');
    QVERIFY(AppendFile(f.Path("log"), added));

    // The whole backlog in order (in one tick unless the machine is slow), or
    // the marker and the last read.
    CViewFixture::Tick(view);
    // At most 20 more ticks while GetBacklog still reports unread bytes.
    for (int tick = 0; tick < 20 && view->GetBacklog() > 0; ++tick)
        CViewFixture::Tick(view);
    // Without a marker the whole growth is shown; with one, the marker and the last read.
    const QByteArray shown = marker.isEmpty() ? added : marker + added.right(1000);
    QCOMPARE(DisplayText(view), before + shown);
    // The read position reaches the end of the file even when bytes were skipped.
    QCOMPARE(view->GetReadPos(), before.size() + grown);
    QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("%1 bytes").arg(before.size() + grown));

    // Later data follows the marker's line as usual.
    QVERIFY(AppendFile(f.Path("log"), "next\n"));
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), before + shown + "next\n");
}

void TestKavrixView::behindWhileCatchingUp()
{
    CViewFixture f;
    QVERIFY(WriteFile(f.Path("log"), "start\n"));
    CKavrixView *view = f.Open(f.Path("log"));
    view->SetCatchUpBudget(0); // one read per tick
    const QByteArray grown = Pattern(3000, 'A');
    QVERIFY(AppendFile(f.Path("log"), grown));

    // Each tick reads 1000 of the 3000 bytes: the display grows by that much and the backlog
    // shrinks by it.
    for (int tick = 1; tick <= 3; ++tick) {
        CViewFixture::Tick(view);
        QCOMPARE(DisplayText(view), "start\n" + grown.left(1000 * tick));
        QCOMPARE(view->GetBacklog(), 3000 - 1000 * tick);
        // While behind, the file info adds the backlog after a middle dot; 3006 is the 6 bytes of
        // 'start\n' plus 3000.
        QCOMPARE(f.m_frame.m_fileInfos.last(),
                 tick < 3 ? QStringLiteral("3006 bytes \u00b7 %1 behind").arg(3000 - 1000 * tick)
                          : QStringLiteral("3006 bytes"));
    }
    // A fourth tick finds nothing new and sends no signal.
    CViewFixture::Tick(view);
    // One signal for the load and one for each tick that read, none for the idle one.
    QCOMPARE(f.m_frame.m_nSignals, 4);
    QCOMPARE(f.m_frame.m_nShownSignals, 4);
}

void TestKavrixView::fileComesAndGoes()
{
    CViewFixture f;
    f.SetSetup(QStringLiteral("KEEPROTATED"), QStringLiteral("0")); // a truncated file is reloaded
    const QString path = f.Path("log");
    QVERIFY(WriteFile(path, Pattern(500)));
    CKavrixView *view = f.Open(path);

    // Truncated to zero: the (empty) tail replaces the display.
    QVERIFY(WriteFile(path, ""));
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), QByteArray());
    // The new length is reported as 0 bytes.
    QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("0 bytes"));
    QVERIFY(AppendFile(path, "after truncation\n"));
    CViewFixture::Tick(view);
    // Reading starts again from the beginning of the truncated file.
    QCOMPARE(DisplayText(view), QByteArray("after truncation\n"));

    // Deleted: empty display, the status and the caption say why, every tick
    // retries.
    auto *child = qobject_cast<QMdiSubWindow *>(view->parentWidget());
    QVERIFY(child);
    const QString caption = child->windowTitle();
    QVERIFY(QFile::remove(path));
    const int signalCount = f.m_frame.m_nSignals;
    CViewFixture::Tick(view, 2);
    QCOMPARE(DisplayText(view), QByteArray());
    QVERIFY(view->IsReloadPending());
    QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("파일 없음"));
    QCOMPARE(child->windowTitle(), caption + QStringLiteral(" (파일 없음)"));
    QCOMPARE(child->toolTip(), QStringLiteral("파일 없음"));
    // Ticks on a missing file send the frame no signal.
    QCOMPARE(f.m_frame.m_nSignals, signalCount);
    // Gaining the focus repeats the reason, not a stale length.
    view->UpdateFileInfo();
    QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("파일 없음"));

    QVERIFY(WriteFile(path, "created again\n"));
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), QByteArray("created again\n"));
    // 14 is the length of 'created again\n'.
    QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("14 bytes"));
    // Once the file is back, the caption loses its note and the tool tip is empty again.
    QCOMPARE(child->windowTitle(), caption);
    QVERIFY(child->toolTip().isEmpty());
    QVERIFY(!view->IsReloadPending());
}

void TestKavrixView::selectionSurvivesAppend_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addRow("selection") << 2 << 9;
    QTest::addRow("reversed selection") << 9 << 2;
    // An anchor equal to the caret is a bare caret, with nothing selected.
    QTest::addRow("no selection") << 4 << 4;
}

void TestKavrixView::selectionSurvivesAppend()
{
    QFETCH(int, anchor);
    QFETCH(int, caret);
    CViewFixture f;
    QVERIFY(WriteFile(f.Path("log"), "first line\nsecond line\n"));
    CKavrixView *view = f.Open(f.Path("log"));
    CScintillaWnd &edit = view->GetEditCtrl();
    // SCI_SETSEL takes the anchor and then the caret, so the reversed row puts the caret at the
    // start of the selection.
    edit.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), static_cast<long>(caret));

    QVERIFY(AppendFile(f.Path("log"), "third\nlast"));
    CViewFixture::Tick(view);
    const QByteArray text = DisplayText(view);
    QCOMPARE(text, QByteArray("first line\nsecond line\nthird\nlast"));
    qint64 start = 0;
    qint64 end = 0;
    edit.GetSelection(start, end);
    if (anchor != caret) {
        // GetSelection gives the start before the end in either direction, and after the append
        // the caret sits at the selection's end in both rows.
        QCOMPARE(start, qMin(anchor, caret));
        QCOMPARE(end, qMax(anchor, caret));
        QCOMPARE(CaretPos(edit), qMax(anchor, caret));
    } else {
        QCOMPARE(start, end);
        // text.size() - 4 is where 'last', the unterminated final line, begins: a bare caret goes
        // to the start of the last line, not to the end of the text.
        QCOMPARE(CaretPos(edit), text.size() - 4); // start of "last"
    }
}

void TestKavrixView::zeroBytesAreShown()
{
    CViewFixture f;
    // Explicit lengths keep the zero bytes inside both arrays.
    const QByteArray first("ab\0cd\n", 6);
    const QByteArray second("e\0\0f\n", 5);
    QVERIFY(WriteFile(f.Path("log"), first));
    CKavrixView *view = f.Open(f.Path("log"));
    QCOMPARE(DisplayText(view), first);
    QVERIFY(AppendFile(f.Path("log"), second));
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), first + second);
    // 6 plus 5 bytes were read, zeros included.
    QCOMPARE(view->GetReadPos(), 11);
}

void TestKavrixView::longLineInPieces_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("piece");
    // A 10 MiB line with no line feed, fed in 64 KiB appends.
    QTest::addRow("10 MB line in 64 KB pieces") << QByteArray(10 << 20, 'y') << 65536;
    QByteArray korean; // "가나" in CP949; odd pieces cut characters in two
    for (int i = 0; i < 150000; ++i)
        korean += "\xb0\xa1\xb3\xaa";
    // A piece boundary at an odd offset falls inside a two-byte character: 4097 does, 8194 does
    // not, so every other append splits one.
    QTest::addRow("Korean line, characters cut") << korean + "\n" << 4097;
    const auto line = [](int n, const char *end) { return QByteArray(n, 'x') + end; };
    // The display holds at most kMaxLineBytes on a line and at most kContinuedLineBytes on a line
    // that continues another.
    const qsizetype limit = CScintillaWnd::kMaxLineBytes;
    const qsizetype continued = CScintillaWnd::kContinuedLineBytes;
    // Lines one byte below, at and one byte above the limit, twice the limit, twice the limit plus
    // one, and the limit plus one continuation line, with and without a carriage return before the
    // line feed.
    QTest::addRow("lines around the limit")
        << line(limit - 1, "\n") + line(limit, "\n") + line(limit + 1, "\r\n") + line(limit, "\r\n")
               + line(2 * limit, "\n") + line(2 * limit + 1, "") + "\n" + line(limit + continued, "\n")
               + line(limit + continued + 1, "\r\n")
        << 1000;
}

void TestKavrixView::longLineInPieces()
{
    QFETCH(QByteArray, content);
    QFETCH(int, piece);
    CViewFixture f(1000000);
    QVERIFY(WriteFile(f.Path("log"), QByteArray()));
    CKavrixView *view = f.Open(f.Path("log"));
    // Each piece is appended and read in a tick of its own.
    for (qsizetype at = 0; at < content.size(); at += piece) {
        QVERIFY(AppendFile(f.Path("log"), content.mid(at, piece)));
        CViewFixture::Tick(view);
    }
    // Taken in a slice per event-loop pass, smaller slices when wrapping
    // them takes long (a sanitizer build takes many).
    CScintillaWnd &edit = view->GetEditCtrl();
    // Up to a minute for the display to take in all the text it has queued.
    QTRY_VERIFY_WITH_TIMEOUT(!edit.HasPendingText(), 60000);
    CTextDecoder decoder("CP949");
    // The expected text is the whole file decoded from CP949 in one go, in UTF-8 like DisplayText
    // and the clipboard comparison.
    const QByteArray expected = decoder.Decode(content.constData(), content.size());

    // No display line is much longer than its limit (shorter for the lines
    // that continue one), and a line continues on the next display line only
    // when it filled its own.
    const QByteArray shown = DisplayText(view);
    // Splitting at line feeds makes entry i display line i, whose markers say whether it continues
    // the line before.
    const QList<QByteArray> lines = shown.split('\n');
    QByteArray joined;
    bool previousContinued = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray text = lines[i];
        if (text.endsWith('\r'))
            text.chop(1);
        const bool continued = edit.SendScintilla(Sci::SCI_MARKERGET, static_cast<unsigned long>(i))
                               & (1 << CScintillaWnd::kContinuationMarker);
        // A continuation line is held to kContinuedLineBytes and any other display line to
        // kMaxLineBytes.
        const qsizetype limit = continued ? CScintillaWnd::kContinuedLineBytes : CScintillaWnd::kMaxLineBytes;
        QVERIFY2(text.size() <= limit + 3, qPrintable(QStringLiteral("line %1: %2 bytes").arg(i).arg(text.size())));
        if (continued) {
            const qsizetype filled = previousContinued ? CScintillaWnd::kContinuedLineBytes : CScintillaWnd::kMaxLineBytes;
            // A continuation is allowed only after a display line that filled its own limit and
            // does not end in a carriage return, so a file line that ended there is never
            // continued.
            QVERIFY2(i > 0 && lines[i - 1].size() >= filled && !lines[i - 1].endsWith('\r'), qPrintable(QString::number(i)));
            // The inserted break is dropped when joining, so the continued pieces rebuild one file
            // line.
            joined += lines[i];
        } else {
            // Other lines are joined back with the line feed the split removed.
            joined += (i ? "\n" : "") + lines[i];
        }
        previousContinued = continued;
    }
    // The joined display must be the text of the whole file.
    QCOMPARE(joined, expected);

    // Copy gives the file's text.
    edit.SendScintilla(Sci::SCI_SELECTALL);
    QApplication::clipboard()->clear();
    edit.CopySelection();
    // Copying leaves out the inserted breaks and gives the file's own text.
    QCOMPARE(QApplication::clipboard()->text().toUtf8(), expected);
    // Also a selection that starts and ends inside continued lines: a display
    // position p is file text position p less the breaks before it.
    QList<qsizetype> breaks; // display positions of the inserted line feeds
    // start is the display position where line i begins, so start - 1 is the inserted line feed
    // ending the line before a continued one.
    for (qsizetype i = 1, start = lines[0].size() + 1; i < lines.size(); start += lines[i].size() + 1, ++i)
        if (edit.SendScintilla(Sci::SCI_MARKERGET, static_cast<unsigned long>(i)) & (1 << CScintillaWnd::kContinuationMarker))
            breaks.append(start - 1);
    // textPos takes away the inserted breaks that lie below display position p.
    const auto textPos = [&](long p) { return p - std::count_if(breaks.begin(), breaks.end(), [p](qsizetype b) { return b < p; }); };
    // inside is half a continuation line plus one; from and to lie that far from the start and the
    // end of the display, each moved back one character by SCI_POSITIONBEFORE.
    const qsizetype inside = CScintillaWnd::kContinuedLineBytes / 2 + 1;
    const long from = edit.SendScintilla(Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(inside));
    const long to = edit.SendScintilla(Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(shown.size() - inside));
    edit.SetSelection(from, to);
    // The selected file text is the expected text between the two positions mapped back to file
    // positions.
    QCOMPARE(edit.GetSelectedFileText(), expected.mid(textPos(from), textPos(to) - textPos(from)));
}

void TestKavrixView::longDisplayEndsAtLastLine()
{
    CViewFixture f(1000000);
    QByteArray lines;
    lines.reserve(900000);
    // 100,010 numbered lines and a final 'last' with no line feed make 100,011 lines.
    for (int i = 0; i < 100010; ++i)
        lines += "L" + QByteArray::number(i) + "\n";
    lines += "last";
    QVERIFY(WriteFile(f.Path("log"), lines));
    CKavrixView *view = f.Open(f.Path("log"));
    CScintillaWnd &edit = view->GetEditCtrl();
    // A text this large goes in over several event-loop passes.
    QVERIFY(edit.HasPendingText());
    // QTRY waits for the slices to land, after which nothing may be pending.
    QTRY_COMPARE(LineCount(edit), 100011);
    QVERIFY(!edit.HasPendingText());
    QCOMPARE(LineOf(edit, CaretPos(edit)), 100010);

    QVERIFY(AppendFile(f.Path("log"), " line\nnewest"));
    CViewFixture::Tick(view);
    QCOMPARE(LineCount(edit), 100012);
    QCOMPARE(LineOf(edit, CaretPos(edit)), 100011);
    const long visible = edit.SendScintilla(Sci::SCI_VISIBLEFROMDOCLINE, 100011UL);
    const long first = edit.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const long onScreen = edit.SendScintilla(Sci::SCI_LINESONSCREEN);
    // The last line, as a visible line after wrapping, must be among the lines on screen.
    QVERIFY2(visible >= first && visible < first + onScreen,
             qPrintable(QStringLiteral("last line %1, shown %2 + %3").arg(visible).arg(first).arg(onScreen)));
}

// Closing goes through whatever the display holds: a large text still coming
// in a slice per pass, lines waiting to be wrapped, a key held for them.
void TestKavrixView::closeWithLargeDisplay()
{
    CViewFixture f(8000000);
    QByteArray text;
    text.reserve(8000000);
    // About 6 MB of short lines and then one line of a million bytes, so the display has both a
    // large text and a long line to wrap.
    for (int i = 0; text.size() < 6000000; ++i)
        text += "2026-12-16 07:00:00.000 INFO request " + QByteArray::number(i) + " handled\n";
    text += QByteArray(1000000, 'y') + "\n";
    QVERIFY(WriteFile(f.Path("log"), text));
    CKavrixView *view = f.Open(f.Path("log"));
    CScintillaWnd &edit = view->GetEditCtrl();
    QVERIFY(edit.HasPendingText());
    // A short wait lets some slices in before the key.
    QTest::qWait(50);
    // Ctrl+End is sent while text is still pending.
    QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
    // The QPointer turns null when the view is destroyed, which QTRY_VERIFY waits for after the
    // sub-window is closed.
    const QPointer<CKavrixView> alive(view);
    f.m_frame.ChildFrames().front()->close();
    QTRY_VERIFY(!alive);
    // Afterwards the frame holds no child windows.
    QVERIFY(f.m_frame.ChildFrames().isEmpty());
}

void TestKavrixView::oddFileSaysWhyWithoutBlocking_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addRow("fifo") << "fifo" << QStringLiteral("일반 파일이 아님");
    QTest::addRow("directory") << "dir" << QStringLiteral("일반 파일이 아님");
    // The link row makes the path a symbolic link to itself, which can never resolve.
    QTest::addRow("link loop") << "loop" << QStringLiteral("링크 순환");

}

void TestKavrixView::oddFileSaysWhyWithoutBlocking()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    CViewFixture f;
    const QString path = f.Path("odd");
    if (kind == "fifo")
        QVERIFY(MakeFifo(path));
    else if (kind == "dir")
        QVERIFY(QDir().mkdir(path));
    else
        QVERIFY(QFile::link(path, path));
    // Opening must return even for a FIFO with no writer, on which a plain open for reading waits.
    CKavrixView *view = f.Open(path);
    QVERIFY(view);
    QCOMPARE(DisplayText(view), QByteArray());
    QVERIFY(view->IsReloadPending());
    CViewFixture::Tick(view, 2);
    QVERIFY(view->IsReloadPending());
    // No signal reaches the frame, neither on opening nor on the two ticks.
    QCOMPARE(f.m_frame.m_nSignals, 0);
    // The frame's file info shows the reason instead of a length.
    QCOMPARE(f.m_frame.m_fileInfos.last(), reason);
}

void TestKavrixView::fileBeyondTwoGiB()
{
    CViewFixture f;
    const QString path = f.Path("big");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(3LL << 30)); // sparse
    }
    // 3 GiB of zeros and then 'tail\n' make 3221225477 bytes, past the range of a signed 32-bit
    // offset.
    QVERIFY(AppendFile(path, "tail\n"));
    CKavrixView *view = f.Open(path);
    // The 1000-byte read holds 995 zeros and then the five bytes of 'tail\n'.
    QCOMPARE(DisplayFileText(view->GetEditCtrl()), QByteArray(995, '\0') + "tail\n");
    QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("3221225477 bytes"));

    QVERIFY(AppendFile(path, "more\n"));
    CViewFixture::Tick(view);
    QCOMPARE(DisplayFileText(view->GetEditCtrl()), QByteArray(995, '\0') + "tail\nmore\n");
    // Five more bytes give 3221225482.
    QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("3221225482 bytes"));
}

void TestKavrixView::koreanText_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QByteArray>("expected"); // UTF-8

    const QByteArray x999(999, 'x');
    // A whole CP949 line decodes to the UTF-8 given, with no tick needed.
    QTest::addRow("whole line") << QByteArray("\xC7\xD1\xB1\xDB\n") << QByteArray() << 0
                                << QByteArray("\xED\x95\x9C\xEA\xB8\x80\n");
    // 999 letters and a lead byte fill the 1000-byte tail exactly; the trail byte comes with the
    // append, and the view joins the two into one character.
    QTest::addRow("split between tail and append")
        << x999 + "\xB0" << QByteArray("\xA1\n") << 1 << x999 + "\xEA\xB0\x80\n";
    // The first read ends after the lead byte (read size 1000).
    const QByteArray lines = QByteArray(500, 'x') + '\n' + QByteArray(498, 'x');
    QTest::addRow("split between two appends")
        << QByteArray("s\n") << lines + "\xB0\xA1!" << 2 << "s\n" + lines + "\xEA\xB0\x80!";
    // Each byte that is no CP949 character becomes one replacement character, in the tail and in
    // the append alike.
    QTest::addRow("invalid byte") << QByteArray("a\xFF" "b\n") << QByteArray("c\x80\n") << 1
                                  << QByteArray("a\xEF\xBF\xBD" "b\nc\xEF\xBF\xBD\n");
}

void TestKavrixView::koreanText()
{
    QFETCH(QByteArray, initial);
    QFETCH(QByteArray, appended);
    QFETCH(int, ticks);
    QFETCH(QByteArray, expected);
    CViewFixture f;
    QVERIFY(WriteFile(f.Path("log"), initial));
    CKavrixView *view = f.Open(f.Path("log"));
    QVERIFY(AppendFile(f.Path("log"), appended));
    CViewFixture::Tick(view, ticks);
    QCOMPARE(DisplayFileText(view->GetEditCtrl()), expected);
    // The read position counts file bytes, not decoded ones.
    QCOMPARE(view->GetReadPos(), initial.size() + appended.size());
}

void TestKavrixView::filterCutsEachChunk()
{
    CViewFixture f;
    // The view takes the frame's filter when it loads and when it reloads.
    f.m_frame.m_bFilter = true;
    f.m_frame.m_strFilter = QStringLiteral("ERROR");
    QVERIFY(WriteFile(f.Path("log"), "a ERROR 1\nb ok\nc ERROR 2\n"));
    CKavrixView *view = f.Open(f.Path("log"));
    QCOMPARE(DisplayText(view), QByteArray("a ERROR 1\nc ERROR 2\n"));

    QVERIFY(AppendFile(f.Path("log"), "d ok\ne ERROR 3\n"));
    CViewFixture::Tick(view);
    // The appended chunk is filtered on its own: 'd ok' is dropped and 'e ERROR 3' is kept.
    QCOMPARE(DisplayText(view), QByteArray("a ERROR 1\nc ERROR 2\ne ERROR 3\n"));
    // 40 is the file's length, 25 plus 15, although fewer bytes are shown.
    QCOMPARE(view->GetReadPos(), 40);
    // m_nLastShown holds what the latest signal said about shown lines: 1 here, 0 after growth the
    // filter drops.
    QCOMPARE(f.m_frame.m_nLastShown, 1);

    // Growth the filter lets nothing of through still signals, saying so.
    const int signalCount = f.m_frame.m_nSignals;
    QVERIFY(AppendFile(f.Path("log"), "f ok\n"));
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), QByteArray("a ERROR 1\nc ERROR 2\ne ERROR 3\n"));
    QCOMPARE(f.m_frame.m_nSignals, signalCount + 1);
    QCOMPARE(f.m_frame.m_nLastShown, 0);

    // Switching the filter off makes the frame ask for a reload.
    f.m_frame.m_bFilter = false;
    // OnReloadRequest reads again with the frame's current filter and reports success.
    QVERIFY(view->OnReloadRequest());
    // Unfiltered, the whole 45-byte file fits the 1000-byte read.
    QCOMPARE(DisplayText(view), QByteArray("a ERROR 1\nb ok\nc ERROR 2\nd ok\ne ERROR 3\nf ok\n"));
    QCOMPARE(f.m_frame.m_nLastShown, 1);

    // A filter text the file's encoding cannot hold is in no line.
    f.m_frame.m_bFilter = true;
    f.m_frame.m_strFilter = QString::fromUtf8("\xF0\x9F\x98\x80");
    QVERIFY(view->OnReloadRequest());
    // Nothing is shown, and the signal says so.
    QCOMPARE(DisplayText(view), QByteArray());
    QCOMPARE(f.m_frame.m_nLastShown, 0);
}

void TestKavrixView::noDescriptorLeft()
{
    CViewFixture f;
    const QString path = f.Path("log");
    QVERIFY(WriteFile(path, "start\n"));
    CKavrixView *view = f.Open(path);
    // Let the display and the platform settle what they open once.
    QVERIFY(AppendFile(path, "warm up\n"));
    CViewFixture::Tick(view, 2);
    QCoreApplication::processEvents();
    // The count is taken after the warm-up, so only descriptors the loop leaves open can change
    // it.
    const int before = OpenDescriptorCount();

    // A thousand ticks, with an append every third tick, a truncation at 400 and a deletion at
    // 600; later appends write the file again, so the view ends with no reload pending.
    for (int tick = 0; tick < 1000; ++tick) {
        if (tick % 3 == 0)
            QVERIFY(AppendFile(path, "line " + QByteArray::number(tick) + "\n"));
        if (tick == 400)
            QVERIFY(WriteFile(path, ""));
        if (tick == 600)
            QVERIFY(QFile::remove(path));
        CViewFixture::Tick(view);
    }
    QVERIFY(!view->IsReloadPending());
    QCOMPARE(OpenDescriptorCount(), before);
}

void TestKavrixView::bookmarks()
{
    CViewFixture f;
    QVERIFY(WriteFile(f.Path("log"), "l1\nl2\nl3\nl4\nl5\n"));
    CKavrixView *view = f.Open(f.Path("log"));
    CScintillaWnd &edit = view->GetEditCtrl();
    const auto gotoLine = [&](unsigned long line) { edit.SendScintilla(Sci::SCI_GOTOLINE, line); };
    const auto caretLine = [&] { return LineOf(edit, CaretPos(edit)); };

    gotoLine(1);
    view->OnBookmarkSet();
    gotoLine(3);
    view->OnBookmarkSet();
    // GetCurrentLineNo counts from 1: the caret on line index 3 gives 4.
    QCOMPARE(edit.GetCurrentLineNo(), 4);

    gotoLine(0);
    view->OnBookmarkNext();
    QCOMPARE(caretLine(), 1);
    // F2 goes to the previous bookmark and F4 to the next; neither wraps around.
    QTest::keyClick(&edit, Qt::Key_F2); // on the first bookmark: stays
    QCOMPARE(caretLine(), 1);
    QTest::keyClick(&edit, Qt::Key_F4);
    QCOMPARE(caretLine(), 3);
    QTest::keyClick(&edit, Qt::Key_F4); // on the last bookmark: stays
    QCOMPARE(caretLine(), 3);
    gotoLine(4);
    view->OnBookmarkPrev();
    QCOMPARE(caretLine(), 3);

    // Deleting where there is none changes nothing.
    gotoLine(2);
    view->OnBookmarkDelete();
    gotoLine(1);
    view->OnBookmarkDelete();
    gotoLine(0);
    QTest::keyClick(&edit, Qt::Key_F4);
    QCOMPARE(caretLine(), 3);

    view->OnBookmarkDeleteAll();
    gotoLine(0);
    QTest::keyClick(&edit, Qt::Key_F4);
    // With no bookmarks left, F4 leaves the caret where it is.
    QCOMPARE(caretLine(), 0);
}

void TestKavrixView::escapeThenNewData()
{
    CViewFixture f;
    QVERIFY(WriteFile(f.Path("log"), "old\n"));
    CKavrixView *view = f.Open(f.Path("log"));
    // Escape empties the display without moving the read position, so the next tick shows nothing
    // old.
    QTest::keyClick(&view->GetEditCtrl(), Qt::Key_Escape);
    QCOMPARE(DisplayText(view), QByteArray());
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), QByteArray());

    QVERIFY(AppendFile(f.Path("log"), "new\n"));
    CViewFixture::Tick(view);
    // Only what was written after Escape appears.
    QCOMPARE(DisplayText(view), QByteArray("new\n"));

    // OnClear empties the display the same way.
    view->OnClear();
    QCOMPARE(DisplayText(view), QByteArray());
}

void TestKavrixView::reloadAndPostedClear()
{
    CViewFixture f;
    QVERIFY(WriteFile(f.Path("log"), "a\n"));
    CKavrixView *view = f.Open(f.Path("log"));
    QVERIFY(AppendFile(f.Path("log"), "b\n"));

    // The reload is a direct call: done when it returns.
    QVERIFY(view->OnReloadRequest());
    QCOMPARE(DisplayText(view), QByteArray("a\nb\n"));
    // The reload counts as a second signal after the load.
    QCOMPARE(f.m_frame.m_nSignals, 2);

    // Clearing is posted: nothing happens until the event loop runs.
    QMetaObject::invokeMethod(view, &CKavrixView::ClearDisplay, Qt::QueuedConnection);
    QCOMPARE(DisplayText(view), QByteArray("a\nb\n"));
    QTRY_COMPARE(DisplayText(view), QByteArray());
    // Clearing leaves the read position at the file's end, 4 bytes in.
    QCOMPARE(view->GetReadPos(), 4);
}

void TestKavrixView::stopThenStartCatchesUp()
{
    CViewFixture f;
    QVERIFY(WriteFile(f.Path("log"), "start\n"));
    CKavrixView *view = f.Open(f.Path("log"));
    // Opened without the second argument, the view neither runs nor polls.
    QVERIFY(!view->IsRunning());
    QVERIFY(!view->PollTimer().isActive());
    QSignalSpy stateChanged(view, &CFollowerView::stateChanged);

    const QByteArray grown = Pattern(2500, 'A');
    QVERIFY(AppendFile(f.Path("log"), grown));
    view->OnStart();
    QCOMPARE(DisplayText(view), QByteArray("start\n")); // no read before the first tick
    QCOMPARE(view->PollTimer().interval(), 500);
    QVERIFY(view->IsRunning());
    QCOMPARE(stateChanged.size(), 1); // the commands' states follow

    // The running timer catches up on the 2500 bytes within ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(DisplayText(view), "start\n" + grown, 10000);

    // A writer that goes on is followed by the running timer.
    QVERIFY(AppendFile(f.Path("log"), "live\n"));
    QTRY_COMPARE_WITH_TIMEOUT(DisplayText(view), "start\n" + grown + "live\n", 10000);
}

// Files at rest are polled on coarse timers, which Qt lines up with other
// views' (one wake for many idle files), and seldom where the kernel watches
// them; a file that changes is polled on a
// precise timer again, at a phase of its own, so that the reads and repaints
// of files written to together stay spread.
void TestKavrixView::pollsOfFilesAtRest_data()
{
    // The file is either there and unchanging or absent throughout.
    QTest::addColumn<bool>("missing");
    QTest::addRow("unchanged file") << false;
    QTest::addRow("file still missing") << true;
}

void TestKavrixView::pollsOfFilesAtRest()
{
    QFETCH(bool, missing);
    CViewFixture f;
    if (!missing)
        QVERIFY(WriteFile(f.Path("log"), "start\n"));
    // Open's second argument starts the view running.
    CKavrixView *view = f.Open(f.Path("log"), true);
    // Waits for FirstPollInMs to become -1; after a change the view makes it non-negative again,
    // as the end of this test checks.
    QTRY_COMPARE(view->FirstPollInMs(), -1);
    QCOMPARE(view->PollTimer().timerType(), Qt::PreciseTimer);
    const qsizetype infos = f.m_frame.m_fileInfos.size();
    int polls = 0;
    // On a watched file one more poll confirms the rest.
    while (view->PollTimer().timerType() == Qt::PreciseTimer && polls <= CKavrixView::kQuietPollsForCoarse + 1) {
        view->OnTick();
        ++polls;
    }
    QCOMPARE(view->PollTimer().timerType(), Qt::CoarseTimer);
    QVERIFY(view->PollTimer().isActive());
    // Resting on a file the kernel watches stretches the period by kSafetyPollFactor; otherwise it
    // stays at 500 ms.
    QCOMPARE(view->PollTimer().interval(), view->IsRestingOnWatch() ? 500 * CKavrixView::kSafetyPollFactor : 500);
    // A window that waits says why once, not at every poll.
    QVERIFY(f.m_frame.m_fileInfos.size() <= infos + 1);
    QCOMPARE(f.m_frame.m_fileInfos.last(), missing ? QStringLiteral("파일 없음") : QStringLiteral("6 bytes"));
    if (missing)
        QVERIFY(WriteFile(f.Path("log"), "start\n"));

    QVERIFY(AppendFile(f.Path("log"), "more\n"));
    // One change brings back the precise timer and a fresh first-poll phase.
    view->OnTick();
    QCOMPARE(DisplayText(view), QByteArray("start\nmore\n"));
    QCOMPARE(view->PollTimer().timerType(), Qt::PreciseTimer);
    QVERIFY(view->FirstPollInMs() >= 0);
    // The timers go on from there.
    QVERIFY(AppendFile(f.Path("log"), "live\n"));
    QTRY_COMPARE_WITH_TIMEOUT(DisplayText(view), QByteArray("start\nmore\nlive\n"), 10000);
}

void TestKavrixView::profileValuesKeptInRange_data()
{
    QTest::addColumn<QString>("bufferSize");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("expectedBuffer");
    QTest::addColumn<int>("expectedPeriod");
    // Null strings leave the values unset, giving the defaults of 50000 bytes and 1500 ms.
    QTest::addRow("defaults") << QString() << QString() << 50000 << 1500;
    QTest::addRow("in range") << "4096" << "750" << 4096 << 750;
    // 1000 bytes and 10000 ms are accepted as they are.
    QTest::addRow("bounds") << "1000" << "10000" << 1000 << 10000;
    // Zero, negative, non-numeric and empty values fall to the minimum of 1000 bytes and 500 ms.
    QTest::addRow("zero") << "0" << "0" << 1000 << 500;
    QTest::addRow("negative") << "-20" << "-1" << 1000 << 500;
    // Values above the range are cut to the maximum of 1000000 bytes and 10000 ms.
    QTest::addRow("too large") << "5000000" << "3600000" << 1000000 << 10000;
    QTest::addRow("not a number") << "lots" << "soon" << 1000 << 500;
    QTest::addRow("empty") << "" << " " << 1000 << 500;
    // Blanks around a number are ignored.
    QTest::addRow("blanks around") << " 2000 " << " 900" << 2000 << 900;
}

void TestKavrixView::profileValuesKeptInRange()
{
    QFETCH(QString, bufferSize);
    QFETCH(QString, interval);
    QFETCH(int, expectedBuffer);
    QFETCH(int, expectedPeriod);
    CViewFixture f(0, 0);
    // A null string leaves the key out, while an empty one sets it empty.
    if (!bufferSize.isNull())
        f.SetSetup(QStringLiteral("BUFFERSIZE"), bufferSize);
    if (!interval.isNull())
        f.SetSetup(QStringLiteral("INTERVAL"), interval);
    const QByteArray content = Pattern(60000);
    QVERIFY(WriteFile(f.Path("log"), content));

    CKavrixView *view = f.Open(f.Path("log"), true);
    QCOMPARE(view->GetBufferSize(), expectedBuffer);
    // The display shows the last expectedBuffer bytes of the 60000-byte file.
    QCOMPARE(DisplayText(view), content.right(expectedBuffer));
    QVERIFY(view->IsRunning());
    QVERIFY(view->PollTimer().isActive());
    QCOMPARE(view->PollTimer().interval(), expectedPeriod);
}

void TestKavrixView::applySettingsToOpenView_data()
{
    QTest::addColumn<bool>("running");
    QTest::addRow("running") << true;
    QTest::addRow("stopped") << false;
}

void TestKavrixView::applySettingsToOpenView()
{
    QFETCH(bool, running);
    CViewFixture f;
    const QByteArray content = Pattern(3000);
    QVERIFY(WriteFile(f.Path("log"), content));
    CKavrixView *view = f.Open(f.Path("log"), true);
    if (!running)
        view->OnStop();
    // A second view on the same file shows what a new view starts with: the profile's settings.
    CKavrixView *other = f.Open(f.Path("log"), true);
    const CSetupSettings before = other->CurrentSettings();
    QCOMPARE(before, f.Settings()->Setup());

    CSetupSettings settings = view->CurrentSettings();
    settings.nIntervalMs = 3000;
    settings.nBufferSize = 2000;
    settings.strFontName = QStringLiteral("DejaVu Sans Mono");
    settings.nFontSize = 12;
    settings.bMsgWhenFindEnd = true;
    settings.nWrapMode = 0;
    // ApplySettings changes this view alone.
    view->ApplySettings(settings);

    QCOMPARE(view->CurrentSettings(), settings);
    QCOMPARE(view->GetEditCtrl().m_bMsgWhenFindEnd, true);
    // nWrapMode 0 turns wrapping off.
    QCOMPARE(view->GetEditCtrl().SendScintilla(Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_NONE));
    QCOMPARE(view->GetEditCtrl().SendScintilla(Sci::SCI_STYLEGETSIZE, static_cast<unsigned long>(Sci::STYLE_DEFAULT)), 12L);
    // A stopped view stays stopped; a running one polls at the new period.
    QCOMPARE(view->IsRunning(), running);
    QCOMPARE(view->PollTimer().isActive(), running);
    if (running)
        QCOMPARE(view->PollTimer().interval(), 3000);
    // The shown text and the read position stay; the next reload reads the new size.
    QCOMPARE(DisplayText(view), content.right(1000));
    QCOMPARE(view->GetReadPos(), content.size());
    QVERIFY(view->OnReloadRequest());
    QCOMPARE(DisplayText(view), content.right(2000));
    // Other views and the profile are not touched.
    QCOMPARE(other->CurrentSettings(), before);
    QCOMPARE(f.Settings()->Setup(), before);
}

void TestKavrixView::inertWithoutDisplay()
{
    CViewFixture f;
    // The factory makes the fixture build a CInertView, whose display is never created.
    f.m_viewFactory = [](CSettings *settings, CFollowerFrame *frame) { return new CInertView(settings, frame); };
    QVERIFY(WriteFile(f.Path("log"), "data\n"));
    CKavrixView *view = f.Open(f.Path("log"), true);
    QVERIFY(view);
    QVERIFY(!view->GetEditCtrl().IsCreated());
    QVERIFY(!view->PollTimer().isActive());

    // Without a display the reload reports failure.
    QVERIFY(!view->OnReloadRequest());
    CViewFixture::Tick(view);
    view->OnStart();
    QVERIFY(!view->PollTimer().isActive());
    QVERIFY(!view->IsRunning());
    QVERIFY(!view->HasDisplay());
    // Nothing to act on, and nothing breaks.
    for (void (CFollowerView::*command)() : {&CFollowerView::OnBookmarkSet, &CFollowerView::OnBookmarkNext,
                                             &CFollowerView::OnBookmarkPrev, &CFollowerView::OnBookmarkDelete,
                                             &CFollowerView::OnBookmarkDeleteAll, &CFollowerView::OnClear,
                                             &CFollowerView::OnStop, &CFollowerView::OnFileSaveAs})
        (view->*command)();
    // sendPostedEvents runs the queued clear at once.
    QMetaObject::invokeMethod(view, &CKavrixView::ClearDisplay, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents(view);

    QCOMPARE(view->GetReadPos(), 0);
    QCOMPARE(f.m_frame.m_nSignals, 0);
    // The length of the 5-byte file never reached the frame's file info.
    QVERIFY(f.m_frame.m_fileInfos.filter(QStringLiteral("5 bytes")).isEmpty());
}

void TestKavrixView::focusAndResize()
{
    CViewFixture f;
    QVERIFY(WriteFile(f.Path("a"), Pattern(100)));
    QVERIFY(WriteFile(f.Path("b"), Pattern(200)));
    CKavrixView *a = f.Open(f.Path("a"));
    CKavrixView *b = f.Open(f.Path("b"));
    QVERIFY(a && b);
    // The frame must be active for focus to move into the views.
    QApplication::setActiveWindow(&f.m_frame);
    QVERIFY(QTest::qWaitForWindowActive(&f.m_frame));

    b->setFocus();
    QTRY_VERIFY(b->GetEditCtrl().hasFocus());
    // Focus moving into a view makes it report its own file length.
    QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("200 bytes"));
    a->setFocus();
    QTRY_VERIFY(a->GetEditCtrl().hasFocus());
    QCOMPARE(f.m_frame.m_fileInfos.last(), QStringLiteral("100 bytes"));

    a->resize(321, 123);
    // After a resize the display fills the whole view.
    QCOMPARE(a->GetEditCtrl().geometry(), QRect(0, 0, 321, 123));
}

void TestKavrixView::onlyPlainKeysChangeText_data()
{
    // Keys as X11 gives them: Alt+B comes with the text "b", Ctrl+B with a
    // control character. The second line is selected before the key.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("shown");
    // The shown column is the display after the key: unchanged for every key that has a modifier.
    const QByteArray log = "connection timeout\nsecond line\n";
    const int alt = Qt::AltModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    QTest::addRow("Alt+B") << int(Qt::Key_B) << alt << QStringLiteral("b") << log;
    QTest::addRow("Alt+Q") << int(Qt::Key_Q) << alt << QStringLiteral("q") << log;
    QTest::addRow("Alt+Shift+Z") << int(Qt::Key_Z) << (alt | shift) << QStringLiteral("Z") << log;
    QTest::addRow("Ctrl+Alt+E") << int(Qt::Key_E) << (ctrl | alt) << QStringLiteral("e") << log;
    QTest::addRow("Super+W") << int(Qt::Key_W) << int(Qt::MetaModifier) << QStringLiteral("w") << log;
    // Paste, cut and delete combinations change nothing, although the clipboard holds text.
    QTest::addRow("Ctrl+V") << int(Qt::Key_V) << ctrl << QStringLiteral("\x16") << log;
    QTest::addRow("Ctrl+X") << int(Qt::Key_X) << ctrl << QStringLiteral("\x18") << log;
    QTest::addRow("Shift+Delete") << int(Qt::Key_Delete) << shift << QString() << log;
    QTest::addRow("Shift+Insert") << int(Qt::Key_Insert) << shift << QString() << log;
    QTest::addRow("Ctrl+L") << int(Qt::Key_L) << ctrl << QStringLiteral("\x0c") << log;
    QTest::addRow("Ctrl+D") << int(Qt::Key_D) << ctrl << QStringLiteral("\x04") << log;
    QTest::addRow("Ctrl+T") << int(Qt::Key_T) << ctrl << QStringLiteral("\x14") << log;
    QTest::addRow("Ctrl+Shift+U") << int(Qt::Key_U) << (ctrl | shift) << QStringLiteral("\x15") << log;
    QTest::addRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl << QString() << log;
    QTest::addRow("Alt+Backspace") << int(Qt::Key_Backspace) << alt << QString() << log;
    QTest::addRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << QString() << log;
    // A plain character is typed, as it always was (over the selection).
    QTest::addRow("plain b") << int(Qt::Key_B) << 0 << QStringLiteral("b")
                             << QByteArray("connection timeout\nb\n");
}

void TestKavrixView::onlyPlainKeysChangeText()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QByteArray, shown);
    CViewFixture f;
    QVERIFY(WriteFile(f.Path("log"), "connection timeout\nsecond line\n"));
    CKavrixView *view = f.Open(f.Path("log"));
    CScintillaWnd &edit = view->GetEditCtrl();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // 19 to 30 selects 'second line', the 11 bytes after the first line's line feed.
    edit.SendScintilla(Sci::SCI_SETSEL, 19UL, 30L);

    // Press and release are built by hand so that each carries the text given in its row.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(&edit, &press);
    QApplication::sendEvent(&edit, &release);
    QCOMPARE(DisplayText(view), shown);
    // Keys that move still move.
    QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(CaretPos(edit), 0);
}

// QTEST_MAIN makes a QApplication, which the views and the clipboard need.
QTEST_MAIN(TestKavrixView)
#include "tst_kavrixview.moc"
