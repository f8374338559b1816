/*
 * Builds one toolbar for the main window from a list of command ids and icon names, taking each
 * button's QAction from the frame's shared command table, so a button and any menu item for that
 * id act through the same object. A null icon name adds a separator; any other name loads its
 * picture from the resources.
 */
#include "mainframe/frametoolbars.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

QToolBar *AddFrameToolBar(QMainWindow *frame, const QHash<unsigned, QAction *> &actions, const QString &objectName,
                          QSize iconSize, std::initializer_list<ToolBarButton> buttons)
{
    auto *bar = new QToolBar(frame);
    bar->setObjectName(objectName);
    bar->setIconSize(iconSize);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    // Right-clicking a bar offers no list of bars to hide: there is no way
    // back without one.
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const ToolBarButton &button : buttons) {
        if (!button.pszIcon) {
            bar->addSeparator();
            continue;
        }
        QAction *action = actions.value(button.nID);
        // An icon name "tb_open" becomes the resource :/lumvue/icons/tb_open.svg, set on the
        // shared action itself.
        action->setIcon(QIcon(QStringLiteral(":/lumvue/icons/%1.svg").arg(QLatin1String(button.pszIcon))));
        action->setIconVisibleInMenu(false);
        bar->addAction(action);
        if (QWidget *widget = bar->widgetForAction(action))
            widget->setAccessibleName(action->toolTip());
    }
    frame->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}
