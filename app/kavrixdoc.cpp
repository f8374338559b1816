#include "app/kavrixdoc.h"

#include "app/sourcemaker.h"
#include "platform/followedsource.h"
#include "platform/pathname.h"
#include "platform/sshlocation.h"
#include "sources/processsource.h"
#include "sources/sshsource.h"
#include "res/icons.h"
#include "res/resource.h"

CKavrixDoc::CKavrixDoc(CSourceMaker *sources) : m_pSources(sources) {}

// The source ends its process when it goes.
CKavrixDoc::~CKavrixDoc() = default;

bool CKavrixDoc::OnOpenDocument(const QString &path)
{
    if (CSshLocation::IsSshText(path)) {
        if (m_pSources)
            m_pRemote = m_pSources->MakeRemote(path);
        return m_pRemote != nullptr;
    }
    if (!IsSourceText(path))
        return true;
    if (m_pSources)
        m_pSource = m_pSources->Make(path);
    return m_pSource != nullptr;
}

void CKavrixDoc::SetPathName(const QString &path, bool addToMRU)
{
    // The recent list is asked to take the path only when IsStoredText accepts it, whatever the
    // caller passed.
    CDocument::SetPathName(path, addToMRU && IsStoredText(path));
}

void CKavrixDoc::SetTitle(const QString &)
{
    // The title passed in is ignored; a source's title comes from its text, so standard input 2
    // gets the numbered standard-input title.
    if (m_pSource) {
        CDocument::SetTitle(CSourceMaker::Title(GetPathName()));
        return;
    }
    // A name that is not valid text shows U+FFFD where its bytes are.
    CDocument::SetTitle(PathForDisplay(GetPathName()));
}

CFollowedSource *CKavrixDoc::FollowedSource() const
{
    if (m_pRemote)
        return m_pRemote.get();
    return m_pSource.get();
}

CChildFrame::CChildFrame()
{
    setWindowIcon(LoadResIcon(IDR_MAINFRAME));
}

void CChildFrame::ActivateFrame(int nCmdShow)
{
    // Only the low two bits of the show value are kept, so the default -1 becomes 3.
    CMDIChildWnd::ActivateFrame(nCmdShow & 3);
}
