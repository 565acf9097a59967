// The session store of the application: the session as JSON in one Secret Service item, answered from memory after
// the first read.
#pragma once

#include "core/api/SessionStore.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/Clock.h"
#include "core/foundation/Locked.h"
#include "platform/secret/SecretStore.h"

#include <chrono>
#include <functional>
#include <memory>

namespace vantrop {

// Keychain errors never reach the caller; they are logged with the tag of the operation and the numeric status
// ("OSStatus -25291"), never with the session's contents.
//
// A read that found no Secret Service (on Linux the service may start after the application at login) is not
// remembered as "no session": a later load tries again, at most once per retryInterval by the injected clock.
// Every other outcome of the first read (a service that gave no answer within its bound included: asking again would
// stall the caller and raise any unlock prompt once more), and every save or clear, makes the memory the answer for
// the process.
class KeychainSessionStore final : public SessionStore {
public:
    static inline const QString defaultService =
        QString::fromLatin1(ClientInfo::bundleIdentifier) + QLatin1String(".session");
    static inline const QString defaultAccount = QStringLiteral("default");
    static constexpr std::chrono::seconds retryInterval{5};

    KeychainSessionStore(QString service, QString account,
                         std::shared_ptr<platform::SecretStore> secrets = platform::makeLibsecretStore(),
                         MonotonicClock clock = systemMonotonicClock());

    const QString& service() const { return m_service; }
    const QString& account() const { return m_account; }

    std::optional<Session> load() override;
    void save(const Session& session) override;
    void clear() override;
    SessionSwap replaceIf(const QString& refreshToken, const std::optional<Session>& replacement) override;

private:
    struct State {
        bool loaded = false;
        std::optional<Session> cached;
        // Set after a read that no Secret Service answered; the next read waits until then.
        std::optional<std::chrono::steady_clock::time_point> retryAt;
        bool unavailableLogged = false;
    };

    // Each runs with the lock held.
    std::optional<Session> loadLocked(State& state);
    void saveLocked(State& state, const Session& session);
    void clearLocked(State& state);

    const QString m_service;
    const QString m_account;
    const std::shared_ptr<platform::SecretStore> m_secrets;
    const MonotonicClock m_clock;
    Locked<State> m_state;
};

} // namespace vantrop
