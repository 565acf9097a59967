// The store against KWallet's daemon set to ask the user before an application may use an open wallet.
#include "platform/secret/SecretStore.h"

#include "support/SecretProviders.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vantrop::platform::SecretStatus;

namespace vantrop {
namespace {

// The unlock through the service then shows the daemon's question: the store waits for it only briefly, answers
// locked (not timed out) and does not ask again at each later call, so no question piles up behind the user's.
TEST(SecretServiceStoreKWallet, AnUnlockThatAsksTheUserAnswersLockedAndIsNotAskedAgain)
{
    test::KWalletProvider provider(true);
    if (const QString why = provider.unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(provider.start());
    const QString service = QStringLiteral("app.vantrop.Vantrop.test-") + QUuid::createUuid().toString(QUuid::Id128);
    const std::unique_ptr<platform::SecretStore> secrets = platform::makeSecretServiceStore(4s);
    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(secrets->lookup(service, QStringLiteral("default")).status, SecretStatus::locked);
        EXPECT_EQ(secrets->store(service, QStringLiteral("default"), "refused"), SecretStatus::locked);
    }
    provider.stop();
}

} // namespace
} // namespace vantrop
