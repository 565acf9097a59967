/*
 * Checks where a card goes next to an anchor rectangle, and how much of a screen is usable when
 * another screen keeps a larger strip at its bottom. The card tries above, below, right and left
 * of the anchor in that order, and is clamped into the area less its margin.
 */
#include "capture/Placement.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

// All rectangles top-left based, y down.
TEST(Placement, CardOrigin)
{
    const QRectF screen(0, 0, 1000, 800);
    // Both the gap between card and anchor and the distance the card keeps from the area's edges.
    const qreal m = 4;
    struct Case {
        const char* name;
        QRectF anchor;
        QSizeF size;
        QRectF area;
        QPointF origin;
    };
    // Above gives 400 - 50 - 4 = 346. At the top, 10 - 50 - 4 = -44 is less than 4, so the card
    // goes below at 10 + 20 + 4 = 34. Beside the anchor, bottoms would align at 800 - 300 = 500,
    // but the margin moves the card to 796 - 300 = 496. A card too large for the area keeps its
    // bottom at 796, hence 796 - 900 = -104.
    for (const Case& c : std::initializer_list<Case>{
             {"middle of the screen: above, left edges aligned", {300, 400, 200, 20}, {100, 50}, screen, {300, 346}},
             {"exactly touching the top margin stays above", {300, 58, 200, 20}, {100, 50}, screen, {300, 4}},
             {"at the top of the screen: below", {300, 10, 200, 20}, {100, 50}, screen, {300, 34}},
             {"below but exactly touching the bottom margin stays below",
              {300, 30, 200, 20},
              {100, 742},
              screen,
              {300, 54}},
             {"taller than the screen: to the right, bottom edges aligned",
              {100, 0, 200, 800},
              {150, 300},
              screen,
              {304, 496}},
             {"taller and no room on the right: to the left", {800, 0, 150, 800}, {150, 300}, screen, {646, 496}},
             {"beside, with the anchor's bottom above the card's height",
              {100, 0, 200, 100},
              {150, 750},
              screen,
              {304, 4}},
             {"wider than the area: the left edge wins", {300, 400, 200, 20}, {1200, 50}, screen, {4, 346}},
             {"too tall and too wide: left and bottom edges win", {300, 300, 50, 50}, {1200, 900}, screen, {4, -104}},
             {"clamped from the right", {950, 400, 40, 20}, {100, 50}, screen, {896, 346}},
             {"an area away from the origin", {2100, 1020, 50, 20}, {100, 50}, {2000, 1000, 800, 600}, {2100, 1044}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Placement::cardOrigin(c.anchor, c.size, c.area, m), c.origin);
    }
}

TEST(Placement, UsableFrame)
{
    // Screen A keeps 40 px at its bottom for a panel; screen B hides its panel (10 px strut left).
    const QRectF aFrame(0, 0, 1920, 1080), aVisible(0, 0, 1920, 1040);
    const QRectF bFrame(1920, 0, 1920, 1080), bVisible(1920, 0, 1920, 1070);
    struct Case {
        const char* name;
        QList<std::pair<QRectF, QRectF>> screens;
        QRectF frame, visible, expected;
    };
    // The largest bottom inset in the list applies: the 40 px of screen A leave 1040 of B's 1080,
    // although B itself gives up 10. The top edge stays as in visible; in the last row an inset of
    // 100 puts the bottom at 0, above the top at 20, so the height becomes 0.
    for (const Case& c : std::initializer_list<Case>{
             {"one screen: its available area", {{aFrame, aVisible}}, aFrame, aVisible, aVisible},
             {"another screen's larger inset raises this one",
              {{aFrame, aVisible}, {bFrame, bVisible}},
              bFrame,
              bVisible,
              QRectF(1920, 0, 1920, 1040)},
             {"the screen with the largest inset keeps its area",
              {{aFrame, aVisible}, {bFrame, bVisible}},
              aFrame,
              aVisible,
              aVisible},
             {"no screens listed", {}, aFrame, aVisible, aVisible},
             {"never a negative height",
              {{QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 0)}},
              QRectF(0, 0, 100, 100),
              QRectF(0, 20, 100, 30),
              QRectF(0, 20, 100, 0)},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Placement::usableFrame(c.screens, c.frame, c.visible), c.expected);
    }
}

} // namespace
} // namespace vantrop
