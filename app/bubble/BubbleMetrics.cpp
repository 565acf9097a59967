/*
 * Turns text length and screen size into starting section heights, then trims them against real
 * measurements. The first pass only estimates from line counts and never goes below its minimum
 * lines, so its result can still be too tall. The squeeze then works on those same metrics,
 * walking a fixed table of sections and measuring again after each change.
 */
#include "app/bubble/BubbleMetrics.h"

#include <algorithm>
#include <cmath>

namespace vantrop {

void BubbleMetrics::setSourceHeight(qreal value)
{
    // Rounding down keeps the area within the height asked for, except that a value under one line
    // still gives one line.
    sourceLines = std::max(1, int(std::floor(value / sourceLineHeight)));
}

BubbleMetrics BubbleMetrics::make(int length, qreal screenWidth, qreal screenHeight)
{
    const qreal cap = std::max(baseWidth, std::min(screenWidth * 0.5, maxWidth));
    // Up to 80 characters stay at the base width of 340; 400 characters want 340 + 320 × 0.6 =
    // 532.
    const qreal wanted = std::max(baseWidth, baseWidth + (length - 80) * 0.6);
    const qreal width = std::min(cap, wanted);
    // On a screen 680 wide or less the cap equals the base width, so t is 0 instead of a division
    // by zero. With a cap of 720, width 532 gives t ≈ 0.51, hence 7 source lines and 9 translation
    // rows.
    const qreal t = cap > baseWidth ? (width - baseWidth) / (cap - baseWidth) : 0;
    // std::round rounds halves away from zero.
    const int lines = minSourceLines + int(std::round((maxSourceLines - minSourceLines) * t));
    const int rows = minTranslationLines + int(std::round((maxTranslationLines - minTranslationLines) * t));
    // The areas take at most 0.8 of the screen's height less the rest of the bubble.
    constexpr qreal rest = scale::unit * 37.5;
    constexpr qreal areasGap = scale::unit * 2.5;
    // On a very low screen this ratio can even be negative; the minimum lines below then win.
    const qreal r = std::min(1.0, (0.8 * screenHeight - rest) /
                                      (sourceLineHeight * lines + areasGap + translationLineHeight * rows));

    BubbleMetrics metrics;
    metrics.width = width;
    metrics.sourceLines = std::max(minSourceLines, int(std::floor(lines * r)));
    metrics.translationMaxHeight = translationLineHeight * std::max(minTranslationLines, int(std::floor(rows * r)));
    return metrics;
}

// The floors for translation (3 lines) and source (2) lie below the minimums make() keeps, so the
// squeeze can go further.
const std::array<Squeezable, 6>& squeezables()
{
    constexpr qreal translationLineHeight = BubbleMetrics::translationLineHeight;
    constexpr qreal sourceLineHeight = BubbleMetrics::sourceLineHeight;
    static const std::array<Squeezable, 6> table{{
        {[](const BubbleMetrics& m) { return m.whyMax; }, [](BubbleMetrics& m, qreal v) { m.whyMax = v; },
         scale::unit * 22.5},
        {[](const BubbleMetrics& m) { return m.followupMax; }, [](BubbleMetrics& m, qreal v) { m.followupMax = v; },
         scale::unit * 20},
        {[](const BubbleMetrics& m) { return m.grammarResultMax; },
         [](BubbleMetrics& m, qreal v) { m.grammarResultMax = v; }, scale::unit * 17.25},
        {[](const BubbleMetrics& m) { return m.translationMaxHeight; },
         [](BubbleMetrics& m, qreal v) { m.translationMaxHeight = v; }, 3 * translationLineHeight},
        {[](const BubbleMetrics& m) { return m.sourceHeight(); },
         [](BubbleMetrics& m, qreal v) { m.setSourceHeight(v); }, 2 * sourceLineHeight},
        {[](const BubbleMetrics& m) { return m.grammarInputMax; },
         [](BubbleMetrics& m, qreal v) { m.grammarInputMax = v; }, scale::unit * 8.5},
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
        // With an excess of 60, a saving of 100 gives 40 back above the floor; a saving of 30
        // stays at the floor and leaves 30 to the next step.
        step.set(metrics, saved > 0.5 ? step.floor + std::max(0.0, saved - excess) : current);
        // Measured again because the section may have just been raised or restored, and the source
        // height snaps to whole lines.
        size = measure(metrics);
    }
    return size;
}

} // namespace vantrop
