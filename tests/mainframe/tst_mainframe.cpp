/*
 * Exercises the main window's placement, always-on-top toggle, toolbars, menus, command states,
 * status-bar panes and close behaviour, each slot starting its own CFrameFixture so the profile it
 * reads and writes is fresh. The file-scope helpers turn frame state into plain lists (menu texts,
 * enabled command ids, toolbar ids, views) so each test can compare whole layouts with one
 * QCOMPARE. Data-driven slots pair a _data table with a body that sets up one state per row and
 * checks the expected outcome. Values are written to the profile through Store before Start and
 * read back through Stored after Quit or a toggle.
 */
#include "framefixture.h"

#include "dialogs/dlgfind.h"
#include "dialogs/dlgsetup.h"
#include "mainframe/frameplacement.h"
#include "modaldriver.h"
#include "platform/fileopener.h"
#include "platform/settings.h"
#include "tailview/kavrixview.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

namespace {

// Profile section holding the window's LEFT, TOP, RIGHT, BOTTOM and the always-on-top value, as
// the placement and toggle tests read and write it.
const QString kWindow = QStringLiteral("윈도우");
const QString kOnTop = QStringLiteral("Always on Top");

// The menu bar as shown: each menu's title, then its items.
QList<QStringList> ShownMenus(CMainFrame *frame)
{
    // Hidden menus and hidden items are skipped and separators become "-", so the result can be
    // compared with literal lists of what a user would see.
    QList<QStringList> menus;
    for (QAction *action : frame->menuBar()->actions()) {
        if (!action->isVisible())
            continue;
        QStringList items{action->text()};
        // Each visible menu-bar action is expected to carry a menu; its visible items follow the
        // title as the list's later entries.
        for (const QAction *item : action->menu()->actions())
            if (item->isVisible())
                items.append(item->isSeparator() ? QStringLiteral("-") : item->text());
        menus.append(items);
    }
    return menus;
}

// Commands whose state depends on the active document window.
constexpr unsigned kWindowCommands[] = {ID_FILE_CLOSE, ID_FILE_SAVE_AS, ID_SETUP, ID_CLEAR_ALL, ID_BOOKMARK_SET,
                                        ID_BOOKMARK_PREV, ID_BOOKMARK_NEXT, ID_BOOKMARK_DELETE,
                                        ID_BOOKMARK_DELETEALL, ID_CLEAR, ID_START, ID_STOP};

// The ids come out in the order of kWindowCommands; the expected lists in
// commandStatesFollowActiveWindow_data are built from the same array with one id removed, so the
// lists match in order as well as content.
QList<unsigned> EnabledWindowCommands(const CMainFrame *frame)
{
    QList<unsigned> enabled;
    for (unsigned id : kWindowCommands)
        if (frame->CommandAction(id)->isEnabled())
            enabled.append(id);
    return enabled;
}

// Ids of a toolbar's buttons, 0 for a separator.
QList<unsigned> ButtonIds(const QToolBar *bar)
{
    QList<unsigned> ids;
    for (const QAction *action : bar->actions())
        ids.append(action->isSeparator() ? 0u : action->data().toUInt());
    return ids;
}

qint64 DisplayLength(CKavrixView *view)
{
    // The length of the text the view's editor holds; clearAll waits for this to fall to 0 to see
    // that a view was cleared.
    return view->GetEditCtrl().SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
}

QList<CKavrixView *> AllViews(CKavrixApp &app)
{
    QList<CKavrixView *> views;
    // Only the first document template is walked, and the static_cast relies on every view of its
    // documents being a CKavrixView.
    for (CDocument *doc : app.GetDocTemplates().front()->GetDocuments())
        for (CView *view : doc->GetViews())
            views.append(static_cast<CKavrixView *>(view));
    return views;
}

// Records what the frame asks to open.
class CRecordingOpener : public CFileOpener
{
public:
    CDocument *OpenDocumentFile(const QString &path) override
    {
        // Keeps every path in call order and answers with no document, so a test can check exactly
        // what the frame asked to open.
        m_paths.append(path);
        return nullptr;
    }
    QStringList m_paths;
};

} // namespace

// Each _data slot fills the table that QTest runs its paired slot once per row with; the other
// slots run once each.
class TestMainFrame : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void placementSavedWhenClosed();
    void alwaysOnTop_data();
    void alwaysOnTop();
    void toolBars();
    void menusFollowActiveDocument();
    void commandStatesFollowActiveWindow_data();
    void commandStatesFollowActiveWindow();
    void clearAll();
    void settingsAndFindInActiveDocument();
    void fileInfoPane();
    void fileInfoPaneShowsActiveWindow_data();
    void fileInfoPaneShowsActiveWindow();
    void lockIndicatorsBlankWithoutDisplay();
    void frameWithoutApplication();
    void closeEndsOrHides_data();
    void closeEndsOrHides();
};

