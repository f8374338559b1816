#include "mainframe/controlstatusbar.h"
#include "mainframe/statusbaraccessible.h"
#include "platform/cmdtarget.h"
#include "res/resource.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

using namespace StatusBarMetrics;

namespace {

class CClickOwner : public CCmdTarget
{
public:
    CClickOwner() { OnCommand(IDC_FILTER_CHECK, [this] { ++m_nClicks; }); }
    int m_nClicks = 0;
};

// The frame's bar: message pane, file information and the three lock indicators.
std::unique_ptr<CControlStatusBar> MakeBar(CCmdTarget *owner = nullptr)
{
    auto bar = std::make_unique<CControlStatusBar>(nullptr, owner);
    bar->SetIndicators({ID_SEPARATOR, ID_PANE_FILEINFO, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL});
    bar->resize(900, bar->sizeHint().height());
    // A hidden widget gets its resize events only when shown.
    bar->show();
    return bar;
}

// Checks that every bound window is shown where the pane model puts it.
void VerifyCovered(const CControlStatusBar &bar)
{
    for (const PaneControl &control : bar.Controls()) {
        QVERIFY(control.window);
        const QRect expected = bar.Model().ControlRect(control.nPaneID);
        QVERIFY(!expected.isNull());
        QCOMPARE(control.window->geometry(), expected);
        QVERIFY(!control.window->isHidden());
    }
}

} // namespace

#define VERIFY_COVERED(bar)                                                                        \
    do {                                                                                           \
        VerifyCovered(bar);                                                                        \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

class TestControlStatusBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void controlsFollowTheirPanes_data();
    void controlsFollowTheirPanes();
    void failedInsertChangesNothing();
    void textSurvivesUnderControl();
    void disabledStyleDisablesControls();
    void writePaneRepaintsAtOnce_data();
    void writePaneRepaintsAtOnce();
    void destroyWithBar();
    void clicksReachOwner();
    void messagePane();
    void accessibleText();
};

void TestControlStatusBar::controlsFollowTheirPanes_data()
{
    QTest::addColumn<bool>("grip");
    QTest::addColumn<unsigned>("lastStyle"); // style given to the last pane
    QTest::addRow("grip") << true << 0u;
    QTest::addRow("no grip") << false << 0u;
    QTest::addRow("stretching last pane, grip") << true << SBPS_STRETCH;
    QTest::addRow("stretching last pane, no grip") << false << SBPS_STRETCH;
}

// Bound windows stay on their panes through insertions in front of them, an
// insertion behind the last pane and resizes of the bar.
void TestControlStatusBar::controlsFollowTheirPanes()
{
    QFETCH(bool, grip);
    QFETCH(unsigned, lastStyle);

    auto bar = MakeBar();
    bar->setSizeGripEnabled(grip);
    auto *onMessage = new QLabel(bar.get());
    auto *onInfo = new QLabel(bar.get());
    auto *onLast = new QLabel(bar.get());
    QVERIFY(bar->AttachControl(onMessage, ID_SEPARATOR, true));
    QVERIFY(bar->AttachControl(onInfo, ID_PANE_FILEINFO, true));
    QVERIFY(bar->AttachControl(onLast, ID_INDICATOR_SCRL, true));
    QVERIFY(!bar->AttachControl(new QLabel(bar.get()), ID_PANE_FILTER_TEXT, true));
    QCOMPARE(bar->Controls().size(), 3);
    VERIFY_COVERED(*bar);

    QVERIFY(bar->InsertPane(ID_PANE_FILTER_CHECK, 0));
    QVERIFY(bar->AttachControl(new QCheckBox(bar.get()), ID_PANE_FILTER_CHECK, true));
    QVERIFY(bar->InsertPane(ID_PANE_FILTER_TEXT, 1));
    VERIFY_COVERED(*bar);
    // A wider pane moves the windows right of it.
    bar->SetPaneWidth(1, 300);
    VERIFY_COVERED(*bar);
    QCOMPARE(onMessage->geometry().left(), bar->GetItemRect(2).left() + kCxEdge);

    // Appending makes another pane the last one; give it the style under test.
    QVERIFY(bar->InsertPane(ID_PANE_FILTER_SPIN, bar->GetCount()));
    QVERIFY(bar->AttachControl(new QLabel(bar.get()), ID_PANE_FILTER_SPIN, true));
    PaneRecord record;
    QVERIFY(bar->ReadPane(bar->GetCount() - 1, record));
    record.nStyle = lastStyle;
    QVERIFY(bar->WritePane(bar->GetCount() - 1, record));
    VERIFY_COVERED(*bar);

    for (int width : {1200, 700, 420}) {
        bar->resize(width, bar->height() + 6);
        VERIFY_COVERED(*bar);
    }
}

