#pragma once

#include <QRect>

class QWidget;

// Placing the main window where it stood when it was last closed (kept in
// CWindowSettings), and keeping it on top.
//
// A placement is the frame's top-left corner (decorations included, which is
// where QWidget::move() puts a window) with the client area's size (what
// QWidget::resize() sets), so a placement comes back exactly whatever
// decorations the window manager draws.
namespace FramePlacement {

// The window's placement as it is kept.
QRect Of(const QWidget *window);
// Puts the window where placement says.
void Apply(QWidget *window, const QRect &placement);
// The size a window gets when nothing is stored: three quarters of the
// screen's available area, as desktops do for a new main window.
QSize DefaultSize(const QWidget *window);
// Where a window goes when nothing is stored: DefaultSize, in the middle of
// the screen's available area. Placed by the program, not the window
// manager, it starts wholly on the screen.
QRect DefaultPlacement(const QWidget *window);

// Keeps the window above others, or not, without re-creating or moving it.
void SetStaysOnTop(QWidget *window, bool onTop);
bool StaysOnTop(const QWidget *window);

} // namespace FramePlacement
