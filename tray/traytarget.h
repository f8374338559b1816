#pragma once

#include <QRect>

// Where the caption animation to and from the notification area ends: the
// tray icon's own rectangle when the tray tells it, else the notification
// area's window, else the bottom-right 150 x 30 pixels of the work area.
// Empty rectangles count as unknown.
QRect ChooseTrayTargetRect(const QRect &iconGeometry, const QRect &notificationArea, const QRect &workArea);

// The rectangle of a frame that travels from `from` to `to`, at progress
// 0.0 (from) to 1.0 (to); each edge moves in a straight line.
QRect CaptionFrameAt(const QRect &from, const QRect &to, double progress);