void TestControlStatusBar::failedInsertChangesNothing()
{
    auto bar = MakeBar();
    auto *onInfo = new QLabel(bar.get());
    bar->AttachControl(onInfo, ID_PANE_FILEINFO, true);
    const QRect before = onInfo->geometry();
    QVERIFY(!bar->InsertPane(ID_PANE_FILEINFO, 0));
    QVERIFY(!bar->InsertPane(ID_PANE_FILTER_TEXT, bar->GetCount() + 1));
    QCOMPARE(bar->GetCount(), 5);
    QCOMPARE(bar->GetItemID(0), ID_SEPARATOR);
    QCOMPARE(onInfo->geometry(), before);
}

void TestControlStatusBar::textSurvivesUnderControl()
{
    auto bar = MakeBar();
    const int info = bar->CommandToIndex(ID_PANE_FILEINFO);
    bar->SetPaneText(info, QStringLiteral("4096 bytes"));
    bar->AttachControl(new QLabel(bar.get()), ID_PANE_FILEINFO, true);
    QVERIFY(bar->InsertPane(ID_PANE_FILTER_TEXT, 0));
    QCOMPARE(bar->CommandToIndex(ID_PANE_FILEINFO), info + 1);
    QCOMPARE(bar->GetPaneText(info + 1), QStringLiteral("4096 bytes"));
}

void TestControlStatusBar::disabledStyleDisablesControls()
{
    auto bar = MakeBar();
    auto *first = new QLabel(bar.get());
    auto *second = new QLabel(bar.get());
    bar->AttachControl(first, ID_PANE_FILEINFO, true);
    bar->AttachControl(second, ID_PANE_FILEINFO, true);
    const int info = bar->CommandToIndex(ID_PANE_FILEINFO);
    PaneRecord record;
    bar->ReadPane(info, record);
    record.nStyle |= SBPS_DISABLED;
    QVERIFY(bar->WritePane(info, record));
    QVERIFY(!first->isEnabled());
    QVERIFY(!second->isEnabled());
    // An insertion rewrites every pane; the disabled one stays disabled.
    bar->InsertPane(ID_PANE_FILTER_TEXT, 0);
    QVERIFY(!first->isEnabled());
    bar->EnablePaneControl(bar->CommandToIndex(ID_PANE_FILEINFO), true);
    QVERIFY(first->isEnabled() && second->isEnabled());
    QVERIFY(!bar->WritePane(bar->GetCount(), record));
}

void TestControlStatusBar::writePaneRepaintsAtOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("widthChange");
    QTest::addColumn<bool>("wholeBar"); // else the pane alone, or nothing for no change
    QTest::addRow("new text") << QStringLiteral("4097 bytes") << 0 << false;
    QTest::addRow("same record") << QStringLiteral("4096 bytes") << 0 << false;
    QTest::addRow("wider pane") << QStringLiteral("4096 bytes") << 40 << true;
}

// A view writes its file's size after every read: the pane shows it before
// the call returns, and only a change of the pane's shape repaints the rest.
void TestControlStatusBar::writePaneRepaintsAtOnce()
{
    QFETCH(QString, text);
    QFETCH(int, widthChange);
    QFETCH(bool, wholeBar);

    auto bar = MakeBar();
    const int info = bar->CommandToIndex(ID_PANE_FILEINFO);
    PaneRecord record;
    QVERIFY(bar->ReadPane(info, record));
    record.strText = QStringLiteral("4096 bytes");
    QVERIFY(bar->WritePane(info, record));
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    QCoreApplication::processEvents();

    struct PaintSpy : QObject
    {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    } spy;
    bar->installEventFilter(&spy);
    const QString before = record.strText;
    record.strText = text;
    record.cxText += widthChange;
    QVERIFY(bar->WritePane(info, record));
    bar->removeEventFilter(&spy);

    QCOMPARE(bar->GetPaneText(info), text);
    if (wholeBar)
        QCOMPARE(spy.painted.boundingRect(), bar->rect());
    else if (text != before)
        QVERIFY(bar->GetItemRect(info).contains(spy.painted.boundingRect()) && !spy.painted.isEmpty());
    else
        QVERIFY(spy.painted.isEmpty());
}

