// When sync rounds run: their triggers, the schedule's intervals, and the serialisation of rounds.
#pragma once

#include "core/foundation/Async.h"
#include "core/foundation/Clock.h"
#include "core/foundation/RawEnum.h"

#include <qcorotask.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace vantrop {

// Why a round runs.
enum class SyncTrigger { start, login, activate, wake, network, periodic, manual };

template <> struct RawValues<SyncTrigger> {
    static constexpr std::array<std::pair<SyncTrigger, std::string_view>, 7> table{{
        {SyncTrigger::start, "start"},
        {SyncTrigger::login, "login"},
        {SyncTrigger::activate, "activate"},
        {SyncTrigger::wake, "wake"},
        {SyncTrigger::network, "network"},
        {SyncTrigger::periodic, "periodic"},
        {SyncTrigger::manual, "manual"},
    }};
};

struct SyncSchedule {
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::seconds minInterval{30};
    static constexpr std::chrono::seconds periodicInterval{900};

    // True without a last time, or when at least `interval` has passed since it.
    static bool isDue(std::optional<Clock::time_point> last, Clock::time_point now, Clock::duration interval)
    {
        return !last || now - *last >= interval;
    }

    SyncSchedule() = delete;
};

// Runs one round at a time; triggers that arrive during a round collapse into one more round, with the last of
// them. Confined to the main thread.
class SyncRounds {
public:
    // The work of one round. It should not fail; an exception is logged and the series goes on.
    using Round = std::function<QCoro::Task<>(SyncTrigger)>;

    SyncRounds(MonotonicClock now, Round round);
    SyncRounds(const SyncRounds&) = delete;
    SyncRounds& operator=(const SyncRounds&) = delete;

    // When the most recent round started.
    std::optional<SyncSchedule::Clock::time_point> lastStart() const { return m_state->lastStart; }
    bool isRunning() const { return m_state->running.has_value(); }

    // Returns when the series of rounds that takes this trigger has ended: during a series the trigger waits for
    // one more round (replacing any trigger waiting already).
    QCoro::Task<> run(SyncTrigger trigger);
    // While a series runs: false at once, nothing stored. Otherwise, when no round has started yet or `interval`
    // has passed since the last start: runs as run() and answers true; else false.
    QCoro::Task<bool> runIfDue(SyncTrigger trigger, SyncSchedule::Clock::duration interval);

private:
    struct State {
        MonotonicClock now;
        Round round;
        std::optional<SharedCompletion<>> running; // set while a series runs
        std::optional<SyncTrigger> again;
        std::optional<SyncSchedule::Clock::time_point> lastStart;
    };

    static QCoro::Task<> loop(std::shared_ptr<State> state, SyncTrigger trigger, SharedCompletion<> done);

    std::shared_ptr<State> m_state;
};

} // namespace vantrop
