#pragma once

#include <functional>
#include <unordered_map>

// State that an update handler gives one command's menu item and toolbar button.
class CCmdUI
{
public:
    explicit CCmdUI(unsigned id) : m_nID(id) {}

    void Enable(bool on = true) { m_bEnabled = on; }
    void SetCheck(int check = 1) { m_nCheck = check; m_bCheckSet = true; }

    unsigned m_nID;
    bool m_bEnabled = false;
    int m_nCheck = 0;
    bool m_bCheckSet = false;
};

// Anything that handles commands by id: views, documents, frames, the application.
// Handlers are registered in the constructor of the derived class.
class CCmdTarget
{
public:
    virtual ~CCmdTarget() = default;

    bool HasCommandHandler(unsigned id) const { return m_mapCommands.count(id) != 0; }

    // Runs the command handler for id; false when this target has none.
    bool OnCmdMsg(unsigned id);
    // Runs the update handler for ui.m_nID. A target with a command handler but
    // no update handler enables the command. False when it has neither.
    bool OnUpdateCmdMsg(CCmdUI &ui);

protected:
    void OnCommand(unsigned id, std::function<void()> handler);
    void OnUpdateCommand(unsigned id, std::function<void(CCmdUI &)> handler);

private:
    std::unordered_map<unsigned, std::function<void()>> m_mapCommands;
    std::unordered_map<unsigned, std::function<void(CCmdUI &)>> m_mapUpdates;
};

// Routes a command along a chain of targets (active view, its document, its
// frame, the main frame, the application); the first with a handler wins.
bool RouteCommand(std::initializer_list<CCmdTarget *> chain, unsigned id);
// The command's state along the same chain; disabled when nobody handles it.
CCmdUI RouteUpdate(std::initializer_list<CCmdTarget *> chain, unsigned id);
