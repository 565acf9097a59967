/*
 * Checks who may use local data after a sign-in, and what a sign-out does while items are still
 * unsynced. The first group turns a user's id or address into a key and feeds keys and last
 * addresses into a table of expected decisions. The second group does the same for the sign-out
 * step, then times the bounded wait against a real clock, with a flag shared between the test and
 * the running operation.
 */
#include "core/library/LocalDataOwner.h"
#include "core/library/SignOut.h"

#include "core/foundation/Async.h"

#include "support/AsyncTestHelpers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using Action = LocalDataOwner::Action;

// The id is parsed from upper-case text while the expected key is lower case without braces, so
// the pair also pins the exact form of the key.
const QUuid realId = QUuid::fromString(QStringLiteral("ABCDEF01-2345-4678-89AB-CDEF01234567"));
const QString realKey = QStringLiteral("abcdef01-2345-4678-89ab-cdef01234567");

SessionUser user(QUuid id, const char* email)
{
    SessionUser result;
    result.id = id;
    result.email = QString::fromUtf8(email);
    return result;
}

TEST(LocalDataOwner, OwnerKeys)
{
    // With an id present the address plays no part in the key.
    EXPECT_EQ(ownerKey(user(realId, "A@Example.com")), realKey);
    EXPECT_EQ(ownerKey(user({}, "Ann@Example.COM")), QStringLiteral("email:ann@example.com"));
    EXPECT_EQ(ownerKey(user({}, "")), std::nullopt);
    // A blank address counts as no address; otherwise such users would share a key made of the
    // bare prefix.
    EXPECT_EQ(ownerKey(user({}, " ")), std::nullopt);
}

TEST(LocalDataOwner, Actions)
{
    struct Case {
        const char* name;
        std::optional<QString> dataOwner;
        std::optional<QString> lastEmail;
        SessionUser user;
        Action action;
    };
    const std::optional<QString> none;
    // A recorded owner outranks the last address: in "another account" the address matches and the
    // data is still wiped. The last address decides when no owner is recorded, and it is compared
    // without regard to case. Recorded keys are compared exactly, so the upper-case id leads to a
    // wipe.
    for (const Case& c : std::initializer_list<Case>{
             {"same id", realKey, none, user(realId, "a@x.com"), Action::keep},
             {"id in upper case is another owner", realKey.toUpper(), none, user(realId, "a@x.com"), Action::wipe},
             {"placeholder with the recorded address", QStringLiteral("email:a@x.com"), none, user({}, "A@x.com"),
              Action::keep},
             {"another account", QStringLiteral("email:b@x.com"), QStringLiteral("a@x.com"), user(realId, "a@x.com"),
              Action::wipe},
             {"nobody recorded, no address", none, none, user(realId, "a@x.com"), Action::claim},
             {"nobody recorded, same address in other case", none, QStringLiteral("A@X.com"), user(realId, "a@x.com"),
              Action::claim},
             {"nobody recorded, another address", none, QStringLiteral("b@x.com"), user(realId, "a@x.com"),
              Action::wipe},
             {"unknown user, nobody recorded", none, none, user({}, ""), Action::hold},
             {"unknown user, an owner recorded", realKey, QStringLiteral("a@x.com"), user({}, ""), Action::hold},
             {"unknown user against the key of another unknown one", QStringLiteral("email:"), none, user({}, ""),
              Action::hold},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocalDataOwner::action(c.dataOwner, c.lastEmail, c.user), c.action);
    }
}

// Two sign-ins without a user and without an address must not hand one account's queue to the other.
TEST(LocalDataOwner, TwoUnknownUsersNeverShareData)
{
    const SessionUser first = user({}, "");
    const SessionUser second = user({}, "");
    EXPECT_EQ(LocalDataOwner::action(std::nullopt, std::nullopt, first), Action::hold);
    // ownerKey gives nullopt for the first user, so the second one also meets data without a
    // recorded owner and must get hold, not claim.
    EXPECT_EQ(LocalDataOwner::action(ownerKey(first), std::nullopt, second), Action::hold);
    EXPECT_NE(LocalDataOwner::action(std::nullopt, std::nullopt, first), Action::claim);
}

TEST(SignOut, Steps)
{
    using Step = SignOut::Step;
    struct Case {
        int count;
        bool offline;
        bool failed;
        Step step;
    };
    // A count of zero or below signs out at once, whatever the flags say. With items left, offline
    // wins over failed: the row with 3 items has both flags set and expects the offline note.
    for (const Case& c : std::initializer_list<Case>{
             {0, true, true, Step::signOut()},
             {-1, false, false, Step::signOut()},
             {3, true, true, Step::unsynced(3, SignOut::Note::offline, SignOut::Primary::stay)},
             {2, false, true, Step::unsynced(2, SignOut::Note::failed, SignOut::Primary::syncFirst)},
             {1, false, false, Step::unsynced(1, std::nullopt, SignOut::Primary::syncFirst)},
         }) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(SignOut::step(c.count, c.offline, c.failed), c.step);
    }
}

// Both parameters are taken by value, so the coroutine frame owns them and the flag can still be
// set after the wait has given up.
QCoro::Task<> slowOperation(std::chrono::milliseconds duration, std::shared_ptr<bool> finished)
{
    co_await sleepFor(duration);
    *finished = true;
}

TEST(SignOut, WaitAtMostEndsAtTheEarlierOfOperationAndLimit)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds operation;
        std::chrono::duration<double> limit;
        std::chrono::milliseconds least;
        std::chrono::milliseconds most;
        bool finishedOnReturn;
    };
    // The lower bounds sit a little under the nominal time, 80ms for a limit of 0.1s, and the
    // upper ones far above it but below the time of the slower side.
    for (const Case& c : std::initializer_list<Case>{
             {"operation first", 50ms, 2s, 40ms, 1500ms, true},
             {"limit first", 1500ms, 0.1s, 80ms, 1000ms, false},
             {"negative limit is zero", 1500ms, -1s, 0ms, 1000ms, false},
         }) {
        SCOPED_TRACE(c.name);
        auto finished = std::make_shared<bool>(false);
        QElapsedTimer timer;
        timer.start();
        waitFor(waitAtMost(c.limit, [duration = c.operation, finished] { return slowOperation(duration, finished); }));
        const auto elapsed = std::chrono::milliseconds(timer.elapsed());
        EXPECT_GE(elapsed, c.least);
        EXPECT_LT(elapsed, c.most);
        EXPECT_EQ(*finished, c.finishedOnReturn);
        if (!c.finishedOnReturn) {
            // The operation started before the wait did return, so one more full duration is
            // enough for it to end.
            waitFor(sleepFor(c.operation)); // the operation goes on after the wait
            EXPECT_TRUE(*finished);
        }
    }
}

} // namespace
} // namespace vantrop
