// The onboarding's permission rows over the real session: the X11 capture, the accessibility bus's switch and the
// notification server (scripts/with-desktop.sh: dunst, at-spi2-core).
#include "app/onboarding/OnboardingSystem.h"
#include "core/foundation/UserDefaults.h"
#include "platform/session/AccessibilitySwitch.h"
#include "support/AsyncTestHelpers.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace vantrop {
namespace {

TEST(OnboardingSystemDesktopTest, PermissionRowsReadTheRealSession)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(u"flags.conf"_qs));
    OnboardingSystem system = OnboardingSystem::standard(defaults);
    EXPECT_TRUE(system.screenCaptureAllowed());

    // Off, then on again through the row's button; the session stays on for the tests after this one.
    ASSERT_TRUE(platform::setAccessibilityEnabled(false));
    EXPECT_FALSE(system.accessibilityEnabled());
    EXPECT_TRUE(system.enableAccessibility());
    EXPECT_TRUE(system.accessibilityEnabled());

    std::optional<bool> answered;
    system.probeNotifications([&](bool on) { answered = on; });
    QElapsedTimer timer;
    timer.start();
    while (!answered && timer.elapsed() < 10000)
        test::drainEvents(1);
    ASSERT_TRUE(answered.has_value());
    EXPECT_TRUE(*answered);
}

} // namespace
} // namespace vantrop
