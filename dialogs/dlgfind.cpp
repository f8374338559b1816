#include "dialogs/dlgfind.h"

#include "res/resource.h"
#include "res/strings.h"

#include <QLineEdit>
#include <QPushButton>

CDlgFind::CDlgFind(QWidget *parent) : CTemplateDialog(parent, LoadResString(IDS_FIND_TITLE), 186, 28)
{
    m_pEdit = AddControl(new QLineEdit, IDC_FIND_TEXT, QRect(7, 7, 116, 14));
    auto *find = AddControl(new QPushButton(LoadResString(IDS_FIND_BUTTON)), IDOK, QRect(129, 7, 50, 14));
    find->setDefault(true);
    connect(find, &QPushButton::clicked, this, &CDlgFind::accept);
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
    CTemplateDialog::accept();
}
