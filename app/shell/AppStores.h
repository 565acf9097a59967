// What the process keeps on disk and in the keyring, and the API client over the session: the data folder, the
// settings and user defaults, the keychain's session store, the API client and its account requests, the keychain's
// retry, the retry queue and the recent saves. The delegate owns one and opens its parts in the start-up's order.
#pragma once

#include "core/foundation/AppPaths.h"

#include <QString>

#include <memory>
#include <optional>

class QObject;

namespace vantrop {

class AccountRequests;
class ApiClient;
class HTTPTransport;
class KeychainRetry;
class KeychainSessionStore;
class RecentSaves;
class RetryQueue;
class SettingsStore;
class UserDefaults;
struct ClientInfo;
struct ServerAddress;

namespace platform {
class SecretServiceWatch;
class SecretStore;
} // namespace platform

class AppStores {
public:
    AppStores();
    ~AppStores();
    AppStores(const AppStores&) = delete;
    AppStores& operator=(const AppStores&) = delete;

    // The data folder (default: the XDG folders); throws when it cannot be made.
    void openFolders(const std::optional<QString>& dataRoot);
    void openSettings();
    void openDefaults(const std::optional<QString>& userDefaultsFile);
    // The keychain's session store for the server, the API client over it and the account requests through it.
    void openAccount(const ServerAddress& server, std::shared_ptr<HTTPTransport> transport,
                     std::shared_ptr<platform::SecretStore> secrets, const ClientInfo& client);
    void openQueue();
    // Reads the keychain again while a read is pending: on a timer, and when the Secret Service comes or changes.
    // `context` owns the timers.
    void startKeychainRetry(QObject* context);

    const AppPaths& paths() const { return *m_paths; }
    SettingsStore& settings() { return *m_settings; }
    UserDefaults& defaults() { return *m_defaults; }
    KeychainSessionStore& sessionStore() { return *m_sessionStore; }
    ApiClient& api() { return *m_api; }
    AccountRequests& account() { return *m_account; }
    RetryQueue& queue() { return *m_queue; }
    RecentSaves& recent() { return *m_recent; }

private:
    std::optional<AppPaths> m_paths;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<UserDefaults> m_defaults;
    std::shared_ptr<KeychainSessionStore> m_sessionStore;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<AccountRequests> m_account;
    std::unique_ptr<KeychainRetry> m_keychainRetry;
    std::unique_ptr<platform::SecretServiceWatch> m_secretsWatch;
    std::unique_ptr<RetryQueue> m_queue;
    std::unique_ptr<RecentSaves> m_recent;
};

} // namespace vantrop
