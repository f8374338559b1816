#pragma once

#include <QRect>

// The window of the notification area on the X display (the owner of the
// system-tray selection of the first screen) in screen coordinates, when it
// is shown; an empty rectangle without one or without X.
QRect FindNotificationAreaWindow();
