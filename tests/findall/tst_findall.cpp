// Find in all windows: results as grep finds them, grouped by window; a
// result leads to its line also after lines went or came; live results;
// stopping.

#include "findall/findallcontroller.h"
#include "findall/findallpanel.h"
#include "findall/linesearch.h"
#include "viewfixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>

namespace {

// What grep -n prints for the file, one "N:line" each.
QStringList Grep(const QString &path, const QString &text, bool regex, bool caseSensitive)
{
    QStringList args{regex ? QStringLiteral("-E") : QStringLiteral("-F"), QStringLiteral("-n")};
    if (!caseSensitive)
        args << QStringLiteral("-i");
    args << QStringLiteral("-e") << text << path;
    QProcess grep;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    grep.setProcessEnvironment(env);
    grep.start(QStringLiteral("grep"), args);
    grep.waitForFinished();
    QStringList lines = QString::fromUtf8(grep.readAllStandardOutput()).split(u'\n');
    lines.removeAll(QString());
    return lines;
}

// The model's results for the window of view, as grep prints them.
QStringList Results(const CFindAllModel &model, const CKavrixView *view)
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex window = model.index(row, 0);
        if (window.data(CFindAllModel::WindowRole).value<quintptr>() != reinterpret_cast<quintptr>(view))
            continue;
        for (int i = 0; i < model.rowCount(window); ++i) {
            const QModelIndex result = model.index(i, 0, window);
            lines << QStringLiteral("%1:%2").arg(result.data(CFindAllModel::LineRole).toLongLong())
                         .arg(result.data(CFindAllModel::LineTextRole).toString());
        }
    }
    return lines;
}

// The result row of the window of view whose line number is shown as line.
QModelIndex ResultRow(const CFindAllModel &model, const CKavrixView *view, qint64 line)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex window = model.index(row, 0);
        if (window.data(CFindAllModel::WindowRole).value<quintptr>() != reinterpret_cast<quintptr>(view))
            continue;
        for (int i = 0; i < model.rowCount(window); ++i)
            if (model.index(i, 0, window).data(CFindAllModel::LineRole).toLongLong() == line)
                return model.index(i, 0, window);
    }
    return QModelIndex();
}

QByteArray Selected(CKavrixView *view)
{
    return view->GetEditCtrl().GetSelectedFileText();
}

// The views' fixture with the controller on its frame.
class CFindFixture : public CViewFixture
{
public:
    CFindFixture() : CViewFixture(100000), m_controller(&m_frame, Settings())
    {
        SetSetup(QStringLiteral("ENCODING"), QStringLiteral("UTF-8"));
    }
    CKavrixView *OpenText(const QString &name, const QByteArray &text)
    {
        const QString path = Path(name);
        return WriteFile(path, text) ? Open(path) : nullptr;
    }
    bool FindAndWait(const FindAllQuery &query)
    {
        QSignalSpy finished(&m_controller, &CFindAllController::searchFinished);
        return m_controller.Find(query) && (finished.size() > 0 || finished.wait(20000));
    }
    CFindAllController m_controller;
};

} // namespace

class TestFindAll : public QObject
{
    Q_OBJECT
private slots:
    void byteSearchFindsWhatALineByLineSearchFinds_data();
    void byteSearchFindsWhatALineByLineSearchFinds();
    void resultsAreGrepOfEachWindow_data();
    void resultsAreGrepOfEachWindow();
    void activationFollowsCapAndClear();
    void overLongLinesAndSteps();
    void liveResults();
    void closedWindowTakesItsResults();
    void stopEndsALongSearch();
    void badExpressionSaysWhy();
    void panelIsReadAndRemembered();
};

void TestFindAll::byteSearchFindsWhatALineByLineSearchFinds_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("caseSensitive");
    // One letter, letters and digits, bytes that differ from a letter only
    // in bit 0x20 ('@' and '`', '[' and '{'), and a needle as long as a block.
    for (const char *needle : {"x", "Ab", "req4711x", "@z", "[k", "0123456789abcdef"}) {
        QTest::addRow("%s, with case", needle) << QString::fromLatin1(needle) << true;
        QTest::addRow("%s, without case", needle) << QString::fromLatin1(needle) << false;
    }
}

