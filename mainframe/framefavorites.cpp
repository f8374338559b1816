#include "mainframe/mainframe.h"

#include "favorites/dlgfavorite.h"
#include "favorites/favoritepopuphost.h"
#include "platform/bytepath.h"
#include "platform/fileopener.h"
#include "platform/followedsource.h"
#include "platform/settings.h"
#include "res/resource.h"

#include <QToolBar>

// The main window's favourites: adding the active file, the drop-down list
// under the star button, opening one.

void CMainFrame::LoadFavorites()
{
    CSettings *settings = GetSettings();
    if (settings && settings->ReloadFavorites())
        m_mapFavorites = settings->Favorites();
}

CDlgFavoriteList *CMainFrame::FavoritePopup() const
{
    return m_pFavoritePopups->Popup();
}

void CMainFrame::OnFavoriteAdd()
{
    // The cache is left alone: the list shows the new favourite when it is
    // next opened.
    // Standard input cannot be opened again: as if no window were open.
    const CDocument *doc = GetActiveDocument();
    const bool storable = doc && IsStoredText(doc->GetPathName());
    AddFavoriteFromDialog(this, GetSettings(), storable ? CBytePath::FromText(doc->GetPathName()) : CBytePath());
}

void CMainFrame::OnFavoriteList()
{
    if (m_pFavoritePopups->IsShown()) {
        m_pFavoritePopups->Close();
        return;
    }
    LoadFavorites();
    QWidget *anchor = m_wndFavoritesBar->widgetForAction(m_actions[ID_FAVORITE_LIST]);
    m_pFavoritePopups->Show(m_mapFavorites, GetSettings(), anchor);
}

void CMainFrame::OnFavoriteOpen(const QString &name)
{
    const auto it = m_mapFavorites.find(name);
    if (it != m_mapFavorites.end() && Opener())
        Opener()->OpenDocumentFile(it->second.ToText());
}
