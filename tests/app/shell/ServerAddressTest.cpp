/*
 * Checks which server address a given value leads to, and which keyring account goes with it. Each
 * value goes through ServerAddress::choose, which returns the address and reports through its
 * second argument whether the value was refused. A refused value and a missing one both give the
 * production address, so only that flag tells them apart.
 */
#include "app/shell/ServerAddress.h"

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

TEST(ServerAddress, OnlyLoopbackHttpAddressesReplaceProduction)
{
    struct Case {
        const char* name;
        const char* value;
        const char* base; // nullptr: refused
    };
    for (const Case& c : std::initializer_list<Case>{
             {"ipv4 with port", "http://127.0.0.1:43121", "http://127.0.0.1:43121"},
             {"trailing slash", "http://127.0.0.1:43121/", "http://127.0.0.1:43121"},
             {"localhost", "http://localhost:5001", "http://localhost:5001"},
             {"ipv6", "http://[::1]:8080", "http://[::1]:8080"},
             {"no port", "http://127.0.0.1", "http://127.0.0.1"},
             {"other host", "http://192.168.1.2:80", nullptr},
             {"loopback-looking name", "http://127.0.0.1.example.com", nullptr},
             {"user information", "http://evil@127.0.0.1:80", nullptr},
             {"https", "https://127.0.0.1:443", nullptr},
             {"query", "http://127.0.0.1:80/?x=1", nullptr},
             {"other scheme", "file:///tmp/x", nullptr},
             {"garbage", "not a url", nullptr},
         }) {
        SCOPED_TRACE(c.name);
        bool refused = false;
        const ServerAddress chosen = ServerAddress::choose(QString::fromUtf8(c.value), &refused);
        if (c.base) {
            EXPECT_FALSE(refused);
            EXPECT_EQ(chosen.baseURL.toString(), QString::fromUtf8(c.base));
            EXPECT_EQ(chosen.choice, ServerChoice::local);
            EXPECT_EQ(chosen.keyringAccount, QStringLiteral("local"));
        } else {
            EXPECT_TRUE(refused);
            EXPECT_EQ(chosen, ServerAddress::production());
        }
    }
}

TEST(ServerAddress, WithoutAValueTheProductionSessionIsUsed)
{
    // Starts as true, so the check below proves that choose clears the flag and does not just
    // leave it alone.
    bool refused = true;
    const ServerAddress chosen = ServerAddress::choose(std::nullopt, &refused);
    EXPECT_FALSE(refused);
    EXPECT_EQ(chosen.choice, ServerChoice::prod);
    EXPECT_EQ(chosen.keyringAccount, QStringLiteral("default"));
    // An empty string counts as no value, not as a bad one.
    EXPECT_EQ(ServerAddress::choose(QString(), &refused), ServerAddress::production());
    EXPECT_FALSE(refused);
}

} // namespace
