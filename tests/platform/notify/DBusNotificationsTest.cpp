#include "platform/notify/NotificationBus.h"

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

// org.freedesktop.Notifications that records every Notify call.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId;
        QString icon;
        QString summary;
        QString body;
        int timeout;
    };
    QList<Call> calls;

public Q_SLOTS:
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int timeout)
    {
        calls.append({appName, replacesId, icon, summary, body, timeout});
        return uint(calls.size());
    }
};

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

    std::optional<bool> before;
    notifications->probe([&](bool answered) { before = answered; });
    ASSERT_TRUE(waitUntil([&] { return before.has_value(); }));
    EXPECT_FALSE(*before);

    QDBusConnection service = bus.connectAnother(QStringLiteral("fake-notifications-1"));
    FakeNotificationService fake;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

    std::optional<bool> after;
    notifications->probe([&](bool answered) { after = answered; });
    ASSERT_TRUE(waitUntil([&] { return after.has_value(); }));
    EXPECT_TRUE(*after);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications-1"));
}

TEST(DBusNotifications, NotifySendsTheTextsUnchanged)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isConnected());
    QDBusConnection service = bus.connectAnother(QStringLiteral("fake-notifications-2"));
    FakeNotificationService fake;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

    const auto notifications = makeDBusNotifications(bus.name());
    notifications->notify(QStringLiteral("Vantrop"), QStringLiteral("Vantrop"), QStringLiteral("Fall <b>back</b> é"));
    ASSERT_TRUE(waitUntil([&] { return fake.calls.size() == 1; }));
    const FakeNotificationService::Call& call = fake.calls.first();
    EXPECT_EQ(call.appName, QStringLiteral("Vantrop"));
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.summary, QStringLiteral("Vantrop"));
    EXPECT_EQ(call.body, QStringLiteral("Fall <b>back</b> é"));
    EXPECT_EQ(call.timeout, -1);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications-2"));
}

} // namespace

#include "DBusNotificationsTest.moc"
