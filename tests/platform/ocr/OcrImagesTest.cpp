#include "platform/ocr/TextRecognizer.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImage>
#include <QSemaphore>
#include <QThreadPool>

#include <random>

namespace vantrop::platform {
namespace {

// The expected crops are the rectangle grown by 4 pixels on each side, widened to whole pixels and
// clipped to the image. For x 10.5 and width 20 that spans 6.5 to 34.5, hence 6 to 35, which is 29
// wide. The factor is 2 unless the longer side would pass 4096: 2808 doubled is 5616, so 4096 /
// 2808 applies, and the height 208 becomes 303, its fraction dropped.
TEST(RegionCrop, GrowsClipsAndScales)
{
    struct Case {
        const char* name;
        QSize image;
        QRectF rect;
        // Empty when too little of the grown rectangle lies in the image. At x 1922 in a 1920-wide
        // image it starts at 1918, which leaves 2 columns.
        std::optional<QRect> crop;
        double factor;
        QSize scaled;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"small crop enlarged twice", {1920, 1080}, {50, 40, 300, 100}, QRect(46, 36, 308, 108), 2, {616, 216}},
             {"fractions extend to whole pixels",
              {1920, 1080},
              {10.5, 10.25, 20, 20},
              QRect(6, 6, 29, 29),
              2,
              {58, 58}},
             {"long crop reduced to 4096",
              {6000, 1000},
              {0, 0, 6000, 1000},
              QRect(0, 0, 6000, 1000),
              4096.0 / 6000,
              {4096, 682}},
             {"between: enlarged less than twice",
              {4000, 1000},
              {100, 100, 2800, 200},
              QRect(96, 96, 2808, 208),
              4096.0 / 2808,
              {4096, 303}},
             {"1x1 at the corner keeps 5 pixels",
              {1920, 1080},
              {1919, 1079, 1, 1},
              QRect(1915, 1075, 5, 5),
              2,
              {10, 10}},
             {"1x1 just outside: under 4 pixels", {1920, 1080}, {1922, 500, 1, 1}, std::nullopt, 0, {}},
             {"outside the image", {1920, 1080}, {3000, 3000, 50, 50}, std::nullopt, 0, {}},
         }) {
        SCOPED_TRACE(c.name);
        const std::optional<RegionCrop> region = regionCrop(c.image, c.rect);
        // Stops here on a mismatch, so the expected crop below is never read when it is empty.
        ASSERT_EQ(region.has_value(), c.crop.has_value());
        if (region) {
            EXPECT_EQ(region->crop, *c.crop);
            EXPECT_DOUBLE_EQ(region->factor, c.factor);
            EXPECT_EQ(region->scaledSize, c.scaled);
        }
    }
}

// A white greyscale image 200 wide with rows of text-like ink (short strokes, no two pixels above each other alike
// for long) from..to (exclusive) between columns left and right.
struct Inked {
    int from;
    int to;
    int left = 20;
    int right = 180;
};
// All blocks are drawn into one image, and each writes only its own columns, so blocks side by
// side keep each other's ink.
QImage rows(int height, std::initializer_list<Inked> inked)
{
    QImage image(200, height, QImage::Format_Grayscale8);
    image.fill(255);
    for (const Inked& block : inked) {
        for (int y = block.from; y < block.to; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = block.left; x < block.right; ++x) {
                // One pixel in three is black, shifted by one column from row to row. Every row
                // and every column of a block at least 3 pixels in size thus holds ink, yet no two
                // black pixels touch along a row or a column, so text can't pass for a rule or a
                // border.
                row[x] = (x + y) % 3 == 0 ? 0 : 255;
            }
        }
    }
    return image;
}

// Text lines 20 high, 30 apart, from row 5 (gaps 25..34, middle 30, and so on), between columns left and right.
std::vector<Inked> lines(int height, int left = 20, int right = 180, int offset = 0)
{
    std::vector<Inked> out;
    // A line that would not fit whole is left out: height 200 gives six lines, the last in rows
    // 155..174, and height 300 gives ten.
    for (int y = 5 + offset; y + 20 <= height; y += 30) {
        out.push_back({y, y + 20, left, right});
    }
    return out;
}

// Does what rows() does for a list built at run time, which an initializer_list can't hold.
QImage withLines(int height, const std::vector<Inked>& inked)
{
    QImage image = rows(height, {});
    for (const Inked& block : inked) {
        const QImage one = rows(height, {block});
        for (int y = block.from; y < block.to; ++y) {
            // Copies only the block's own columns, so a block drawn earlier beside it is not
            // painted over with white.
            std::copy_n(one.constScanLine(y) + block.left, block.right - block.left, image.scanLine(y) + block.left);
        }
    }
    return image;
}

// Full-height borders at the given columns and a grey panel ground over columns 0..9.
QImage withBorders(QImage image, std::initializer_list<int> columns)
{
    // The image came by value and scanLine() detaches it, so the caller's picture stays as it was.
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        std::fill(row, row + 10, uchar(200));
        // Drawn after the panel ground, so a border within columns 0..9 would still show.
        for (int x : columns) {
            row[x] = 90;
        }
    }
    return image;
}

