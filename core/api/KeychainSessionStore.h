// The session store of the application: the session as JSON in one Secret Service item, answered from memory after
// the first read.
#pragma once

#include "core/api/SessionStore.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/Clock.h"
#include "platform/secret/SecretStore.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace vantrop {

// Keychain errors never reach the caller; they are logged with the tag of the operation and the numeric status
// ("OSStatus -25291"), never with the session's contents.
//
// A read that found no Secret Service (on Linux the service may start after the application at login) or a locked
// collection is not remembered as "no session": a later load tries again, at most once per retryInterval by the
// injected clock, and logs each such status once. When a retry finds a session after a load answered none,
// sessionFound is announced. A save or clear makes the memory the answer for the process.
//
// A service that gives no answer within its bound (hung or stopped) stalls the caller once: from then on the memory
// is the answer for the process, and a worker thread reads (when the first read was the one without an answer) and
// writes behind, retrying the latest write every writeBehindPause until the service answers. A session that the
// worker's read finds is answered, and announced, by the next load or replaceIf.
//
// A save or clear that a locked collection or a missing Secret Service refused is made again in the same way, behind
// the caller. With a sign-out file (AppPaths::signOutFile), a clear is noted in it before the keychain is asked and
// the note stays until a clear or a later save reached the keychain: a store that finds the note loads no session
// and clears the item first. The note holds no part of the session.
class KeychainSessionStore final : public SessionStore {
public:
    static inline const QString defaultService =
        QString::fromLatin1(ClientInfo::bundleIdentifier) + QLatin1String(".session");
    static inline const QString defaultAccount = QStringLiteral("default");
    static constexpr std::chrono::seconds retryInterval{5};

    KeychainSessionStore(QString service, QString account,
                         std::shared_ptr<platform::SecretStore> secrets = platform::makeSecretServiceStore(),
                         MonotonicClock clock = systemMonotonicClock(),
                         std::chrono::milliseconds writeBehindPause = retryInterval, QString signOutFile = {});
    // Waits for a keychain call of the worker that is under way (at most the secret store's bound); writes that
    // were still waiting for a hung service are dropped.
    ~KeychainSessionStore() override;

    const QString& service() const { return m_service; }
    const QString& account() const { return m_account; }

    std::optional<Session> load() override;
    void save(const Session& session) override;
    void clear() override;
    SessionSwap replaceIf(const QString& refreshToken, const std::optional<Session>& replacement) override;

    // How the keychain answered last, for the shell to tell the user: success, notAvailable or locked (reads are
    // retried), timedOut (memory answers, writes go behind), or failed.
    platform::SecretStatus keychainStatus() const;
    // Whether writes go to the worker thread: true for the rest of the process after a call without an answer or a
    // write that a locked or missing keychain refused.
    bool writesBehind() const;
    // Whether loads answer "none" only because the keychain has not been read yet (it was locked, not running or gave
    // no answer), or a session was found that no load has answered: a later read may still find one.
    bool readPending() const;
    // Reads the keychain again at once while readPending(), whatever the retry interval says (the worker's read,
    // after a call without an answer, is only collected); a session found is announced.
    void readAgain();

private:
    // The write the worker is to make: a session to store, or none to clear.
    using Write = std::optional<Session>;

    struct State {
        bool loaded = false;
        std::optional<Session> cached;
        // A load answered "none" before the keychain was read.
        bool answeredNone = false;
        // A session the worker found that no load has answered yet.
        bool foundUnannounced = false;
        // Set after a read that no Secret Service or only a locked collection answered; the next read waits.
        std::optional<std::chrono::steady_clock::time_point> retryAt;
        std::optional<platform::SecretStatus> loggedReadStatus;
        platform::SecretStatus status = platform::SecretStatus::success;
        bool behind = false;
        // Jobs of the worker: the latest write not yet made, and whether the keychain is still to be read.
        std::optional<Write> pendingWrite;
        bool pendingRead = false;
        // The last job of the worker timed out; it pauses before the next.
        bool workerPause = false;
        // Counts saves and clears, so that a read of the worker never overrides a newer write.
        std::uint64_t generation = 0;
    };

    // Each runs with m_mutex held.
    std::optional<Session> loadLocked(bool& found);
    void saveLocked(const Session& session);
    void clearLocked();
    void writeLocked(const Write& write);
    void logReadStatus(platform::SecretStatus status);
    void goBehind();
    void noteSignOut();
    void forgetSignOut();

    void runWorker(std::stop_token stop);

    const QString m_service;
    const QString m_account;
    const std::shared_ptr<platform::SecretStore> m_secrets;
    const MonotonicClock m_clock;
    const std::chrono::milliseconds m_writeBehindPause;
    const QString m_signOutFile; // empty: sign-outs are not noted
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    State m_state;
    std::jthread m_worker; // started by the first call without an answer
};

} // namespace vantrop
