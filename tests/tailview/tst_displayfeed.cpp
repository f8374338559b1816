#include "tailview/displayfeed.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Takes the waiting text in slices of at most room bytes where it can.
QList<QByteArray> TakeAll(CDisplayFeed &feed, qsizetype room)
{
    QList<QByteArray> slices;
    while (feed.HasPending())
        slices << feed.TakeSlice(feed.SliceLength(room));
    return slices;
}

} // namespace

// The text on its way into a display, without one: decoding chunk by chunk,
// slicing at line ends, the cap on text that waits, and the count of lines.
class TestDisplayFeed : public QObject
{
    Q_OBJECT
private slots:
    void slices_data();
    void slices();
    void decodesAcrossChunks();
    void markerDropsCutCharacter();
    void capOnWaitingText();
    void brokenLineGoesOnInNextSlice();
};

void TestDisplayFeed::slices_data()
{
    QTest::addColumn<QByteArray>("text"); // UTF-8
    QTest::addColumn<int>("room");
    QTest::addColumn<QList<QByteArray>>("expected");
    using L = QList<QByteArray>;
    QTest::addRow("all fits") << QByteArray("ab\ncd\n") << 100 << L{"ab\ncd\n"};
    QTest::addRow("to the last line end in room") << QByteArray("ab\ncd\nef\n") << 7 << L{"ab\ncd\n", "ef\n"};
    QTest::addRow("line end on the last byte") << QByteArray("ab\ncd\n") << 3 << L{"ab\n", "cd\n"};
    QTest::addRow("no line end: room bytes") << QByteArray("abcdefgh\n") << 4 << L{"abcd", "efgh", "\n"};
    // "가나다" is three bytes a character: a cut never lands inside one.
    QTest::addRow("never into a character")
        << QStringLiteral("가나다\n").toUtf8() << 4
        << L{QStringLiteral("가나").toUtf8(), QStringLiteral("다\n").toUtf8()};
}

void TestDisplayFeed::slices()
{
    QFETCH(QByteArray, text);
    QFETCH(int, room);
    QFETCH(QList<QByteArray>, expected);
    CDisplayFeed feed;
    feed.SetEncoding("UTF-8");
    feed.SetWholeText(text.constData(), text.size());
    QCOMPARE(feed.PendingBytes(), text.size());
    QCOMPARE(TakeAll(feed, room), expected);
    QCOMPARE(feed.PendingBytes(), 0);
    QCOMPARE(feed.AppendedLineFeeds(), text.count('\n'));
}

void TestDisplayFeed::decodesAcrossChunks()
{
    CDisplayFeed feed; // CP949
    QSignalSpy added(&feed, &CDisplayFeed::textAdded);
    QSignalSpy reset(&feed, &CDisplayFeed::textReset);
    // "가" is B0 A1 in CP949, cut between two reads.
    feed.Append("a\n\xB0", 3, 0);
    feed.Append("\xA1\nb\n", 4, 0);
    QCOMPARE(feed.PendingText(), QStringLiteral("a\n가\nb\n").toUtf8());
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(0).at(0).toByteArray(), QByteArray("a\n"));
    QCOMPARE(added.at(0).at(1).toLongLong(), 0);
    QCOMPARE(added.at(1).at(0).toByteArray(), QStringLiteral("가\nb\n").toUtf8());
    QCOMPARE(added.at(1).at(1).toLongLong(), 1);
    QCOMPARE(feed.AppendedLineFeeds(), 3);

    // A new generation: nothing waits and the count starts again.
    const quint64 generation = feed.Generation();
    feed.Clear();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(feed.Generation(), generation + 1);
    QVERIFY(!feed.HasPending());
    QCOMPARE(feed.AppendedLineFeeds(), 0);
}

void TestDisplayFeed::markerDropsCutCharacter()
{
    CDisplayFeed feed; // CP949, where B0 6F ("o" as a trail byte) is one character
    feed.Append("x\xB0", 2, 0);
    feed.AppendMarker(QStringLiteral("── rotated ──"), '\n');
    feed.Append("ok\n", 3, 0);
    QCOMPARE(feed.PendingText(), QStringLiteral("x\n── rotated ──\nok\n").toUtf8());
    // After a line end (here the display's last byte) no empty line comes first.
    CDisplayFeed after;
    after.AppendMarker(QStringLiteral("mark"), '\r');
    QCOMPARE(after.PendingText(), QByteArray("mark\n"));
}

void TestDisplayFeed::capOnWaitingText()
{
    CDisplayFeed feed;
    feed.SetEncoding("UTF-8");
    feed.SetMaxLines(2);
    QSignalSpy trimmed(&feed, &CDisplayFeed::topTrimmed);
    // Up to twice the cap waits uncut.
    feed.Append("1\n2\n3\n4\n", 8, 10);
    QCOMPARE(feed.PendingBytes(), 8);
    QCOMPARE(trimmed.count(), 0);
    // Beyond it the oldest go, and with them what the display holds.
    feed.Append("5\n", 2, 10);
    QCOMPARE(feed.PendingText().sliced(feed.PendingFrom()), QByteArray("4\n5\n"));
    QVERIFY(feed.ReplacesDisplay());
    QCOMPARE(feed.TrimmedLineFeeds(), 3);
    QCOMPARE(trimmed.count(), 1);
    feed.NoteDisplayReplaced(10);
    QVERIFY(!feed.ReplacesDisplay());
    QCOMPARE(feed.TrimmedBytes(), 10);

    // A whole new text goes into an empty display: nothing to replace.
    feed.Restart();
    feed.SetWholeText("a\nb\nc\nd\ne\n", 10);
    QCOMPARE(feed.PendingText().sliced(feed.PendingFrom()), QByteArray("d\ne\n"));
    QVERIFY(!feed.ReplacesDisplay());
    QCOMPARE(feed.TrimmedLineFeeds(), 3);
}

void TestDisplayFeed::brokenLineGoesOnInNextSlice()
{
    CDisplayFeed feed;
    const QByteArray line(CDisplayFeed::kMaxLineBytes + 100, 'x');
    QList<qsizetype> breaks;
    // The first slice ends within the line's first kMaxLineBytes.
    QCOMPARE(feed.BreakLines(line.first(400), breaks), line.first(400));
    QVERIFY(breaks.isEmpty());
    const QByteArray rest = feed.BreakLines(line.sliced(400) + '\n', breaks);
    QCOMPARE(breaks, QList<qsizetype>{CDisplayFeed::kMaxLineBytes - 400 + 1});
    QCOMPARE(rest, line.sliced(400, 100) + '\n' + line.sliced(500) + '\n');
    // A display emptied for new text starts a new line.
    feed.Append("y", 1, 0);
    feed.BreakLines(line.first(400), breaks);
    feed.NoteDisplayReplaced(400);
    QCOMPARE(feed.BreakLines(line.first(400), breaks), line.first(400));
    QVERIFY(breaks.isEmpty());
}

QTEST_GUILESS_MAIN(TestDisplayFeed)
#include "tst_displayfeed.moc"
