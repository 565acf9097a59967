// Activation as the window manager reports it: one of our windows becomes active.
#include "app/shell/SyncTriggers.h"

#include "support/DesktopHelper.h"
#include "support/FakeSessionEvents.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>

#include "support/AsyncTestHelpers.h"

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

TEST(SyncTriggersDesktop, AWindowOfOursActivatedAsksForARound)
{
    // One of our windows had the focus and another application took it, so our activation is a real change
    // (whatever earlier tests of this process left active).
    QWindow first;
    first.setGeometry(100, 100, 200, 120);
    first.show();
    first.requestActivate();
    ASSERT_TRUE(test::runUntil([&] { return first.isActive(); }));
    test::DesktopHelper helper;
    helper.show(QPoint(900, 200));
    helper.focus("line");
    ASSERT_TRUE(test::runUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }));

    SyncTriggers triggers(std::make_unique<test::FakeSessionEvents>());
    QList<SyncTrigger> fired;
    triggers.start([&](SyncTrigger t) { fired.append(t); });

    first.requestActivate();
    ASSERT_TRUE(test::runUntil([&] { return !fired.isEmpty(); }));
    EXPECT_EQ(fired, (QList<SyncTrigger>{SyncTrigger::activate}));

    // Moving between our own windows is no new activation.
    QWindow second;
    second.setGeometry(400, 100, 200, 120);
    second.show();
    second.requestActivate();
    ASSERT_TRUE(test::runUntil([&] { return second.isActive(); }));
    EXPECT_EQ(fired.size(), 1);

    // Back from the other application: a second one.
    helper.focus("line");
    ASSERT_TRUE(test::runUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }));
    first.requestActivate();
    ASSERT_TRUE(test::runUntil([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired.at(1), SyncTrigger::activate);
}

} // namespace
