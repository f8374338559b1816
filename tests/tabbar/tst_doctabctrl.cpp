// The tab bar and its tracker on a bare MDI area with plain sub-windows.
#include "areafixture.h"

#include "platform/tabtitle.h"
#include "tabbar/tablayout.h"

#include <QAccessible>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>

namespace {

// A window class of its own that names its tab.
class CTitledWindow : public QMdiSubWindow, public CTabTitleSource
{
    Q_OBJECT
public:
    // The tab is expected to show only the last part of this path, "answer.txt". tabTitleQuery
    // opens the window with another path, and that path never reaches the tab.
    QString TabTitle() const override { return QStringLiteral("/own/answer.txt"); }
};

// A tracker whose bar cannot be made.
class CBarlessTracker : public CMdiClientWnd
{
protected:
    // With no bar to make, AttachToFrame has to fail, and attachFailures then checks that the area
    // keeps its own layout and geometry.
    CDocTabCtrl *CreateTabCtrl(QWidget *) override { return nullptr; }
};

// Counts what would show work on an idle bar.
class CWorkCounter : public QObject
{
public:
    // The filters are installed here, so only events sent after the counter exists are counted.
    // This is why idleBarDoesNoWork builds it only once the bar has settled.
    explicit CWorkCounter(std::initializer_list<QObject *> watched)
    {
        for (QObject *o : watched)
            o->installEventFilter(this);
    }
    // Returns false for every event, so each one still reaches its object; the counter only
    // observes. The five types are the ones a repaint or relayout sends, so a count of zero means
    // nothing was redrawn or moved.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::LayoutRequest:
        case QEvent::UpdateRequest:
            ++count;
            break;
        default:
            break;
        }
        return false;
    }
    // One total across all watched objects, not one per object.
    int count = 0;
};

// Counts the events of some types that reach one widget.
class CEventRecorder : public QObject
{
public:
    // An event counts when its type is in the list; a type listed twice still counts once per
    // event.
    CEventRecorder(QObject *watched, QList<QEvent::Type> types) : m_types(std::move(types))
    {
        watched->installEventFilter(this);
    }
    // Never consumes the event, so recording does not change how the watched widget handles it.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (m_types.contains(event->type()))
            ++count;
        return false;
    }
    int count = 0;

private:
    QList<QEvent::Type> m_types;
};

// Recomputes, with the same layout function, where the MDI area should sit for the container's
// current rect with a border of 5. TabRowHeight is read at call time, so once the last tab goes
// the row height is 0 and the expected rect grows to match.
QRect ExpectedMdiRect(CAreaFixture &f)
{
    return CalcDocAreaLayout(f.Container().rect(), true, 5, f.Bar()->TabRowHeight(), f.Bar()->DisplayFrameWidth()).mdi;
}

} // namespace

class TestDocTabCtrl : public QObject
{
    Q_OBJECT
private slots:
    void openAddsTabThenSelectsIt();
    void closeRemovesTabBeforeWindowGoes();
    void changedTitleShownByTheTimer();
    void windowToolTipRepeatedOnTheTab();
    void hiddenWindowLosesTab();
    void tabShowsWholeNameReadOutAndPath();
    void tabTitleQuery();
    void iconSharedByClass();
    void clickActivates();
    void doubleClickMaximisesAndRestores();
    void dragOverActivatesAndDropsNothing();
    void layoutFollowsResizes_data();
    void layoutFollowsResizes();
    void hiddenMdiAreaTakesWholeArea();
    void idleBarDoesNoWork();
    void attachFailures();
    void detachGivesAreaBack();
};

void TestDocTabCtrl::openAddsTabThenSelectsIt()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    // No tabs exist before any window opens.
    QCOMPARE(f.Row()->count(), 0);
    f.Open(QStringLiteral("/var/log/a.log"));
    // The tab shows only the part after the last '/'. QTRY is needed because the tab appears on a
    // later event, not inside Open.
    QTRY_COMPARE(f.Texts(), QStringList{QStringLiteral("a.log")});
    f.Open(QStringLiteral("/var/log/b.log"));
    // Added at once (on a request, well before the next tick), then selected.
    QTRY_COMPARE_WITH_TIMEOUT(f.Texts(), (QStringList{"a.log", "b.log"}), 400);
    // Selection comes after the tab is added, so a check made right after the texts change could
    // still see a.log selected.
    QTRY_COMPARE(f.Selected(), QStringLiteral("b.log"));
    // The display area follows the height of the row of tabs.
    QVERIFY(f.Bar()->TabRowHeight() > 0);
    // The area must already be laid out for the new row height, not the empty one.
    QCOMPARE(f.Area()->geometry(), ExpectedMdiRect(f));
}

