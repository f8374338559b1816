/*
 * Drives real views through CViewFixture on files written to disk: Open reads the file, and each
 * Tick runs one poll after an append or a rewrite. DisplayText gives the display's bytes, and the
 * last entry of the frame's m_fileInfos gives the pane text, a byte count followed by the
 * encodings found. Settings go in through SetSetup before Open. The tests cover a file truncated
 * and rewritten between polls, the encoding setting, a Korean filter, and the MAXLINES cap with
 * bookmarks, a selection and a hidden frame.
 */
#include "filewriter.h"
#include "viewfixture.h"

#include "tailview/filtermode.h"

#include <QTest>

using Sci = QsciScintillaBase;

// The data path of a real view on real files: a file rewritten from the start
// between two polls, the file's encoding, the line cap.
class TestViewData : public QObject
{
    Q_OBJECT
private slots:
    void truncatedAndRegrownBetweenPolls_data();
    void truncatedAndRegrownBetweenPolls();
    void encodings_data();
    void encodings();
    void koreanFilterInUtf8File();
    void lineCapWithBookmarksAndSelection();
    void lineCapWhileHidden();
};

namespace {
const QByteArray kHangulUtf8 = "\xED\x95\x9C\xEA\xB8\x80"; // 한글
const QByteArray kHangulCp949 = "\xC7\xD1\xB1\xDB";
const QByteArray kBom = "\xEF\xBB\xBF";
const QByteArray kMark = "\xEF\xBF\xBD"; // U+FFFD
} // namespace

void TestViewData::truncatedAndRegrownBetweenPolls_data()
{
    // Empty leaves KEEPROTATED unset; "0" sets it before the view opens.
    QTest::addColumn<QString>("keepRotated"); // empty: the program's default
    QTest::addRow("by default: old lines kept, the change marked") << QString();
    QTest::addRow("rotated logs reloaded") << QStringLiteral("0");
}

void TestViewData::truncatedAndRegrownBetweenPolls()
{
    QFETCH(QString, keepRotated);
    CViewFixture f;
    if (!keepRotated.isEmpty())
        f.SetSetup(QStringLiteral("KEEPROTATED"), keepRotated);
    const QString log = f.Path("app.log");
    const QByteArray old = "12:00:01 old first\n12:00:02 old second\n";
    QVERIFY(WriteFile(log, old));
    CKavrixView *view = f.Open(log);
    QCOMPARE(DisplayText(view), old);

    // copytruncate: same file, emptied, then written past the old read position.
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(0));
    // fresh is 49 bytes against old's 39, so after the rewrite the file is larger than at the last
    // poll rather than smaller.
    const QByteArray fresh = "12:05:00 new first line\n12:05:01 new second line\n";
    QCOMPARE(file.write(fresh), fresh.size());
    file.close();
    CViewFixture::Tick(view);
    QByteArray expected = fresh;
    if (keepRotated.isEmpty()) {
        const QByteArray shown = DisplayText(view);
        // With the default, the old lines stay on screen, followed by a marker line that starts
        // with the bytes checked here.
        QVERIFY2(shown.startsWith(old + "\xE2\x94\x80\xE2\x94\x80 truncated "), shown.constData());
        // Keep everything through the marker line's line feed, searching from just past the old
        // text, then the new content.
        expected = shown.left(shown.indexOf('\n', old.size()) + 1) + fresh;
    }
    QCOMPARE(DisplayText(view), expected);
    // A later append must show exactly once, after the new content.
    QVERIFY(AppendFile(log, "12:05:02 new third\n"));
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), expected + "12:05:02 new third\n");
}

