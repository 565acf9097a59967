// Restarting the application: a new instance, then this one quits.
#pragma once

#include <functional>

namespace vantrop {

class UserDefaults;

struct RelaunchHooks {
    // Starts the new instance; true when it started. Empty: platform::relaunchSelf().
    std::function<bool()> start;
    // Quits this instance. Empty: QCoreApplication::quit on the next turn of the event loop.
    std::function<void()> quit;
};

// Sets "announceScreenshotReady", asks for the new instance and quits only when it started; returns whether it
// did. A failure is logged (WARN "app.relaunch") and this instance keeps running.
bool relaunchApp(UserDefaults& defaults, RelaunchHooks hooks = {});

} // namespace vantrop
