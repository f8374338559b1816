// The refresh pass of the document tabs, driven with windows as plain data.
#include "tabbar/doctablist.h"

#include "platform/pathname.h"

#include <QTest>

namespace {

// One tab as the fake stores it; an image of -1 means no image.
struct FakeTab
{
    QString text;
    QString toolTip;
    int image = -1;
};

// A tab control as the platform's: inserting does not select; selection is
// -1 until set.
class CFakeTabControl : public CTabControl
{
public:
    int GetCurSel() const override { return cur; }
    // Every changing call adds to calls, so a test can demand that a pass with nothing to do makes
    // zero calls.
    void SetCurSel(int index) override
    {
        ++calls;
        cur = index;
    }
    // QVERIFY here records a failure if a pass inserts anywhere but at the end.
    void InsertItem(int index, const QString &text, const QString &toolTip, int image) override
    {
        ++calls;
        QVERIFY(index == tabs.size()); // only ever appended
        tabs.insert(index, {text, toolTip, image});
        // Keeps the selection on the same tab when an item goes in at or before it.
        if (cur >= index)
            ++cur;
    }
    void SetItemText(int index, const QString &text, const QString &toolTip) override
    {
        ++calls;
        tabs[index].text = text;
        tabs[index].toolTip = toolTip;
    }
    // Deleting the selected tab leaves nothing selected (-1), so a later pass has to select again.
    // Deleting one before it moves the selection down; for example, with cur 2, deleting index 0
    // gives 1.
    void DeleteItem(int index) override
    {
        ++calls;
        tabs.removeAt(index);
        if (cur == index)
            cur = -1;
        else if (cur > index)
            --cur;
    }
    // Hands out image indices 0, 1, 2 in call order. With failImages set, every call returns -1
    // and uses no index.
    int AddImage(DocWindow) override
    {
        ++calls;
        if (failImages)
            return -1;
        return images++;
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const FakeTab &tab : tabs)
            texts.append(tab.text);
        return texts;
    }

    QList<FakeTab> tabs;
    int cur = -1;
    // Includes AddImage, not only changes to tabs.
    int calls = 0;
    // Both the next index to hand out and the number of images made so far.
    int images = 0;
    bool failImages = false;
};

// Windows are told apart by these addresses only.
const char kWindows[8] = {};
// Only the element's address matters: it serves as a distinct window handle, so i must stay below
// 8.
DocWindow Win(int i)
{
    return &kWindows[i];
}

// A visible document window of class CChildFrame that has an icon and no reason; tests then switch
// single fields off.
DocWindowState Doc(int i, const QString &path, bool visible = true)
{
    return {Win(i), QStringLiteral("CChildFrame"), path, visible, true, true, QString()};
}

// Runs passes until one changes nothing (at most 5); false if it never settles.
bool Settle(CDocTabList &list, const QList<DocWindowState> &windows, DocWindow active, CFakeTabControl &control)
{
    // RefreshTabs returns true while a pass changed something or still has work pending. Adding a
    // tab and selecting it take separate passes, so a few passes are needed.
    for (int i = 0; i < 5; ++i)
        if (!list.RefreshTabs(windows, active, false, control))
            return true;
    // Still changing after five passes.
    return false;
}

} // namespace

class TestDocTabList : public QObject
{
    Q_OBJECT
private slots:
    void displayTitle_data();
    void displayTitle();
    void rawTitle_data();
    void rawTitle();
    void toolTip_data();
    void toolTip();
    void toolTipFollowsTheReason();
    void newWindowAddedThenSelected();
    void tabsKeepTheOrderOfAppearance();
    void sameFileNameTwoTabs();
    void changedTitleRenamesTab();
    void hiddenWindowLosesTabAndComesBackAtEnd();
    void selectionFollowsActiveAcrossRemovedTabs();
    void unchangedPassTouchesNothing();
    void layoutPendingAsksForLayoutOnly();
    void noActiveWindowVisitsNothing();
    void onlyDocumentWindowsGetTabs();
    void tabBoundByWindowAndClass();
    void removeTab();
    void iconCacheSharedByClass();
};

