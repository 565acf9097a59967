/*
 * Checks the height and width limits of the bubble's sections: how they grow with the text and the
 * screen, how a source height becomes whole lines, and how `squeezeMetrics` lowers them when the
 * bubble is too tall. The squeeze changes the metrics it is given and learns the effect through a
 * measuring callback. `FakeBubble` plays that callback with plain sums, so each expected height
 * can be worked out by hand and no window is needed.
 */
#include "app/bubble/BubbleMetrics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vantrop {
namespace {

// Width and areas are limited separately. At 2560 wide, going from 900 to 600 high keeps the width
// at 720 but cuts the source from 10 lines to 7. At 680 wide, even 1000 characters keep the base
// width and the smallest areas.
TEST(BubbleMetrics, FollowsTextLengthAndScreenSize)
{
    struct Case {
        const char* name;
        int length;
        qreal screenWidth;
        qreal screenHeight;
        qreal width;
        int sourceLines;
        qreal translationMaxHeight;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a short text keeps the base width", 20, 1440, 900, 340, 4, 105},
             {"a long text widens to the cap and grows its areas", 1000, 2560, 900, 720, 10, 252},
             {"a middle length widens part of the way", 380, 1440, 900, 520, 7, 168},
             {"a low screen shortens the grown areas", 1000, 2560, 600, 720, 7, 168},
             {"a very low screen keeps the smallest areas", 1000, 2560, 100, 720, 4, 105},
             {"a narrow screen caps the width at the base", 1000, 680, 900, 340, 4, 105},
         }) {
        SCOPED_TRACE(c.name);
        const BubbleMetrics m = BubbleMetrics::make(c.length, c.screenWidth, c.screenHeight);
        EXPECT_DOUBLE_EQ(m.width, c.width);
        EXPECT_EQ(m.sourceLines, c.sourceLines);
        EXPECT_DOUBLE_EQ(m.translationMaxHeight, c.translationMaxHeight);
        // These four limits are the same in every row: neither the text length nor the screen
        // changes them.
        EXPECT_DOUBLE_EQ(m.grammarInputMax, 64);
        EXPECT_DOUBLE_EQ(m.grammarResultMax, 190);
        EXPECT_DOUBLE_EQ(m.whyMax, 200);
        EXPECT_DOUBLE_EQ(m.followupMax, 260);
    }
}

// A line is 19 high and a started line does not count: 56.9 gives 2 lines and 57 gives 3. At least
// one line stays, even for 0. The height reads back rounded, so 56.9 comes back as 38.
TEST(BubbleMetrics, SourceHeightCountsWholeLines)
{
    struct Case {
        qreal set;
        int lines;
    };
    for (const Case& c : std::initializer_list<Case>{{38, 2}, {56.9, 2}, {57, 3}, {10, 1}, {0, 1}}) {
        SCOPED_TRACE(c.set);
        BubbleMetrics m;
        m.setSourceHeight(c.set);
        EXPECT_EQ(m.sourceLines, c.lines);
        EXPECT_DOUBLE_EQ(m.sourceHeight(), c.lines * 19.0);
    }
}

// A bubble whose sections show as much of their content as their metric allows, above a fixed rest.
struct FakeBubble {
    // Never shrinks. The cases below fill the fields by position, so their order must stay as it
    // is.
    qreal rest = 100;
    qreal why = 0;
    qreal followup = 0;
    qreal grammarResult = 0;
    qreal translation = 0;
    qreal source = 0;
    qreal grammarInput = 0;
    int measured = 0;

    // A section adds the smaller of its content and its limit. Lowering the limit of an empty
    // section therefore gains nothing, which is how the squeeze can tell that it should move on.
    QSizeF measure(const BubbleMetrics& m)
    {
        ++measured;
        return {m.width, rest + std::min(why, m.whyMax) + std::min(followup, m.followupMax) +
                             std::min(grammarResult, m.grammarResultMax) +
                             std::min(translation, m.translationMaxHeight) + std::min(source, m.sourceHeight()) +
                             std::min(grammarInput, m.grammarInputMax)};
    }
};

