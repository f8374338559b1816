/*
 * Tests the filter controls that FilterBar::Create puts on the status bar: a check box, a text
 * box, a count spin box and a mode list, each attached to a pane inserted in front of the message
 * pane. Window stands in for the frame, with a CControlStatusBar carrying the frame's indicator
 * panes and window-wide Ctrl+C/X/V/Z actions. SendKey delivers a key the way Qt does, so those
 * actions get their chance. The tests cover pane order and widths, round trips of the filter state
 * through a profile file, the report shown when a pane cannot be inserted, and how the text and
 * spin boxes handle keys, mouse and wheel.
 */
#include "mainframe/controlstatusbar.h"
#include "mainframe/filterbar.h"
#include "platform/profile.h"
#include "platform/settings.h"
#include "res/resource.h"
#include "modaldriver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMainWindow>
#include <QMessageBox>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QLineEdit>
#include <QtTest>

namespace {

// A window with the frame's status bar panes and an application shortcut on
// every clipboard key, as the frame's accelerators have.
struct Window
{
    QMainWindow window;
    // The window owns the bar through parenting, and setStatusBar installs it.
    CControlStatusBar *bar = new CControlStatusBar(&window);
    FilterControls controls;
    QList<QAction *> accelerators;

    Window()
    {
        window.setStatusBar(bar);
        bar->SetIndicators({ID_SEPARATOR, ID_PANE_FILEINFO, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL});
        // As the frame has it: the message pane gives way first.
        bar->SetPaneMinWidth(0, 0);
        window.resize(900, 300);
        // Each action is added to the window. With QAction's default window-wide shortcut context,
        // a clipboard key reaches it unless the focused widget claims the key first.
        for (QKeySequence key : {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_X),
                                 QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_Z)}) {
            auto *action = new QAction(&window);
            action->setShortcut(key);
            window.addAction(action);
            accelerators.append(action);
        }
    }
    // Sums how often the spies saw their actions trigger; clipboardKeysActOncePerPress expects 0.
    int AcceleratorHits(QList<QSignalSpy *> &spies) const
    {
        int hits = 0;
        for (QSignalSpy *spy : spies)
            hits += int(spy->count());
        return hits;
    }
};

void SendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    // Shortcuts get their chance first, as with a real key.
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, text, autoRepeat);
    // Only the window's own actions are searched. A matching action ends delivery, so the widget
    // never gets the press; a widget that accepts the override gets the press and no action runs.
    if (!QApplication::sendEvent(target, &override) || !override.isAccepted()) {
        // Key and modifiers combine into one sequence, so Ctrl+C here equals the actions' Qt::CTRL
        // | Qt::Key_C.
        QKeySequence sequence(key | int(modifiers));
        for (QAction *action : target->window()->actions())
            if (action->shortcut() == sequence) {
                action->trigger();
                return;
            }
    }
    QApplication::sendEvent(target, &press);
}

} // namespace

