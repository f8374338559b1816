#pragma once

#include <QRect>

class CProfile;
class QWidget;

// Where the main window stood when it was last closed, and whether it stays
// on top, kept in the profile section "윈도우". A null profile reads as
// nothing stored and ignores writes.
//
// The stored rectangle is the frame's top-left corner (decorations included,
// which is where QWidget::move() puts a window) with the client area's size
// (what QWidget::resize() sets), so a placement comes back exactly whatever
// decorations the window manager draws.
namespace FramePlacement {

// The stored placement; false when "LEFT" is absent or 0 or less.
bool Read(const CProfile *profile, QRect &placement);
void Write(CProfile *profile, const QRect &placement);
// The window's placement as Write stores it.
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

int ReadAlwaysOnTop(const CProfile *profile);
void WriteAlwaysOnTop(CProfile *profile, int onTop);
// Keeps the window above others, or not, without re-creating or moving it.
void SetStaysOnTop(QWidget *window, bool onTop);
bool StaysOnTop(const QWidget *window);

} // namespace FramePlacement
