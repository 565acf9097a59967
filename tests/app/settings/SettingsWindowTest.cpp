// The settings window's controller: its size on the screen, its title, and what closing it ends.
#include "SettingsTestHost.h"
#include "app/settings/SettingsWindowController.h"
#include "app/ui/UiModule.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

namespace vantrop {
namespace {

using Kind = platform::HotkeyCenter::Kind;

// Builds the settings window's controller on a signed-in test host and follows it from its first
// geometry to a close that ends what its model had begun. The delete box is opened and a key
// recording started before the close, so the later checks have something to see ended. The close
// hook runs from the event loop and not inside close(), which is why events are drained before the
// final checks.
TEST(SettingsWindow, OpensFixedWidthAtMostAsHighAsTheScreenAllowsAndEndsEverythingOnClose)
{
    QQmlEngine engine;
    prepareEngine(engine);
    test::SettingsTestHost host;
    host.scriptLanguages();
    host.signIn(QStringLiteral("bob@example.com"));
    SettingsWindowController controller(host, engine);
    int closes = 0;
    controller.setHooks({[&closes] { ++closes; }});
    QQuickView& window = *controller.window();

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.width(), 560);
    // An available height of 1080 gives 918 and is capped at 720; one of 400 gives 340 and is
    // raised to the minimum of 360.
    EXPECT_EQ(window.height(), std::max(360, std::min(int(0.85 * area.height()), 720)));
    EXPECT_EQ(window.minimumSize(), QSize(560, 360));
    EXPECT_EQ(window.maximumSize(), QSize(560, 2000));
    EXPECT_TRUE(area.contains(window.geometry().bottomLeft()));
    EXPECT_EQ(window.title(), L::text(QStringLiteral("settings.title")));

    controller.show(SettingsModel::Section::WriteBox);
    EXPECT_EQ(controller.model().section(), int(SettingsModel::Section::WriteBox));
    controller.model().deletion()->openDeleteBox();
    controller.model().hotkeys()->startRecording(int(Kind::clipboard));
    test::drainEvents();
    ASSERT_TRUE(controller.model().deletion()->deleteOpen());

    controller.close();
    EXPECT_EQ(closes, 0); // on the next turn of the loop
    test::drainEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(controller.model().hotkeys()->recording(), 0);
    // The list is compared whole: the recording must pause once and resume once, in this order.
    EXPECT_EQ(host.pauses, (QList<bool>{true, false}));
    EXPECT_FALSE(controller.model().deletion()->deleteOpen());
}

} // namespace
} // namespace vantrop
