/*
 * Finds Qt's X connection and shares out the native events that Qt reads from it. The first
 * subscribe() installs one filter on the application; it passes xcb events to dispatch(), which
 * runs the handlers of that type and tells Qt whether to drop the event. EventSubscription holds a
 * token and unsubscribes when destroyed. The entry list has no lock, so all of this belongs on the
 * application's thread.
 */
#include "platform/x11/X11EventRouter.h"
#include "platform/x11/XcbReply.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace vantrop::platform::x11 {

xcb_connection_t* connection()
{
    // The cast also gives null when there is no application object yet or it is not a GUI one.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto* native = app->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->connection() : nullptr;
}

quint32 rootWindow()
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

int extensionEventBase(const char* name)
{
    xcb_connection_t* c = connection();
    if (!c)
        return -1;
    const auto cookie = xcb_query_extension(c, static_cast<uint16_t>(qstrlen(name)), name);
    const XcbReply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(c, cookie, nullptr));
    if (!reply || !reply->present)
        return -1;
    // Callers add the extension's own event number to this base: with base 87, its event 1 arrives
    // as type 88.
    return reply->first_event;
}

struct EventRouter::Private : QAbstractNativeEventFilter {
    struct Entry {
        int token;
        std::uint8_t type;
        // Shared, so that the copy held by dispatch() keeps a handler alive while it runs, even if
        // it unsubscribes itself.
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> entries;
    // Starts at 1 because 0 marks an EventSubscription that holds nothing.
    int nextToken = 1;
    bool installed = false;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by SendEvent: 161 becomes 33, so sent and server-made
        // events reach the same handlers.
        return EventRouter::instance().dispatch(event->response_type & 0x7f, event);
    }
};

EventRouter::EventRouter() : d(new Private) {}

EventRouter& EventRouter::instance()
{
    static EventRouter* router = new EventRouter; // lives as long as the process, like Qt's filter list
    return *router;
}

int EventRouter::subscribe(std::uint8_t responseType, Handler handler)
{
    // The application object must exist before the first subscription.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!d->installed) {
        // Installed once and kept, even after the last subscriber has gone.
        QCoreApplication::instance()->installNativeEventFilter(d);
        d->installed = true;
    }
    const int token = d->nextToken++;
    d->entries.push_back({token, responseType, std::make_shared<Handler>(std::move(handler))});
    return token;
}

void EventRouter::unsubscribe(int token)
{
    std::erase_if(d->entries, [token](const Private::Entry& e) { return e.token == token; });
}

bool EventRouter::dispatch(std::uint8_t responseType, const void* event)
{
    // Copy the matching handlers first: a handler may change the list.
    std::vector<std::pair<int, std::shared_ptr<Handler>>> matching;
    for (const auto& e : d->entries) {
        if (e.type == responseType)
            matching.emplace_back(e.token, e.handler);
    }
    bool consumed = false;
    // Each handler still subscribed runs, even after another has consumed the event. One added
    // during this loop is not in the copy and first sees the next event.
    for (const auto& [token, handler] : matching) {
        // An earlier handler may have unsubscribed this one, and what it captured may be gone, so
        // the live list is asked before each call.
        const bool stillSubscribed = std::any_of(d->entries.begin(), d->entries.end(),
                                                 [token = token](const Private::Entry& e) { return e.token == token; });
        if (stillSubscribed && (*handler)(event))
            consumed = true;
    }
    return consumed;
}

EventSubscription::EventSubscription(std::uint8_t responseType, EventRouter::Handler handler)
    : m_token(EventRouter::instance().subscribe(responseType, std::move(handler)))
{}

EventSubscription::~EventSubscription()
{
    if (m_token)
        EventRouter::instance().unsubscribe(m_token);
}

// The source is left with 0, so its destructor does not end the subscription that moved here.
EventSubscription::EventSubscription(EventSubscription&& other) noexcept : m_token(std::exchange(other.m_token, 0)) {}

EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept
{
    if (this != &other) {
        // The subscription held so far ends before the new token replaces it; otherwise its entry
        // would stay in the list with no owner.
        if (m_token)
            EventRouter::instance().unsubscribe(m_token);
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

} // namespace vantrop::platform::x11
