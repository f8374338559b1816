#pragma once

#include <QHash>
#include <QObject>

class QAction;
class CMDIFrameWnd;

// One QAction per command id, shared by menus, toolbars and shortcuts.
// Triggering an action routes its command through the frame; the update pass
// asks the routing for each command's enabled and checked state, as the
// frame's idle processing does: when a menu opens and whenever the event loop
// is about to wait.
class CCommandActions : public QObject
{
    Q_OBJECT
public:
    explicit CCommandActions(CMDIFrameWnd *frame);

    // The action for id, created on first use with text: the menu text, where
    // a part after "\t" is shown as the item's key and may hold its mnemonic.
    // Without text the tool tip names the action.
    QAction *Action(unsigned id, const QString &text = QString());
    QAction *Find(unsigned id) const { return m_actions.value(id); }
    // Enabled and checked states of every action from the update handlers.
    void UpdateAll();

private:
    CMDIFrameWnd *m_pFrame;
    QHash<unsigned, QAction *> m_actions;
};
