#include "app/bubble/BubbleMetrics.h"

#include <algorithm>
#include <cmath>

namespace vantrop {

void BubbleMetrics::setSourceHeight(qreal value)
{
    sourceLines = std::max(1, int(std::floor(value / sourceLineHeight)));
}

BubbleMetrics BubbleMetrics::make(int length, qreal screenWidth, qreal screenHeight)
{
    const qreal cap = std::max(baseWidth, std::min(screenWidth * 0.5, maxWidth));
    const qreal wanted = std::max(baseWidth, baseWidth + (length - 80) * 0.6);
    const qreal width = std::min(cap, wanted);
    const qreal t = cap > baseWidth ? (width - baseWidth) / (cap - baseWidth) : 0;
    // std::round rounds halves away from zero.
    const int lines = 4 + int(std::round(6 * t));
    const int rows = 5 + int(std::round(7 * t));
    const qreal r = std::min(1.0, (0.8 * screenHeight - 150) / (19.0 * lines + 10 + 21.0 * rows));

    BubbleMetrics metrics;
    metrics.width = width;
    metrics.sourceLines = std::max(4, int(std::floor(lines * r)));
    metrics.translationMaxHeight = 21 * std::max(5, int(std::floor(rows * r)));
    return metrics;
}

const std::array<Squeezable, 6>& squeezables()
{
    static const std::array<Squeezable, 6> table{{
        {[](const BubbleMetrics& m) { return m.whyMax; }, [](BubbleMetrics& m, qreal v) { m.whyMax = v; }, 90},
        {[](const BubbleMetrics& m) { return m.followupMax; }, [](BubbleMetrics& m, qreal v) { m.followupMax = v; },
         80},
        {[](const BubbleMetrics& m) { return m.grammarResultMax; },
         [](BubbleMetrics& m, qreal v) { m.grammarResultMax = v; }, 69},
        {[](const BubbleMetrics& m) { return m.translationMaxHeight; },
         [](BubbleMetrics& m, qreal v) { m.translationMaxHeight = v; }, 63},
        {[](const BubbleMetrics& m) { return m.sourceHeight(); },
         [](BubbleMetrics& m, qreal v) { m.setSourceHeight(v); }, 38},
        {[](const BubbleMetrics& m) { return m.grammarInputMax; },
         [](BubbleMetrics& m, qreal v) { m.grammarInputMax = v; }, 34},
    }};
    return table;
}

QSizeF squeezeMetrics(BubbleMetrics& metrics, QSizeF size, qreal available,
                      const std::function<QSizeF(const BubbleMetrics&)>& measure)
{
    for (const Squeezable& step : squeezables()) {
        const qreal excess = size.height() - available;
        if (excess <= 0.5) {
            return size;
        }
        const qreal current = step.get(metrics);
        if (current <= step.floor) {
            continue;
        }
        step.set(metrics, step.floor);
        const qreal saved = size.height() - measure(metrics).height();
        step.set(metrics, saved > 0.5 ? step.floor + std::max(0.0, saved - excess) : current);
        size = measure(metrics);
    }
    return size;
}

} // namespace vantrop
