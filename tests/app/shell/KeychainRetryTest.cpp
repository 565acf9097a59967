#include "app/shell/KeychainRetry.h"

#include "core/api/KeychainSessionStore.h"
#include "support/FakeSecretStore.h"
#include "support/ManualClock.h"
#include "support/ManualSchedule.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace vantrop;
using namespace std::chrono_literals;
using platform::SecretStatus;

namespace {

// The shell's retry over the real session store with a keychain in memory that is locked or absent at the start.
struct RetryOverStore {
    std::shared_ptr<test::FakeSecretStore> secrets = std::make_shared<test::FakeSecretStore>();
    test::ManualClock clock; // stands still: only the retry's own reads pass the store's retry interval
    test::ManualSchedule timers;
    QObject context;
    KeychainSessionStore store{QStringLiteral("service"), QStringLiteral("default"), secrets, clock.monotonic()};
    int announced = 0;
    KeychainRetry retry{
        {[this] { return store.readPending(); }, [this] { store.readAgain(); }}, timers.schedule(), &context};

    RetryOverStore()
    {
        store.sessionFound().subscribe([this] { ++announced; });
    }

    std::chrono::milliseconds nextPause() const
    {
        return timers.items->size() == 1 ? timers.items->front().delay : std::chrono::milliseconds(-1);
    }
};

Session kept()
{
    return Session{QStringLiteral("access"), QStringLiteral("refresh"), {}};
}

// A keychain locked (or not running) at the start is read again after growing pauses until it answers; the session
// it holds then is announced once and the retry ends.
TEST(KeychainRetry, ReadsALockedOrMissingKeychainAgainUntilItAnswers)
{
    for (const SecretStatus first : {SecretStatus::locked, SecretStatus::notAvailable}) {
        SCOPED_TRACE(static_cast<int>(first));
        RetryOverStore r;
        r.secrets->item = kept().encode();
        r.secrets->lookupStatus = first;
        EXPECT_FALSE(r.store.load());
        r.retry.start();
        for (const std::chrono::milliseconds pause : {5s, 10s, 20s, 30s, 30s}) {
            ASSERT_EQ(r.nextPause(), pause);
            const int before = r.secrets->lookups;
            r.timers.runAll();
            EXPECT_EQ(r.secrets->lookups, before + 1);
        }
        EXPECT_EQ(r.announced, 0);

        r.secrets->lookupStatus.reset(); // unlocked, or started
        r.timers.runAll();
        EXPECT_EQ(r.announced, 1);
        EXPECT_EQ(r.store.load(), kept());
        EXPECT_FALSE(r.retry.running());
        EXPECT_TRUE(r.timers.items->empty());
    }
}

// A change of the Secret Service reads at once and starts the pauses over; the pause under way reads nothing.
TEST(KeychainRetry, AChangeOfTheServiceReadsAtOnce)
{
    RetryOverStore r;
    r.secrets->lookupStatus = SecretStatus::locked;
    EXPECT_FALSE(r.store.load());
    r.retry.start();
    r.timers.runAll();
    r.timers.runAll();
    ASSERT_EQ(r.nextPause(), 20s);

    const int before = r.secrets->lookups;
    r.retry.nudge();
    EXPECT_EQ(r.secrets->lookups, before + 1);
    ASSERT_EQ(r.timers.items->size(), 2u);
    EXPECT_EQ(r.timers.items->back().delay, 5s);
    r.timers.runAll(); // the outdated pause and the new one: one read
    EXPECT_EQ(r.secrets->lookups, before + 2);

    r.secrets->lookupStatus.reset();
    r.secrets->item = kept().encode();
    r.retry.nudge();
    EXPECT_EQ(r.announced, 1);
    EXPECT_FALSE(r.retry.running());
}

// Nothing is asked again once the store has its answer: a read that found no session, or a sign-out made while the
// keychain was locked (the store's memory answers for the process).
TEST(KeychainRetry, NothingIsAskedOnceTheStoreHasItsAnswer)
{
    struct Case {
        const char* name;
        std::function<void(RetryOverStore&)> start;
    };
    const Case cases[] = {
        {"no session", [](RetryOverStore& r) { EXPECT_FALSE(r.store.load()); }},
        {"a sign-out while locked",
         [](RetryOverStore& r) {
             r.secrets->lookupStatus = SecretStatus::locked;
             EXPECT_FALSE(r.store.load());
             r.store.clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RetryOverStore r;
        c.start(r);
        r.retry.start();
        r.retry.nudge();
        r.timers.runAll();
        EXPECT_FALSE(r.retry.running());
        EXPECT_EQ(r.secrets->lookups, 1);
        EXPECT_EQ(r.announced, 0);
    }
}

} // namespace
