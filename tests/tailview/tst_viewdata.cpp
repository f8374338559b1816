#include "filewriter.h"
#include "viewfixture.h"

#include <QTest>

// The data path of a real view on real files: a file rewritten from the start
// between two polls.
class TestViewData : public QObject
{
    Q_OBJECT
private slots:
    void truncatedAndRegrownBetweenPolls();
};

void TestViewData::truncatedAndRegrownBetweenPolls()
{
    CViewFixture f;
    const QString log = f.Path("app.log");
    QVERIFY(WriteFile(log, "12:00:01 old first\n12:00:02 old second\n"));
    CKavrixView *view = f.Open(log);
    QCOMPARE(DisplayText(view), QByteArray("12:00:01 old first\n12:00:02 old second\n"));

    // copytruncate: same file, emptied, then written past the old read position.
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(0));
    const QByteArray fresh = "12:05:00 new first line\n12:05:01 new second line\n";
    QCOMPARE(file.write(fresh), fresh.size());
    file.close();
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), fresh);
    QVERIFY(AppendFile(log, "12:05:02 new third\n"));
    CViewFixture::Tick(view);
    QCOMPARE(DisplayText(view), fresh + "12:05:02 new third\n");
}

QTEST_MAIN(TestViewData)
#include "tst_viewdata.moc"
