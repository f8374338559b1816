/*
 * Picks where the caption animation meets the notification area, falling back from the icon's
 * rectangle to the area's window to a work-area corner, and computes each frame the caption passes
 * through.
 */
#include "tray/traytarget.h"

#include <QtGlobal>

QRect ChooseTrayTargetRect(const QRect &iconGeometry, const QRect &notificationArea, const QRect &workArea)
{
    if (iconGeometry.isValid() && !iconGeometry.isEmpty())
        return iconGeometry;
    if (notificationArea.isValid() && !notificationArea.isEmpty())
        return notificationArea;
    QRect corner = workArea;
    // right() is the last pixel, so a work area ending at 1919 gives left 1770 and a width of 150.
    corner.setLeft(workArea.right() + 1 - 150);
    corner.setTop(workArea.bottom() + 1 - 30);
    return corner;
}

QRect CaptionFrameAt(const QRect &from, const QRect &to, double progress)
{
    // Out-of-range progress is clamped, so frames never overshoot either end.
    const double t = qBound(0.0, progress, 1.0);
    const auto lerp = [t](int a, int b) { return a + qRound((b - a) * t); };
    return QRect(QPoint(lerp(from.left(), to.left()), lerp(from.top(), to.top())),
        QPoint(lerp(from.right(), to.right()), lerp(from.bottom(), to.bottom())));
}
