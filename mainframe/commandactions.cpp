/*
 * Keeps one QAction per command id in a hash, made on the first request and reused after that.
 * Triggering an action hands its id to the frame's command routing. Each time this thread's event
 * dispatcher is about to block, UpdateAll asks the frame's update routing for every id's enabled
 * and check state, and changes only what differs.
 */
#include "mainframe/commandactions.h"

#include "platform/docview.h"
#include "res/strings.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QThread>

CCommandActions::CCommandActions(CMDIFrameWnd *frame) : QObject(frame), m_pFrame(frame)
{
    if (auto *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CCommandActions::UpdateAll);
}

QAction *CCommandActions::Action(unsigned id, const QString &text)
{
    // A second request for an id returns the existing action. Its text is filled in only while it
    // still has none, so the first non-empty text is the one that stays.
    if (QAction *action = m_actions.value(id)) {
        if (!text.isEmpty() && action->text().isEmpty())
            action->setText(text);
        return action;
    }
    auto *action = new QAction(text, m_pFrame);
    action->setData(id);
    const QString tip = CommandToolTip(id);
    if (!tip.isEmpty())
        action->setToolTip(tip);
    action->setStatusTip(CommandPrompt(id));
    if (action->text().isEmpty())
        action->setText(tip);
    connect(action, &QAction::triggered, this, [this, id] { m_pFrame->RouteCommand(id); });
    m_actions.insert(id, action);
    return action;
}

void CCommandActions::UpdateAll()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const CCmdUI ui = m_pFrame->RouteUpdate(it.key());
        QAction *action = it.value();
        if (action->isEnabled() != ui.m_bEnabled)
            action->setEnabled(ui.m_bEnabled);
        // Only a handler that sets a check state makes the action checkable. Nothing here makes it
        // uncheckable again.
        if (ui.m_bCheckSet) {
            if (!action->isCheckable())
                action->setCheckable(true);
            if (action->isChecked() != (ui.m_nCheck != 0))
                action->setChecked(ui.m_nCheck != 0);
        }
    }
}
