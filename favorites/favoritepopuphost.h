#pragma once

#include "favorites/dlgfavoritelist.h"
#include "platform/favoritesettings.h"

#include <QObject>
#include <QPointer>

class CSettings;
class QWidget;

// Keeps the favourites popup of one window: shows it under its anchor button,
// closes it when asked, and passes its open requests on. The popup exists
// exactly while Popup() is not null; only the host deletes it.
class CFavoritePopupHost : public QObject
{
    Q_OBJECT
public:
    explicit CFavoritePopupHost(QWidget *owner);
    ~CFavoritePopupHost() override;

    CDlgFavoriteList *Popup() const { return m_pFavoritePopup; }
    bool IsShown() const { return m_pFavoritePopup != nullptr; }

    // Shows a new popup listing a copy of favorites under anchor, without
    // activating it; a popup already shown is replaced.
    void Show(const FavoriteMap &favorites, CSettings *settings, QWidget *anchor);
    // Closes the popup; nothing happens when none is shown.
    void Close();

signals:
    void openFavorite(const QString &name);

private:
    QWidget *m_pOwner;
    QPointer<CDlgFavoriteList> m_pFavoritePopup;
};
