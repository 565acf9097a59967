// A fixture run once per Secret Service of tests/support/SecretProviders.h: the provider is started before each
// test (skipped where it cannot run) and stopped after it.
//
//     class Watch : public test::SecretProviderTest {};
//     TEST_P(Watch, AnnouncesAnUnlock) { ASSERT_TRUE(provider->lock()); ... }
//     VANTROP_SECRET_PROVIDERS(Watch);
#pragma once

#include "support/SecretProviders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vantrop::test {

class SecretProviderTest : public ::testing::TestWithParam<SecretProvider::Kind> {
protected:
    std::unique_ptr<SecretProvider> provider = SecretProvider::make(GetParam());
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

} // namespace vantrop::test

// Runs the tests of `fixture` (a SecretProviderTest) against each provider, named after it.
#define VANTROP_SECRET_PROVIDERS(fixture)                                                                              \
    INSTANTIATE_TEST_SUITE_P(Services, fixture, ::testing::ValuesIn(::vantrop::test::SecretProvider::kinds),           \
                             [](const ::testing::TestParamInfo<::vantrop::test::SecretProvider::Kind>& info) {         \
                                 return std::string(::vantrop::test::SecretProvider::testName(info.param));            \
                             })
