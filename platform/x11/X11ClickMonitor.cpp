/*
 * Reports left and right mouse presses anywhere on the screen through XInput 2 raw events.
 * Starting a monitor checks the extension, selects raw presses on the root window if no other
 * monitor has done so, and subscribes to the router; a matching event then leads to a pointer
 * query and the handler. All monitors share the selection through a counter, so each successful
 * start must be balanced by one stop, which the destructor ensures.
 */
#include "platform/x11/ClickMonitor.h"

#include "platform/x11/X11EventRouter.h"
#include "platform/x11/XcbReply.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace vantrop::platform {

namespace {

constexpr std::uint32_t leftButton = 1;
constexpr std::uint32_t rightButton = 3;

// Raw presses are selected once on the root window for all monitors of the process; the last one to stop clears the
// selection.
int g_selections = 0;

bool selectRawPresses(xcb_connection_t* c, bool on)
{
    // The request expects the mask words directly after the header, and the 1 in the header is
    // their number. A zero mask ends the selection.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u};
    // The checked request waits for the server's answer; no error object means that it succeeded.
    const x11::XcbReply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_input_xi_select_events_checked(c, x11::rootWindow(), 1, &mask.head)));
    return !error;
}

class X11ClickMonitor final : public ClickMonitor {
public:
    ~X11ClickMonitor() override { stop(); }

    bool start(std::function<void(QPoint)> handler) override
    {
        // On a monitor that is already started this only swaps the handler and leaves the shared
        // counter alone.
        m_handler = std::move(handler);
        if (m_started) {
            return true;
        }
        xcb_connection_t* c = x11::connection();
        if (!c) {
            return false;
        }
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
        if (!extension || !extension->present) {
            return false;
        }
        const x11::XcbReply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        if (!version || version->major_version < 2) {
            return false;
        }
        if (g_selections == 0 && !selectRawPresses(c, true)) {
            return false;
        }
        // Counted only after the selection succeeded, so a failed start leaves nothing for stop to
        // undo.
        ++g_selections;
        m_started = true;
        const std::uint8_t opcode = extension->major_opcode;
        m_subscription = x11::EventSubscription(XCB_GE_GENERIC, [this, opcode](const void* e) {
            const auto& event = *static_cast<const xcb_input_raw_button_press_event_t*>(e);
            // Generic events of every extension arrive under the same event type, so the opcode
            // has to be compared before event_type means anything.
            if (event.extension == opcode && event.event_type == XCB_INPUT_RAW_BUTTON_PRESS &&
                (event.detail == leftButton || event.detail == rightButton)) {
                pressed();
            }
            return false;
        });
        return true;
    }

    void stop() override
    {
        if (!m_started) {
            return;
        }
        m_started = false;
        m_subscription = {};
        if (--g_selections == 0) {
            if (xcb_connection_t* c = x11::connection()) {
                selectRawPresses(c, false);
            }
        }
    }

private:
    // Raw events carry no position on the root window, so the pointer is queried when the event is
    // handled.
    void pressed()
    {
        xcb_connection_t* c = x11::connection();
        const x11::XcbReply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, x11::rootWindow()), nullptr));
        if (!pointer || !m_handler) {
            return;
        }
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        // Root coordinates are device pixels and are divided by the ratio: at a ratio of 2, an x
        // of 301 becomes 150.5 and rounds to 151.
        const QPoint point(qRound(pointer->root_x / ratio), qRound(pointer->root_y / ratio));
        // The handler may stop or destroy this monitor.
        const auto handler = m_handler;
        handler(point);
    }

    std::function<void(QPoint)> m_handler;
    x11::EventSubscription m_subscription;
    bool m_started = false;
};

} // namespace

std::unique_ptr<ClickMonitor> makeX11ClickMonitor()
{
    return std::make_unique<X11ClickMonitor>();
}

} // namespace vantrop::platform
