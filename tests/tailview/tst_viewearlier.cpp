#include "tailview/earlierbar.h"
#include "tailview/linefilter.h"
#include "tailview/textdecoder.h"
#include "viewfixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Lines of about width bytes of the form "<n> <text>", n counting from 1.
QByteArray NumberedLines(int count, const QByteArray &text, int every = 0, const QByteArray &mark = QByteArray())
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i) {
        bytes += QByteArray::number(i) + ' ' + text;
        if (every > 0 && i % every == 0)
            bytes += ' ' + mark;
        bytes += '\n';
    }
    return bytes;
}

QByteArray LineText(const CScintillaWnd &edit, long line)
{
    const long start = edit.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end = edit.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    return DisplayText(edit).mid(start, end - start);
}

// Waits until nothing is being read and every piece is in the display.
bool WaitForEarlier(CKavrixView *view)
{
    return QTest::qWaitFor(
        [view] {
            return !view->IsReadingEarlier() && !view->GetEditCtrl().HasTopText()
                   && !view->GetEditCtrl().HasPendingText();
        },
        60000);
}

// Reads everything above the display: at once, or a chunk at a time.
bool ReadToStart(CKavrixView *view, bool inChunks)
{
    if (!inChunks) {
        view->ReadEarlier(true);
        return WaitForEarlier(view);
    }
    for (int chunk = 0; view->EarlierBytes() > 0; ++chunk) {
        if (chunk > 1000)
            return false;
        view->ReadEarlier(false);
        if (!WaitForEarlier(view))
            return false;
    }
    return true;
}

// What "save as" writes of the view, in the file's bytes.
QByteArray Saved(CViewFixture &f, CKavrixView *view)
{
    const QString target = f.Path(QStringLiteral("saved.out"));
    QSignalSpy finished(&view->Saver(), &CShownTextSaver::finished);
    if (!view->Saver().Save(target, f.Path(QStringLiteral("followed"))) || !finished.wait(30000))
        return QByteArray("(not saved)");
    QFile file(target);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(not read)");
}

// grep -A count over the lines of text (matches spaced further apart than
// the context, so that no context line is tested).
QByteArray GrepAfter(const QByteArray &text, const std::function<bool(QByteArrayView)> &keep, int count)
{
    QByteArray kept;
    int after = 0;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        if (after > 0) {
            kept += line + '\n';
            --after;
        } else if (keep(line)) {
            kept += line + '\n';
            after = count;
        }
    }
    return kept;
}

} // namespace

// The parts of a followed file above the tail a display begins with, read
// on demand, on real files through the real view.
class TestViewEarlier : public QObject
{
    Q_OBJECT
private slots:
    void readsTheWholeFile_data();
    void readsTheWholeFile();
    void filterAcrossChunks_data();
    void filterAcrossChunks();
    void viewStaysWhileFollowing();
    void changedFileStopsReading_data();
    void changedFileStopsReading();
    void boundStopsReading();
    void keys();
};

void TestViewEarlier::readsTheWholeFile_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("inChunks");
    // 1 MB chunks (the least the setting allows) over files of a few MB; the
    // tail is the last 1000 bytes.
    const QByteArray utf8 = NumberedLines(60000, QStringLiteral("가나다 라마바 utf-8 로그 줄").toUtf8());
    QTest::addRow("UTF-8 at once") << "UTF-8" << utf8 << false;
    QTest::addRow("UTF-8 in chunks") << "UTF-8" << utf8 << true;
    // "가" in CP949 is B0 A1: with an odd number of bytes after the last
    // Hangul, the tail begins on a trail byte.
    QByteArray cp949 = NumberedLines(50000, QByteArray("\xB0\xA1\xB3\xAA\xB4\xD9 cp949 \xB7\xCE\xB1\xD7"));
    const qsizetype hangul = cp949.lastIndexOf("\xB0\xA1");
    cp949.append(QByteArray(1000 - (cp949.size() - hangul) + 1, 'z')).append('\n');
    QTest::addRow("CP949, a character cut at the tail's start")
        << "CP949" << cp949 << true;
    QTest::addRow("lines longer than the display breaks")
        << "UTF-8" << NumberedLines(1500, QByteArray(1700, 'w')) << true;
    QTest::addRow("zero bytes") << "UTF-8" << NumberedLines(80000, QByteArray("nul\0in\0line", 11)) << false;
    QByteArray longLine = NumberedLines(20000, "before");
    longLine += QByteArray(1536 * 1024, 'L') + '\n' + NumberedLines(20000, "after");
    QTest::addRow("a line longer than a chunk") << "UTF-8" << longLine << false;
}

