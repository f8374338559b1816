/*
 * Data-driven Qt tests for two helpers from longlines.h: LinesOverCap, the number of lines a
 * display holds beyond a cap, and CutForCap, the offset in a byte array where the text to keep
 * begins. Each _data slot builds named rows, and QtTest runs the matching test slot once per row,
 * reading its columns with QFETCH.
 */
#include "tailview/longlines.h"

#include <QTest>

// How many lines the cap takes from a display, and where it cuts text that
// waits for a hidden display.
class TestLineCap : public QObject
{
    Q_OBJECT
private slots:
    void linesOverCap_data();
    void linesOverCap();
    void cutForCap_data();
    void cutForCap();
};

void TestLineCap::linesOverCap_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("finalLineFeed");
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("over");
    QTest::addRow("no cap") << 1000 << true << 0 << 0;
    QTest::addRow("under the cap") << 4 << true << 5 << 0;
    QTest::addRow("empty last line does not count") << 6 << true << 5 << 0;
    // Six lines with no final line feed and cap 5 gives 1 over; with a final line feed the sixth
    // line is empty, so nothing is over.
    QTest::addRow("unfinished last line counts") << 6 << false << 5 << 1;
    QTest::addRow("far over") << 101 << true << 10 << 90;
    QTest::addRow("empty display") << 1 << false << 1 << 0;
}

void TestLineCap::linesOverCap()
{
    QFETCH(int, lines);
    QFETCH(bool, finalLineFeed);
    QFETCH(int, cap);
    QFETCH(int, over);
    QCOMPARE(LinesOverCap(lines, finalLineFeed, cap), qsizetype(over));
}

void TestLineCap::cutForCap_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("cap");
    QTest::addColumn<QByteArray>("kept");
    QTest::addRow("keeps the last lines") << QByteArray("a\nb\nc\nd\n") << 0 << 2 << QByteArray("c\nd\n");
    QTest::addRow("unfinished last line counts") << QByteArray("a\nb\nc") << 0 << 2 << QByteArray("b\nc");
    QTest::addRow("from the middle") << QByteArray("x\na\nb\nc\n") << 2 << 1 << QByteArray("c\n");
    QTest::addRow("nothing to cut") << QByteArray("a\nb\n") << 0 << 5 << QByteArray("a\nb\n");
}

void TestLineCap::cutForCap()
{
    QFETCH(QByteArray, text);
    QFETCH(int, from);
    QFETCH(int, cap);
    QFETCH(QByteArray, kept);
    // Line feeds are counted only from the start offset; for "from the middle", mid(2) is
    // "a\nb\nc\n", giving 3.
    const qsizetype lineFeeds = text.mid(from).count('\n');
    // The returned offset indexes the whole text, not the part after the start offset.
    QCOMPARE(text.mid(CutForCap(text, from, lineFeeds, cap)), kept);
}

QTEST_APPLESS_MAIN(TestLineCap)
#include "tst_linecap.moc"
