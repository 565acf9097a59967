// Internal to platform/x11: Qt's own xcb connection and the one native-event filter that hands X events to the
// backends that subscribed. No xcb header here; subscribers cast the event in their own .cpp.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>

struct xcb_connection_t;

namespace vantrop::platform::x11 {

// Qt's xcb connection, or nullptr when the application does not run on X11.
xcb_connection_t* connection();

// The root window of the default screen; 0 without X11.
quint32 rootWindow();

// The first event code of an X extension ("XFIXES", "XKEYBOARD"); -1 when the server lacks it.
int extensionEventBase(const char* name);

// Hands events to subscribers, on the main thread, in the order Qt reads them. A handler answers true to keep Qt
// from seeing the event. Subscribing and unsubscribing from inside a handler is allowed.
class EventRouter {
public:
    using Handler = std::function<bool(const void* event)>;

    static EventRouter& instance();

    // responseType: the event's response type without the "sent by SendEvent" bit.
    int subscribe(std::uint8_t responseType, Handler handler);
    void unsubscribe(int token);

    bool dispatch(std::uint8_t responseType, const void* event);

private:
    EventRouter();
    struct Private;
    Private* d;
};

// Subscription that ends with its owner.
class EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(std::uint8_t responseType, EventRouter::Handler handler);
    ~EventSubscription();
    EventSubscription(EventSubscription&& other) noexcept;
    EventSubscription& operator=(EventSubscription&& other) noexcept;
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;

    bool active() const { return m_token != 0; }

private:
    int m_token = 0;
};

} // namespace vantrop::platform::x11
