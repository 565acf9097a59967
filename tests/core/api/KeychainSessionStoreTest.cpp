#include "core/api/KeychainSessionStore.h"

#include "core/api/InMemorySessionStore.h"
#include "support/FakeSecretStore.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vantrop::platform::SecretLookup;
using vantrop::platform::SecretStatus;
using vantrop::test::LogCapture;

namespace vantrop {
namespace {

Session sample()
{
    SessionUser user;
    user.id = QUuid(QStringLiteral("6f1c2b7e-3a4d-4e5f-8a9b-0c1d2e3f4a5b"));
    user.email = QStringLiteral("a@b.c");
    return Session{QStringLiteral("acc"), QStringLiteral("ref"), user};
}

class KeychainSessionStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<test::FakeSecretStore> secrets = std::make_shared<test::FakeSecretStore>();
    test::ManualClock clock;
    LogCapture log;

    KeychainSessionStore makeStore()
    {
        return KeychainSessionStore(KeychainSessionStore::defaultService, KeychainSessionStore::defaultAccount, secrets,
                                    clock.monotonic());
    }
};

TEST_F(KeychainSessionStoreTest, ReadsTheKeychainOnceAndAnswersFromMemory)
{
    KeychainSessionStore store = makeStore();
    EXPECT_FALSE(store.load());
    EXPECT_FALSE(store.load());
    EXPECT_EQ(secrets->lookups, 1);
    EXPECT_EQ(secrets->lastAddress,
              std::pair(QStringLiteral("app.vantrop.Vantrop.session"), QStringLiteral("default")));

    store.save(sample());
    EXPECT_EQ(store.load(), sample());
    store.clear();
    store.clear();
    EXPECT_FALSE(store.load());
    EXPECT_EQ(secrets->lookups, 1);
    EXPECT_EQ(secrets->clears, 2);
    EXPECT_TRUE(log.lines().isEmpty());

    KeychainSessionStore other = makeStore();
    secrets->item = sample().encode();
    EXPECT_EQ(other.load(), sample());
}

TEST_F(KeychainSessionStoreTest, WritesTheMinimalJSONFormAndReadsItBack)
{
    KeychainSessionStore store = makeStore();
    store.save(sample());
    ASSERT_TRUE(secrets->item);
    EXPECT_EQ(*secrets->item, QByteArray(R"({"accessToken":"acc","refreshToken":"ref","user":)"
                                         R"({"id":"6F1C2B7E-3A4D-4E5F-8A9B-0C1D2E3F4A5B","email":"a@b.c"}})"));

    Session full = sample();
    full.user.displayName = QStringLiteral("Ana");
    full.user.hasPassword = false;
    full.user.providers = QStringList{QStringLiteral("google")};
    EXPECT_EQ(Session::decode(full.encode()), full);
}

TEST_F(KeychainSessionStoreTest, ItemsThatAreNoSessionReadAsNoneAndStay)
{
    struct Case {
        const char* json;
        std::optional<Session> session;
    };
    Session onlyId{QStringLiteral("a"), QStringLiteral("r"), {}};
    onlyId.user.id = QUuid(QStringLiteral("6f1c2b7e-3a4d-4e5f-8a9b-0c1d2e3f4a5b"));
    const std::vector<Case> cases{
        {R"({"accessToken":"a","user":{}})", std::nullopt},
        {R"({"accessToken":"a","refreshToken":"r","user":{"id":"not-a-uuid"}})", std::nullopt},
        {R"({"accessToken":"a","refreshToken":"r","user":{"email":5}})", std::nullopt},
        {R"({"accessToken":"a","refreshToken":"r","user":null})", std::nullopt},
        {"not json", std::nullopt},
        {R"({"accessToken":"a","refreshToken":"r","user":{"id":"6f1c2b7e-3a4d-4e5f-8a9b-0c1d2e3f4a5b","x":1}})",
         onlyId},
        {R"({"accessToken":"a","refreshToken":"r","user":{"displayName":null}})",
         Session{QStringLiteral("a"), QStringLiteral("r"), {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        secrets->item = QByteArray(c.json);
        KeychainSessionStore store = makeStore();
        EXPECT_EQ(store.load(), c.session);
        EXPECT_EQ(secrets->item, QByteArray(c.json));
    }
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(KeychainSessionStoreTest, KeychainErrorsAreLoggedByStatusOnly)
{
    secrets->item = sample().encode();
    secrets->lookupStatus = SecretStatus::locked;
    secrets->storeStatus = SecretStatus::failed;
    secrets->clearStatus = SecretStatus::failed;
    KeychainSessionStore store = makeStore();

    EXPECT_FALSE(store.load());
    EXPECT_FALSE(store.load());
    EXPECT_EQ(secrets->lookups, 1); // a refused read is remembered for the process
    store.save(sample());
    EXPECT_EQ(store.load(), sample()); // still current after the failed write
    store.clear();
    EXPECT_FALSE(store.load());

    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("WARN session.load OSStatus -25308"),
                                        QStringLiteral("WARN session.save OSStatus -2070"),
                                        QStringLiteral("WARN session.clear OSStatus -2070")}));
    EXPECT_FALSE(log.text().contains(QLatin1String("acc")));
}

// At login the Secret Service may come up after the application: silence is not "no session".
TEST_F(KeychainSessionStoreTest, RetriesAReadThatNoSecretServiceAnswered)
{
    secrets->item = sample().encode();
    secrets->lookupStatus = SecretStatus::notAvailable;
    KeychainSessionStore store = makeStore();

    EXPECT_FALSE(store.load());
    clock.advance(KeychainSessionStore::retryInterval - 1ms);
    EXPECT_FALSE(store.load());
    EXPECT_EQ(secrets->lookups, 1);

    clock.advance(1ms);
    EXPECT_FALSE(store.load());
    EXPECT_EQ(secrets->lookups, 2);

    secrets->lookupStatus.reset();
    clock.advance(KeychainSessionStore::retryInterval);
    EXPECT_EQ(store.load(), sample());
    EXPECT_EQ(store.load(), sample());
    EXPECT_EQ(secrets->lookups, 3);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("WARN session.load OSStatus -25291")});
}