void TestControlStatusBar::destroyWithBar()
{
    // Windows of another parent, so that only the bar's flag can destroy them.
    QWidget elsewhere;
    QPointer<QLabel> owned = new QLabel(&elsewhere);
    QPointer<QLabel> kept = new QLabel(&elsewhere);
    QPointer<QLabel> gone = new QLabel(&elsewhere);
    {
        auto bar = MakeBar();
        bar->AttachControl(owned, ID_PANE_FILEINFO, true);
        bar->AttachControl(kept, ID_INDICATOR_CAPS, false);
        bar->AttachControl(gone, ID_INDICATOR_NUM, true);
        delete gone;
    }
    QVERIFY(!owned);
    QVERIFY(kept);
    QVERIFY(kept->isHidden());
}

void TestControlStatusBar::clicksReachOwner()
{
    CClickOwner owner;
    auto bar = MakeBar(&owner);
    QVERIFY(bar->InsertPane(ID_PANE_FILTER_CHECK, 0));
    auto *check = new QCheckBox(QStringLiteral("Filter :"), bar.get());
    CControlStatusBar::SetControlId(check, IDC_FILTER_CHECK);
    auto *anonymous = new QCheckBox(bar.get());
    bar->AttachControl(check, ID_PANE_FILTER_CHECK, true);
    bar->AttachControl(check, ID_PANE_FILTER_CHECK, true); // bound twice, reported once
    bar->AttachControl(anonymous, ID_PANE_FILEINFO, true);
    check->click();
    anonymous->click();
    QCOMPARE(owner.m_nClicks, 1);
}

void TestControlStatusBar::messagePane()
{
    auto bar = MakeBar();
    bar->SetIdleText(QStringLiteral(" "));
    QCOMPARE(bar->GetPaneText(0), QStringLiteral(" "));
    bar->InsertPane(ID_PANE_FILTER_TEXT, 0);
    bar->showMessage(QStringLiteral("기존 문서를 엽니다."));
    QCOMPARE(bar->GetPaneText(1), QStringLiteral("기존 문서를 엽니다."));
    QCOMPARE(bar->GetPaneText(0), QStringLiteral("EDIT"));
    bar->clearMessage();
    QCOMPARE(bar->GetPaneText(1), QStringLiteral(" "));
}

void TestControlStatusBar::accessibleText()
{
    auto bar = MakeBar();
    auto *check = new QCheckBox(QStringLiteral("Filter :"), bar.get());
    bar->InsertPane(ID_PANE_FILTER_CHECK, 0);
    bar->AttachControl(check, ID_PANE_FILTER_CHECK, true);
    const int info = bar->CommandToIndex(ID_PANE_FILEINFO);
    bar->SetPaneText(info, QStringLiteral("512 bytes"));
    const int caps = bar->CommandToIndex(ID_INDICATOR_CAPS);
    bar->SetPaneStyle(caps, SBPS_DISABLED);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar.get());
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::StatusBar);
    QCOMPARE(iface->childCount(), bar->GetCount());
    QCOMPARE(iface->child(0), QAccessible::queryAccessibleInterface(check));
    QAccessibleInterface *pane = iface->child(info);
    QCOMPARE(pane->role(), QAccessible::StaticText);
    QCOMPARE(pane->text(QAccessible::Name), QStringLiteral("512 bytes"));
    QCOMPARE(iface->indexOfChild(pane), info);
    QCOMPARE(pane->parent(), iface);
    QCOMPARE(iface->child(caps)->text(QAccessible::Name), QString()); // drawn blank
    QCOMPARE(iface->child(caps + 1)->text(QAccessible::Name), QStringLiteral("NUM"));

    bar->SetPaneText(info, QStringLiteral("1024 bytes"));
    QCOMPARE(pane->text(QAccessible::Name), QStringLiteral("1024 bytes"));
}

QTEST_MAIN(TestControlStatusBar)
#include "tst_controlstatusbar.moc"
