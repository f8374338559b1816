/*
 * Keeps a numbered list of the MDI area's document windows at the end of a menu. Fill runs on each
 * aboutToShow: it deletes every action tagged with the entry property, then adds a tagged
 * separator, one checkable entry per window up to kMaxListed, and a further entry when more
 * windows exist. Picking an entry goes through Choose, which restores a minimised window and
 * activates it. The further entry opens a list dialog of all captions through ChooseFromAll.
 */
#include "tabbar/windowmenu.h"

#include "res/resource.h"
#include "res/strings.h"

#include <QAction>
#include <QInputDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

// Dynamic property marking the actions this class adds, so Fill deletes only those and leaves the
// menu's own actions alone.
const char kEntryProperty[] = "windowListEntry";

} // namespace

QString WindowMenuLabel(int number, const QString &caption)
{
    QString text = caption;
    // Doubling keeps '&' literal: caption "A&B" as window 3 becomes "&3 A&&B", whose mnemonic is
    // the digit.
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QStringLiteral("&%1 %2").arg(number).arg(text);
}

CWindowMenuList::CWindowMenuList(QMenu *menu, QMdiArea *area) : QObject(menu), m_pMenu(menu), m_pArea(area)
{
    connect(menu, &QMenu::aboutToShow, this, &CWindowMenuList::Fill);
}

QList<QAction *> CWindowMenuList::Entries() const
{
    QList<QAction *> entries;
    if (m_pMenu)
        for (QAction *action : m_pMenu->actions())
            if (action->property(kEntryProperty).isValid() && !action->isSeparator())
                entries.append(action);
    return entries;
}

void CWindowMenuList::Fill()
{
    if (!m_pMenu)
        return;
    for (QAction *action : m_pMenu->actions())
        if (action->property(kEntryProperty).isValid())
            delete action;
    if (!m_pArea)
        return;
    const QList<QMdiSubWindow *> windows = m_pArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    QMdiSubWindow *active = m_pArea->currentSubWindow();
    m_pMenu->addSeparator()->setProperty(kEntryProperty, true);
    // Numbered from 1 in creation order, so the mnemonic digits run 1 to 9.
    for (int i = 0; i < windows.size() && i < kMaxListed; ++i) {
        QMdiSubWindow *window = windows[i];
        QAction *action = m_pMenu->addAction(WindowMenuLabel(i + 1, window->windowTitle()));
        action->setProperty(kEntryProperty, true);
        action->setCheckable(true);
        action->setChecked(window == active);
        // The window is held through a QPointer, so an entry whose window has been destroyed
        // meanwhile does nothing.
        connect(action, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(window)] {
            if (w)
                Choose(w);
        });
    }
    if (windows.size() > kMaxListed) {
        QAction *more = m_pMenu->addAction(LoadResString(IDS_MORE_WINDOWS));
        more->setProperty(kEntryProperty, true);
        // After the menu has closed.
        connect(more, &QAction::triggered, this, &CWindowMenuList::ChooseFromAll, Qt::QueuedConnection);
    }
}

void CWindowMenuList::Choose(QMdiSubWindow *window)
{
    if (!m_pArea || !window)
        return;
    if (window->isMinimized())
        window->showNormal();
    m_pArea->setActiveSubWindow(window);
}

void CWindowMenuList::ChooseFromAll()
{
    if (!m_pArea)
        return;
    const QList<QMdiSubWindow *> windows = m_pArea->subWindowList(QMdiArea::CreationOrder);
    QStringList captions;
    for (QMdiSubWindow *window : windows)
        captions.append(window->windowTitle());
    QInputDialog dialog(m_pArea->window());
    dialog.setObjectName(QStringLiteral("selectWindowDialog"));
    dialog.setWindowTitle(LoadResString(IDS_SELECT_WINDOW));
    dialog.setLabelText(LoadResString(IDS_SELECT_WINDOW_LABEL));
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog.setComboBoxItems(captions);
    const qsizetype active = windows.indexOf(m_pArea->currentSubWindow());
    if (active >= 0)
        dialog.setTextValue(captions[active]);
    // Windows that go while the list is open are not chosen.
    QList<QPointer<QMdiSubWindow>> live(windows.cbegin(), windows.cend());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString chosen = dialog.textValue();
    // The first caption that matches and whose window still exists wins: with two windows titled
    // alike, the earlier-created one is chosen unless it has gone.
    for (int i = 0; i < captions.size(); ++i)
        if (captions[i] == chosen && live[i]) {
            Choose(live[i]);
            return;
        }
}
