/*
 * Makes a QAction for a command id, carrying the id as data, with tooltip and status prompt.
 */
#include "mainframe/commandaction.h"

#include "res/strings.h"

#include <QAction>

QAction *NewCommandAction(unsigned id, QObject *parent)
{
    auto *action = new QAction(LoadMenuText(id), parent);
    action->setData(id);
    const QString tip = CommandToolTip(id);
    if (!tip.isEmpty())
        action->setToolTip(tip);
    action->setStatusTip(CommandPrompt(id));
    // Without menu text, the tooltip serves as the action's text.
    if (action->text().isEmpty())
        action->setText(tip);
    return action;
}
