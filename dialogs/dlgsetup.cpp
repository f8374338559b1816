#include "dialogs/dlgsetup.h"

#include "dialogs/fontpickercombo.h"
#include "res/resource.h"
#include "res/strings.h"
#include "platform/setupsettings.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

QLabel *Label(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Check box states as the dialog's fields hold them: 0 clear, 1 set, 2
// indeterminate.
Qt::CheckState ToCheckState(int value)
{
    switch (CheckStateForWrite(value)) {
    case 1:
        return Qt::Checked;
    case 2:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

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
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

} // namespace

CDlgSetup::CDlgSetup(QWidget *parent, int storedWrapMode)
    : CTemplateDialog(parent, LoadResString(IDS_SETUP_TITLE), 179, 234), m_nStoredWrapMode(storedWrapMode),
      m_strFontFace(CSetupSettings::DefaultFontName())
{
    auto *ok = AddControl(new QPushButton(LoadResString(IDS_SETUP_OK)), IDOK, QRect(35, 213, 50, 14));
    ok->setDefault(true);
    auto *cancel = AddControl(new QPushButton(LoadResString(IDS_SETUP_CANCEL)), IDCANCEL, QRect(94, 213, 50, 14));
    connect(ok, &QPushButton::clicked, this, &CDlgSetup::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgSetup::reject);

    m_pPeriodEdit = AddControl(new QLineEdit, IDC_REFRESH_PERIOD, QRect(61, 9, 27, 12));
    AddControl(Label(LoadResString(IDS_SETUP_PERIOD)), -1, QRect(18, 11, 40, 8));
    AddControl(Label(LoadResString(IDS_SETUP_SECONDS)), -1, QRect(95, 12, 9, 8));
    m_pBufferEdit = AddControl(DigitsEdit(), IDC_READ_BUFFER_SIZE, QRect(79, 25, 41, 12));
    AddControl(Label(LoadResString(IDS_SETUP_BUFFER)), -1, QRect(18, 28, 59, 8));
    AddControl(Label(LoadResString(IDS_SETUP_BYTES)), -1, QRect(124, 28, 19, 8));

    m_pFontCombo = AddControl(new CFontPickerCombo, IDC_FONT, QRect(46, 57, 112, 184));
    AddControl(Label(LoadResString(IDS_SETUP_FONT)), -1, QRect(19, 60, 23, 8));
    auto *group = AddControl(new QGroupBox(LoadResString(IDS_SETUP_FONT_GROUP)), -1, QRect(16, 47, 148, 47));
    // The frame lies behind the controls it surrounds and takes no clicks.
    group->lower();
    group->setAttribute(Qt::WA_TransparentForMouseEvents);
    AddControl(Label(LoadResString(IDS_SETUP_FONT_POINTS)), -1, QRect(20, 75, 41, 8));
    m_pPointsEdit = AddControl(DigitsEdit(), IDC_FONT_POINTS, QRect(61, 73, 24, 12));
    AddControl(Label(LoadResString(IDS_SETUP_POINTS_UNIT)), -1, QRect(89, 76, 8, 8));

    m_pMsgOnWrapCheck =
        AddControl(new QCheckBox(LoadResString(IDS_SETUP_MSG_ON_WRAP)), IDC_MSG_ON_WRAP, QRect(18, 108, 132, 19));
    m_pWordWrapCheck =
        AddControl(new QCheckBox(LoadResString(IDS_SETUP_WORD_WRAP)), IDC_WORD_WRAP, QRect(18, 95, 132, 14));

    m_pEncodingCombo = AddControl(new QComboBox, IDC_ENCODING, QRect(61, 131, 60, 60));
    m_pEncodingCombo->addItems({LoadResString(IDS_SETUP_ENCODING_CP949), LoadResString(IDS_SETUP_ENCODING_UTF8),
                                LoadResString(IDS_SETUP_ENCODING_AUTO)});
    m_pEncodingCombo->setFixedHeight(m_pEncodingCombo->sizeHint().height());
    AddControl(Label(LoadResString(IDS_SETUP_ENCODING)), -1, QRect(18, 133, 40, 8));
    m_pMaxLinesEdit = AddControl(DigitsEdit(), IDC_MAX_LINES, QRect(61, 147, 45, 12));
    AddControl(Label(LoadResString(IDS_SETUP_MAX_LINES)), -1, QRect(18, 149, 42, 8));
    AddControl(Label(LoadResString(IDS_SETUP_LINES_UNIT)), -1, QRect(110, 149, 60, 8));
    m_pKeepRotatedCheck = AddControl(new QCheckBox(LoadResString(IDS_SETUP_KEEP_ROTATED)), IDC_KEEP_ROTATED,
                                     QRect(18, 164, 150, 14));
    m_pRestoreSessionCheck = AddControl(new QCheckBox(LoadResString(IDS_SETUP_RESTORE_SESSION)),
                                        IDC_RESTORE_SESSION, QRect(18, 179, 150, 14));
    m_pBlinkOnFilterCheck = AddControl(new QCheckBox(LoadResString(IDS_SETUP_BLINK_ON_FILTER)),
                                       IDC_BLINK_ON_FILTER, QRect(18, 194, 150, 14));

    // The template's height of the combo box is that of its opened list; the
    // closed control is as high as its entries need.
    m_nListHeight = m_pFontCombo->height();
    m_pFontCombo->setFixedHeight(m_pFontCombo->sizeHint().height());
    connect(m_pMsgOnWrapCheck, &QCheckBox::clicked, this, &CDlgSetup::OnMsgOnWrapClicked);
    connect(m_pFontCombo, &QComboBox::activated, this,
            [this](int index) { m_strFontFace = m_pFontCombo->itemText(index); });
}

void CDlgSetup::OnInitDialog()
{
    UpdateData(false);
    m_pFontCombo->SetFontHeight(14, false);
    m_pFontCombo->SetMode(NameInFont, true);
    m_pFontCombo->FillFonts(m_strFontFace);
    m_pFontCombo->setFixedHeight(m_pFontCombo->sizeHint().height());
    const int listHeight = m_nListHeight - m_pFontCombo->height();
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
        m_pEncodingCombo->setCurrentIndex(std::clamp(m_nEncoding, 0, 2));
        m_pMaxLinesEdit->setText(QString::number(m_nMaxLines));
        m_pKeepRotatedCheck->setChecked(m_bKeepRotated != 0);
        m_pRestoreSessionCheck->setChecked(m_bRestoreSession != 0);
        m_pBlinkOnFilterCheck->setChecked(m_bBlinkOnFilter != 0);
        return true;
    }
    const SetupFieldTexts texts{m_pPeriodEdit->text(), m_pBufferEdit->text(), m_pPointsEdit->text(),
                                FromCheckState(m_pMsgOnWrapCheck->checkState()), FromCheckState(m_pWordWrapCheck->checkState())};
    SetupFieldValues values{m_fRefreshPeriod, m_nReadBufferSize, m_nFontPoints, m_nMsgOnWrapCheck, m_bWordWrap};
    const SetupReadResult result = ReadSetupFields(texts, values);
    m_fRefreshPeriod = values.refreshPeriod;
    m_nReadBufferSize = values.readBufferSize;
    m_nFontPoints = values.fontPoints;
    m_nMsgOnWrapCheck = values.msgOnWrapCheck;
    m_bWordWrap = values.wordWrap;
    if (result.ok()) {
        m_nEncoding = m_pEncodingCombo->currentIndex();
        m_nMaxLines = std::clamp(ScanInt(m_pMaxLinesEdit->text()).value_or(0), 0, CSetupSettings::kMaxMaxLines);
        m_bKeepRotated = m_pKeepRotatedCheck->isChecked() ? 1 : 0;
        m_bRestoreSession = m_pRestoreSessionCheck->isChecked() ? 1 : 0;
        m_bBlinkOnFilter = m_pBlinkOnFilterCheck->isChecked() ? 1 : 0;
        return true;
    }
    QMessageBox box(QMessageBox::Warning, LoadResString(IDS_APP_NAME), result.message, QMessageBox::Ok, this);
    box.exec();
    if (QLineEdit *edit = FieldEdit(result.failed)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
    return false;
}

void CDlgSetup::accept()
{
    if (UpdateData(true))
        CTemplateDialog::accept();
}

void CDlgSetup::OnMsgOnWrapClicked()
{
    UpdateData(true);
    m_bMsgOnWrap = m_nMsgOnWrapCheck;
}
