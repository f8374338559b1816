/*
 * Edits a working copy of highlight rules and shows their effect on sample lines. Every change to
 * m_rules ends in FillList, which rebuilds the list from a freshly compiled rule set. FillList
 * then calls ShowRule, which loads the current rule into the fields and the error label, and
 * ShowRule calls UpdatePreview, which compiles again and colours the preview. m_bFilling is raised
 * while the code itself sets the list and fields, so the signals this causes neither reload the
 * fields nor write them back into the rule. EditHighlightRules runs the dialog on a copy and hands
 * the rules back only on OK.
 */
#include "dialogs/dlghighlight.h"
#include "dialogs/highlightedit.h"
#include "res/fonts.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

QColor ToColor(unsigned rgb)
{
    // Only the low 24 bits count and the alpha is forced opaque: 0x12FF8000 becomes the opaque
    // colour FF8000.
    return QColor::fromRgb(QRgb(0xFF000000u | (rgb & 0xFFFFFFu)));
}

// A field's name as the label before it shows it.
QString Label(unsigned id)
{
    return LoadResString(id) + u':';
}

QString ColourName(unsigned rgb)
{
    // Six uppercase hex digits, zero-padded, with the high byte dropped: 0xABC gives "#000ABC".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

CDlgHighlight::CDlgHighlight(QWidget *parent) : CModalDialog(parent, LoadResString(IDS_HIGHLIGHT_TITLE))
{
    m_pickColour = [this](unsigned current) -> std::optional<unsigned> {
        // Returns no value when the colour dialog is cancelled, since it then yields an invalid
        // colour; otherwise returns the picked colour without its alpha.
        const QColor colour = QColorDialog::getColor(ToColor(current), this, LoadResString(IDS_HIGHLIGHT_PICK_COLOUR));
        if (!colour.isValid())
            return std::nullopt;
        return unsigned(colour.rgb() & 0xFFFFFFu);
    };

    m_pList = Register(new QListWidget, IDC_RULE_LIST, "ruleList");
    m_pList->setAccessibleName(LoadResString(IDS_HIGHLIGHT_RULES));
    // Room for about forty characters and five rules.
    m_pList->setMinimumSize(fontMetrics().averageCharWidth() * 40, fontMetrics().height() * 6);
    auto *add = Register(new QPushButton(LoadResString(IDS_HIGHLIGHT_ADD)), IDC_ADD, "addButton");
    auto *remove = Register(new QPushButton(LoadResString(IDS_HIGHLIGHT_REMOVE)), IDC_REMOVE, "removeButton");
    auto *up = Register(new QPushButton(LoadResString(IDS_HIGHLIGHT_UP)), IDC_UP, "upButton");
    auto *down = Register(new QPushButton(LoadResString(IDS_HIGHLIGHT_DOWN)), IDC_DOWN, "downButton");
    auto *starting = Register(new QPushButton(LoadResString(IDS_HIGHLIGHT_STARTING)), IDC_STARTING, "startingButton");
    auto *listButtons = new QVBoxLayout;
    for (QPushButton *button : {add, remove, up, down})
        listButtons->addWidget(button);
    // A gap of half a line sets the starting-rules button apart from the four buttons that edit
    // the list.
    listButtons->addSpacing(fontMetrics().height() / 2);
    listButtons->addWidget(starting);
    listButtons->addStretch(1);

    m_pPattern = Register(new QLineEdit, IDC_PATTERN, "patternEdit");
    m_pPattern->setAccessibleName(LoadResString(IDS_HIGHLIGHT_PATTERN));
    // The dialog's Korean face may draw a backslash as "₩", which in a
    // pattern is no small matter; the size stays the dialog's.
    if (const QString family = BackslashFamily(); !family.isEmpty()) {
        QFont font;
        font.setFamilies({family});
        m_pPattern->setFont(font);
    }
    m_pKind = Register(new QComboBox, IDC_KIND, "kindCombo");
    // Index 0 is plain text and 1 a regular expression; ShowRule and TakeFields map the kind by
    // these indices.
    m_pKind->addItems({LoadResString(IDS_HIGHLIGHT_KIND_TEXT), LoadResString(IDS_HIGHLIGHT_KIND_REGEX)});
    m_pKind->setAccessibleName(LoadResString(IDS_HIGHLIGHT_KIND));
    m_pCase = Register(new QCheckBox(LoadResString(IDS_HIGHLIGHT_CASE)), IDC_CASE, "caseCheck");
    m_pTarget = Register(new QComboBox, IDC_TARGET, "targetCombo");
    // Index 0 colours the whole line and 1 only the matched text, as ShowRule and TakeFields
    // assume.
    m_pTarget->addItems({LoadResString(IDS_HIGHLIGHT_TARGET_LINE), LoadResString(IDS_HIGHLIGHT_TARGET_MATCH)});
    m_pTarget->setAccessibleName(LoadResString(IDS_HIGHLIGHT_TARGET));
    m_pColour = Register(new QPushButton, IDC_COLOUR, "colourButton");
    m_pColour->setAccessibleName(LoadResString(IDS_HIGHLIGHT_COLOUR));
    auto *fields = new QGridLayout;
    // Each label names its field and is the field's buddy, so the label's shortcut moves the focus
    // to the field.
    auto addLabel = [fields](unsigned id, QWidget *buddy, int row) {
        auto *label = new QLabel(Label(id));
        label->setBuddy(buddy);
        fields->addWidget(label, row, 0);
    };
    addLabel(IDS_HIGHLIGHT_PATTERN, m_pPattern, 0);
    fields->addWidget(m_pPattern, 0, 1, 1, 2);
    addLabel(IDS_HIGHLIGHT_KIND, m_pKind, 1);
    fields->addWidget(m_pKind, 1, 1);
    fields->addWidget(m_pCase, 1, 2);
    addLabel(IDS_HIGHLIGHT_TARGET, m_pTarget, 2);
    fields->addWidget(m_pTarget, 2, 1);
    fields->addWidget(m_pColour, 2, 2);
    fields->setColumnStretch(2, 1);

    m_pError = Register(new QLabel, IDC_ERROR, "errorLabel");
    m_pError->setStyleSheet(QStringLiteral("color: #C00000"));
    m_pError->setWordWrap(true);
    auto *previewLabel = new QLabel(Label(IDS_HIGHLIGHT_PREVIEW));
    m_pPreview = Register(new QPlainTextEdit, IDC_PREVIEW, "previewEdit");
    m_pPreview->setReadOnly(true);
    m_pPreview->setAccessibleName(LoadResString(IDS_HIGHLIGHT_PREVIEW));
    // One sample per text block, since UpdatePreview matches block by block.
    m_pPreview->setPlainText(SampleLines().join(u'\n'));
    m_pPreview->setMinimumSize(fontMetrics().averageCharWidth() * 60, fontMetrics().height() * 7);
    previewLabel->setBuddy(m_pPreview);

    auto *buttons = new QDialogButtonBox(this); // the dialog's child before a button becomes its default
    auto *ok = Register(buttons->addButton(LoadResString(IDS_HIGHLIGHT_OK), QDialogButtonBox::AcceptRole), IDOK,
                        "okButton");
    auto *cancel = Register(buttons->addButton(LoadResString(IDS_HIGHLIGHT_CANCEL), QDialogButtonBox::RejectRole),
                            IDCANCEL, "cancelButton");
    ok->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_pList, 0, 0);
    layout->addLayout(listButtons, 0, 1);
    layout->addLayout(fields, 1, 0);
    layout->addWidget(m_pError, 2, 0, 1, 2);
    layout->addWidget(previewLabel, 3, 0, 1, 2);
    layout->addWidget(m_pPreview, 4, 0, 1, 2);
    layout->addWidget(buttons, 5, 0, 1, 2);
    ChainTabOrder({m_pList, add, remove, up, down, starting, m_pPattern, m_pKind, m_pCase, m_pTarget, m_pColour,
                   m_pPreview, ok, cancel});

    // OK and Cancel close the dialog directly; the rules are already in m_rules because every edit
    // writes them there at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // FillList raises m_bFilling while it clears and reselects the list, and calls ShowRule itself
    // afterwards, so the row changes it causes are skipped here.
    connect(m_pList, &QListWidget::currentRowChanged, this, [this] {
        if (!m_bFilling)
            ShowRule();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        // A new rule keeps the default settings with a placeholder pattern; both the rule and its
        // pattern text are selected, so typing replaces the placeholder.
        CHighlightRule rule;
        rule.strPattern = LoadResString(IDS_HIGHLIGHT_NEW_RULE);
        m_rules.append(rule);
        FillList(int(m_rules.size()) - 1);
        m_pPattern->setFocus();
        m_pPattern->selectAll();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = Current();
        if (row < 0)
            return;
        m_rules.removeAt(row);
        // The selection stays on the same row or moves to the new last one: removing row 2 of 3
        // selects row 1, and removing the only rule selects none and disables the fields.
        FillList(std::min(row, int(m_rules.size()) - 1));
    });
    connect(up, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(down, &QPushButton::clicked, this, [this] { Move(1); });
    // The starting rules go after the existing ones, which stay; the last of them is selected.
    connect(starting, &QPushButton::clicked, this, [this] {
        m_rules.append(CHighlightRules::StartingRules());
        FillList(int(m_rules.size()) - 1);
    });
    // textEdited and activated fire only on user action, but toggled also fires on setChecked in
    // ShowRule, which is why TakeFields checks m_bFilling.
    connect(m_pPattern, &QLineEdit::textEdited, this, &CDlgHighlight::TakeFields);
    connect(m_pKind, &QComboBox::activated, this, &CDlgHighlight::TakeFields);
    connect(m_pCase, &QCheckBox::toggled, this, &CDlgHighlight::TakeFields);
    connect(m_pTarget, &QComboBox::activated, this, &CDlgHighlight::TakeFields);
    connect(m_pColour, &QPushButton::clicked, this, [this] {
        const int row = Current();
        if (row < 0)
            return;
        // A cancelled pick leaves the rule as it was; otherwise FillList recolours the item and
        // ShowRule updates the button's colour name.
        if (const std::optional<unsigned> rgb = m_pickColour(m_rules[row].nRgb)) {
            m_rules[row].nRgb = *rgb;
            FillList(row);
        }
    });
}

QStringList CDlgHighlight::SampleLines()
{
    // Korean lines are included as well as English ones, so patterns in either can be tried
    // against the preview.
    return {QStringLiteral("2026-12-16 09:00:01 INFO  server started on port 8080"),
            QStringLiteral("2026-12-16 09:00:02 WARN  disk 91% full"),
            QStringLiteral("2026-12-16 09:00:03 ERROR connection refused"),
            QStringLiteral("2026-12-16 09:00:04 경고 응답 지연 1200 ms"),
            QStringLiteral("2026-12-16 09:00:05 오류 파일을 열 수 없음"),
            QStringLiteral("2026-12-16 09:00:06 debug cache hit")};
}

void CDlgHighlight::OnInitDialog()
{
    // Starts on the first rule, or with nothing selected and the fields disabled when there are no
    // rules.
    FillList(m_rules.isEmpty() ? -1 : 0);
}

int CDlgHighlight::Current() const
{
    const int row = m_pList->currentRow();
    // Also -1 when the list's row lies beyond m_rules, so callers can index m_rules with any
    // non-negative result.
    return row >= 0 && row < m_rules.size() ? row : -1;
}

void CDlgHighlight::FillList(int select)
{
    m_bFilling = true;
    // Compiled only to learn which rules are disabled and why; the list shows each rule's pattern
    // as m_rules holds it.
    const CHighlightRules compiled(m_rules);
    m_pList->clear();
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        const CHighlightRule &rule = m_rules[i];
        QString text = rule.strPattern;
        if (!compiled.IsEnabled(i))
            text = LoadResString(IDS_HIGHLIGHT_DISABLED).arg(text);
        auto *item = new QListWidgetItem(text, m_pList);
        // Drawn the way the preview draws them: line rules by background, match rules by text
        // colour.
        if (rule.target == CHighlightRule::Target::Line)
            item->setBackground(ToColor(rule.nRgb));
        else
            item->setForeground(ToColor(rule.nRgb));
        item->setToolTip(compiled.ErrorText(i));
    }
    // A value of -1 leaves no row current.
    m_pList->setCurrentRow(select);
    m_bFilling = false;
    ShowRule();
}

