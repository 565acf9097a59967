/*
 * Checks how a list of item sizes is arranged into rows within a given width. Each case passes
 * through one pure call that returns the items' top-left corners and the size they cover together,
 * so no widgets are needed.
 */
#include "app/settings/FlowLayout.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace vantrop {
namespace {

TEST(FlowLayout, WrapsWhereTheNextOneWouldCrossTheWidth)
{
    struct Case {
        const char* name;
        QList<QSizeF> sizes;
        qreal width;
        QList<QPointF> origins;
        // The extent actually covered: the widest row, which may exceed `width` when a single item
        // does, by the bottom of the last row.
        QSizeF size;
    };
    // Applies between neighbours and between rows, but not after the last item: widths 50, 60 and
    // 70 start at 0, 56 and 122 and end at 192.
    const qreal gap = 6;
    // The gap counts when deciding on a wrap: 100 + 6 + 94 = 200 still fits into 200, while 100 +
    // 6 + 94.5 does not. The next row then starts at 20 + 6 = 26.
    for (const Case& c : std::initializer_list<Case>{
             {"nothing", {}, 300, {}, {0, 0}},
             {"all on one row: the row's exact width, not the width given",
              {{50, 26}, {60, 26}, {70, 26}},
              300,
              {{0, 0}, {56, 0}, {122, 0}},
              {192, 26}},
             {"exactly filling the width stays on the row", {{100, 26}, {94, 26}}, 200, {{0, 0}, {106, 0}}, {200, 26}},
             {"crossing by half a point starts a row below the tallest",
              {{100, 20}, {94.5, 30}, {40, 26}},
              200,
              {{0, 0}, {0, 26}, {100.5, 26}},
              {140.5, 56}},
             {"wider than the width: alone on its row and not shrunk",
              {{40, 26}, {260, 26}, {40, 26}},
              200,
              {{0, 0}, {0, 32}, {0, 64}},
              {260, 90}},
             {"wider than the width as the first one stays on the first row",
              {{260, 26}, {40, 26}},
              200,
              {{0, 0}, {0, 32}},
              {260, 58}},
             {"tops of a row aligned, the row as tall as its tallest",
              {{30, 10}, {30, 40}, {150, 10}},
              100,
              {{0, 0}, {36, 0}, {0, 46}},
              {150, 56}},
         }) {
        SCOPED_TRACE(c.name);
        const FlowLayout::Arrangement arrangement = FlowLayout::arrange(c.sizes, c.width, gap);
        EXPECT_EQ(arrangement.origins, c.origins);
        EXPECT_EQ(arrangement.size, c.size);
    }
}

} // namespace
} // namespace vantrop
