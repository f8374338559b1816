#pragma once

#include "platform/favoritesettings.h"
#include "favorites/imagelist.h"

#include <QDialog>
#include <QPointer>

class CIconButton;
class CIconListBox;
class CSettings;
class QTimer;

// The borderless favourites list that drops down under the
// favourites-list button. It lists the names of favorites in their order;
// "열기" (the open button, a double-click, Enter) asks for every selected name
// in list order with openFavorite() and then asks to be closed; "삭제" deletes
// the favourite with the focus caret from settings at once and drops its row.
//
// It is shown without taking activation. Once the user has clicked into it,
// losing activation asks for it to be closed, except when the activation went
// to the anchor button: that click closes it through the button's own command
// instead of opening it anew. Escape also asks for it to be closed.
// closeRequested() is always delivered later from the event loop, never
// while the popup's own handler runs, and may come more than once.
class CDlgFavoriteList : public QDialog
{
    Q_OBJECT
public:
    CDlgFavoriteList(const FavoriteMap &favorites, CSettings *settings, QWidget *anchor, QWidget *owner);
    ~CDlgFavoriteList() override;

    // Shows the popup under the anchor's bottom-left corner (moved as far as
    // needed to stay on the anchor's screen), without activating it.
    void ShowBelowAnchor();

    CIconListBox *List() const { return m_wndList; }
    CIconButton *OpenButton() const { return m_wndOpen; }
    CIconButton *DeleteButton() const { return m_wndDelete; }
    const CImageList &Images() const { return m_imageList; }

    // Opens the selected favourites, then asks to be closed.
    void OnOpen();
    // Deletes the favourite with the focus caret.
    void OnDelete();

    void reject() override;

signals:
    // Open the favourite of this name; the popup goes on only after the
    // receiver returns.
    void openFavorite(const QString &name);
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void PostCloseRequest();
    void AcceptFocusFromNowOn();
    bool CursorOnAnchor() const;

    FavoriteMap m_mapFavorites;
    CSettings *m_pSettings;
    CImageList m_imageList;
    CIconListBox *m_wndList;
    CIconButton *m_wndOpen;
    CIconButton *m_wndDelete;
    QPointer<QWidget> m_pAnchor;
    bool m_bAnchorPressed = false;
    bool m_bCloseOnAnchorRelease = false;
    QTimer *m_pAnchorWait;
};