void TestDocTabCtrl::closeRemovesTabBeforeWindowGoes()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    QMdiSubWindow *a = f.Open(QStringLiteral("/a/one.log"));
    QMdiSubWindow *b = f.Open(QStringLiteral("/a/two.log"));
    QTRY_COMPARE(f.Selected(), QStringLiteral("two.log"));

    // -1 means the destroyed signal never fired. QTRY below waits, because the window may go later
    // than the close call.
    int tabsWhileGoing = -1;
    // Records the tab count while b's widget is being destroyed. 1 there proves the tab left
    // before the window was gone.
    connect(b->widget(), &QObject::destroyed, this, [&] { tabsWhileGoing = f.Row()->count(); });
    b->close();
    QTRY_COMPARE(tabsWhileGoing, 1);
    QCOMPARE(f.Texts(), QStringList{QStringLiteral("one.log")});
    // Closing the current window makes the area activate the one left, and the bar's selection
    // follows it.
    QTRY_COMPARE(f.Area()->currentSubWindow(), a);
    QTRY_COMPARE(f.Selected(), QStringLiteral("one.log"));

    // The last one: no tabs, and the MDI area has the room of the row back.
    a->close();
    // Compared without waiting, so the last tab must be gone by the time close returns.
    QCOMPARE(f.Row()->count(), 0);
    QCOMPARE(f.Bar()->TabRowHeight(), 0);
    QCOMPARE(f.Area()->geometry(), ExpectedMdiRect(f));

    // A window deleted outright goes too.
    QMdiSubWindow *c = f.Open(QStringLiteral("/a/three.log"));
    QTRY_COMPARE(f.Row()->count(), 1);
    // Deleted without close. The checks below do not wait, so removal must happen during the
    // deletion itself.
    delete c;
    QCOMPARE(f.Row()->count(), 0);
    // The tracker's own list is emptied as well, not only the visible row.
    QVERIFY(f.Bar()->Tabs().Items().isEmpty());
}

void TestDocTabCtrl::changedTitleShownByTheTimer()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    QMdiSubWindow *a = f.Open(QStringLiteral("/a/old.log"));
    QTRY_COMPARE(f.Texts(), QStringList{QStringLiteral("old.log")});
    // Only the window title changes; nothing tells the bar directly.
    a->setWindowTitle(QStringLiteral("/a/new.log"));
    // The window's own change brings a pass.
    QTRY_COMPARE_WITH_TIMEOUT(f.Texts(), QStringList{QStringLiteral("new.log")}, 3 * CDocTabCtrl::kRefreshPeriodMs);
    // The tool tip holds the full new path, while the text holds only its last part.
    QCOMPARE(f.Row()->tabToolTip(0), QStringLiteral("/a/new.log"));
}

// A window that cannot show its file says why in its tool tip; the tab
// repeats it after the path, and drops it once the window says nothing.
void TestDocTabCtrl::windowToolTipRepeatedOnTheTab()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    QMdiSubWindow *a = f.Open(QStringLiteral("/a/gone.log"));
    QTRY_COMPARE(f.Texts(), QStringList{QStringLiteral("gone.log")});
    // Only the tool tip changes, so the pass must notice a change of reason even when the title is
    // the same.
    a->setToolTip(QStringLiteral("파일 없음"));
    // The format is path, a space, then the reason in parentheses.
    QTRY_COMPARE_WITH_TIMEOUT(f.Row()->tabToolTip(0), QStringLiteral("/a/gone.log (파일 없음)"),
                              3 * CDocTabCtrl::kRefreshPeriodMs);
    // The reason touches the tool tip only, never the tab text.
    QCOMPARE(f.Texts(), QStringList{QStringLiteral("gone.log")});
    a->setToolTip(QString());
    // Clearing the reason brings back the bare path.
    QTRY_COMPARE_WITH_TIMEOUT(f.Row()->tabToolTip(0), QStringLiteral("/a/gone.log"), 3 * CDocTabCtrl::kRefreshPeriodMs);
}

