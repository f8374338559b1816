/*
 * Exercises CControlStatusBar, a status bar whose panes are reached by id or index and may each
 * carry a control widget in place of their text. Most tests build the frame's five-pane bar with
 * MakeBar, then insert or rewrite panes and check the result through GetItemRect, the pane
 * widgets, GetPaneText, labels or the accessibility tree. Geometry may settle only after queued
 * events, so geometry checks wait with QTRY_ macros or flush posted events first. PanesInOrder is
 * the layout rule the tests share, and PaintSpy records which part of the bar gets repainted after
 * a write.
 */
#include "mainframe/controlstatusbar.h"
#include "res/resource.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPaintEvent>
#include <QStandardPaths>
#include <QTest>

namespace {

// The frame's bar: message pane, file information and the three lock indicators.
std::unique_ptr<CControlStatusBar> MakeBar()
{
    auto bar = std::make_unique<CControlStatusBar>();
    // Without the grip the whole width goes to the panes; panesStayInOrder turns it back on for
    // one of its rows.
    bar->setSizeGripEnabled(false);
    bar->SetIndicators({ID_SEPARATOR, ID_PANE_FILEINFO, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL});
    // The height comes from the bar's own size hint, so only the width is chosen by the test.
    bar->resize(900, bar->sizeHint().height());
    bar->show();
    return bar;
}

// Every pane's widget is shown inside the bar, left of the next one's.
bool PanesInOrder(const CControlStatusBar &bar)
{
    // right is the first x a pane may start at: 0 for the first pane, then one past the previous
    // pane's right edge, so touching panes pass and overlapping ones fail.
    int right = 0;
    for (int i = 0; i < bar.GetCount(); ++i) {
        const QWidget *widget = bar.PaneWidget(i);
        // A missing, hidden or reparented widget fails the check just as a misplaced one does.
        if (!widget || widget->isHidden() || widget->parentWidget() != &bar)
            return false;
        const QRect rect = widget->geometry();
        // Each widget must also lie wholly inside the bar's rect, so a pane pushed past the right
        // end fails.
        if (rect.left() < right || !bar.rect().contains(rect))
            return false;
        right = rect.right() + 1;
    }
    return true;
}

// What is painted, in the bar's coordinates.
struct PaintSpy : QObject
{
    // The widget whose coordinates painted is kept in; it must be set before the filter is
    // installed.
    QWidget *bar = nullptr;
    QRegion painted;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            // A paint event's region is in the painted widget's own coordinates; mapTo shifts it
            // into the bar's, so regions from the bar and from its children add up in one space.
            auto *widget = static_cast<QWidget *>(watched);
            painted += static_cast<QPaintEvent *>(e)->region().translated(widget->mapTo(bar, QPoint(0, 0)));
        }
        // Returning false lets every event go on to its widget, so the spy never changes what is
        // painted.
        return false;
    }
};

} // namespace

class TestControlStatusBar : public QObject
{
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test locations, so a run leaves the user's own settings
    // alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void panesStayInOrder_data();
    void panesStayInOrder();
    void failedInsertChangesNothing();
    void textSurvivesUnderControl();
    void disabledStyleDisablesControl();
    void narrowBarCutsTexts();
    void writePaneRepaintsOnlyOnChange_data();
    void writePaneRepaintsOnlyOnChange();
    void controlsGoWithTheBar();
    void messagePane();
    void accessibleText();
};

void TestControlStatusBar::panesStayInOrder_data()
{
    // Each test runs once with the size grip and once without, since the grip takes room at the
    // bar's right end.
    QTest::addColumn<bool>("grip");
    QTest::addRow("grip") << true;
    QTest::addRow("no grip") << false;
}