class tst_FilterBar : public QObject
{
    Q_OBJECT

private slots:
    // Keeps the profile and settings away from the user's own locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void storedCount_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("position");
        QTest::addRow("in range") << 7 << 7;
        QTest::addRow("above") << 25 << 20;
        QTest::addRow("negative") << -3 << 0;
        QTest::addRow("high word ignored") << 0x10005 << 5;
        QTest::addRow("low word negative") << 0xFFFF << 0;
        QTest::addRow("low word large") << 0x7FFF << 20;
    }
    void storedCount()
    {
        QFETCH(int, stored);
        QFETCH(int, position);
        // The static conversion is checked first; then the same value goes through a profile file
        // and the controls.
        QCOMPARE(CFilterSettings::CountFromStored(stored), position);

        // The same through the profile and the controls.
        QTemporaryDir dir;
        CProfile profile(dir.filePath(QStringLiteral("p.ini")));
        // The value is stored raw under the key the settings read, so Show must apply the same
        // conversion.
        profile.WriteProfileInt(QStringLiteral("상태바"), QStringLiteral("Filter content count"), stored);
        Window w;
        FilterBar::Create(w.controls, *w.bar);
        FilterBar::Show(w.controls, CSettings(&profile).Filter());
        QCOMPARE(FilterBar::Count(w.controls), position);
        // The spin box shows the converted count, not the stored value.
        QCOMPARE(w.controls.m_pCountSpin->text(), QString::number(position));
    }

    void panesInOrderWithControlsOnThem()
    {
        Window w;
        FilterBar::Create(w.controls, *w.bar);
        w.window.show();
        // Create inserts the four filter panes in front of the frame's five, so the message pane
        // moves to index 4.
        const QList<unsigned> ids = {ID_PANE_FILTER_CHECK, ID_PANE_FILTER_TEXT, ID_PANE_FILTER_COUNT,
                                     ID_PANE_FILTER_MODE,  ID_SEPARATOR,        ID_PANE_FILEINFO,
                                     ID_INDICATOR_CAPS,    ID_INDICATOR_NUM,    ID_INDICATOR_SCRL};
        QCOMPARE(w.bar->GetCount(), int(ids.size()));
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(w.bar->GetItemID(i), ids[i]);
        const QList<QWidget *> controls = {w.controls.m_pFilterCheck, w.controls.m_pFilterEdit,
                                           w.controls.m_pCountSpin, w.controls.m_pModeCombo};
        // 50 pixels, or as wide as the label needs; 300; as wide as the count
        // and its arrows, or the longest mode, need.
        QTRY_COMPARE(controls[1]->width(), 300);
        // The check box is at least 50 wide and never narrower than its size hint; the count and
        // mode boxes need only their size hints.
        QVERIFY(controls[0]->width() >= 50 && controls[0]->width() >= controls[0]->sizeHint().width());
        for (int i = 2; i < 4; ++i)
            QVERIFY(controls[i]->width() >= controls[i]->sizeHint().width());
        int right = 0;
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(w.bar->PaneWidget(i), controls[i]);
            QVERIFY(controls[i]->isVisible());
            // Each control starts at or after one past the previous control's right edge, so no
            // two overlap.
            QVERIFY(controls[i]->x() >= right);
            right = controls[i]->geometry().right() + 1;
            // The pane's own text stays, unseen, under its control.
            QVERIFY(!w.bar->GetPaneText(i).isEmpty());
        }
        // The message pane still stretches behind the filter panes.
        QVERIFY(w.bar->GetPaneStyle(4) & SBPS_STRETCH);
        // The message pane's left edge lies past the last control, the mode list.
        QVERIFY(w.bar->GetItemRect(4).left() >= right);
    }

    void firstStartAndRoundTrip()
    {
        // A fresh directory means an empty profile, which is the first-start case.
        QTemporaryDir dir;
        CProfile profile(dir.filePath(QStringLiteral("p.ini")));
        {
            Window w;
            FilterBar::Create(w.controls, *w.bar);
            CSettings settings(&profile);
            FilterBar::Show(w.controls, settings.Filter());
            // With nothing stored the filter starts off, empty, and with count 0.
            QCOMPARE(FilterBar::IsChecked(w.controls), 0);
            QCOMPARE(FilterBar::Text(w.controls), QString());
            QCOMPARE(w.controls.m_pCountSpin->text(), QStringLiteral("0"));

            w.controls.m_pFilterCheck->setChecked(true);
            w.controls.m_pFilterEdit->setText(QStringLiteral("오류 ERROR"));
            w.controls.m_pCountSpin->setValue(3);
            // State gathers the three controls into the settings, and Save writes them to p.ini.
            settings.SetFilter(FilterBar::State(w.controls));
            QVERIFY(settings.Save());
        }
        // A second CProfile on the same file, opened after the first window and settings are gone,
        // reads back what Save wrote.
        CProfile again(dir.filePath(QStringLiteral("p.ini")));
        Window w;
        FilterBar::Create(w.controls, *w.bar);
        FilterBar::Show(w.controls, CSettings(&again).Filter());
        QCOMPARE(FilterBar::IsChecked(w.controls), 1);
        QCOMPARE(FilterBar::Text(w.controls), QStringLiteral("오류 ERROR"));
        QCOMPARE(FilterBar::Count(w.controls), 3);
    }

    void paneThatCannotBeAddedIsReported()
    {
        Window w;
        // A pane with the text box's id is there already.
        QVERIFY(w.bar->InsertPane(ID_PANE_FILTER_TEXT, 0));
        QString shown;
        // The driver answers the message box Create raises: it records the box's text and accepts
        // it, so Create carries on.
        CModalDriver driver;
        driver.When<QMessageBox>([&shown](QMessageBox *box) {
            shown = box->text();
            box->accept();
        });
        FilterBar::Create(w.controls, *w.bar);
        QCOMPARE(driver.Pending(), 0);
        QCOMPARE(shown, QStringLiteral("Pane index out of range\nor pane with same ID already exists in the status bar"));
        // The others still got their panes.
        QVERIFY(w.bar->CommandToIndex(ID_PANE_FILTER_CHECK) >= 0);
        QVERIFY(w.bar->CommandToIndex(ID_PANE_FILTER_COUNT) >= 0);
        QVERIFY(w.bar->CommandToIndex(ID_PANE_FILTER_MODE) >= 0);
        // Five frame panes plus four filter panes: the one inserted by the test and the three
        // Create added.
        QCOMPARE(w.bar->GetCount(), 5 + 4);
        // The text box without a pane is out of sight, and still holds what
        // is kept of the filter.
        w.window.show();
        // With no pane to hold it the text box is not shown, yet Text still reads it.
        QVERIFY(!w.controls.m_pFilterEdit->isVisible());
        w.controls.m_pFilterEdit->setText(QStringLiteral("ERROR"));
        QCOMPARE(FilterBar::Text(w.controls), QStringLiteral("ERROR"));
    }

    void clipboardKeysActOncePerPress()
    {
        Window w;
        FilterBar::Create(w.controls, *w.bar);
        w.window.show();
        QList<QSignalSpy *> spies;
        // One spy per accelerator; all four must stay at 0 while the filter box has focus. The
        // spies are freed at the end.
        for (QAction *action : w.accelerators)
            spies.append(new QSignalSpy(action, &QAction::triggered));
        CPaneEdit *edit = w.controls.m_pFilterEdit;
        edit->setFocus();

        QApplication::clipboard()->setText(QStringLiteral("before"));
        edit->setText(QStringLiteral("abc"));
        edit->selectAll();
        SendKey(edit, Qt::Key_C, Qt::ControlModifier, true); // a repeat: nothing
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        // A first press copies the selection; the box handles Ctrl+C itself.
        SendKey(edit, Qt::Key_C, Qt::ControlModifier, false);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));

        edit->setCursorPosition(3);
        // One paste and two repeats add a single abc, because held keys do not paste again.
        SendKey(edit, Qt::Key_V, Qt::ControlModifier, false);
        SendKey(edit, Qt::Key_V, Qt::ControlModifier, true);
        SendKey(edit, Qt::Key_V, Qt::ControlModifier, true);
        QCOMPARE(edit->text(), QStringLiteral("abcabc"));

        // Undo removes the paste and leaves the text as it was set.
        SendKey(edit, Qt::Key_Z, Qt::ControlModifier, false);
        QCOMPARE(edit->text(), QStringLiteral("abc"));

        edit->selectAll();
        SendKey(edit, Qt::Key_X, Qt::ControlModifier, false);
        QCOMPARE(edit->text(), QString());
        // None of the four window actions fired, so the box accepted the override for every
        // clipboard key.
        QCOMPARE(w.AcceleratorHits(spies), 0);
        qDeleteAll(spies);
    }

    void typingStopsAtRightEdge()
    {
        Window w;
        FilterBar::Create(w.controls, *w.bar);
        w.window.show();
        CPaneEdit *edit = w.controls.m_pFilterEdit;
        edit->setFocus();
        // 200 presses of W, a wide letter, run well past the box's width.
        for (int i = 0; i < 200; ++i)
            QTest::keyClick(edit, Qt::Key_W, Qt::NoModifier);
        // Some letters went in but not all: the box stopped taking them at its right edge.
        QVERIFY(edit->text().size() > 5);
        QVERIFY(edit->text().size() < 200);
        // FitsWidth draws the line: the text held fits, and one more W would not.
        QVERIFY(edit->FitsWidth(edit->text()));
        QVERIFY(!edit->FitsWidth(edit->text() + QLatin1Char('W')));
    }

    void spinStopsAtEndsAndCountTakesNoTyping()
    {
        Window w;
        FilterBar::Create(w.controls, *w.bar);
        w.window.show();
        CPaneSpin *count = w.controls.m_pCountSpin;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The arrows, one above the other at the right end.
        const QPoint up(count->width() - 4, count->height() / 4);
        const QPoint down(count->width() - 4, count->height() * 3 / 4);

        // Down at 0 stays at 0; 25 ups stop at 20, the top of the range.
        QTest::mouseClick(count, Qt::LeftButton, {}, down);
        QCOMPARE(FilterBar::Count(w.controls), 0);
        for (int i = 0; i < 25; ++i)
            QTest::mouseClick(count, Qt::LeftButton, {}, up);
        QCOMPARE(FilterBar::Count(w.controls), 20);
        QCOMPARE(count->text(), QStringLiteral("20"));
        QTest::mouseClick(count, Qt::LeftButton, {}, down);
        // One step down from the top gives 19, which must survive the keys and the wheel below.
        QCOMPARE(count->text(), QStringLiteral("19"));

        count->setFocus();
        // A digit, arrow keys, PageUp and Backspace all leave the count as it is.
        QTest::keyClick(count, Qt::Key_5);
        QTest::keyClick(count, Qt::Key_Up);
        QTest::keyClick(count, Qt::Key_Down);
        QTest::keyClick(count, Qt::Key_PageUp);
        QTest::keyClick(count, Qt::Key_Backspace);
        // An angle delta of 120 is one notch of a standard wheel, turned upward over the box.
        QWheelEvent wheel(QPointF(5, 5), count->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(count, &wheel);
        QCOMPARE(count->text(), QStringLiteral("19"));
        QCOMPARE(FilterBar::Count(w.controls), 19);
        // The whole highest count fits its box.
        count->setValue(20);
        const QLineEdit *box = count->findChild<QLineEdit *>();
        // The widest value, 20, must fit the inner line edit's contents width so that no digit is
        // hidden.
        QVERIFY(box->fontMetrics().horizontalAdvance(QStringLiteral("20")) <= box->contentsRect().width());
    }
};

QTEST_MAIN(tst_FilterBar)
#include "tst_filterbar.moc"
