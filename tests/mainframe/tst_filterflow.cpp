// The line filter and the highlight rules end to end: the status bar's
// controls, the rules command, the main frame and real views following real
// files.
#include "framefixture.h"

#include "dialogs/dlghighlight.h"
#include "displaytext.h"
#include "modaldriver.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "tailview/filtermode.h"
#include "tailview/kavrixview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

class tst_FilterFlow : public QObject
{
    Q_OBJECT

private:
    // A fresh fixture for each test, made in init and dropped in cleanup, so no profile or frame
    // carries over from one test to the next.
    std::unique_ptr<CFrameFixture> m_fixture;

    CMainFrame *StartWith(const QStringList &paths)
    {
        // No tick of its own during a test: ticks are called when wanted.
        m_fixture->Store(QStringLiteral("SETUP"), QStringLiteral("INTERVAL"), 10000);
        // Start opens each path in a view and returns the frame; with two paths,
        // checkReloadsOnlyTheActiveView finds the last one active.
        return m_fixture->Start(paths).MainFrame();
    }

private slots:
    void init() { m_fixture = std::make_unique<CFrameFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void firstStartIsOff()
    {
        CMainFrame *frame = StartWith({});
        // With nothing stored the filter is off, empty, and at 0.
        QCOMPARE(frame->IsFilterChecked(), 0);
        QCOMPARE(frame->GetFilterText(), QString());
        QCOMPARE(frame->GetFilterCount(), 0);
        QCOMPARE(frame->FilterBarControls().m_pCountSpin->text(), QStringLiteral("0"));
    }

    void checkReloadsOnlyTheActiveView()
    {
        const QByteArray content = "a ERROR 1\nb ok\nc ERROR 2\n";
        const QString first = m_fixture->MakeFile(QStringLiteral("first.log"), content);
        const QString second = m_fixture->MakeFile(QStringLiteral("second.log"), content);
        CMainFrame *frame = StartWith({first, second});
        // The second file, opened last, is the active view; the first sits behind it.
        CKavrixView *active = ViewOf(frame, second);
        CKavrixView *other = ViewOf(frame, first);
        QCOMPARE(frame->GetActiveView(), active);

        QApplication::setActiveWindow(frame);
        QVERIFY(QTest::qWaitForWindowActive(frame));
        // Focus starts in the view, so the check below shows where the click leaves it.
        active->GetEditCtrl().setFocus();
        const FilterControls &filter = frame->FilterBarControls();
        filter.m_pFilterEdit->setText(QStringLiteral("ERROR"));
        QCOMPARE(DisplayText(active->GetEditCtrl()), content); // typing reloads nothing
        // Clicking the check turns the filter on and reloads the active view with only the lines
        // that contain ERROR.
        QTest::mouseClick(filter.m_pFilterCheck, Qt::LeftButton, {}, QPoint(5, filter.m_pFilterCheck->height() / 2));
        QCOMPARE(frame->IsFilterChecked(), 1);
        QCOMPARE(DisplayText(active->GetEditCtrl()), QByteArray("a ERROR 1\nc ERROR 2\n"));
        QCOMPARE(DisplayText(other->GetEditCtrl()), content);
        // The check state is written at once under the status bar's profile section.
        QCOMPARE(m_fixture->Stored(QStringLiteral("상태바"), QStringLiteral("Filter check")), 1);
        // After the click, focus sits in the filter text box.
        QCOMPARE(QApplication::focusWidget(), filter.m_pFilterEdit.data());

        // The other view applies the setting from its next read on. It is
        // covered by the maximised active one, so it holds the text back until
        // it comes forward.
        QVERIFY(Append(first, "d ok\ne ERROR 3\n"));
        // The tick reads the new lines, but the covered view keeps them pending instead of showing
        // them.
        other->OnTick();
        QVERIFY(other->GetEditCtrl().HasPendingText());
        QCOMPARE(DisplayText(other->GetEditCtrl()), content);
        // Bringing the first view forward shows the pending text. Only e ERROR 3 is added, since d
        // ok lacks ERROR, and the lines shown before stay unfiltered.
        frame->MdiArea()->setActiveSubWindow(frame->ChildFrames().constFirst());
        QTRY_COMPARE(DisplayText(other->GetEditCtrl()), content + "e ERROR 3\n");
        QVERIFY(!other->GetEditCtrl().HasPendingText());
        // The second file's view is made active again for the next step.
        frame->MdiArea()->setActiveSubWindow(frame->ChildFrames().constLast());
        QTRY_COMPARE(frame->GetActiveView(), active);

        // A new text and count take effect with the next data, without a reload.
        filter.m_pFilterEdit->setText(QStringLiteral("ok"));
        // Count 1 also keeps one line after each match.
        filter.m_pCountSpin->setValue(1);
        QCOMPARE(DisplayText(active->GetEditCtrl()), QByteArray("a ERROR 1\nc ERROR 2\n"));
        QVERIFY(Append(second, "x ERROR\ny ok\nz after\nw no\n"));
        active->OnTick();
        // Trace with text ok: x ERROR is dropped, y ok matches, z after is kept as the one
        // following line, and w no is dropped.
        QCOMPARE(DisplayText(active->GetEditCtrl()), QByteArray("a ERROR 1\nc ERROR 2\ny ok\nz after\n"));

        // Switching off reloads the whole tail again.
        QTest::mouseClick(filter.m_pFilterCheck, Qt::LeftButton, {}, QPoint(5, filter.m_pFilterCheck->height() / 2));
        // Unchecking reloads the whole file, appended lines included.
        QCOMPARE(DisplayText(active->GetEditCtrl()), content + "x ERROR\ny ok\nz after\nw no\n");
        QCOMPARE(m_fixture->Stored(QStringLiteral("상태바"), QStringLiteral("Filter check")), 0);
    }

    void stateSurvivesRestart()
    {
        CMainFrame *frame = StartWith({});
        const FilterControls &filter = frame->FilterBarControls();
        // click toggles the check as a user would, so the change is stored like the others.
        filter.m_pFilterCheck->click();
        filter.m_pFilterEdit->setText(QStringLiteral("경고 WARN"));
        filter.m_pCountSpin->setValue(4);
        // Closed from the window manager.
        m_fixture->Quit();

        // A new start reads the profile the first frame left behind.
        frame = StartWith({});
        QCOMPARE(frame->IsFilterChecked(), 1);
        QCOMPARE(frame->GetFilterText(), QStringLiteral("경고 WARN"));
        QCOMPARE(frame->GetFilterCount(), 4);
        QCOMPARE(frame->FilterBarControls().m_pCountSpin->text(), QStringLiteral("4"));
    }

    void koreanFilterKeepsKoreanLines()
    {
        // "오류 1", "정상", "오류 2" in CP949.
        const QByteArray ok = "\xc1\xa4\xbb\xf3";
        const QByteArray error = "\xbf\xc0\xb7\xf9";
        // The file is CP949 while the filter text is a QString; both matching lines must still be
        // kept, and they are shown as UTF-8.
        const QString path = m_fixture->MakeFile(QStringLiteral("korean.log"),
                                                 error + " 1\n" + ok + "\n" + error + " 2\n");
        CMainFrame *frame = StartWith({path});
        frame->FilterBarControls().m_pFilterEdit->setText(QStringLiteral("오류"));
        frame->FilterBarControls().m_pFilterCheck->click();
        CKavrixView *view = ViewOf(frame, path);
        QCOMPARE(QString::fromUtf8(DisplayText(view->GetEditCtrl())), QStringLiteral("오류 1\n오류 2\n"));
        // Highlighted in both lines ("오류 1\n" is 9 bytes of UTF-8), the numbers not.
        const CScintillaWnd &edit = view->GetEditCtrl();
        // A byte position counts as marked when the container indicator has a nonzero value there.
        const auto marked = [&edit](long pos) {
            return edit.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                      static_cast<unsigned long>(QsciScintillaBase::INDIC_CONTAINER), pos) != 0;
        };
        QVERIFY(marked(0));
        QVERIFY(marked(9));
        // Position 7 is the digit: the two-character match fills bytes 0 to 5 of UTF-8, and the
        // space is at 6.
        QVERIFY(!marked(7));
    }

