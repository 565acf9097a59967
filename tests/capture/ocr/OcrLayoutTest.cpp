/*
 * Checks how recognised lines become text in reading order: lines are split at wide gaps, the page
 * is cut into columns and blocks, and the lines of a column are grouped into paragraphs. Tables of
 * small pages fix the thresholds by values on and just past each limit. A second, plainly
 * recursive implementation of the cut and the grouping then serves as the reference for random
 * pages. Further tests cover a very deep cut on a small stack and boxes without a finite size.
 */
#include "capture/ocr/OcrLayout.h"

#include "support/OcrTestLines.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace vantrop {
namespace {

using test::lineOf;
using test::textLine;
using test::word;
using namespace Qt::StringLiterals;

// A line of one-unit-wide words 10 high at the given left edges.
OcrLinePtr wordsAt(std::vector<std::pair<double, double>> leftAndWidth, double y = 0)
{
    std::vector<OcrWordPtr> words;
    // Words are named 1, 2, 3 from the left, so the text of a split line shows which words went
    // into it.
    int n = 0;
    for (const auto& [x, width] : leftAndWidth) {
        words.push_back(word(QString::number(++n), x, y, width, 10));
    }
    return lineOf(std::move(words));
}

// The paragraphs as lists of line texts, with their column ids.
struct Read {
    // The two vectors run in parallel: columns[i] is the column of paragraphs[i], so an id repeats
    // for each further paragraph of its column.
    std::vector<QStringList> paragraphs;
    std::vector<int> columns;
};

Read read(const OcrLines& lines)
{
    Read r;
    for (const OcrLayout::ColumnParagraph& p : OcrLayout::columnParagraphs(lines)) {
        r.paragraphs.push_back(test::lineTexts(p.paragraph.lines));
        r.columns.push_back(p.columnId);
    }
    return r;
}

TEST(OcrLayout, SplitLinesAtWideGaps)
{
    // Words of height 10: the split threshold is a gap above 25.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> words;
        QStringList expected;
    };
    // A gap must pass two tests to split: it is above 25, and where there are other gaps, above
    // four times their median. Words at 0 and 36 leave a gap of 26, which splits. Five words 40
    // apart leave four gaps of 30, each above 25 but far below 4 * 30, so the line stays whole. In
    // the even count, the upper middle 10 gives a limit of 40; the lower middle 2 would give 8 and
    // split at 30.
    for (const Case& c : std::initializer_list<Case>{
             {"two words, wide gap", {{0, 10}, {36, 10}}, {"1", "2"}},
             {"a gap equal to the threshold stays", {{0, 10}, {35, 10}}, {"1 2"}},
             {"three words, one wide gap", {{0, 10}, {14, 10}, {50, 10}}, {"1 2", "3"}},
             {"five words, equal wide gaps", {{0, 10}, {40, 10}, {80, 10}, {120, 10}, {160, 10}}, {"1 2 3 4 5"}},
             {"five words, one gap over four medians",
              {{0, 10}, {14, 10}, {28, 10}, {42, 10}, {88, 10}},
              {"1 2 3 4", "5"}},
             // Gaps 8, 8, 8 and 32.5 or 32: just over four times the others' median, and exactly four times.
             {"a gap just over four medians splits",
              {{0, 10}, {18, 10}, {36, 10}, {54, 10}, {96.5, 10}},
              {"1 2 3 4", "5"}},
             {"a gap of exactly four medians stays", {{0, 10}, {18, 10}, {36, 10}, {54, 10}, {96, 10}}, {"1 2 3 4 5"}},
             // Gaps 1, 2, 10, 10, 30: the others' median is the upper middle value (10), so 30 stays.
             {"median of an even count is the upper middle",
              {{0, 10}, {11, 10}, {23, 10}, {43, 10}, {63, 10}, {103, 10}},
              {"1 2 3 4 5 6"}},
             {"two wide gaps split twice",
              {{0, 10}, {14, 10}, {60, 10}, {74, 10}, {120, 10}, {134, 10}},
              {"1 2", "3 4", "5 6"}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::lineTexts(OcrLayout::splitLines({wordsAt(c.words)})), c.expected);
    }
}

TEST(OcrLayout, SplitLinesKeepsObjects)
{
    const OcrLinePtr single = wordsAt({{0, 10}});
    const OcrLinePtr plain = textLine(u"no wide gap"_s, 0, 20);
    const OcrLinePtr wide = wordsAt({{0, 10}, {14, 10}, {100, 10}}, 40);
    // Lines that need no split must come back as the same objects. The gaps in `wide` are 4 and
    // 76, so it becomes two new lines, which still share the original words. That sharing matters
    // because a selection finds its anchor word by identity.
    const OcrLines out = OcrLayout::splitLines({single, plain, wide});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], single);
    EXPECT_EQ(out[1], plain);
    EXPECT_EQ(out[2]->words()[0], wide->words()[0]);
    EXPECT_EQ(out[2]->words()[1], wide->words()[1]);
    EXPECT_EQ(out[3]->words()[0], wide->words()[2]);
    EXPECT_EQ(out[3]->box(), wide->words()[2]->box());
}

