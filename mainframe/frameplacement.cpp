#include "mainframe/frameplacement.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace FramePlacement {

QRect Of(const QWidget *window)
{
    return QRect(window->pos(), window->size());
}

void Apply(QWidget *window, const QRect &placement)
{
    window->move(placement.topLeft());
    // A stored size the window cannot take (a hand-edited RIGHT below LEFT)
    // leaves Qt's own limits in charge rather than a 0-pixel window.
    if (placement.width() > 0 && placement.height() > 0)
        window->resize(placement.size());
}

QSize DefaultSize(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return QSize(800, 600);
    return screen->availableGeometry().size() * 3 / 4;
}

QRect DefaultPlacement(const QWidget *window)
{
    QRect placement(QPoint(0, 0), DefaultSize(window));
    if (const QScreen *screen = window->screen())
        placement.moveCenter(screen->availableGeometry().center());
    return placement;
}

void SetStaysOnTop(QWidget *window, bool onTop)
{
    // QWidget::setWindowFlags() would re-create a shown window, and some
    // window managers move it on every toggle. The QWindow's flags change
    // _NET_WM_STATE_ABOVE on the window as it is; the widget keeps a record.
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    window->overrideWindowFlags(flags);
    if (QWindow *handle = window->windowHandle()) {
        Qt::WindowFlags native = handle->flags();
        native.setFlag(Qt::WindowStaysOnTopHint, onTop);
        handle->setFlags(native);
    }
}

bool StaysOnTop(const QWidget *window)
{
    if (const QWindow *handle = window->windowHandle())
        return handle->flags().testFlag(Qt::WindowStaysOnTopHint);
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace FramePlacement