void TestViewEarlier::readsTheWholeFile()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, inChunks);
    CViewFixture f(1000);
    f.SetSetup(QStringLiteral("ENCODING"), encoding);
    f.SetSetup(QStringLiteral("EARLIERCHUNK"), QStringLiteral("1"));
    const QString path = f.Path(QStringLiteral("followed"));
    QVERIFY(WriteFile(path, bytes));
    CKavrixView *view = f.Open(path);
    QVERIFY(view);
    QVERIFY(view->EarlierBytes() > 0);
    QVERIFY(!view->EarlierBar()->isHidden());
    QVERIFY(view->EarlierBar()->Text().contains(QStringLiteral("앞부분")));

    QVERIFY(ReadToStart(view, inChunks));
    QCOMPARE(view->EarlierBytes(), 0);
    QVERIFY(view->EarlierBar()->isHidden());
    QCOMPARE(Saved(f, view), bytes);
    // The lines are counted from the file's first line.
    QCOMPARE(view->GetEditCtrl().AppendedLineFeeds() - view->GetEditCtrl().TrimmedLineFeeds(), bytes.count('\n'));
}

void TestViewEarlier::filterAcrossChunks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("every"); // a line of every so many holds the mark
    QTest::addRow("contains") << int(FilterMode::Contains) << "ERROR" << 0 << 7;
    QTest::addRow("contains, two lines after") << int(FilterMode::Contains) << "ERROR" << 2 << 7;
    QTest::addRow("expression, three lines after") << int(FilterMode::Regex) << "ERR[O]R$" << 3 << 5;
    QTest::addRow("not containing") << int(FilterMode::NotContains) << "ERROR" << 0 << 3;
}

void TestViewEarlier::filterAcrossChunks()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, every);
    CViewFixture f(1000);
    f.SetSetup(QStringLiteral("ENCODING"), QStringLiteral("UTF-8"));
    f.SetSetup(QStringLiteral("EARLIERCHUNK"), QStringLiteral("1"));
    f.m_frame.m_bFilter = true;
    f.m_frame.m_nFilterMode = mode;
    f.m_frame.m_strFilter = text;
    f.m_frame.m_nFilterCount = count;
    const QByteArray bytes = NumberedLines(120000, "some log text", every, "ERROR");
    const QString path = f.Path(QStringLiteral("followed"));
    QVERIFY(WriteFile(path, bytes));
    CKavrixView *view = f.Open(path);
    QVERIFY(view);
    QVERIFY(ReadToStart(view, true));

    const CLineFilter filter(FilterMode(mode), text, LineEncoding::Utf8);
    const QByteArray expected = GrepAfter(
        bytes,
        [&filter](QByteArrayView line) {
            QByteArray copy = line.toByteArray() + '\n';
            return filter.Apply(copy.data(), size_t(copy.size()), 0) > 0;
        },
        count);
    QCOMPARE(DisplayFileText(view->GetEditCtrl()), expected);
}

void TestViewEarlier::viewStaysWhileFollowing()
{
    CViewFixture f(1000);
    f.SetSetup(QStringLiteral("ENCODING"), QStringLiteral("UTF-8"));
    f.SetSetup(QStringLiteral("EARLIERCHUNK"), QStringLiteral("1"));
    f.SetSetup(QStringLiteral("WRAPMODE"), QStringLiteral("0"));
    const QByteArray bytes = NumberedLines(100000, "line of the log");
    const QString path = f.Path(QStringLiteral("followed"));
    QVERIFY(WriteFile(path, bytes));
    CKavrixView *view = f.Open(path);
    QVERIFY(view);
    CScintillaWnd &edit = view->GetEditCtrl();
    // The tail begins inside a line; its first whole line is the second.
    const QByteArray firstWhole = LineText(edit, 1);
    QVERIFY(bytes.contains('\n' + firstWhole));

    // Ctrl+Home goes to the top; again there, it reads the chunk above.
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(CaretPos(edit), 0);
    QVERIFY(!view->IsReadingEarlier());
    QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(view->IsReadingEarlier());
    QVERIFY(WaitForEarlier(view));
    // The line the view showed at its top, and the caret on it, stay.
    const long line = LineOf(edit, CaretPos(edit));
    QVERIFY(line > 1000);
    QCOMPARE(LineText(edit, line), firstWhole);
    QCOMPARE(CaretPos(edit), edit.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    const long top = edit.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    QCOMPARE(top, line);

    // Following goes on at the bottom; the view stays.
    QVERIFY(AppendFile(path, "100001 new line\n"));
    CViewFixture::Tick(view);
    QTRY_VERIFY(DisplayText(view).endsWith("100001 new line\n"));
    QCOMPARE(edit.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), top);
    // Back at the last line, the view follows it again.
    QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(AppendFile(path, "100002 newer line\n"));
    CViewFixture::Tick(view);
    QTRY_VERIFY(edit.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) > top);
}

void TestViewEarlier::changedFileStopsReading_data()
{
    QTest::addColumn<bool>("rotate"); // else truncated in place
    QTest::addRow("rotated") << true;
    QTest::addRow("truncated") << false;
}

