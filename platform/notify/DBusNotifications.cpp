// NotificationBus over org.freedesktop.Notifications.
#include "platform/notify/NotificationBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace vantrop::platform {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
constexpr int probeTimeoutMs = 5000;

class DBusNotifications final : public NotificationBus {
public:
    explicit DBusNotifications(QDBusConnection bus) : m_bus(std::move(bus)) {}

    void probe(std::function<void(bool)> done) override
    {
        const QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, interfaceName, QStringLiteral("GetServerInformation"));
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, probeTimeoutMs), &m_context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context,
                         [done = std::move(done)](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             done(w->reply().type() == QDBusMessage::ReplyMessage);
                         });
    }

    void notify(const QString& appName, const QString& summary, const QString& body) override
    {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interfaceName, QStringLiteral("Notify"));
        call << appName << uint(0) << QString() << summary << body << QStringList() << QVariantMap() << int(-1);
        m_bus.asyncCall(call); // the reply (an id, or an error) is not needed
    }

private:
    QDBusConnection m_bus;
    QObject m_context; // ends pending probes with the object
};

} // namespace

std::unique_ptr<NotificationBus> makeDBusNotifications(const QString& busName)
{
    return std::make_unique<DBusNotifications>(busName.isEmpty() ? QDBusConnection::sessionBus()
                                                                 : QDBusConnection(busName));
}

} // namespace vantrop::platform
