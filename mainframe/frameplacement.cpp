#include "mainframe/frameplacement.h"

#include "platform/profile.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {
const QString kSection = QStringLiteral("윈도우");
const QString kLeft = QStringLiteral("LEFT");
const QString kTop = QStringLiteral("TOP");
const QString kRight = QStringLiteral("RIGHT");
const QString kBottom = QStringLiteral("BOTTOM");
const QString kAlwaysOnTop = QStringLiteral("Always on Top");

int ReadInt(const CProfile *profile, const QString &key, int defaultValue)
{
    return profile ? profile->GetProfileInt(kSection, key, defaultValue) : defaultValue;
}
} // namespace

namespace FramePlacement {

bool Read(const CProfile *profile, QRect &placement)
{
    if (ReadInt(profile, kLeft, -1) <= 0)
        return false;
    const int left = ReadInt(profile, kLeft, 10);
    const int top = ReadInt(profile, kTop, 10);
    const int right = ReadInt(profile, kRight, 800);
    const int bottom = ReadInt(profile, kBottom, 600);
    placement = QRect(left, top, right - left, bottom - top);
    return true;
}

void Write(CProfile *profile, const QRect &placement)
{
    if (!profile)
        return;
    profile->WriteProfileInt(kSection, kLeft, placement.left());
    profile->WriteProfileInt(kSection, kTop, placement.top());
    profile->WriteProfileInt(kSection, kRight, placement.left() + placement.width());
    profile->WriteProfileInt(kSection, kBottom, placement.top() + placement.height());
}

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

int ReadAlwaysOnTop(const CProfile *profile)
{
    return ReadInt(profile, kAlwaysOnTop, 0);
}

void WriteAlwaysOnTop(CProfile *profile, int onTop)
{
    if (profile)
        profile->WriteProfileInt(kSection, kAlwaysOnTop, onTop);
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