void TestFindAll::byteSearchFindsWhatALineByLineSearchFinds()
{
    QFETCH(QString, needle);
    QFETCH(bool, caseSensitive);
    const QByteArray word = needle.toLatin1();
    // The needle and its near misses at every offset across 16-byte blocks,
    // in both cases, at the start and the very end of the text.
    QByteArray text = word.toUpper() + '\n';
    for (int offset = 0; offset < 40; ++offset) {
        QByteArray line(offset, '.');
        line += (offset % 3 == 0 ? word.toUpper() : word) + QByteArray(offset % 5, '-');
        QByteArray miss = word;
        miss[miss.size() / 2] = char(miss[miss.size() / 2] ^ 0x20);
        if (miss[0] == '`' || miss[0] == '@' || word.size() == 1)
            miss = word.left(word.size() - 1);
        text += line + '\n' + QByteArray(offset, ' ') + miss + "\n`z{K\n";
    }
    text += "tail " + word;

    const CLineSearch search({needle, false, caseSensitive});
    QList<std::pair<qint64, qsizetype>> found;
    search.Search(text, 1, [&](LineMatch &&match) { found.append({match.nLine, match.nStart}); });
    QList<std::pair<qint64, qsizetype>> expected;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype at = caseSensitive ? lines[i].indexOf(word) : lines[i].toLower().indexOf(word.toLower());
        if (at >= 0)
            expected.append({i + 1, at});
    }
    QVERIFY(expected.size() > 20);
    QCOMPARE(found, expected);
}

void TestFindAll::resultsAreGrepOfEachWindow_data()
{
    QTest::addColumn<QList<QByteArray>>("texts");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<bool>("caseSensitive");

    const QList<QByteArray> logs{
        "INFO start\nerror: disk\nwarn Error twice error\n요청 4711 오류\nlast ERROR no line feed",
        "nothing here\n\nrequest 4711 done\r\nERROR\n",
        "",
    };
    QTest::addRow("text, without case") << logs << "error" << false << false;
    QTest::addRow("text, with case") << logs << "ERROR" << false << true;
    QTest::addRow("Korean text") << logs << "오류" << false << false;
    QTest::addRow("number") << logs << "4711" << false << true;
    QTest::addRow("expression") << logs << "^(INFO|warn) .*r$" << true << true;
    QTest::addRow("expression, without case") << logs << "e[r]+or" << true << false;
    QTest::addRow("nowhere") << logs << "absent" << false << false;
}

void TestFindAll::resultsAreGrepOfEachWindow()
{
    QFETCH(QList<QByteArray>, texts);
    QFETCH(QString, text);
    QFETCH(bool, regex);
    QFETCH(bool, caseSensitive);

    CFindFixture f;
    QList<CKavrixView *> views;
    for (int i = 0; i < texts.size(); ++i) {
        views << f.OpenText(QStringLiteral("w%1.log").arg(i), texts[i]);
        QVERIFY(views.back());
    }
    QVERIFY(f.FindAndWait({text, regex, caseSensitive}));
    QCOMPARE(f.m_controller.Model()->WindowCount(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QStringList expected = Grep(f.Path(QStringLiteral("w%1.log").arg(i)), text, regex, caseSensitive);
        // The list shows a line without its carriage return.
        for (QString &line : expected)
            if (line.endsWith(u'\r'))
                line.chop(1);
        QCOMPARE(Results(*f.m_controller.Model(), views[i]), expected);
    }
}

void TestFindAll::activationFollowsCapAndClear()
{
    CFindFixture f;
    f.SetSetup(QStringLiteral("MAXLINES"), QStringLiteral("4"));
    CKavrixView *first = f.OpenText(QStringLiteral("a.log"), "a hit 1\nx\n");
    const QString path = f.Path(QStringLiteral("b.log"));
    QVERIFY(WriteFile(path, "b0\nb hit 1\nb2\nb hit 3\n"));
    CKavrixView *second = f.Open(path);
    QVERIFY(first && second);
    QVERIFY(f.FindAndWait({QStringLiteral("hit"), false, false}));
    QCOMPARE(Results(*f.m_controller.Model(), second), (QStringList{"2:b hit 1", "4:b hit 3"}));

    // Three lines come; the cap of four takes three from the top, "b hit 1"
    // among them: its result goes, the other is numbered from the new first line.
    QVERIFY(AppendFile(path, "c1\nc2\nc3\n"));
    CViewFixture::Tick(second);
    QTRY_COMPARE(Results(*f.m_controller.Model(), second), (QStringList{"1:b hit 3"}));
    f.m_frame.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(first->parentWidget()));
    QVERIFY(f.m_controller.Activate(ResultRow(*f.m_controller.Model(), second, 1)));
    QCOMPARE(f.m_frame.MdiArea()->activeSubWindow(), second->parentWidget());
    QCOMPARE(Selected(second), QByteArray("hit"));
    QCOMPARE(LineOf(second->GetEditCtrl(), CaretPos(second->GetEditCtrl())), 0L);

    // A cleared window takes its results with it.
    second->ClearDisplay();
    QCOMPARE(Results(*f.m_controller.Model(), second), QStringList());
    QVERIFY(!Results(*f.m_controller.Model(), first).isEmpty());
}

