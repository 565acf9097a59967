// Generic secrets in the Secret Service (gnome-keyring, KWallet), addressed by (service, account).
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace vantrop::platform {

// The outcome of one operation, numbered like keychain statuses: 0 for success, -25300 for no matching item and
// another number for every other failure.
enum class SecretStatus : int {
    success = 0,
    itemNotFound = -25300,
    notAvailable = -25291, // no Secret Service to ask (no session bus, or no service on it), or no default collection
    timedOut = -25315,     // the service gave no answer within the bound (hung or stopped)
    locked = -25308,       // the item or the default collection is locked; no call ever asks for its password
    failed = -2070,        // the service answered with another error
};

struct SecretLookup {
    SecretStatus status = SecretStatus::itemNotFound;
    std::optional<QByteArray> secret; // only with SecretStatus::success
};

// One generic secret per (service, account). Every call blocks its thread until the service answers or the store's
// time bound has passed; none throws. A locked collection is never unlocked with a password prompt (only KWallet's
// whose wallet the daemon has open, which asks for none): lookup answers locked when only locked items match, store
// when the default collection is locked, clear when matching items stay in a locked one.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual SecretLookup lookup(const QString& service, const QString& account) = 0;
    // Creates the item or replaces its secret.
    virtual SecretStatus store(const QString& service, const QString& account, const QByteArray& secret) = 0;
    // success when an item was removed, itemNotFound when there was none.
    virtual SecretStatus clear(const QString& service, const QString& account) = 0;
};

// The store over the Secret Service's D-Bus interface, its secrets carried only in an encrypted session. Each call
// gives up once `bound` has passed since it began, which then counts as SecretStatus::timedOut.
std::unique_ptr<SecretStore> makeSecretServiceStore(std::chrono::milliseconds bound = std::chrono::seconds(10));

} // namespace vantrop::platform
