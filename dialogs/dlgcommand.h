#pragma once

#include "dialogs/modaldialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// Asks for a command line whose output a new window follows: the command,
// whether its error output is shown too, and whether it starts again when it
// ends. OK is enabled while the command line holds more than blanks.
class CDlgCommand : public CModalDialog
{
    Q_OBJECT
public:
    enum ControlId { IDC_COMMAND_LINE = 1401, IDC_COMMAND_MERGE_ERRORS, IDC_COMMAND_RESTART };

    explicit CDlgCommand(QWidget *parent = nullptr);

    QString m_strCommand;
    bool m_bMergeErrors = false;
    bool m_bRestart = false;

protected:
    void OnInitDialog() override;
    void accept() override;

private:
    QLineEdit *m_pCommand;
    QCheckBox *m_pMergeErrors;
    QCheckBox *m_pRestart;
    QPushButton *m_pOk;
};