void TestDocTabList::displayTitle_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    // Only the text after the last '/' is kept. A backslash or colon is an ordinary character, so
    // a path with none of '/' stays whole.
    QTest::addRow("full path") << "/var/log/app/server.log" << "server.log";
    QTest::addRow("no directory") << "server.log" << "server.log";
    QTest::addRow("extension kept") << "/tmp/a.tar.gz" << "a.tar.gz";
    QTest::addRow("no extension") << "/var/log/messages" << "messages";
    QTest::addRow("backslash is a character") << "/logs/a\\b.log" << "a\\b.log";
    QTest::addRow("windows-looking name") << "C:\\logs\\x.log" << "C:\\logs\\x.log";
    QTest::addRow("colon kept") << "/srv/x:y.log" << "x:y.log";
    QTest::addRow("second window") << "/var/log/app.log:2" << "app.log:2";
    QTest::addRow("korean") << QStringLiteral("/var/로그/디스크.log") << QStringLiteral("디스크.log");
    QTest::addRow("long path") << QStringLiteral("/d").repeated(200) + QStringLiteral("/end.log") << "end.log";
    QTest::addRow("empty") << "" << "";
    // Each byte that is not UTF-8 is expected to come back as U+FFFD.
    QTest::addRow("bytes that are not UTF-8") << PathFromBytes("/logs/\xffz\xfe.log") << QStringLiteral("\uFFFDz\uFFFD.log");
}

void TestDocTabList::displayTitle()
{
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    QCOMPARE(DisplayTabTitle(raw), shown);
}

void TestDocTabList::rawTitle_data()
{
    QTest::addColumn<QString>("answered");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("raw");
    // Priority runs from the window's own answer, to the document path, to the window text.
    QTest::addRow("answer wins") << "own" << "/a/doc.log" << "caption" << "own";
    QTest::addRow("document next") << "" << "/a/doc.log" << "caption" << "/a/doc.log";
    QTest::addRow("window text last") << "" << "" << "caption" << "caption";
    QTest::addRow("nothing") << "" << "" << "" << "";
}

void TestDocTabList::rawTitle()
{
    QFETCH(QString, answered);
    QFETCH(QString, document);
    QFETCH(QString, window);
    QFETCH(QString, raw);
    QCOMPARE(RawTabTitle(answered, document, window), raw);
}

void TestDocTabList::toolTip_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("tip");
    QTest::addRow("path") << "/var/log/a.log" << "" << "/var/log/a.log";
    // The reason goes in parentheses after the path.
    QTest::addRow("path and reason") << "/var/log/a.log" << QStringLiteral("권한 없음")
                                     << QStringLiteral("/var/log/a.log (권한 없음)");
    QTest::addRow("bytes that are not UTF-8") << PathFromBytes("/\xc3/\xff.log") << QStringLiteral("파일 없음")
                                              << QStringLiteral("/\uFFFD/\uFFFD.log (파일 없음)");
}

void TestDocTabList::toolTip()
{
    QFETCH(QString, raw);
    QFETCH(QString, reason);
    QFETCH(QString, tip);
    QCOMPARE(TabToolTip(raw, reason), tip);
}

void TestDocTabList::toolTipFollowsTheReason()
{
    CDocTabList list;
    CFakeTabControl control;
    QList<DocWindowState> windows{Doc(0, QStringLiteral("/a/x.log"))};
    // Set before the first pass, so the tab is made with the reason already in its tool tip.
    windows[0].reason = QStringLiteral("파일 없음");
    QVERIFY(Settle(list, windows, Win(0), control));
    QCOMPARE(control.tabs[0].toolTip, QStringLiteral("/a/x.log (파일 없음)"));
    windows[0].reason.clear();
    // Clearing the reason alone counts as a change.
    QVERIFY(list.RefreshTabs(windows, Win(0), false, control));
    QCOMPARE(control.tabs[0].toolTip, QStringLiteral("/a/x.log"));
    QCOMPARE(control.Texts(), QStringList{QStringLiteral("x.log")});
    // After that change, nothing is left to do.
    QVERIFY(!list.RefreshTabs(windows, Win(0), false, control));
}

