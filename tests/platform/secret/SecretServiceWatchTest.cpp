// The watch that makes a locked keychain be asked again, against each Secret Service a user may keep the session in.
#include "platform/secret/SecretServiceWatch.h"

#include "support/SecretProviders.h"
#include "support/Spin.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

class SecretServiceWatchProviders : public ::testing::TestWithParam<test::SecretProvider::Kind> {
protected:
    std::unique_ptr<test::SecretProvider> provider = test::SecretProvider::make(GetParam());
    bool started = false;

    void SetUp() override
    {
        if (const QString why = provider->unavailable(); !why.isEmpty())
            GTEST_SKIP() << provider->name() << ": " << why.toStdString();
        started = provider->start();
        ASSERT_TRUE(started) << provider->name() << " did not come up";
    }
    void TearDown() override
    {
        if (started)
            provider->stop();
    }
};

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

INSTANTIATE_TEST_SUITE_P(Services, SecretServiceWatchProviders,
                         ::testing::Values(test::SecretProvider::Kind::gnomeKeyring,
                                           test::SecretProvider::Kind::keepassxc, test::SecretProvider::Kind::kwallet),
                         [](const ::testing::TestParamInfo<test::SecretProvider::Kind>& info) {
                             switch (info.param) {
                             case test::SecretProvider::Kind::gnomeKeyring:
                                 return std::string("GnomeKeyring");
                             case test::SecretProvider::Kind::keepassxc:
                                 return std::string("KeePassXC");
                             case test::SecretProvider::Kind::kwallet:
                                 return std::string("KWallet");
                             }
                             return std::string();
                         });

} // namespace
} // namespace vantrop