void TestViewData::encodings_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<QByteArray>("shown");
    // Pane text: the file's byte count, a middle dot, then the encodings found. The count includes
    // a byte-order mark and the appended bytes, e.g. 3 + 6 + 1 + 2 = 12 in the byte-order-mark
    // row.
    QTest::addColumn<QString>("pane");
    // "auto" (the default) reads each line by itself: a CP949 log whose
    // first lines are ASCII still shows its Korean, read as CP949.
    QTest::addRow("CP949 after ASCII lines, by default")
        << QString() << QByteArray("a\n") << "x" + kHangulCp949 + "\n"
        << "a\nx" + kHangulUtf8 + "\n" << QString::fromUtf8("8 bytes \u00b7 CP949");
    QTest::addRow("UTF-8 after ASCII lines, by default")
        << QString() << QByteArray("a\n") << kHangulUtf8 + "\n" << "a\n" + kHangulUtf8 + "\n"
        << QString::fromUtf8("9 bytes \u00b7 UTF-8");
    QTest::addRow("CP949") << "CP949" << "a " + kHangulCp949 + "\n" << QByteArray("b\n")
                           << "a " + kHangulUtf8 + "\nb\n" << QString::fromUtf8("9 bytes \u00b7 CP949");
    QTest::addRow("UTF-8") << "UTF-8" << "a " + kHangulUtf8 + "\n" << "b " + kHangulUtf8 + "\n"
                           << "a " + kHangulUtf8 + "\nb " + kHangulUtf8 + "\n" << QString::fromUtf8("18 bytes \u00b7 UTF-8");
    QTest::addRow("UTF-8, byte-order mark skipped") << "UTF-8" << kBom + kHangulUtf8 + "\n" << QByteArray("x\n")
                                                    << kHangulUtf8 + "\nx\n" << QString::fromUtf8("12 bytes \u00b7 UTF-8");
    // Under UTF-8 each of 0xFF, 0xC7 and 0xD1 is marked on its own: three marks.
    QTest::addRow("UTF-8, invalid bytes marked") << "UTF-8" << QByteArray("a\xFF\xC7\xD1\n") << QByteArray()
                                                 << "a" + kMark + kMark + kMark + "\n" << QString::fromUtf8("5 bytes \u00b7 UTF-8");
    QTest::addRow("auto on CP949") << "auto" << "a " + kHangulCp949 + "\n" << QByteArray()
                                   << "a " + kHangulUtf8 + "\n" << QString::fromUtf8("7 bytes \u00b7 CP949");
    QTest::addRow("auto on UTF-8") << "auto" << "a " + kHangulUtf8 + "\n" << kHangulUtf8 + "\n"
                                   << "a " + kHangulUtf8 + "\n" + kHangulUtf8 + "\n"
                                   << QString::fromUtf8("16 bytes \u00b7 UTF-8");
    // The pane lists UTF-8 before CP949 even though the CP949 line comes first; 7 + 7 = 14 bytes.
    QTest::addRow("auto on lines of both") << "auto" << "a " + kHangulCp949 + "\n" << kHangulUtf8 + "\n"
                                           << "a " + kHangulUtf8 + "\n" + kHangulUtf8 + "\n"
                                           << QString::fromUtf8("14 bytes \u00b7 UTF-8, CP949");
    // ASCII alone adds no encoding to the pane.
    QTest::addRow("auto on ASCII") << "auto" << QByteArray("plain\n") << QByteArray()
                                   << QByteArray("plain\n") << QStringLiteral("6 bytes");
    // A byte-order mark alone is enough for UTF-8 to be reported, and it is not shown.
    QTest::addRow("auto on a byte-order mark alone") << "auto" << kBom + "plain\n" << QByteArray()
                                                     << QByteArray("plain\n") << QString::fromUtf8("9 bytes \u00b7 UTF-8");
}

void TestViewData::encodings()
{
    QFETCH(QString, setting);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, appended);
    QFETCH(QByteArray, shown);
    QFETCH(QString, pane);
    CViewFixture f;
    if (!setting.isEmpty())
        f.SetSetup(QStringLiteral("ENCODING"), setting);
    const QString log = f.Path("app.log");
    QVERIFY(WriteFile(log, file));
    CKavrixView *view = f.Open(log);
    if (!appended.isEmpty()) {
        // Cut inside a character: the rest comes with the next poll.
        QVERIFY(AppendFile(log, appended.left(2)));
        // Two bytes of a three-byte character are held by this poll and finished by the next.
        CViewFixture::Tick(view);
        QVERIFY(AppendFile(log, appended.mid(2)));
        CViewFixture::Tick(view);
    }
    QCOMPARE(DisplayText(view), shown);
    QCOMPARE(f.m_frame.m_fileInfos.last(), pane);
}

