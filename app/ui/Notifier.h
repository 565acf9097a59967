// Local notifications for messages that arrive when no window of the application is at hand.
#pragma once

#include "platform/notify/NotificationBus.h"

#include <QString>

#include <functional>

namespace vantrop {

// One per process, main thread only. "Authorised" means a notification service answers; there is no permission
// to ask for on this desktop, so every post asks the bus again.
class Notifier {
public:
    explicit Notifier(platform::NotificationBus& bus) : m_bus(bus) {}

    // Shows a notification titled "Vantrop" with the body when a service answers; otherwise drops it. Returns at
    // once.
    void post(const QString& body);
    // Calls `completion` later, on the main thread, with whether notifications can be shown.
    void isAuthorized(std::function<void(bool)> completion);

private:
    platform::NotificationBus& m_bus;
};

} // namespace vantrop
