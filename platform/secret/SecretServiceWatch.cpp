/*
 * Merges several D-Bus announcements into one changed() signal without arguments. The constructor
 * subscribes on the session bus: a new owner of the service name goes straight to changed(), the
 * other announcements pass through collectionChanged(). The destructor takes the string-based
 * subscriptions back one by one, so the two lists have to stay in step.
 */
#include "platform/secret/SecretServiceWatch.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>

namespace vantrop::platform {
namespace {

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
// KWallet's daemon: its Secret Service announces nothing when the daemon opens a wallet.
const QString walletName = QStringLiteral("org.kde.kwalletd5");
const QString walletPath = QStringLiteral("/modules/kwalletd5");
const QString walletInterface = QStringLiteral("org.kde.KWallet");

} // namespace

SecretServiceWatch::SecretServiceWatch(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus the object stays usable but silent: m_owner remains null and nothing is
    // subscribed.
    if (!bus.isConnected())
        return;
    // Registration alone is watched, so a service leaving the bus is not reported. The watcher is
    // a child of this object and is deleted with it.
    m_owner = new QDBusServiceWatcher(secretsName, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_owner, &QDBusServiceWatcher::serviceRegistered, this, &SecretServiceWatch::changed);
    // The slot takes no arguments, which Qt D-Bus accepts for signals that carry some, so one slot
    // serves them all.
    for (const char* signal : {"CollectionCreated", "CollectionChanged"})
        bus.connect(secretsName, servicePath, serviceInterface, QLatin1String(signal), this, SLOT(collectionChanged()));
    // Any object of the service (collections announce Locked here); an empty path matches every path.
    bus.connect(secretsName, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), this, SLOT(collectionChanged()));
    bus.connect(walletName, walletPath, walletInterface, QStringLiteral("walletOpened"), this,
                SLOT(collectionChanged()));
}

SecretServiceWatch::~SecretServiceWatch()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // A disconnect has to repeat the service, path, interface, signal and slot of its connect.
    for (const char* signal : {"CollectionCreated", "CollectionChanged"})
        bus.disconnect(secretsName, servicePath, serviceInterface, QLatin1String(signal), this,
                       SLOT(collectionChanged()));
    bus.disconnect(secretsName, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                   QStringLiteral("PropertiesChanged"), this, SLOT(collectionChanged()));
    bus.disconnect(walletName, walletPath, walletInterface, QStringLiteral("walletOpened"), this,
                   SLOT(collectionChanged()));
}

void SecretServiceWatch::collectionChanged()
{
    Q_EMIT changed();
}

} // namespace vantrop::platform
