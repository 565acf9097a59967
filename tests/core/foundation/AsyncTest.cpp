/*
 * Exercises the coroutine helpers: spawning on the main loop, one-shot and shared completions,
 * racing two tasks, cancellable sleep and a blocking wait. Small coroutines park on a gate that
 * the test sets later, which fixes the order of events without real delays. Outcomes are delivered
 * on a later event loop turn, so the tests either drain events or let waitFor run the loop before
 * they look at results.
 */
#include "core/foundation/Async.h"

#include "support/AsyncTestHelpers.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <thread>

namespace vantrop {
namespace {

using namespace std::chrono_literals;

// The gate is taken by value, yet setting the test's copy releases this coroutine: copies of a
// OneShot share one state.
QCoro::Task<int> valueAfter(OneShot<> gate, int value)
{
    co_await gate;
    co_return value;
}

QCoro::Task<int> failAfter(OneShot<> gate, std::string message)
{
    co_await gate;
    throw std::runtime_error(message);
}

QCoro::Task<> record(OneShot<> gate, QStringList& log, QString entry)
{
    co_await gate;
    log << entry;
}

QCoro::Task<> throwAtOnce(std::exception_ptr error)
{
    // The unreachable co_return below makes this function a coroutine, so the exception ends up in
    // the returned task instead of being thrown at the caller.
    std::rethrow_exception(error);
    co_return;
}

template <class T> QCoro::Task<T> awaitShot(OneShot<T> shot)
{
    co_return co_await shot;
}

template <class T> QCoro::Task<T> awaitShared(SharedCompletion<T> completion)
{
    co_return co_await completion;
}

// Collects what spawnOnMain reports, for the duration of one test.
class SpawnLog {
public:
    SpawnLog()
    {
        // The logger captures its own shared pointer to the list, not `this`, so it never touches
        // a destroyed SpawnLog.
        setSpawnFailureLogger([lines = m_lines](std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                *lines << QString::fromUtf8(e.what());
            }
        });
    }
    // The logger is global state; resetting it keeps one test's failures out of the next test's
    // list.
    ~SpawnLog() { setSpawnFailureLogger({}); }
    const QStringList& lines() const { return *m_lines; }

private:
    std::shared_ptr<QStringList> m_lines = std::make_shared<QStringList>();
};

TEST(Async, SpawnOnMainStartsOnTheNextTurnAndLogsFailures)
{
    SpawnLog spawnLog;
    QStringList log;
    OneShot<> open;
    open.setValue();
    // The gate is already open, so an empty log right after this call can only mean that the
    // factory itself has not run yet.
    spawnOnMain(nullptr, [&] { return record(open, log, "started"); });
    EXPECT_TRUE(log.isEmpty()) << "started inline";

    spawnOnMain(nullptr, [] { return throwAtOnce(std::make_exception_ptr(std::runtime_error("boom"))); });
    spawnOnMain(nullptr, [] { return throwAtOnce(std::make_exception_ptr(CancellationError())); });
    auto context = std::make_unique<QObject>();
    spawnOnMain(context.get(), [&] { return record(open, log, "context gone"); });
    // Destroying the context before the loop turns cancels the pending start, so "context gone"
    // must not show up in the log.
    context.reset();
    test::drainEvents();
    EXPECT_EQ(log, QStringList{"started"});
    EXPECT_EQ(spawnLog.lines(), QStringList{"boom"}); // a cancellation is no failure

    // The task form keeps a suspended task alive after its handle is gone.
    OneShot<> later, alsoLater;
    // Here the task has already started and waits on its gate; the spawned form owns it from now
    // on and reports its later failure.
    spawnOnMain(failAfter(later, "late failure"));
    spawnOnMain(record(alsoLater, log, "kept alive"));
    later.setValue();
    alsoLater.setValue();
    test::drainEvents();
    EXPECT_EQ(log, (QStringList{"started", "kept alive"}));
    EXPECT_EQ(spawnLog.lines(), (QStringList{"boom", "late failure"}));
}

TEST(Async, OneShotResumesOnALaterTurnWithTheFirstOutcome)
{
    OneShot<int> shot;
    QCoro::Task<int> waiting = awaitShot(shot);
    // The first outcome wins: 7 is stored, and the later value and exception are refused with
    // false and change nothing.
    EXPECT_TRUE(shot.setValue(7));
    EXPECT_FALSE(shot.setValue(8));
    EXPECT_FALSE(shot.setException(std::make_exception_ptr(std::runtime_error("late"))));
    EXPECT_FALSE(waiting.isReady()) << "resumed inside setValue";
    EXPECT_EQ(waitFor(std::move(waiting)), 7);

    OneShot<int> failed;
    QCoro::Task<int> failing = awaitShot(failed);
    // The outcome is set on another thread, and the join guarantees it is in place before the main
    // thread waits for it.
    std::thread([failed]() mutable { failed.setException(std::make_exception_ptr(std::runtime_error("x"))); }).join();
    EXPECT_THROW(waitFor(std::move(failing)), std::runtime_error);

    OneShot<> early; // set before anyone waits
    early.setValue();
    QCoro::Task<> ready = awaitShot(early);
    // Awaiting a shot that is already set does not suspend, so the task is complete without a turn
    // of the loop.
    EXPECT_TRUE(ready.isReady());
}

TEST(Async, SharedCompletionGivesEveryWaiterTheOutcome)
{
    SharedCompletion<QString> completion;
    QCoro::Task<QString> a = awaitShared(completion);
    QCoro::Task<QString> b = awaitShared(completion);
    completion.setValue(QStringLiteral("done"));
    EXPECT_FALSE(a.isReady());
    EXPECT_EQ(waitFor(std::move(a)), QStringLiteral("done"));
    EXPECT_EQ(waitFor(std::move(b)), QStringLiteral("done"));
    EXPECT_EQ(waitFor(awaitShared(completion)), QStringLiteral("done")); // after the fact

    OneShot<> gate;
    // Turns a task into a completion, so that one failure can be rethrown to both c and d.
    SharedCompletion<int> failing = SharedCompletion<int>::fromTask(failAfter(gate, "shared failure"));
    QCoro::Task<int> c = awaitShared(failing);
    QCoro::Task<int> d = awaitShared(failing);
    gate.setValue();
    EXPECT_THROW(waitFor(std::move(c)), std::runtime_error);
    EXPECT_THROW(waitFor(std::move(d)), std::runtime_error);
}

TEST(Async, FirstOfTakesTheFirstOutcome)
{
    {
        OneShot<> slow, fast;
        QStringList log;
        // A task without a value is represented by std::monostate in the variant, so index 1
        // stands for record() having finished first.
        QCoro::Task<std::variant<int, std::monostate>> race = firstOf(valueAfter(slow, 1), record(fast, log, "b"));
        fast.setValue();
        EXPECT_EQ(waitFor(std::move(race)).index(), 1u);
        slow.setValue(); // the loser finishes later; its value is dropped
        test::drainEvents();
    }
    {
        OneShot<> slow, fast;
        QCoro::Task<std::variant<int, int>> race = firstOf(valueAfter(fast, 1), failAfter(slow, "too late"));
        fast.setValue();
        const std::variant<int, int> winner = waitFor(std::move(race));
        ASSERT_EQ(winner.index(), 0u);
        EXPECT_EQ(std::get<0>(winner), 1);
        slow.setValue(); // the loser's exception is dropped
        test::drainEvents();
    }
    {
        OneShot<> slow, fast;
        QCoro::Task<std::variant<int, int>> race = firstOf(valueAfter(slow, 1), failAfter(fast, "first"));
        fast.setValue();
        // An exception counts as an outcome: when the failing task ends first, the race rethrows
        // it instead of waiting for the slower value.
        EXPECT_THROW(waitFor(std::move(race)), std::runtime_error);
        slow.setValue();
        test::drainEvents();
    }
}

TEST(Async, SleepForEndsWithCancellation)
{
    waitFor(sleepFor(1ms));

    std::stop_source before;
    before.request_stop();
    // The stop was requested beforehand, so the task is finished at once and the hour is never
    // waited for.
    QCoro::Task<> cancelledBefore = sleepFor(1h, before.get_token());
    EXPECT_TRUE(cancelledBefore.isReady());
    EXPECT_THROW(waitFor(std::move(cancelledBefore)), CancellationError);

    std::stop_source during;
    QCoro::Task<> sleeping = sleepFor(1h, during.get_token());
    // The stop request comes from another thread, but the sleeper must resume on the thread that
    // runs the loop, hence not ready after the join.
    std::thread([&during] { during.request_stop(); }).join();
    EXPECT_FALSE(sleeping.isReady()) << "resumed on the stopping thread";
    EXPECT_THROW(waitFor(std::move(sleeping), 10s), CancellationError);
}

TEST(Async, WaitForRethrowsAndTimesOut)
{
    EXPECT_THROW(waitFor(throwAtOnce(std::make_exception_ptr(std::logic_error("at once")))), std::logic_error);
    OneShot<> gate;
    // The timer fires only when the loop runs, so this passes only if waitFor processes events
    // while it blocks.
    QTimer::singleShot(0, [gate]() mutable { gate.setValue(); });
    try {
        waitFor(failAfter(gate, "later"), 10s);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "later");
    }

    OneShot<> never;
    QCoro::Task<int> stuck = valueAfter(never, 1);
    // The time limit is reported as a std::runtime_error, after which the coroutine is still
    // suspended on its gate.
    EXPECT_THROW(waitFor(std::move(stuck), 20ms), std::runtime_error);
    never.setValue(); // let the abandoned task end
    test::drainEvents();
}

} // namespace
} // namespace vantrop
