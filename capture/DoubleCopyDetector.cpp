#include "capture/DoubleCopyDetector.h"

namespace vantrop {

DoubleCopyDetector::DoubleCopyDetector(Duration minGap, Duration maxGap) : m_minGap(minGap), m_maxGap(maxGap) {}

bool DoubleCopyDetector::registerWrite(int delta, bool isCopy, bool ignored, TimePoint now)
{
    if (delta < 1 || ignored) {
        return false;
    }
    if (!isCopy) {
        first.reset();
        return false;
    }
    if (first) {
        const Duration gap = now - *first;
        if (gap < m_minGap) {
            return false;
        }
        if (gap <= m_maxGap) {
            first.reset();
            return true;
        }
    }
    first = now;
    return false;
}

std::optional<DoubleCopyDetector::TimePoint> DoubleCopyDetector::pendingFirst(TimePoint now) const
{
    if (first && now - *first <= m_maxGap) {
        return first;
    }
    return std::nullopt;
}

} // namespace vantrop
