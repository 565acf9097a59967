// A private D-Bus daemon for one test: real QtDBus traffic without touching the session bus.
//
//   test::PrivateBus bus;
//   ASSERT_TRUE(bus.isConnected());
//   bus.connection().registerService(...);       // play a service
//   auto settings = makePortalSettings(bus.name()); // the code under test, on the same bus
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace vantrop::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isConnected() const { return m_connection.isConnected(); }
    // The connection name that QDBusConnection(name) and the make…(busName) factories take.
    const QString& name() const { return m_name; }
    QDBusConnection connection() const { return m_connection; }
    // A second client connection, for a service that must live on its own connection.
    QDBusConnection connectAnother(const QString& name) const;

private:
    QProcess m_daemon;
    QString m_address;
    QString m_name;
    QDBusConnection m_connection{QString()};
};

} // namespace vantrop::test
