/*
 * Runs KeychainSessionStore on a fake keychain and a clock moved by hand, to pin down when it
 * calls the keychain and when it answers from memory. A read refused as notAvailable or locked is
 * repeated by a later load, once retryInterval has passed. A call that times out hands the work to
 * a worker thread, which the tests steer by holding, changing and releasing the fake.
 * InMemorySessionStore goes through the same swap steps, and the last test uses the real Secret
 * Service store without a session bus.
 */
#include "core/api/KeychainSessionStore.h"

#include "core/api/InMemorySessionStore.h"
#include "support/FakeSecretStore.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using vantrop::platform::SecretLookup;
using vantrop::platform::SecretStatus;
using vantrop::test::LogCapture;

namespace vantrop {
namespace {

// Tests spell these values out again: the JSON test expects the exact bytes, the swap test passes
// ref as the token to match, and the log test searches for acc. Change them together.
Session sample()
{
    SessionUser user;
    user.id = QUuid(QStringLiteral("6f1c2b7e-3a4d-4e5f-8a9b-0c1d2e3f4a5b"));
    user.email = QStringLiteral("a@b.c");
    return Session{QStringLiteral("acc"), QStringLiteral("ref"), user};
}

// The stores made in a test share one fake, so a second store acts as a new process: the same
// keychain item, but nothing in memory yet.
class KeychainSessionStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<test::FakeSecretStore> secrets = std::make_shared<test::FakeSecretStore>();
    test::ManualClock clock;
    LogCapture log;

    // Tests that need the worker to repeat its calls pass 1 ms, because that pause runs without
    // the manual clock being advanced. The store is built directly in the caller's variable, so
    // returning it neither copies nor moves it.
    KeychainSessionStore makeStore(std::chrono::milliseconds writeBehindPause = KeychainSessionStore::retryInterval)
    {
        return KeychainSessionStore(KeychainSessionStore::defaultService, KeychainSessionStore::defaultAccount, secrets,
                                    clock.monotonic(), writeBehindPause);
    }

