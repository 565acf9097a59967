/*
 * Pins down how rectangles and points map to recognised words. A rectangle grows over the words
 * whose centres it holds, a point hits a word within a tolerance, and a drag from an anchor word
 * to a point yields a run of words in reading order. The lines are laid out by hand at round
 * coordinates, so the expected boxes and words follow from simple arithmetic. Anchors are matched
 * as objects, not by text, so they have to come from the very lines passed in.
 */
#include "capture/ocr/OcrLayout.h"

#include "support/OcrTestLines.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace vantrop {
namespace {

using test::lineOf;
using test::textLine;
using test::word;
using namespace Qt::StringLiterals;

QStringList texts(const std::vector<OcrWordPtr>& words)
{
    QStringList out;
    for (const OcrWordPtr& w : words) {
        out << w->text();
    }
    return out;
}

// Two columns of two lines each. Left: "alpha beta" over "gamma delta" at x 0; right: "one two" over "three four"
// at x 200. Words are 10 high, 6 px a unit, 6 px apart, lines 14 apart.
struct TwoColumns : ::testing::Test {
    OcrLines lines{textLine(u"alpha beta"_s, 0, 0), textLine(u"gamma delta"_s, 0, 14), textLine(u"one two"_s, 200, 0),
                   textLine(u"three four"_s, 200, 14)};
    // Returns the object held in `lines`, not a copy, since wordsBetween looks for its anchor by
    // identity. An unknown name throws, so a misspelt case ends the test instead of measuring from
    // a wrong anchor.
    const OcrWord& wordNamed(const QString& text) const
    {
        for (const OcrLinePtr& line : lines) {
            for (const OcrWordPtr& w : line->words()) {
                if (w->text() == text) {
                    return *w;
                }
            }
        }
        throw std::logic_error("no such word");
    }
};

TEST(OcrHitTest, EmptyLines)
{
    const Box rect{1, 2, 3, 4};
    // With no word to grow over, the rectangle comes back as it was: the padding of 3 is not
    // added.
    EXPECT_EQ(OcrLayout::snapRect({}, rect, 3), rect);
    EXPECT_EQ(OcrLayout::wordAt({}, {1, 2}), nullptr);
    const OcrWordPtr stray = word(u"x"_s, 0, 0, 5, 5);
    EXPECT_TRUE(OcrLayout::wordsBetween({}, *stray, {1, 2}).empty());
}

TEST(OcrHitTest, SnapRectGrowsOverWordsWhoseCentreItHolds)
{
    // The centres are (20, 15) and (50, 15). The rectangle 18..22 by 14..16 holds the first, so
    // the word's box 10..30 by 10..20 is padded to 7..33 by 7..23. Where the input reaches past
    // the padded words, as from y 0 to 100, the result is the union of both.
    const OcrLines lines{lineOf({word(u"a"_s, 10, 10, 20, 10), word(u"b"_s, 40, 10, 20, 10)})};
    struct Case {
        const char* name;
        Box rect;
        Box snapped;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"no centre inside", {0, 0, 15, 40}, {0, 0, 15, 40}},
             {"one centre, the word and padding", {18, 14, 4, 2}, {7, 7, 26, 16}},
             {"centres on the edges count", {20, 15, 30, 0}, {7, 7, 56, 16}},
             {"two centres", {15, 12, 40, 5}, {7, 7, 56, 16}},
             {"the rectangle reaches beyond the words", {15, 0, 40, 100}, {7, 0, 56, 100}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OcrLayout::snapRect(lines, c.rect, 3), c.snapped);
    }
}

TEST(OcrHitTest, WordAtWithTolerance)
{
    // Words 20 high: the tolerance is 3. "b" and "c" are 4 apart, so a point between them is near both.
    const OcrLines lines{
        lineOf({word(u"a"_s, 0, 0, 30, 20), word(u"b"_s, 40, 0, 30, 20), word(u"c"_s, 74, 0, 30, 20)})};
    struct Case {
        const char* name;
        QPointF point;
        const char* expected; // null: none
    };
    // At x 73 the distances are 3 to "b" and 1 to "c"; at x 72 both are 2. At x 33 the distance to
    // "a" is exactly 3 and still counts, while x 35 is 5 from both neighbours.
    for (const Case& c : std::initializer_list<Case>{
             {"inside", {10, 10}, "a"},
             {"on the edge", {30, 20}, "a"},
             {"just outside, within tolerance", {33, 10}, "a"},
             {"beyond tolerance", {35, 10}, nullptr},
             {"above within tolerance", {50, -3}, "b"},
             {"between two words, nearer wins", {73, 10}, "c"},
             {"between two words at equal distance, the earlier wins", {72, 10}, "b"},
             {"far away", {500, 500}, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        const OcrWordPtr hit = OcrLayout::wordAt(lines, c.point);
        if (c.expected == nullptr) {
            EXPECT_EQ(hit, nullptr);
        } else {
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->text(), QString::fromLatin1(c.expected));
        }
    }
}

TEST(OcrHitTest, WordAtToleranceIsAtLeastTwo)
{
    // The box 10..14 grows by 2 to 8..16 on both axes. Its corner (16, 16) is about 2.8 from the
    // word in a straight line, so the hit shows that the tolerance applies per axis.
    const OcrLines lines{lineOf({word(u"tiny"_s, 10, 10, 4, 4)})};
    EXPECT_NE(OcrLayout::wordAt(lines, {15.9, 12}), nullptr);
    EXPECT_NE(OcrLayout::wordAt(lines, {16, 16}), nullptr); // corner: inside the expanded box
    EXPECT_EQ(OcrLayout::wordAt(lines, {16.1, 12}), nullptr);
}

TEST_F(TwoColumns, WordsBetween)
{
    struct Case {
        const char* name;
        QString anchor;
        QPointF point;
        QStringList expected;
    };
    // The whole left column precedes the right one, so a drag from "beta" to "three" takes in
    // "gamma" and "delta" on the way. The result keeps reading order even when the point lies
    // before the anchor. In the last case x 33 is midway in the gap 30..36, and "beta" is not
    // taken.
    for (const Case& c : std::initializer_list<Case>{
             {"point on the anchor", u"beta"_s, {40, 5}, {"beta"}},
             {"point on an earlier word", u"delta"_s, {10, 5}, {"alpha", "beta", "gamma", "delta"}},
             {"point on a word of another column",
              u"beta"_s,
              {210, 19},
              {"beta", "gamma", "delta", "one", "two", "three"}},
             {"below the column's last line, right of its words", u"beta"_s, {150, 60}, {"beta", "gamma", "delta"}},
             {"empty space left of a line starts before its first word", u"delta"_s, {-40, 19}, {"gamma", "delta"}},
             {"beside another column: only the anchor's column is measured", u"alpha"_s, {400, 1}, {"alpha", "beta"}},
             {"between two words of the anchor's line", u"alpha"_s, {33, 5}, {"alpha"}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(OcrLayout::wordsBetween(lines, wordNamed(c.anchor), c.point)), c.expected);
    }
}

TEST_F(TwoColumns, WordsBetweenFindsTheAnchorByIdentity)
{
    const OcrWordPtr lookalike = word(u"beta"_s, 36, 0, 24, 10); // same text and box, another object
    EXPECT_TRUE(OcrLayout::wordsBetween(lines, *lookalike, {10, 5}).empty());
}

} // namespace
} // namespace vantrop