    void modeFromTheMenuReloadsTheActiveView()
    {
        const QByteArray content = "a ERROR 1\nb ok\nc error 2\n";
        const QString path = m_fixture->MakeFile(QStringLiteral("modes.log"), content);
        CMainFrame *frame = StartWith({path});
        CKavrixView *view = ViewOf(frame, path);
        const FilterControls &filter = frame->FilterBarControls();
        QCOMPARE(frame->GetFilterMode(), 0);
        // (?i) only matters in an expression mode; in mode 0 the text is looked for as it stands.
        filter.m_pFilterEdit->setText(QStringLiteral("(?i)error \\d"));
        filter.m_pFilterCheck->click();
        QCOMPARE(DisplayText(view->GetEditCtrl()), QByteArray()); // contained as bytes nowhere

        // The modes sit in the text box's context menu.
        const auto choose = [&](int mode) {
            QMenu menu;
            FilterBar::AddModeActions(filter, &menu, [frame](int m) { frame->SetFilterMode(m); });
            auto *action = menu.findChild<QAction *>(QStringLiteral("filterMode%1").arg(mode));
            QVERIFY(action);
            QVERIFY(!action->isChecked());
            action->trigger();
        };
        choose(1);
        QCOMPARE(frame->GetFilterMode(), 1);
        QCOMPARE(DisplayText(view->GetEditCtrl()), QByteArray("a ERROR 1\nc error 2\n"));
        // The mode is stored as soon as it changes.
        QCOMPARE(m_fixture->Stored(QStringLiteral("상태바"), QStringLiteral("Filter mode")), 1);

        // An expression that does not compile shows as such and keeps every line.
        const QColor normalBase = filter.m_pFilterEdit->palette().color(QPalette::Base);
        filter.m_pFilterEdit->setText(QStringLiteral("(error"));
        // An expression that fails to compile moves the box's base colour away from normal and
        // puts the reason into its tool tip.
        QVERIFY(filter.m_pFilterEdit->palette().color(QPalette::Base) != normalBase);
        QVERIFY(filter.m_pFilterEdit->toolTip().contains(CLineFilter::ExpressionError(QStringLiteral("(error")).strReason));
        // OnReloadRequest reloads the view; with no valid expression, every line stays.
        QVERIFY(view->OnReloadRequest());
        QCOMPARE(DisplayText(view->GetEditCtrl()), content);

        filter.m_pFilterEdit->setText(QStringLiteral("ERROR"));
        QCOMPARE(filter.m_pFilterEdit->palette().color(QPalette::Base), normalBase);
        choose(2);
        // Mode 2 keeps the lines without ERROR; c error 2 stays because the match is case
        // sensitive.
        QCOMPARE(DisplayText(view->GetEditCtrl()), QByteArray("b ok\nc error 2\n"));
        // Not a reason to turn the box red in the other modes.
        filter.m_pFilterEdit->setText(QStringLiteral("(error"));
        QCOMPARE(filter.m_pFilterEdit->palette().color(QPalette::Base), normalBase);

        m_fixture->Quit();
        frame = StartWith({});
        // Mode 2 comes back after a restart.
        QCOMPARE(frame->GetFilterMode(), 2);
    }

