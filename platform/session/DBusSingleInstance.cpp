/*
 * Decides at construction whether this process is the first instance, by trying to own a
 * well-known name on the bus. The owner becomes primary and keeps an exported object whose Reopen
 * method raises reopenRequested(); a later launch calls that method on the owner, withdraws its
 * own object and reports secondary. When the bus, the export or the name request fails, the role
 * stays alone and problem() says why. The calls block inside the constructor, and the destructor
 * gives back what is still held.
 */
#include "platform/session/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

namespace vantrop::platform {
namespace {

constexpr int reopenTimeoutMs = 5000;

// The object the primary exports: one method that forwards to the instance's signal.
class ReopenObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.vantrop.Vantrop")
public:
    // The instance is also the parent and deletes this object with itself, so no other owner is
    // needed.
    explicit ReopenObject(SingleInstance& instance) : QObject(&instance), m_instance(instance) {}

public Q_SLOTS:
    Q_SCRIPTABLE void Reopen() { Q_EMIT m_instance.reopenRequested(); }

private:
    SingleInstance& m_instance;
};

class DBusSingleInstance final : public SingleInstance {
    Q_OBJECT
public:
    explicit DBusSingleInstance(const QString& busName)
        : m_bus(busName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(busName))
    {
        if (!m_bus.isConnected() || !m_bus.interface()) {
            m_problem = QStringLiteral("no session bus");
            return;
        }
        // The object is in place before the name is ours, so a launch that sees the name finds the method.
        auto* object = new ReopenObject(*this);
        if (!m_bus.registerObject(objectPath, object, QDBusConnection::ExportScriptableSlots)) {
            m_problem = QStringLiteral("cannot export the object");
            return;
        }
        m_exported = true;
        // Two tries: the owner may quit between our request and our call.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // DontQueueService makes a taken name fail at once instead of leaving this process in
            // line for it, and DontAllowReplacement keeps a later launch from taking it over.
            const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
                m_bus.interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                                   QDBusConnectionInterface::DontAllowReplacement);
            if (!reply.isValid()) {
                m_problem = QStringLiteral("the bus refused the name: ") + reply.error().name();
                return;
            }
            if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
                m_role = InstanceRole::primary;
                return;
            }
            QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, reopenMethod);
            const QDBusMessage answer = m_bus.call(call, QDBus::Block, reopenTimeoutMs);
            if (answer.type() == QDBusMessage::ReplyMessage) {
                m_role = InstanceRole::secondary;
                m_delivered = true;
                m_problem.clear();
                break;
            }
            m_role = InstanceRole::secondary;
            m_problem = QStringLiteral("the running instance did not reopen: ") + answer.errorName();
            // Only a vanished owner earns another try: if the first call meets ServiceUnknown, the
            // loop requests the name again and may become primary. A timeout or another error ends
            // it as secondary with reopenDelivered() false.
            if (answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
                answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
                break;
        }
        // Reached only as secondary; a primary has returned above and must keep its object
        // exported.
        m_bus.unregisterObject(objectPath);
        m_exported = false;
    }

    ~DBusSingleInstance() override
    {
        // The name goes before the object, the reverse of the constructor, so a caller does not
        // find the name without the method.
        if (m_role == InstanceRole::primary)
            m_bus.interface()->unregisterService(serviceName);
        if (m_exported)
            m_bus.unregisterObject(objectPath);
    }

    InstanceRole role() const override { return m_role; }
    bool reopenDelivered() const override { return m_delivered; }
    QString problem() const override { return m_problem; }

private:
    QDBusConnection m_bus;
    InstanceRole m_role = InstanceRole::alone;
    bool m_delivered = false;
    bool m_exported = false;
    QString m_problem;
};

} // namespace

std::unique_ptr<SingleInstance> claimSingleInstance(const QString& busName)
{
    return std::make_unique<DBusSingleInstance>(busName);
}

} // namespace vantrop::platform

#include "DBusSingleInstance.moc"