// Lines `height` rows high, `pitch` apart, from row 4, between columns left and right.
std::vector<Inked> linesOf(int height, int pitch, int imageHeight, int left = 20, int right = 180)
{
    std::vector<Inked> out;
    // The pitch counts from top to top: height 10 and pitch 20 leave gaps of 10 rows.
    for (int y = 4; y + height <= imageHeight; y += pitch) {
        out.push_back({y, y + height, left, right});
    }
    return out;
}

TEST(RegionScale, EnlargesOnlyWhatIsBelowAReadableHeight)
{
    struct Case {
        const char* name;
        QImage image;
        // The largest scale allowed; below 1 it means the crop has to shrink anyway.
        double cap;
        double scale;
    };
    // Large lines over the first two stripes of columns, and in the third a column of small ones, fewer than them.
    QImage wide(400, 200, QImage::Format_Grayscale8);
    wide.fill(255);
    {
        const QImage large = withLines(200, linesOf(30, 40, 200, 10, 190));
        const QImage small = withLines(200, linesOf(10, 60, 200, 20, 120));
        for (int y = 0; y < 200; ++y) {
            std::copy_n(large.constScanLine(y), 200, wide.scanLine(y));
            // The first 56 columns of the large lines fill up 200..255, so the small ones begin
            // exactly at column 256, the third stripe of 128.
            std::copy_n(large.constScanLine(y), 56, wide.scanLine(y) + 200);
            std::copy_n(small.constScanLine(y), 128, wide.scanLine(y) + 256);
        }
    }
    for (const Case& c : std::initializer_list<Case>{
             {"small lines: enlarged as far as allowed", withLines(200, linesOf(10, 20, 200)), 2, 2},
             {"lines of a readable height: as they are", withLines(200, linesOf(30, 40, 200)), 2, 1},
             {"between: up to the readable height", withLines(200, linesOf(16, 24, 200)), 2, 22.0 / 16},
             {"small lines beside more large ones decide", wide, 2, 2},
             {"nothing to measure: as far as allowed", rows(200, {}), 2, 2},
             {"a crop reduced stays reduced", withLines(200, linesOf(10, 20, 200)), 0.5, 0.5},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(regionScale(c.image, c.cap), c.scale);
    }
}

// Rows from..to (exclusive) filled with one shade across the whole width.
QImage shaded(QImage image, int from, int to, uchar shade)
{
    // Overwrites whole rows, ink included, so text on a shaded bar has to be drawn after this
    // call.
    for (int y = from; y < to; ++y) {
        std::fill_n(image.scanLine(y), image.width(), shade);
    }
    return image;
}

// Between two neighbouring lines on one ground a single cut is expected, in the middle of their
// gap. Where the ground changes, the cut moves to the edge so that no band holds two grounds:
// between the line ending at row 40 and the one starting at 70 it is row 60, where the bar begins,
// and not the middle of either plain stretch.
TEST(LineCuts, EachLineApartAndNoBandAcrossTwoGrounds)
{
    // A list's row selected: a bar of grey 120 over rows 60..100 holding a line 70..90, between white rows with
    // lines 20..40 and 120..140; light text on the bar as dark text elsewhere is enough for the rows' judgement.
    QImage bar = shaded(withLines(160, {{20, 40}, {120, 140}}), 60, 100, 120);
    for (int y = 70; y < 90; ++y) {
        uchar* row = bar.scanLine(y);
        for (int x = 20; x < 180; ++x) {
            row[x] = (x + y) % 3 == 0 ? 250 : 120;
        }
    }
    // The same bar with its edges smoothed over two rows each, as an enlarged crop has them.
    QImage smoothed = shaded(shaded(bar, 58, 60, 220), 60, 62, 170);
    // The shades now step 255, 220, 170, 120 down into the bar and back up again. Cuts are
    // expected on both sides of each blend, at 58 and 62 and at 98 and 102, so the blended rows
    // form bands of their own.
    smoothed = shaded(shaded(smoothed, 98, 100, 170), 100, 102, 220);
    struct Case {
        const char* name;
        QImage image;
        std::vector<int> rows; // every cut is clean
    };
    // In the rule case the gap is rows 30..59 and its middle, 45, is the rule itself, so the cut
    // moves up to 44. In the thin-run case rows 40 and 41 stay with the line below them: one cut
    // at 35 and none after the run.
    for (const Case& c : std::initializer_list<Case>{
             {"lines 30 apart: a cut in the middle of each gap", withLines(200, lines(200)), {30, 60, 90, 120, 150}},
             {"borders and a panel ground do not hide the gaps",
              withBorders(withLines(200, lines(200)), {15, 100, 195}),
              {30, 60, 90, 120, 150}},
             {"a bar across the rows: at both of its edges", bar, {60, 100}},
             {"a smoothed bar: before and after each smoothed edge", smoothed, {58, 62, 98, 102}},
             {"a rule across the gap's middle: the cut beside it, on the ground",
              shaded(withLines(100, {{10, 30}, {60, 80}}), 45, 46, 150),
              {44}},
             {"a border's thin run of ink is no line of its own", rows(100, {{10, 30}, {40, 42}, {60, 80}}), {35}},
             {"one line: no cut", rows(100, {{40, 60}}), {}},
             {"a gap of one row: no cut", rows(100, {{10, 40}, {41, 70}}), {}},
             {"nothing: no cut", rows(100, {}), {}},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<BandCut> expected;
        for (int row : c.rows) {
            // Sets only the row and leaves the other fields at their defaults, which is what a
            // clean cut with nothing read beyond it looks like.
            expected.push_back({.row = row});
        }
        EXPECT_EQ(lineCuts(c.image), expected);
    }
}

TEST(BandCuts, CleanThroughEmptyRowsElseOverlapping)
{
    QImage noisy(200, 300, QImage::Format_Grayscale8);
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int y = 0; y < noisy.height(); ++y) {
        for (int x = 0; x < noisy.width(); ++x) {
            noisy.scanLine(y)[x] = uchar(random() % 256);
        }
    }
    // A side panel (columns 20..90) whose lines sit 15 rows lower than the main one's (110..180): no row is empty.
    std::vector<Inked> panels = lines(300, 20, 90, 15);
    for (const Inked& line : lines(300, 110, 180)) {
        panels.push_back(line);
    }

    struct Case {
        const char* name;
        QImage image;
        int bands;
        std::vector<BandCut> clean; // the cuts through empty rows; every other cut overlaps
        // Counts all cuts, overlapping ones too. Their exact rows are not compared, only their
        // number, their overlap and the height of the bands between them.
        std::size_t cuts;
    };
    // Four bands of 300 rows put the even cuts at 75, 150 and 225. The first and last fall inside
    // a line, with gap middles 15 rows away on both sides, and the lower one is expected: 90 and
    // 240. With two bands the even cut is 150, but the gap 175..204 is wider than its lines and
    // its middle, 190, is preferred.
    for (const Case& c : std::initializer_list<Case>{
             // Each band reads the neighbouring line whole, to the empty row past it: 26 rows either way.
             {"lines 30 apart: cuts in the middle of gaps",
              withLines(300, lines(300)),
              4,
              {{90, 0, 26, 26}, {150, 0, 26, 26}, {240, 0, 26, 26}},
              3},
             {"full-height borders and a panel ground do not hide the gaps",
              withBorders(withLines(300, lines(300)), {15, 100, 195}),
              4,
              {{90, 0, 26, 26}, {150, 0, 26, 26}, {240, 0, 26, 26}},
              3},
             {"a tall block above the cut, a line below it: only the line is read beyond the cut",
              rows(300, {{0, 140}, {160, 180}, {200, 300}}),
              2,
              {{150, 0, 0, 31}},
              1},
             {"a gap as high as its lines, a little further than a narrow one: taken, nothing read beyond it",
              rows(300, {{5, 25}, {35, 55}, {65, 85}, {95, 115}, {125, 145}, {155, 175}, {205, 225}, {235, 255}}),
              2,
              {{190}},
              1},
             {"a wide gap further than a quarter band: the narrow gap at the even cut, read across",
              rows(300, {{5, 25}, {35, 55}, {65, 85}, {95, 115}, {125, 145}, {155, 175}, {185, 190}, {230, 250}}),
              2,
              {{150, 0, 26, 26}},
              1},
             {"lines 40 high: higher than a band reads beyond a clean cut",
              rows(300, {{10, 50}, {60, 100}, {110, 150}, {160, 200}, {210, 250}, {260, 300}}),
              2,
              {{155}},
              1},
             {"two tall blocks, two bands: the one gap, no line beyond it low enough to read whole",
              rows(300, {{0, 140}, {160, 300}}),
              2,
              {{150}},
              1},
             {"two tall blocks, six bands: the gap, and overlapping cuts inside the blocks",
              rows(300, {{0, 140}, {160, 300}}),
              6,
              {{150}},
              5},
             {"no empty row: overlapping cuts", noisy, 4, {}, 3},
             {"panels whose lines do not line up: overlapping cuts", withLines(300, panels), 4, {}, 3},
             {"too low to cut", rows(60, {}), 4, {}, 0},
             {"one band asked", rows(300, {}), 1, {}, 0},
         }) {
        SCOPED_TRACE(c.name);
        const std::vector<BandCut> cuts = bandCuts(c.image, c.bands);
        EXPECT_EQ(cuts.size(), c.cuts);
        std::vector<BandCut> clean;
        // Starts at the top edge so that the first band is measured like the others.
        int previous = 0;
        for (const BandCut& cut : cuts) {
            EXPECT_TRUE(cut.overlap == 0 || cut.overlap == bandOverlap) << cut.row;
            // A band is never lower than 32 rows. This is also why the image of 60 rows gets no
            // cut: two such bands would need 64.
            EXPECT_GE(cut.row - previous, 32);
            previous = cut.row;
            if (cut.overlap == 0) {
                clean.push_back(cut);
            }
        }
        // The last band runs from the final cut to the bottom edge and has to keep the same
        // minimum.
        EXPECT_GE(c.image.height() - previous, 32);
        EXPECT_EQ(clean, c.clean);
    }
}

// Asks about two rows at once and gets one answer for each, in the same order. A row counts when
// the empty run around it is at least as high as the lines next to it.
TEST(WideGapsAt, EmptyRowsAsHighAsTheLinesBesideThem)
{
    // Left column: lines 20 high, 10 apart. Right column: the same, but for a gap of 30 rows (115..144).
    std::vector<Inked> inked = lines(300, 20, 90);
    for (const Inked& line : lines(300, 110, 180)) {
        // Leaving out the line at 125 joins the gaps above and below it: 10 + 20 + 10 would be 40
        // rows counted wrongly, since only 115..124, the missing 125..144 remain empty up to the
        // line at 145 after its own gap.
        if (line.from != 125) {
            inked.push_back(line);
        }
    }
    const QImage image = withLines(300, inked);
    // Columns 100..199 hold the right column alone, so the left one's lines no longer fill the
    // gap.
    const QImage right = image.copy(100, 0, 100, 300);
    struct Case {
        const char* name;
        QImage image;
        int first;
        int second;
        std::pair<bool, bool> wide;
    };
    // Row 130 lies in the run left by the missing line, row 30 in the ordinary gap 25..34, which
    // is only half a line high. In the full image, the left column's line at 125..144 breaks the
    // wide run, so rows 120 and 150 sit in narrow gaps.
    for (const Case& c : std::initializer_list<Case>{
             {"the right column alone: its wide gap, a narrow one", right, 130, 30, {true, false}},
             {"both columns: the left one's lines cross the right one's gap", image, 120, 150, {false, false}},
             {"rows with text, rows outside the image", right, 10, -1, {false, false}},
             {"a blank image: one run higher than any line", rows(300, {}), 150, 299, {true, true}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wideGapsAt(c.image, c.first, c.second), c.wide);
    }
}

// A gap of 70 columns parts two blocks by itself and one of 30 does not. In the narrow gap a
// border decides, but only with room on both sides: at column 112 it stands 12 from the text on
// the left and parts them; at 105 it stands 5 away and they stay joined.
TEST(ColumnRanges, PartedByWideGapsAndBorders)
{
    // Text-like blocks across columns left..right of a 300-wide image, full height; a border column where asked.
    const auto image = [](std::initializer_list<std::pair<int, int>> blocks, int border = -1) {
        QImage out(300, 80, QImage::Format_Grayscale8);
        out.fill(255);
        for (int y = 0; y < out.height(); ++y) {
            uchar* row = out.scanLine(y);
            for (const auto& [left, right] : blocks) {
                for (int x = left; x < right; ++x) {
                    row[x] = (x + y) % 3 == 0 ? 0 : 255;
                }
            }
            // Drawn last and over the full height; -1 stands for no border.
            if (border >= 0) {
                row[border] = 60;
            }
        }
        return out;
    };
    struct Case {
        const char* name;
        QImage image;
        std::vector<ColumnRange> ranges;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"two columns a wide gap apart", image({{10, 100}, {170, 290}}), {{10, 100}, {170, 290}}},
             {"a border in the gap parts them too", image({{10, 100}, {170, 290}}, 135), {{10, 100}, {170, 290}}},
             {"a gap narrower than a column gap joins", image({{10, 100}, {130, 290}}), {{10, 290}}},
             {"a border in a narrow gap parts them", image({{10, 100}, {130, 290}}, 112), {{10, 100}, {130, 290}}},
             {"a border too near the text on one side joins", image({{10, 100}, {130, 290}}, 105), {{10, 290}}},
             {"content at both edges", image({{0, 40}, {250, 300}}), {{0, 40}, {250, 300}}},
             {"nothing but ground", image({}), {}},
             {"nothing but ground and a border", image({}, 150), {}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(columnRanges(c.image), c.ranges);
    }
}

// Two columns are expected to part at a narrow gap only if both are wide and share many lines.
// Columns 270 wide with 24 between them part; columns 200 wide, a 40-wide gutter, and neighbours
// sharing only 2 or 3 lines stay one range. A gap of 60 is left joined here as well, because
// columnRanges() parts at that width.
TEST(TextColumns, ArticleColumnsNotTablesGuttersOrLargeType)
{
    // Text-like lines 14 high, 20 apart, in 900x200 images: per column its columns [left, right) and the lines (by
    // index, 0..8) it has ink in.
    struct Column {
        int left;
        int right;
        // Lines are filled from the top, so a column with 3 shares only the first three rows of
        // text with its neighbour.
        int lines = 9;
    };
    const auto image = [](std::initializer_list<Column> columns) {
        QImage out(900, 200, QImage::Format_Grayscale8);
        out.fill(255);
        for (const Column& column : columns) {
            for (int line = 0; line < column.lines; ++line) {
                for (int y = 10 + 20 * line; y < 24 + 20 * line; ++y) {
                    uchar* row = out.scanLine(y);
                    for (int x = column.left; x < column.right; ++x) {
                        row[x] = (x + y) % 3 == 0 ? 0 : 255;
                    }
                }
            }
        }
        return out;
    };
    struct Case {
        const char* name;
        QImage image;
        std::vector<ColumnRange> columns;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"three article columns 24 apart",
              image({{20, 290}, {314, 584}, {608, 878}}),
              {{20, 290}, {314, 584}, {608, 878}}},
             {"a run as wide as a column gap is the column ranges' own", image({{20, 290}, {350, 620}}), {{20, 620}}},
             {"a gutter of line numbers beside its lines", image({{20, 60}, {80, 700}}), {{20, 700}}},
             {"columns narrower than an article's", image({{20, 220}, {244, 444}}), {{20, 444}}},
             {"two lines of large type, a wide space between words", image({{20, 300, 2}, {320, 600, 2}}), {{20, 600}}},
             {"the ends of a few long lines", image({{20, 400}, {420, 700, 3}}), {{20, 700}}},
             {"nothing but ground", image({}), {}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textColumns(c.image), c.columns);
    }
}

// The caption ends at row 15 and the column starts at 45, so the empty run is 30 rows high and its
// middle is row 30. The gaps of 8 rows within the column are lower than its lines of 14. Runs
// touching the image's top or bottom are not reported, having text on one side only.
TEST(WideGapRows, MiddlesOfRunsAsHighAsTheLinesBesideThem)
{
    struct Case {
        const char* name;
        QImage image;
        std::vector<int> rows;
    };
    for (const Case& c : std::initializer_list<Case>{
             // Lines 20 high, 10 apart (gaps 25..34, 55..64, ...): each gap narrower than the lines.
             {"lines closer than their height", withLines(300, lines(300)), {}},
             // A caption 10 high, 30 rows above lines 14 high, 8 apart.
             {"a caption over a column", withLines(120, {{5, 15}, {45, 59}, {67, 81}, {89, 103}}), {30}},
             {"the plain rows at the image's ends", withLines(200, {{60, 80}, {90, 110}}), {}},
             {"nothing but ground", rows(120, {}), {}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wideGapRows(c.image), c.rows);
    }
}

// Plain rows next to a cut are trimmed down to the one nearest the text, whatever their shade. For
// the part in rows 0..26, text ends at row 15, so rows 0..16 are kept; for the part from 22 down,
// text starts at 32, so it keeps 31 onwards. Sides on the image's own edge are left alone.
TEST(WithoutEdgeStrips, PlainRowsAlongACutBeyondTheFirst)
{
    // A tool bar (ground 240, a text line in rows 4..15, plain rows 16..21), a strip of a window's ground (180, rows
    // 22..26) and a pane (255, a text line in rows 32..43) in a 200x60 image.
    QImage image = rows(60, {{4, 16}, {32, 44}});
    for (int y = 0; y < 27; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // Recolours only the white ground to 240 and leaves the black ink; rows 22..26 turn
            // 180 throughout.
            row[x] = y >= 22 ? 180 : row[x] == 255 ? 240 : row[x];
        }
    }
    struct Case {
        const char* name;
        QRect part;
        QRect kept;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"above a cut: the tool bar's text and one plain row", QRect(0, 0, 200, 27), QRect(0, 0, 200, 17)},
             {"below a cut: from the last plain row before the pane's text", QRect(0, 22, 200, 38),
              QRect(0, 31, 200, 29)},
             {"the image's ends are no cuts", QRect(0, 0, 200, 60), QRect(0, 0, 200, 60)},
             {"a part of plain rows keeps two", QRect(0, 17, 200, 10), QRect(0, 17, 200, 2)},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withoutEdgeStrips(image, c.part), c.kept);
    }
}