// Panes inserted in front, in the middle and behind the last one, with or
// without controls, stay in pane order through resizes of the bar.
void TestControlStatusBar::panesStayInOrder()
{
    QFETCH(bool, grip);

    auto bar = MakeBar();
    bar->setSizeGripEnabled(grip);
    QTRY_VERIFY(PanesInOrder(*bar));
    QLabel stray;
    // Attaching fails while no pane has that id.
    QVERIFY(!bar->AttachControl(&stray, ID_PANE_FILTER_TEXT));

    // After this insert the filter check's pane is index 0, and every pane from MakeBar moves one
    // place right.
    QVERIFY(bar->InsertPane(ID_PANE_FILTER_CHECK, 0));
    auto *check = new QCheckBox(QStringLiteral("Filter :"));
    QVERIFY(bar->AttachControl(check, ID_PANE_FILTER_CHECK));
    // The attached control becomes the pane's widget in place of its label.
    QCOMPARE(bar->PaneWidget(0), check);
    QVERIFY(bar->InsertPane(ID_PANE_FILTER_TEXT, 1));
    // Index GetCount() appends behind the last pane, while GetCount() + 1 is out of range, as
    // failedInsertChangesNothing shows.
    QVERIFY(bar->InsertPane(ID_PANE_FILTER_MODE, bar->GetCount()));
    QCOMPARE(bar->GetItemID(bar->GetCount() - 1), ID_PANE_FILTER_MODE);
    QTRY_VERIFY(PanesInOrder(*bar));

    // A wider pane moves the ones right of it.
    const int messageLeft = bar->GetItemRect(2).left();
    // Index 1 is the filter text pane and 2 the message pane. SetPaneWidth sets the text width and
    // the item's rect adds kPanePadding, so a request of 300 gives 300 + kPanePadding.
    bar->SetPaneWidth(1, 300);
    QTRY_COMPARE(bar->GetItemRect(1).width(), 300 + kPanePadding);
    QVERIFY(bar->GetItemRect(2).left() > messageLeft);
    QVERIFY(PanesInOrder(*bar));

    for (int width : {1200, 700}) {
        // The height grows by 6 pixels on each pass, so the panes must also follow a change of
        // height.
        bar->resize(width, bar->height() + 6);
        QTRY_VERIFY(PanesInOrder(*bar));
    }
}

void TestControlStatusBar::failedInsertChangesNothing()
{
    auto bar = MakeBar();
    QTRY_VERIFY(PanesInOrder(*bar));
    const QRect before = bar->GetItemRect(1);
    // Both inserts fail: ID_PANE_FILEINFO is there already, and GetCount() + 1 is past the append
    // position.
    QVERIFY(!bar->InsertPane(ID_PANE_FILEINFO, 0));
    QVERIFY(!bar->InsertPane(ID_PANE_FILTER_TEXT, bar->GetCount() + 1));
    // The bar still holds MakeBar's five panes, with the message pane first.
    QCOMPARE(bar->GetCount(), 5);
    QCOMPARE(bar->GetItemID(0), ID_SEPARATOR);
    // Flushing posted events lets any deferred layout run, so an unchanged rect means no relayout
    // happened, not one still waiting.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(bar->GetItemRect(1), before);
}

void TestControlStatusBar::textSurvivesUnderControl()
{
    auto bar = MakeBar();
    // The file info pane is index 1 in MakeBar's order. Its text is set before a control covers
    // it.
    const int info = bar->CommandToIndex(ID_PANE_FILEINFO);
    bar->SetPaneText(info, QStringLiteral("4096 bytes"));
    QVERIFY(bar->AttachControl(new QLabel, ID_PANE_FILEINFO));
    QVERIFY(bar->InsertPane(ID_PANE_FILTER_TEXT, 0));
    // Inserting at 0 shifts every index by one, and the text moves with its pane.
    QCOMPARE(bar->CommandToIndex(ID_PANE_FILEINFO), info + 1);
    QCOMPARE(bar->GetPaneText(info + 1), QStringLiteral("4096 bytes"));
    // No label shows it: the control holds the pane's place.
    for (QLabel *label : bar->findChildren<QLabel *>())
        QVERIFY(label->text() != QStringLiteral("4096 bytes"));
}