TEST(BubbleMetrics, SqueezeLowersSectionsInOrderOnlyAsFarAsNeeded)
{
    struct Case {
        const char* name;
        FakeBubble bubble;
        qreal overflow; // how much the unsqueezed bubble is too tall
        BubbleMetrics expected;
        qreal excessLeft; // how much it is still too tall afterwards
    };
    // The default limits are the starting point of every row: 200 for the explanation, 260 for the
    // follow-up, 190 for the grammar result, 105 for the translation, 4 source lines and 64 for
    // the grammar input.
    const BubbleMetrics initial;
    const auto with = [&](auto change) {
        BubbleMetrics m = initial;
        change(m);
        return m;
    };
    // Half a unit too tall still counts as fitting. In the third row the explanation is empty, so
    // its limit ends at 200 again and the follow-up gives the whole 30.
    for (const Case& c : std::initializer_list<Case>{
             {"a bubble that fits is left alone", {100, 200}, 0.5, initial, 0.5},
             {"a full explanation gives just the overflow",
              {100, 200},
              30,
              with([](BubbleMetrics& m) { m.whyMax = 170; }),
              0},
             {"an empty section is restored and the next one gives",
              {100, 0, 260},
              30,
              with([](BubbleMetrics& m) { m.followupMax = 230; }),
              0},
             {"several sections give, the last one only what is left",
              {100, 200, 260, 0, 105},
              300,
              with([](BubbleMetrics& m) {
                  // The 300 is made up of 200 − 90 = 110, then 260 − 80 = 180, and the last 10
                  // from the translation, 105 − 95. The empty grammar result between them keeps
                  // its limit.
                  m.whyMax = 90;
                  m.followupMax = 80;
                  m.translationMaxHeight = 95;
              }),
              0},
             {"a bubble that cannot fit ends with every filled section at its floor",
              {100, 200, 260, 190, 105, 76, 64},
              1000,
              with([](BubbleMetrics& m) {
                  // All floors together free 521 of the 1000, so 479 remain. The source gives
                  // whole lines: from 4 to 2 is 2 × 19 = 38.
                  m.whyMax = 90;
                  m.followupMax = 80;
                  m.grammarResultMax = 69;
                  m.translationMaxHeight = 63;
                  m.sourceLines = 2;
                  m.grammarInputMax = 34;
              }),
              1000 - (110 + 180 + 121 + 42 + 38 + 30)},
         }) {
        SCOPED_TRACE(c.name);
        FakeBubble bubble = c.bubble;
        BubbleMetrics metrics = initial;
        const QSizeF start = bubble.measure(metrics);
        // Derived from the measured height, so a row states only its overflow: 100 + 200 = 300
        // with 30 too many leaves 270 available.
        const qreal available = start.height() - c.overflow;
        const QSizeF size =
            squeezeMetrics(metrics, start, available, [&](const BubbleMetrics& m) { return bubble.measure(m); });
        EXPECT_EQ(metrics, c.expected);
        EXPECT_DOUBLE_EQ(size.height() - available, c.excessLeft);
        EXPECT_EQ(size, bubble.measure(metrics)); // the size returned is the one of the metrics left behind
    }
}

TEST(BubbleMetrics, SqueezeSkipsSectionsAtTheirFloorAndMeasuresTwicePerStep)
{
    FakeBubble bubble{100, 200, 260};
    BubbleMetrics metrics;
    // The explanation's content of 200 still fills these 90, so it is passed over for being at its
    // floor, not for being empty.
    metrics.whyMax = 90; // already at its floor: no measurement for it
    const QSizeF start = bubble.measure(metrics);
    // Leaves the starting measurement out of the count, so the 2 expected below belong to the
    // follow-up's step alone, from 260 to 230.
    bubble.measured = 0;
    squeezeMetrics(metrics, start, start.height() - 30, [&](const BubbleMetrics& m) { return bubble.measure(m); });
    EXPECT_DOUBLE_EQ(metrics.whyMax, 90);
    EXPECT_DOUBLE_EQ(metrics.followupMax, 230);
    EXPECT_EQ(bubble.measured, 2);
}

} // namespace
} // namespace vantrop
