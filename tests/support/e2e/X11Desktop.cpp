/*
 * Reads windows, focus and the XEmbed tray from the X server over one xcb connection and drives
 * the pointer. The private helpers each send a request and wait for its reply, and describe()
 * combines several of them into a Window, which the searches then filter. Nothing is cached
 * between calls, so a window can vanish between two requests; a null reply is therefore an
 * ordinary outcome and leads to a skipped window or an empty result. The waiting methods repeat
 * the plain lookups until they succeed or time runs out.
 */
#include "support/e2e/X11Desktop.h"

#include "support/Spin.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace vantrop::test {

// An unset variable, or a value other than "sni" and "none", counts as the XEmbed tray.
TrayKind sessionTray()
{
    const QByteArray tray = qgetenv("VANTROP_TRAY");
    if (tray == "sni")
        return TrayKind::statusNotifier;
    if (tray == "none")
        return TrayKind::none;
    return TrayKind::xembed;
}

namespace {
// Owns a reply from xcb, which is allocated with malloc and must be freed by the caller. It is
// null when the request failed, so test it before using the arrow. Copying is deleted because two
// owners would free the same memory.
template <typename T> struct Reply {
    T* p = nullptr;
    explicit Reply(T* reply) : p(reply) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};
} // namespace

struct X11Desktop::Private {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    int screen = 0;
    std::optional<DesktopPointer> pointer; // made once the server answers

    // The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE comes back only
    // when the request itself fails.
    xcb_atom_t atom(const char* name)
    {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The property's bytes, or nullopt when the window has none (or is gone).
    std::optional<QByteArray> property(xcb_window_t window, xcb_atom_t name,
                                       xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY)
    {
        // The length is counted in 32-bit units, so at most 65536 * 4 = 262144 bytes are read and
        // a longer value is cut off.
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1 << 16), nullptr));
        // A property of another type than the one asked for still reports its real type, but with
        // no bytes. The result is then an empty array and not nullopt, so callers must check the
        // size before reading numbers from it.
        if (!reply || reply->type == XCB_ATOM_NONE)
            return std::nullopt;
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.p)),
                          xcb_get_property_value_length(reply.p));
    }

    // The server lists children from bottom to top. A window that is gone gives an empty list.
    std::vector<xcb_window_t> children(xcb_window_t window)
    {
        Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!reply)
            return {};
        const xcb_window_t* list = xcb_query_tree_children(reply.p);
        return std::vector<xcb_window_t>(list, list + xcb_query_tree_children_length(reply.p));
    }

    xcb_window_t parent(xcb_window_t window)
    {
        Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        return reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
    }

    // Takes several round trips. A window that disappears before its attributes and geometry are
    // read gives nullopt; properties that are missing just leave their fields at the defaults.
    std::optional<Window> describe(xcb_window_t id)
    {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
        if (!attributes || !geometry)
            return std::nullopt;
        // Geometry is relative to the parent, so the window's own corner is translated to the
        // root. A window at (2, 3) in a parent whose corner is at (1000, 0) is reported at (1002,
        // 3).
        Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
        Window window;
        window.id = id;
        window.geometry = QRect(origin ? origin->dst_x : geometry->x, origin ? origin->dst_y : geometry->y,
                                geometry->width, geometry->height);
        window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        // The size is checked first because a property of the wrong type comes back empty, and
        // four bytes are read from it here.
        if (const auto pid = property(id, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL); pid && pid->size() >= 4)
            window.pid = *reinterpret_cast<const quint32*>(pid->constData());
        if (const auto name = property(id, atom("_NET_WM_NAME"), atom("UTF8_STRING")))
            window.title = QString::fromUtf8(*name);
        else if (const auto legacy = property(id, XCB_ATOM_WM_NAME))
            window.title = QString::fromLatin1(*legacy);
        // WM_CLASS holds two strings, each ended by a NUL: "app\0App\0" splits into "app", "App"
        // and an empty rest. value() gives an empty string where a part is missing.
        if (const auto wmClass = property(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
            const QList<QByteArray> parts = wmClass->split('\0');
            window.instance = QString::fromLatin1(parts.value(0));
            window.windowClass = QString::fromLatin1(parts.value(1));
        }
        return window;
    }
};

X11Desktop::X11Desktop() : d(std::make_unique<Private>())
{
    d->c = xcb_connect(nullptr, &d->screen);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked for
    // before the setup data is read.
    if (xcb_connection_has_error(d->c))
        throw std::runtime_error("X11Desktop: no X server");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->c));
    // The display name selects the screen by number, and the iterator can only be advanced one
    // screen at a time.
    for (int i = 0; i < d->screen; ++i)
        xcb_screen_next(&it);
    d->root = it.data->root;
    d->pointer.emplace();
}