void TestControlStatusBar::disabledStyleDisablesControl()
{
    auto bar = MakeBar();
    auto *control = new QLabel;
    QVERIFY(bar->AttachControl(control, ID_PANE_FILEINFO));
    QLabel second;
    QVERIFY(!bar->AttachControl(&second, ID_PANE_FILEINFO)); // one control a pane
    const int info = bar->CommandToIndex(ID_PANE_FILEINFO);
    PaneRecord record;
    // ReadPane fills record with the pane's current fields, so the write below changes only the
    // style bit.
    bar->ReadPane(info, record);
    record.nStyle |= SBPS_DISABLED;
    QVERIFY(bar->WritePane(info, record));
    // WritePane carries SBPS_DISABLED over to the attached control's enabled state.
    QVERIFY(!control->isEnabled());
    // An insertion keeps every pane as it was; the disabled one stays so.
    bar->InsertPane(ID_PANE_FILTER_TEXT, 0);
    QVERIFY(!control->isEnabled());
    // SBPS_NORMAL clears the disabled bit, and the control is enabled again.
    bar->SetPaneStyle(bar->CommandToIndex(ID_PANE_FILEINFO), SBPS_NORMAL);
    QVERIFY(control->isEnabled());
    // GetCount() is one past the last pane, so the write is refused.
    QVERIFY(!bar->WritePane(bar->GetCount(), record));
}

// Short of room, the message pane gives way first, then the panes that may
// narrow; a cut text ends in "…" with the whole of it in the tool tip.
void TestControlStatusBar::narrowBarCutsTexts()
{
    auto bar = MakeBar();
    // In MakeBar's order the message pane is 0 and info is 1, with the three lock panes after it.
    const int message = bar->CommandToIndex(ID_SEPARATOR);
    const int info = bar->CommandToIndex(ID_PANE_FILEINFO);
    const QString text = QStringLiteral("123456789 bytes · UTF-8, CP949");
    PaneRecord record;
    bar->ReadPane(info, record);
    record.strText = text;
    // cxText is the pixel width the pane asks for, here exactly the text's advance, so any
    // shortfall forces a cut.
    record.cxText = bar->fontMetrics().horizontalAdvance(text);
    bar->WritePane(info, record);
    // With a zero minimum the message pane can shrink to nothing; the info pane can shrink down to
    // about four average characters.
    bar->SetPaneMinWidth(message, 0);
    bar->SetPaneMinWidth(info, 4 * bar->fontMetrics().averageCharWidth());
    auto *label = qobject_cast<QLabel *>(bar->PaneWidget(info));
    QVERIFY(label);

    // others sums the preferred widths from info to the last pane, that is everything right of the
    // message pane. With others = W, a bar W + 200 wide leaves about 200 for the message pane; a
    // bar W - 40 wide leaves it nothing and takes 40 from the panes that may narrow.
    int others = 0;
    for (int i = info; i < bar->GetCount(); ++i)
        others += bar->Model().PreferredWidth(i);
    bar->setSizeGripEnabled(false);
    bar->resize(others + 200, bar->height());
    QTRY_COMPARE(label->text(), text);
    // A text shown whole needs no tool tip.
    QCOMPARE(bar->PaneToolTip(info), QString());
    QVERIFY(bar->GetItemRect(message).width() > 100);

    bar->resize(others - 40, bar->height());
    // U+2026 is the ellipsis; QTRY waits for the relayout that follows the resize.
    QTRY_VERIFY(label->text().endsWith(QChar(0x2026)));
    // The message pane sits at its minimum, 0 here, before any other pane narrows.
    QCOMPARE(bar->GetItemRect(message).width(), bar->Model().MinimumWidth(message));
    QCOMPARE(bar->PaneToolTip(info), text);
    // The label's accessible name keeps the whole text while the shown text is cut.
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), text);
    // The lock indicators keep their width.
    const int caps = bar->CommandToIndex(ID_INDICATOR_CAPS);
    QCOMPARE(bar->GetItemRect(caps).width(), bar->Model().PreferredWidth(caps));

    // Widening again restores the whole text and clears the tool tip.
    bar->resize(others + 200, bar->height());
    QTRY_COMPARE(label->text(), text);
    QCOMPARE(bar->PaneToolTip(info), QString());
}