    // How many calls reached the keychain from the test's own thread.
    int callsFromThisThread()
    {
        int calls = 0;
        // The predicate returns true at once, so this waits for nothing and only gets at the
        // fake's list of callers. Calls made by a worker carry another thread id and are not
        // counted.
        secrets->waitUntil([&](const test::FakeSecretStore& s) {
            calls = static_cast<int>(std::count(s.callers.begin(), s.callers.end(), std::this_thread::get_id()));
            return true;
        });
        return calls;
    }
};

// Polls `done` until it holds or ten seconds have passed, for what a store's worker thread does.
template <class Done> bool eventually(Done done)
{
    for (int i = 0; i < 2000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    // One more check, so that a condition which came true during the last sleep still counts.
    return done();
}

// Both tokens differ from sample() and the user stays the same, so a test can tell which of two
// sessions was kept.
Session otherSample()
{
    Session session = sample();
    session.accessToken = QStringLiteral("acc2");
    session.refreshToken = QStringLiteral("ref2");
    return session;
}

TEST_F(KeychainSessionStoreTest, ReadsTheKeychainOnceAndAnswersFromMemory)
{
    KeychainSessionStore store = makeStore();
    EXPECT_FALSE(store.load());
    EXPECT_FALSE(store.load());
    // "None" is an answer worth remembering too: the second load did not ask the keychain again.
    EXPECT_EQ(secrets->lookups, 1);
    EXPECT_EQ(secrets->lastAddress,
              std::pair(QStringLiteral("app.vantrop.Vantrop.session"), QStringLiteral("default")));

    store.save(sample());
    EXPECT_EQ(store.load(), sample());
    store.clear();
    // Clearing an already empty store still goes through to the keychain, hence the two clears
    // counted below.
    store.clear();
    EXPECT_FALSE(store.load());
    EXPECT_EQ(secrets->lookups, 1);
    EXPECT_EQ(secrets->clears, 2);
    EXPECT_TRUE(log.lines().isEmpty());

    KeychainSessionStore other = makeStore();
    // The item appears only after the store was made, so finding it shows that the read happens on
    // the first load and not during construction.
    secrets->item = sample().encode();
    EXPECT_EQ(other.load(), sample());
}

TEST_F(KeychainSessionStoreTest, WritesTheMinimalJSONFormAndReadsItBack)
{
    KeychainSessionStore store = makeStore();
    store.save(sample());
    ASSERT_TRUE(secrets->item);
    // Fields that are not set are left out altogether, and the id is written in upper case
    // although sample() gives it in lower case.
    EXPECT_EQ(*secrets->item, QByteArray(R"({"accessToken":"acc","refreshToken":"ref","user":)"
                                         R"({"id":"6F1C2B7E-3A4D-4E5F-8A9B-0C1D2E3F4A5B","email":"a@b.c"}})"));

    Session full = sample();
    full.user.displayName = QStringLiteral("Ana");
    // A false value must come back as false and not be dropped like a field that was never set.
    full.user.hasPassword = false;
    full.user.providers = QStringList{QStringLiteral("google")};
    EXPECT_EQ(Session::decode(full.encode()), full);
}

TEST_F(KeychainSessionStoreTest, ItemsThatAreNoSessionReadAsNoneAndStay)
{
    struct Case {
        const char* json;
        std::optional<Session> session;
    };
    Session onlyId{QStringLiteral("a"), QStringLiteral("r"), {}};
    onlyId.user.id = QUuid(QStringLiteral("6f1c2b7e-3a4d-4e5f-8a9b-0c1d2e3f4a5b"));
    // A missing token, a malformed id, a value of the wrong type or a null user makes the whole
    // item no session. An unknown key is ignored, and a null displayName reads as one that is not
    // set.
    const std::vector<Case> cases{
        {R"({"accessToken":"a","user":{}})", std::nullopt},
        {R"({"accessToken":"a","refreshToken":"r","user":{"id":"not-a-uuid"}})", std::nullopt},
        {R"({"accessToken":"a","refreshToken":"r","user":{"email":5}})", std::nullopt},
        {R"({"accessToken":"a","refreshToken":"r","user":null})", std::nullopt},
        {"not json", std::nullopt},
        {R"({"accessToken":"a","refreshToken":"r","user":{"id":"6f1c2b7e-3a4d-4e5f-8a9b-0c1d2e3f4a5b","x":1}})",
         onlyId},
        {R"({"accessToken":"a","refreshToken":"r","user":{"displayName":null}})",
         Session{QStringLiteral("a"), QStringLiteral("r"), {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        secrets->item = QByteArray(c.json);
        // Each item needs a new store, since a store that has read once would answer from memory.
        KeychainSessionStore store = makeStore();
        EXPECT_EQ(store.load(), c.session);
        EXPECT_EQ(secrets->item, QByteArray(c.json));
    }
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(KeychainSessionStoreTest, KeychainErrorsAreLoggedByStatusOnly)
{
    secrets->item = sample().encode();
    secrets->lookupStatus = SecretStatus::failed;
    secrets->storeStatus = SecretStatus::failed;
    secrets->clearStatus = SecretStatus::failed;
    KeychainSessionStore store = makeStore();

    EXPECT_FALSE(store.load());
    EXPECT_FALSE(store.load());
    EXPECT_EQ(secrets->lookups, 1); // a refused read is remembered for the process
    store.save(sample());
    EXPECT_EQ(store.load(), sample()); // still current after the failed write
    store.clear();
    EXPECT_FALSE(store.load());

    // There are two loads but one load line, because the second never reached the keychain. Each
    // kind of call logs its own line, with failed written as -2070.
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("WARN session.load OSStatus -2070"),
                                        QStringLiteral("WARN session.save OSStatus -2070"),
                                        QStringLiteral("WARN session.clear OSStatus -2070")}));
    EXPECT_FALSE(log.text().contains(QLatin1String("acc")));
}

// At login the Secret Service may come up after the application, and a locked keyring may be unlocked later:
// neither is "no session". Each is logged once, retried without a prompt, reported, and a session found then is
// announced.
TEST_F(KeychainSessionStoreTest, RetriesAReadThatNoSecretServiceOrALockedKeyringAnswered)
{
    struct Case {
        const char* name;
        SecretStatus status;
        QString logLine;
    };
    const std::vector<Case> cases{
        {"no service", SecretStatus::notAvailable, QStringLiteral("WARN session.load OSStatus -25291")},
        {"locked", SecretStatus::locked, QStringLiteral("WARN session.load OSStatus -25308")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture caseLog;
        // A new fake starts its counts again, as the lookups expected below are per case. It has
        // to be in place before makeStore(), which hands the current one to the store.
        secrets = std::make_shared<test::FakeSecretStore>();
        secrets->item = sample().encode();
        secrets->lookupStatus = c.status;
        KeychainSessionStore store = makeStore();
        int announced = 0;
        store.sessionFound().subscribe([&] {
            ++announced;
            EXPECT_EQ(store.load(), sample()); // outside the store's lock
        });

        EXPECT_FALSE(store.load());
        EXPECT_EQ(store.keychainStatus(), c.status);
        // These steps pin the boundary: one millisecond short of the interval there is still one
        // lookup, and at exactly the interval there are two.
        clock.advance(KeychainSessionStore::retryInterval - 1ms);
        EXPECT_FALSE(store.load());
        EXPECT_EQ(secrets->lookups, 1);

        clock.advance(1ms);
        EXPECT_FALSE(store.load());
        EXPECT_EQ(secrets->lookups, 2);
        EXPECT_EQ(announced, 0);

        // Without a forced status the fake answers from its item, so the third read finds the
        // session.
        secrets->lookupStatus.reset();
        clock.advance(KeychainSessionStore::retryInterval);
        EXPECT_EQ(store.load(), sample());
        EXPECT_EQ(announced, 1);
        EXPECT_EQ(store.keychainStatus(), SecretStatus::success);
        EXPECT_EQ(store.load(), sample());
        // A swap that names a token other than the stored one changes nothing and reports what is
        // stored. It does so from memory, as the lookups stay at 3.
        EXPECT_EQ(store.replaceIf(QStringLiteral("other"), std::nullopt).stored, sample());
        EXPECT_EQ(secrets->lookups, 3);
        EXPECT_EQ(announced, 1);
        // These two refusals of a read leave the work on the caller's thread; a timeout, tested
        // further down, does not.
        EXPECT_FALSE(store.writesBehind());
        EXPECT_EQ(caseLog.lines(), QStringList{c.logLine});
    }
}

TEST_F(KeychainSessionStoreTest, ARetryThatFindsNothingOrAFirstReadThatFindsAnItemAnnouncesNothing)
{
    secrets->lookupStatus = SecretStatus::locked;
    KeychainSessionStore store = makeStore();
    int announced = 0;
    store.sessionFound().subscribe([&] { ++announced; });
    EXPECT_FALSE(store.load());
    secrets->lookupStatus.reset();
    clock.advance(KeychainSessionStore::retryInterval);
    // The retry got an answer this time, but the answer is that there is no item, so there is
    // nothing to announce.
    EXPECT_FALSE(store.load());

    secrets->item = sample().encode();
    KeychainSessionStore fresh = makeStore();
    fresh.sessionFound().subscribe([&] { ++announced; });
    // A first load hands the session straight to its caller. The announcement is for those who
    // were told "none" earlier and would otherwise not learn that a session has turned up.
    EXPECT_EQ(fresh.load(), sample());
    EXPECT_EQ(announced, 0);
}

// A service that gives no answer in time (hung, or stopped) stalls the caller once; after that the memory answers,
// the worker reads and writes behind, and no call of the caller's thread reaches the keychain again.
TEST_F(KeychainSessionStoreTest, AFirstReadWithoutAnAnswerIsMadeAgainBehindTheCaller)
{
    secrets->item = sample().encode();
    secrets->lookupStatus = SecretStatus::timedOut;
    KeychainSessionStore store = makeStore(1ms);
    int announced = 0;
    store.sessionFound().subscribe([&] { ++announced; });

    EXPECT_FALSE(store.load());
    EXPECT_TRUE(store.writesBehind());
    EXPECT_EQ(store.keychainStatus(), SecretStatus::timedOut);

    secrets->hold();
    // One waiting call means that the worker is inside the fake. Without this check the loads
    // below might run before its read has begun and prove nothing.
    ASSERT_TRUE(secrets->waitUntil([](const test::FakeSecretStore& s) { return s.waiting == 1; }));
    EXPECT_FALSE(store.load()); // answered while the worker's read hangs
    // Even ten intervals do not make the caller read again: once the worker has taken over,
    // repeating the read is its job.
    clock.advance(KeychainSessionStore::retryInterval * 10);
    EXPECT_FALSE(store.load());
    EXPECT_EQ(announced, 0);

    secrets->change([](test::FakeSecretStore& s) { s.lookupStatus.reset(); });
    secrets->release();
    ASSERT_TRUE(eventually([&] { return store.load() == sample(); }));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(store.load(), sample());
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(store.keychainStatus(), SecretStatus::success);
    // The one call is the first load, which timed out. The many loads made while polling were
    // answered from memory.
    EXPECT_EQ(callsFromThisThread(), 1);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("WARN session.load OSStatus -25315")});
}

TEST_F(KeychainSessionStoreTest, AfterAWriteWithoutAnAnswerTheLatestWriteLandsBehindTheCaller)
{
    KeychainSessionStore store = makeStore(1ms);
    EXPECT_FALSE(store.load());
    secrets->storeStatus = SecretStatus::timedOut;
    store.save(sample());
    EXPECT_TRUE(store.writesBehind());
    EXPECT_EQ(store.load(), sample());
    // One lookup and one store, the store being the call that timed out. The count must stay at 2
    // for the rest of the test.
    EXPECT_EQ(callsFromThisThread(), 2);

    secrets->hold(); // hung: the worker waits, the caller does not
    // Three writes pile up while the worker is held, and the caller sees the effect of each at
    // once. Only the last has to reach the keychain; the two before it are out of date by then.
    store.save(otherSample());
    store.clear();
    EXPECT_FALSE(store.load());
    store.save(otherSample());
    EXPECT_EQ(store.load(), otherSample());
    EXPECT_EQ(callsFromThisThread(), 2);

    secrets->change([](test::FakeSecretStore& s) { s.storeStatus.reset(); });
    secrets->release();
    ASSERT_TRUE(secrets->waitUntil([](const test::FakeSecretStore& s) { return s.item == otherSample().encode(); }));
    // Polled separately, because the fake can hold the item a moment before the worker has
    // reported the result to the store.
    ASSERT_TRUE(eventually([&] { return store.keychainStatus() == SecretStatus::success; }));

    store.clear();
    ASSERT_TRUE(secrets->waitUntil([](const test::FakeSecretStore& s) { return !s.item.has_value(); }));
    EXPECT_FALSE(store.load());
    // Recovery does not move writes back to the caller: this clear also went through the worker,
    // although the service was answering again.
    EXPECT_TRUE(store.writesBehind());
    EXPECT_EQ(callsFromThisThread(), 2);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("WARN session.save OSStatus -25315")});
}