void TestFindAll::overLongLinesAndSteps()
{
    // Lines the display breaks for their length count once; a match after a
    // break is selected where it is shown. F3 goes on over the windows.
    CFindFixture f;
    const QByteArray longLine = QByteArray(1300, 'x') + " needle " + QByteArray(200, 'y') + '\n';
    CKavrixView *first = f.OpenText(QStringLiteral("a.log"), "one\n" + longLine + "needle at 3\n");
    CKavrixView *second = f.OpenText(QStringLiteral("b.log"), "needle in b\n");
    QVERIFY(first && second);
    QVERIFY(f.FindAndWait({QStringLiteral("needle"), false, true}));
    QCOMPARE(Results(*f.m_controller.Model(), first).size(), 2);
    QCOMPARE(ResultRow(*f.m_controller.Model(), first, 2).isValid(), true);

    f.m_controller.ShowPanel();
    QTreeView *tree = f.m_controller.Panel()->Tree();
    tree->setCurrentIndex(QModelIndex());
    // Where each match is in the display, whatever length it breaks lines at.
    const QByteArray shown = DisplayText(first);
    const long inLongLine = long(shown.indexOf(" needle ")) + 1;
    QVERIFY(LineOf(first->GetEditCtrl(), inLongLine) > 1);
    const std::pair<CKavrixView *, long> expected[] = {
        {first, inLongLine}, {first, long(shown.indexOf("needle at 3"))}, {second, 0L}, {first, inLongLine}};
    for (const auto &[view, start] : expected) {
        emit f.m_controller.Panel()->stepRequested(true);
        QCOMPARE(f.m_frame.MdiArea()->activeSubWindow(), view->parentWidget());
        QCOMPARE(Selected(view), QByteArray("needle"));
        QCOMPARE(view->GetEditCtrl().SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), start);
    }
    emit f.m_controller.Panel()->stepRequested(false);
    QCOMPARE(f.m_frame.MdiArea()->activeSubWindow(), second->parentWidget());
}

void TestFindAll::liveResults()
{
    CFindFixture f;
    const QString path = f.Path(QStringLiteral("a.log"));
    QVERIFY(WriteFile(path, "hit one\npartial hi"));
    CKavrixView *view = f.Open(path);
    QVERIFY(view);
    f.m_controller.Panel()->LiveBox()->setChecked(true);
    QVERIFY(f.FindAndWait({QStringLiteral("hit"), false, false}));
    QCOMPARE(Results(*f.m_controller.Model(), view), QStringList{"1:hit one"});

    // The unfinished line is searched once it is whole.
    QVERIFY(AppendFile(path, "t done\nno\nanother hit\n"));
    CViewFixture::Tick(view);
    QTRY_COMPARE(Results(*f.m_controller.Model(), view),
                 (QStringList{"1:hit one", "2:partial hit done", "4:another hit"}));

    // Off, lines that come are not searched.
    f.m_controller.Panel()->LiveBox()->setChecked(false);
    QVERIFY(AppendFile(path, "late hit\n"));
    CViewFixture::Tick(view);
    QTRY_VERIFY(DisplayText(view).contains("late hit"));
    QCoreApplication::processEvents();
    QCOMPARE(Results(*f.m_controller.Model(), view).size(), 3);
}

