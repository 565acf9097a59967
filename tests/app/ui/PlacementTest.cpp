/*
 * Checks, with plain rectangles and no window, where a snack's pill lands around its anchor within
 * a usable area, and that flipping a rectangle's vertical axis within a given height undoes
 * itself.
 */
#include "app/ui/Screens.h"
#include "app/ui/Snack.h"

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

TEST(SnackPlace, BelowTheAnchorInsideTheUsableArea)
{
    const QRectF screen(0, 0, 1000, 800);
    const QSizeF pill(200, 60);
    struct Case {
        const char* name;
        QRectF anchor;
        QRectF usable;
        QRectF frame;
    };
    // With an 800 high area, a 60 high pill and a margin of 8, the lowest allowed top is 732. An
    // anchor ending at 740 would put the pill at 748, so it goes above, at 720 - 8 - 60 = 652.
    for (const Case& c : std::initializer_list<Case>{
             {"centred 8 below", {400, 100, 100, 20}, screen, {350, 128, 200, 60}},
             {"above when the bottom is near", {400, 720, 100, 20}, screen, {350, 652, 200, 60}},
             {"exactly touching the bottom margin stays below", {400, 704, 100, 20}, screen, {350, 732, 200, 60}},
             {"kept 8 from the left edge", {0, 100, 20, 20}, screen, {8, 128, 200, 60}},
             {"kept 8 from the right edge", {980, 100, 20, 20}, screen, {792, 128, 200, 60}},
             {"wider than the area: the right limit wins", {400, 100, 100, 20}, {0, 0, 150, 800}, {-58, 128, 200, 60}},
             // A tall anchor at the top of the screen: above it the pill would leave the screen; it is clamped in.
             {"never above the top of the area", {400, 10, 100, 760}, screen, {350, 8, 200, 60}},
             {"on a second screen's usable area", {1400, 300, 100, 20}, {1000, 30, 800, 600}, {1350, 328, 200, 60}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Snack::place(pill, c.anchor, c.usable), c.frame);
    }
}

TEST(Screens, FlipRectIsItsOwnInverse)
{
    const QRectF rect(100, 200, 30, 40);
    // The new top is 900 - 200 - 40 = 660.
    EXPECT_EQ(flipRect(rect, 900), QRectF(100, 660, 30, 40));
    EXPECT_EQ(flipRect(flipRect(rect, 900), 900), rect);
}

} // namespace