// The band has 1800 x 60 = 108000 pixels and the column 200 x 150 = 30000, yet the column must
// count for more than three times the work, because it holds five full lines against two words.
TEST(PieceWork, GrowsWithTheTextNotThePixels)
{
    // A wide band with two words, a narrow column of lines, the same column with twice the lines.
    QImage band(1800, 60, QImage::Format_Grayscale8);
    band.fill(255);
    const QImage word = rows(20, {{0, 20, 20, 80}});
    for (const int x : {100, 1500}) {
        for (int y = 0; y < 20; ++y) {
            // The word's ink is in columns 20..79 of the copied 100, so it lands at 120..179 and
            // at 1520..1579.
            std::copy_n(word.constScanLine(y), 100, band.scanLine(20 + y) + x);
        }
    }
    const QImage column = withLines(150, lines(150));
    const QImage longer = withLines(300, lines(300));
    EXPECT_GT(pieceWork(column), 3 * pieceWork(band));
    // Ten lines against five: nearly double is enough, so work that doesn't grow with the lines
    // may take a small share. The factor is kept in whole numbers, 19 / 10.
    EXPECT_GT(pieceWork(longer), pieceWork(column) * 19 / 10);
    EXPECT_EQ(pieceWork(rows(100, {})), 0);
}

// A cut is expected at a column where one ground meets another along a long run and no ink comes
// near it above or below that run. The dialog gives 101, the first column inside its left frame,
// and 289, its right frame. Ink beyond the dialog near one edge removes that cut and leaves the
// other.
TEST(GroundEdgeCuts, WhereGroundsMeetAndNoGlyphComesNear)
{
    // A dimmed page (ground 113) whose text-like lines in rows 20..179 of a 300x200 image run right up to a dialog
    // (ground 246 in a frame of 120, columns 100..289, those rows unless told); more lines inside the dialog.
    const auto fill = [](QImage& image, QRect rect, uchar shade) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            // QRect::right() is the last column inside the rectangle, and std::fill wants the one
            // after it.
            std::fill(image.scanLine(y) + rect.left(), image.scanLine(y) + rect.right() + 1, shade);
        }
    };
    // Writes only the ink and leaves the ground between the strokes, so it works on a ground of
    // any shade, unlike rows().
    const auto text = [](QImage& image, QRect rect) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if ((x + y) % 3 == 0) {
                    image.scanLine(y)[x] = 10;
                }
            }
        }
    };
    const auto dialog = [&](int top = 20, int height = 160) {
        QImage out(300, 200, QImage::Format_Grayscale8);
        out.fill(113);
        for (int y = 27; y + 12 < 180; y += 22) {
            text(out, {10, y, 200, 12});
        }
        // Painted over the page's lines, which reach to column 209, so the visible text stops
        // right at the frame's column 100.
        fill(out, {100, top, 190, height}, 120);
        fill(out, {101, top + 1, 188, height - 2}, 246);
        for (int y = top + 8; y + 12 < top + height; y += 22) {
            text(out, {130, y, 120, 12});
        }
        return out;
    };
    struct Case {
        const char* name;
        QImage image;
        std::vector<int> columns;
    };
    // A vector rather than a list in the loop, since several pictures are altered copies of the
    // dialog and need statements of their own.
    std::vector<Case> cases;
    cases.push_back({"a dialog over a dimmed page, its text running up to the dialog", dialog(), {101, 289}});
    {
        QImage ruled = dialog();
        fill(ruled, {100, 60, 190, 1}, 200); // the title's rule, over the frame
        cases.push_back({"a rule along a row meets the dialog's edge", ruled, {101, 289}});
    }
    {
        QImage crossed = dialog();
        text(crossed, {60, 186, 60, 10}); // a line of the page under the dialog runs across its edge's column
        cases.push_back({"a line crosses the edge's column beyond the dialog", crossed, {289}});
    }
    {
        QImage near = dialog();
        text(near, {95, 186, 4, 10}); // ends two columns short of the edge's column, beyond the dialog
        cases.push_back({"ink near the cut beyond the dialog", near, {289}});
    }
    // The edge is only 40 rows long here, against 160 in the full dialog, and yields no cut.
    cases.push_back({"an edge shorter than a rule's run (a selected row's bar)", dialog(60, 40), {}});
    {
        // Two framed panes with a narrow handle between them, text within a few pixels of the frames.
        QImage panes(300, 200, QImage::Format_Grayscale8);
        panes.fill(239);
        fill(panes, {0, 0, 140, 200}, 184);
        fill(panes, {1, 1, 138, 198}, 255);
        fill(panes, {144, 0, 156, 200}, 184);
        fill(panes, {145, 1, 154, 198}, 255);
        // The text ends at column 136 and starts again at 148, so it comes within 4 columns of the
        // frames. A single cut is expected, at 144, where the second pane's frame begins.
        for (int y = 5; y + 12 < 195; y += 22) {
            text(panes, {4, y, 133, 12});
            text(panes, {148, y, 148, 12});
        }
        cases.push_back({"framed panes beside a narrow handle", panes, {144}});
    }
    {
        QImage columns(300, 200, QImage::Format_Grayscale8);
        columns.fill(255);
        for (int y = 5; y + 12 < 195; y += 22) {
            text(columns, {10, y, 120, 12});
            text(columns, {150, y, 140, 12});
        }
        cases.push_back({"columns of text on one ground", columns, {}});
    }
    cases.push_back({"not greyscale", dialog().convertToFormat(QImage::Format_RGB32), {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(groundEdgeCuts(c.image), c.columns);
    }

    // Between rows alike: a tool bar (ground 239, a line of text) over a pane of white, framed.
    QImage bar(300, 200, QImage::Format_Grayscale8);
    bar.fill(239);
    text(bar, {10, 8, 200, 12});
    fill(bar, {0, 30, 300, 170}, 184);
    fill(bar, {1, 31, 298, 168}, 255);
    for (int y = 36; y + 12 < 195; y += 22) {
        text(bar, {6, y, 280, 12});
    }
    // The orientation is that of the cutting line: Horizontal returns rows, here the pane's frame
    // at row 30. The same picture has no column to cut at.
    EXPECT_EQ(groundEdgeCuts(bar, Qt::Horizontal), std::vector<int>{30});
    EXPECT_EQ(groundEdgeCuts(bar, Qt::Vertical), std::vector<int>{});
}

// Heights 20 and 12 still count as even, as 12 doubled is 24; 40 over 12 does not. Without lines
// to compare, the answer is no.
TEST(EvenLines, NoLineTwiceAsHighAsAnother)
{
    struct Case {
        const char* name;
        QImage image;
        bool even;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"lines of one size", withLines(300, lines(300)), true},
             {"a line a little lower", withLines(120, {{5, 25}, {40, 52}, {70, 90}}), true},
             {"a headline over a byline", withLines(120, {{5, 45}, {60, 72}}), false},
             {"nothing but ground", rows(120, {}), false},
             {"not greyscale", withLines(300, lines(300)).convertToFormat(QImage::Format_RGB32), false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(evenLines(c.image), c.even);
    }
}

// One block means text on a single ground with nothing drawn around or between it. A rule 120
// columns long in the gap at row 27 breaks this, while one of 60 is too short to count as a rule.
TEST(SingleBlock, TextLinesWithoutBordersRulesOrPanels)
{
    // Fills the rectangle or draws only its one-pixel frame. A rectangle one row high is all
    // frame, so it comes out solid either way.
    const auto drawn = [](QImage image, QRect rect, uchar shade, bool filled) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const bool edge = y == rect.top() || y == rect.bottom() || x == rect.left() || x == rect.right();
                if (filled || edge) {
                    image.scanLine(y)[x] = shade;
                }
            }
        }
        return image;
    };
    QImage dark = withLines(300, lines(300));
    // Turns white ground to black and ink to white, so the layout is the same and only the
    // polarity differs.
    dark.invertPixels();
    struct Case {
        const char* name;
        QImage image;
        bool block;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"lines of text", withLines(300, lines(300)), true},
             {"light lines on a dark ground", dark, true},
             {"a narrow column beside the lines (line numbers)",
              withLines(300,
                        [] {
                            // The number column ends at 30 and the text starts at 45; their lines
                            // share the same rows, so the gaps between lines stay empty.
                            std::vector<Inked> both = lines(300, 10, 30);
                            for (const Inked& line : lines(300, 45, 190)) {
                                both.push_back(line);
                            }
                            return both;
                        }()),
              true},
             {"a full-height border", withBorders(withLines(300, lines(300)), {100}), false},
             {"a rule across", drawn(withLines(300, lines(300)), {10, 27, 120, 1}, 150, true), false},
             {"a framed field", drawn(withLines(300, lines(300)), {15, 60, 170, 40}, 120, false), false},
             {"a panel of another shade", drawn(withLines(300, lines(300)), {0, 0, 200, 36}, 210, true), false},
             {"a rule shorter than a border's run", drawn(withLines(300, lines(300)), {10, 27, 60, 1}, 150, true),
              true},
             {"nothing but ground", rows(300, {}), false},
             {"not greyscale", withLines(300, lines(300)).convertToFormat(QImage::Format_RGB32), false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(singleBlock(c.image), c.block);
    }
}

