#include "app/ui/Notifier.h"

#include "support/FakeNotificationBus.h"

#include <QCoreApplication>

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
    EXPECT_EQ(bus.probes, 2);
}

TEST(Notifier, IsAuthorizedAnswersLater)
{
    test::FakeNotificationBus bus;
    Notifier notifier(bus);
    for (const bool answers : {true, false}) {
        bus.serviceAnswers = answers;
        std::optional<bool> result;
        notifier.isAuthorized([&](bool authorized) { result = authorized; });
        EXPECT_FALSE(result.has_value());
        QCoreApplication::processEvents();
        EXPECT_EQ(result, answers);
    }
}

} // namespace
