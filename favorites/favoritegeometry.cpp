/*
 * Rectangle arithmetic for the favourites widgets, done without widgets: the parts of an icon
 * button, the height of a list row, and where the popup goes next to its anchor on the available
 * screen area.
 */
#include "favorites/favoritegeometry.h"

#include <algorithm>

namespace {

// The rectangle from left, top to right, bottom, the last two exclusive.
QRect Edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

IconButtonLayout LayoutIconButton(const QSize &client, const QSize &picture)
{
    const int w = picture.width();
    const int h = picture.height();
    // With no room to centre (the picture is as tall as the client or taller), the picture sits 6
    // pixels down. For example, client 24 and picture 20 give d 4 and top max(2, 4) = 4.
    int top = 6;
    const int d = client.height() - h;
    if (d > 0)
        top = std::max(d / 2, 4);
    IconButtonLayout layout;
    layout.rcPicture = Edges(6, top, w + 6, top + h);
    const int pictureRight = w + 6;
    layout.rcText = Edges(pictureRight + 6, 6, client.width() - 6, client.height() - 6);
    layout.rcFocus = Edges(pictureRight + 4, 4, client.width() - 4, client.height() - 4);
    return layout;
}

int IconListRowHeight(int textHeight, int iconHeight)
{
    int height = textHeight;
    if (iconHeight > 0)
        height = std::max(height, iconHeight + 4);
    return height + 4;
}

QPoint FavoritePopupPosition(const QRect &anchor, const QSize &popup, const QRect &screen)
{
    // bottomLeft() is the anchor's last row of pixels, inside the anchor, so the extra pixel
    // starts the popup just below it.
    QPoint pos = anchor.bottomLeft() + QPoint(0, 1);
    if (!screen.isValid())
        return pos;
    if (pos.x() + popup.width() > screen.x() + screen.width())
        pos.setX(screen.x() + screen.width() - popup.width());
    if (pos.y() + popup.height() > screen.y() + screen.height()) {
        const int above = anchor.top() - popup.height();
        pos.setY(above >= screen.top() ? above : screen.y() + screen.height() - popup.height());
    }
    pos.setX(std::max(pos.x(), screen.left()));
    pos.setY(std::max(pos.y(), screen.top()));
    return pos;
}