TEST(OcrLayout, ReadingOrder)
{
    struct Case {
        const char* name;
        OcrLines lines;
        std::vector<QStringList> paragraphs;
        std::vector<int> columns;
    };
    // Lines 10 high, 14 apart, each "X0 text of line" 90 wide (6 px a unit and a space): the band between columns
    // at 0 and 150 is 60 wide, at 0 and 95 only 5; the median line height is 10.
    const auto column = [](const char* tag, double x, double y, int count) {
        OcrLines lines;
        for (int i = 0; i < count; ++i) {
            lines.push_back(
                textLine(QString::fromLatin1(tag) + QString::number(i) + u" text of line"_s, x, y + 14 * i));
        }
        return lines;
    };
    const auto join = [](std::initializer_list<OcrLines> parts) {
        OcrLines all;
        for (const OcrLines& p : parts) {
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    };
    // Ids count up in the order the column cuts are made. An uncut page has id 0, each side of a
    // column cut takes a new id, and a cut between top and bottom keeps the id. For A, B and C the
    // first cut gives A id 1 and the rest id 2; cutting the rest gives B id 3 and C id 4, so 2
    // never shows up. The close heading ends at 10 with the next line at 18: that gap of 8 already
    // separates blocks, yet the paragraph joins across it because both blocks share a column.
    for (const Case& c : std::initializer_list<Case>{
             {"nothing", {}, {}, {}},
             {"one line", {textLine(u"alone"_s, 5, 5)}, {{"alone"}}, {0}},
             {"two columns, wide band: left column first",
              join({column("R", 150, 0, 2), column("L", 0, 0, 2)}),
              {{"L0 text of line", "L1 text of line"}, {"R0 text of line", "R1 text of line"}},
              {1, 2}},
             {"two columns, narrow band: one block, paragraphs by continuation",
              join({column("R", 95, 0, 2), column("L", 0, 0, 2)}),
              {{"L0 text of line", "L1 text of line"}, {"R0 text of line", "R1 text of line"}},
              {0, 0}},
             {"heading over two columns is its own block",
              join({column("L", 0, 30, 2),
                    column("R", 150, 30, 2),
                    {textLine(u"A much longer heading over both columns"_s, 0, 0)}}),
              {{"A much longer heading over both columns"},
               {"L0 text of line", "L1 text of line"},
               {"R0 text of line", "R1 text of line"}},
              {0, 1, 2}},
             {"heading close above a column joins its paragraph",
              join({column("L", 0, 18, 2), column("R", 150, 0, 3), {textLine(u"Heading"_s, 0, 0)}}),
              {{"Heading", "L0 text of line", "L1 text of line"},
               {"R0 text of line", "R1 text of line", "R2 text of line"}},
              {1, 2}},
             {"heading far above a column is its own paragraph in the same column",
              join({column("L", 0, 25, 2), column("R", 150, 0, 3), {textLine(u"Heading"_s, 0, 0)}}),
              {{"Heading"},
               {"L0 text of line", "L1 text of line"},
               {"R0 text of line", "R1 text of line", "R2 text of line"}},
              {1, 1, 2}},
             {"equal bands: the leftmost is cut first",
              join({column("C", 300, 0, 1), column("B", 150, 0, 1), column("A", 0, 0, 1)}),
              {{"A0 text of line"}, {"B0 text of line"}, {"C0 text of line"}},
              {1, 3, 4}},
             {"lines without words are dropped", {lineOf({}), textLine(u"kept"_s, 0, 0)}, {{"kept"}}, {0}},
         }) {
        SCOPED_TRACE(c.name);
        const Read r = read(c.lines);
        EXPECT_EQ(r.paragraphs, c.paragraphs);
        EXPECT_EQ(r.columns, c.columns);
    }
}

TEST(OcrLayout, ParagraphContinuation)
{
    struct Case {
        const char* name;
        OcrLines lines;
        std::vector<QStringList> paragraphs;
    };
    // Lines 10 high: a line continues the one above when it is lower by at most 18, overlaps it and starts within
    // max(6, 2 average unit widths) of it; a paragraph's second line may start up to 40 further left.
    for (const Case& c : std::initializer_list<Case>{
             {"aligned lines", {textLine(u"one two"_s, 0, 0), textLine(u"three"_s, 3, 14)}, {{"one two", "three"}}},
             {"indented first line",
              {textLine(u"first line"_s, 40, 0), textLine(u"second line"_s, 0, 14), textLine(u"third line"_s, 2, 28)},
              {{"first line", "second line", "third line"}}},
             {"a third line must align with the second",
              {textLine(u"first line"_s, 40, 0), textLine(u"second line"_s, 0, 14), textLine(u"third line"_s, 40, 28)},
              {{"first line", "second line"}, {"third line"}}},
             {"indent beyond four heights",
              {textLine(u"first line"_s, 41, 0), textLine(u"second line"_s, 0, 14)},
              {{"first line"}, {"second line"}}},
             {"too far below", {textLine(u"one two"_s, 0, 0), textLine(u"three"_s, 0, 18.5)}, {{"one two"}, {"three"}}},
             {"just within 1.8 heights",
              {textLine(u"one two"_s, 0, 0), textLine(u"three"_s, 0, 18)},
              {{"one two", "three"}}},
             {"no horizontal overlap",
              // The band between them (2) is too narrow for a column cut.
              {textLine(u"left"_s, 0, 0), textLine(u"right"_s, 26, 6)},
              {{"left"}, {"right"}}},
             {"a later line joins the first paragraph it continues",
              {textLine(u"aaa bbb"_s, 0, 0), textLine(u"ccc ddd"_s, 60, 2), textLine(u"eee fff"_s, 0, 14),
               textLine(u"ggg hhh"_s, 60, 16)},
              {{"aaa bbb", "eee fff"}, {"ccc ddd", "ggg hhh"}}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.lines).paragraphs, c.paragraphs);
    }
}

TEST(OcrLayout, DeepCutRunsOnASmallStack)
{
    // A staircase of tiny lines: every cut peels off one line, so the cut is as deep as there are lines. Run on a
    // 128 KiB stack, which a cut recursing once per line would overflow.
    OcrLines lines;
    // The boxes are 1 by 1 and 3 apart, so every band is 2 wide, above the limit of 1.2 heights.
    // With equal bands the leftmost is cut first, which removes a single line each time. Spread
    // over 1500 levels, 128 KiB leaves about 87 bytes a level.
    const int count = 1500;
    for (int i = 0; i < count; ++i) {
        lines.push_back(lineOf({word(u"x"_s, 3.0 * i, 3.0 * i, 1, 1)}));
    }
    std::vector<OcrLayout::Paragraph> paragraphs;
    // The lambda writes to `paragraphs` by reference, so the vector may be read only after wait()
    // has returned. The stack size has to be set before start(), as it has no effect on a running
    // thread.
    std::unique_ptr<QThread> thread(QThread::create([&] { paragraphs = OcrLayout::paragraphs(lines); }));
    thread->setStackSize(128 * 1024);
    thread->start();
    ASSERT_TRUE(thread->wait());
    ASSERT_EQ(paragraphs.size(), std::size_t(count));
    // Comparing the line objects works because a line of one word passes through the split
    // unchanged.
    EXPECT_EQ(paragraphs.front().lines.front(), lines.front());
    EXPECT_EQ(paragraphs.back().lines.front(), lines.back());
}

// ---- the reading order written as plainly as possible, to hold the layout's structures to ----

struct PlainBlock {
    OcrLines lines;
    int columnId;
};

// Finds the widest stretch that no interval covers, or nothing if there is none. Intervals are
// visited by start while `reach` holds the furthest end so far, so a long early interval hides the
// gaps beneath it: 0..234 leaves no gap before 150, even if another interval ends at 90.
std::optional<std::pair<double, double>> plainWidestGap(std::vector<std::pair<double, double>> intervals)
{
    if (intervals.size() < 2) {
        return std::nullopt;
    }
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::optional<std::pair<double, double>> widest;
    double reach = intervals.front().second;
    for (std::size_t i = 1; i < intervals.size(); ++i) {
        // Both comparisons are strict. Touching intervals leave no gap, and of equally wide gaps
        // the first stays: for 0..90, 150..240 and 300..390 the result is 90..150. The order of
        // column ids depends on this.
        if (reach < intervals[i].first && (!widest || intervals[i].first - reach > widest->second - widest->first)) {
            widest = std::pair{reach, intervals[i].first};
        }
        reach = std::max(reach, intervals[i].second);
    }
    return widest;
}

// Cuts a page recursively and appends its blocks in reading order. A column cut is tried before a
// cut between top and bottom, and a set with neither becomes a block. `lines` is taken by value
// because the leaf sorts it in place. `counter` is shared by the whole recursion, so ids are given
// out on entry: a left side and all columns inside it are numbered before the right side.
void plainCut(OcrLines lines, bool takesNewColumnId, int columnId, int& counter, std::vector<PlainBlock>& blocks)
{
    if (takesNewColumnId) {
        columnId = ++counter;
    }
    const auto leaf = [&] {
        // Top to bottom, then left to right for equal tops. The sort is stable, so lines with the
        // same corner keep their input order.
        std::stable_sort(lines.begin(), lines.end(), [](const OcrLinePtr& a, const OcrLinePtr& b) {
            return a->box().y != b->box().y ? a->box().y < b->box().y : a->box().x < b->box().x;
        });
        blocks.push_back({lines, columnId});
    };
    if (lines.size() < 2) {
        return leaf();
    }
    std::vector<double> heights;
    std::vector<std::pair<double, double>> across, down;
    for (const OcrLinePtr& line : lines) {
        heights.push_back(line->height());
        across.push_back({line->box().x, line->box().maxX()});
        down.push_back({line->box().y, line->box().maxY()});
    }
    std::sort(heights.begin(), heights.end());
    // The upper middle value for an even count. If it is 0, both limits below are 0 and any gap at
    // all leads to a cut.
    const double median = heights[heights.size() / 2];
    if (const auto gap = plainWidestGap(across); gap && gap->second - gap->first >= 1.2 * median) {
        OcrLines left, right;
        // Neither side can be empty, since some line ends at the gap's start and another begins at
        // its end. That is what makes the recursion finish.
        for (const OcrLinePtr& line : lines) {
            (line->box().maxX() <= gap->first ? left : right).push_back(line);
        }
        // The 0 is a placeholder: with `true` the callee replaces it by a fresh id.
        plainCut(left, true, 0, counter, blocks);
        plainCut(right, true, 0, counter, blocks);
        return;
    }
    if (const auto gap = plainWidestGap(down); gap && gap->second - gap->first >= 0.8 * median) {
        OcrLines top, bottom;
        for (const OcrLinePtr& line : lines) {
            (line->box().maxY() <= gap->first ? top : bottom).push_back(line);
        }
        plainCut(top, false, columnId, counter, blocks);
        plainCut(bottom, false, columnId, counter, blocks);
        return;
    }
    leaf();
}

// Tells whether `candidate` may follow `previous` in a paragraph. `previousIsOnly` says that
// `previous` is the paragraph's only line so far, which permits the outdent after an indented
// first line.
bool plainContinues(const OcrLine& previous, const OcrLine& candidate, bool previousIsOnly)
{
    const double h = std::max(previous.height(), candidate.height());
    const double dy = candidate.box().y - previous.box().y;
    // Written as !(h > 0) so that a NaN height is rejected along with zero. A dy of 0 fails too,
    // which keeps neighbours on the same row from joining each other.
    if (!(h > 0) || dy <= 0 || dy > 1.8 * h) {
        return false;
    }
    const double overlap =
        std::min(previous.box().maxX(), candidate.box().maxX()) - std::max(previous.box().x, candidate.box().x);
    if (!(overlap > 0)) {
        return false;
    }
    qsizetype characters = 0;
    for (const OcrWordPtr& w : previous.words()) {
        // Spaces between words are not counted, though they are part of the line's width. "one
        // two" is 42 wide with 6 units, so the average is 7 and the allowed shift is 14 rather
        // than 6.
        characters += w->text().size();
    }
    // The lower bound of 1 avoids a division by zero when the words have no text.
    const double averageWidth = previous.box().width / double(std::max<qsizetype>(characters, 1));
    const double dx = candidate.box().x - previous.box().x;
    return std::abs(dx) <= std::max(0.6 * h, 2 * averageWidth) || (previousIsOnly && dx < 0 && -dx <= 4 * h);
}

// The reference counterpart of read(). It takes its lines from OcrLayout::splitLines, so a
// comparison of the two covers the cut and the grouping but not the split.
Read plainRead(const OcrLines& lines)
{
    int counter = 0;
    std::vector<PlainBlock> blocks;
    plainCut(OcrLayout::splitLines(lines), false, 0, counter, blocks);
    Read r;
    for (std::size_t start = 0; start < blocks.size();) {
        OcrLines run;
        std::size_t end = start;
        // Neighbouring blocks of one column are joined before grouping, so a paragraph can span a
        // cut between top and bottom. Only consecutive blocks count: a heading and a footer may
        // both have id 0, but with two columns between them they form separate runs.
        for (; end < blocks.size() && blocks[end].columnId == blocks[start].columnId; ++end) {
            run.insert(run.end(), blocks[end].lines.begin(), blocks[end].lines.end());
        }
        std::vector<OcrLines> groups;
        for (const OcrLinePtr& line : run) {
            // Each line is compared with the last line of each group, and the first group that
            // accepts it wins. With side-by-side text in one block, L0, R0, L1, R1, this sends L1
            // past R0 back to L0.
            const auto joins = std::find_if(groups.begin(), groups.end(), [&](const OcrLines& g) {
                return plainContinues(*g.back(), *line, g.size() == 1);
            });
            if (joins != groups.end()) {
                joins->push_back(line);
            } else {
                groups.push_back({line});
            }
        }
        for (const OcrLines& group : groups) {
            r.paragraphs.push_back(test::lineTexts(group));
            r.columns.push_back(blocks[start].columnId);
        }
        start = end;
    }
    return r;
}

// Random pages on a coarse grid, so that bands of equal width, touching and overlapping boxes, boxes of zero size,
// equal tops and nested columns all occur; the reading order must be the plain recursive one's.
TEST(OcrLayout, ReadingOrderEqualsThePlainCut)
{
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(5);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        OcrLines lines;
        // Most pages have up to 25 lines. Every tenth round goes up to 120 and every fiftieth up
        // to 500, so large pages are covered without slowing down each round.
        const int count = 1 + int(random() % (round % 50 == 0 ? 500 : round % 10 == 0 ? 120 : 25));
        for (int i = 0; i < count; ++i) {
            // Corners are multiples of 4 from 0 to 156. The sizes below are whole numbers too, so
            // sums and differences are exact and ties are real ties.
            const double x = 4.0 * double(random() % 40), y = 4.0 * double(random() % 40);
            const double height = double(random() % 4 == 0 ? random() % 3 : 4 + random() % 16);
            std::vector<OcrWordPtr> words;
            double left = x;
            for (int w = 1 + int(random() % 3); w > 0; --w) {
                const double width = double(random() % 5 == 0 ? 0 : 2 + random() % 30);
                words.push_back(
                    word(QString::number(i) + QLatin1Char('.') + QString::number(w), left, y, width, height));
                left += width + double(random() % 50);
            }
            lines.push_back(lineOf(std::move(words)));
        }
        const Read expected = plainRead(lines);
        const Read got = read(lines);
        ASSERT_EQ(got.paragraphs, expected.paragraphs);
        ASSERT_EQ(got.columns, expected.columns);
    }
}

