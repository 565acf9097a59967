#include "platform/x11/X11Window.h"
#include "platform/x11/X11Atoms.h"
#include "platform/x11/X11EventRouter.h"
#include "platform/x11/XcbReply.h"

#include <QWindow>

#include <xcb/xcb.h>

namespace vantrop::platform::X11Window {

void skipTaskbarAndPager(QWindow& window)
{
    xcb_connection_t* c = x11::connection();
    if (!c)
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = x11::atom("_NET_WM_STATE");
    const xcb_atom_t skip[2] = {x11::atom("_NET_WM_STATE_SKIP_TASKBAR"), x11::atom("_NET_WM_STATE_SKIP_PAGER")};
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
        xcb_send_event(c, 0, x11::rootWindow(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // An unmapped one carries the state itself; Qt merges its own states into it when mapping.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 2, skip);
    }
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
