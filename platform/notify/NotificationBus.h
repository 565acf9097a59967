// Desktop notifications through a notification service (org.freedesktop.Notifications).
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace vantrop::platform {

// Asynchronous: every call returns at once. Main thread only.
class NotificationBus {
public:
    virtual ~NotificationBus() = default;
    // Calls `done` later on the main thread with true when a notification service answered, false when none did.
    virtual void probe(std::function<void(bool)> done) = 0;
    // Shows one notification; a service that reads markup in it gets the texts escaped, so that they are shown as
    // they are. A failure is not reported.
    virtual void notify(const QString& appName, const QString& summary, const QString& body) = 0;
};

// The bus by connection name ("" is the session bus).
std::unique_ptr<NotificationBus> makeDBusNotifications(const QString& busName = {});

} // namespace vantrop::platform
