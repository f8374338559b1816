#include "platform/freshness.h"

#include <QtTest>

using State = CFreshness::State;

// Words of the program's kind, each with the place of its number.
static const CFreshnessWords kWords{QStringLiteral("추적 중"), QStringLiteral("추적 중 · %1 전에 늘어남"),
                                    QStringLiteral("%1부터 기다림"), QStringLiteral("중지됨"),
                                    QStringLiteral("%1초"), QStringLiteral("%1분"),
                                    QStringLiteral("%1시간"), QStringLiteral("%1일")};

// Local time nine hours ahead of UTC, whatever the machine's zone, so that a
// clock time kept in UTC and one shown in local time differ.
static void UseZoneAheadOfUtc()
{
    qputenv("TZ", "KST-9");
}
Q_CONSTRUCTOR_FUNCTION(UseZoneAheadOfUtc)

class tst_Freshness : public QObject
{
    Q_OBJECT

private:
    const QDateTime t0 = QDateTime(QDate(2026, 12, 16), QTime(10, 2, 30));

private slots:
    void stateFollowsPollsAndCommands()
    {
        CFreshness f;
        QCOMPARE(f.GetState(), State::Following);
        QCOMPARE(f.Describe(t0, kWords), QStringLiteral("추적 중"));

        f.OnPoll(t0, true, true);
        QCOMPARE(f.LastGrowth(), t0);
        QCOMPARE(f.Describe(t0.addSecs(3), kWords), QStringLiteral("추적 중 · 3초 전에 늘어남"));
        // A poll that finds nothing new keeps the time of the last growth.
        f.OnPoll(t0.addSecs(10), true, false);
        QCOMPARE(f.LastPoll(), t0.addSecs(10));
        QCOMPARE(f.LastGrowth(), t0);

        // Waiting counts from the first poll that found no file.
        f.OnPoll(t0.addSecs(20), false, false);
        f.OnPoll(t0.addSecs(200), false, false);
        QCOMPARE(f.GetState(), State::Waiting);
        QCOMPARE(f.WaitingSince(), t0.addSecs(20));
        QCOMPARE(f.Describe(t0.addSecs(300), kWords), QStringLiteral("10:02부터 기다림"));
        // Polled in UTC, as the program does: the clock time is still local,
        // and an age counts across the two.
        CFreshness utc;
        utc.OnPoll(t0.toUTC(), true, true);
        QCOMPARE(utc.Describe(t0.addSecs(5), kWords), QStringLiteral("추적 중 · 5초 전에 늘어남"));
        utc.OnPoll(t0.addSecs(20).toUTC(), false, false);
        QCOMPARE(utc.Describe(t0.addSecs(300).toUTC(), kWords), QStringLiteral("10:02부터 기다림"));

        // Stopped wins over waiting, and starting again goes back to it.
        f.OnStop();
        QCOMPARE(f.Describe(t0, kWords), QStringLiteral("중지됨"));
        f.OnStart();
        QCOMPARE(f.GetState(), State::Waiting);
        f.OnPoll(t0.addSecs(400), true, true);
        QCOMPARE(f.GetState(), State::Following);
        // Waiting again later starts a new wait.
        f.OnPoll(t0.addSecs(4000), false, false);
        QCOMPARE(f.WaitingSince(), t0.addSecs(4000));
    }

    void unseenUntilSeen()
    {
        CFreshness f;
        QVERIFY(!f.IsUnseen());
        f.OnUnseenData();
        f.OnStop();
        QVERIFY(f.IsUnseen());
        f.MarkSeen();
        QVERIFY(!f.IsUnseen());
    }

    void age_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("age");
        QTest::addColumn<int>("changesAt"); // seconds after t0 when the age reads otherwise
        QTest::addRow("now") << 0 << QStringLiteral("0초") << 1;
        QTest::addRow("clock set back") << -30 << QStringLiteral("0초") << 1;
        QTest::addRow("59 s") << 59 << QStringLiteral("59초") << 60;
        QTest::addRow("a minute") << 60 << QStringLiteral("1분") << 120;
        QTest::addRow("just under an hour") << 3599 << QStringLiteral("59분") << 3600;
        QTest::addRow("hours") << 7300 << QStringLiteral("2시간") << 3 * 3600;
        QTest::addRow("days") << 3 * 86400 + 5 << QStringLiteral("3일") << 4 * 86400;
    }
    void age()
    {
        QFETCH(int, seconds);
        QFETCH(QString, age);
        QFETCH(int, changesAt);
        const QDateTime now = t0.addSecs(seconds);
        QCOMPARE(CFreshness::Age(t0, now, kWords), age);
        // What is shown can stay until then, and no longer.
        const QDateTime change = CFreshness::AgeChanges(t0, now);
        QCOMPARE(change, t0.addSecs(changesAt));
        QCOMPARE(CFreshness::Age(t0, change.addMSecs(-1), kWords), age);
        QVERIFY(CFreshness::Age(t0, change, kWords) != age);
    }

    // Whoever shows the windows' freshness looks again only when the count
    // of changes moved: every change of what the words and marks are made
    // of moves it, a poll that finds what the last one found does not.
    void changesCountedOnlyWhenShownThingsChange()
    {
        CFreshness f;
        const auto moved = [&f](const std::function<void()> &step) {
            const quint64 before = CFreshness::Changes();
            step();
            return CFreshness::Changes() != before;
        };
        QVERIFY(moved([&] { f.OnPoll(t0, true, true); }));             // grew
        QVERIFY(!moved([&] { f.OnPoll(t0.addSecs(1), true, false); })); // nothing new
        QVERIFY(moved([&] { f.OnPoll(t0.addSecs(2), false, false); })); // gone
        QVERIFY(!moved([&] { f.OnPoll(t0.addSecs(3), false, false); })); // still gone
        QVERIFY(moved([&] { f.OnPoll(t0.addSecs(4), true, false); }));  // back
        QVERIFY(moved([&] { f.OnUnseenData(); }));
        QVERIFY(!moved([&] { f.OnUnseenData(); }));
        QVERIFY(moved([&] { f.MarkSeen(); }));
        QVERIFY(moved([&] { f.OnStop(); }));
        QVERIFY(!moved([&] { f.OnStop(); }));
        QVERIFY(moved([&] { f.OnStart(); }));
    }

    void wordsChangeOnlyWithAnAge()
    {
        CFreshness f;
        QVERIFY(f.WordsChange(t0).isNull());
        f.OnPoll(t0, true, true);
        QCOMPARE(f.WordsChange(t0.addSecs(3)), t0.addSecs(4));
        f.OnPoll(t0.addSecs(5), false, false);
        QVERIFY(f.WordsChange(t0.addSecs(6)).isNull());
        f.OnPoll(t0.addSecs(7), true, false);
        QCOMPARE(f.WordsChange(t0.addSecs(100)), t0.addSecs(120));
        f.OnStop();
        QVERIFY(f.WordsChange(t0.addSecs(100)).isNull());
    }
};

QTEST_GUILESS_MAIN(tst_Freshness)
#include "tst_freshness.moc"
