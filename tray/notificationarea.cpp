#include "tray/notificationarea.h"

#include <QGuiApplication>
#include <QScreen>

#ifdef LUMVUE_HAVE_XCB
#include <xcb/xcb.h>

#include <QHash>
#include <QList>

#include <cstdlib>
#include <memory>
#endif

#ifdef LUMVUE_HAVE_XCB
namespace {

struct FreeReply
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The window's rectangle on the root window, when it is shown and more than
// a dot.
QRect ShownRect(xcb_connection_t *c, xcb_window_t window)
{
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return QRect();
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry || geometry->width < 2 || geometry->height < 2)
        return QRect();
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr));
    if (!origin)
        return QRect();
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// Some hosts own the tray selection with a hidden proxy window and embed the
// icons elsewhere, each in a small wrapper of its own. The host's windows that
// hold windows of other clients (the icons) are those wrappers; the
// notification area is the window that holds them all.
QRect FindEmbeddingWindow(xcb_connection_t *c, xcb_window_t owner, xcb_window_t root)
{
    const uint32_t idMask = xcb_get_setup(c)->resource_id_mask;
    const auto clientOf = [idMask](xcb_window_t w) { return w & ~idMask; };
    const uint32_t host = clientOf(owner);
    QHash<xcb_window_t, xcb_window_t> parentOf;
    QList<xcb_window_t> embedders;
    QList<xcb_window_t> level{root};
    int visited = 0;
    // The tree is read a level at a time, the requests of a level sent together.
    while (!level.isEmpty() && visited < 4096) {
        QList<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(level.size());
        for (xcb_window_t w : level)
            cookies.append(xcb_query_tree(c, w));
        QList<xcb_window_t> next;
        for (qsizetype i = 0; i < level.size(); ++i) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookies.at(i), nullptr));
            ++visited;
            if (!tree)
                continue;
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            const int count = xcb_query_tree_children_length(tree.get());
            const xcb_window_t w = level.at(i);
            bool embedsOthers = false;
            for (int k = 0; k < count; ++k) {
                next.append(children[k]);
                parentOf.insert(children[k], w);
                if (clientOf(children[k]) != host)
                    embedsOthers = true;
            }
            if (w != root && clientOf(w) == host && embedsOthers && !ShownRect(c, w).isEmpty())
                embedders.append(w);
        }
        level = next;
    }
    if (embedders.isEmpty())
        return QRect();
    const auto chain = [&parentOf, root](xcb_window_t w) {
        QList<xcb_window_t> ancestors; // w first, the root's child last
        for (; w != root && w != XCB_WINDOW_NONE; w = parentOf.value(w, XCB_WINDOW_NONE))
            ancestors.append(w);
        return ancestors;
    };
    // The innermost window that holds every wrapper.
    QList<xcb_window_t> common = chain(embedders.first());
    for (qsizetype i = 1; i < embedders.size(); ++i) {
        const QList<xcb_window_t> other = chain(embedders.at(i));
        common.removeIf([&other](xcb_window_t w) { return !other.contains(w); });
    }
    if (common.isEmpty())
        return QRect();
    xcb_window_t area = common.first();
    // One wrapper alone: its holder is the area, unless the wrapper is a
    // top-level window of its own.
    if (embedders.size() == 1 && common.size() >= 3 && clientOf(common.at(1)) == host)
        area = common.at(1);
    return ShownRect(c, area);
}

} // namespace
#endif

QRect FindNotificationAreaWindow()
{
#ifdef LUMVUE_HAVE_XCB
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return QRect();
    static constexpr char kSelection[] = "_NET_SYSTEM_TRAY_S0";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kSelection - 1, kSelection), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return QRect();
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return QRect();
    QRect pixels = ShownRect(c, owner->owner);
    if (pixels.isEmpty()) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (screen)
            pixels = FindEmbeddingWindow(c, owner->owner, screen->root);
    }
    if (pixels.isEmpty())
        return QRect();
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    if (ratio == 1.0)
        return pixels;
    return QRect(QPoint(qRound(pixels.x() / ratio), qRound(pixels.y() / ratio)),
        QSize(qRound(pixels.width() / ratio), qRound(pixels.height() / ratio)));
#else
    return QRect();
#endif
}