X11Desktop::~X11Desktop()
{
    xcb_disconnect(d->c);
}

std::optional<X11Desktop::Window> X11Desktop::window(quint32 id)
{
    return d->describe(id);
}

// Goes through the direct children of the root. The attributes are tested first, so the several
// requests of describe() are spent only on viewable override-redirect windows.
std::vector<X11Desktop::Window> X11Desktop::unmanagedWindows(qint64 pid)
{
    std::vector<Window> found;
    for (const xcb_window_t id : d->children(d->root)) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(d->c, xcb_get_window_attributes(d->c, id), nullptr));
        if (!attributes || !attributes->override_redirect || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        if (std::optional<Window> window = d->describe(id); window && window->pid == pid)
            found.push_back(*window);
    }
    return found;
}

// Without a window manager that publishes the list, the result is empty. All conditions set in the
// query must hold together.
std::vector<X11Desktop::Window> X11Desktop::windows(const Query& query)
{
    std::vector<Window> found;
    const auto list = d->property(d->root, d->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (!list)
        return found;
    const auto* ids = reinterpret_cast<const xcb_window_t*>(list->constData());
    for (qsizetype i = 0; i < list->size() / qsizetype(sizeof(xcb_window_t)); ++i) {
        const std::optional<Window> window = d->describe(ids[i]);
        // A client can close after the list was read; its id then describes nothing and is
        // skipped.
        if (!window || (query.viewableOnly && !window->viewable))
            continue;
        if (query.pid && window->pid != query.pid)
            continue;
        if (!query.windowClass.isEmpty() && window->windowClass != query.windowClass &&
            window->instance != query.windowClass)
            continue;
        if (!query.title.isEmpty() && !window->title.contains(query.title))
            continue;
        found.push_back(*window);
    }
    return found;
}

// When several windows match, the first in the order of the client list is returned.
std::optional<X11Desktop::Window> X11Desktop::waitForWindow(const Query& query, std::chrono::milliseconds timeout)
{
    std::optional<Window> found;
    spinUntil(
        [&] {
            const std::vector<Window> list = windows(query);
            if (!list.empty())
                found = list.front();
            return found.has_value();
        },
        timeout);
    return found;
}

std::optional<X11Desktop::Window> X11Desktop::focusedWindow()
{
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(d->c, xcb_get_input_focus(d->c), nullptr));
    // Both values mean that no particular window has the focus, so there is nothing to describe.
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return std::nullopt;
    const auto list = d->property(d->root, d->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    // Walk up from the focus to the first client window.
    for (xcb_window_t w = focus->focus; w && w != d->root; w = d->parent(w)) {
        if (list) {
            const auto* ids = reinterpret_cast<const xcb_window_t*>(list->constData());
            for (qsizetype i = 0; i < list->size() / qsizetype(sizeof(xcb_window_t)); ++i) {
                if (ids[i] == w)
                    return d->describe(w);
            }
        }
    }
    // No client window is at or above the focus, or there is no client list, so the focused window
    // itself is described.
    return d->describe(focus->focus);
}

// The selection is named after the screen of this connection, for example _NET_SYSTEM_TRAY_S0 on
// screen 0.
quint32 X11Desktop::trayManager()
{
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(d->screen);
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(d->c, xcb_get_selection_owner(d->c, d->atom(name.constData())), nullptr));
    return owner ? owner->owner : 0;
}

