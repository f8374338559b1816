#include "dialogs/dlgfind.h"

#include "res/resource.h"
#include "res/strings.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

CDlgFind::CDlgFind(QWidget *parent) : CModalDialog(parent, LoadResString(IDS_FIND_TITLE))
{
    // The field, then the button on its right. There is no Cancel button: Esc
    // and the close box cancel.
    m_pEdit = Register(new QLineEdit, IDC_FIND_TEXT, "findText");
    // Room for about thirty characters before the text scrolls.
    m_pEdit->setMinimumWidth(m_pEdit->fontMetrics().averageCharWidth() * 30);
    auto *buttons = new QDialogButtonBox(this); // the dialog's child before a button becomes its default
    auto *find = Register(buttons->addButton(LoadResString(IDS_FIND_BUTTON), QDialogButtonBox::AcceptRole), IDOK,
                          "findButton");
    find->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgFind::accept);

    auto *layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_pEdit, 1);
    layout->addWidget(buttons);
    ChainTabOrder({m_pEdit, find});
}

void CDlgFind::OnInitDialog()
{
    // The proposed text goes in selected, so that typing replaces it.
    m_pEdit->setText(m_strFindWhat);
    m_pEdit->selectAll();
    m_pEdit->setFocus(Qt::OtherFocusReason);
}

void CDlgFind::accept()
{
    m_strFindWhat = m_pEdit->text();
    CModalDialog::accept();
}
