// The real `vantrop` started as a login item, signed in, in a desktop session with or without a tray
// (scripts/with-desktop.sh, VANTROP_TRAY).
#include "CaptureSession.h"

#include "app/shell/TrayCheck.h"

namespace vantrop {
namespace {

using namespace std::chrono_literals;

using MissingTrayStart = test::CaptureSessionTest;

// A login-item start opens no window: the status item is the way in. Where no tray shows it, a warning is logged and
// the main window opens, once, so that the application's menu (settings, quit) stays in reach.
TEST_F(MissingTrayStart, OpensTheMainWindowOnlyWhereNoTrayShowsTheStatusItem)
{
    signIn();
    launch();
    if (test::sessionTray() == test::TrayKind::none) {
        ASSERT_TRUE(test::spinUntil([&] { return appLog().contains("WARN app.tray"); }, 15s)) << appLog().toStdString();
        EXPECT_TRUE(test::spinUntil([&] { return !appWindows().empty(); }, 10s)) << windowList();
        test::spinFor(TrayCheck::grace);
        EXPECT_EQ(appLog().count("WARN app.tray"), 1);
    } else {
        test::spinFor(TrayCheck::grace + 2s);
        EXPECT_FALSE(appLog().contains("app.tray")) << appLog().toStdString();
        EXPECT_TRUE(appWindows().empty()) << windowList();
    }
}

} // namespace
} // namespace vantrop
