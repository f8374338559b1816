#include "mainframe/mainframe.h"

#include "platform/settings.h"
#include "tailview/filtermode.h"
#include "tailview/followerview.h"

#include <QMenu>

// The main window's line filter: what the views ask of it, the check box,
// the mode and the text box's menu, kept in the settings as they change.

int CMainFrame::IsFilterChecked() const
{
    return FilterBar::IsChecked(*this);
}

QString CMainFrame::GetFilterText() const
{
    return FilterBar::Text(*this);
}

int CMainFrame::GetFilterCount() const
{
    return FilterBar::Count(*this);
}

int CMainFrame::GetFilterMode() const
{
    return FilterBar::Mode(*this);
}

void CMainFrame::SetFilterMode(int mode)
{
    m_nFilterMode = int(FilterModeFromStored(mode));
    FilterBar::ShowMode(*this);
    FilterBar::ShowValidity(*this);
    if (auto *view = qobject_cast<CFollowerView *>(GetActiveView()))
        view->OnReloadRequest();
    if (CSettings *settings = Settings()) {
        CFilterSettings filter = settings->Filter();
        filter.nMode = FilterBar::Mode(*this);
        settings->SetFilter(filter);
        settings->Save();
    }
}

void CMainFrame::OnFilterEditMenu(const QPoint &pos)
{
    if (!m_pFilterEdit)
        return;
    // The text box's own commands, then how its text selects lines.
    QMenu *menu = m_pFilterEdit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    FilterBar::AddModeActions(*this, menu, [this](int mode) { SetFilterMode(mode); });
    menu->popup(m_pFilterEdit->mapToGlobal(pos));
}

void CMainFrame::OnFilterCheck()
{
    if (m_pFilterEdit)
        m_pFilterEdit->setFocus();
    // Only the active document reloads at once; the others take the new
    // setting with their next read.
    if (auto *view = qobject_cast<CFollowerView *>(GetActiveView()))
        view->OnReloadRequest();
    if (CSettings *settings = Settings()) {
        CFilterSettings filter = settings->Filter();
        filter.nCheck = FilterBar::IsChecked(*this);
        settings->SetFilter(filter);
        settings->Save();
    }
}
