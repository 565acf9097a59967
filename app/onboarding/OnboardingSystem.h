// The desktop facilities the onboarding's permission rows look at.
#pragma once

#include <functional>

namespace vantrop {

class UserDefaults;

// Each member may be empty (nothing is granted, nothing is done). Main thread only.
struct OnboardingSystem {
    // Whether screens can be captured (always on X11).
    std::function<bool()> screenCaptureAllowed;
    // Opens the desktop's privacy settings; false when there is nothing to open.
    std::function<bool()> openScreenCaptureSettings;
    // Whether the accessibility bus says assistive technologies are on.
    std::function<bool()> accessibilityEnabled;
    // Turns the accessibility bus on; true when it is on afterwards.
    std::function<bool()> enableAccessibility;
    // Calls its argument later on the main thread with whether a notification server answered.
    std::function<void(std::function<void(bool)>)> probeNotifications;
    // Restarts the application (relaunchApp); true when the new instance started.
    std::function<bool()> relaunch;

    // The X11 session, the session bus's accessibility switch and notification server, and relaunchApp over the
    // flags.
    static OnboardingSystem standard(UserDefaults& defaults);
};

} // namespace vantrop