// One box without a finite size used to make the mean height unknown, so that no word was ever hit.
TEST(OcrLayout, BoxesWithoutAFiniteSizeAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The three boxes have, in turn, an unknown height, an endless width and an unknown left edge.
    for (const Box bad : {Box{50, 0, 10, nan}, Box{50, 0, infinity, 10}, Box{nan, 0, 10, 10}}) {
        SCOPED_TRACE(bad.description().toStdString());
        const OcrWordPtr hello = word(u"hello"_s, 0, 0, 30, 10);
        const OcrWordPtr world = word(u"world"_s, 0, 14, 30, 10);
        const OcrLines lines{lineOf({hello, makeOcrWord(u"bad"_s, bad)}), lineOf({world})};
        // The same rule is checked for both ways in: here straight from the lines, below through a
        // prepared Layout.
        EXPECT_EQ(OcrLayout::wordAt(lines, {10, 5}), hello);
        const OcrLayout::Layout layout(lines);
        EXPECT_EQ(OcrLayout::wordAt(layout, {10, 19}), world);
        EXPECT_EQ(layout.words(), (std::vector<OcrWordPtr>{hello, world}));
        EXPECT_EQ(OcrLayout::wordsBetween(layout, *hello, {10, 19}), (std::vector<OcrWordPtr>{hello, world}));
        // The first line reads "hello" alone, so the bad word is gone from its text as well, and
        // "world", 14 lower, still continues the paragraph.
        EXPECT_EQ(read(lines).paragraphs, (std::vector<QStringList>{{u"hello"_s, u"world"_s}}));
    }
}

} // namespace
} // namespace vantrop
