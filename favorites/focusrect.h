#pragma once

class QPainter;
class QRect;

// A dotted rectangle drawn by inverting the pixels under it, as focus
// rectangles are drawn; drawing it twice in one place removes it. Nothing for
// an empty rectangle.
void DrawFocusRect(QPainter &painter, const QRect &rect);
