/*
 * Asks for search text through the find dialog, seeded with the caller's text, and shows each
 * notice in a message box titled with the program's name.
 */
#include "dialogs/finddialogprompt.h"

#include "dialogs/dlgfind.h"
#include "res/resource.h"
#include "res/strings.h"

#include <QMessageBox>

bool CFindDialogPrompt::AskFindText(QWidget *parent, QString &text)
{
    CDlgFind dlg(parent);
    dlg.m_strFindWhat = text;
    if (dlg.DoModal() != CDlgFind::IDOK)
        return false;
    text = dlg.m_strFindWhat;
    return true;
}

void CFindDialogPrompt::ShowFindNotice(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, LoadResString(IDS_APP_NAME), text, QMessageBox::Ok, parent);
    box.exec();
}