void TestMainFrame::placement_data()
{
    // Keys are stored in this order, so a list of one value stores only LEFT and leaves the other
    // three absent.
    QTest::addColumn<QList<int>>("stored"); // LEFT, TOP, RIGHT, BOTTOM; absent when shorter
    QTest::addColumn<QRect>("expected");    // null: the default placement

    QTest::addRow("first start") << QList<int>{} << QRect();
    // Width and height come from the edges: 700 - 100 = 600 and 450 - 50 = 400.
    QTest::addRow("stored") << QList<int>{100, 50, 700, 450} << QRect(100, 50, 600, 400);
    // With only LEFT 30 the expected rect still ends at x 800 and y 600 (30 + 770, 10 + 590), so
    // the absent keys act as TOP 10, RIGHT 800 and BOTTOM 600.
    QTest::addRow("only LEFT stored") << QList<int>{30} << QRect(30, 10, 770, 590);
    // A LEFT of 0 or below is not taken as a position: both these rows expect the default
    // placement even though the other three keys are set.
    QTest::addRow("LEFT 0 means nothing stored") << QList<int>{0, 50, 700, 450} << QRect();
    QTest::addRow("negative LEFT, as a maximised close leaves it") << QList<int>{-4, -4, 1284, 1000}
                                                                    << QRect();
}

void TestMainFrame::placement()
{
    QFETCH(QList<int>, stored);
    QFETCH(QRect, expected);

    CFrameFixture fixture;
    QVERIFY(fixture.IsValid());
    const QStringList keys{QStringLiteral("LEFT"), QStringLiteral("TOP"), QStringLiteral("RIGHT"),
                           QStringLiteral("BOTTOM")};
    // Only the first stored.size() keys are written, which is how the short rows leave keys
    // absent.
    for (qsizetype i = 0; i < stored.size(); ++i)
        fixture.Store(kWindow, keys[i], stored[i]);

    CMainFrame *frame = fixture.Start().MainFrame();
    if (expected.isNull()) {
        // For the default the frame's top-left and size must equal what FramePlacement computes,
        // and the outer frame must lie inside the screen's available area.
        QCOMPARE(QRect(frame->pos(), frame->size()), FramePlacement::DefaultPlacement(frame));
        QVERIFY(frame->screen()->availableGeometry().contains(frame->frameGeometry()));
    } else {
        QCOMPARE(frame->pos(), expected.topLeft());
        QCOMPARE(frame->size(), expected.size());
    }
    // No row stores the on-top value, so every start here is expected without it.
    QVERIFY(!frame->IsAlwaysOnTop());
    QVERIFY(!FramePlacement::StaysOnTop(frame));
}

void TestMainFrame::placementSavedWhenClosed()
{
    CFrameFixture fixture;
    CMainFrame *frame = fixture.Start().MainFrame();
    frame->move(120, 80);
    frame->resize(640, 480);
    // Moving and resizing alone leave the stored LEFT unchanged; only the close below writes the
    // placement.
    QCOMPARE(fixture.Stored(kWindow, QStringLiteral("LEFT")), -9999); // not before the close
    fixture.Quit();
    QCOMPARE(fixture.Stored(kWindow, QStringLiteral("LEFT")), 120);
    QCOMPARE(fixture.Stored(kWindow, QStringLiteral("TOP")), 80);
    // RIGHT and BOTTOM are the far edges: 120 + 640 = 760 and 80 + 480 = 560.
    QCOMPARE(fixture.Stored(kWindow, QStringLiteral("RIGHT")), 760);
    QCOMPARE(fixture.Stored(kWindow, QStringLiteral("BOTTOM")), 560);

    // A second Start on the same fixture reads the profile the Quit wrote, so the window comes
    // back where it was closed.
    frame = fixture.Start().MainFrame();
    QCOMPARE(QRect(frame->pos(), frame->size()), QRect(120, 80, 640, 480));
}

void TestMainFrame::alwaysOnTop_data()
{
    QTest::addColumn<int>("atStart");      // stored when the program starts; -1 absent
    QTest::addColumn<int>("behindBack");   // written while it runs; -1 nothing
    QTest::addColumn<bool>("onTopAfter");  // after one toggle

    QTest::addRow("off, toggled") << -1 << -1 << true;
    QTest::addRow("on, toggled") << 1 << -1 << false;
    // Any value above 0 counts as on at start, as onTopAtStart = atStart > 0 shows; the toggle
    // then turns it off.
    QTest::addRow("any nonzero is on") << 7 << -1 << false;
    // The stored value decides, not the window's state.
    QTest::addRow("off, stored 1 behind its back") << 0 << 1 << false;
    // The toggle negates the value in the profile at the moment it runs: here the window started
    // on, but the stored 0 makes the toggle turn it on again rather than off.
    QTest::addRow("on, stored 0 behind its back") << 1 << 0 << true;
}

