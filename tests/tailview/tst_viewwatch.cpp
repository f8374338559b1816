#include "filewriter.h"
#include "viewfixture.h"

#include <QDir>
#include <QTest>

#include <cstdio>

// A view whose local file is at rest stops polling it at the period and
// waits for the kernel's word: every kind of change reaches the display
// without a poll, and a view whose watch was lost (its folder removed and
// made again) watches the new folder.
class TestViewWatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void changeWakesRestingView_data();
    void changeWakesRestingView();
};

namespace {

enum class Change { Append, Truncate, Replace, Remove, FolderRemadeFirst };

// Polls by hand until the view rests on a watch; false when it does not.
bool RestOnWatch(CKavrixView *view)
{
    if (!QTest::qWaitFor([view] { return view->FirstPollInMs() == -1; }))
        return false;
    for (int i = 0; i <= CKavrixView::kQuietPollsForCoarse + 1 && !view->IsRestingOnWatch(); ++i)
        view->OnTick();
    return view->IsRestingOnWatch();
}

} // namespace

void TestViewWatch::changeWakesRestingView_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QByteArray>("shownAfter"); // how the display ends
    QTest::addRow("appended") << Change::Append << QByteArray("a\nb\n");
    QTest::addRow("truncated") << Change::Truncate << QByteArray("c\n");
    QTest::addRow("replaced") << Change::Replace << QByteArray("c\n");
    QTest::addRow("removed") << Change::Remove << QByteArray();
    QTest::addRow("folder removed and made again") << Change::FolderRemadeFirst << QByteArray("c\n");
}

void TestViewWatch::changeWakesRestingView()
{
    QFETCH(Change, change);
    QFETCH(QByteArray, shownAfter);
    // The safety poll comes after 10 s, beyond the waits below: what they
    // see, the watch brought.
    CViewFixture f(1000, 1000);
    const QString folder = f.Path(QStringLiteral("logs"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/app.log");
    QVERIFY(WriteFile(path, "a\n"));
    CKavrixView *view = f.Open(path, true);
    QVERIFY(RestOnWatch(view));
    QCOMPARE(view->PollTimer().interval(), 1000 * CKavrixView::kSafetyPollFactor);

    switch (change) {
    case Change::Append:
        QVERIFY(AppendFile(path, "b\n"));
        break;
    case Change::Truncate:
        QVERIFY(WriteFile(path, "xx\nc\n"));
        break;
    case Change::Replace:
        QVERIFY(WriteFile(path + QStringLiteral(".new"), "c\n"));
        QVERIFY(std::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                            QFile::encodeName(path).constData())
                == 0);
        break;
    case Change::Remove:
        QVERIFY(QFile::remove(path));
        break;
    case Change::FolderRemadeFirst:
        QVERIFY(QDir(folder).removeRecursively());
        QTRY_VERIFY(!view->IsRestingOnWatch());
        QTRY_COMPARE(DisplayText(view), QByteArray());
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(WriteFile(path, "c\n"));
        break;
    }
    QTRY_VERIFY(!view->IsRestingOnWatch());
    QTRY_VERIFY(DisplayText(view).endsWith(shownAfter));
    if (shownAfter.isEmpty())
        QTRY_COMPARE(DisplayText(view), QByteArray());

    // At rest again, on a watch of what the path names now.
    QVERIFY(RestOnWatch(view));
    QVERIFY(AppendFile(path, "z\n"));
    QTRY_VERIFY(!view->IsRestingOnWatch());
    QTRY_VERIFY(DisplayText(view).endsWith("z\n"));
}

QTEST_MAIN(TestViewWatch)
#include "tst_viewwatch.moc"
