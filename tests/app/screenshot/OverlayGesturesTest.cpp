// The overlay's gestures over recognised lines: which gesture a press and release make, where their points land in
// picture pixels, and the highlight a drag draws.
#include "app/screenshot/OverlayGestures.h"

#include "support/OcrTestLines.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantrop {
namespace {

using Kind = ShotGesture::Kind;

// Two lines of text in picture pixels: "The quick fox" at y 100 and "jumps over it" at y 114 (10 high, 4 apart).
OcrLines twoLines()
{
    return {test::textLine(QStringLiteral("The quick fox"), 100, 100),
            test::textLine(QStringLiteral("jumps over it"), 100, 114)};
}

TEST(OverlayGestures, PressAndReleaseMakeTheGesture)
{
    struct Case {
        const char* name;
        double scale;
        bool withLines;
        QPointF press;
        QPointF release;
        Kind kind;
        QPointF point; // click, flow: the release in pixels
        Box box;       // box
        const char* anchor = nullptr;
    };
    const QSizeF view(800, 600);
    const std::initializer_list<Case> cases{
        {"3 points is a click", 1, false, {50, 50}, {53, 47}, Kind::click, {53, 47}, {}},
        {"4 points across is a drag", 1, false, {50, 50}, {54, 50}, Kind::box, {}, {50, 50, 4, 0}},
        {"4 points down is a drag", 1, false, {50, 50}, {50, 54}, Kind::box, {}, {50, 50, 0, 4}},
        {"upward drag is the same box", 1, false, {80, 90}, {20, 30}, Kind::box, {}, {20, 30, 60, 60}},
        {"a drag off the screen is clamped", 1, false, {10, 10}, {-50, 2000}, Kind::box, {}, {0, 10, 10, 590}},
        {"scale 2 doubles the box", 2, false, {100, 100}, {200, 150}, Kind::box, {}, {200, 200, 200, 100}},
        {"scale 2 click in pixels", 2, false, {10, 20}, {11, 21}, Kind::click, {22, 42}, {}},
        {"a drag from a word flows", 1, true, {104, 104}, {180, 118}, Kind::flow, {180, 118}, {}, "The"},
        {"a drag from empty space is a box over text", 1, true, {90, 90}, {180, 130}, Kind::box, {}, {90, 90, 90, 40}},
        {"without lines a drag from a word is a box",
         1,
         false,
         {104, 104},
         {180, 118},
         Kind::box,
         {},
         {104, 104, 76, 14}},
        {"a click on a word is a click", 1, true, {104, 104}, {105, 105}, Kind::click, {105, 105}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayGestures gestures(view, c.scale);
        if (c.withLines)
            gestures.setLines(twoLines());
        gestures.press(c.press);
        gestures.move((c.press + c.release) / 2);
        gestures.move(c.release);
        const std::optional<ShotGesture> gesture = gestures.release(c.release);
        ASSERT_TRUE(gesture);
        EXPECT_EQ(gesture->kind, c.kind);
        if (c.kind == Kind::box) {
            EXPECT_EQ(gesture->box, c.box);
        } else {
            EXPECT_EQ(gesture->point, c.point);
        }
        if (c.anchor) {
            ASSERT_TRUE(gesture->anchor);
            EXPECT_EQ(gesture->anchor->text(), QString::fromUtf8(c.anchor));
        } else {
            EXPECT_FALSE(gesture->anchor);
        }
    }
}

TEST(OverlayGestures, ReleaseWithoutPressIsNothing)
{
    OverlayGestures gestures({800, 600}, 1);
    gestures.move({10, 10});
    EXPECT_FALSE(gestures.release({40, 40}));
    gestures.press({10, 10});
    ASSERT_TRUE(gestures.release({40, 40}));
    EXPECT_FALSE(gestures.release({40, 40})) << "a press ends in one gesture";
}

TEST(OverlayGestures, HighlightOfDrags)
{
    struct Case {
        const char* name;
        double scale;
        std::function<OcrLines()> lines;
        QPointF press;
        QPointF to;
        std::vector<QRectF> region;
    };
    const std::initializer_list<Case> cases{
        {"a box before recognition is the plain box", 1, nullptr, {10, 10}, {60, 40}, {{10, 10, 50, 30}}},
        // "quick" spans 124..154; the box ends at 140, past its centre 139: the word is taken with a 3 px margin.
        {"a box over half a word past its centre takes it", 1, twoLines, {90, 95}, {140, 112}, {{90, 95, 67, 18}}},
        // The box ends at 138, short of the centre of "quick": only "The" (100..118) is inside.
        {"a box short of a word's centre leaves it", 1, twoLines, {90, 95}, {138, 112}, {{90, 95, 48, 18}}},
        // A flow from "quick" to "over": line 1 from quick to fox (124..178), line 2 from jumps to over
        // (100..160), each 3 points around; the grown rectangles overlap, so no gap is closed.
        {"a flow covers each line from its first to its last word",
         1,
         twoLines,
         {130, 104},
         {150, 118},
         {{121, 97, 60, 16}, {97, 111, 66, 16}}},
        {"a flow at scale 2 is in points", 2, twoLines, {65, 52}, {75, 59}, {{59, 47, 33, 11}, {47, 54, 36, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayGestures gestures({800, 600}, c.scale);
        if (c.lines)
            gestures.setLines(c.lines());
        gestures.press(c.press);
        gestures.move(c.to);
        ASSERT_EQ(gestures.region().size(), c.region.size());
        for (std::size_t i = 0; i < c.region.size(); ++i) {
            const QRectF& got = gestures.region()[i];
            const QRectF& want = c.region[i];
            EXPECT_NEAR(got.x(), want.x(), 1e-9) << i;
            EXPECT_NEAR(got.y(), want.y(), 1e-9) << i;
            EXPECT_NEAR(got.width(), want.width(), 1e-9) << i;
            EXPECT_NEAR(got.height(), want.height(), 1e-9) << i;
        }
    }
}

TEST(OverlayGestures, FlowLinesMeetAcrossAGapNoTallerThanTheLines)
{
    // Lines 20 px apart (gap between the grown rectangles 14 px, no more than their 16 px height) meet in the middle;
    // lines 40 px apart stay apart.
    for (const auto& [spacing, joined] : std::initializer_list<std::pair<double, bool>>{{20, true}, {40, false}}) {
        SCOPED_TRACE(spacing);
        OverlayGestures gestures({800, 600}, 1);
        gestures.setLines({test::textLine(QStringLiteral("one two"), 100, 100),
                           test::textLine(QStringLiteral("three four"), 100, 110 + spacing)});
        gestures.press({102, 105});
        gestures.move({120, 115 + spacing});
        ASSERT_EQ(gestures.region().size(), 2u);
        const QRectF first = gestures.region()[0];
        const QRectF second = gestures.region()[1];
        if (joined) {
            EXPECT_DOUBLE_EQ(first.bottom(), second.top());
            EXPECT_DOUBLE_EQ(first.bottom(), (113 + 107 + spacing) / 2);
        } else {
            EXPECT_LT(first.bottom(), second.top());
        }
    }
}

TEST(OverlayGestures, RecognitionDuringABoxDragSnapsTheHighlight)
{
    OverlayGestures gestures({800, 600}, 1);
    gestures.press({90, 95});
    gestures.move({140, 112});
    ASSERT_EQ(gestures.region().size(), 1u);
    EXPECT_EQ(gestures.region()[0], QRectF(90, 95, 50, 17));
    gestures.setLines(twoLines());
    ASSERT_EQ(gestures.region().size(), 1u);
    EXPECT_EQ(gestures.region()[0], QRectF(90, 95, 67, 18)) << "snapped to \"quick\" without a move";
    EXPECT_TRUE(gestures.overWord({104, 104}));
    EXPECT_FALSE(gestures.overWord({400, 400}));
}

} // namespace
} // namespace vantrop
