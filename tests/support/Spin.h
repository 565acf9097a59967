// Waiting while the event loop runs, for tests and tools that drive other processes.
#pragma once

#include <chrono>
#include <functional>

namespace vantrop::test {

// Runs the event loop until the predicate holds or the time-out passes; answers the predicate's last value.
bool spinUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);

// Runs the event loop for the given time.
void spinFor(std::chrono::milliseconds time);

} // namespace vantrop::test
