/*
 * Picks the sign-out dialog's step from the number of waiting saves, and bounds a wait by letting
 * two coroutines race. waitAtMost starts the operation and a timer, both holding the same waiter,
 * and resumes with the first that sets it; the operation also stops the timer when it ends.
 */
#include "core/library/SignOut.h"

#include "core/foundation/Async.h"
#include "core/foundation/Log.h"

#include <cmath>
#include <limits>

namespace vantrop {

namespace {

QCoro::Task<> runThenResume(std::function<QCoro::Task<>()> operation, OneShot<> waiter, std::stop_source sleeper)
{
    try {
        QCoro::Task<> running = operation();
        co_await running;
    } catch (...) {
        Log::error(QStringLiteral("signout.wait"), std::current_exception());
    }
    waiter.setValue();      // only the first of the two counts
    sleeper.request_stop(); // the limit's timer has nothing left to wait for
}

QCoro::Task<> sleepThenResume(std::chrono::milliseconds limit, OneShot<> waiter, std::stop_token stop)
{
    try {
        // A stopped or failed sleep must still reach setValue, so whatever it throws is swallowed.
        co_await sleepFor(limit, stop);
    } catch (...) {
    }
    waiter.setValue();
}

std::chrono::milliseconds clampedLimit(std::chrono::duration<double> limit)
{
    const double ms = limit.count() * 1000.0;
    constexpr double longest = double(std::numeric_limits<int>::max()); // what a Qt timer can take
    if (std::isnan(ms) || ms <= 0)
        return std::chrono::milliseconds(0);
    // Rounds up, so 0.0004 s waits 1 ms rather than none; infinity is cut to longest.
    return std::chrono::milliseconds(qint64(std::ceil(std::min(ms, longest))));
}

} // namespace

SignOut::Step SignOut::step(int unsyncedCount, bool offline, bool failed)
{
    if (unsyncedCount <= 0)
        return Step::signOut();
    // Offline outranks failed: with both set, the step carries the offline note and stay.
    if (offline)
        return Step::unsynced(unsyncedCount, Note::offline, Primary::stay);
    if (failed)
        return Step::unsynced(unsyncedCount, Note::failed, Primary::syncFirst);
    return Step::unsynced(unsyncedCount, std::nullopt, Primary::syncFirst);
}

QCoro::Task<> waitAtMost(std::chrono::duration<double> limit, std::function<QCoro::Task<>()> operation)
{
    OneShot<> waiter;
    std::stop_source sleeper;
    spawnOnMain(runThenResume(std::move(operation), waiter, sleeper));
    spawnOnMain(sleepThenResume(clampedLimit(limit), waiter, sleeper.get_token()));
    co_await waiter;
}

} // namespace vantrop
