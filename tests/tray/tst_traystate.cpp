// The tray icon's state machine, driven through a recording backend.
#include "tray/traystate.h"
#include "tray/traytarget.h"

#include <QTest>

namespace {

// Resting icon handle, passed to Create and used as animation frame 0.
constexpr unsigned kIcon128 = 128;
// Frame 1 of the animation; it is what a running animation shows after an odd number of ticks.
constexpr unsigned kIcon140 = 140;

// Records every call and answers as told.
class CFakeTrayBackend : public CTrayIconBackend
{
public:
    // Any answer except Failed (Added or AlreadyPresent) marks the icon present, so later modifies
    // succeed.
    TrayAddResult AddIcon(const TrayIconData &data) override
    {
        adds.append(data);
        if (addAnswer != TrayAddResult::Failed)
            present = true;
        return addAnswer;
    }
    // Logs each icon sent and answers with the presence flag, so a modify of an icon never added
    // reports failure.
    bool ModifyIcon(const TrayIconData &data) override
    {
        shown.append(data.hIcon);
        lastModify = data;
        return present;
    }
    bool DeleteIcon(const TrayIconData &) override
    {
        ++deletes;
        present = false;
        return true;
    }
    // With timerWorks cleared the start fails and timerId stays 0, which tests read as no timer.
    bool StartTimer(unsigned id, int intervalMs) override
    {
        if (!timerWorks)
            return false;
        timerId = id;
        interval = intervalMs;
        return true;
    }
    // Reports true only for the running timer's id, and clears timerId either way, so tests can
    // see that a stop happened.
    bool KillTimer(unsigned id) override
    {
        const bool running = timerId != 0 && id == timerId;
        timerId = 0;
        return running;
    }
    // Tests move the clock by adding to `now`; only differences from the start matter.
    qint64 NowSeconds() const override { return now; }

    TrayAddResult addAnswer = TrayAddResult::Added;
    bool timerWorks = true;
    bool present = false;
    QList<TrayIconData> adds;
    QList<unsigned> shown; // the icon of each modify, in order
    TrayIconData lastModify;
    int deletes = 0;
    unsigned timerId = 0;
    int interval = 0;
    qint64 now = 1000;
};

// A state machine created the way the main frame creates it.
struct CCreatedTray
{
    // The answer must be set before Create, because Create makes the first AddIcon call.
    explicit CCreatedTray(TrayAddResult answer = TrayAddResult::Added)
    {
        backend.addAnswer = answer;
        created = state.Create(33768, QStringLiteral("Lumvue"), kIcon128, 23456);
        // The frames are set after Create: frame 0 is icon 128 and frame 1 is icon 140.
        state.SetAnimationIcons({kIcon128, kIcon140});
    }
    // One tick of the animation timer.
    void Tick() { state.OnTimer(kTrayAnimationTimerId); }

    CFakeTrayBackend backend;
    // Declared after backend, so the backend is built first and outlives nothing the state points
    // to.
    CTrayState state{&backend};
    bool created = false;
};

} // namespace

class TestTrayState : public QObject
{
    Q_OBJECT
private slots:
    void createAddsTheIcon();
    void createWithoutNotificationArea();
    void animationAlternatesAndEndsOnSavedIcon();
    void elapsedWholeSeconds_data();
    void elapsedWholeSeconds();
    void secondStartRestoresAndStartsOver();
    void timerWithAnotherIdIgnored();
    void startWithoutFramesOrTimer();
    void hiddenIconRemembersFrames();
    void notificationAreaRestartAddsAgain();
    void notificationAreaAppearsAfterFailedCreate();
    void deletedIconStaysAway();
    void workAreaChangeWithIconPresent();
    void tooltipCut_data();
    void tooltipCut();
    void targetRect_data();
    void targetRect();
    void captionFrameTravels();
};

