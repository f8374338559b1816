/*
 * Tests CDlgHighlight shown without a modal loop: m_rules is set, the dialog is shown, and its
 * controls are worked through GetDlgItem. After each step the test checks m_rules, the list and
 * the preview, so every edit has to reach the rule set at once. m_pickColour is replaced by a
 * lambda that returns a fixed colour, so the colour button finishes without opening a picker. Item
 * casts the control for an ID to the expected widget type, and Click presses a push button by ID.
 */
#include "dialogs/dlghighlight.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

template <typename T> T *Item(const CDlgHighlight &dlg, int id)
{
    // qobject_cast yields null when the control for id is not a T.
    return qobject_cast<T *>(dlg.GetDlgItem(id));
}

void Click(const CDlgHighlight &dlg, int id)
{
    // QAbstractButton::click emits the button's signals without any mouse event.
    Item<QPushButton>(dlg, id)->click();
}

} // namespace

// The highlight rules dialog driven through its controls: adding, editing,
// moving and removing rules, the starting rules, a pattern that does not
// compile, the colour and the preview.
class TestDlgHighlight : public QObject
{
    Q_OBJECT
private slots:
    void editRules();
    void invalidPatternIsMarked();
    void patternShowsBackslash();
};

void TestDlgHighlight::editRules()
{
    CDlgHighlight dlg;
    // m_rules is set before show, which fills the list from it. The single rule is then at row 0
    // and current.
    dlg.m_rules = {{CHighlightRule::Kind::Text, false, CHighlightRule::Target::Line, 0xFF0000, QStringLiteral("a")}};
    // Whatever colour it is handed, the hook answers 0x00FF00. The colour button therefore sets
    // that value with no dialog.
    dlg.m_pickColour = [](unsigned) { return std::optional<unsigned>(0x00FF00); };
    dlg.show();
    auto *list = Item<QListWidget>(dlg, CDlgHighlight::IDC_RULE_LIST);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->currentRow(), 0);

    // Add appends a rule and selects it as row 1. The control edits that follow apply to this
    // current row.
    Click(dlg, CDlgHighlight::IDC_ADD);
    QCOMPARE(list->currentRow(), 1);
    auto *pattern = Item<QLineEdit>(dlg, CDlgHighlight::IDC_PATTERN);
    // Selecting all first makes the typed pattern replace whatever text the new rule starts with.
    pattern->selectAll();
    QTest::keyClicks(pattern, QStringLiteral("WARN\\d"));
    Item<QComboBox>(dlg, CDlgHighlight::IDC_KIND)->setCurrentIndex(1);
    emit Item<QComboBox>(dlg, CDlgHighlight::IDC_KIND)->activated(1);
    // setChecked alone, with no activated-style signal, is enough for the case flag to reach the
    // rule.
    Item<QCheckBox>(dlg, CDlgHighlight::IDC_CASE)->setChecked(true);
    Item<QComboBox>(dlg, CDlgHighlight::IDC_TARGET)->setCurrentIndex(1);
    // Target index 1 becomes Match.
    emit Item<QComboBox>(dlg, CDlgHighlight::IDC_TARGET)->activated(1);
    Click(dlg, CDlgHighlight::IDC_COLOUR);
    const CHighlightRule edited{CHighlightRule::Kind::Regex, true, CHighlightRule::Target::Match, 0x00FF00,
                                QStringLiteral("WARN\\d")};
    QCOMPARE(dlg.m_rules.size(), 2);
    QCOMPARE(dlg.m_rules[1], edited);
    // The colour button's text shows the rule colour as #RRGGBB.
    QCOMPARE(Item<QPushButton>(dlg, CDlgHighlight::IDC_COLOUR)->text(), QStringLiteral("#00FF00"));

    Click(dlg, CDlgHighlight::IDC_UP);
    QCOMPARE(dlg.m_rules[0], edited);
    QCOMPARE(list->currentRow(), 0);
    // Up on the first row leaves the order unchanged.
    Click(dlg, CDlgHighlight::IDC_UP); // already first
    QCOMPARE(dlg.m_rules[0], edited);
    Click(dlg, CDlgHighlight::IDC_DOWN);
    QCOMPARE(dlg.m_rules[1], edited);

    // Starting appends the starting rules after the two present ones, so mid(2) is exactly them.
    Click(dlg, CDlgHighlight::IDC_STARTING);
    QCOMPARE(dlg.m_rules.mid(2), CHighlightRules::StartingRules());
    // The preview colours its sample lines by the rules: the first sample
    // line ("INFO") and the error and warning lines.
    QVERIFY(Item<QPlainTextEdit>(dlg, CDlgHighlight::IDC_PREVIEW)->extraSelections().size() >= 5);

    list->setCurrentRow(0);
    // Removing row 0, the rule "a", takes 2 + 3 starting rules = 5 down to 4, and the edited rule
    // moves up to index 0.
    Click(dlg, CDlgHighlight::IDC_REMOVE);
    QCOMPARE(dlg.m_rules.size(), 4);
    QCOMPARE(dlg.m_rules[0], edited);
}