// The shade covering most of the image is its ground, and the text on it decides. A bar from row
// 25 covers 75 of 100 rows, so its white text makes the answer true; a bar from row 80 covers 20
// and does not change the page's answer.
TEST(LightOnDark, TheShadeOffTheGroundDecides)
{
    // Ground `ground`; text-like rows 10..27, 40..57 and 70..87 in `ink`; rows from `bar` on a bar of `barShade` whose
    // text is `barInk`.
    const auto image = [](uchar ground, uchar ink, int bar = 300, uchar barShade = 0, uchar barInk = 0) {
        QImage out(300, 100, QImage::Format_Grayscale8);
        for (int y = 0; y < out.height(); ++y) {
            uchar* row = out.scanLine(y);
            const bool onBar = y >= bar;
            const bool text = (y % 30) >= 10 && (y % 30) < 28;
            for (int x = 0; x < out.width(); ++x) {
                const bool glyph = text && x > 10 && x < 290 && (x + y) % 4 == 0;
                row[x] = onBar ? (glyph ? barInk : barShade) : (glyph ? ink : ground);
            }
        }
        return out;
    };
    // White fields, framed in grey, over columns 150..289 of every text row and a little beyond.
    const auto withFields = [](QImage image) {
        for (int y = 0; y < image.height(); ++y) {
            if ((y % 30) < 6 || (y % 30) >= 28) {
                continue;
            }
            uchar* row = image.scanLine(y);
            const bool frame = (y % 30) == 6 || (y % 30) == 27;
            for (int x = 150; x < 290; ++x) {
                // Replaces the text in these columns. A row through a field's inside then has 138
                // white pixels against about 35 dark ones of text, so counting the pixels lighter
                // than the panel would give the wrong answer.
                row[x] = frame || x == 150 || x == 289 ? 160 : 255;
            }
        }
        return image;
    };
    struct Case {
        const char* name;
        QImage image;
        bool lightOnDark;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"dark text on white", image(255, 0), false},
             {"light text on a dark theme", image(30, 220), true},
             {"a white line above a selected row's mid-grey bar with white text", image(246, 20, 25, 129, 246), true},
             {"a dark bar at the foot of a light page with dark text", image(255, 0, 80, 40, 255), false},
             {"dark text on a grey panel beside white fields", withFields(image(240, 20)), false},
             {"nothing but ground", image(128, 128), false},
             {"not greyscale", image(30, 220).convertToFormat(QImage::Format_RGB32), false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lightOnDark(c.image), c.lightOnDark);
    }
}

