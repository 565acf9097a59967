// Against a real Secret Service (scripts/with-keyring.sh provides one).
#include "platform/secret/SecretStore.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace vantrop::platform {
namespace {

using Status = SecretStatus;

// Gives each test a fresh store and a random service name; the accounts used are "default" and
// "other".
class LibsecretStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SecretStore> secrets = makeLibsecretStore();
    // A service of its own per test, so runs never meet each other's items.
    const QString service = QStringLiteral("app.vantrop.Vantrop.test-") + QUuid::createUuid().toString(QUuid::Id128);

    // Runs after a failed assertion too, so no items stay in the keyring. The results are ignored
    // because a test may have cleared its items already. A test that uses another account must
    // have it cleared here as well.
    void TearDown() override
    {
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

    // In UTF-8 the ö takes two bytes and the emoji four, so a length counted in characters would
    // cut the secret short. Storing under the same pair must also replace the first value.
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
    // The longer service name begins with the stored one, so this fails if a prefix is enough to
    // match.
    EXPECT_EQ(secrets->lookup(service + QStringLiteral("x"), QStringLiteral("default")).status, Status::itemNotFound);

    // Clearing one account must leave the other's item under the same service.
    EXPECT_EQ(secrets->clear(service, QStringLiteral("other")), Status::success);
    EXPECT_EQ(secrets->lookup(service, QStringLiteral("default")).secret, QByteArray("one"));
}

} // namespace
} // namespace vantrop::platform