// A read of the worker that comes back after a save must not bring back what the keychain held before it.
TEST_F(KeychainSessionStoreTest, ASaveWinsOverAReadOfTheWorkerThatWasUnderWay)
{
    secrets->item = otherSample().encode();
    secrets->lookupStatus = SecretStatus::timedOut;
    KeychainSessionStore store = makeStore(1ms);
    int announced = 0;
    store.sessionFound().subscribe([&] { ++announced; });
    EXPECT_FALSE(store.load());

    secrets->hold();
    ASSERT_TRUE(secrets->waitUntil([](const test::FakeSecretStore& s) { return s.waiting == 1; }));
    // Saved while the worker's read is held, so that read can come back with otherSample() when
    // memory already holds sample(). Taking its result would undo the save.
    store.save(sample());
    secrets->change([](test::FakeSecretStore& s) { s.lookupStatus.reset(); });
    secrets->release();
    ASSERT_TRUE(secrets->waitUntil([](const test::FakeSecretStore& s) { return s.item == sample().encode(); }));
    EXPECT_EQ(store.load(), sample());
    // The read that lost is not announced either, since the session it found is not the current
    // one.
    EXPECT_EQ(announced, 0);
}

// The worker must not be left running into a destroyed store.
TEST_F(KeychainSessionStoreTest, ADestroyedStoreWaitsForItsWorkerAndDropsWhatTheServiceNeverTook)
{
    secrets->lookupStatus = SecretStatus::timedOut;
    secrets->storeStatus = SecretStatus::timedOut;
    {
        KeychainSessionStore store = makeStore(1ms);
        EXPECT_FALSE(store.load());
        store.save(sample());
        // A second store call shows that the worker is repeating a write the service never
        // accepts, so the store is destroyed in the middle of its retries.
        ASSERT_TRUE(secrets->waitUntil([](const test::FakeSecretStore& s) { return s.stores >= 2; }));
    }
    const int stores = secrets->stores;
    // Twenty times the worker's pause, which gives a worker that was still running time to show
    // itself by raising the count.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(secrets->stores, stores);
}