void TestDocTabList::newWindowAddedThenSelected()
{
    CDocTabList list;
    CFakeTabControl control;
    const QList<DocWindowState> windows{Doc(0, QStringLiteral("/var/log/a.log"))};

    // The first pass adds the tab and reports true, but it does not select.
    QVERIFY(list.RefreshTabs(windows, Win(0), false, control));
    QCOMPARE(control.Texts(), QStringList{QStringLiteral("a.log")});
    QCOMPARE(control.tabs[0].toolTip, QStringLiteral("/var/log/a.log"));
    QCOMPARE(control.cur, -1); // not by the pass that adds it

    // The second pass selects the tab of the active window.
    QVERIFY(list.RefreshTabs(windows, Win(0), false, control));
    QCOMPARE(control.cur, 0);
    QCOMPARE(list.Items().size(), 1);
    // Items records each tab's window and class name.
    QCOMPARE(list.Items()[0].pWnd, Win(0));
    QCOMPARE(list.Items()[0].strClassName, QStringLiteral("CChildFrame"));
}

void TestDocTabList::tabsKeepTheOrderOfAppearance()
{
    CDocTabList list;
    CFakeTabControl control;
    QList<DocWindowState> windows{Doc(0, QStringLiteral("/a/first.log"))};
    QVERIFY(Settle(list, windows, Win(0), control));
    windows.append(Doc(1, QStringLiteral("/a/second.log")));
    QVERIFY(Settle(list, windows, Win(1), control));
    // Two windows that appeared between passes.
    windows.append(Doc(2, QStringLiteral("/a/third.log")));
    windows.append(Doc(3, QStringLiteral("/a/fourth.log")));
    // Two windows that are new in one pass go in, in list order.
    QVERIFY(Settle(list, windows, Win(3), control));
    QCOMPARE(control.Texts(), (QStringList{"first.log", "second.log", "third.log", "fourth.log"}));
    QCOMPARE(control.cur, 3);
    // Activating another moves nothing.
    QVERIFY(Settle(list, windows, Win(0), control));
    QCOMPARE(control.Texts(), (QStringList{"first.log", "second.log", "third.log", "fourth.log"}));
    QCOMPARE(control.cur, 0);
}

void TestDocTabList::sameFileNameTwoTabs()
{
    CDocTabList list;
    CFakeTabControl control;
    // Both tabs show the same name; only the tool tips, which hold the full paths, tell them
    // apart.
    const QList<DocWindowState> windows{Doc(0, QStringLiteral("/srv/a/app.log")), Doc(1, QStringLiteral("/srv/b/app.log"))};
    QVERIFY(Settle(list, windows, Win(1), control));
    QCOMPARE(control.Texts(), (QStringList{"app.log", "app.log"}));
    QVERIFY(control.tabs[0].toolTip != control.tabs[1].toolTip);
    // WindowAt maps a tab index back to its window.
    QCOMPARE(list.WindowAt(control.cur), Win(1));
}

void TestDocTabList::changedTitleRenamesTab()
{
    CDocTabList list;
    CFakeTabControl control;
    QList<DocWindowState> windows{Doc(0, QStringLiteral("/a/x.log")), Doc(1, QStringLiteral("/a/y.log"))};
    QVERIFY(Settle(list, windows, Win(0), control));
    // Only the second window's title changes, to one with a ":2" suffix.
    windows[1].rawTitle = QStringLiteral("/a/y.log:2");
    // Reset so that only the next pass is counted.
    control.calls = 0;
    QVERIFY(list.RefreshTabs(windows, Win(0), false, control));
    QCOMPARE(control.Texts(), (QStringList{"x.log", "y.log:2"}));
    QCOMPARE(control.tabs[1].toolTip, QStringLiteral("/a/y.log:2"));
    QCOMPARE(list.Items()[1].strTitle, QStringLiteral("y.log:2"));
    QCOMPARE(control.calls, 1); // that tab's text only
}

