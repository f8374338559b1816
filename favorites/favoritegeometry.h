#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Geometry of the favourites windows, without widgets.

// The three rectangles of an icon button that shows its picture centred
// vertically at the left and its text to the right, in client coordinates.
// On a narrow button the text and focus rectangles come out empty (negative
// width); they are used as they are, and nothing is drawn into them.
struct IconButtonLayout
{
    QRect rcPicture;
    QRect rcText;
    QRect rcFocus;
};
IconButtonLayout LayoutIconButton(const QSize &client, const QSize &picture);

// Height of a list row: the text's height, at least the icon's height plus 4
// when there are icons (iconHeight > 0), plus 4.
int IconListRowHeight(int textHeight, int iconHeight);

// Where the favourites popup goes: its top-left corner on the bottom-left
// corner of the anchor button. When that would put part of it outside the
// available screen area it is moved inside: to the left, and above the anchor
// when there is no room below; a popup larger than the screen keeps its
// top-left corner on the screen.
QPoint FavoritePopupPosition(const QRect &anchor, const QSize &popup, const QRect &screen);
