// The application's session store against a real Secret Service (scripts/with-keyring.sh provides one).
#include "core/api/KeychainSessionStore.h"

#include "support/KeychainSamples.h"
#include "support/KeyringSession.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include "support/FileBytes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vantrop::platform::SecretStatus;

namespace vantrop {
namespace {

class KeychainSessionStoreService : public ::testing::Test {
protected:
    const QString service = QStringLiteral("app.vantrop.Vantrop.test-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString account = KeychainSessionStore::defaultAccount;
    test::LogCapture log;
    test::ManualClock clock;

    void SetUp() override { ASSERT_TRUE(test::KeyringSession::available()); }
    void TearDown() override
    {
        // Whatever a test did to the daemon, the next one finds it running and unlocked.
        if (test::KeyringSession::daemonPid() == 0)
            test::KeyringSession::start();
        platform::makeSecretServiceStore()->clear(service, account);
    }

    std::optional<QByteArray> stored() { return platform::makeSecretServiceStore()->lookup(service, account).secret; }
};

TEST_F(KeychainSessionStoreService, KeepsTheSessionForTheNextProcess)
{
    Session session{QStringLiteral("access"), QStringLiteral("refresh"), {}};
    session.user.email = QStringLiteral("a@b.c");
    session.user.providers = QStringList{QStringLiteral("apple")};
    {
        KeychainSessionStore first(service, account);
        EXPECT_FALSE(first.load());
        first.save(session);
    }
    {
        KeychainSessionStore second(service, account); // a new process reads the keychain afresh
        EXPECT_EQ(second.load(), session);
        second.clear();
    }
    KeychainSessionStore third(service, account);
    EXPECT_FALSE(third.load());
    EXPECT_TRUE(log.lines().isEmpty()) << log.text().toStdString();
}

// At login the keyring may come up after the application.
TEST_F(KeychainSessionStoreService, ALateKeyringIsReadWhenItComesUpAndTheSessionAnnounced)
{
    ASSERT_EQ(platform::makeSecretServiceStore()->store(service, account, test::keychainSession("late").encode()),
              SecretStatus::success);
    ASSERT_TRUE(test::KeyringSession::stop());

    KeychainSessionStore store(service, account, platform::makeSecretServiceStore(), clock.monotonic());
    int announced = 0;
    store.sessionFound().subscribe([&] { ++announced; });
    EXPECT_FALSE(store.load());
    EXPECT_EQ(store.keychainStatus(), SecretStatus::notAvailable);

    ASSERT_TRUE(test::KeyringSession::start());
    EXPECT_FALSE(store.load()); // not before the retry interval
    clock.advance(KeychainSessionStore::retryInterval);
    EXPECT_EQ(store.load(), test::keychainSession("late"));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(store.keychainStatus(), SecretStatus::success);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("WARN session.load OSStatus -25291")});
}

// A locked keyring is not "signed out": it is reported, retried without a prompt and read once it is unlocked.
TEST_F(KeychainSessionStoreService, ALockedKeyringIsReportedAndReadOnceUnlocked)
{
    ASSERT_EQ(platform::makeSecretServiceStore()->store(service, account, test::keychainSession("locked").encode()),
              SecretStatus::success);
    ASSERT_TRUE(test::KeyringSession::lockDefaultCollection());

    KeychainSessionStore store(service, account, platform::makeSecretServiceStore(), clock.monotonic());
    int announced = 0;
    store.sessionFound().subscribe([&] { ++announced; });
    EXPECT_FALSE(store.load());
    EXPECT_EQ(store.keychainStatus(), SecretStatus::locked);
    clock.advance(KeychainSessionStore::retryInterval);
    EXPECT_FALSE(store.load());
    EXPECT_EQ(store.keychainStatus(), SecretStatus::locked);
    EXPECT_FALSE(store.writesBehind());

    ASSERT_TRUE(test::KeyringSession::restart()); // unlocked with the login password
    clock.advance(KeychainSessionStore::retryInterval);
    EXPECT_EQ(store.load(), test::keychainSession("locked"));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("WARN session.load OSStatus -25308")});
}

// A sign-out while the keyring is locked sticks: the process answers "none" at once, and a process started after the
// keyring was unlocked neither loads the old session nor leaves it in the keychain.
TEST_F(KeychainSessionStoreService, ASignOutWhileLockedSticksForTheNextProcess)
{
    QTemporaryDir data;
    const QString signOutFile = data.filePath(QStringLiteral("signed-out.json"));
    const auto makeStore = [&] {
        return std::make_unique<KeychainSessionStore>(service, account, platform::makeSecretServiceStore(),
                                                      clock.monotonic(), 200ms, signOutFile);
    };
    {
        auto first = makeStore();
        first->save(test::keychainSession("old"));
        ASSERT_TRUE(test::KeyringSession::lockDefaultCollection());
        first->clear();
        EXPECT_FALSE(first->load());
    }                                             // quits while the keyring is still locked
    ASSERT_TRUE(test::KeyringSession::restart()); // unlocked with the login password
    ASSERT_EQ(stored(), test::keychainSession("old").encode());
    const QByteArray note = test::readBytes(signOutFile);
    EXPECT_FALSE(note.contains("old")) << note.toStdString();

    EXPECT_FALSE(makeStore()->load());
    EXPECT_FALSE(stored());
    EXPECT_FALSE(QFile::exists(signOutFile));
    EXPECT_FALSE(makeStore()->load());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("WARN session.clear OSStatus -25308")});
}

