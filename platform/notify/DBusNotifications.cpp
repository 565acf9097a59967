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
// In milliseconds. A service that does not answer in time yields an error reply, so the watchers
// still finish.
constexpr int probeTimeoutMs = 5000;

// Each question to the service is a pending call with a watcher owned by m_context; the answer
// arrives through the event loop.
class DBusNotifications final : public NotificationBus {
public:
    explicit DBusNotifications(QDBusConnection bus) : m_bus(std::move(bus)) {}

    void probe(std::function<void(bool)> done) override
    {
        const QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, interfaceName, QStringLiteral("GetServerInformation"));
        // Destroying this object also destroys the watcher, and then `done` is not called.
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, probeTimeoutMs), &m_context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context,
                         [done = std::move(done)](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             // An error reply, a timeout included, counts as no service.
                             done(w->reply().type() == QDBusMessage::ReplyMessage);
                         });
    }

    // Asks the service's capabilities first: one that reads markup ("body-markup") gets the texts escaped.
    void notify(const QString& appName, const QString& summary, const QString& body) override
    {
        const QDBusMessage ask =
            QDBusMessage::createMethodCall(service, path, interfaceName, QStringLiteral("GetCapabilities"));
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, probeTimeoutMs), &m_context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context,
                         [this, appName, summary, body](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             const QDBusMessage reply = w->reply();
                             // A failed or empty answer counts as no markup: the notification is
                             // still sent, with its texts unchanged.
                             const bool markup =
                                 reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                                 reply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
                             send(appName, markup ? escaped(summary) : summary, markup ? escaped(body) : body);
                         });
    }

private:
    // The three characters a notification service that reads markup takes as markup.
    static QString escaped(QString text)
    {
        // The ampersand must go first: "a<b" becomes "a&lt;b", while replacing it last would turn
        // that into "a&amp;lt;b".
        return text.replace(u'&', QStringLiteral("&amp;"))
            .replace(u'<', QStringLiteral("&lt;"))
            .replace(u'>', QStringLiteral("&gt;"));
    }

    void send(const QString& appName, const QString& summary, const QString& body)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interfaceName, QStringLiteral("Notify"));
        // The order and the exact types form the signature of Notify, hence the casts. An id of 0
        // replaces no earlier notification, and -1 leaves the display time to the service.
        call << appName << uint(0) << QString() << summary << body << QStringList() << QVariantMap() << int(-1);
        m_bus.asyncCall(call); // the reply (an id, or an error) is not needed
    }

    QDBusConnection m_bus;
    // Declared last and so destroyed first: the callbacks capturing `this` are cut off while m_bus
    // still exists.
    QObject m_context; // ends pending calls with the object
};

} // namespace

std::unique_ptr<NotificationBus> makeDBusNotifications(const QString& busName)
{
    // A name other than "" must belong to a connection already opened under it in this process;
    // QDBusConnection(name) only looks it up and opens none.
    return std::make_unique<DBusNotifications>(busName.isEmpty() ? QDBusConnection::sessionBus()
                                                                 : QDBusConnection(busName));
}

} // namespace vantrop::platform
