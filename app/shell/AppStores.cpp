/*
 * Builds the process's stores one stage at a time, each stage leaving its result in a member that
 * later stages and the accessors dereference without a check. The folders come first, since the
 * settings, account and queue stages take their file paths from them. The account stage also needs
 * the settings, whose address the API client's language callback keeps, and the keychain retry
 * needs the session store made by the account stage. The callbacks hold raw pointers, so the
 * members' declaration order, which sets the order of destruction, matters.
 */
#include "app/shell/AppStores.h"

#include "app/shell/KeychainRetry.h"
#include "app/shell/ServerAddress.h"
#include "capture/SettingsRanges.h"
#include "core/account/AccountRequests.h"
#include "core/api/ApiClient.h"
#include "core/api/KeychainSessionStore.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/JsonFile.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/UserDefaults.h"
#include "core/library/RecentSaves.h"
#include "core/library/RetryQueue.h"
#include "platform/autostart/LoginItem.h"
#include "platform/secret/SecretServiceWatch.h"
#include "platform/secret/SecretStore.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace vantrop {

AppStores::AppStores() = default;

AppStores::~AppStores() = default;

void AppStores::openFolders(const std::optional<QString>& dataRoot)
{
    m_paths.emplace(dataRoot);
}

void AppStores::openSettings()
{
    m_settings = std::make_unique<SettingsStore>(m_paths->settingsFile(), resetOutOfRangeSettings);
}

void AppStores::openDefaults(const std::optional<QString>& userDefaultsFile)
{
    m_defaults = std::make_unique<UserDefaults>(userDefaultsFile);
}

void AppStores::openAccount(const ServerAddress& server, std::shared_ptr<HTTPTransport> transport,
                            std::shared_ptr<platform::SecretStore> secrets, const ClientInfo& client)
{
    // A sign-out is remembered in the data folder until the keyring has removed the session; a development
    // server's sign-out has its own file, so that it never ends the production session.
    QString signOutFile = m_paths->signOutFile();
    // With an account "dev", a file named "x.json" becomes "x-dev.json"; the default account keeps
    // the plain name.
    if (server.keyringAccount != KeychainSessionStore::defaultAccount)
        signOutFile.replace(QStringLiteral(".json"),
                            QLatin1Char('-') + server.keyringAccount + QStringLiteral(".json"));
    // The sign-out file is only ever tested for, never read, so its leftovers go here; the others' go as they load.
    JsonFile::removeStaleTemporaries(signOutFile);
    platform::removeStaleLoginItemTemporaries();
    m_sessionStore = std::make_shared<KeychainSessionStore>(KeychainSessionStore::defaultService, server.keyringAccount,
                                                            secrets, systemMonotonicClock(),
                                                            KeychainSessionStore::retryInterval, signOutFile);
    const QUrl base = server.baseURL;
    // The language is looked up each time the client calls back, so a changed setting counts
    // without a new client. The raw pointer holds because m_settings is declared before m_api and
    // so is destroyed after it.
    SettingsStore* store = m_settings.get();
    m_api = std::make_unique<ApiClient>(
        transport, m_sessionStore, [base] { return base; }, client,
        [store] { return store->settings().nativeLanguage; });
    m_account = std::make_unique<AccountRequests>(*m_api);
}

void AppStores::openQueue()
{
    m_queue = std::make_unique<RetryQueue>(m_paths->queueFile());
    m_recent = std::make_unique<RecentSaves>(m_paths->recentFile());
}

void AppStores::startKeychainRetry(QObject* context)
{
    // Once the context is gone, the hooks turn idle: pending answers false and read does nothing.
    QPointer<QObject> weak(context);
    KeychainSessionStore* sessions = m_sessionStore.get();
    KeychainRetry::Hooks hooks;
    hooks.pending = [weak, sessions] { return weak && sessions->readPending(); };
    hooks.read = [weak, sessions] {
        if (weak)
            sessions->readAgain();
    };
    m_keychainRetry = std::make_unique<KeychainRetry>(
        std::move(hooks),
        [](std::chrono::milliseconds delay, QObject* context, std::function<void()> work) {
            QTimer::singleShot(delay, context, std::move(work));
        },
        context);
    m_secretsWatch = std::make_unique<platform::SecretServiceWatch>();
    KeychainRetry* retry = m_keychainRetry.get();
    // The raw pointer is good for as long as the watch can signal: m_secretsWatch is declared
    // after m_keychainRetry and so is destroyed before it.
    QObject::connect(m_secretsWatch.get(), &platform::SecretServiceWatch::changed, context,
                     [retry] { retry->nudge(); });
    m_keychainRetry->start();
}

} // namespace vantrop