void TestDlgHighlight::invalidPatternIsMarked()
{
    CDlgHighlight dlg;
    dlg.m_rules = {{CHighlightRule::Kind::Regex, false, CHighlightRule::Target::Line, 0xFF0000,
                    QStringLiteral("(open")}};
    dlg.show();
    auto *list = Item<QListWidget>(dlg, CDlgHighlight::IDC_RULE_LIST);
    auto *error = Item<QLabel>(dlg, CDlgHighlight::IDC_ERROR);
    // Where it went wrong: the pattern's end.
    QVERIFY2(error->text().endsWith(QStringLiteral("(식의 끝)")), qPrintable(error->text()));
    QVERIFY(list->item(0)->text().contains(QStringLiteral("(open")));
    // The list entry holds the pattern together with a mark, not the bare pattern.
    QVERIFY(list->item(0)->text() != QStringLiteral("(open"));
    // A rule that does not compile colours nothing in the preview.
    QVERIFY(Item<QPlainTextEdit>(dlg, CDlgHighlight::IDC_PREVIEW)->extraSelections().isEmpty());
    // Mended, the mark and the message go.
    auto *pattern = Item<QLineEdit>(dlg, CDlgHighlight::IDC_PATTERN);
    // end(false) moves the cursor to the end without selecting, so the keys append to the pattern.
    pattern->end(false);
    QTest::keyClicks(pattern, QStringLiteral("|ERROR)"));
    QCOMPARE(dlg.m_rules[0].strPattern, QStringLiteral("(open|ERROR)"));
    QVERIFY(error->text().isEmpty());
    QCOMPARE(list->item(0)->text(), QStringLiteral("(open|ERROR)"));
    // Once mended, the rule yields exactly one extra selection in the preview.
    QCOMPARE(Item<QPlainTextEdit>(dlg, CDlgHighlight::IDC_PREVIEW)->extraSelections().size(), 1);
}

void TestDlgHighlight::patternShowsBackslash()
{
    // Drawn in the pattern's font, a backslash must not look like the won
    // (or yen) sign, as it does in the common Korean proportional faces.
    const auto draw = [](const QFont &font, const QString &text) {
        // Each glyph is drawn at 32 pixels in black on a white 48x48 image, and the images are
        // compared pixel for pixel.
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont big = font;
        big.setPixelSize(32);
        painter.setFont(big);
        painter.setPen(Qt::black);
        painter.drawText(8, 40, text);
        return image;
    };
    CDlgHighlight dlg;
    dlg.m_rules = {{CHighlightRule::Kind::Regex, false, CHighlightRule::Target::Match, 0xFF0000,
                    QStringLiteral("\\d+ 오류")}};
    dlg.show();
    const QFont font = Item<QLineEdit>(dlg, CDlgHighlight::IDC_PATTERN)->font();
    const QImage backslash = draw(font, QStringLiteral("\\"));
    // Identical pixels would mean the font draws the backslash as this sign.
    QVERIFY(backslash != draw(font, QString::fromUtf16(u"\u20A9")));
    QVERIFY(backslash != draw(font, QString::fromUtf16(u"\u00A5")));
    // The size is the dialog's.
    QCOMPARE(QFontInfo(font).pixelSize(), QFontInfo(dlg.font()).pixelSize());
}

QTEST_MAIN(TestDlgHighlight)
#include "tst_dlghighlight.moc"