std::optional<X11Desktop::Window> X11Desktop::trayIcon(qint64 pid)
{
    const xcb_window_t manager = trayManager();
    // Windows without _NET_WM_PID are described with pid 0, so a search for 0 would match icons
    // that name no process.
    if (!manager || pid <= 0)
        return std::nullopt;
    // Docked icons are reparented into windows of the tray's client, which need not be below the selection owner
    // (trayer's owner is a window of its own) and may themselves be inside the window manager's frame. So the whole
    // tree is walked, a level at a time with the requests of a level in flight together, and an icon counts when a
    // window of the tray's client (the same resource id base as the owner) is among its ancestors.
    const uint32_t mask = xcb_get_setup(d->c)->resource_id_mask;
    // Clearing the mask bits leaves the part of an id that is the same for all windows of one
    // client. With a mask of 0x1fffff, owner 0x0120000a gives 0x01200000, and 0x01200044 belongs
    // to the same client.
    const xcb_window_t trayClient = manager & ~mask;
    const xcb_atom_t xembedInfo = d->atom("_XEMBED_INFO");
    // inTray tells whether an ancestor of the window belongs to the tray's client; the window's
    // own client does not count.
    struct Node {
        xcb_window_t window;
        bool inTray;
    };
    std::vector<Node> level{{d->root, false}};
    while (!level.empty()) {
        std::vector<xcb_query_tree_cookie_t> trees;
        std::vector<xcb_get_property_cookie_t> infos;
        for (const Node& node : level) {
            trees.push_back(xcb_query_tree(d->c, node.window));
            // Only windows below one of the tray's are asked for _XEMBED_INFO. The zero cookie
            // marks that no request was sent, which the reading loop tests through its sequence
            // number.
            infos.push_back(node.inTray
                                ? xcb_get_property(d->c, 0, node.window, xembedInfo, XCB_GET_PROPERTY_TYPE_ANY, 0, 2)
                                : xcb_get_property_cookie_t{0});
        }
        std::vector<Node> next;
        std::optional<Window> found;
        // The loop runs to the end of the level even after a match, so that the reply to every
        // request sent is collected and freed. Returning from inside it would leave the rest
        // queued on the connection.
        for (size_t i = 0; i < level.size(); ++i) {
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(d->c, trees[i], nullptr));
            if (infos[i].sequence) {
                Reply<xcb_get_property_reply_t> info(xcb_get_property_reply(d->c, infos[i], nullptr));
                if (!found && info && info->type != XCB_ATOM_NONE) {
                    const std::optional<Window> icon = d->describe(level[i].window);
                    if (icon && icon->pid == pid)
                        found = icon;
                }
            }
            if (!tree)
                continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.p);
            // Once set, the mark is inherited by everything below, so an icon is recognised at any
            // depth.
            const bool inTray = level[i].inTray || (level[i].window & ~mask) == trayClient;
            for (int k = 0; k < xcb_query_tree_children_length(tree.p); ++k)
                next.push_back({children[k], inTray});
        }
        if (found)
            return found;
        level = std::move(next);
    }
    return std::nullopt;
}

// Returns nullopt on a timeout even if an icon was seen, because one that is still moving could be
// missed by a click.
std::optional<X11Desktop::Window> X11Desktop::waitForTrayIcon(qint64 pid, std::chrono::milliseconds timeout)
{
    // The tray lays its icons out again after a dock (trayer grows its panel and the window manager moves it), so
    // the icon counts as placed once its geometry held for a while.
    constexpr auto settle = std::chrono::milliseconds(150);
    std::optional<Window> found;
    QRect since;
    QElapsedTimer held;
    const bool placed = spinUntil(
        [&] {
            found = trayIcon(pid);
            // An icon that is missing, hidden or at most one pixel wide or high is not laid out
            // yet. Invalidating the timer makes the full 150 ms start over when it comes back.
            if (!found || !found->viewable || found->geometry.width() <= 1 || found->geometry.height() <= 1) {
                held.invalidate();
                return false;
            }
            // A changed geometry restarts the clock. An icon first seen at 0 ms that moves at 100
            // ms is accepted from 250 ms on, not from 150 ms.
            if (!held.isValid() || found->geometry != since) {
                since = found->geometry;
                held.start();
            }
            return held.elapsed() >= settle.count();
        },
        timeout);
    if (!placed)
        return std::nullopt;
    return found;
}

void X11Desktop::moveTo(QPoint point)
{
    d->pointer->moveTo(point);
}

// Moves, presses and releases in that order, with pauses between them, and blocks the calling
// thread for at least 60 ms.
void X11Desktop::click(QPoint point, Button button)
{
    moveTo(point);
    QThread::msleep(30); // the client sees the pointer arrive before the press, as with a real mouse
    d->pointer->press(button);
    QThread::msleep(30);
    d->pointer->release(button);
}

void X11Desktop::click(const Window& window, Button button)
{
    // The window may have moved since it was looked up, so its position is read again. If it is
    // gone, the click goes to where it was last known to be.
    const std::optional<Window> now = d->describe(window.id);
    click((now ? now->geometry : window.geometry).center(), button);
}

void X11Desktop::drag(QPoint from, QPoint to, int steps, Button button)
{
    moveTo(from);
    QThread::msleep(30);
    d->pointer->press(button);
    // Each point is computed from the start, so rounding does not add up, and the last step lands
    // exactly on the target. From (0, 0) to (120, 60) in 12 steps, the first stop is (10, 5). With
    // zero steps the button is released where it was pressed.
    for (int i = 1; i <= steps; ++i) {
        QThread::msleep(15);
        moveTo(from + (to - from) * i / steps);
    }
    QThread::msleep(30);
    d->pointer->release(button);
}

} // namespace vantrop::test
