// Desktop button presses through XInput2 raw events, made with XTest (xdotool) in the desktop session, over the
// helper application's window and over the bare root window.
#include "platform/x11/ClickMonitor.h"
#include "support/DesktopHelper.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace vantrop::platform {
namespace {

using namespace std::chrono_literals;
using test::DesktopHelper;
using test::spinFor;
using test::spinUntil;

// Moves the pointer and clicks from a separate process. execute returns once xdotool has ended,
// but the event may still be on its way here, so callers wait for it.
void click(QPoint at, int button)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                       QStringLiteral("click"), QString::number(button)});
}

TEST(X11ClickMonitorDesktop, ReportsLeftAndRightPressesWhereverTheyGo)
{
    DesktopHelper helper;
    helper.show(QPoint(80, 80));
    struct Case {
        const char* name;
        QPoint at;
        int button;
        bool heard;
    };
    const QPoint onHelper = helper.window().center();
    // X reports the wheel as buttons, 4 being one step up. It arrives as a press like the others,
    // so the monitor has to tell it apart.
    for (const Case& c : std::initializer_list<Case>{
             {"left on another application's window", onHelper, 1, true},
             {"right on the bare root window", QPoint(1500, 900), 3, true},
             {"the middle button", QPoint(1500, 800), 2, false},
             {"a wheel step", QPoint(1500, 700), 4, false},
         }) {
        SCOPED_TRACE(c.name);
        // A new monitor and an empty list for each case, so the presses compared below belong to
        // this click.
        const auto monitor = makeX11ClickMonitor();
        QList<QPoint> presses;
        ASSERT_TRUE(monitor->start([&](QPoint point) { presses.append(point); }));
        click(c.at, c.button);
        if (c.heard) {
            ASSERT_TRUE(spinUntil([&] { return !presses.isEmpty(); }, 3s));
            EXPECT_EQ(presses, QList<QPoint>{c.at});
        } else {
            // Silence can't be awaited, so the test gives a wrongly reported press a fixed time to
            // arrive.
            spinFor(300ms);
            EXPECT_TRUE(presses.isEmpty());
        }
    }
}

TEST(X11ClickMonitorDesktop, StoppingOneMonitorLeavesTheOthersListening)
{
    const auto first = makeX11ClickMonitor();
    const auto second = makeX11ClickMonitor();
    int firstHeard = 0;
    int secondHeard = 0;
    ASSERT_TRUE(first->start([&](QPoint) { ++firstHeard; }));
    ASSERT_TRUE(second->start([&](QPoint) { ++secondHeard; }));
    first->stop();
    click(QPoint(1500, 400), 1);
    // The second monitor hearing the click proves that it was delivered, which gives the first
    // one's 0 its meaning.
    ASSERT_TRUE(spinUntil([&] { return secondHeard == 1; }, 3s));
    EXPECT_EQ(firstHeard, 0);

    second->stop();
    click(QPoint(1500, 420), 1);
    spinFor(300ms);
    // Still the 1 from the click before: the second click went unheard.
    EXPECT_EQ(secondHeard, 1);
}

} // namespace
} // namespace vantrop::platform