TEST_F(KeychainSessionStoreTest, ASaveWhileTheServiceIsMissingIsTheAnswerFromThenOn)
{
    secrets->lookupStatus = SecretStatus::notAvailable;
    secrets->storeStatus = SecretStatus::notAvailable;
    KeychainSessionStore store = makeStore();
    EXPECT_FALSE(store.load());
    store.save(sample());
    // Long enough for the refused read to fall due again. The single lookup below shows that the
    // save cancelled it; a later read could otherwise put an older item in place of the saved
    // session.
    clock.advance(KeychainSessionStore::retryInterval * 2);
    EXPECT_EQ(store.load(), sample());
    EXPECT_EQ(secrets->lookups, 1);
}

TEST_F(KeychainSessionStoreTest, ReplacesOnlyTheSessionItWasAskedAbout)
{
    for (const bool keychain : {true, false}) {
        SCOPED_TRACE(keychain);
        KeychainSessionStore keychainStore = makeStore();
        InMemorySessionStore memoryStore;
        // The cast gives the conditional one common type, as neither store class converts to the
        // other. The reference then binds to the chosen store itself, not to a copy.
        SessionStore& store = keychain ? static_cast<SessionStore&>(keychainStore) : memoryStore;

        // An empty store matches no token, so a swap cannot bring a session back after a sign-out.
        EXPECT_EQ(store.replaceIf(QStringLiteral("ref"), sample()).replaced, false);
        store.save(sample());
        Session next = sample();
        next.refreshToken = QStringLiteral("ref2");
        // The refresh token decides the match, and a new value of nullopt means removal. The
        // refused caller gets the stored session back and can go on with that one.
        const SessionSwap stale = store.replaceIf(QStringLiteral("old"), std::nullopt);
        EXPECT_FALSE(stale.replaced);
        EXPECT_EQ(stale.stored, sample());
        const SessionSwap swapped = store.replaceIf(QStringLiteral("ref"), next);
        EXPECT_TRUE(swapped.replaced);
        EXPECT_EQ(store.load(), next);
        // After the swap from ref to ref2, only ref2 matches, so this removal also shows that the
        // new token took effect.
        EXPECT_TRUE(store.replaceIf(QStringLiteral("ref2"), std::nullopt).replaced);
        EXPECT_FALSE(store.load());
    }
}

