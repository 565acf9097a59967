// Against a real Secret Service (scripts/with-keyring.sh provides one).
#include "platform/secret/SecretStore.h"

#include "support/KeyringSession.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace vantrop::platform {
namespace {

using Status = SecretStatus;

class LibsecretStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SecretStore> secrets = makeLibsecretStore();
    // A service of its own per test, so runs never meet each other's items.
    const QString service = QStringLiteral("app.vantrop.Vantrop.test-") + QUuid::createUuid().toString(QUuid::Id128);

    void TearDown() override
    {
        // Whatever a test did to the daemon, the next one finds it running and unlocked.
        if (test::KeyringSession::available() && test::KeyringSession::daemonPid() == 0)
            test::KeyringSession::start();
        secrets->clear(service, QStringLiteral("default"));
        secrets->clear(service, QStringLiteral("other"));
    }
};

TEST_F(LibsecretStoreTest, StoresReplacesAndClearsOneItem)
{
    const QString account = QStringLiteral("default");
    EXPECT_EQ(secrets->lookup(service, account).status, Status::itemNotFound);
    EXPECT_EQ(secrets->clear(service, account), Status::itemNotFound);

    ASSERT_EQ(secrets->store(service, account, R"({"accessToken":"a"})"), Status::success);
    SecretLookup found = secrets->lookup(service, account);
    EXPECT_EQ(found.status, Status::success);
    EXPECT_EQ(found.secret, QByteArray(R"({"accessToken":"a"})"));

    const QByteArray unicode = QStringLiteral("{\"displayName\":\"J\u00F6rg \U0001F600\"}").toUtf8();
    ASSERT_EQ(secrets->store(service, account, unicode), Status::success);
    EXPECT_EQ(secrets->lookup(service, account).secret, unicode);

    EXPECT_EQ(secrets->clear(service, account), Status::success);
    EXPECT_EQ(secrets->lookup(service, account).status, Status::itemNotFound);
}

TEST_F(LibsecretStoreTest, ItemsAreAddressedByServiceAndAccount)
{
    ASSERT_EQ(secrets->store(service, QStringLiteral("default"), "one"), Status::success);
    ASSERT_EQ(secrets->store(service, QStringLiteral("other"), "two"), Status::success);
    EXPECT_EQ(secrets->lookup(service, QStringLiteral("default")).secret, QByteArray("one"));
    EXPECT_EQ(secrets->lookup(service, QStringLiteral("other")).secret, QByteArray("two"));
    EXPECT_EQ(secrets->lookup(service + QStringLiteral("x"), QStringLiteral("default")).status, Status::itemNotFound);

    EXPECT_EQ(secrets->clear(service, QStringLiteral("other")), Status::success);
    EXPECT_EQ(secrets->lookup(service, QStringLiteral("default")).secret, QByteArray("one"));
}

// A locked collection is its own answer, never "no item", and no call raises an unlock prompt (in this session a
// prompt would be dismissed at once, so a call that tried one answers "no item" or runs into the bound).
TEST_F(LibsecretStoreTest, ALockedCollectionAnswersLockedAndKeepsTheItem)
{
    ASSERT_TRUE(test::KeyringSession::available());
    const QString account = QStringLiteral("default");
    ASSERT_EQ(secrets->store(service, account, "kept"), Status::success);
    ASSERT_TRUE(test::KeyringSession::lockDefaultCollection());

    const SecretLookup locked = secrets->lookup(service, account);
    EXPECT_EQ(locked.status, Status::locked);
    EXPECT_FALSE(locked.secret);
    EXPECT_EQ(secrets->lookup(service + QStringLiteral("x"), account).status, Status::itemNotFound);
    EXPECT_EQ(secrets->store(service, account, "replaced"), Status::locked);
    EXPECT_EQ(secrets->clear(service, account), Status::locked);

    ASSERT_TRUE(test::KeyringSession::restart()); // the login keyring comes back unlocked
    const std::unique_ptr<SecretStore> fresh = makeLibsecretStore();
    EXPECT_EQ(fresh->lookup(service, account).secret, QByteArray("kept"));
    EXPECT_EQ(secrets->lookup(service, account).secret, QByteArray("kept"));
}

TEST_F(LibsecretStoreTest, AStoppedServiceTimesOutAndAStartedOneAnswersAgain)
{
    ASSERT_TRUE(test::KeyringSession::available());
    const QString account = QStringLiteral("default");
    const std::unique_ptr<SecretStore> bounded = makeLibsecretStore(std::chrono::milliseconds(500));
    ASSERT_EQ(bounded->store(service, account, "one"), Status::success);
    {
        test::PausedKeyring paused;
        ASSERT_TRUE(paused.paused());
        EXPECT_EQ(bounded->lookup(service, account).status, Status::timedOut);
        EXPECT_EQ(bounded->store(service, account, "two"), Status::timedOut);
    }
    // The call that ran out may still land once the daemon goes on; the next one answers in order after it.
    EXPECT_EQ(bounded->store(service, account, "three"), Status::success);
    EXPECT_EQ(bounded->lookup(service, account).secret, QByteArray("three"));

    ASSERT_TRUE(test::KeyringSession::stop());
    EXPECT_EQ(bounded->lookup(service, account).status, Status::notAvailable);
    EXPECT_EQ(bounded->store(service, account, "four"), Status::notAvailable);
    ASSERT_TRUE(test::KeyringSession::start());
    EXPECT_EQ(bounded->lookup(service, account).secret, QByteArray("three"));
}

} // namespace
} // namespace vantrop::platform
