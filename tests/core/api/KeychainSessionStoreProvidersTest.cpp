// The application's session store against each Secret Service a user may keep it in: gnome-keyring, KeePassXC and
// KWallet (tests/support/SecretProviders.h runs them in the session of scripts/with-keyring.sh).
#include "core/api/KeychainSessionStore.h"

#include "support/KeychainSamples.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/SecretProviderTest.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vantrop::platform::SecretStatus;

namespace vantrop {
namespace {

class KeychainSessionStoreProviders : public test::SecretProviderTest {
protected:
    const QString service = QStringLiteral("app.vantrop.Vantrop.test-") + QUuid::createUuid().toString(QUuid::Id128);
    test::ManualClock clock;

    void TearDown() override
    {
        if (started) {
            provider->unlock();
            const std::unique_ptr<platform::SecretStore> secrets = platform::makeSecretServiceStore();
            secrets->clear(service, QStringLiteral("default"));
            secrets->clear(service, QStringLiteral("local"));
        }
        SecretProviderTest::TearDown();
    }

    std::unique_ptr<KeychainSessionStore> store(const QString& account = QStringLiteral("default"))
    {
        return std::make_unique<KeychainSessionStore>(service, account, platform::makeSecretServiceStore(),
                                                      clock.monotonic(), 200ms);
    }
    std::optional<QByteArray> stored(const QString& account = QStringLiteral("default"))
    {
        return platform::makeSecretServiceStore()->lookup(service, account).secret;
    }
};

// Saved, read by the next process, replaced, kept apart per account, and gone after a sign-out.
TEST_P(KeychainSessionStoreProviders, SavesReadsReplacesAndSignsOut)
{
    test::LogCapture log;
    store()->save(test::keychainSession("first"));
    EXPECT_EQ(store()->load(), test::keychainSession("first"));
    store()->save(test::keychainSession("second"));
    store(QStringLiteral("local"))->save(test::keychainSession("other server"));
    EXPECT_EQ(store()->load(), test::keychainSession("second"));
    EXPECT_EQ(store(QStringLiteral("local"))->load(), test::keychainSession("other server"));

    const auto signedIn = store();
    ASSERT_EQ(signedIn->load(), test::keychainSession("second"));
    signedIn->clear();
    EXPECT_FALSE(signedIn->load());
    EXPECT_FALSE(store()->load());
    EXPECT_FALSE(stored());
    EXPECT_EQ(store(QStringLiteral("local"))->load(), test::keychainSession("other server"));
    EXPECT_EQ(signedIn->keychainStatus(), SecretStatus::success);
    EXPECT_TRUE(log.lines().isEmpty()) << log.text().toStdString();
}

// A locked collection is reported as such, never as "no session"; what a locked collection refused lands once it is
// unlocked, and the session is read then.
TEST_P(KeychainSessionStoreProviders, ALockedCollectionIsReportedAndTheSessionReadOnceUnlocked)
{
    store()->save(test::keychainSession("kept"));
    ASSERT_TRUE(provider->lock());

    const auto reader = store();
    int announced = 0;
    reader->sessionFound().subscribe([&] { ++announced; });
    EXPECT_FALSE(reader->load());
    EXPECT_EQ(reader->keychainStatus(), SecretStatus::locked);
    EXPECT_EQ(platform::makeSecretServiceStore()->store(service, QStringLiteral("default"), "refused"),
              SecretStatus::locked);
    EXPECT_EQ(platform::makeSecretServiceStore()->clear(service, QStringLiteral("default")), SecretStatus::locked);
    const auto writer = store(QStringLiteral("local"));
    writer->save(test::keychainSession("while locked"));
    EXPECT_TRUE(writer->writesBehind());

    ASSERT_TRUE(provider->unlock());
    clock.advance(KeychainSessionStore::retryInterval);
    EXPECT_EQ(reader->load(), test::keychainSession("kept"));
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(test::eventually(
        [&] { return stored(QStringLiteral("local")) == test::keychainSession("while locked").encode(); }));
}

// A sign-out that a locked collection refused removes the session once it is unlocked.
TEST_P(KeychainSessionStoreProviders, ASignOutWhileLockedLandsOnceUnlocked)
{
    const auto signedIn = store();
    signedIn->save(test::keychainSession("old"));
    ASSERT_TRUE(provider->lock());
    signedIn->clear();
    EXPECT_FALSE(signedIn->load());
    EXPECT_EQ(signedIn->keychainStatus(), SecretStatus::locked);
    ASSERT_TRUE(provider->unlock());
    EXPECT_TRUE(test::eventually([&] { return !stored(); }));
    EXPECT_FALSE(store()->load());
}

// Every encrypted session agrees on its key with the service, whatever numbers each end draws (a public value with
// its top bit set or shorter than the prime, a shared secret with a leading zero byte, each drawn in 1 of 2 to 1 of
// 256 sessions): every read of 600, each over a session of its own, gives the secret written.
TEST_P(KeychainSessionStoreProviders, EverySessionAgreesOnItsKeyWithTheService)
{
    const std::unique_ptr<platform::SecretStore> secrets = platform::makeSecretServiceStore();
    const QByteArray secret = "agreed";
    ASSERT_EQ(secrets->store(service, QStringLiteral("default"), secret), SecretStatus::success);
    int failed = 0;
    for (int i = 0; i < 600; ++i) {
        const platform::SecretLookup read = secrets->lookup(service, QStringLiteral("default"));
        if (read.status != SecretStatus::success || read.secret != secret)
            ++failed;
    }
    EXPECT_EQ(failed, 0) << "reads of 600 failed";
}

VANTROP_SECRET_PROVIDERS(KeychainSessionStoreProviders);

} // namespace
} // namespace vantrop
