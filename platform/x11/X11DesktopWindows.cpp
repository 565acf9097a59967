/*
 * Reads the properties that clients and the window manager set on windows, and asks for activation
 * with a client message to the root window. Property reads go through property(), which waits for
 * the server and returns an owned reply or null; callers then check the format before they use the
 * bytes. Nothing is cached, and a window can vanish between two requests, so a failed read is an
 * ordinary outcome here.
 */
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/X11Atoms.h"
#include "platform/x11/X11EventRouter.h"
#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace vantrop::platform {
namespace {

using x11::atom;
using x11::connection;

template <typename T> using Reply = x11::XcbReply<T>;

// One property of a window, at most 4096 32-bit units of it.
Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, quint32 window, xcb_atom_t name, xcb_atom_t type)
{
    xcb_generic_error_t* error = nullptr; // taken here, so that a vanished window is no error on Qt's queue
    // A missing property still gives a reply, with format 0 and no bytes, and one of another type
    // gives its real format but no bytes. A non-null reply alone therefore proves nothing about
    // the value.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 4096), &error));
    const Reply<xcb_generic_error_t> dropped(error);
    return reply;
}

class X11DesktopWindows final : public DesktopWindows {
public:
    quint32 activeWindow() override
    {
        xcb_connection_t* c = connection();
        if (!c)
            return 0;
        const auto reply = property(c, x11::rootWindow(), atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        // The length is in bytes, so 4 is one window id.
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return 0;
        return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    }

    std::optional<RunningApplication> applicationOf(quint32 window) override
    {
        xcb_connection_t* c = connection();
        if (!c || window == 0)
            return std::nullopt;
        const auto wmClass = property(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        if (!wmClass || wmClass->format != 8)
            return std::nullopt;
        // WM_CLASS is two NUL-terminated strings: the instance, then the class.
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
        const int length = xcb_get_property_value_length(wmClass.get());
        // Built with an explicit length, because the value holds a NUL in its middle that must
        // survive the copy.
        const QByteArray value(bytes, length);
        const qsizetype split = value.indexOf('\0');
        if (split < 0)
            return std::nullopt;
        // For "xterm\0XTerm\0" split is 5, the rest is "XTerm\0" and the cut below leaves "XTerm".
        // If the closing NUL is missing, the rest is taken whole.
        QByteArray className = value.mid(split + 1);
        if (const qsizetype end = className.indexOf('\0'); end >= 0)
            className.truncate(end);
        if (className.isEmpty())
            return std::nullopt;
        RunningApplication app;
        app.name = QString::fromLocal8Bit(className);
        // Lower case makes "XTerm" and "xterm" the same identity.
        app.identity = app.name.toLower();
        app.window = window;
        // The process id is optional: without a usable property the application is still returned
        // and app.pid keeps its initial value.
        const auto pid = property(c, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
            app.pid = *static_cast<const quint32*>(xcb_get_property_value(pid.get()));
        return app;
    }

    // Without an active window the id is 0, which applicationOf() turns into nullopt.
    std::optional<RunningApplication> activeApplication() override { return applicationOf(activeWindow()); }

    bool activate(quint32 window) override
    {
        xcb_connection_t* c = connection();
        if (!c || window == 0)
            return false;
        xcb_client_message_event_t event;
        // The event goes out as raw bytes, so the fields not set below must be zero rather than
        // stack contents.
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        // The window to activate is named inside the event; the event itself is sent to the root
        // window, where the window manager listens.
        event.window = window;
        event.type = atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2; // source: a pager, which window managers obey without focus-stealing checks
        event.data.data32[1] = XCB_CURRENT_TIME;
        const auto cookie = xcb_send_event_checked(
            c, 0, x11::rootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
        // Waits for the server's answer. True means that the request was accepted, not that the
        // window has become active: that is up to the window manager.
        Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        return !error;
    }
};

// The atoms of a window's ATOM list property.
QList<quint32> atoms(xcb_connection_t* c, quint32 window, xcb_atom_t name)
{
    QList<quint32> list;
    const auto reply = property(c, window, name, XCB_ATOM_ATOM);
    if (!reply || reply->format != 32)
        return list;
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // Bytes to 32-bit atoms: 12 bytes are 3 entries.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        list.append(values[i]);
    return list;
}

} // namespace

// Collects the rectangles of viewable clients that are docks or have the "above" state, in root
// coordinates and in the order of the client list. The id in except is compared with client window
// ids, not with those of window manager frames.
QList<QRect> windowsKeptAbove(quint32 except)
{
    QList<QRect> frames;
    xcb_connection_t* c = connection();
    if (!c)
        return frames;
    const xcb_window_t root = x11::rootWindow();
    const auto clients = property(c, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (!clients || clients->format != 32)
        return frames;
    const xcb_atom_t above = atom("_NET_WM_STATE_ABOVE");
    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    const auto* ids = static_cast<const quint32*>(xcb_get_property_value(clients.get()));
    const int count = xcb_get_property_value_length(clients.get()) / 4;
    for (int i = 0; i < count; ++i) {
        const quint32 id = ids[i];
        if (id == except)
            continue;
        // Either mark is enough. The window type is requested only when the state lacks "above",
        // which saves a round trip for windows that have it.
        if (!atoms(c, id, atom("_NET_WM_STATE")).contains(above) &&
            !atoms(c, id, atom("_NET_WM_WINDOW_TYPE")).contains(dock))
            continue;
        xcb_generic_error_t* error = nullptr; // a window gone meanwhile is no error on Qt's queue
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), &error));
        const Reply<xcb_generic_error_t> noAttributes(error);
        // Viewable means that the window and all its ancestors are mapped, so a window that is
        // unmapped, or sits in an unmapped frame, is left out.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        // The old pointer belongs to noAttributes by now, so it is cleared before the variable is
        // used again.
        error = nullptr;
        const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), &error));
        const Reply<xcb_generic_error_t> noGeometry(error);
        error = nullptr;
        // Geometry positions are relative to the parent, which may be a window manager's frame.
        // Translating the window's own (0, 0) gives root coordinates: a client at (4, 24) in a
        // borderless frame at (100, 50) yields (104, 74).
        const Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), &error));
        const Reply<xcb_generic_error_t> noOrigin(error);
        if (!geometry || !origin)
            continue;
        frames.append(QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height));
    }
    return frames;
}

std::unique_ptr<DesktopWindows> makeX11DesktopWindows()
{
    return std::make_unique<X11DesktopWindows>();
}

} // namespace vantrop::platform
