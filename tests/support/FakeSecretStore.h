// A Secret Service in memory: answers can be forced per operation, calls are counted and the last address kept.
//
//     auto secrets = std::make_shared<test::FakeSecretStore>();
//     secrets->lookupStatus = platform::SecretStatus::noService;
//     KeychainSessionStore store(service, account, secrets, clock.monotonic());
#pragma once

#include "platform/secret/SecretStore.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

namespace vantrop::test {

// Keeps at most one secret, whatever service and account it is stored under, so a secret stored
// for one address is found by a lookup for another. Each operation counts the call first, then
// returns its forced status if one is set; without one it works on the shared item.
class FakeSecretStore final : public platform::SecretStore {
public:
    std::optional<QByteArray> item;
    std::optional<platform::SecretStatus> lookupStatus, storeStatus, clearStatus;
    int lookups = 0, stores = 0, clears = 0;

    platform::SecretLookup lookup(const QString& service, const QString& account) override
    {
        ++lookups;
        lastAddress = {service, account};
        // A forced status comes back without a secret, even when it is success and item holds one.
        if (lookupStatus)
            return {*lookupStatus, std::nullopt};
        return item ? platform::SecretLookup{platform::SecretStatus::success, item}
                    : platform::SecretLookup{platform::SecretStatus::itemNotFound, {}};
    }
    platform::SecretStatus store(const QString&, const QString&, const QByteArray& secret) override
    {
        ++stores;
        if (storeStatus)
            return *storeStatus;
        item = secret;
        return platform::SecretStatus::success;
    }
    platform::SecretStatus clear(const QString&, const QString&) override
    {
        ++clears;
        if (clearStatus)
            return *clearStatus;
        // Read before the reset, which would hide whether there was anything to remove.
        const bool had = item.has_value();
        item.reset();
        return had ? platform::SecretStatus::success : platform::SecretStatus::itemNotFound;
    }

    // Set by lookup alone; store and clear ignore their addresses.
    std::pair<QString, QString> lastAddress;
};

} // namespace vantrop::test