void TestDocTabCtrl::hiddenWindowLosesTab()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    QMdiSubWindow *a = f.Open(QStringLiteral("/a.log"));
    f.Open(QStringLiteral("/b.log"));
    f.Open(QStringLiteral("/c.log"));
    QTRY_COMPARE(f.Texts(), (QStringList{"a.log", "b.log", "c.log"}));
    // Hiding is enough to lose the tab; the window still exists.
    a->hide();
    QTRY_COMPARE(f.Texts(), (QStringList{"b.log", "c.log"}));
    a->show();
    // Shown again, it goes to the end instead of back to its old place.
    QTRY_COMPARE(f.Texts(), (QStringList{"b.log", "c.log", "a.log"}));
}

void TestDocTabCtrl::tabShowsWholeNameReadOutAndPath()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    f.Container().resize(300, 200); // narrower than the tabs
    // The '&' would be read as a mnemonic marker unless the bar doubles it.
    const QString name = QStringLiteral("a rather long & verbose service name.log");
    const QString path = QStringLiteral("/srv/logs/") + name;
    f.Open(path);
    f.Open(QStringLiteral("/srv/logs/디스크.log"));
    QTRY_COMPARE(f.Row()->count(), 2);
    // '&' is no mnemonic, nothing is elided; scrolled to instead.
    QCOMPARE(f.Row()->tabText(0), QStringLiteral("a rather long && verbose service name.log"));
    QCOMPARE(f.Row()->elideMode(), Qt::ElideNone);
    // The tool tip is the path as given, with a single '&'.
    QCOMPARE(f.Row()->tabToolTip(0), path);
    QCOMPARE(f.Row()->tabText(1), QStringLiteral("디스크.log"));

    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(f.Bar());
    QVERIFY(bar);
    QCOMPARE(bar->role(), QAccessible::PageTabList);
    // The bar must carry an accessible name of its own.
    QVERIFY(!bar->text(QAccessible::Name).isEmpty());
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(f.Row());
    QVERIFY(row);
    // The row of tabs is the bar's first accessible child.
    QCOMPARE(bar->indexOfChild(row), 0);
    QStringList names; // the tabs, after them the row's scroll buttons
    for (int i = 0; i < row->childCount(); ++i)
        if (row->child(i)->role() == QAccessible::PageTab)
            names.append(row->child(i)->text(QAccessible::Name));
    // Accessible names are the plain file names, with one '&', unlike tabText.
    QCOMPARE(names, (QStringList{name, QStringLiteral("디스크.log")}));
}

void TestDocTabCtrl::tabTitleQuery()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    // CTitledWindow answers the title query itself.
    f.Open(QStringLiteral("/a/caption.log"), new CTitledWindow);
    QTRY_COMPARE(f.Texts(), QStringList{QStringLiteral("answer.txt")});
}

void TestDocTabCtrl::iconSharedByClass()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    // One pixmap, but each QIcon built from it below is a separate object.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    for (int i = 0; i < 3; ++i) {
        QMdiSubWindow *w = f.Open(QStringLiteral("/plain%1.log").arg(i));
        w->setWindowIcon(QIcon(pixmap)); // a new icon object each time
    }
    QMdiSubWindow *other = f.Open(QStringLiteral("/other.log"), new CTitledWindow);
    other->setWindowIcon(QIcon(pixmap));
    QTRY_COMPARE(f.Row()->count(), 4);
    // The three plain windows share one image and CTitledWindow gets a second, so 4 tabs use 2
    // images. The cache goes by window class, not by icon object.
    QCOMPARE(f.Bar()->ImageCount(), 2);
    QVERIFY(!f.Row()->tabIcon(0).isNull());
    // Equal cache keys show that both tabs use the one stored image.
    QCOMPARE(f.Row()->tabIcon(1).cacheKey(), f.Row()->tabIcon(0).cacheKey());
}

void TestDocTabCtrl::clickActivates()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    QMdiSubWindow *a = f.Open(QStringLiteral("/a.log"));
    QMdiSubWindow *b = f.Open(QStringLiteral("/b.log"));
    QTRY_COMPARE(f.Selected(), QStringLiteral("b.log"));
    // TabCenter gives a point in the row's own coordinates, so the click goes to the row.
    QTest::mouseClick(f.Row(), Qt::LeftButton, {}, f.TabCenter(0));
    QCOMPARE(f.Area()->currentSubWindow(), a);
    // A window activated from its tab is shown maximised.
    QVERIFY(a->isMaximized());
    QTest::mouseClick(f.Row(), Qt::LeftButton, {}, f.TabCenter(1));
    QCOMPARE(f.Area()->currentSubWindow(), b);
    // Clicking back on the second tab selects it and makes b current again.
    QCOMPARE(f.Selected(), QStringLiteral("b.log"));
}