// Checks the fields of the first add and that a second DeleteIcon succeeds without reaching the
// backend.
void TestTrayState::createAddsTheIcon()
{
    CCreatedTray tray;
    QVERIFY(tray.created);
    QVERIFY(tray.state.IsTrayEnabled());
    QVERIFY(!tray.state.IsIconHidden());
    QVERIFY(!tray.state.IsIconRemoved());
    QVERIFY(!tray.state.IsAddPending());
    QCOMPARE(tray.backend.adds.size(), 1);
    const TrayIconData &added = tray.backend.adds.first();
    QCOMPARE(added.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    QCOMPARE(added.uID, 23456u);
    QCOMPARE(added.uCallbackMessage, 33768u);
    QCOMPARE(added.hIcon, kIcon128);
    QCOMPARE(added.szTip, QByteArray("Lumvue"));
    QCOMPARE(tray.state.CreationFlags(), NIF_MESSAGE | NIF_ICON | NIF_TIP);

    QVERIFY(tray.state.DeleteIcon());
    QCOMPARE(tray.backend.deletes, 1);
    QVERIFY(tray.state.IsIconHidden());
    QVERIFY(tray.state.IsIconRemoved());
    // A second delete finds nothing to remove.
    QVERIFY(tray.state.DeleteIcon());
    QCOMPARE(tray.backend.deletes, 1);
}

// A failed add leaves the icon hidden, removed and waiting for an add, and Create reports false.
void TestTrayState::createWithoutNotificationArea()
{
    CCreatedTray tray(TrayAddResult::Failed);
    QVERIFY(!tray.created);
    QVERIFY(tray.state.IsIconHidden());
    QVERIFY(tray.state.IsIconRemoved());
    QVERIFY(tray.state.IsAddPending());
    // Nothing to delete: the add never happened.
    QVERIFY(tray.state.DeleteIcon());
    QCOMPARE(tray.backend.deletes, 0);
}

// With a 1-second period and the clock held still, each tick flips the frame: 1, 0, 1, 0, 1 gives
// 140, 128, 140, 128, 140, each sent with only NIF_ICON. Two seconds later the period is exceeded,
// so the next tick ends the animation, puts back the saved icon 128, stops the timer and clears
// the saved icon.
void TestTrayState::animationAlternatesAndEndsOnSavedIcon()
{
    CCreatedTray tray;
    QVERIFY(tray.state.StartAnimation(100, 1));
    QCOMPARE(tray.backend.timerId, kTrayAnimationTimerId);
    QCOMPARE(tray.backend.interval, 100);
    QCOMPARE(tray.state.SavedIcon(), kIcon128);
    for (int i = 0; i < 5; ++i)
        tray.Tick();
    QCOMPARE(tray.backend.shown, (QList<unsigned>{kIcon140, kIcon128, kIcon140, kIcon128, kIcon140}));
    QCOMPARE(tray.backend.lastModify.uFlags, NIF_ICON);

    // The last frame shown was icon 140; the end puts back icon 128.
    tray.backend.now += 2;
    tray.backend.shown.clear();
    tray.Tick();
    QCOMPARE(tray.backend.shown, QList<unsigned>{kIcon128});
    QCOMPARE(tray.state.IconData().hIcon, kIcon128);
    QVERIFY(!tray.state.IsAnimating());
    QCOMPARE(tray.backend.timerId, 0u);
    QCOMPARE(tray.state.SavedIcon(), 0u);
    // Ticks that were already queued change nothing.
    tray.Tick();
    QCOMPARE(tray.backend.shown.size(), 1);
}

// The animation stops once more whole seconds have passed than the period. Period 1: at +1 it
// still runs, at +2 it ends. Period 3: at +3 it runs, at +4 it ends. A period of 0 never ends.
void TestTrayState::elapsedWholeSeconds_data()
{
    QTest::addColumn<unsigned>("period");
    QTest::addColumn<int>("secondsLater");
    QTest::addColumn<bool>("running");
    QTest::addRow("1 s, same second") << 1u << 0 << true;
    QTest::addRow("1 s, next second") << 1u << 1 << true;
    QTest::addRow("1 s, two seconds on") << 1u << 2 << false;
    QTest::addRow("3 s, three seconds on") << 3u << 3 << true;
    QTest::addRow("3 s, four seconds on") << 3u << 4 << false;
    QTest::addRow("without end") << 0u << 100000 << true;
}

// One tick shows frame 1 (icon 140) while running; on the end it puts icon 128 back instead.
void TestTrayState::elapsedWholeSeconds()
{
    QFETCH(unsigned, period);
    QFETCH(int, secondsLater);
    QFETCH(bool, running);
    CCreatedTray tray;
    QVERIFY(tray.state.StartAnimation(100, period));
    tray.backend.now += secondsLater;
    tray.Tick();
    QCOMPARE(tray.state.IsAnimating(), running);
    QCOMPARE(tray.state.IconData().hIcon, running ? kIcon140 : kIcon128);
}

// The first start is at 1000. The second start at 1001 ends the first one, which sends icon 128,
// and resets the frame index. Its deadline counts from 1001: at 1002 the animation still runs, and
// at 1003 it ends.
void TestTrayState::secondStartRestoresAndStartsOver()
{
    CCreatedTray tray;
    QVERIFY(tray.state.StartAnimation(100, 1));
    tray.Tick(); // 140
    QCOMPARE(tray.state.IconData().hIcon, kIcon140);

    tray.backend.now += 1;
    tray.backend.shown.clear();
    QVERIFY(tray.state.StartAnimation(100, 1));
    // The icon of before the first start went back first, then frame 0 again.
    QCOMPARE(tray.backend.shown, QList<unsigned>{kIcon128});
    QCOMPARE(tray.state.SavedIcon(), kIcon128);
    QCOMPARE(tray.state.FrameIndex(), 0);
    tray.Tick();
    QCOMPARE(tray.state.IconData().hIcon, kIcon140);

    // The end counts from the second start: two seconds after the first it
    // still runs.
    tray.backend.now += 1;
    tray.Tick();
    QVERIFY(tray.state.IsAnimating());
    tray.backend.now += 1;
    tray.Tick();
    QVERIFY(!tray.state.IsAnimating());
    QCOMPARE(tray.state.IconData().hIcon, kIcon128);
}

// The deadline has passed (+5 s), yet ticks with id 0 or another id neither advance frames nor end
// the animation.
void TestTrayState::timerWithAnotherIdIgnored()
{
    CCreatedTray tray;
    QVERIFY(tray.state.StartAnimation(100, 1));
    tray.backend.now += 5;
    tray.state.OnTimer(kTrayAnimationTimerId + 1);
    tray.state.OnTimer(0);
    QVERIFY(tray.state.IsAnimating());
    QVERIFY(tray.backend.shown.isEmpty());
    QCOMPARE(tray.state.FrameIndex(), 0);
}

// With no frames set, StartAnimation fails before any timer starts, and both frame and end calls
// report false.
void TestTrayState::startWithoutFramesOrTimer()
{
    CFakeTrayBackend backend;
    CTrayState state(&backend);
    QVERIFY(state.Create(33768, QStringLiteral("Lumvue"), kIcon128, 23456));
    QVERIFY(!state.StartAnimation(100, 1));
    QCOMPARE(backend.timerId, 0u);
    QCOMPARE(state.SavedIcon(), 0u);
    QVERIFY(!state.NextAnimationFrame());
    QVERIFY(!state.EndAnimation());

    // Frames alone are not enough: a timer that fails to start makes StartAnimation fail too.
    QVERIFY(state.SetAnimationIcons({kIcon128, kIcon140}));
    backend.timerWorks = false;
    QVERIFY(!state.StartAnimation(100, 1));
    QVERIFY(!state.IsAnimating());
    // The timer never ran: a tick with the animation's id does nothing.
    state.OnTimer(kTrayAnimationTimerId);
    QVERIFY(backend.shown.isEmpty());
}

// The icon never reached the notification area, so ticks update only the state's record and send
// no modify. Two ticks go 140, then back to frame 0 (128), and a third tick gives 140 again.
void TestTrayState::hiddenIconRemembersFrames()
{
    CCreatedTray tray(TrayAddResult::Failed);
    QVERIFY(tray.state.StartAnimation(100, 1));
    tray.Tick();
    tray.Tick();
    // Frames change the record but reach no notification area.
    QVERIFY(tray.backend.shown.isEmpty());
    QCOMPARE(tray.state.IconData().hIcon, kIcon128);
    QCOMPARE(tray.state.FrameIndex(), 0);
    tray.Tick();
    QCOMPARE(tray.state.IconData().hIcon, kIcon140);
    QVERIFY(tray.backend.shown.isEmpty());
}

// After a tick the record carries only NIF_ICON. A restart of the notification area must still add
// with all three flags and the original tip, callback message and id.
void TestTrayState::notificationAreaRestartAddsAgain()
{
    CCreatedTray tray;
    QVERIFY(tray.state.StartAnimation(100, 1));
    tray.Tick(); // the record now holds icon 140 with the icon flag alone
    tray.backend.adds.clear();
    tray.state.OnTrayCreated();
    QCOMPARE(tray.backend.adds.size(), 1);
    const TrayIconData &added = tray.backend.adds.first();
    QCOMPARE(added.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    QCOMPARE(added.szTip, QByteArray("Lumvue"));
    QCOMPARE(added.uCallbackMessage, 33768u);
    QCOMPARE(added.uID, 23456u);
    QVERIFY(!tray.state.IsIconHidden());
    QVERIFY(!tray.state.IsAddPending());

    // A restart whose add fails leaves the icon hidden until the next one.
    tray.backend.addAnswer = TrayAddResult::Failed;
    tray.state.OnTrayCreated();
    QVERIFY(tray.state.IsIconHidden());
    QVERIFY(tray.state.IsAddPending());
    tray.backend.addAnswer = TrayAddResult::Added;
    tray.state.OnTrayCreated();
    QVERIFY(!tray.state.IsIconHidden());
    QVERIFY(!tray.state.IsAddPending());
}

// The icon's second add, the first to succeed, comes from OnTrayCreated; after it, frames reach
// the backend and a delete has something to remove.
void TestTrayState::notificationAreaAppearsAfterFailedCreate()
{
    CCreatedTray tray(TrayAddResult::Failed);
    tray.backend.addAnswer = TrayAddResult::Added;
    tray.state.OnTrayCreated();
    QCOMPARE(tray.backend.adds.size(), 2);
    QVERIFY(!tray.state.IsIconHidden());
    QVERIFY(!tray.state.IsIconRemoved());
    QVERIFY(tray.state.StartAnimation(100, 1));
    tray.Tick();
    QCOMPARE(tray.backend.shown, QList<unsigned>{kIcon140});
    // Now there is something to delete.
    QVERIFY(tray.state.DeleteIcon());
    QCOMPARE(tray.backend.deletes, 1);
}

// Once deleted, or never created, the icon is added neither on a notification-area restart nor on
// a work-area change.
void TestTrayState::deletedIconStaysAway()
{
    CCreatedTray tray;
    QVERIFY(tray.state.DeleteIcon());
    tray.backend.adds.clear();
    tray.state.OnTrayCreated();
    tray.state.OnWorkAreaChanged();
    QVERIFY(tray.backend.adds.isEmpty());
    QVERIFY(tray.state.IsIconHidden());

    CFakeTrayBackend backend;
    CTrayState neverCreated(&backend);
    neverCreated.OnTrayCreated();
    neverCreated.OnWorkAreaChanged();
    QVERIFY(backend.adds.isEmpty());
}

// A work-area change adds again; AlreadyPresent counts as present, so the icon stays shown, frames
// keep reaching it, and a later restart adds it a third time.
void TestTrayState::workAreaChangeWithIconPresent()
{
    CCreatedTray tray;
    tray.backend.addAnswer = TrayAddResult::AlreadyPresent;
    tray.state.OnWorkAreaChanged();
    QCOMPARE(tray.backend.adds.size(), 2);
    QCOMPARE(tray.backend.adds.last().uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    // The icon is there, so it is not hidden: frames keep reaching it and a
    // later restart of the notification area adds it again.
    QVERIFY(!tray.state.IsIconHidden());
    QVERIFY(!tray.state.IsAddPending());
    QVERIFY(tray.state.StartAnimation(100, 1));
    tray.Tick();
    QCOMPARE(tray.backend.shown, QList<unsigned>{kIcon140});
    tray.state.OnTrayCreated();
    QCOMPARE(tray.backend.adds.size(), 3);

    // A work-area change while the icon is hidden tries nothing.
    CCreatedTray hidden(TrayAddResult::Failed);
    // The failed create left the icon hidden, so no second add is attempted.
    hidden.state.OnWorkAreaChanged();
    QCOMPARE(hidden.backend.adds.size(), 1);
    QVERIFY(!hidden.state.IsAddPending());
}

// The rows show a limit of 127 UTF-8 bytes that never splits a character. 125 + 3 = 128 drops the
// Hangul character. 124 + 3 = 127 keeps it and drops "z". Hangul alone: 42 × 3 = 126, and a 43rd
// would reach 129. A four-byte character at 124 + 4 = 128 is dropped. A NUL ends the tip.
void TestTrayState::tooltipCut_data()
{
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QByteArray>("expected");
    const QString ascii127(127, QLatin1Char('a'));
    const QString hangul = QStringLiteral("가"); // three bytes in UTF-8
    QTest::addRow("short") << QStringLiteral("Lumvue") << QByteArray("Lumvue");
    QTest::addRow("empty") << QString() << QByteArray();
    QTest::addRow("exactly 127") << ascii127 << ascii127.toUtf8();
    QTest::addRow("200 bytes") << QString(200, QLatin1Char('b')) << QByteArray(127, 'b');
    // 125 ASCII bytes and a three-byte character that would end at 128.
    QTest::addRow("character across the end")
        << QString(125, QLatin1Char('a')) + hangul + QStringLiteral("z") << QByteArray(125, 'a');
    QTest::addRow("character ends at 127")
        << QString(124, QLatin1Char('a')) + hangul + QStringLiteral("z") << QByteArray(124, 'a') + hangul.toUtf8();
    QTest::addRow("Hangul only") << hangul.repeated(50) << hangul.repeated(42).toUtf8();
    // A four-byte character (a surrogate pair in the string) is never split.
    QTest::addRow("four-byte character") << QString(124, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600")
                                         << QByteArray(124, 'a');
    QTest::addRow("zero ends it") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << QByteArray("ab");
}

void TestTrayState::tooltipCut()
{
    QFETCH(QString, tip);
    QFETCH(QByteArray, expected);
    const QByteArray cut = CutTrayTip(tip);
    QCOMPARE(cut, expected);
    // Besides the exact bytes, every row must fit in one less than the capacity and decode back to
    // the same bytes.
    QVERIFY(cut.size() <= kTrayTipCapacity - 1);
    // What is left is whole characters: it survives a round trip.
    QCOMPARE(QString::fromUtf8(cut).toUtf8(), cut);

    // The same cut must reach szTip through Create.
    CFakeTrayBackend backend;
    CTrayState state(&backend);
    state.Create(33768, tip, kIcon128, 23456);
    QCOMPARE(backend.adds.first().szTip, expected);
}

// The icon's own geometry wins, then the notification-area window. An icon rectangle with zero
// size counts as absent. With neither, a 150 × 30 box is used whose right and bottom edges meet
// the work area's: 1130 + 150 = 1280 and 970 + 30 = 1000.
void TestTrayState::targetRect_data()
{
    QTest::addColumn<QRect>("icon");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    const QRect icon(1200, 1000, 22, 22);
    const QRect area(1100, 996, 120, 28);
    QTest::addRow("icon geometry") << icon << area << icon;
    QTest::addRow("notification area window") << QRect() << area << area;
    QTest::addRow("empty icon geometry") << QRect(5, 5, 0, 0) << area << area;
    QTest::addRow("work-area corner") << QRect() << QRect() << QRect(1130, 970, 150, 30);
}

void TestTrayState::targetRect()
{
    QFETCH(QRect, icon);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    // The work area of a 1280 x 1024 screen with a 24-pixel panel at the bottom.
    QCOMPARE(ChooseTrayTargetRect(icon, area, QRect(0, 0, 1280, 1000)), expected);
}

// Progress 0 gives the window, 1 gives the tray rectangle, and values past 1 stay at the tray.
// Halfway, the size and position lie strictly between the two.
void TestTrayState::captionFrameTravels()
{
    const QRect window(100, 100, 800, 600);
    const QRect tray(1200, 1000, 22, 22);
    QCOMPARE(CaptionFrameAt(window, tray, 0.0), window);
    QCOMPARE(CaptionFrameAt(window, tray, 1.0), tray);
    QCOMPARE(CaptionFrameAt(window, tray, 2.0), tray);
    const QRect half = CaptionFrameAt(window, tray, 0.5);
    QVERIFY(half.width() < window.width() && half.width() > tray.width());
    QVERIFY(half.left() > window.left() && half.left() < tray.left());
    QVERIFY(half.bottom() > window.bottom() && half.bottom() < tray.bottom());
}

QTEST_GUILESS_MAIN(TestTrayState)
#include "tst_traystate.moc"