void TestControlStatusBar::writePaneRepaintsOnlyOnChange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("widthChange");
    // Three rows: a changed text, the same text written back, and the same text with cxText 40
    // pixels wider.
    QTest::addRow("new text") << QStringLiteral("4097 bytes") << 0;
    QTest::addRow("same record") << QStringLiteral("4096 bytes") << 0;
    QTest::addRow("wider pane") << QStringLiteral("4096 bytes") << 40;
}

// A view writes its file's size after every read: a new text repaints its
// pane alone, the same record nothing; a wider pane takes its room from the
// message pane.
void TestControlStatusBar::writePaneRepaintsOnlyOnChange()
{
    QFETCH(QString, text);
    QFETCH(int, widthChange);

    auto bar = MakeBar();
    const int info = bar->CommandToIndex(ID_PANE_FILEINFO);
    PaneRecord record;
    // The record starts from the pane's own fields, so only strText differs from what the bar
    // holds.
    QVERIFY(bar->ReadPane(info, record));
    record.strText = QStringLiteral("4096 bytes");
    QVERIFY(bar->WritePane(info, record));
    // The bar must be exposed, laid out and done with its first paints before the spy starts;
    // otherwise those paints would be recorded as well.
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    QTRY_VERIFY(PanesInOrder(*bar));
    QCoreApplication::processEvents();
    const QRect capsBefore = bar->GetItemRect(info + 1);
    const QRect infoBefore = bar->GetItemRect(info);
    // In MakeBar's order info - 1 is the message pane and info + 1 the caps pane.
    const QRect messageBefore = bar->GetItemRect(info - 1);

    PaintSpy spy;
    spy.bar = bar.get();
    bar->installEventFilter(&spy);
    // The spy watches the bar and every child, since a pane may be painted through its label
    // rather than through the bar.
    for (QWidget *child : bar->findChildren<QWidget *>())
        child->installEventFilter(&spy);
    const QString before = record.strText;
    record.strText = text;
    // Only the wide row changes cxText; the other two write the same width back.
    record.cxText += widthChange;
    QVERIFY(bar->WritePane(info, record));
    QCOMPARE(bar->GetPaneText(info), text);
    if (widthChange) {
        QTRY_COMPARE(bar->GetItemRect(info).width(), infoBefore.width() + widthChange);
        // The extra 40 pixels come out of the stretching message pane, so the caps pane to the
        // right does not move. For example, info 80 and message 500 wide become 120 and 460.
        QCOMPARE(bar->GetItemRect(info - 1).width(), messageBefore.width() - widthChange);
        QCOMPARE(bar->GetItemRect(info + 1), capsBefore);
        return;
    }
    // Two rounds of events, so that an update scheduled during the first round is painted before
    // the check.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // With a new text something must be painted, and all of it inside the info pane; the same
    // record written back must paint nothing.
    if (text != before)
        QVERIFY(!spy.painted.isEmpty() && bar->GetItemRect(info).contains(spy.painted.boundingRect()));
    else
        QVERIFY(spy.painted.isEmpty());
    QCOMPARE(bar->GetItemRect(info + 1), capsBefore);
}