void TestMainFrame::alwaysOnTop()
{
    QFETCH(int, atStart);
    QFETCH(int, behindBack);
    QFETCH(bool, onTopAfter);

    CFrameFixture fixture;
    // A row's -1 leaves the key absent, which the frame treats as off.
    if (atStart >= 0)
        fixture.Store(kWindow, kOnTop, atStart);
    CMainFrame *frame = fixture.Start().MainFrame();
    QAction *action = frame->CommandAction(ID_ALWAYS_ON_TOP);
    const bool onTopAtStart = atStart > 0;
    QCOMPARE(frame->IsAlwaysOnTop(), onTopAtStart);
    QCOMPARE(FramePlacement::StaysOnTop(frame), onTopAtStart);
    QCOMPARE(action->isChecked(), onTopAtStart);

    // Written after Start, so the running frame's own state and the profile disagree when the
    // toggle fires.
    if (behindBack >= 0)
        fixture.Store(kWindow, kOnTop, behindBack);
    // Geometry and window handle are taken before the toggle so the checks after it can show the
    // window was neither moved nor re-created by changing the stay-on-top flag.
    const QRect before = frame->geometry();
    const QWindow *window = frame->windowHandle();
    action->trigger();
    QCOMPARE(frame->IsAlwaysOnTop(), onTopAfter);
    QCOMPARE(FramePlacement::StaysOnTop(frame), onTopAfter);
    QCOMPARE(frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTopAfter);
    QCOMPARE(action->isChecked(), onTopAfter);
    // The toggle writes its new state back as 1 or 0 in the same key it read.
    QCOMPARE(fixture.Stored(kWindow, kOnTop), onTopAfter ? 1 : 0);
    // Neither re-created nor moved.
    QCOMPARE(frame->windowHandle(), window);
    QCOMPARE(frame->geometry(), before);
    QVERIFY(frame->isVisible());
}

void TestMainFrame::toolBars()
{
    CFrameFixture fixture;
    CMainFrame *frame = fixture.Start().MainFrame();
    QToolBar *main = frame->ToolBar();
    QToolBar *favorites = frame->FavoritesBar();

    // Separators appear as 0, so this list fixes both the buttons and where the groups split.
    QCOMPARE(ButtonIds(main), (QList<unsigned>{ID_FILE_OPEN, 0, ID_BOOKMARK_SET, ID_BOOKMARK_PREV, ID_BOOKMARK_NEXT,
                                               ID_BOOKMARK_DELETE, ID_BOOKMARK_DELETEALL, 0, ID_START, ID_STOP, 0,
                                               ID_CLEAR, ID_CLEAR_ALL}));
    QCOMPARE(ButtonIds(favorites),
             (QList<unsigned>{ID_FAVORITE_LIST, ID_FAVORITE_ADD, 0, ID_ALWAYS_ON_TOP, ID_MOVE_TO_TRAY,
                              ID_HIGHLIGHT_RULES}));
    // The two bars use different icon sizes; the icons are later also asked for at 34 by 30, twice
    // the main bar's size.
    QCOMPARE(main->iconSize(), QSize(17, 15));
    QCOMPARE(favorites->iconSize(), QSize(15, 15));

    // One row at the top, the favourites directly right of the main bar.
    QCOMPARE(frame->toolBarArea(main), Qt::TopToolBarArea);
    QCOMPARE(frame->toolBarArea(favorites), Qt::TopToolBarArea);
    // No toolbar break before the favourites bar keeps both bars on one row, which the equal y and
    // the x checks then confirm.
    QVERIFY(!frame->toolBarBreak(favorites));
    QCOMPARE(favorites->y(), main->y());
    QVERIFY(favorites->x() >= main->x() + main->width());

    for (QToolBar *bar : {main, favorites}) {
        for (QAction *action : bar->actions()) {
            if (action->isSeparator())
                continue;
            const unsigned id = action->data().toUInt();
            // Each icon must give a pixmap at twice the main bar's icon size, 34 by 30.
            QVERIFY2(!action->icon().pixmap(QSize(34, 30)).isNull(), qPrintable(QString::number(id)));
            QVERIFY(!action->toolTip().isEmpty());
            // Assistive technology reads each button by the same text as its tool tip.
            QCOMPARE(QAccessible::queryAccessibleInterface(bar->widgetForAction(action))->text(QAccessible::Name),
                     action->toolTip());
        }
    }
    QCOMPARE(frame->CommandAction(ID_FILE_OPEN)->toolTip(), QStringLiteral("열기"));
    QCOMPARE(frame->CommandAction(ID_CLEAR_ALL)->toolTip(), QStringLiteral("열린 모든 문서의 화면을 지운다."));
    QCOMPARE(frame->CommandAction(ID_ALWAYS_ON_TOP)->toolTip(), QStringLiteral("항상 위에 보이게 합니다."));

    // Without a notification area the move to the tray stays disabled; the favourites buttons work.
    for (unsigned id : {ID_MOVE_TO_TRAY})
        QVERIFY(!frame->CommandAction(id)->isEnabled());
    for (unsigned id : {ID_FAVORITE_LIST, ID_FAVORITE_ADD})
        QVERIFY(frame->CommandAction(id)->isEnabled());
    QVERIFY(frame->CommandAction(ID_ALWAYS_ON_TOP)->isEnabled());

    // Prompts in the message pane: only the open command has one; idle is " ".
    CControlStatusBar *bar = frame->StatusBar();
    // The message pane is the one registered under ID_SEPARATOR; its idle text is a single space.
    const int message = bar->CommandToIndex(ID_SEPARATOR);
    QCOMPARE(bar->GetPaneText(message), QStringLiteral(" "));
    // showStatusText puts the action's status tip in the message pane; a command without one, like
    // ID_CLEAR below, brings back the single space.
    frame->CommandAction(ID_FILE_OPEN)->showStatusText(main);
    QCOMPARE(bar->GetPaneText(message), QStringLiteral("기존 문서를 엽니다."));
    frame->CommandAction(ID_CLEAR)->showStatusText(main);
    QCOMPARE(bar->GetPaneText(message), QStringLiteral(" "));
}