void CDlgHighlight::ShowRule()
{
    const int row = Current();
    const bool any = row >= 0;
    for (QWidget *w : {static_cast<QWidget *>(m_pPattern), static_cast<QWidget *>(m_pKind),
                       static_cast<QWidget *>(m_pCase), static_cast<QWidget *>(m_pTarget),
                       static_cast<QWidget *>(m_pColour)})
        w->setEnabled(any);
    // Remove, Up and Down act on the current rule, so they are enabled only when there is one; Add
    // and the starting-rules button are never disabled here.
    for (int id : {IDC_REMOVE, IDC_UP, IDC_DOWN})
        GetDlgItem(id)->setEnabled(any);
    // A default rule when none is selected, so the disabled fields show default values.
    const CHighlightRule rule = any ? m_rules[row] : CHighlightRule();
    // Raised while the fields are set, because setChecked emits toggled, which would otherwise run
    // TakeFields and write half-updated values back.
    m_bFilling = true;
    // Skipped when equal: TakeFields leads here on every keystroke, and setText would move the
    // cursor to the end of the field.
    if (m_pPattern->text() != rule.strPattern)
        m_pPattern->setText(rule.strPattern);
    m_pKind->setCurrentIndex(rule.kind == CHighlightRule::Kind::Regex ? 1 : 0);
    m_pCase->setChecked(rule.bCaseSensitive);
    m_pTarget->setCurrentIndex(rule.target == CHighlightRule::Target::Match ? 1 : 0);
    m_pColour->setText(any ? ColourName(rule.nRgb) : QString());
    m_bFilling = false;
    const CHighlightRules compiled(m_rules);
    // The error line appears only for a selected rule that did not compile, with the error text
    // and offset taken from the compiled set.
    m_pError->setText(any && !compiled.IsEnabled(row)
                          ? LoadResString(IDS_HIGHLIGHT_BAD_PATTERN)
                                .arg(ExpressionErrorText(compiled.ErrorText(row), compiled.ErrorOffset(row),
                                                         rule.strPattern))
                          : QString());
    UpdatePreview();
}

