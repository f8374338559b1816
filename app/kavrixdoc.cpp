#include "app/kavrixdoc.h"

#include "res/icons.h"
#include "res/resource.h"

bool CKavrixDoc::OnOpenDocument(const QString &)
{
    return true;
}

void CKavrixDoc::SetTitle(const QString &)
{
    CDocument::SetTitle(GetPathName());
}

CChildFrame::CChildFrame()
{
    setWindowIcon(LoadResIcon(IDR_MAINFRAME));
}

void CChildFrame::ActivateFrame(int nCmdShow)
{
    CMDIChildWnd::ActivateFrame(nCmdShow & 3);
}
