// Changes of _NET_ACTIVE_WINDOW reach the watch's handler through the real window manager, and only while it is set.
#include "platform/x11/ActiveWindowWatch.h"
#include "platform/x11/DesktopWindows.h"
#include "support/DesktopHelper.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vantrop::platform {
namespace {

using namespace std::chrono_literals;
using test::DesktopHelper;
using test::spinUntil;

TEST(ActiveWindowWatchDesktop, ReportsActivationsUntilStopped)
{
    DesktopHelper first;
    DesktopHelper second({QStringLiteral("--class"), QStringLiteral("Second-Helper")});
    const auto windows = makeX11DesktopWindows();
    ASSERT_TRUE(spinUntil([&] { return windows->activeWindow() == second.windowId(); }, 2s));

    const auto watch = makeX11ActiveWindowWatch();
    int changes = 0;
    ASSERT_TRUE(watch->setHandler([&] { ++changes; }));
    ASSERT_TRUE(windows->activate(first.windowId()));
    ASSERT_TRUE(spinUntil([&] { return changes > 0 && windows->activeWindow() == first.windowId(); }, 2s));

    // Stopped: another activation is not reported.
    ASSERT_TRUE(watch->setHandler({}));
    const int before = changes;
    ASSERT_TRUE(windows->activate(second.windowId()));
    ASSERT_TRUE(spinUntil([&] { return windows->activeWindow() == second.windowId(); }, 2s));
    test::spinFor(200ms);
    EXPECT_EQ(changes, before);

    // Set again: reported again.
    ASSERT_TRUE(watch->setHandler([&] { ++changes; }));
    ASSERT_TRUE(windows->activate(first.windowId()));
    EXPECT_TRUE(spinUntil([&] { return changes > before; }, 2s));
}

} // namespace
} // namespace vantrop::platform
