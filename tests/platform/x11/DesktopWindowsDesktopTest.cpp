// EWMH through the window manager of the desktop session.
#include "platform/x11/DesktopWindows.h"
#include "support/DesktopHelper.h"

#include <gtest/gtest.h>

namespace vantrop::platform {
namespace {

using namespace std::chrono_literals;
using test::DesktopHelper;
using test::spinUntil;

// Two helper processes give the window manager real windows to switch between. The second has a
// class of its own, so its name and identity can be told from the first's.
TEST(DesktopWindowsDesktop, ActivatesAndNamesWindows)
{
    DesktopHelper first;
    DesktopHelper second({QStringLiteral("--class"), QStringLiteral("Second-Helper")});
    const auto windows = makeX11DesktopWindows();
    // Waits for the second window to become active first; if it took the focus later, it could
    // undo the activation below.
    ASSERT_TRUE(spinUntil([&] { return windows->activeWindow() == second.windowId(); }, 2s));

    ASSERT_TRUE(windows->activate(first.windowId()));
    // Activation is a request to the window manager, so the result is polled for.
    ASSERT_TRUE(spinUntil([&] { return windows->activeWindow() == first.windowId(); }, 2s));
    const auto active = windows->activeApplication();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->pid, first.pid());

    const auto other = windows->applicationOf(second.windowId());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->name, QStringLiteral("Second-Helper"));
    // The identity is the window class in lower case.
    EXPECT_EQ(other->identity, QStringLiteral("second-helper"));
    EXPECT_EQ(other->pid, second.pid());

    EXPECT_EQ(windows->applicationOf(0), std::nullopt);
    EXPECT_EQ(windows->applicationOf(0x7fffffff), std::nullopt); // no such window
}

} // namespace
} // namespace vantrop::platform
