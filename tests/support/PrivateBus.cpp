/*
 * Runs a dbus-daemon as a child process, reads the address it prints and connects under a
 * UUID-based name unique to each instance.
 */
#include "PrivateBus.h"

#include <QUuid>

namespace vantrop::test {

PrivateBus::PrivateBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    // Output can arrive in pieces, so wait for a whole line; a timeout or the daemon's exit also
    // ends the loop.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        return;
    m_name = QStringLiteral("vantrop-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_connection = QDBusConnection::connectToBus(m_address, m_name);
}

PrivateBus::~PrivateBus()
{
    // The name is still empty if the constructor returned before connecting.
    if (!m_name.isEmpty())
        QDBusConnection::disconnectFromBus(m_name);
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

QDBusConnection PrivateBus::connectAnother(const QString& name) const
{
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace vantrop::test