void TestDocTabCtrl::doubleClickMaximisesAndRestores()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    f.Open(QStringLiteral("/a.log"));
    QMdiSubWindow *b = f.Open(QStringLiteral("/b.log"));
    QTRY_COMPARE(f.Selected(), QStringLiteral("b.log"));
    // The newly opened window is maximised from the start.
    QVERIFY(b->isMaximized());
    // A double-click on the selected tab restores its window and keeps it current.
    QTest::mouseDClick(f.Row(), Qt::LeftButton, {}, f.TabCenter(1));
    QVERIFY(!b->isMaximized());
    QCOMPARE(f.Area()->currentSubWindow(), b);
    QTest::mouseDClick(f.Row(), Qt::LeftButton, {}, f.TabCenter(1));
    QVERIFY(b->isMaximized());
    // Anywhere on the bar: the selected tab's window.
    const QPoint border(2, f.Bar()->height() / 2);
    // x = 2 lies on the bar's border, outside the row of tabs.
    QTest::mouseDClick(f.Bar(), Qt::LeftButton, {}, border);
    QVERIFY(!b->isMaximized());
}

void TestDocTabCtrl::dragOverActivatesAndDropsNothing()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    // The window behind the bar takes dropped files, as the main window does.
    f.Container().setAcceptDrops(true);
    // Counts every drag event that reaches the container. It must stay 0, so the bar must not pass
    // drags on to the window behind it.
    CEventRecorder behind(&f.Container(), {QEvent::DragEnter, QEvent::DragMove, QEvent::Drop});
    QVERIFY(f.Show());
    QMdiSubWindow *a = f.Open(QStringLiteral("/a.log"));
    QMdiSubWindow *b = f.Open(QStringLiteral("/b.log"));
    QTRY_COMPARE(f.Selected(), QStringLiteral("b.log"));

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/dropped.log"))});
    // Mapped into the bar, because the events below are sent to the bar rather than to the row.
    const QPoint overA = f.Row()->mapTo(f.Bar(), f.TabCenter(0));
    const QPoint overB = f.Row()->mapTo(f.Bar(), f.TabCenter(1));
    QDragEnterEvent enter(overB, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.Bar(), &enter);
    // A drag entering over a tab is given no drop action.
    QCOMPARE(enter.dropAction(), Qt::IgnoreAction);

    QDragMoveEvent move(overA, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.Bar(), &move);
    // Moving over another tab during a drag activates that tab's window at once.
    QCOMPARE(f.Area()->currentSubWindow(), a);
    QCOMPARE(f.Selected(), QStringLiteral("a.log"));
    // The move is not accepted, so a drop is never offered there.
    QVERIFY(!move.isAccepted());

    QDragMoveEvent back(overB, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.Bar(), &back);
    QCOMPARE(f.Area()->currentSubWindow(), b);
    QVERIFY(!back.isAccepted());

    // A drop sent anyway is refused, and no window is opened for it.
    QDropEvent drop(QPointF(overB), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.Bar(), &drop);
    QVERIFY(!drop.isAccepted());
    QCOMPARE(behind.count, 0);
    QCOMPARE(f.Area()->subWindowList().size(), 2);
}

void TestDocTabCtrl::layoutFollowsResizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addRow("large") << QSize(900, 700);
    QTest::addRow("small") << QSize(200, 120);
    QTest::addRow("wide and low") << QSize(800, 60);
    // 8 wide is less than 10 + 2 * frame for any frame width, so the "collapsed" row always takes
    // the empty branch below.
    QTest::addRow("too low for the row") << QSize(500, 20);
    QTest::addRow("collapsed") << QSize(8, 300);
}