    void expressionErrorInKoreanWithItsPlace_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("place");
        // Each row pairs an expression with the place the tip must end with. Places count
        // characters, not bytes, so the parenthesis after two Hangul syllables is the third, and
        // in x{2,1} the closing brace is the sixth.
        QTest::addRow("open group") << QStringLiteral("(error") << QStringLiteral("(식의 끝)");
        QTest::addRow("closing parenthesis alone") << QStringLiteral("a)b") << QStringLiteral("(2번째 글자)");
        QTest::addRow("after Korean text") << QStringLiteral("오류)") << QStringLiteral("(3번째 글자)");
        QTest::addRow("quantifier out of order") << QStringLiteral("x{2,1}") << QStringLiteral("(6번째 글자)");
    }
    void expressionErrorInKoreanWithItsPlace()
    {
        QFETCH(QString, expression);
        QFETCH(QString, place);
        CMainFrame *frame = StartWith({});
        const FilterControls &filter = frame->FilterBarControls();
        // The mode is set directly, so the tip comes from compiling the typed text.
        frame->SetFilterMode(int(FilterMode::Regex));
        filter.m_pFilterEdit->setText(expression);
        const QString tip = filter.m_pFilterEdit->toolTip();
        // QVERIFY2 prints the whole tip when a check fails.
        QVERIFY2(tip.startsWith(QStringLiteral("잘못된 정규식: ")), qPrintable(tip));
        QVERIFY2(tip.endsWith(place), qPrintable(tip));
        // Qt's reason in Korean too: no Latin word in the whole tip.
        QVERIFY2(!tip.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))), qPrintable(tip));
        // So are Qt's own texts elsewhere (the text box's context menu, dialog buttons).
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("취소"));
    }

    void modeListAndMenuAgree()
    {
        const QString path = m_fixture->MakeFile(QStringLiteral("list.log"), "a ERROR 1\nb ok\nc error 2\n");
        CMainFrame *frame = StartWith({path});
        CKavrixView *view = ViewOf(frame, path);
        const FilterControls &filter = frame->FilterBarControls();
        QComboBox *list = filter.m_pModeCombo;
        QVERIFY(list);
        QVERIFY(list->isVisible());
        // The list has an accessible name and takes Tab focus, so it can be reached and read
        // without a mouse.
        QVERIFY(!list->accessibleName().isEmpty());
        QVERIFY(list->focusPolicy() & Qt::TabFocus);
        QCOMPARE(list->currentText(), FilterBar::ModeName(0));
        filter.m_pFilterEdit->setText(QStringLiteral("ERROR"));
        filter.m_pFilterCheck->click();
        // Mode 0 with ERROR keeps only the line holding it in capitals.
        QCOMPARE(DisplayText(view->GetEditCtrl()), QByteArray("a ERROR 1\n"));

        // Chosen from the keyboard: the active display reloads at once and
        // the text box's menu shows the same mode.
        list->setFocus();
        // End picks the last entry, mode 2, and the active view reloads at once.
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(frame->GetFilterMode(), 2);
        QCOMPARE(DisplayText(view->GetEditCtrl()), QByteArray("b ok\nc error 2\n"));
        QMenu menu;
        FilterBar::AddModeActions(filter, &menu, [frame](int m) { frame->SetFilterMode(m); });
        // The menu's mode 2 action is checked to match the list.
        QVERIFY(menu.findChild<QAction *>(QStringLiteral("filterMode2"))->isChecked());

        // Chosen from the menu: the list follows.
        menu.findChild<QAction *>(QStringLiteral("filterMode1"))->trigger();
        // Triggering mode 1 from the menu moves the list along and reloads the view; a ERROR 1 is
        // the only line that matches ERROR as an expression.
        QCOMPARE(list->currentText(), FilterBar::ModeName(1));
        QCOMPARE(DisplayText(view->GetEditCtrl()), QByteArray("a ERROR 1\n"));

        m_fixture->Quit();
        frame = StartWith({});
        // After a restart the list shows the stored mode.
        QCOMPARE(frame->FilterBarControls().m_pModeCombo->currentText(), FilterBar::ModeName(1));
    }

    void highlightRulesReachEveryDisplay()
    {
        const QString first = m_fixture->MakeFile(QStringLiteral("one.log"), "a ERROR\nb ok\n");
        const QString second = m_fixture->MakeFile(QStringLiteral("two.log"), "ok\nERROR\n");
        CMainFrame *frame = StartWith({first, second});
        // marked tests the line's marker mask for the first rule marker's bit.
        const auto marked = [](CKavrixView *view, int line) {
            return view->GetEditCtrl().SendScintilla(QsciScintillaBase::SCI_MARKERGET,
                                                     static_cast<unsigned long>(line))
                   & (1L << CScintillaWnd::kFirstRuleMarker);
        };
        QVERIFY(!marked(ViewOf(frame, first), 0));
        // One text rule for ERROR, aimed at whole lines, reaches both open views at once.
        frame->SetHighlightRules({{CHighlightRule::Kind::Text, true, CHighlightRule::Target::Line, 0xFF0000,
                                   QStringLiteral("ERROR")}});
        QVERIFY(marked(ViewOf(frame, first), 0));
        QVERIFY(!marked(ViewOf(frame, first), 1));
        QVERIFY(marked(ViewOf(frame, second), 1));

        // Stored, and in force from the start.
        m_fixture->Quit();
        frame = StartWith({second});
        // The rules come back from the profile and mark the view from the start.
        QVERIFY(frame->GetHighlightRules());
        QVERIFY(marked(ViewOf(frame, second), 1));
        frame->SetHighlightRules({});
        // An empty list removes the marks.
        QVERIFY(!marked(ViewOf(frame, second), 1));
    }

    void rulesDialogFromItsCommands()
    {
        const QString first = m_fixture->MakeFile(QStringLiteral("one.log"), "a ERROR\nb ok\n");
        const QString second = m_fixture->MakeFile(QStringLiteral("two.log"), "ok\nERROR\n");
        CMainFrame *frame = StartWith({first, second});
        const auto marked = [frame](const QString &path, int line) {
            return bool(ViewOf(frame, path)->GetEditCtrl().SendScintilla(QsciScintillaBase::SCI_MARKERGET,
                                                                        static_cast<unsigned long>(line))
                        & (1L << CScintillaWnd::kFirstRuleMarker));
        };
        // Types pattern into the dialog's current rule, or a new one, and confirms.
        const auto answer = [](CModalDriver &driver, bool add, const QString &pattern, int *rulesShown) {
            driver.When<CDlgHighlight>([=](CDlgHighlight *dlg) {
                *rulesShown = qobject_cast<QListWidget *>(dlg->GetDlgItem(CDlgHighlight::IDC_RULE_LIST))->count();
                if (add)
                    qobject_cast<QPushButton *>(dlg->GetDlgItem(CDlgHighlight::IDC_ADD))->click();
                auto *edit = qobject_cast<QLineEdit *>(dlg->GetDlgItem(CDlgHighlight::IDC_PATTERN));
                edit->selectAll();
                QTest::keyClicks(edit, pattern);
                qobject_cast<QPushButton *>(dlg->GetDlgItem(CDlgHighlight::IDOK))->click();
            });
        };

        // The File menu's item.
        QAction *item = nullptr;
        // Every menu in the menu bar is searched for the action whose data is the rules command
        // id.
        for (QAction *title : frame->menuBar()->actions()) {
            for (QAction *action : title->menu()->actions()) {
                if (action->data().toUInt() == ID_HIGHLIGHT_RULES)
                    item = action;
            }
        }
        QVERIFY(item);
        int shown = -1;
        {
            CModalDriver driver;
            answer(driver, true, QStringLiteral("ERROR"), &shown);
            item->trigger();
            QCOMPARE(driver.Pending(), 0);
        }
        // The first dialog showed no rules, so the ERROR rule was a new one.
        QCOMPARE(shown, 0);
        QVERIFY(marked(first, 0) && !marked(first, 1));
        QVERIFY(!marked(second, 0) && marked(second, 1));
        // The rule is stored as Rule1 in the HIGHLIGHT section, and its text ends in ;ERROR.
        QVERIFY(CProfile(m_fixture->IniPath())
                    .GetProfileString(QStringLiteral("HIGHLIGHT"), QStringLiteral("Rule1"), QString())
                    .endsWith(u";ERROR"));

        // The toolbar button opens the stored rules; the edit recolours both displays.
        QToolBar *bar = frame->FavoritesBar();
        // The same command's action sits on the favourites toolbar, and its button opens the
        // dialog on the stored rule.
        auto *button = bar->widgetForAction(frame->CommandAction(ID_HIGHLIGHT_RULES));
        QVERIFY(button && button->isVisible());
        {
            CModalDriver driver;
            answer(driver, false, QStringLiteral("ok"), &shown);
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(driver.Pending(), 0);
        }
        // One stored rule was shown and its pattern replaced by ok, so the marks move to the ok
        // lines.
        QCOMPARE(shown, 1);
        QVERIFY(!marked(first, 0) && marked(first, 1));
        QVERIFY(marked(second, 0) && !marked(second, 1));
    }
};

QTEST_MAIN(tst_FilterFlow)
#include "tst_filterflow.moc"
