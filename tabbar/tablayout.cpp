/*
 * Computes where the tab bar and the MDI area lie. CalcDocAreaLayout insets the document area by
 * the border through BorderClientRect, then removes the tab row and the frame through
 * TabDisplayRect.
 */
#include "tabbar/tablayout.h"

namespace {

// One axis: start and extent.
void ShrinkAxis(int &start, int &extent, int border)
{
    // Example: start 0, extent 10, border 3 gives start 3, extent 4; an extent of 6 or less
    // collapses instead.
    if (extent > 2 * border) {
        start += border;
        extent -= 2 * border;
    } else {
        start += extent;
        extent = 0;
    }
}

} // namespace

QRect BorderClientRect(const QRect &window, int border)
{
    int x = window.x(), w = window.width();
    int y = window.y(), h = window.height();
    ShrinkAxis(x, w, border);
    ShrinkAxis(y, h, border);
    return QRect(x, y, w, h);
}

QRect TabDisplayRect(const QRect &client, int tabRowHeight, int frameWidth)
{
    const int x = client.x() + frameWidth;
    const int y = client.y() + tabRowHeight + frameWidth;
    const int w = client.width() - 2 * frameWidth;
    const int h = client.height() - tabRowHeight - 2 * frameWidth;
    if (w < 0 || h < 0)
        return QRect(0, 0, 0, 0);
    return QRect(x, y, w, h);
}

DocAreaLayout CalcDocAreaLayout(const QRect &area, bool barShown, int border, int tabRowHeight,
                                int frameWidth)
{
    // The bar rectangle stays a null QRect; the layout code reads it only while the bar is shown.
    if (!barShown)
        return {QRect(), area};
    return {area, TabDisplayRect(BorderClientRect(area, border), tabRowHeight, frameWidth)};
}
