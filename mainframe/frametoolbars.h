#pragma once

#include <QHash>
#include <QSize>
#include <QString>

#include <initializer_list>

class QAction;
class QMainWindow;
class QToolBar;

// A button of a toolbar: a command and the picture for it (a file in
// :/lumvue/icons/, without ".svg"); a null picture marks a separator.
struct ToolBarButton
{
    unsigned nID;
    const char *pszIcon;
};
inline constexpr ToolBarButton kToolBarSeparator{0, nullptr};

// Adds a toolbar at the top of frame with the commands' actions, in order, on
// the same row as the toolbars before it. Buttons take their tool tips and
// accessible names from the command strings; their pictures do not appear in
// menus.
QToolBar *AddFrameToolBar(QMainWindow *frame, const QHash<unsigned, QAction *> &actions, const QString &objectName,
                          QSize iconSize, std::initializer_list<ToolBarButton> buttons);
