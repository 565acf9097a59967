/*
 * Checks that the semaphore admits one holder at a time, serves waiters in arrival order and
 * resumes the next one from the event loop, not from inside signal(). The helper coroutines run up
 * to their first real suspension when called, so creating the tasks in sequence builds the queue.
 * What each coroutine appends to the shared log shows who got in and when.
 */
#include "core/foundation/AsyncSemaphore.h"

#include "core/foundation/Async.h"
#include "support/AsyncTestHelpers.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

namespace vantrop {
namespace {

QCoro::Task<> waitAndLog(AsyncSemaphore& semaphore, QString name, QStringList& log)
{
    // Nothing here signals afterwards, so the semaphore stays busy until the test itself calls
    // signal().
    co_await semaphore.wait();
    log << name;
}

// Holds the semaphore through a guard until `gate` is set, then fails when asked to.
QCoro::Task<> holdUntil(AsyncSemaphore& semaphore, QString name, OneShot<> gate, bool fail, QStringList& log)
{
    // The guard lives in the coroutine frame, so both the throw and the normal end destroy it and
    // free the semaphore.
    AsyncSemaphoreGuard guard = co_await semaphore.acquire();
    log << name + " in";
    co_await gate;
    if (fail) {
        throw std::runtime_error("work failed");
    }
    log << name + " out";
}

TEST(AsyncSemaphore, ServesWaitersInOrderAndHandsOverWithoutBarging)
{
    AsyncSemaphore semaphore;
    QStringList log;
    semaphore.signal(); // a signal on a free semaphore leaves it free
    EXPECT_FALSE(semaphore.isBusy());

    QCoro::Task<> first = waitAndLog(semaphore, "1", log); // free: proceeds at once
    QCoro::Task<> second = waitAndLog(semaphore, "2", log);
    QCoro::Task<> third = waitAndLog(semaphore, "3", log);
    EXPECT_EQ(log, QStringList{"1"});

    semaphore.signal();
    EXPECT_EQ(log, QStringList{"1"}) << "resumed inside signal()";
    // Still busy although nobody has resumed: signal() passed ownership straight to "2".
    EXPECT_TRUE(semaphore.isBusy());
    // A newcomer between the hand-over and the resumption queues behind the others.
    QCoro::Task<> newcomer = waitAndLog(semaphore, "4", log);
    test::drainEvents();
    EXPECT_EQ(log, (QStringList{"1", "2"}));

    semaphore.signal();
    test::drainEvents();
    semaphore.signal();
    test::drainEvents();
    EXPECT_EQ(log, (QStringList{"1", "2", "3", "4"}));
    EXPECT_TRUE(semaphore.isBusy());
    semaphore.signal();
    EXPECT_FALSE(semaphore.isBusy());
    EXPECT_TRUE(first.isReady() && second.isReady() && third.isReady() && newcomer.isReady());
}

TEST(AsyncSemaphore, GuardSignalsOnEveryWayOut)
{
    AsyncSemaphore semaphore;
    QStringList log;
    OneShot<> failGate, passGate;
    QCoro::Task<> failing = holdUntil(semaphore, "failing", failGate, true, log);
    QCoro::Task<> passing = holdUntil(semaphore, "passing", passGate, false, log);
    // "passing" is still queued behind "failing" here; its gate remembers the value, so it won't
    // stop there once admitted.
    passGate.setValue();
    failGate.setValue();
    EXPECT_THROW(waitFor(std::move(failing)), std::runtime_error);
    waitFor(std::move(passing));
    EXPECT_EQ(log, (QStringList{"failing in", "passing in", "passing out"}));
    EXPECT_FALSE(semaphore.isBusy());
}

} // namespace
} // namespace vantrop
