// The memory of the first copy of a possible double copy.
#pragma once

#include <chrono>
#include <optional>

namespace vantrop {

// Times are monotonic (steady clock); the detector reads no clock itself. Main thread only.
class DoubleCopyDetector {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    static constexpr Duration defaultMinGap = std::chrono::milliseconds(30);
    static constexpr Duration defaultMaxGap = std::chrono::seconds(3);

    explicit DoubleCopyDetector(Duration minGap = defaultMinGap, Duration maxGap = defaultMaxGap);

    Duration minGap() const { return m_minGap; }
    Duration maxGap() const { return m_maxGap; }

    // The stand-alone rule: true when this write completes a double copy (a gap from minGap to maxGap after the
    // first copy). Ignored writes and a delta below 1 change nothing; a write that is not a copy forgets the first.
    bool registerWrite(int delta, bool isCopy, bool ignored, TimePoint now);

    // The first copy's time when it is at most maxGap old.
    std::optional<TimePoint> pendingFirst(TimePoint now) const;
    bool isPending(TimePoint now) const { return pendingFirst(now).has_value(); }
    void reset() { first.reset(); }

    // The first copy; CopyGestures works on it directly.
    std::optional<TimePoint> first;

private:
    Duration m_minGap;
    Duration m_maxGap;
};

} // namespace vantrop
