#include "platform/x11/X11Window.h"
#include "platform/x11/X11Atoms.h"
#include "platform/x11/X11EventRouter.h"
#include "platform/x11/XcbReply.h"

#include <QWindow>

#include <xcb/xcb.h>

namespace vantrop::platform::X11Window {

namespace {

// Adds (or removes) up to two states: a mapped window asks the window manager (EWMH client message; action 1 adds,
// 0 removes), an unmapped one carries added states itself, which Qt merges with its own when mapping.
void changeState(QWindow& window, bool add, xcb_atom_t first, xcb_atom_t second)
{
    xcb_connection_t* c = x11::connection();
    if (!c)
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = x11::atom("_NET_WM_STATE");
    if (window.isVisible()) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = add ? 1 : 0;
        event.data.data32[1] = first;
        event.data.data32[2] = second;
        event.data.data32[3] = 1; // from a normal application
        xcb_send_event(c, 0, x11::rootWindow(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else if (add) {
        const xcb_atom_t atoms[2] = {first, second};
        xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, second ? 2 : 1, atoms);
    }
    xcb_flush(c);
}

} // namespace

void skipTaskbarAndPager(QWindow& window)
{
    if (!x11::connection())
        return;
    changeState(window, true, x11::atom("_NET_WM_STATE_SKIP_TASKBAR"), x11::atom("_NET_WM_STATE_SKIP_PAGER"));
}

void setOnAllDesktops(QWindow& window, bool on)
{
    xcb_connection_t* c = x11::connection();
    if (!c)
        return;
    changeState(window, on, x11::atom("_NET_WM_STATE_STICKY"), XCB_ATOM_NONE);
    // Window managers without the sticky state (openbox) move a window to every desktop through _NET_WM_DESKTOP.
    constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
    std::uint32_t desktop = allDesktops;
    if (!on) {
        const xcb_atom_t current = x11::atom("_NET_CURRENT_DESKTOP");
        const x11::XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, x11::rootWindow(), current, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        desktop = reply && xcb_get_property_value_length(reply.get()) == 4
                      ? *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()))
                      : 0;
    }
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t property = x11::atom("_NET_WM_DESKTOP");
    if (window.isVisible()) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = property;
        event.data.data32[0] = desktop;
        event.data.data32[1] = 1; // from a normal application
        xcb_send_event(c, 0, x11::rootWindow(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_CARDINAL, 32, 1, &desktop);
    }
    xcb_flush(c);
}

void setAbove(QWindow& window, bool on)
{
    if (!x11::connection())
        return;
    changeState(window, on, x11::atom("_NET_WM_STATE_ABOVE"), XCB_ATOM_NONE);
}

void offerOnlyClosing(QWindow& window)
{
    xcb_connection_t* c = x11::connection();
    if (!c)
        return;
    // flags, functions, decorations, input mode, status; only the functions are given, so the decorations stay the
    // window manager's.
    constexpr std::uint32_t functionsGiven = 1U << 0;
    constexpr std::uint32_t close = 1U << 5;
    const std::uint32_t hints[5] = {functionsGiven, close, 0, 0, 0};
    const xcb_atom_t property = x11::atom("_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), property, property, 32, 5, hints);
    xcb_flush(c);
}

void flush()
{
    if (xcb_connection_t* c = x11::connection())
        xcb_flush(c);
}

bool compositing()
{
    xcb_connection_t* c = x11::connection();
    if (!c)
        return true;
    const xcb_atom_t selection = x11::atom("_NET_WM_CM_S0"); // our windows live on the display's first screen
    const x11::XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace vantrop::platform::X11Window
