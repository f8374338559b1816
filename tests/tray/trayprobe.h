#pragma once
// What a test can see of a tray icon on a real X display: whether the
// notification area holds it, and which picture it shows on the screen.

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace trayprobe {

// The window that Qt's tray icon embeds into the notification area.
inline QWidget *IconWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return w;
    return nullptr;
}

// The icon sits inside another client's window (the notification area), not
// on the root window.
inline bool IsEmbedded()
{
    QWidget *icon = IconWindow();
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!icon || !x11 || !icon->testAttribute(Qt::WA_WState_Created))
        return false;
    xcb_connection_t *c = x11->connection();
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(icon->winId())), nullptr);
    if (!tree)
        return false;
    const bool embedded = tree->parent != tree->root;
    std::free(tree);
    return embedded && icon->isVisible();
}

enum class Picture { None, Yellow, Grey };

inline const char *Name(Picture p)
{
    return p == Picture::Yellow ? "yellow" : p == Picture::Grey ? "grey" : "none";
}

// Which background the screen shows inside rect: the yellow of the new-data
// icon, the grey of the program icon, or neither.
inline Picture PictureAt(const QRect &rect)
{
    if (rect.isEmpty())
        return Picture::None;
    const QImage image
        = QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
    int yellow = 0, grey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 170 && c.blue() < 90)
                ++yellow;
            else if (qAbs(c.red() - 0x9a) < 24 && qAbs(c.green() - 0xa0) < 24 && qAbs(c.blue() - 0xa6) < 24)
                ++grey;
        }
    const int enough = image.width() * image.height() / 10;
    if (yellow >= enough && yellow > grey)
        return Picture::Yellow;
    if (grey >= enough && grey > yellow)
        return Picture::Grey;
    return Picture::None;
}

} // namespace trayprobe
