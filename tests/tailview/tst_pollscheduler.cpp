#include "tailview/pollscheduler.h"

#include <QTest>

// The polls of one main window's views: run later, in the order they fell
// due, each once, and only those still waiting; each scheduler keeps its own
// order and phases.
class TestPollScheduler : public QObject
{
    Q_OBJECT
private slots:
    void runsLaterInOrder();
    void tickQueuedAgainRunsInALaterPass();
    void schedulersAreApart();
};

void TestPollScheduler::runsLaterInOrder()
{
    CPollScheduler polls;
    const char keys[3] = {'a', 'b', 'c'};
    QString ran;
    for (const char &key : keys)
        QVERIFY(polls.Queue(&key, [&ran, &key] { ran += QLatin1Char(key); }));
    // Waiting already: keeps its place and its tick.
    QVERIFY(!polls.Queue(&keys[0], [&ran] { ran += QLatin1Char('x'); }));
    polls.Remove(&keys[1]);
    QCOMPARE(ran, QString()); // nothing runs inside Queue
    QTRY_COMPARE(ran, QStringLiteral("ac"));
    QVERIFY(!polls.Contains(&keys[0]));
}

void TestPollScheduler::tickQueuedAgainRunsInALaterPass()
{
    CPollScheduler polls;
    const char key = 'a';
    int ticks = 0;
    std::function<void()> tick = [&] {
        if (++ticks < 3)
            QVERIFY(polls.Queue(&key, tick));
    };
    QVERIFY(polls.Queue(&key, tick));
    QTRY_COMPARE(ticks, 3);
    QVERIFY(!polls.Contains(&key));
}

void TestPollScheduler::schedulersAreApart()
{
    // The first view of each window takes the first phase, whatever other
    // windows started before.
    CPollScheduler first;
    CPollScheduler second;
    const int start = first.NextStartDelayMs(1000);
    const int next = first.NextStartDelayMs(1000);
    QVERIFY(next != start);
    QCOMPARE(second.NextStartDelayMs(1000), start);
    // A key waits in one scheduler only.
    const char key = 'k';
    bool ran = false;
    QVERIFY(first.Queue(&key, [&ran] { ran = true; }));
    QVERIFY(!second.Contains(&key));
    QTRY_VERIFY(ran);
}

QTEST_GUILESS_MAIN(TestPollScheduler)
#include "tst_pollscheduler.moc"
