// The watch that makes a locked keychain be asked again, against each Secret Service a user may keep the session in.
#include "platform/secret/SecretServiceWatch.h"

#include "support/SecretProviderTest.h"
#include "support/Spin.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

class SecretServiceWatchProviders : public test::SecretProviderTest {};

// An unlock of the collection (for KWallet: its wallet opened, of which its Secret Service says nothing) is
// announced, so a locked keychain is asked again at once.
TEST_P(SecretServiceWatchProviders, AnnouncesAnUnlock)
{
    platform::SecretServiceWatch watch;
    int changes = 0;
    QObject::connect(&watch, &platform::SecretServiceWatch::changed, [&] { ++changes; });
    ASSERT_TRUE(provider->lock());
    test::spinFor(500ms);
    changes = 0;
    ASSERT_TRUE(provider->unlock());
    EXPECT_TRUE(test::spinUntil([&] { return changes > 0; }, 5s)) << provider->name();
}

VANTROP_SECRET_PROVIDERS(SecretServiceWatchProviders);

} // namespace
} // namespace vantrop