void TestDocTabList::hiddenWindowLosesTabAndComesBackAtEnd()
{
    CDocTabList list;
    CFakeTabControl control;
    QList<DocWindowState> windows{Doc(0, QStringLiteral("/a.log")), Doc(1, QStringLiteral("/b.log")),
                                  Doc(2, QStringLiteral("/c.log"))};
    QVERIFY(Settle(list, windows, Win(2), control));
    QCOMPARE(control.Texts(), (QStringList{"a.log", "b.log", "c.log"}));

    windows[0].visible = false; // a.log
    QVERIFY(list.RefreshTabs(windows, Win(2), false, control));
    QCOMPARE(control.Texts(), (QStringList{"b.log", "c.log"}));
    // Any later passes must then settle with a.log's tab still gone.
    QVERIFY(Settle(list, windows, Win(2), control));

    windows[0].visible = true;
    QVERIFY(Settle(list, windows, Win(2), control));
    QCOMPARE(control.Texts(), (QStringList{"b.log", "c.log", "a.log"}));
    // a.log's window now owns the last tab.
    QCOMPARE(list.WindowAt(2), Win(0));
}

void TestDocTabList::selectionFollowsActiveAcrossRemovedTabs()
{
    // a.log was hidden and shown again, so its tab is last; then b.log is
    // hidden while a.log is active. Removing b.log's tab, after a.log was
    // visited, moves a.log's tab down by one.
    CDocTabList list;
    CFakeTabControl control;
    // a.log starts hidden, so the first tabs are b.log and c.log.
    QList<DocWindowState> windows{Doc(0, QStringLiteral("/a.log"), false), Doc(1, QStringLiteral("/b.log")),
                                  Doc(2, QStringLiteral("/c.log"))};
    QVERIFY(Settle(list, windows, Win(2), control));
    windows[0].visible = true;
    QVERIFY(Settle(list, windows, Win(2), control));
    QCOMPARE(control.Texts(), (QStringList{"b.log", "c.log", "a.log"}));

    windows[1].visible = false;
    // One pass with a.log active while b.log is hidden.
    QVERIFY(list.RefreshTabs(windows, Win(0), false, control));
    QCOMPARE(control.Texts(), (QStringList{"c.log", "a.log"}));
    // Before the pass, the tabs were b, c, a with a at index 2. Removing b moves a to 1, and the
    // selection must land there.
    QCOMPARE(control.cur, 1);
    QCOMPARE(list.WindowAt(control.cur), Win(0));
}

void TestDocTabList::unchangedPassTouchesNothing()
{
    CDocTabList list;
    CFakeTabControl control;
    // The hidden window must never get a tab.
    const QList<DocWindowState> windows{Doc(1, QStringLiteral("/b.log")), Doc(0, QStringLiteral("/a.log")),
                                        Doc(2, QStringLiteral("/hidden.log"), false)};
    QVERIFY(Settle(list, windows, Win(1), control));
    control.calls = 0;
    for (int i = 0; i < 3; ++i)
        QVERIFY(!list.RefreshTabs(windows, Win(1), false, control));
    QCOMPARE(control.calls, 0);
}

void TestDocTabList::layoutPendingAsksForLayoutOnly()
{
    CDocTabList list;
    CFakeTabControl control;
    const QList<DocWindowState> windows{Doc(0, QStringLiteral("/a.log"))};
    QVERIFY(Settle(list, windows, Win(0), control));
    control.calls = 0;
    // With layout pending, the pass reports true but makes no call on the control.
    QVERIFY(list.RefreshTabs(windows, Win(0), true, control));
    QCOMPARE(control.calls, 0);
}

void TestDocTabList::noActiveWindowVisitsNothing()
{
    CDocTabList list;
    CFakeTabControl control;
    // With no active window, the pass returns false when nothing is pending and true when layout
    // is pending; neither pass makes a tab.
    QVERIFY(!list.RefreshTabs({Doc(0, QStringLiteral("/a.log"))}, nullptr, false, control));
    QVERIFY(list.RefreshTabs({Doc(0, QStringLiteral("/a.log"))}, nullptr, true, control));
    QCOMPARE(control.calls, 0);
    QVERIFY(control.tabs.isEmpty());
}

