/*
 * Fills an OnboardingSystem with closures over the real desktop services; each does its work only
 * when called, so every call gives a fresh answer.
 */
#include "app/onboarding/OnboardingSystem.h"

#include "app/onboarding/AppRelaunch.h"
#include "platform/atspi/FieldReader.h"
#include "platform/desktop/SettingsApp.h"
#include "platform/notify/NotificationBus.h"
#include "platform/session/AccessibilitySwitch.h"

#include <QGuiApplication>

#include <memory>

namespace vantrop {

OnboardingSystem OnboardingSystem::standard(UserDefaults& defaults)
{
    // Shared by both accessibility closures, which keep the reader alive after this function
    // returns and for as long as a copy of either exists.
    std::shared_ptr<platform::FieldReader> fields = platform::makeAtspiFieldReader();
    std::shared_ptr<platform::NotificationBus> notifications = platform::makeDBusNotifications();
    OnboardingSystem system;
    system.screenCaptureAllowed = [] { return QGuiApplication::platformName() == QLatin1String("xcb"); };
    system.openScreenCaptureSettings = [] { return platform::openSettingsPage(platform::SettingsPage::privacy); };
    system.accessibilityEnabled = [fields] { return fields->isAccessibilityEnabled(); };
    system.enableAccessibility = [fields] {
        // Reads the state back after the switch, so a successful call that left accessibility off
        // still gives false.
        return platform::setAccessibilityEnabled(true) && fields->isAccessibilityEnabled();
    };
    system.probeNotifications = [notifications](std::function<void(bool)> done) {
        notifications->probe(std::move(done));
    };
    // Held by reference: the flags must outlive the returned system.
    system.relaunch = [&defaults] { return relaunchApp(defaults); };
    return system;
}

} // namespace vantrop
