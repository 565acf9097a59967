// Giving the focus back to the window a capture came from, with the session's window manager.
#include "app/shell/TargetWindow.h"

#include "support/AsyncTestHelpers.h"
#include "support/DesktopHelper.h"
#include "support/Spin.h"
#include "support/e2e/X11Desktop.h"

#include <QRasterWindow>

#include <gtest/gtest.h>

using namespace vantrop;
using namespace std::chrono_literals;

namespace {

TEST(TargetWindow, TheSourceWindowIsActiveAgainAfterOneOfOursTookTheFocus)
{
    test::X11Desktop desktop;
    test::DesktopHelper helper;
    helper.show(QPoint(200, 300));
    helper.focus("line");
    ASSERT_TRUE(test::spinUntil(
        [&] { return desktop.focusedWindow() && desktop.focusedWindow()->id == helper.windowId(); }, 5s));

    // One of our windows is clicked and becomes the active one, as the bubble does.
    QRasterWindow ours;
    ours.setGeometry(700, 300, 200, 120);
    ours.show();
    ours.requestActivate();
    ASSERT_TRUE(test::spinUntil([&] { return ours.isActive(); }, 5s));

    const std::unique_ptr<platform::DesktopWindows> windows = platform::makeX11DesktopWindows();
    EXPECT_TRUE(test::waitFor(TargetWindow::reactivate(*windows, helper.windowId())));
    EXPECT_EQ(windows->activeWindow(), helper.windowId());
    EXPECT_TRUE(test::spinUntil(
        [&] { return desktop.focusedWindow() && desktop.focusedWindow()->id == helper.windowId(); }, 2s));
    EXPECT_TRUE(test::waitFor(TargetWindow::reactivate(*windows, helper.windowId()))) << "already active";

    // A window that is gone is never "active again".
    const quint32 gone = quint32(ours.winId());
    ours.destroy();
    test::spinFor(100ms);
    EXPECT_FALSE(test::waitFor(TargetWindow::reactivate(*windows, gone)));
    EXPECT_FALSE(test::waitFor(TargetWindow::reactivate(*windows, 0)));
}

} // namespace