void TestDocTabList::onlyDocumentWindowsGetTabs()
{
    CDocTabList list;
    CFakeTabControl control;
    DocWindowState helper = Doc(1, QStringLiteral("icon title"));
    // A window that is not a document window gets no tab.
    helper.documentWindow = false;
    QVERIFY(Settle(list, {helper, Doc(0, QStringLiteral("/a.log"))}, Win(0), control));
    QCOMPARE(control.Texts(), QStringList{QStringLiteral("a.log")});
}

void TestDocTabList::tabBoundByWindowAndClass()
{
    // A window of another class at an address that once was a document
    // window's is not that window.
    CDocTabList list;
    CFakeTabControl control;
    QVERIFY(Settle(list, {Doc(0, QStringLiteral("/a.log"))}, Win(0), control));
    DocWindowState other = Doc(0, QStringLiteral("/other.log"));
    other.className = QStringLiteral("COtherFrame");
    // FindTab matches both the address and the class, so the new class is not found at the old
    // address.
    QCOMPARE(list.FindTab(Win(0), other.className), -1);
    QVERIFY(Settle(list, {other}, Win(0), control));
    // The window of the new class gets a tab of its own at the end.
    QCOMPARE(control.Texts(), (QStringList{"a.log", "other.log"}));
    QCOMPARE(list.FindTab(Win(0), other.className), 1);
    QCOMPARE(list.WindowAt(control.cur), Win(0));
    // The selection goes to the new window's tab.
    QCOMPARE(control.cur, 1);
}

void TestDocTabList::removeTab()
{
    CDocTabList list;
    CFakeTabControl control;
    const QList<DocWindowState> windows{Doc(0, QStringLiteral("/a.log")), Doc(1, QStringLiteral("/b.log"))};
    // Two single passes whose results are ignored; the second one adds b.log's tab.
    list.RefreshTabs({windows[0]}, Win(0), false, control);
    list.RefreshTabs(windows, Win(1), false, control);
    // A window with no tab is refused, and the control is left alone.
    QVERIFY(!list.RemoveTab(Win(5), control));
    QVERIFY(list.RemoveTab(Win(0), control));
    QCOMPARE(control.Texts(), QStringList{QStringLiteral("b.log")});
    QCOMPARE(list.Items().size(), 1);
    QCOMPARE(list.WindowAt(0), Win(1));
    // An index past the end gives nullptr.
    QCOMPARE(list.WindowAt(1), nullptr);
}

void TestDocTabList::iconCacheSharedByClass()
{
    CDocTabList list;
    CFakeTabControl control;
    DocWindowState other = Doc(2, QStringLiteral("/c.log"));
    other.className = QStringLiteral("COtherFrame");
    DocWindowState bare = Doc(3, QStringLiteral("/d.log"));
    bare.hasIcon = false;
    const QList<DocWindowState> windows{bare, other, Doc(1, QStringLiteral("/b.log")), Doc(0, QStringLiteral("/a.log"))};
    QVERIFY(Settle(list, windows, Win(0), control));
    QCOMPARE(control.Texts(), (QStringList{"d.log", "c.log", "b.log", "a.log"}));
    // The bare window asks for no image. COtherFrame gets 0, and CChildFrame's 1 is shared by
    // b.log and a.log, so two images in all.
    QCOMPARE(control.images, 2);
    QCOMPARE(control.tabs[0].image, -1);
    QCOMPARE(control.tabs[1].image, 0);
    QCOMPARE(control.tabs[2].image, 1);
    QCOMPARE(control.tabs[3].image, 1);
    // Classes are listed in the order their images were made.
    QCOMPARE(list.IconClasses(), (QStringList{"COtherFrame", "CChildFrame"}));

    // An image that could not be made is not remembered: the next window tries again.
    CDocTabList failing;
    CFakeTabControl noImages;
    noImages.failImages = true;
    // Each window tries again, since a failed image is not stored.
    QVERIFY(Settle(failing, {Doc(1, QStringLiteral("/b.log")), Doc(0, QStringLiteral("/a.log"))}, Win(0), noImages));
    QCOMPARE(noImages.tabs[0].image, -1);
    QCOMPARE(noImages.tabs[1].image, -1);
    QVERIFY(failing.IconClasses().isEmpty());
}

QTEST_GUILESS_MAIN(TestDocTabList)
#include "tst_doctablist.moc"
