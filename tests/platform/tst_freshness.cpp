#include "platform/freshness.h"

#include <QtTest>

using State = CFreshness::State;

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
        QCOMPARE(f.Describe(t0), QStringLiteral("following"));

        f.OnPoll(t0, true, true);
        QCOMPARE(f.LastGrowth(), t0);
        QCOMPARE(f.Describe(t0.addSecs(3)), QStringLiteral("following · grew 3 s ago"));
        // A poll that finds nothing new keeps the time of the last growth.
        f.OnPoll(t0.addSecs(10), true, false);
        QCOMPARE(f.LastPoll(), t0.addSecs(10));
        QCOMPARE(f.LastGrowth(), t0);

        // Waiting counts from the first poll that found no file.
        f.OnPoll(t0.addSecs(20), false, false);
        f.OnPoll(t0.addSecs(200), false, false);
        QCOMPARE(f.GetState(), State::Waiting);
        QCOMPARE(f.WaitingSince(), t0.addSecs(20));
        QCOMPARE(f.Describe(t0.addSecs(300)), QStringLiteral("waiting for the file since 10:02"));

        // Stopped wins over waiting, and starting again goes back to it.
        f.OnStop();
        QCOMPARE(f.Describe(t0), QStringLiteral("stopped"));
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
        QTest::addRow("now") << 0 << QStringLiteral("0 s");
        QTest::addRow("clock set back") << -30 << QStringLiteral("0 s");
        QTest::addRow("59 s") << 59 << QStringLiteral("59 s");
        QTest::addRow("a minute") << 60 << QStringLiteral("1 min");
        QTest::addRow("just under an hour") << 3599 << QStringLiteral("59 min");
        QTest::addRow("hours") << 7300 << QStringLiteral("2 h");
        QTest::addRow("days") << 3 * 86400 + 5 << QStringLiteral("3 d");
    }
    void age()
    {
        QFETCH(int, seconds);
        QFETCH(QString, age);
        QCOMPARE(CFreshness::Age(t0, t0.addSecs(seconds)), age);
    }
};

QTEST_GUILESS_MAIN(tst_Freshness)
#include "tst_freshness.moc"