void TestViewEarlier::changedFileStopsReading()
{
    QFETCH(bool, rotate);
    CViewFixture f(1000);
    f.SetSetup(QStringLiteral("ENCODING"), QStringLiteral("UTF-8"));
    f.SetSetup(QStringLiteral("EARLIERCHUNK"), QStringLiteral("1"));
    const QByteArray old = NumberedLines(400000, "old file");
    const QString path = f.Path(QStringLiteral("followed"));
    QVERIFY(WriteFile(path, old));
    CKavrixView *view = f.Open(path);
    QVERIFY(view);
    // The reader reads ahead of the display by a few chunks at most and
    // waits; the event loop does not run until the file has changed.
    view->ReadEarlier(true);
    if (rotate)
        QVERIFY(QFile::rename(path, path + QStringLiteral(".1")));
    QVERIFY(WriteFile(path, "new file 1\nnew file 2\n"));
    QVERIFY(WaitForEarlier(view));
    QCOMPARE(view->LastEarlierEnd(), CEarlierReader::End::Replaced);
    QCOMPARE(view->EarlierBytes(), 0);
    QVERIFY(!view->EarlierBar()->Notice().isEmpty());
    CViewFixture::Tick(view, 3);
    QTRY_VERIFY(!view->GetEditCtrl().HasPendingText());

    // What the old file had shows once, in order, before the new file.
    const QByteArray shown = DisplayFileText(view->GetEditCtrl());
    const qsizetype marker = shown.indexOf("\xe2\x94\x80\xe2\x94\x80"); // "──"
    if (marker >= 0) {
        const QByteArray oldPart = shown.left(marker);
        QVERIFY(old.endsWith(oldPart));
        QVERIFY(oldPart.size() < old.size());
        QVERIFY(shown.endsWith("new file 1\nnew file 2\n"));
    } else {
        QCOMPARE(shown, QByteArray("new file 1\nnew file 2\n"));
    }
}

void TestViewEarlier::boundStopsReading()
{
    CViewFixture f(1000);
    f.SetSetup(QStringLiteral("ENCODING"), QStringLiteral("UTF-8"));
    f.SetSetup(QStringLiteral("EARLIERCHUNK"), QStringLiteral("4"));
    f.SetSetup(QStringLiteral("EARLIERBOUND"), QStringLiteral("16"));
    const QByteArray bytes = NumberedLines(1000000, "a line of twenty-some bytes");
    QVERIFY(bytes.size() > 24 * 1024 * 1024);
    const QString path = f.Path(QStringLiteral("followed"));
    QVERIFY(WriteFile(path, bytes));
    CKavrixView *view = f.Open(path);
    QVERIFY(view);
    QVERIFY(ReadToStart(view, false));
    QCOMPARE(view->LastEarlierEnd(), CEarlierReader::End::Bound);
    QVERIFY(view->EarlierBytes() > 0);
    QVERIFY(view->GetEditCtrl().HeldBytes() <= 16 * 1024 * 1024);
    QVERIFY(view->GetEditCtrl().HeldBytes() > 8 * 1024 * 1024);
    QVERIFY(view->EarlierBar()->Notice().contains(QStringLiteral("16.0 MB")));
    // What came in is the file's text just above the tail, whole lines.
    const QByteArray shown = DisplayFileText(view->GetEditCtrl());
    QVERIFY(bytes.endsWith(shown));
    QVERIFY(bytes.at(bytes.size() - shown.size() - 1) == '\n');
}

void TestViewEarlier::keys()
{
    CViewFixture f(1000);
    f.SetSetup(QStringLiteral("ENCODING"), QStringLiteral("UTF-8"));
    f.SetSetup(QStringLiteral("EARLIERCHUNK"), QStringLiteral("1"));
    const QByteArray bytes = NumberedLines(400000, "line");
    const QString path = f.Path(QStringLiteral("followed"));
    QVERIFY(WriteFile(path, bytes));
    CKavrixView *view = f.Open(path);
    QVERIFY(view);
    CScintillaWnd &edit = view->GetEditCtrl();
    // The commands of the View menu.
    QVERIFY(view->CanReadEarlier());
    view->OnViewEarlierAll();
    QVERIFY(view->IsReadingEarlier());
    QVERIFY(!view->CanReadEarlier());
    // Esc stops the reading (the reader waits for the display, which has
    // not run yet) and clears nothing.
    QTest::keyClick(&edit, Qt::Key_Escape);
    QVERIFY(!view->IsReadingEarlier());
    QCOMPARE(view->LastEarlierEnd(), CEarlierReader::End::Stopped);
    QVERIFY(WaitForEarlier(view));
    QVERIFY(!DisplayText(view).isEmpty());
    const qint64 above = view->EarlierBytes();
    QVERIFY(above > 0 && above < bytes.size());
    QVERIFY(bytes.endsWith(DisplayFileText(edit)));
    // The marker reads the next chunk.
    view->EarlierBar()->findChild<QPushButton *>(QStringLiteral("earlierMarker"))->click();
    QVERIFY(WaitForEarlier(view));
    QVERIFY(view->EarlierBytes() < above);
    QVERIFY(bytes.endsWith(DisplayFileText(edit)));
    // Esc while nothing is read clears, as it always has.
    QTest::keyClick(&edit, Qt::Key_Escape);
    QVERIFY(DisplayText(view).isEmpty());
    QCOMPARE(view->EarlierBytes(), 0);
}

QTEST_MAIN(TestViewEarlier)
#include "tst_viewearlier.moc"
