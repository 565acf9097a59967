// A Secret Service in memory: answers can be forced per operation, calls are counted and the last address kept.
// Safe to call from any thread; hold() makes calls wait until release(), and waitUntil() waits for the worker of a
// store to get somewhere.
//
//     auto secrets = std::make_shared<test::FakeSecretStore>();
//     secrets->lookupStatus = platform::SecretStatus::notAvailable;
//     KeychainSessionStore store(service, account, secrets, clock.monotonic());
//     ASSERT_TRUE(secrets->waitUntil([](const test::FakeSecretStore& s) { return s.stores == 1; }));
//
// Set the fields before the calls that read them start; read them while calls may run only inside waitUntil or
// after it answered true.
#pragma once

#include "platform/secret/SecretStore.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vantrop::test {

class FakeSecretStore final : public platform::SecretStore {
public:
    std::optional<QByteArray> item;
    std::optional<platform::SecretStatus> lookupStatus, storeStatus, clearStatus;
    int lookups = 0, stores = 0, clears = 0;
    std::pair<QString, QString> lastAddress;
    // The thread of every call, in order, and how many calls wait in hold() now.
    std::vector<std::thread::id> callers;
    int waiting = 0;

    platform::SecretLookup lookup(const QString& service, const QString& account) override
    {
        std::unique_lock lock = enter();
        ++lookups;
        lastAddress = {service, account};
        const platform::SecretLookup answer = lookupStatus ? platform::SecretLookup{*lookupStatus, std::nullopt}
                                              : item ? platform::SecretLookup{platform::SecretStatus::success, item}
                                                     : platform::SecretLookup{platform::SecretStatus::itemNotFound, {}};
        leave();
        return answer;
    }
    platform::SecretStatus store(const QString&, const QString&, const QByteArray& secret) override
    {
        std::unique_lock lock = enter();
        ++stores;
        platform::SecretStatus answer = platform::SecretStatus::success;
        if (storeStatus)
            answer = *storeStatus;
        else
            item = secret;
        leave();
        return answer;
    }
    platform::SecretStatus clear(const QString&, const QString&) override
    {
        std::unique_lock lock = enter();
        ++clears;
        platform::SecretStatus answer = platform::SecretStatus::itemNotFound;
        if (clearStatus)
            answer = *clearStatus;
        else if (item)
            answer = platform::SecretStatus::success;
        if (!clearStatus)
            item.reset();
        leave();
        return answer;
    }

    // Calls from now on wait until release().
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    // Changes fields while calls may run.
    void change(const std::function<void(FakeSecretStore&)>& edit)
    {
        {
            std::lock_guard lock(m_mutex);
            edit(*this);
        }
        m_changed.notify_all();
    }
    // Whether `done` held within `timeout`; checked under the store's lock after every call.
    bool waitUntil(const std::function<bool(const FakeSecretStore&)>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return done(*this); });
    }

private:
    std::unique_lock<std::mutex> enter()
    {
        std::unique_lock lock(m_mutex);
        callers.push_back(std::this_thread::get_id());
        ++waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_held; });
        --waiting;
        return lock;
    }
    void leave() { m_changed.notify_all(); }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
};

} // namespace vantrop::test