void CDlgHighlight::TakeFields()
{
    const int row = Current();
    // Also skipped when no rule is current, since the fields are then disabled and hold defaults.
    if (m_bFilling || row < 0)
        return;
    CHighlightRule &rule = m_rules[row];
    // Every field is read back, not only the one that changed, so the rule always matches what the
    // fields show.
    rule.strPattern = m_pPattern->text();
    rule.kind = m_pKind->currentIndex() == 1 ? CHighlightRule::Kind::Regex : CHighlightRule::Kind::Text;
    rule.bCaseSensitive = m_pCase->isChecked();
    rule.target = m_pTarget->currentIndex() == 1 ? CHighlightRule::Target::Match : CHighlightRule::Target::Line;
    // The rebuild keeps the same row selected and refreshes its marking, error line and preview.
    FillList(row);
}

void CDlgHighlight::Move(int delta)
{
    const int row = Current();
    const int to = row + delta;
    // Moving the first rule up or the last one down does nothing: from row 0 with delta -1, to is
    // -1.
    if (row < 0 || to < 0 || to >= m_rules.size())
        return;
    m_rules.swapItemsAt(row, to);
    FillList(to);
}

void CDlgHighlight::UpdatePreview()
{
    const CHighlightRules compiled(m_rules);
    QList<QTextEdit::ExtraSelection> selections;
    for (QTextBlock block = m_pPreview->document()->firstBlock(); block.isValid(); block = block.next()) {
        // nRule is the index of the rule the compiled set reports for the line, negative when none
        // applies; it indexes m_rules, from which the set was built.
        const CHighlightRules::Match match = compiled.MatchLine(block.text());
        if (match.nRule < 0)
            continue;
        const CHighlightRule &rule = m_rules[match.nRule];
        if (rule.target == CHighlightRule::Target::Line) {
            QTextEdit::ExtraSelection sel;
            // A cursor with no selection plus FullWidthSelection colours the whole width of the
            // line, not just its text.
            sel.cursor = QTextCursor(block);
            sel.format.setBackground(ToColor(rule.nRgb));
            sel.format.setProperty(QTextFormat::FullWidthSelection, true);
            selections.append(sel);
            continue;
        }
        for (const CHighlightRules::Range &range : match.ranges) {
            QTextEdit::ExtraSelection sel;
            sel.cursor = QTextCursor(block);
            // Ranges are relative to the line: for a block at position 40, a range starting at 5
            // with length 3 selects positions 45 to 48.
            sel.cursor.setPosition(block.position() + int(range.nStart));
            sel.cursor.setPosition(block.position() + int(range.nStart + range.nLength), QTextCursor::KeepAnchor);
            sel.format.setForeground(ToColor(rule.nRgb));
            selections.append(sel);
        }
    }
    // Replaces the previous selections, so removed or changed rules leave no colour behind.
    m_pPreview->setExtraSelections(selections);
}

bool EditHighlightRules(QWidget *parent, QList<CHighlightRule> &rules)
{
    // Works on a copy: Cancel or the close box leaves the caller's rules unchanged, while OK
    // copies the edited list back and returns true.
    CDlgHighlight dlg(parent);
    dlg.m_rules = rules;
    if (dlg.DoModal() != CDlgHighlight::IDOK)
        return false;
    rules = dlg.m_rules;
    return true;
}
