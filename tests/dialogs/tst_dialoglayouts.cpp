#include "dialogs/dlgfind.h"
#include "dialogs/dlghighlight.h"
#include "dialogs/dlgsetup.h"
#include "favorites/dlgfavorite.h"
#include "favorites/dlgfavoritelist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

using DialogFactory = std::function<std::unique_ptr<QDialog>()>;
Q_DECLARE_METATYPE(DialogFactory)

// The dialogs laid out at the dialog font and at a larger one: every text is
// shown whole and Tab walks the controls in the order the user expects.
class TestDialogLayouts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void textsWholeAndTabOrder_data();
    void textsWholeAndTabOrder();
};

void TestDialogLayouts::textsWholeAndTabOrder_data()
{
    QTest::addColumn<DialogFactory>("make");
    QTest::addColumn<int>("points");
    QTest::addColumn<QStringList>("tabOrder");
    QTest::addColumn<QString>("defaultButton"); // empty: none

    const DialogFactory setup = [] { return std::make_unique<CDlgSetup>(); };
    const QStringList setupOrder{"okButton",       "cancelButton",     "refreshPeriodEdit",   "readBufferSizeEdit",
                                 "fontCombo",      "fontPointsEdit",   "msgOnWrapCheck",      "wordWrapCheck",
                                 "encodingCombo",  "maxLinesEdit",     "keepRotatedCheck",    "restoreSessionCheck",
                                 "blinkOnFilterCheck"};
    const DialogFactory find = [] {
        auto dlg = std::make_unique<CDlgFind>();
        dlg->m_strFindWhat = QStringLiteral("오류");
        return dlg;
    };
    const QStringList findOrder{"findText", "findButton"};
    // With a rule selected, so that its fields and buttons take the focus.
    const DialogFactory highlight = [] {
        auto dlg = std::make_unique<CDlgHighlight>();
        CHighlightRule rule;
        rule.strPattern = QStringLiteral("ERROR");
        dlg->m_rules = {rule, rule};
        return dlg;
    };
    const DialogFactory favorite = [] {
        auto dlg = std::make_unique<CDlgFavorite>();
        dlg->m_path = CBytePath::FromText(QStringLiteral("/var/log/서버/app.log"));
        return dlg;
    };
    const QStringList favoriteOrder{"nameEdit", "addButton", "cancelButton", "pathEdit"};
    // The drop-down list: no texts of its own beside the favourites' names,
    // and no default button (Enter opens from whichever control has the focus).
    const DialogFactory favoriteList = [] {
        const FavoriteMap favorites{{QStringLiteral("서버 로그"), CBytePath::FromBytes("/var/log/a.log")},
                                    {QStringLiteral("web"), CBytePath::FromBytes("/var/log/web.log")}};
        return std::make_unique<CDlgFavoriteList>(favorites, nullptr, nullptr, nullptr);
    };
    const QStringList favoriteListOrder{"favoriteList", "openButton", "deleteButton"};
    const QStringList highlightOrder{"ruleList",  "addButton",   "removeButton", "upButton",   "downButton",
                                     "startingButton", "patternEdit", "kindCombo", "caseCheck", "targetCombo",
                                     "colourButton", "previewEdit", "okButton",  "cancelButton"};
    for (int points : {DialogFont().pointSize(), 14}) {
        QTest::addRow("settings %dpt", points) << setup << points << setupOrder << "okButton";
        QTest::addRow("find %dpt", points) << find << points << findOrder << "findButton";
        QTest::addRow("highlight %dpt", points) << highlight << points << highlightOrder << "okButton";
        QTest::addRow("favourite %dpt", points) << favorite << points << favoriteOrder << "addButton";
        QTest::addRow("favourite list %dpt", points) << favoriteList << points << favoriteListOrder << "";
    }
}

void TestDialogLayouts::textsWholeAndTabOrder()
{
    QFETCH(DialogFactory, make);
    QFETCH(int, points);
    QFETCH(QStringList, tabOrder);
    QFETCH(QString, defaultButton);

    const std::unique_ptr<QDialog> dlg = make();
    QFont font = dlg->font();
    font.setPointSize(points);
    dlg->setFont(font);
    dlg->show();
    // The favourites list comes up without taking the activation; a click
    // into it would give it.
    if (dlg->testAttribute(Qt::WA_ShowWithoutActivating)) {
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        QApplication::setActiveWindow(dlg.get());
    }
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));

    // Each text has at least the room it asks for.
    auto fits = [](const QWidget *w) { return w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height(); };
    int texts = 0;
    for (const QLabel *label : dlg->findChildren<QLabel *>()) {
        QVERIFY2(fits(label), qPrintable(label->text()));
        texts += !label->text().isEmpty();
    }
    for (const QAbstractButton *button : dlg->findChildren<QAbstractButton *>()) {
        QVERIFY2(fits(button), qPrintable(button->text()));
        texts += !button->text().isEmpty();
    }
    for (const QGroupBox *group : dlg->findChildren<QGroupBox *>())
        QVERIFY2(fits(group), qPrintable(group->title()));
    QVERIFY(texts > 0 || defaultButton.isEmpty());
    // Nothing lies outside the dialog.
    for (const QWidget *w : dlg->findChildren<QWidget *>())
        if (w->isVisible())
            QVERIFY2(dlg->rect().contains(QRect(w->mapTo(dlg.get(), QPoint(0, 0)), w->size())),
                     qPrintable(w->objectName()));

    // Return presses the default button, whichever control has the focus.
    QStringList defaults;
    for (const QPushButton *button : dlg->findChildren<QPushButton *>())
        if (button->isDefault())
            defaults << button->objectName();
    QCOMPARE(defaults, defaultButton.isEmpty() ? QStringList() : QStringList{defaultButton});

    // Tab from the first stop runs through all of them and back to the first.
    auto *first = dlg->findChild<QWidget *>(tabOrder.first());
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);
    QStringList order;
    for (qsizetype i = 0; i < tabOrder.size(); ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, tabOrder);
    QCOMPARE(QApplication::focusWidget(), first);
}

QTEST_MAIN(TestDialogLayouts)
#include "tst_dialoglayouts.moc"
