#include "mainframe/mainframe.h"

#include "mainframe/frameplacement.h"
#include "platform/bytepath.h"
#include "platform/followedsource.h"
#include "platform/settings.h"
#include "tailview/followerview.h"

// What the main window keeps when it goes: the open windows as the session,
// its placement and the filter text, in one save of the settings.

void CMainFrame::SaveOnDestroy()
{
    // Everything the window keeps, in one write of the settings.
    CSettings *settings = Settings();
    SaveSession();
    SavePlacement();
    if (!m_bFilterSaved && settings) {
        m_bFilterSaved = true;
        CFilterSettings filter = settings->Filter();
        filter.strText = FilterBar::Text(*this);
        filter.nCount = FilterBar::Count(*this);
        settings->SetFilter(filter);
    }
    if (settings)
        settings->Save();
}

CSession CMainFrame::CurrentSession() const
{
    CSession session;
    const CMDIChildWnd *active = MDIGetActive();
    for (CMDIChildWnd *child : ChildFrames()) {
        const CDocument *doc = child->GetActiveDocument();
        // Standard input ends with the run that had it.
        if (!doc || !IsStoredText(doc->GetPathName()))
            continue;
        const auto *view = qobject_cast<CFollowerView *>(child->GetActiveView());
        if (child == active)
            session.nActive = int(session.windows.size());
        session.windows.append({CBytePath::FromText(doc->GetPathName()), view && !view->IsRunning(),
                                view ? CSetupSettings::EncodingName(view->CurrentSettings().encoding) : QString()});
    }
    return session;
}

void CMainFrame::SaveSession()
{
    if (m_bSessionSaved)
        return;
    m_bSessionSaved = true;
    if (CSettings *settings = Settings(); settings && settings->Setup().bRestoreSession)
        settings->SetSession(CurrentSession());
}

void CMainFrame::RestorePlacement()
{
    const CSettings *settings = Settings();
    const bool placed = settings && settings->Window().bPlaced;
    FramePlacement::Apply(this, placed ? settings->Window().placement : FramePlacement::DefaultPlacement(this));
}

void CMainFrame::SavePlacement()
{
    // Once, when the window goes; a window that never existed on screen has
    // no placement to keep.
    if (m_bPlacementSaved || !testAttribute(Qt::WA_WState_Created))
        return;
    m_bPlacementSaved = true;
    if (CSettings *settings = Settings()) {
        CWindowSettings window = settings->Window();
        window.bPlaced = true;
        window.placement = FramePlacement::Of(this);
        settings->SetWindow(window);
    }
}
