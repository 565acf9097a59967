/*
 * Reports changes of the active window by listening for property changes of _NET_ACTIVE_WINDOW on
 * the root window. Setting a handler selects the events and subscribes to the router once; each
 * matching event then queues the handler on the event loop. An empty handler ends the
 * subscription.
 */
#include "platform/x11/ActiveWindowWatch.h"

#include "platform/x11/X11Atoms.h"
#include "platform/x11/X11EventRouter.h"
#include "platform/x11/XcbReply.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>

namespace vantrop::platform {

namespace {

class X11ActiveWindowWatch final : public ActiveWindowWatch {
public:
    ~X11ActiveWindowWatch() override { m_subscription = {}; }

    bool setHandler(std::function<void()> handler) override
    {
        // The new handler is stored before the connection is checked; an existing subscription
        // picks it up, because the event callback reads m_handler anew for each event.
        m_handler = std::move(handler);
        xcb_connection_t* c = x11::connection();
        if (!m_handler) {
            m_subscription = {};
            return c != nullptr;
        }
        if (!c)
            return false;
        if (!m_subscription.active()) {
            listenOnRoot(c);
            const quint32 activeAtom = x11::atom("_NET_ACTIVE_WINDOW");
            const quint32 root = x11::rootWindow();
            m_subscription = x11::EventSubscription(XCB_PROPERTY_NOTIFY, [this, activeAtom, root](const void* e) {
                const auto* change = static_cast<const xcb_property_notify_event_t*>(e);
                // Other root properties change too, so both the window and the atom must match.
                // The timer gets a copy of the handler, which stays valid if the watch is gone by
                // then.
                if (change->window == root && change->atom == activeAtom && m_handler) {
                    // The handler may replace or drop the watch: run it after the router's dispatch.
                    QTimer::singleShot(0, [handler = m_handler] { handler(); });
                }
                return false;
            });
        }
        return true;
    }

private:
    // Adds PropertyChange to the events this client selects on the root window, keeping Qt's own.
    static void listenOnRoot(xcb_connection_t* c)
    {
        const xcb_window_t root = x11::rootWindow();
        const x11::XcbReply<xcb_get_window_attributes_reply_t> attributes{
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr)};
        // Setting an event mask replaces this client's previous one on that window, so the bits
        // already selected have to be merged in.
        const quint32 mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
        if (attributes && attributes->your_event_mask == mask)
            return;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }

    std::function<void()> m_handler;
    x11::EventSubscription m_subscription;
};

} // namespace

std::unique_ptr<ActiveWindowWatch> makeX11ActiveWindowWatch()
{
    return std::make_unique<X11ActiveWindowWatch>();
}

} // namespace vantrop::platform
