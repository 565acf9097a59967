/*
 * Tests a layout that puts children in rows and starts a new row when the next child would pass
 * the width limit. One function forms the rows, one reports the total size and one gives each
 * child's position, and the expected values are worked out from the same child sizes.
 */
#include "app/write/WrapLayout.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

namespace vantrop {
namespace {

QList<QSizeF> sized(std::initializer_list<std::pair<qreal, qreal>> sizes)
{
    QList<QSizeF> list;
    for (const auto& [w, h] : sizes)
        list.append(QSizeF(w, h));
    return list;
}

// The spacing of 6 counts between children only. Two of 40 take 40 + 6 + 40 = 86, and a third
// would make 132, over the limit of 100. Two of 47 make exactly 100 and stay together.
TEST(WrapLayout, BreaksARowOnlyWhenTheNextChildWouldPassTheLimit)
{
    struct Case {
        const char* name;
        QList<QSizeF> sizes;
        qreal limit;
        QList<QList<int>> rows;
        QList<qreal> widths;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"86 fits, 132 does not", sized({{40, 10}, {40, 10}, {40, 10}}), 100, {{0, 1}, {2}}, {86, 40}},
             {"exactly the limit stays whole", sized({{47, 10}, {47, 10}, {1, 10}}), 100, {{0, 1}, {2}}, {100, 1}},
             {"a child wider than the limit stands alone",
              sized({{20, 10}, {150, 10}, {20, 10}}),
              100,
              {{0}, {1}, {2}},
              {20, 150, 20}},
             {"a lone wide child", sized({{150, 10}}), 100, {{0}}, {150}},
             {"no children", {}, 100, {}, {}},
         }) {
        SCOPED_TRACE(c.name);
        const QList<WrapRow> rows = wrapRows(c.sizes, 6, c.limit);
        QList<QList<int>> items;
        QList<qreal> widths;
        for (const WrapRow& row : rows) {
            items.append(row.items);
            widths.append(row.width);
        }
        EXPECT_EQ(items, c.rows);
        // Exact comparison is fine here, as these small whole numbers have exact floating-point
        // values.
        EXPECT_EQ(widths, c.widths);
    }
}

TEST(WrapLayout, ReportsAndPlacesTheRows)
{
    struct Case {
        const char* name;
        QList<QSizeF> sizes;
        std::optional<qreal> proposal;
        QSizeF size;
    };
    // The first case has rows of 20 and 30 in height with 4 between them, so 54. Without a
    // proposal nothing breaks: three times 40 plus two gaps of 6 is 132, and the tallest child
    // gives the height.
    for (const Case& c : std::initializer_list<Case>{
             {"rows of different heights, line spacing only between them", sized({{40, 10}, {40, 20}, {40, 30}}), 100,
              QSizeF(86, 20 + 4 + 30)},
             {"no width proposed: one row of everything", sized({{40, 10}, {40, 20}, {40, 30}}), std::nullopt,
              QSizeF(132, 30)},
             {"a wide child is clipped to the proposal", sized({{150, 10}}), 100, QSizeF(100, 10)},
             {"no children", {}, 100, QSizeF(0, 0)},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrapSize(c.sizes, 6, 4, c.proposal), c.size);
    }

    // Children are centred vertically in their row; rows start at the leading edge.
    const QList<QPointF> places = wrapPlaces(sized({{40, 10}, {40, 20}, {40, 30}}), 6, 4, QRectF(5, 7, 100, 0));
    // The first row is 20 high, so its child of height 10 moves down by 5, from 7 to 12. The
    // second starts at 5 + 40 + 6 = 51. The rectangle's height of 0 does not limit the rows.
    EXPECT_EQ(places, (QList<QPointF>{{5, 12}, {51, 7}, {5, 7 + 20 + 4}}));
}

} // namespace
} // namespace vantrop
