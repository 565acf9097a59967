/*
 * Checks the D-Bus notification client against a fake service on a private bus, so the desktop's
 * own service is not involved. Each test connects to a fresh bus, publishes the fake where one is
 * wanted, calls probe() or notify(), and pumps the event loop until the answer or the recorded
 * call arrives. What the fake recorded is then compared with the texts passed in.
 */
#include "platform/notify/NotificationBus.h"

#include "support/FakeNotificationService.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace vantrop;
using namespace vantrop::platform;

namespace {

// Runs the event loop in slices until the condition holds or 5 seconds have passed. The condition
// is asked once more at the end, so one met in the last slice still counts.
bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST(DBusNotifications, ProbeSaysWhetherAServiceAnswers)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isConnected());
    const auto notifications = makeDBusNotifications(bus.name());

    // Empty until the callback runs, which tells "no answer yet" from an answer of false.
    std::optional<bool> before;
    notifications->probe([&](bool answered) { before = answered; });
    ASSERT_TRUE(waitUntil([&] { return before.has_value(); }));
    EXPECT_FALSE(*before);

    test::FakeNotificationService fake;
    ASSERT_TRUE(fake.publish(bus, QStringLiteral("fake-notifications-1")));

    std::optional<bool> after;
    // Asks the same object again: its earlier "no" must not stick once a service has appeared.
    notifications->probe([&](bool answered) { after = answered; });
    ASSERT_TRUE(waitUntil([&] { return after.has_value(); }));
    EXPECT_TRUE(*after);
}

TEST(DBusNotifications, NotifySendsTheTextsUnchanged)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isConnected());
    test::FakeNotificationService fake;
    ASSERT_TRUE(fake.publish(bus, QStringLiteral("fake-notifications-2")));

    const auto notifications = makeDBusNotifications(bus.name());
    notifications->notify(QStringLiteral("Vantrop"), QStringLiteral("Vantrop"), QStringLiteral("Fall <b>back</b> é"));
    ASSERT_TRUE(waitUntil([&] { return fake.calls.size() == 1; }));
    const test::FakeNotificationService::Call& call = fake.calls.first();
    EXPECT_EQ(call.appName, QStringLiteral("Vantrop"));
    // In the notification protocol 0 replaces no earlier notification, and the timeout of -1 below
    // leaves the duration to the service.
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.summary, QStringLiteral("Vantrop"));
    EXPECT_EQ(call.body, QStringLiteral("Fall <b>back</b> é"));
    EXPECT_EQ(call.timeout, -1);
}

TEST(DBusNotifications, TextsAreEscapedForAServiceThatReadsMarkup)
{
    const QString hostile = QStringLiteral("<img src=\"http://127.0.0.1:9/x\"> <b>bold</b> &amp; <");
    // The ampersand is escaped too, so "&amp;" turns into "&amp;amp;" and is displayed as typed;
    // the quotes stay as they are.
    const QString escaped = QStringLiteral("&lt;img src=\"http://127.0.0.1:9/x\"&gt; &lt;b&gt;bold&lt;/b&gt; "
                                           "&amp;amp; &lt;");
    struct Case {
        const char* name;
        QStringList capabilities;
        QString summary;
        QString body;
    };
    int round = 0;
    // Only "body-markup" calls for escaping; a service announcing hyperlinks alone gets the plain
    // texts.
    for (const Case& c : std::initializer_list<Case>{
             {"reads markup", {QStringLiteral("body"), QStringLiteral("body-markup")}, escaped, escaped},
             {"reads no markup", {QStringLiteral("body"), QStringLiteral("body-hyperlinks")}, hostile, hostile},
             {"announces nothing", {}, hostile, hostile},
         }) {
        SCOPED_TRACE(c.name);
        test::PrivateBus bus;
        ASSERT_TRUE(bus.isConnected());
        test::FakeNotificationService fake;
        // Set before publishing, so the client can't see the fake with other capabilities.
        fake.capabilities = c.capabilities;
        ASSERT_TRUE(fake.publish(bus, QStringLiteral("fake-notifications-markup-%1").arg(++round)));

        const auto notifications = makeDBusNotifications(bus.name());
        notifications->notify(QStringLiteral("Vantrop"), hostile, hostile);
        ASSERT_TRUE(waitUntil([&] { return fake.calls.size() == 1; }));
        EXPECT_EQ(fake.calls.first().appName, QStringLiteral("Vantrop"));
        EXPECT_EQ(fake.calls.first().summary, c.summary);
        EXPECT_EQ(fake.calls.first().body, c.body);
    }
}

} // namespace
