#pragma once

#include "dialogs/modaldialog.h"

#include <QString>

class QLineEdit;

// Asks for the text to search for in a display. The caller sets
// m_strFindWhat, runs DoModal and reads it back after IDOK; cancelling (Esc,
// the close box) leaves it as it was.
class CDlgFind : public CModalDialog
{
    Q_OBJECT
public:
    enum { IDD = 131 };
    static constexpr int IDC_FIND_TEXT = 1003;

    explicit CDlgFind(QWidget *parent = nullptr);

    QString m_strFindWhat;

    // Confirming takes the edit box's whole text, empty included.
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QLineEdit *m_pEdit;
};
