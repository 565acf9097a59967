// A clock that stands still until the test moves it, for every rule that takes an injectable clock.
//
//     test::ManualClock clock;
//     Detector detector(clock.monotonic());
//     clock.advance(std::chrono::milliseconds(300));
#pragma once

#include "core/foundation/Clock.h"

#include <chrono>
#include <memory>

namespace vantrop::test {

class ManualClock {
public:
    explicit ManualClock(std::chrono::system_clock::time_point wallStart = {}) : m_state(std::make_shared<State>())
    {
        m_state->wall = wallStart;
    }

    std::chrono::steady_clock::time_point now() const { return m_state->steady; }
    std::chrono::system_clock::time_point wallNow() const { return m_state->wall; }

    // Moves both the monotonic and the wall time forward.
    void advance(std::chrono::steady_clock::duration by)
    {
        m_state->steady += by;
        m_state->wall += std::chrono::duration_cast<std::chrono::system_clock::duration>(by);
    }
    // Sets the wall time alone (a clock change, a new day).
    void setWall(std::chrono::system_clock::time_point wall) { m_state->wall = wall; }

    // Clock functions that follow this clock; they stay valid after the ManualClock is gone.
    MonotonicClock monotonic() const
    {
        return [state = m_state] { return state->steady; };
    }
    WallClock wall() const
    {
        return [state = m_state] { return state->wall; };
    }

private:
    struct State {
        std::chrono::steady_clock::time_point steady{};
        std::chrono::system_clock::time_point wall{};
    };
    std::shared_ptr<State> m_state;
};

} // namespace vantrop::test