void TestControlStatusBar::controlsGoWithTheBar()
{
    // QPointer turns null when the label is deleted, so it shows whether destroying the bar took
    // the control with it.
    QPointer<QLabel> control = new QLabel;
    {
        auto bar = MakeBar();
        QVERIFY(bar->AttachControl(control, ID_PANE_FILEINFO));
        // Attaching reparents the control to the bar, so the bar's destruction deletes it.
        QCOMPARE(control->parentWidget(), bar.get());
    }
    QVERIFY(!control);
}

void TestControlStatusBar::messagePane()
{
    auto bar = MakeBar();
    // The idle text is what the message pane holds when no message is up; here it is a single
    // space.
    bar->SetIdleText(QStringLiteral(" "));
    QCOMPARE(bar->GetPaneText(0), QStringLiteral(" "));
    // Inserting at 0 moves the message pane to index 1.
    bar->InsertPane(ID_PANE_FILTER_TEXT, 0);
    bar->showMessage(QStringLiteral("기존 문서를 엽니다."));
    QCOMPARE(bar->GetPaneText(1), QStringLiteral("기존 문서를 엽니다."));
    // showMessage touches only the message pane; the inserted pane keeps its own text.
    QCOMPARE(bar->GetPaneText(0), QStringLiteral("EDIT"));
    // The prompt shows in the message pane, the panes around it stay.
    QTRY_COMPARE(qobject_cast<QLabel *>(bar->PaneWidget(1))->text(), QStringLiteral("기존 문서를 엽니다."));
    QVERIFY(bar->PaneWidget(0)->isVisible());
    bar->clearMessage();
    // clearMessage brings back the idle text, not an empty one.
    QCOMPARE(bar->GetPaneText(1), QStringLiteral(" "));
}

// Assistive tools read the bar's panes as its children, left to right: the
// controls themselves, and a text for every other pane (blank while disabled).
void TestControlStatusBar::accessibleText()
{
    auto bar = MakeBar();
    auto *check = new QCheckBox(QStringLiteral("Filter :"));
    bar->InsertPane(ID_PANE_FILTER_CHECK, 0);
    bar->AttachControl(check, ID_PANE_FILTER_CHECK);
    const int info = bar->CommandToIndex(ID_PANE_FILEINFO);
    bar->SetPaneText(info, QStringLiteral("512 bytes"));
    const int caps = bar->CommandToIndex(ID_INDICATOR_CAPS);
    bar->SetPaneStyle(caps, SBPS_DISABLED);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar.get());
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::StatusBar);
    // The interface may list more children than there are panes; the first GetCount() of them
    // follow pane order.
    QVERIFY(iface->childCount() >= bar->GetCount());
    for (int i = 0; i < bar->GetCount(); ++i)
        QCOMPARE(iface->child(i), QAccessible::queryAccessibleInterface(bar->PaneWidget(i)));
    // An attached control is itself the child, rather than a text for its pane.
    QCOMPARE(iface->child(0), QAccessible::queryAccessibleInterface(check));
    QAccessibleInterface *pane = iface->child(info);
    QCOMPARE(pane->role(), QAccessible::StaticText);
    QCOMPARE(pane->text(QAccessible::Name), QStringLiteral("512 bytes"));
    // indexOfChild and parent agree with child(), so tools can walk the tree both ways.
    QCOMPARE(iface->indexOfChild(pane), info);
    QCOMPARE(pane->parent(), iface);
    QCOMPARE(iface->child(caps)->text(QAccessible::Name), QString()); // shown blank
    // The next lock pane is enabled and reads its indicator text.
    QCOMPARE(iface->child(caps + 1)->text(QAccessible::Name), QStringLiteral("NUM"));

    bar->SetPaneText(info, QStringLiteral("1024 bytes"));
    // The interface fetched earlier reads the new text without the child being looked up again.
    QCOMPARE(pane->text(QAccessible::Name), QStringLiteral("1024 bytes"));
}

QTEST_MAIN(TestControlStatusBar)
#include "tst_controlstatusbar.moc"
