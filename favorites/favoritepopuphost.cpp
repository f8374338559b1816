#include "favorites/favoritepopuphost.h"

#include "favorites/dlgfavoritelist.h"

CFavoritePopupHost::CFavoritePopupHost(QWidget *owner) : QObject(owner), m_pOwner(owner) {}

CFavoritePopupHost::~CFavoritePopupHost()
{
    Close();
}

void CFavoritePopupHost::Show(const FavoriteMap &favorites, CSettings *settings, QWidget *anchor)
{
    Close();
    auto *popup = new CDlgFavoriteList(favorites, settings, anchor, m_pOwner);
    m_pFavoritePopup = popup;
    connect(popup, &CDlgFavoriteList::openFavorite, this, &CFavoritePopupHost::openFavorite);
    // The popup asks from the event loop, possibly more than once; a request
    // of a popup that was closed already must not close its successor.
    connect(popup, &CDlgFavoriteList::closeRequested, this, [this, popup] {
        if (m_pFavoritePopup == popup)
            Close();
    });
    popup->ShowBelowAnchor();
}

void CFavoritePopupHost::Close()
{
    if (!m_pFavoritePopup)
        return;
    CDlgFavoriteList *popup = m_pFavoritePopup;
    m_pFavoritePopup = nullptr;
    popup->hide();
    // Later, as a handler of the popup's own may still be running.
    popup->deleteLater();
}