// A service that is there but gives no answer in time (hung, or waiting on an unlock prompt nobody answers) is not
// asked again: every attempt would stall the caller for the whole bound and raise the prompt once more.
TEST_F(KeychainSessionStoreTest, AReadWithoutAnAnswerInTimeIsNotRetried)
{
    secrets->item = sample().encode();
    secrets->lookupStatus = SecretStatus::timedOut;
    KeychainSessionStore store = makeStore();

    EXPECT_FALSE(store.load());
    clock.advance(KeychainSessionStore::retryInterval * 10);
    EXPECT_FALSE(store.load());
    EXPECT_EQ(secrets->lookups, 1);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("WARN session.load OSStatus -25315")});

    store.save(sample());
    EXPECT_EQ(store.load(), sample());
    EXPECT_EQ(secrets->lookups, 1);
}

TEST_F(KeychainSessionStoreTest, ASaveWhileTheServiceIsMissingIsTheAnswerFromThenOn)
{
    secrets->lookupStatus = SecretStatus::notAvailable;
    secrets->storeStatus = SecretStatus::notAvailable;
    KeychainSessionStore store = makeStore();
    EXPECT_FALSE(store.load());
    store.save(sample());
    clock.advance(KeychainSessionStore::retryInterval * 2);
    EXPECT_EQ(store.load(), sample());
    EXPECT_EQ(secrets->lookups, 1);
}

TEST_F(KeychainSessionStoreTest, ReplacesOnlyTheSessionItWasAskedAbout)
{
    for (const bool keychain : {true, false}) {
        SCOPED_TRACE(keychain);
        KeychainSessionStore keychainStore = makeStore();
        InMemorySessionStore memoryStore;
        SessionStore& store = keychain ? static_cast<SessionStore&>(keychainStore) : memoryStore;

        EXPECT_EQ(store.replaceIf(QStringLiteral("ref"), sample()).replaced, false);
        store.save(sample());
        Session next = sample();
        next.refreshToken = QStringLiteral("ref2");
        const SessionSwap stale = store.replaceIf(QStringLiteral("old"), std::nullopt);
        EXPECT_FALSE(stale.replaced);
        EXPECT_EQ(stale.stored, sample());
        const SessionSwap swapped = store.replaceIf(QStringLiteral("ref"), next);
        EXPECT_TRUE(swapped.replaced);
        EXPECT_EQ(store.load(), next);
        EXPECT_TRUE(store.replaceIf(QStringLiteral("ref2"), std::nullopt).replaced);
        EXPECT_FALSE(store.load());
    }
}

TEST(InMemorySessionStore, CountsSavesOnly)
{
    InMemorySessionStore store;
    EXPECT_FALSE(store.load());
    store.save(sample());
    store.save(sample());
    store.clear();
    EXPECT_EQ(store.saves(), 2);
    EXPECT_FALSE(store.load());
    EXPECT_EQ(InMemorySessionStore(sample()).load(), sample());
}

// No session bus at all: the store says so in the log, answers "no session", and writes nothing anywhere.
TEST(KeychainSessionStoreWithoutSecretService, LogsAndKeepsNothingOnDisk)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    test::ScopedEnvironment environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath(QStringLiteral("no-bus")).toUtf8());
    environment.set("HOME", home.path().toUtf8());
    environment.set("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    environment.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    environment.set("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("run")).toUtf8());
    environment.set("SECRET_BACKEND", "file"); // libsecret's file backend must never be used
    LogCapture log;

    KeychainSessionStore store(KeychainSessionStore::defaultService, KeychainSessionStore::defaultAccount,
                               platform::makeLibsecretStore(2s));
    EXPECT_FALSE(store.load());
    store.save(sample());
    EXPECT_EQ(store.load(), sample());

    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("WARN session.load OSStatus -25291"),
                                        QStringLiteral("WARN session.save OSStatus -25291")}));
    QDirIterator files(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

} // namespace
} // namespace vantrop
