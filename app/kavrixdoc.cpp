#include "app/kavrixdoc.h"

#include "platform/pathname.h"
#include "res/icons.h"
#include "res/resource.h"

bool CKavrixDoc::OnOpenDocument(const QString &)
{
    return true;
}

void CKavrixDoc::SetTitle(const QString &)
{
    // A name that is not valid text shows U+FFFD where its bytes are.
    CDocument::SetTitle(PathForDisplay(GetPathName()));
}

CChildFrame::CChildFrame()
{
    setWindowIcon(LoadResIcon(IDR_MAINFRAME));
}

void CChildFrame::ActivateFrame(int nCmdShow)
{
    CMDIChildWnd::ActivateFrame(nCmdShow & 3);
}