TEST(InMemorySessionStore, CountsSavesOnly)
{
    InMemorySessionStore store;
    EXPECT_FALSE(store.load());
    store.save(sample());
    store.save(sample());
    store.clear();
    // Saving an equal session counts again, while the clear leaves the count alone.
    EXPECT_EQ(store.saves(), 2);
    EXPECT_FALSE(store.load());
    EXPECT_EQ(InMemorySessionStore(sample()).load(), sample());
}

// No session bus at all: the store says so in the log, answers "no session", and writes nothing anywhere.
TEST(KeychainSessionStoreWithoutSecretService, LogsAndKeepsNothingOnDisk)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    test::ScopedEnvironment environment;
    // The path lies in a new, empty directory, so nothing listens there and connecting to the bus
    // fails.
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath(QStringLiteral("no-bus")).toUtf8());
    // The home, data, config and runtime directories all point into the temporary one, so a file
    // written to any of them turns up in the scan at the end.
    environment.set("HOME", home.path().toUtf8());
    environment.set("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    environment.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    environment.set("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("run")).toUtf8());
    environment.set("SECRET_BACKEND", "file"); // libsecret's file backend must never be used
    LogCapture log;

    KeychainSessionStore store(KeychainSessionStore::defaultService, KeychainSessionStore::defaultAccount,
                               platform::makeSecretServiceStore(2s));
    EXPECT_FALSE(store.load());
    store.save(sample());
    // The save failed, yet the session stays current in memory for as long as this store lives.
    EXPECT_EQ(store.load(), sample());

    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("WARN session.load OSStatus -25291"),
                                        QStringLiteral("WARN session.save OSStatus -25291")}));
    // Hidden entries are included because a dot file would otherwise go unnoticed. The data,
    // config and run directories were never created, so even an empty one counts as something
    // written.
    QDirIterator files(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
}

} // namespace
} // namespace vantrop