// The result has to equal Qt's conversion of the whole image at once, both with free workers and
// with none. The formats vary the bytes per pixel, the alpha handling and the row padding: 333
// pixels of three bytes are 999 bytes, padded to 1000.
TEST(Greyscale, SamePixelsAsOneConversion)
{
    const auto noise = [](QSize size, QImage::Format format) {
        QImage image(size, QImage::Format_ARGB32);
        std::mt19937 random(7);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // The order in which the random() calls are evaluated is up to the compiler. That
                // does no harm, as the expected image is made from the same pixels.
                image.setPixel(x, y,
                               qRgba(int(random() % 256), int(random() % 256), int(random() % 256),
                                     int(random() % 2 ? 255 : random() % 256)));
            }
        }
        return image.convertToFormat(format);
    };
    QImage wideGamut = noise({301, 400}, QImage::Format_RGB32);
    // Only labels the pixels with another colour space; their values stay the same.
    wideGamut.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    struct Case {
        const char* name;
        QImage image;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"screen pixels, a last stripe of 8 rows", noise({1920, 1032}, QImage::Format_RGB32)},
             {"premultiplied alpha", noise({640, 300}, QImage::Format_ARGB32_Premultiplied)},
             {"three bytes a pixel, rows padded", noise({333, 500}, QImage::Format_RGB888)},
             {"another colour space", wideGamut},
             {"a colour table", noise({200, 300}, QImage::Format_Indexed8)},
             {"one stripe", noise({200, 100}, QImage::Format_RGB32)},
             {"greyscale already", noise({200, 300}, QImage::Format_Grayscale8)},
         }) {
        SCOPED_TRACE(c.name);
        const QImage expected = c.image.convertToFormat(QImage::Format_Grayscale8);
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        EXPECT_EQ(greyscale(c.image, pool), expected);
        // Every worker busy: the calling thread converts every stripe.
        QSemaphore release;
        // Occupies all 4 threads until the semaphore is released, so any stripe left to a worker
        // would keep the next call waiting for good.
        for (int i = 0; i < 4; ++i) {
            pool.start([&release] { release.acquire(); });
        }
        EXPECT_EQ(greyscale(c.image, pool), expected);
        // Has to come before waitForDone(), which would otherwise never return. The wait in turn
        // keeps the semaphore alive until the last task, which holds a reference to it, is
        // finished.
        release.release(4);
        pool.waitForDone();
    }
}