void TestMainFrame::menusFollowActiveDocument()
{
    CFrameFixture fixture;
    CKavrixApp &app = fixture.Start();
    CMainFrame *frame = app.MainFrame();
    const QString help = QStringLiteral("도움말(&H)");
    const QString about = QStringLiteral("Lumvue 정보(&A)...");
    const QString open = QStringLiteral("열기...\tCtrl+O(&O)");
    const QString command = QStringLiteral("명령 출력 열기(&M)...");
    const QString recent = QStringLiteral("최근에 사용한 파일");
    const QString exit = QStringLiteral("끝내기(&X)");
    const QString rules = QStringLiteral("강조 규칙...");
    const QStringList edit{QStringLiteral("편집(&E)"), QStringLiteral("모든 창에서 찾기...\tCtrl+Shift+F(&F)")};

    const QList<QStringList> withoutDocuments{
        {QStringLiteral("파일(&F)"), open, command, QStringLiteral("환경설정"), rules, QStringLiteral("-"), recent,
         QStringLiteral("-"), exit},
        edit,
        {help, about}};
    // With no document only three menus are visible.
    QCOMPARE(ShownMenus(frame), withoutDocuments);

    app.OpenDocumentFile(fixture.MakeFile(QStringLiteral("menu.log"), "x\n"));
    // Opening one document adds close and save-as to the file menu and brings in three more menus,
    // six in all.
    QCOMPARE(ShownMenus(frame),
             (QList<QStringList>{{QStringLiteral("파일(&F)"), open, command, QStringLiteral("닫기(&C)"),
                                  QStringLiteral("다른 이름으로 저장...\tCtrl+S(&A)"), QStringLiteral("환경설정"), rules,
                                  QStringLiteral("-"), recent, QStringLiteral("-"), exit},
                                 edit,
                                 {QStringLiteral("보기(&V)"), QStringLiteral("앞부분 더 읽기(&E)"),
                                  QStringLiteral("처음부터 모두 읽기(&A)")},
                                 {QStringLiteral("북마크"), QStringLiteral("북마크 설정"), QStringLiteral("이전 북마크"),
                                  QStringLiteral("다음 북마크"), QStringLiteral("북마크 삭제"),
                                  QStringLiteral("모든 북마크 삭제")},
                                 {QStringLiteral("창(&W)"), QStringLiteral("새 창(&N)"), QStringLiteral("계단식 배열(&C)"),
                                  QStringLiteral("바둑판식 배열(&T)"), QStringLiteral("아이콘 정렬(&A)"), QStringLiteral("-"),
                                  QStringLiteral("다음 창"), QStringLiteral("이전 창"), QStringLiteral("닫기(&C)")},
                                 {help, about}}));
    // The menus show the keys of their commands, as Qt shows an action's
    // shortcut.
    const auto shortcutOf = [](QMenu *menu, const QString &text) {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action->shortcut();
        return QKeySequence();
    };
    // The same close shortcut appears in both the file menu and the window menu.
    QCOMPARE(shortcutOf(frame->FileMenu(), QStringLiteral("닫기(&C)")), QKeySequence(Qt::CTRL | Qt::Key_F4));
    QMenu *windowMenu = frame->WindowMenu();
    QCOMPARE(windowMenu->title(), QStringLiteral("창(&W)"));
    QCOMPARE(shortcutOf(windowMenu, QStringLiteral("닫기(&C)")), QKeySequence(Qt::CTRL | Qt::Key_F4));
    QCOMPARE(shortcutOf(windowMenu, QStringLiteral("다음 창")), QKeySequence(Qt::CTRL | Qt::Key_F6));
    QCOMPARE(shortcutOf(windowMenu, QStringLiteral("이전 창")), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6));

    // Assistive technology reads each item by its text.
    for (QAction *title : frame->menuBar()->actions()) {
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(title->menu());
        const QList<QAction *> items = title->menu()->actions();
        // The accessible menu counts separators as children too, so child i lines up with action
        // i; separators are skipped and '&' removed before comparing names.
        QCOMPARE(menu->childCount(), items.size());
        for (int i = 0; i < items.size(); ++i)
            if (!items[i]->isSeparator())
                QCOMPARE(menu->child(i)->text(QAccessible::Name), QString(items[i]->text()).remove(u'&'));
    }

    // A second view of the same document, then F6 moves between the two.
    frame->CommandAction(ID_WINDOW_NEW)->trigger();
    // ID_WINDOW_NEW opens a second child frame on the same document and makes it the active one.
    QCOMPARE(frame->ChildFrames().size(), 2);
    CMDIChildWnd *second = frame->MDIGetActive();
    QCOMPARE(second->GetActiveDocument(), frame->ChildFrames().front()->GetActiveDocument());
    QVERIFY(second->GetActiveView() != frame->ChildFrames().front()->GetActiveView());
    // Next pane leaves the new frame; previous pane returns to it.
    frame->CommandAction(ID_NEXT_PANE)->trigger();
    QVERIFY(frame->MDIGetActive() != second);
    frame->CommandAction(ID_PREV_PANE)->trigger();
    QCOMPARE(frame->MDIGetActive(), second);

    // Exit closes every document without asking; the menus are those without
    // documents again.
    frame->CommandAction(ID_APP_EXIT)->trigger();
    // Exit here closes the documents and leaves the frame running, so the menus fall back to the
    // three without documents.
    QVERIFY(frame->ChildFrames().isEmpty());
    QCOMPARE(ShownMenus(frame), withoutDocuments);
}

