// The window in which the grammar key (Ctrl+G) is lent to the application after a copy.
#pragma once

#include <chrono>
#include <optional>

namespace vantrop {

// Main thread only.
class GrammarKeyLoan {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    static constexpr Duration defaultLength = std::chrono::seconds(3);
    static constexpr Duration usedLength = std::chrono::seconds(5); // how long a loan lasts after its key was used

    explicit GrammarKeyLoan(Duration length = defaultLength);

    Duration length() const { return m_length; }

    // For every copy write that is not ignored: with the modifier up, ends the loan (false); after the key was used,
    // changes nothing (false); else (re)starts the loan at now and answers whether it had not been running.
    bool update(bool commandHeld, bool cDown, TimePoint now);

    bool isRunning() const { return since.has_value(); }
    bool isActive() const { return isRunning() && (fired || cLetGo); }
    void noteC(bool down);
    bool isExpired(bool commandHeld, TimePoint now) const;
    // Marks the key used and restarts the loan at now; false when it had been used already.
    bool use(TimePoint now);
    // since absent, fired and cLetGo false.
    void end();

    std::optional<TimePoint> since; // start of the running loan
    bool fired = false;             // the lent key was used during this loan
    bool cLetGo = false;            // C was seen released since the loan started

private:
    Duration m_length;
};

} // namespace vantrop
