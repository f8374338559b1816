/*
 * Shows the program's setup fields and moves them between member values and controls through
 * UpdateData. UpdateData(false) writes the members into the controls. UpdateData(true) has
 * ReadSetupFields convert and check the period, the buffer size, the font points and the two wrap
 * check states, and reads the remaining controls only when that succeeds. A failed read shows a
 * warning and puts the focus on the field at fault, and accept closes the dialog only after a
 * successful read. The font face is tracked separately, from activations in the font list.
 */
#include "dialogs/dlgsetup.h"

#include "dialogs/fontpickercombo.h"
#include "res/resource.h"
#include "res/strings.h"
#include "platform/setupsettings.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// A row of a field grid: the field's name, the field, and the unit after it
// (none when unit is empty).
void AddField(QGridLayout *grid, int row, const QString &name, QWidget *field, const QString &unit)
{
    auto *label = new QLabel(name);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, 1, unit.isEmpty() ? 2 : 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit), row, 2);
}

// Check box states as the dialog's fields hold them: 0 clear, 1 set, 2
// indeterminate.
Qt::CheckState ToCheckState(int value)
{
    // The value passes through CheckStateForWrite first; results 1 and 2 map to checked and
    // indeterminate, and anything else clears the box.
    switch (CheckStateForWrite(value)) {
    case 1:
        return Qt::Checked;
    case 2:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

// The reverse mapping, so an indeterminate box reads back as 2.
int FromCheckState(Qt::CheckState state)
{
    switch (state) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

QLineEdit *DigitsEdit()
{
    auto *edit = new QLineEdit;
    // Digits only, with empty text allowed so the field can be cleared while typing; the value
    // itself is checked when it is read.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

} // namespace

// The font face starts at the default name and changes only when the user picks from the font
// list.
CDlgSetup::CDlgSetup(QWidget *parent, int storedWrapMode)
    : CModalDialog(parent, LoadResString(IDS_SETUP_TITLE)), m_nStoredWrapMode(storedWrapMode),
      m_strFontFace(CSetupSettings::DefaultFontName())
{
    auto *buttons = new QDialogButtonBox(this); // the dialog's child before a button becomes its default
    buttons->setCenterButtons(true);
    auto *ok = Register(buttons->addButton(LoadResString(IDS_SETUP_OK), QDialogButtonBox::AcceptRole), IDOK, "okButton");
    ok->setDefault(true);
    auto *cancel = Register(buttons->addButton(LoadResString(IDS_SETUP_CANCEL), QDialogButtonBox::RejectRole), IDCANCEL,
                            "cancelButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSetup::reject);

    // No digits validator here: the period is a fractional number, written with FormatFloat and
    // read by ReadSetupFields.
    m_pPeriodEdit = Register(new QLineEdit, IDC_REFRESH_PERIOD, "refreshPeriodEdit");
    m_pBufferEdit = Register(DigitsEdit(), IDC_READ_BUFFER_SIZE, "readBufferSizeEdit");
    auto *reading = new QGridLayout;
    AddField(reading, 0, LoadResString(IDS_SETUP_PERIOD), m_pPeriodEdit, LoadResString(IDS_SETUP_SECONDS));
    AddField(reading, 1, LoadResString(IDS_SETUP_BUFFER), m_pBufferEdit, LoadResString(IDS_SETUP_BYTES));

    m_pFontCombo = Register(new CFontPickerCombo, IDC_FONT, "fontCombo");
    m_pPointsEdit = Register(DigitsEdit(), IDC_FONT_POINTS, "fontPointsEdit");
    auto *group = new QGroupBox(LoadResString(IDS_SETUP_FONT_GROUP));
    auto *font = new QGridLayout(group);
    AddField(font, 0, LoadResString(IDS_SETUP_FONT), m_pFontCombo, QString());
    AddField(font, 1, LoadResString(IDS_SETUP_FONT_POINTS), m_pPointsEdit, LoadResString(IDS_SETUP_POINTS_UNIT));

    m_pWordWrapCheck = Register(new QCheckBox(LoadResString(IDS_SETUP_WORD_WRAP)), IDC_WORD_WRAP, "wordWrapCheck");
    m_pMsgOnWrapCheck =
        Register(new QCheckBox(LoadResString(IDS_SETUP_MSG_ON_WRAP)), IDC_MSG_ON_WRAP, "msgOnWrapCheck");

    m_pEncodingCombo = Register(new QComboBox, IDC_ENCODING, "encodingCombo");
    // The item index is the encoding value: 0 CP949, 1 UTF-8, 2 automatic.
    m_pEncodingCombo->addItems({LoadResString(IDS_SETUP_ENCODING_CP949), LoadResString(IDS_SETUP_ENCODING_UTF8),
                                LoadResString(IDS_SETUP_ENCODING_AUTO)});
    m_pMaxLinesEdit = Register(DigitsEdit(), IDC_MAX_LINES, "maxLinesEdit");
    auto *display = new QGridLayout;
    AddField(display, 0, LoadResString(IDS_SETUP_ENCODING), m_pEncodingCombo, QString());
    AddField(display, 1, LoadResString(IDS_SETUP_MAX_LINES), m_pMaxLinesEdit, LoadResString(IDS_SETUP_LINES_UNIT));

    m_pKeepRotatedCheck =
        Register(new QCheckBox(LoadResString(IDS_SETUP_KEEP_ROTATED)), IDC_KEEP_ROTATED, "keepRotatedCheck");
    m_pRestoreSessionCheck = Register(new QCheckBox(LoadResString(IDS_SETUP_RESTORE_SESSION)), IDC_RESTORE_SESSION,
                                      "restoreSessionCheck");
    m_pBlinkOnFilterCheck = Register(new QCheckBox(LoadResString(IDS_SETUP_BLINK_ON_FILTER)), IDC_BLINK_ON_FILTER,
                                     "blinkOnFilterCheck");

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(reading);
    layout->addWidget(group);
    layout->addWidget(m_pWordWrapCheck);
    layout->addWidget(m_pMsgOnWrapCheck);
    layout->addLayout(display);
    layout->addWidget(m_pKeepRotatedCheck);
    layout->addWidget(m_pRestoreSessionCheck);
    layout->addWidget(m_pBlinkOnFilterCheck);
    layout->addWidget(buttons);

    // The buttons come first: the focus starts on OK.
    ChainTabOrder({ok, cancel, m_pPeriodEdit, m_pBufferEdit, m_pFontCombo, m_pPointsEdit, m_pMsgOnWrapCheck,
                   m_pWordWrapCheck, m_pEncodingCombo, m_pMaxLinesEdit, m_pKeepRotatedCheck, m_pRestoreSessionCheck,
                   m_pBlinkOnFilterCheck});

    // clicked fires only on user clicks, not when UpdateData sets the check state.
    connect(m_pMsgOnWrapCheck, &QCheckBox::clicked, this, &CDlgSetup::OnMsgOnWrapClicked);
    // activated also fires only on a user choice, so filling the list in OnInitDialog does not
    // change the face.
    connect(m_pFontCombo, &QComboBox::activated, this,
            [this](int index) { m_strFontFace = m_pFontCombo->itemText(index); });
}

void CDlgSetup::OnInitDialog()
{
    // The first write fills the controls before the font list is set up. The second write comes
    // after m_nMsgOnWrapCheck and m_bWordWrap are taken from m_bMsgOnWrap and the stored wrap
    // mode, and puts those two values into their check boxes.
    UpdateData(false);
    m_pFontCombo->SetFontHeight(14, false);
    m_pFontCombo->SetMode(NameInFont, true);
    m_pFontCombo->FillFonts(m_strFontFace);
    // The opened list reaches about twenty lines of the dialog font below
    // the field.
    const int listHeight = fontMetrics().height() * 20;
    // With a 16-pixel dialog line and 20-pixel items, 320 / 20 gives 16 visible items; the two
    // maxima keep a zero item height from dividing by zero and keep at least one item visible.
    m_pFontCombo->setMaxVisibleItems(std::max(1, listHeight / std::max(1, m_pFontCombo->ItemHeight())));
    m_nMsgOnWrapCheck = m_bMsgOnWrap;
    m_bWordWrap = m_nStoredWrapMode;
    UpdateData(false);
    // The focus starts on the first tab stop, the OK button.
    GetDlgItem(IDOK)->setFocus(Qt::OtherFocusReason);
}

QLineEdit *CDlgSetup::FieldEdit(SetupField field) const
{
    switch (field) {
    case SetupField::RefreshPeriod:
        return m_pPeriodEdit;
    case SetupField::ReadBufferSize:
        return m_pBufferEdit;
    case SetupField::FontPoints:
        return m_pPointsEdit;
    case SetupField::None:
        break;
    }
    // SetupField::None, or any other value, maps to no field, so the focus does not move.
    return nullptr;
}

bool CDlgSetup::UpdateData(bool saveAndValidate)
{
    if (!saveAndValidate) {
        m_pPeriodEdit->setText(FormatFloat(m_fRefreshPeriod));
        m_pBufferEdit->setText(QString::number(m_nReadBufferSize));
        m_pPointsEdit->setText(QString::number(m_nFontPoints));
        m_pMsgOnWrapCheck->setCheckState(ToCheckState(m_nMsgOnWrapCheck));
        m_pWordWrapCheck->setCheckState(ToCheckState(m_bWordWrap));
        // Out-of-range encodings show as the nearest item: 5 shows automatic and -1 shows CP949.
        m_pEncodingCombo->setCurrentIndex(std::clamp(m_nEncoding, 0, 2));
        m_pMaxLinesEdit->setText(QString::number(m_nMaxLines));
        // Any nonzero value shows as checked.
        m_pKeepRotatedCheck->setChecked(m_bKeepRotated != 0);
        m_pRestoreSessionCheck->setChecked(m_bRestoreSession != 0);
        m_pBlinkOnFilterCheck->setChecked(m_bBlinkOnFilter != 0);
        return true;
    }
    const SetupFieldTexts texts{m_pPeriodEdit->text(), m_pBufferEdit->text(), m_pPointsEdit->text(),
                                FromCheckState(m_pMsgOnWrapCheck->checkState()), FromCheckState(m_pWordWrapCheck->checkState())};
    // Seeded with the current members and copied back whether or not the read succeeds, so the
    // members take whatever ReadSetupFields leaves in values.
    SetupFieldValues values{m_fRefreshPeriod, m_nReadBufferSize, m_nFontPoints, m_nMsgOnWrapCheck, m_bWordWrap};
    const SetupReadResult result = ReadSetupFields(texts, values);
    m_fRefreshPeriod = values.refreshPeriod;
    m_nReadBufferSize = values.readBufferSize;
    m_nFontPoints = values.fontPoints;
    m_nMsgOnWrapCheck = values.msgOnWrapCheck;
    m_bWordWrap = values.wordWrap;
    // The other fields are read only after the checked ones all pass; a failed read leaves them as
    // they were.
    if (result.ok()) {
        m_nEncoding = m_pEncodingCombo->currentIndex();
        // Empty or unreadable text counts as 0, and the result is kept between 0 and
        // CSetupSettings::kMaxMaxLines.
        m_nMaxLines = std::clamp(ScanInt(m_pMaxLinesEdit->text()).value_or(0), 0, CSetupSettings::kMaxMaxLines);
        m_bKeepRotated = m_pKeepRotatedCheck->isChecked() ? 1 : 0;
        m_bRestoreSession = m_pRestoreSessionCheck->isChecked() ? 1 : 0;
        m_bBlinkOnFilter = m_pBlinkOnFilterCheck->isChecked() ? 1 : 0;
        return true;
    }
    QMessageBox box(QMessageBox::Warning, LoadResString(IDS_APP_NAME), result.message, QMessageBox::Ok, this);
    box.exec();
    // The failed field gets the focus with its text selected, so typing replaces the bad value.
    if (QLineEdit *edit = FieldEdit(result.failed)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
    return false;
}

void CDlgSetup::accept()
{
    // A failed read keeps the dialog open with the user's text intact.
    if (UpdateData(true))
        CModalDialog::accept();
}

void CDlgSetup::OnMsgOnWrapClicked()
{
    // Reads and checks every field on each click, so an invalid entry elsewhere shows its warning
    // here too; m_bMsgOnWrap then takes the box's state as read.
    UpdateData(true);
    m_bMsgOnWrap = m_nMsgOnWrapCheck;
}