// One state per row of commandStatesFollowActiveWindow, each reached by its own sequence of
// commands in the body's switch.
enum class WindowsState { None, Following, Stopped, OtherActive, BackToStopped, FilterOn, StartedAgain, LastClosed };

void TestMainFrame::commandStatesFollowActiveWindow_data()
{
    QTest::addColumn<WindowsState>("state");
    QTest::addColumn<QList<unsigned>>("enabled");
    // Each expected list starts from every window command, in kWindowCommands order.
    const QList<unsigned> all(std::begin(kWindowCommands), std::end(kWindowCommands));
    // A running view has ID_START disabled and a stopped one ID_STOP, so each row with a window
    // expects all commands but one.
    const auto without = [&all](unsigned id) {
        QList<unsigned> ids = all;
        ids.removeOne(id);
        return ids;
    };
    // With no child window, or after the last one closes, none of the window commands is enabled.
    QTest::addRow("no window") << WindowsState::None << QList<unsigned>();
    QTest::addRow("following") << WindowsState::Following << without(ID_START);
    QTest::addRow("stopped") << WindowsState::Stopped << without(ID_STOP);
    QTest::addRow("another, following, active") << WindowsState::OtherActive << without(ID_START);
    QTest::addRow("the stopped one active again") << WindowsState::BackToStopped << without(ID_STOP);
    QTest::addRow("filter switched on") << WindowsState::FilterOn << without(ID_START);
    QTest::addRow("started again") << WindowsState::StartedAgain << without(ID_START);
    QTest::addRow("last window closed") << WindowsState::LastClosed << QList<unsigned>();
}

void TestMainFrame::commandStatesFollowActiveWindow()
{
    QFETCH(WindowsState, state);
    QFETCH(QList<unsigned>, enabled);
    CFrameFixture fixture;
    CKavrixApp &app = fixture.Start();
    CMainFrame *frame = app.MainFrame();
    // Checks that a command is enabled before triggering it, so each step of the setup is one a
    // user could take.
    const auto trigger = [frame](unsigned id) {
        QVERIFY(frame->CommandAction(id)->isEnabled());
        frame->CommandAction(id)->trigger();
    };
    // Every state except None begins by opening a.log, which then follows its file.
    if (state != WindowsState::None)
        app.OpenDocumentFile(fixture.MakeFile(QStringLiteral("a.log"), "a\n"));
    switch (state) {
    case WindowsState::Stopped:
    case WindowsState::StartedAgain:
        trigger(ID_STOP);
        if (state == WindowsState::StartedAgain)
            trigger(ID_START);
        break;
    case WindowsState::OtherActive:
    case WindowsState::BackToStopped:
        // a.log is stopped, then b.log opens and becomes active while following; BackToStopped
        // then activates a.log again, so the stopped view decides the states.
        trigger(ID_STOP);
        app.OpenDocumentFile(fixture.MakeFile(QStringLiteral("b.log"), "b\n"));
        if (state == WindowsState::BackToStopped)
            frame->MdiArea()->setActiveSubWindow(frame->ChildFrames().front());
        break;
    case WindowsState::FilterOn: {
        const FilterControls &filter = frame->FilterBarControls();
        // Turning the filter on leaves the view following, so the row still expects everything but
        // ID_START.
        filter.m_pFilterCheck->click();
        QVERIFY(filter.m_pFilterCheck->isChecked());
        break;
    }
    case WindowsState::LastClosed:
        // The close completes later, hence the wait before the states are read.
        trigger(ID_FILE_CLOSE);
        QTRY_VERIFY(frame->ChildFrames().isEmpty());
        break;
    default:
        break;
    }
    QCOMPARE(EnabledWindowCommands(frame), enabled);
    // The document's menus are there while a window is.
    const bool document = state != WindowsState::None && state != WindowsState::LastClosed;
    QCOMPARE(ShownMenus(frame).size(), document ? 6 : 3);
    // The program's own commands are there whatever the windows.
    for (unsigned id : {ID_FILE_OPEN, ID_FILE_OPEN_COMMAND, ID_APP_ABOUT, ID_FIND_ALL, ID_HIGHLIGHT_RULES, ID_APP_EXIT, ID_ALWAYS_ON_TOP,
                        ID_FAVORITE_LIST, ID_FAVORITE_ADD})
        QVERIFY2(frame->CommandAction(id)->isEnabled(), qPrintable(QString::number(id)));
}