void TestDocTabCtrl::layoutFollowsResizes()
{
    QFETCH(QSize, size);
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    f.Open(QStringLiteral("/a.log"));
    QTRY_COMPARE(f.Row()->count(), 1);
    f.Container().resize(size);
    // The resize is waited on because it may land after the call returns.
    QTRY_COMPARE(f.Container().size(), size);
    // The bar always covers the whole container.
    QTRY_COMPARE(f.Bar()->geometry(), QRect(QPoint(0, 0), size));
    const QRect mdi = f.Area()->geometry();
    QCOMPARE(mdi, ExpectedMdiRect(f));
    const int frame = f.Bar()->DisplayFrameWidth();
    // The area collapses to an empty rect when fewer than 10 pixels would be left beside the row
    // and the frames, in either direction.
    if (size.height() < 10 + f.Bar()->TabRowHeight() + 2 * frame || size.width() < 10 + 2 * frame) {
        QCOMPARE(mdi, QRect(0, 0, 0, 0));
        return;
    }
    // Inside the border, below the row of tabs.
    QVERIFY(mdi.left() >= 5 && mdi.right() <= size.width() - 6);
    QVERIFY(mdi.top() >= 5 + f.Bar()->TabRowHeight());
    QVERIFY(mdi.bottom() <= size.height() - 6);
    // The row must end above the area's first line.
    QVERIFY(f.Row()->geometry().bottom() < mdi.top());
}

void TestDocTabCtrl::hiddenMdiAreaTakesWholeArea()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    f.Open(QStringLiteral("/a.log"));
    QTRY_COMPARE(f.Row()->count(), 1);
    const QRect barRect = f.Bar()->geometry();
    f.Area()->hide();
    // Hiding the area hides the bar along with it.
    QVERIFY(f.Bar()->isHidden());
    // Relaid out with the area hidden, the area gets the whole container.
    f.Tracker().RecalcLayout();
    QCOMPARE(f.Area()->geometry(), f.Container().rect());
    // The hidden bar is not moved.
    QCOMPARE(f.Bar()->geometry(), barRect); // left where it was
    f.Area()->show();
    QVERIFY(!f.Bar()->isHidden());
    // Once the area is shown again, the inset layout comes back.
    QTRY_COMPARE(f.Area()->geometry(), ExpectedMdiRect(f));
}

void TestDocTabCtrl::idleBarDoesNoWork()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    f.Open(QStringLiteral("/a.log"));
    f.Open(QStringLiteral("/b.log"));
    QTRY_COMPARE(f.Selected(), QStringLiteral("b.log"));
    QTest::qWait(2 * CDocTabCtrl::kRefreshPeriodMs); // settled
    // Built only after settling, so earlier work is not counted.
    CWorkCounter counter({f.Bar(), f.Row(), f.Area(), &f.Container()});
    for (int i = 0; i < 5; ++i)
        f.Bar()->RefreshTabs();
    QTest::qWait(3 * CDocTabCtrl::kRefreshPeriodMs); // and a few ticks of its own
    // Neither the passes nor the timer's own ticks may cause any paint, resize, move or layout.
    QCOMPARE(counter.count, 0);
}

void TestDocTabCtrl::attachFailures()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(!f.Attach()); // once only
    // A null frame is refused.
    QVERIFY(!CMdiClientWnd().AttachToFrame(nullptr));
    QMdiArea loose; // not in a document area
    QVERIFY(!CMdiClientWnd().AttachToFrame(&loose));

    // Without a bar the area stays as it was, laid out by its container.
    QWidget container;
    auto *area = new QMdiArea(&container);
    auto *layout = new QVBoxLayout(&container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    CBarlessTracker barless;
    // The barless tracker must refuse and stay unattached.
    QVERIFY(!barless.AttachToFrame(area));
    QVERIFY(!barless.IsAttached());
    // The container keeps the same layout object.
    QCOMPARE(container.layout(), layout);
    container.resize(300, 200);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    // That layout still gives the area the whole container.
    QCOMPARE(area->geometry(), container.rect());
}

void TestDocTabCtrl::detachGivesAreaBack()
{
    CAreaFixture f;
    QVERIFY(f.Attach());
    QVERIFY(f.Show());
    f.Open(QStringLiteral("/a.log"));
    QTRY_COMPARE(f.Row()->count(), 1);
    // QPointer turns null once the bar is deleted.
    QPointer<CDocTabCtrl> bar = f.Bar();
    // Detaching succeeds once; a second detach reports false.
    QVERIFY(f.Tracker().DetachFromFrame());
    QVERIFY(!f.Tracker().DetachFromFrame());
    QVERIFY(bar.isNull());
    // With no bar, the area fills the whole container again.
    QTRY_COMPARE(f.Area()->geometry(), f.Container().rect());
    f.Open(QStringLiteral("/b.log")); // nobody minds
    // The window still opens with no tracker attached.
    QCOMPARE(f.Area()->subWindowList().size(), 2);
}

QTEST_MAIN(TestDocTabCtrl)
#include "tst_doctabctrl.moc"
