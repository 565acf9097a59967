/*
 * Checks that `Notifier` asks whether a notification service is there before it sends, and that
 * its answers arrive through the event loop and not during the call. Two tests use a fake bus
 * whose answer they set; the last runs the real D-Bus code on a private bus. Each test therefore
 * has to process events before it looks at a result.
 */
#include "app/ui/Notifier.h"

#include "support/FakeNotificationBus.h"
#include "support/FakeNotificationService.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace vantrop;

namespace {

TEST(Notifier, PostsOnlyWhenAServiceAnswers)
{
    test::FakeNotificationBus bus;
    Notifier notifier(bus);

    bus.serviceAnswers = false;
    notifier.post(u"first"_qs);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bus.sent.isEmpty());

    bus.serviceAnswers = true; // every post asks again
    notifier.post(u"second"_qs);
    EXPECT_TRUE(bus.sent.isEmpty()); // asynchronous
    QCoreApplication::processEvents();
    ASSERT_EQ(bus.sent.size(), 1);
    EXPECT_EQ(bus.sent.first(), (test::FakeNotificationBus::Sent{u"Vantrop"_qs, u"Vantrop"_qs, u"second"_qs}));
    // One probe for each post, including the dropped one: the earlier "no" was not remembered.
    EXPECT_EQ(bus.probes, 2);
}

TEST(Notifier, IsAuthorizedAnswersLater)
{
    test::FakeNotificationBus bus;
    Notifier notifier(bus);
    for (const bool answers : {true, false}) {
        bus.serviceAnswers = answers;
        // Empty until the callback runs, which tells "no answer yet" from an answer of false.
        std::optional<bool> result;
        notifier.isAuthorized([&](bool authorized) { result = authorized; });
        EXPECT_FALSE(result.has_value());
        QCoreApplication::processEvents();
        EXPECT_EQ(result, answers);
    }
}

TEST(Notifier, PostsThroughTheNotificationServiceOfTheBus)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isConnected());
    const auto notifications = platform::makeDBusNotifications(bus.name());
    Notifier notifier(*notifications);

    // No service yet: the post is dropped and the status says so.
    std::optional<bool> authorized;
    notifier.isAuthorized([&](bool answer) { authorized = answer; });
    notifier.post(u"lost"_qs);
    QElapsedTimer timer;
    timer.start();
    // Replies over a real bus take an unknown time, so events are processed until the answer is
    // in, for at most five seconds.
    while (!authorized && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(authorized, false);

    test::FakeNotificationService service;
    ASSERT_TRUE(service.publish(bus, u"notifier-service"_qs));
    notifier.post(u"The cloud voice failed; the system voice reads instead."_qs);
    timer.restart();
    while (service.calls.isEmpty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Exactly one call: the post made before the service existed was not kept and delivered later.
    ASSERT_EQ(service.calls.size(), 1);
    EXPECT_EQ(service.calls[0].appName, u"Vantrop"_qs);
    EXPECT_EQ(service.calls[0].summary, u"Vantrop"_qs);
    EXPECT_EQ(service.calls[0].body, u"The cloud voice failed; the system voice reads instead."_qs);
}

} // namespace
