#include "app/kavrixdoc.h"

bool CKavrixDoc::OnOpenDocument(const QString &)
{
    return true;
}

void CKavrixDoc::SetTitle(const QString &)
{
    CDocument::SetTitle(GetPathName());
}

void CChildFrame::ActivateFrame(int nCmdShow)
{
    CMDIChildWnd::ActivateFrame(nCmdShow & 3);
}
