/*
 * Draws the dotted frame with a one-pixel cosmetic pen in a one-on, one-off dash, XOR-combined
 * with white, and restores the painter's state afterwards.
 */
#include "favorites/focusrect.h"

#include <QPainter>
#include <QPen>

void DrawFocusRect(QPainter &painter, const QRect &rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white);
    pen.setCosmetic(true);
    pen.setWidth(1);
    pen.setDashPattern({1.0, 1.0});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one because a stroked QRect spans its width plus the pen: a 10×4 rect gets its
    // frame on columns 0 to 9, inside the rectangle.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}
