// A notification service (org.freedesktop.Notifications) for a private bus: answers GetServerInformation and
// GetCapabilities (with `capabilities`), and records every Notify call.
//
//   test::PrivateBus bus;
//   test::FakeNotificationService service;
//   ASSERT_TRUE(service.publish(bus, u"fake-notifications"_qs));
//   makeDBusNotifications(bus.name())->notify(...);   // arrives in service.calls
#pragma once

#include "PrivateBus.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace vantrop::test {

class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        int timeout = 0;
    };
    QList<Call> calls;
    QStringList capabilities{QStringLiteral("body")};

    ~FakeNotificationService() override
    {
        if (!m_connection.isEmpty())
            QDBusConnection::disconnectFromBus(m_connection);
    }

    // Owns the service name on a connection of its own to the bus.
    bool publish(const PrivateBus& bus, const QString& connectionName)
    {
        m_connection = connectionName;
        QDBusConnection connection = bus.connectAnother(connectionName);
        return connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                         QDBusConnection::ExportAllSlots) &&
               connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

public Q_SLOTS:
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int timeout)
    {
        calls.append({appName, replacesId, icon, summary, body, timeout});
        return uint(calls.size());
    }

private:
    QString m_connection;
};

} // namespace vantrop::test
