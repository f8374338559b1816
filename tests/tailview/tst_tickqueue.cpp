#include "tailview/tickqueue.h"

#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// Keys are the letters of a string; each run takes its letter's cost in
// milliseconds of a pretended clock.
struct Pretend
{
    Pretend(const QString &letters, const QList<int> &costs) : keys(letters), costsMs(costs) {}
    QString keys;
    QList<int> costsMs;
    qint64 nowNs = 0;
    QString ran;

    CTickQueue::Key Key(QChar letter) const { return &keys.constData()[keys.indexOf(letter)]; }
    QChar Letter(CTickQueue::Key key) const { return *static_cast<const QChar *>(key); }
    // The letters run by one pass.
    QString Pass(CTickQueue &queue, int budgetMs, const std::function<void(QChar)> &also = {})
    {
        ran.clear();
        const qint64 start = nowNs;
        queue.RunPass(
            qint64(budgetMs) * 1000000, [&] { return nowNs - start; },
            [&](CTickQueue::Key key) {
                const QChar letter = Letter(key);
                ran += letter;
                nowNs += qint64(costsMs.at(keys.indexOf(letter))) * 1000000;
                if (also)
                    also(letter);
            });
        return ran;
    }
};

} // namespace

// The order in which the views' polls run, and how many share one pass.
class TestTickQueue : public QObject
{
    Q_OBJECT
private slots:
    void passes_data();
    void passes();
    void dueAgainWaitsItsTurn();
    void phasesSpread_data();
    void phasesSpread();
};

void TestTickQueue::passes_data()
{
    QTest::addColumn<QList<int>>("costsMs");
    QTest::addColumn<int>("budgetMs");
    QTest::addColumn<QString>("passes"); // letters run by each pass, in order
    QTest::addRow("all fit") << QList<int>{10, 10, 10} << 50 << "abc";
    QTest::addRow("budget spent") << QList<int>{20, 20, 20, 20, 20} << 50 << "ab|cd|e";
    QTest::addRow("a long one runs alone") << QList<int>{80, 80, 5} << 50 << "a|b|c";
    QTest::addRow("the longest so far must fit") << QList<int>{5, 40, 5} << 50 << "ab|c";
    QTest::addRow("cheap after long") << QList<int>{40, 1, 1} << 50 << "a|bc";
}

void TestTickQueue::passes()
{
    QFETCH(QList<int>, costsMs);
    QFETCH(int, budgetMs);
    QFETCH(QString, passes);
    Pretend clock(QStringLiteral("abcdefgh").left(costsMs.size()), costsMs);
    CTickQueue queue;
    for (const QChar letter : std::as_const(clock.keys))
        QVERIFY(queue.Push(clock.Key(letter)));
    QStringList seen;
    while (!queue.IsEmpty() && seen.size() < 10)
        seen << clock.Pass(queue, budgetMs);
    QCOMPARE(seen.join(u'|'), passes);
    QCOMPARE(clock.Pass(queue, budgetMs), QString()); // nothing runs twice
}

// A view due again goes behind those that still wait, whether it was due
// before its turn came or while it ran: none waits for ever.
void TestTickQueue::dueAgainWaitsItsTurn()
{
    Pretend clock(QStringLiteral("abcd"), {30, 30, 30, 30});
    CTickQueue queue;
    for (const QChar letter : QStringLiteral("abcd"))
        queue.Push(clock.Key(letter));
    QVERIFY(!queue.Push(clock.Key(u'b'))); // still waiting: keeps its place
    QCOMPARE(queue.Size(), 4);
    // a is due again while it runs, and c's view goes meanwhile.
    QCOMPARE(clock.Pass(queue, 50,
                        [&](QChar letter) {
                            if (letter == u'a') {
                                QVERIFY(queue.Push(clock.Key(u'a')));
                                queue.Remove(clock.Key(u'c'));
                            }
                        }),
             QStringLiteral("a"));
    QVERIFY(!queue.Contains(clock.Key(u'c')));
    QCOMPARE(clock.Pass(queue, 100), QStringLiteral("bda"));
    QVERIFY(queue.IsEmpty());

    // One that pushes itself each time it runs still runs once per pass.
    queue.Push(clock.Key(u'a'));
    for (int pass = 0; pass < 3; ++pass)
        QCOMPARE(clock.Pass(queue, 1000, [&](QChar letter) { queue.Push(clock.Key(letter)); }), QStringLiteral("a"));
}

void TestTickQueue::phasesSpread_data()
{
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("views");
    QTest::addColumn<quint64>("firstIndex");
    QTest::addRow("two") << 1500 << 2 << quint64(0);
    QTest::addRow("eight later on") << 1500 << 8 << quint64(37);
    QTest::addRow("forty at 500 ms") << 500 << 40 << quint64(5);
    QTest::addRow("a hundred") << 1500 << 100 << quint64(999990);
    QTest::addRow("shortest period") << 1 << 3 << quint64(0);
}

// Views started one after another poll at phases far apart.
void TestTickQueue::phasesSpread()
{
    QFETCH(int, periodMs);
    QFETCH(int, views);
    QFETCH(quint64, firstIndex);
    std::vector<int> delays;
    for (int i = 0; i < views; ++i) {
        const int delay = CTickQueue::SpreadDelayMs(firstIndex + quint64(i), periodMs);
        QVERIFY2(delay >= 0 && delay < std::max(1, periodMs), qPrintable(QString::number(delay)));
        delays.push_back(delay);
    }
    if (periodMs < views)
        return;
    std::sort(delays.begin(), delays.end());
    int closest = delays.front() + periodMs - delays.back();
    for (size_t i = 1; i < delays.size(); ++i)
        closest = std::min(closest, delays[i] - delays[i - 1]);
    QVERIFY2(closest >= periodMs / (3 * views), qPrintable(QString::number(closest)));
}

QTEST_GUILESS_MAIN(TestTickQueue)
#include "tst_tickqueue.moc"