// Writes that a locked keyring refused are made again behind the caller, the latest one once it is unlocked.
TEST_F(KeychainSessionStoreService, WritesRefusedByALockedKeyringLandOnceUnlocked)
{
    QTemporaryDir data;
    const QString signOutFile = data.filePath(QStringLiteral("signed-out.json"));
    KeychainSessionStore store(service, account, platform::makeSecretServiceStore(), clock.monotonic(), 200ms,
                               signOutFile);
    store.save(test::keychainSession("old"));
    ASSERT_TRUE(test::KeyringSession::lockDefaultCollection());
    store.clear();
    EXPECT_FALSE(store.load());
    ASSERT_TRUE(test::KeyringSession::restart());
    ASSERT_TRUE(test::eventually([&] { return !stored() && !QFile::exists(signOutFile); }));

    ASSERT_TRUE(test::KeyringSession::lockDefaultCollection());
    store.save(test::keychainSession("new"));
    EXPECT_EQ(store.load(), test::keychainSession("new"));
    ASSERT_TRUE(test::KeyringSession::restart());
    ASSERT_TRUE(test::eventually([&] { return stored() == test::keychainSession("new").encode(); }));
    EXPECT_EQ(KeychainSessionStore(service, account).load(), test::keychainSession("new"));
}

// Without a default collection (a daemon still starting, or no keyring made yet) a write waits in memory and lands
// once there is one.
TEST_F(KeychainSessionStoreService, WritesWithoutADefaultCollectionLandOnceThereIsOne)
{
    KeychainSessionStore store(service, account, platform::makeSecretServiceStore(), clock.monotonic(), 200ms);
    ASSERT_TRUE(test::KeyringSession::restartBare());
    store.save(test::keychainSession("waiting"));
    EXPECT_EQ(store.load(), test::keychainSession("waiting"));
    ASSERT_TRUE(test::eventually([&] { return store.keychainStatus() == SecretStatus::notAvailable; }));
    ASSERT_TRUE(test::KeyringSession::restart());
    ASSERT_TRUE(test::eventually([&] { return stored() == test::keychainSession("waiting").encode(); }));
    EXPECT_TRUE(test::eventually([&] { return store.keychainStatus() == SecretStatus::success; }));
}

// A stopped daemon stalls the caller for one bound; after that, loads answer from memory, writes go behind, and the
// latest lands once the daemon goes on.
TEST_F(KeychainSessionStoreService, AStoppedKeyringStallsTheCallerOnceAndGetsTheLatestWriteLater)
{
    constexpr auto bound = 2s;
    KeychainSessionStore store(service, account, platform::makeSecretServiceStore(bound), clock.monotonic(), 200ms);
    EXPECT_FALSE(store.load());
    store.save(test::keychainSession("first"));
    {
        test::PausedKeyring paused;
        ASSERT_TRUE(paused.paused());
        QElapsedTimer timer;
        timer.start();
        store.save(test::keychainSession("second")); // runs into the bound
        EXPECT_GE(timer.elapsed(), 1900);
        EXPECT_TRUE(store.writesBehind());

        timer.restart();
        store.clear();
        EXPECT_FALSE(store.load());
        store.save(test::keychainSession("third"));
        EXPECT_EQ(store.load(), test::keychainSession("third"));
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_EQ(store.keychainStatus(), SecretStatus::timedOut);
    }
    ASSERT_TRUE(test::eventually([&] { return stored() == test::keychainSession("third").encode(); }));
    ASSERT_TRUE(test::eventually([&] { return store.keychainStatus() == SecretStatus::success; }));

    QElapsedTimer timer;
    timer.start();
    store.clear();
    EXPECT_LT(timer.elapsed(), 1000);
    ASSERT_TRUE(test::eventually([&] { return !stored(); }));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("WARN session.save OSStatus -25315")});
}

TEST_F(KeychainSessionStoreService, AFirstReadOfAStoppedKeyringIsMadeAgainBehindTheCaller)
{
    ASSERT_EQ(platform::makeSecretServiceStore()->store(service, account, test::keychainSession("kept").encode()),
              SecretStatus::success);
    KeychainSessionStore store(service, account, platform::makeSecretServiceStore(2s), clock.monotonic(), 200ms);
    int announced = 0;
    store.sessionFound().subscribe([&] { ++announced; });
    {
        test::PausedKeyring paused;
        ASSERT_TRUE(paused.paused());
        EXPECT_FALSE(store.load());
        EXPECT_TRUE(store.writesBehind());
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(store.load());
        EXPECT_LT(timer.elapsed(), 1000);
    }
    ASSERT_TRUE(test::eventually([&] { return store.load() == test::keychainSession("kept"); }));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("WARN session.load OSStatus -25315")});
}

} // namespace
} // namespace vantrop
