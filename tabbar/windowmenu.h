#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

// The open document windows at the end of a Window menu, as MDI programs
// list them: numbered from 1 in the order they were opened, the active one
// checked, at most nine, then an entry that offers all of them in a list.
// The entries are made anew each time the menu opens.
class CWindowMenuList : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxListed = 9;

    CWindowMenuList(QMenu *menu, QMdiArea *area);

    // Rebuilds the entries now (the menu does it before it shows).
    void Fill();
    // The entries: the windows, then the entry for more, if any.
    QList<QAction *> Entries() const;
    // Chooses window: activates it, restoring it when minimised.
    void Choose(QMdiSubWindow *window);

private:
    void ChooseFromAll();

    QPointer<QMenu> m_pMenu;
    QPointer<QMdiArea> m_pArea;
};

// The menu label of the window numbered number (1 to 9): its caption, with
// '&' kept as a character.
QString WindowMenuLabel(int number, const QString &caption);
