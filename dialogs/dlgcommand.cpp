/*
 * Builds the command dialog and moves its three values between public fields and controls:
 * OnInitDialog copies the fields in when the dialog first shows, and accept copies them back. The
 * OK button is disabled while the command is blank, and accept refuses a blank command even when
 * it is reached another way.
 */
#include "dialogs/dlgcommand.h"

#include "res/resource.h"
#include "res/strings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgCommand::CDlgCommand(QWidget *parent) : CModalDialog(parent, LoadResString(IDS_COMMAND_TITLE))
{
    m_pCommand = Register(new QLineEdit, IDC_COMMAND_LINE, "commandLineEdit");
    // Room for a pipeline of some length before the text scrolls.
    m_pCommand->setMinimumWidth(m_pCommand->fontMetrics().averageCharWidth() * 50);
    m_pMergeErrors = Register(new QCheckBox(LoadResString(IDS_COMMAND_MERGE_ERRORS)), IDC_COMMAND_MERGE_ERRORS,
                              "mergeErrorsCheck");
    m_pRestart = Register(new QCheckBox(LoadResString(IDS_COMMAND_RESTART)), IDC_COMMAND_RESTART, "restartCheck");
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = Register(buttons->button(QDialogButtonBox::Ok), IDOK, "okButton");
    auto *cancel = Register(buttons->button(QDialogButtonBox::Cancel), IDCANCEL, "cancelButton");
    m_pOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCommand::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgCommand::reject);
    // Runs on every change, programmatic ones included, so OK follows whatever text the field
    // holds.
    connect(m_pCommand, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_pOk->setEnabled(!text.trimmed().isEmpty()); });

    auto *form = new QFormLayout;
    form->addRow(LoadResString(IDS_COMMAND_LINE), m_pCommand);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);
    layout->addWidget(m_pMergeErrors);
    layout->addWidget(m_pRestart);
    layout->addWidget(buttons);
    ChainTabOrder({m_pCommand, m_pMergeErrors, m_pRestart, m_pOk, cancel});
}

void CDlgCommand::OnInitDialog()
{
    m_pCommand->setText(m_strCommand);
    m_pCommand->selectAll();
    m_pMergeErrors->setChecked(m_bMergeErrors);
    m_pRestart->setChecked(m_bRestart);
    // Set directly, because setting an empty field to an empty command changes nothing and so
    // textChanged would not run.
    m_pOk->setEnabled(!m_strCommand.trimmed().isEmpty());
    m_pCommand->setFocus(Qt::OtherFocusReason);
}

void CDlgCommand::accept()
{
    // Blanks only: the dialog stays open and the fields keep their previous values.
    if (m_pCommand->text().trimmed().isEmpty())
        return;
    // The command is stored as typed, surrounding blanks included.
    m_strCommand = m_pCommand->text();
    m_bMergeErrors = m_pMergeErrors->isChecked();
    m_bRestart = m_pRestart->isChecked();
    CModalDialog::accept();
}
