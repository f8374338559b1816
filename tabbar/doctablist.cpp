#include "tabbar/doctablist.h"

#include "platform/pathname.h"

#include <QHash>

QString RawTabTitle(const QString &answered, const QString &documentTitle, const QString &windowText)
{
    if (!answered.isEmpty())
        return answered;
    if (!documentTitle.isEmpty())
        return documentTitle;
    return windowText;
}

QString DisplayTabTitle(const QString &rawTitle)
{
    return PathForDisplay(QStringView(rawTitle).mid(rawTitle.lastIndexOf(QLatin1Char('/')) + 1));
}

QString TabToolTip(const QString &rawTitle, const QString &reason)
{
    const QString shown = PathForDisplay(rawTitle);
    return reason.isEmpty() ? shown : QStringLiteral("%1 (%2)").arg(shown, reason);
}

int CDocTabList::FindTab(DocWindow window, const QString &className) const
{
    for (int i = 0; i < m_arrItems.size(); ++i)
        if (m_arrItems[i].pWnd == window && m_arrItems[i].strClassName == className)
            return i;
    return -1;
}

int CDocTabList::FindTab(DocWindow window) const
{
    for (int i = 0; i < m_arrItems.size(); ++i)
        if (m_arrItems[i].pWnd == window)
            return i;
    return -1;
}

DocWindow CDocTabList::WindowAt(int index) const
{
    return index >= 0 && index < m_arrItems.size() ? m_arrItems[index].pWnd : nullptr;
}

bool CDocTabList::RemoveTab(DocWindow window, CTabControl &control)
{
    const int index = FindTab(window);
    if (index < 0)
        return false;
    control.DeleteItem(index);
    m_arrItems.removeAt(index);
    return true;
}

void CDocTabList::Clear()
{
    m_arrItems.clear();
    m_arrIcons.clear();
}

int CDocTabList::ImageFor(const DocWindowState &state, CTabControl &control)
{
    if (!state.hasIcon)
        return -1;
    const int cached = static_cast<int>(m_arrIcons.indexOf(state.className));
    if (cached >= 0)
        return cached;
    const int image = control.AddImage(state.window);
    // Entry i of the cache must stay image i.
    if (image == m_arrIcons.size())
        m_arrIcons.append(state.className);
    return image;
}

void CDocTabList::AddTab(const DocWindowState &state, CTabControl &control)
{
    const int image = ImageFor(state, control);
    const QString title = DisplayTabTitle(state.rawTitle);
    const QString tip = TabToolTip(state.rawTitle, state.reason);
    control.InsertItem(static_cast<int>(m_arrItems.size()), title, tip, image);
    m_arrItems.append({title, tip, state.className, state.window, state.rawTitle, state.reason});
}

bool CDocTabList::RefreshTabs(const QList<DocWindowState> &windows, DocWindow active, bool layoutPending,
                              CTabControl &control)
{
    bool changed = layoutPending;
    // Looked up after the walk: a tab removed further on shifts the indexes.
    const DocWindowState *activeState = nullptr;
    if (active) {
        // Each window's tab by address, made again after a tab goes: with
        // thousands of windows a search per window would cost their square.
        QHash<DocWindow, int> tabOf;
        const auto index = [this, &tabOf] {
            tabOf.clear();
            tabOf.reserve(m_arrItems.size());
            for (int i = int(m_arrItems.size()) - 1; i >= 0; --i)
                tabOf.insert(m_arrItems[i].pWnd, i); // the first of a window wins
        };
        index();
        for (const DocWindowState &w : windows) {
            const auto found = tabOf.constFind(w.window);
            int tab = found == tabOf.cend() ? -1 : *found;
            if (tab >= 0 && m_arrItems[tab].strClassName != w.className)
                tab = FindTab(w.window, w.className);
            if (tab >= 0 && w.visible) {
                if (w.window == active)
                    activeState = &w;
                TabItem &item = m_arrItems[tab];
                // Twice a second for every window: the texts are made again
                // only when what they are made from changed.
                if (item.strRawTitle == w.rawTitle && item.strReason == w.reason)
                    continue;
                item.strRawTitle = w.rawTitle;
                item.strReason = w.reason;
                const QString title = DisplayTabTitle(w.rawTitle);
                const QString tip = TabToolTip(w.rawTitle, w.reason);
                if (item.strTitle != title || item.strToolTip != tip) {
                    item.strTitle = title;
                    item.strToolTip = tip;
                    control.SetItemText(tab, title, tip);
                    changed = true;
                }
            } else if (tab >= 0) {
                control.DeleteItem(tab);
                m_arrItems.removeAt(tab);
                index();
                changed = true;
            } else if (w.documentWindow && w.visible) {
                // Selected by a later pass, once its window is the active one.
                AddTab(w, control);
                tabOf.insert(w.window, int(m_arrItems.size()) - 1);
                changed = true;
            }
            // A hidden window without a tab changes nothing; counting it as a
            // change would lay the frame out twice a second for as long as it
            // stays hidden.
        }
    }
    const int activeTab = activeState ? FindTab(activeState->window, activeState->className) : -1;
    if (activeTab >= 0 && activeTab != control.GetCurSel()) {
        control.SetCurSel(activeTab);
        return true;
    }
    return changed;
}
