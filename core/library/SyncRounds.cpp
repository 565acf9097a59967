/*
 * Serialises rounds: run starts a loop when none is under way, else leaves its trigger in again
 * and waits for the completion that the loop sets at its end. runIfDue adds the interval check
 * before that.
 */
#include "core/library/SyncRounds.h"

#include "core/foundation/Log.h"

namespace vantrop {

SyncRounds::SyncRounds(MonotonicClock now, Round round)
    : m_state(
          std::make_shared<State>(State{std::move(now), std::move(round), std::nullopt, std::nullopt, std::nullopt}))
{}

QCoro::Task<> SyncRounds::run(SyncTrigger trigger)
{
    Q_ASSERT(isMainThread());
    std::shared_ptr<State> state = m_state;
    if (state->running) {
        state->again = trigger;
        const SharedCompletion<> series = *state->running;
        co_await series;
        co_return;
    }
    // The series is marked running before its first round starts, so a round that ends without waiting still finds
    // its own series.
    const SharedCompletion<> series;
    state->running = series;
    spawnOnMain(loop(state, trigger, series));
    co_await series;
}

QCoro::Task<bool> SyncRounds::runIfDue(SyncTrigger trigger, SyncSchedule::Clock::duration interval)
{
    Q_ASSERT(isMainThread());
    if (m_state->running)
        co_return false;
    if (!SyncSchedule::isDue(m_state->lastStart, m_state->now(), interval))
        co_return false;
    QCoro::Task<> series = run(trigger);
    co_await series;
    co_return true;
}

QCoro::Task<> SyncRounds::loop(std::shared_ptr<State> state, SyncTrigger trigger, SharedCompletion<> done)
{
    state->again.reset();
    std::optional<SyncTrigger> next = trigger;
    while (next) {
        // Noted before the round, so a round that fails counts for the interval as well.
        state->lastStart = state->now();
        try {
            QCoro::Task<> round = state->round(*next);
            co_await round;
        } catch (...) {
            Log::error(QStringLiteral("sync.round"), std::current_exception());
        }
        // Takes the trigger and empties the slot: wake then manual during one round give a single
        // further round, with manual.
        next = std::exchange(state->again, std::nullopt);
    }
    // Cleared first, so a waiter resumed by setValue can start a new series.
    state->running.reset();
    done.setValue();
}

} // namespace vantrop