void TestViewData::koreanFilterInUtf8File()
{
    CViewFixture f;
    f.SetSetup(QStringLiteral("ENCODING"), QStringLiteral("auto"));
    const QByteArray error = "\xEC\x98\xA4\xEB\xA5\x98"; // 오류
    const QString log = f.Path("app.log");
    QVERIFY(WriteFile(log, "1 ok " + kHangulUtf8 + "\n2 " + error + " disk\n3 ok\n"));
    f.m_frame.m_bFilter = true;
    f.m_frame.m_strFilter = QString::fromUtf8(error);
    CKavrixView *view = f.Open(log);
    // With ENCODING "auto" the view decodes line by line.
    QCOMPARE(view->GetLineEncoding(), LineEncoding::PerLine);
    // Only the lines containing the filter word are shown, and the appended lines are filtered the
    // same way.
    QCOMPARE(DisplayText(view), "2 " + error + " disk\n");
    QVERIFY(AppendFile(log, "4 ok\n5 " + error + " net\n"));
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), "2 " + error + " disk\n5 " + error + " net\n");
    // The highlight marks the word in the display.
    CScintillaWnd &edit = view->GetEditCtrl();
    // The display holds UTF-8, so this byte offset is also Scintilla's position: 2.
    const long at = DisplayText(view).indexOf(error);
    // SCI_INDICATORALLONFOR returns a bit mask of the indicators set at that position.
    QVERIFY(edit.SendScintilla(Sci::SCI_INDICATORALLONFOR, static_cast<unsigned long>(at))
            & (1L << Sci::INDIC_CONTAINER));
}

void TestViewData::lineCapWithBookmarksAndSelection()
{
    CViewFixture f;
    f.SetSetup(QStringLiteral("MAXLINES"), QStringLiteral("5"));
    const QString log = f.Path("app.log");
    QVERIFY(WriteFile(log, "l1\nl2\nl3\nl4\nl5\nl6\nl7\n"));
    CKavrixView *view = f.Open(log);
    CScintillaWnd &edit = view->GetEditCtrl();
    // With a cap of 5, the first two of the seven lines are dropped.
    QCOMPARE(DisplayText(view), QByteArray("l3\nl4\nl5\nl6\nl7\n"));

    // A bookmark on "l5" and "l6" selected.
    edit.SendScintilla(Sci::SCI_GOTOLINE, 2);
    view->OnBookmarkSet();
    // "l3\n", "l4\n" and "l5\n" take positions 0 to 8, so 9 to 11 is "l6".
    edit.SetSelection(9, 11);
    QCOMPARE(edit.GetSelectedText(), QStringLiteral("l6"));

    QVERIFY(AppendFile(log, "l8\nl9\n"));
    CViewFixture::Tick(view);
    // Two lines are dropped from the top, and the selection moves with its text.
    QCOMPARE(DisplayText(view), QByteArray("l5\nl6\nl7\nl8\nl9\n"));
    QCOMPARE(edit.GetSelectedText(), QStringLiteral("l6"));
    QCOMPARE(edit.SendScintilla(Sci::SCI_MARKERNEXT, 0, 1L), 0L);
    QCOMPARE(edit.SendScintilla(Sci::SCI_MARKERNEXT, 1, 1L), -1L);

    // A last line without its line feed counts; the bookmarked line goes.
    QVERIFY(AppendFile(log, "l10\nl11"));
    CViewFixture::Tick(view);
    // The unterminated "l11" makes seven lines, l5 to l11; the first two go, taking the bookmarked
    // "l5" and the selected "l6".
    QCOMPARE(DisplayText(view), QByteArray("l7\nl8\nl9\nl10\nl11"));
    QCOMPARE(edit.SendScintilla(Sci::SCI_MARKERNEXT, 0, 1L), -1L);
    QCOMPARE(edit.GetSelectedText(), QString());
}

void TestViewData::lineCapWhileHidden()
{
    CViewFixture f;
    f.SetSetup(QStringLiteral("MAXLINES"), QStringLiteral("3"));
    const QString log = f.Path("app.log");
    QVERIFY(WriteFile(log, "a\nb\n"));
    CKavrixView *view = f.Open(log);
    f.m_frame.hide();
    QByteArray all;
    // While the frame is hidden, each tick's text may wait as pending text until the flush below.
    for (int i = 0; i < 20; ++i) {
        const QByteArray line = QByteArray::number(i) + "\n";
        all += line;
        QVERIFY(AppendFile(log, line));
        CViewFixture::Tick(view);
    }
    f.m_frame.show();
    view->GetEditCtrl().FlushPendingText();
    // The cap still holds over the 22 lines written: only the last three remain.
    QCOMPARE(DisplayText(view), QByteArray("17\n18\n19\n"));
}

// QTEST_MAIN creates an application object, which the views' widgets require.
QTEST_MAIN(TestViewData)
#include "tst_viewdata.moc"
