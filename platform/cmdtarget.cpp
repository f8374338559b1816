/*
 * Dispatches commands and their update queries by id through each target's two maps. RouteCommand
 * and RouteUpdate walk a chain, skip null entries and stop at the first target that claims the id.
 */
#include "platform/cmdtarget.h"

bool CCmdTarget::OnCmdMsg(unsigned id)
{
    auto it = m_mapCommands.find(id);
    if (it == m_mapCommands.end())
        return false;
    // The handler may destroy this target (close, exit): call a copy.
    auto handler = it->second;
    handler();
    return true;
}

bool CCmdTarget::OnUpdateCmdMsg(CCmdUI &ui)
{
    if (auto it = m_mapUpdates.find(ui.m_nID); it != m_mapUpdates.end()) {
        // Enabled before the handler runs, so a handler that only sets the check leaves the
        // command enabled.
        ui.m_bEnabled = true;
        it->second(ui);
        return true;
    }
    if (HasCommandHandler(ui.m_nID)) {
        ui.m_bEnabled = true;
        return true;
    }
    return false;
}

void CCmdTarget::OnCommand(unsigned id, std::function<void()> handler)
{
    // A second registration for the same id replaces the first.
    m_mapCommands[id] = std::move(handler);
}

void CCmdTarget::OnUpdateCommand(unsigned id, std::function<void(CCmdUI &)> handler)
{
    m_mapUpdates[id] = std::move(handler);
}

bool RouteCommand(std::initializer_list<CCmdTarget *> chain, unsigned id)
{
    for (CCmdTarget *target : chain)
        if (target && target->OnCmdMsg(id))
            return true;
    return false;
}

CCmdUI RouteUpdate(std::initializer_list<CCmdTarget *> chain, unsigned id)
{
    CCmdUI ui(id);
    for (CCmdTarget *target : chain)
        if (target && target->OnUpdateCmdMsg(ui))
            return ui;
    ui.m_bEnabled = false;
    return ui;
}