void TestFindAll::closedWindowTakesItsResults()
{
    CFindFixture f;
    CKavrixView *first = f.OpenText(QStringLiteral("a.log"), "hit\n");
    CKavrixView *second = f.OpenText(QStringLiteral("b.log"), "hit\nhit\n");
    QVERIFY(first && second);
    QVERIFY(f.FindAndWait({QStringLiteral("hit"), false, false}));
    QCOMPARE(f.m_controller.Model()->ResultCount(), 3);
    second->parentWidget()->close();
    QTRY_COMPARE(f.m_controller.Model()->WindowCount(), 1);
    QCOMPARE(f.m_controller.Model()->ResultCount(), 1);
    QVERIFY(f.m_controller.Activate(ResultRow(*f.m_controller.Model(), first, 1)));
}

void TestFindAll::stopEndsALongSearch()
{
    CFindFixture f;
    f.SetSetup(QStringLiteral("BUFFERSIZE"), QString::number(CSetupSettings::kMaxBufferSize));
    QStringList lines;
    for (int i = 0; i < 200000; ++i)
        lines << QStringLiteral("line %1 with some words to look through").arg(i);
    QList<CKavrixView *> views;
    for (int i = 0; i < 3; ++i) {
        views << FollowGrowingFile(f, QStringLiteral("big%1.log").arg(i), lines);
        QVERIFY(views.back());
    }
    // An expression decodes every line: the slow way through the text.
    QSignalSpy finished(&f.m_controller, &CFindAllController::searchFinished);
    QVERIFY(f.m_controller.Find({QStringLiteral("w(o|x)rds.*through$"), true, false}));
    QVERIFY(f.m_controller.IsSearching());
    QTRY_VERIFY(f.m_controller.Model()->ResultCount() > 0);
    f.m_controller.Stop();
    QVERIFY(!f.m_controller.IsSearching());
    const qint64 count = f.m_controller.Model()->ResultCount();
    QVERIFY(count < 3 * 200000);
    QVERIFY(f.m_controller.Panel()->Status()->text().contains(QStringLiteral("중지")));
    QVERIFY(!f.m_controller.Panel()->StopButton()->isEnabled());
    // Nothing more comes in, and the search does not report an end.
    QCoreApplication::processEvents();
    QCOMPARE(f.m_controller.Model()->ResultCount(), count);
    QCOMPARE(finished.size(), 0);
}

void TestFindAll::badExpressionSaysWhy()
{
    CFindFixture f;
    QVERIFY(f.OpenText(QStringLiteral("a.log"), "x\n"));
    QVERIFY(!f.m_controller.Find({QStringLiteral("(unclosed"), true, false}));
    QVERIFY(!f.m_controller.IsSearching());
    QVERIFY(f.m_controller.Panel()->Status()->text().contains(QStringLiteral("정규식")));
}

void TestFindAll::panelIsReadAndRemembered()
{
    CFindFixture f;
    CKavrixView *view = f.OpenText(QStringLiteral("app.log"), "x\nrequest 4711 failed\n");
    QVERIFY(view);
    f.m_controller.ShowPanel();
    f.m_controller.Panel()->LiveBox()->setChecked(true);
    QVERIFY(f.FindAndWait({QStringLiteral("4711"), false, true}));

    // Assistive tools read the window's name and count, then the line.
    QTreeView *tree = f.m_controller.Panel()->Tree();
    const auto names = [tree] {
        QStringList read;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(tree);
        for (int i = 0; list && i < list->childCount(); ++i)
            read << list->child(i)->text(QAccessible::Name);
        return read;
    };
    // The tree lays its rows out in a pass of its own.
    QTRY_VERIFY2(names().contains(QStringLiteral("2줄: request 4711 failed")), qPrintable(names().join(u'|')));
    QVERIFY(names().contains(QStringLiteral("app.log (1)")));

    // Another main window with the same profile shows the panel and its boxes again.
    CRecordingFrame other;
    CFindAllController again(&other, f.Settings());
    QVERIFY(!again.Dock()->isHidden());
    QVERIFY(again.Panel()->CaseBox()->isChecked());
    QVERIFY(again.Panel()->LiveBox()->isChecked());
    QVERIFY(!again.Panel()->RegexBox()->isChecked());
    again.Dock()->close();
    CRecordingFrame third;
    QVERIFY(CFindAllController(&third, f.Settings()).Dock()->isHidden());
}

QTEST_MAIN(TestFindAll)
#include "tst_findall.moc"