void TestMainFrame::clearAll()
{
    CFrameFixture fixture;
    CKavrixApp &app = fixture.Start();
    CMainFrame *frame = app.MainFrame();
    QAction *clearAll = frame->CommandAction(ID_CLEAR_ALL);
    // Nothing to clear with no document open.
    QVERIFY(!clearAll->isEnabled());

    app.OpenDocumentFile(fixture.MakeFile(QStringLiteral("one.log"), "first\nsecond\n"));
    // ID_STOP applies to the active view, which is one.log's.
    frame->CommandAction(ID_STOP)->trigger(); // one view stopped
    app.OpenDocumentFile(fixture.MakeFile(QStringLiteral("two.log"), "third\n"));
    // The new window is a second view of two.log's document, giving three views of which only the
    // first is stopped.
    frame->CommandAction(ID_WINDOW_NEW)->trigger(); // and a second view of that document
    const QList<CKavrixView *> views = AllViews(app);
    QCOMPARE(views.size(), 3);
    // Exactly one of the three views is stopped; the clear below must reach it too.
    QCOMPARE(std::count_if(views.begin(), views.end(), [](CKavrixView *v) { return !v->IsRunning(); }), 1);
    for (CKavrixView *view : views)
        QTRY_VERIFY(DisplayLength(view) > 0);

    QVERIFY(clearAll->isEnabled());
    // Every view still shows text right after the trigger, then each must reach length 0, the
    // stopped view included.
    clearAll->trigger();
    // Posted, not sent: nothing is cleared before the event loop runs.
    for (CKavrixView *view : views)
        QVERIFY(DisplayLength(view) > 0);
    for (CKavrixView *view : views)
        QTRY_COMPARE(DisplayLength(view), 0);
}

void TestMainFrame::settingsAndFindInActiveDocument()
{
    CFrameFixture fixture;
    CKavrixApp &app = fixture.Start();
    CMainFrame *frame = app.MainFrame();
    QAction *setup = frame->CommandAction(ID_SETUP);
    // No document, so no view for the settings to apply to.
    QVERIFY(!setup->isEnabled());

    app.OpenDocumentFile(fixture.MakeFile(QStringLiteral("first.log"), "a needle in the first\n"));
    app.OpenDocumentFile(fixture.MakeFile(QStringLiteral("second.log"), "hay\nmore hay\nneedle\n"));
    // The front child frame is first.log's window; the active view is second.log's, opened last.
    auto *first = static_cast<CKavrixView *>(frame->ChildFrames().front()->GetActiveView());
    auto *active = static_cast<CKavrixView *>(frame->GetActiveView());
    QVERIFY(first && active && first != active);
    QVERIFY(setup->isEnabled());

    // The menu item runs the settings on the active document's view alone.
    CModalDriver driver;
    // The driver fills in the settings dialog when it appears: 14 replaces the font points and OK
    // is clicked.
    driver.When<CDlgSetup>([](CDlgSetup *dlg) {
        auto *points = qobject_cast<QLineEdit *>(dlg->GetDlgItem(CDlgSetup::IDC_FONT_POINTS));
        points->selectAll();
        QTest::keyClicks(points, QStringLiteral("14"));
        QTest::mouseClick(dlg->GetDlgItem(CDlgSetup::IDOK), Qt::LeftButton);
    });
    setup->trigger();
    QCOMPARE(driver.Pending(), 0);
    // The new size is stored in the profile as well as applied.
    QCOMPARE(fixture.Stored(QStringLiteral("SETUP"), QStringLiteral("FONTSIZE")), 14);
    const auto fontSize = [](CKavrixView *view) {
        return view->GetEditCtrl().SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE,
                                                 static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT));
    };
    QCOMPARE(fontSize(active), 14L);
    // The view that was not active keeps the 9 points it had.
    QCOMPARE(fontSize(first), 9L);

    // Ctrl+F in the active display, past the main window's shortcuts.
    QApplication::setActiveWindow(frame);
    CScintillaWnd &edit = active->GetEditCtrl();
    // Focus must be in the editor so that Ctrl+F goes to the display itself rather than to a
    // shortcut of the main window.
    edit.setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), &edit);
    driver.When<CDlgFind>([](CDlgFind *dlg) {
        QTest::keyClicks(dlg->GetDlgItem(CDlgFind::IDC_FIND_TEXT), QStringLiteral("needle"));
        QTest::keyClick(dlg, Qt::Key_Return);
    });
    QTest::keyClick(&edit, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(driver.Pending(), 0);
    QCOMPARE(edit.GetSelectedText(), QStringLiteral("needle"));
    qint64 start = 0;
    qint64 end = 0;
    edit.GetSelection(start, end);
    // Only second.log's view is searched; its needle begins after "hay\nmore hay\n", at offset 13.
    QCOMPARE(start, qint64(strlen("hay\nmore hay\n")));
    // first.log also contains "needle", but its view is left without a selection.
    QCOMPARE(first->GetEditCtrl().GetSelectedText(), QString());
    // Offscreen, nothing activates the main window again once the dialog is
    // gone; the display is what gets the focus when it is.
    QCOMPARE(frame->focusWidget(), &edit);

    // With the last document closed there is nothing to set.
    for (CMDIChildWnd *child : frame->ChildFrames())
        child->close();
    QTRY_VERIFY(frame->ChildFrames().isEmpty());
    // Closing every document disables the settings command again.
    QVERIFY(!setup->isEnabled());
}

