// The injectable clocks: every timer-driven rule takes one, so tests can run on a manual clock without sleeping.
#pragma once

#include <chrono>
#include <functional>

namespace vantrop {

// Time that never goes back: durations, deadlines, intervals.
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
// Wall time: dates written to files and logs.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

inline MonotonicClock systemMonotonicClock()
{
    return [] { return std::chrono::steady_clock::now(); };
}

inline WallClock systemWallClock()
{
    return [] { return std::chrono::system_clock::now(); };
}

} // namespace vantrop
