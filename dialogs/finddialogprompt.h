#pragma once

#include "tailview/findprompt.h"

// A display's search prompts as dialogs: the find dialog (CDlgFind) for the
// text, and a message box under the program's name for each notice.
class CFindDialogPrompt : public CFindPrompt
{
public:
    bool AskFindText(QWidget *parent, QString &text) override;
    void ShowFindNotice(QWidget *parent, const QString &text) override;
};