void TestMainFrame::fileInfoPane()
{
    CFrameFixture fixture;
    fixture.Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 500);
    CKavrixApp &app = fixture.Start();
    CMainFrame *frame = app.MainFrame();
    CControlStatusBar *bar = frame->StatusBar();
    const int info = bar->CommandToIndex(ID_PANE_FILEINFO);
    // Before any file is shown the pane holds its own name.
    QCOMPARE(bar->GetPaneText(info), QStringLiteral("파일정보"));
    QCOMPARE(AccessiblePaneText(bar, ID_PANE_FILEINFO), QStringLiteral("파일정보"));

    // Widened so the pane widths checked below are not cut by the window.
    frame->resize(1400, frame->height()); // room for every pane's whole text
    QTRY_COMPARE(bar->width(), 1400);
    frame->SetFileInfoText(QStringLiteral("42 bytes"));
    PaneRecord record;
    QVERIFY(bar->ReadPane(info, record));
    QCOMPARE(record.nID, ID_PANE_FILEINFO);
    // A short text keeps the pane's text width at 80.
    QCOMPARE(record.cxText, 80);
    QCOMPARE(record.nStyle, SBPS_NORMAL);
    QCOMPARE(record.strText, QStringLiteral("42 bytes"));
    QCOMPARE(AccessiblePaneText(bar, ID_PANE_FILEINFO), QStringLiteral("42 bytes"));

    // Long texts widen the pane to fit them; short ones keep its 80 pixels.
    for (const QString &text : {QStringLiteral("3221225478 bytes"), QStringLiteral("일반 파일이 아님"),
                                QStringLiteral("9223372036854775807 bytes"), QStringLiteral("7 bytes")}) {
        frame->SetFileInfoText(text);
        QVERIFY(bar->ReadPane(info, record));
        const int needed = bar->fontMetrics().horizontalAdvance(text);
        // The width is the larger of 80 and the text's advance, so "7 bytes" keeps 80 while
        // "9223372036854775807 bytes" widens the pane to its own length.
        QCOMPARE(record.cxText, std::max(80, needed));
        // The drawn rectangle follows after layout, hence the wait.
        QTRY_VERIFY2(bar->GetItemRect(info).width() >= needed, qPrintable(text));
    }
}

void TestMainFrame::fileInfoPaneShowsActiveWindow_data()
{
    QTest::addColumn<QString>("other"); // what the window beside the active one follows
    QTest::addColumn<QString>("otherInfo");

    QTest::addRow("a growing file") << "growing" << "1000 bytes";
    QTest::addRow("a missing file") << "missing" << "파일 없음";
    QTest::addRow("a directory") << "directory" << "일반 파일이 아님";
}

void TestMainFrame::fileInfoPaneShowsActiveWindow()
{
    QFETCH(QString, other);
    QFETCH(QString, otherInfo);

    CFrameFixture fixture;
    // A long interval keeps the views from polling on their own; the test calls OnTick itself.
    fixture.Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 10000); // the test polls
    CKavrixApp &app = fixture.Start();
    CMainFrame *frame = app.MainFrame();
    const QString otherPath = fixture.MakeFile(QStringLiteral("other.log"), "0123456789\n");
    app.OpenDocumentFile(otherPath);
    CMDIChildWnd *otherWindow = frame->MDIGetActive();
    auto *otherView = ViewOf(frame, otherPath);
    app.OpenDocumentFile(fixture.MakeFile(QStringLiteral("active.log"), "abc\n"));
    // "abc\n" is 4 bytes, so the pane shows the active file.
    QTRY_VERIFY(frame->FileInfoText().startsWith(QStringLiteral("4 bytes")));

    if (other == QStringLiteral("growing")) {
        // 11 bytes to begin with plus 989 appended make the 1000 bytes the row expects.
        QVERIFY(Append(otherPath, QByteArray(989, 'z')));
    } else {
        // For the directory row the file is removed and a directory made at the same path.
        QVERIFY(QFile::remove(otherPath));
        if (other == QStringLiteral("directory"))
            QVERIFY(QDir().mkdir(otherPath));
    }
    // The other window polls, reads or finds its file gone: the pane stays
    // with the active window's file.
    for (int i = 0; i < 3; ++i) {
        // Polling, reading or finding the file gone in the inactive view must not change the pane.
        otherView->OnTick();
        QVERIFY2(frame->FileInfoText().startsWith(QStringLiteral("4 bytes")), qPrintable(frame->FileInfoText()));
    }

    // Activated, the other window shows its own state at once.
    frame->MdiArea()->setActiveSubWindow(otherWindow);
    // No wait: activation alone updates the pane, and its accessible text follows.
    QVERIFY(frame->FileInfoText().startsWith(otherInfo));
    QVERIFY(AccessiblePaneText(frame->StatusBar(), ID_PANE_FILEINFO).startsWith(otherInfo));
    // With no window the pane names itself again.
    for (CMDIChildWnd *child : frame->ChildFrames())
        child->close();
    QTRY_VERIFY(frame->ChildFrames().isEmpty());
    // Once no window is left the pane goes back to its own name.
    QTRY_COMPARE(frame->FileInfoText(), QStringLiteral("파일정보"));
}

