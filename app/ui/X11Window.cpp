/*
 * Talks to the X server directly over the connection Qt already holds. Each query sends a request
 * and then waits for its reply, which the caller must release with free(). On a platform other
 * than X11 there is no connection: hiding from the taskbar does nothing and compositing is
 * reported as present.
 */
#include "app/ui/X11Window.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vantrop::X11Window {

namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The 0 asks the server to create the atom if it doesn't exist yet. A failed request yields
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A geometry reply also names the root of the window's screen, which saves searching the screen
// list.
xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window)
{
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

void skipTaskbarAndPager(QWindow& window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    // winId() creates the native window if there is none yet, so the property has something to sit
    // on.
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skip[2] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    if (window.isVisible()) {
        // A mapped window asks the window manager (EWMH: action 1 adds both properties).
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = 1;
        event.data.data32[1] = skip[0];
        event.data.data32[2] = skip[1];
        event.data.data32[3] = 1; // from a normal application
        // Sent to the root window with both substructure masks, because that is where the window
        // manager listens for state requests.
        xcb_send_event(c, 0, rootOf(c, id), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // An unmapped one carries the state itself; Qt merges its own states into it when mapping.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 2, skip);
    }
    // xcb buffers requests, so without a flush this one could wait until something else is sent.
    xcb_flush(c);
}

bool compositing()
{
    xcb_connection_t* c = connection();
    if (!c)
        return true;
    const xcb_atom_t selection = atom(c, "_NET_WM_CM_S0"); // our windows live on the display's first screen
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
    // A compositing manager owns this selection while it runs, so having an owner is the test. A
    // failed request counts as no compositing.
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace vantrop::X11Window