// Bytes come as red, green, blue, alpha, with the colours already multiplied by alpha: blue 255 at
// alpha 128 gives 128, so the second pixel reads 00 00 80 80.
TEST(RgbaBytes, RowsTopFirstPremultiplied)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 255, 128));
    const QByteArray bytes = rgbaBytes(image);
    // Stops on a wrong size, so the reads below stay within the array.
    ASSERT_EQ(bytes.size(), 8);
    EXPECT_EQ(QByteArray(bytes.constData(), 4), QByteArray::fromHex("ff0000ff"));
    EXPECT_EQ(QByteArray(bytes.constData() + 4, 4), QByteArray::fromHex("00008080"));

    QImage tall(3, 2, QImage::Format_RGB32); // rows padded to 4 bytes a pixel already; 3 pixels a row
    tall.fill(Qt::white);
    tall.setPixel(0, 1, qRgb(1, 2, 3));
    const QByteArray tallBytes = rgbaBytes(tall);
    ASSERT_EQ(tallBytes.size(), 24);
    // Offset 12 is one row of 3 pixels at 4 bytes, so this is the first pixel of the second row.
    // RGB32 has no transparency, hence alpha ff.
    EXPECT_EQ(QByteArray(tallBytes.constData() + 12, 4), QByteArray::fromHex("010203ff"));
    EXPECT_TRUE(rgbaBytes(QImage()).isEmpty());
}

} // namespace
} // namespace vantrop::platform