void TestMainFrame::lockIndicatorsBlankWithoutDisplay()
{
    CFrameFixture fixture;
    CMainFrame *frame = fixture.Start().MainFrame();
    CControlStatusBar *bar = frame->StatusBar();
    for (unsigned id : {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
        // The text stays; the pane is drawn, and read, blank.
        QVERIFY(!bar->GetPaneText(bar->CommandToIndex(id)).isEmpty());
        QVERIFY(bar->GetPaneStyle(bar->CommandToIndex(id)) & SBPS_DISABLED);
        QCOMPARE(AccessiblePaneText(bar, id), QString());
    }
}


void TestMainFrame::frameWithoutApplication()
{
    CFrameFixture fixture;
    // The fixture serves only for its profile path; the frame is built from objects made here
    // rather than from an application.
    CProfile profile(fixture.IniPath());
    CRecordingOpener opener;
    CSettings settings(&profile);
    CRecentFileList recent(&settings, 12);
    recent.Add(CBytePath::FromBytes("/var/log/recent.log"));
    // The frame takes settings, opener and recent list from this aggregate, so opening files goes
    // through the recording opener.
    CMainFrame frame({&settings, &opener, &recent});
    QVERIFY(frame.Create());
    QCOMPARE(frame.GetSettings(), &settings);
    QCOMPARE(frame.GetProfile(), &profile);
    QVERIFY(!frame.AnimationIcons()[0].isNull());
    QVERIFY(!frame.AnimationIcons()[1].isNull());
    // The two animation icons must be present and differ.
    QVERIFY(frame.AnimationIcons()[0].cacheKey() != frame.AnimationIcons()[1].cacheKey());

    // Dropped files and the recent-file list go to the opener handed in.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/dropped.log"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The drag must be entered before the drop is sent, as a real drag would.
    QApplication::sendEvent(&frame, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
    QMenu *file = frame.FileMenu();
    // Emitting aboutToShow by hand lets the menu build its recent-file entries, which are found by
    // their recentFile property.
    emit file->aboutToShow();
    for (QAction *action : file->actions())
        if (action->property("recentFile").isValid())
            action->trigger();
    // Dropped file first, then the recent file, in the order the test triggered them.
    QCOMPARE(opener.m_paths, (QStringList{QStringLiteral("/tmp/dropped.log"), QStringLiteral("/var/log/recent.log")}));

    // A file dropped on the filter text box opens too; the filter keeps its text.
    opener.m_paths.clear();
    QLineEdit *edit = frame.FilterBarControls().m_pFilterEdit;
    QVERIFY(edit);
    edit->setText(QStringLiteral("ERROR"));
    QDragEnterEvent enterEdit(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enterEdit);
    // A drag carrying file URLs is accepted by the filter box itself.
    QVERIFY(enterEdit.isAccepted());
    QDropEvent dropEdit(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &dropEdit);
    // The dropped file opens and the box keeps its text instead of taking the path.
    QCOMPARE(edit->text(), QStringLiteral("ERROR"));
    QCOMPARE(opener.m_paths, QStringList{QStringLiteral("/tmp/dropped.log")});
    // Plain text still goes in as text.
    QMimeData text;
    text.setText(QStringLiteral("WARN"));
    QDragEnterEvent enterText(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enterText);
    // Plain text is still accepted, to be typed into the box.
    QVERIFY(enterText.isAccepted());

    // The filter state goes to the profile handed in.
    frame.FilterBarControls().m_pFilterCheck->click();
    // Clicking the filter check writes 1 under the status-bar section of the profile the frame was
    // given.
    QCOMPARE(profile.GetProfileInt(QStringLiteral("상태바"), QStringLiteral("Filter check"), -1), 1);
}

void TestMainFrame::closeEndsOrHides_data()
{
    QTest::addColumn<bool>("hideOnClose");
    QTest::addColumn<bool>("byExit");
    QTest::addColumn<bool>("ends");
    QTest::addRow("close") << false << false << true;
    QTest::addRow("exit") << false << true << true;
    // Only closing while hiding-on-close is set leaves the program running; exit ends it either
    // way.
    QTest::addRow("close, hiding") << true << false << false;
    QTest::addRow("exit, hiding") << true << true << true;
}

void TestMainFrame::closeEndsOrHides()
{
    QFETCH(bool, hideOnClose);
    QFETCH(bool, byExit);
    QFETCH(bool, ends);
    CFrameFixture fixture;
    CKavrixApp &app = fixture.Start({fixture.MakeFile(QStringLiteral("c.log"), "x\n")});
    CMainFrame *frame = app.MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    frame->SetHideOnClose(hideOnClose);
    // frameClosed counts whether the close ended the program.
    QSignalSpy closed(frame, &CMainFrame::frameClosed);

    if (byExit)
        frame->CommandAction(ID_APP_EXIT)->trigger();
    else
        frame->close();
    // The window is hidden in every row, whether it ended or not.
    QVERIFY(!frame->isVisible());
    QCOMPARE(closed.size(), ends ? 1 : 0);
    // Only an end closes the documents and keeps the placement.
    QCOMPARE(frame->ChildFrames().isEmpty(), ends);
    // The placement is written only when the program ends, so RIGHT stays at its earlier value on
    // a hiding close.
    QCOMPARE(fixture.Stored(kWindow, QStringLiteral("RIGHT")) != -9999, ends);
}

// QTEST_MAIN builds the application and runs every slot of TestMainFrame.
QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
