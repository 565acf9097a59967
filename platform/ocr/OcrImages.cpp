// Image helpers of the recogniser that do not depend on the engine.
#include "platform/ocr/TextRecognizer.h"

#include <QColorSpace>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

namespace vantrop::platform {

namespace {

// Rows whose darkest and lightest pixels differ by at most this much hold no text.
constexpr int blankSpread = 12;
// Bands are never lower than this.
constexpr int minBandHeight = 32;
// A pixel in a vertical run of at least this many alike pixels belongs to a border, a rule or a panel's ground, not
// to text: rows are judged blank without it.
constexpr int ruleRun = 64;

struct RowInfo {
    bool blank = false; // no text crosses the row
    int ink = 0;        // edges between horizontal neighbours outside borders and panels: how much text it crosses
};

// Runs work(i) for every i in [0, count), on the calling thread and on those of the pool's workers that are idle at
// once; returns when all are done. A helper that starts late finds nothing left and does not touch `work`.
template <typename Work> void inStripes(int count, QThreadPool* pool, const Work& work)
{
    struct Shared {
        std::atomic<int> next{0};
        std::mutex mutex;
        std::condition_variable allDone;
        int done = 0;
    };
    const auto shared = std::make_shared<Shared>();
    const auto run = [&work, count, shared] {
        for (int i = shared->next++; i < count; i = shared->next++) {
            work(i);
            const std::lock_guard lock(shared->mutex);
            if (++shared->done == count) {
                shared->allDone.notify_all();
            }
        }
    };
    for (int helper = 1; pool != nullptr && helper < std::min(count, pool->maxThreadCount()) && pool->tryStart(run);
         ++helper) {
    }
    run();
    std::unique_lock lock(shared->mutex);
    shared->allDone.wait(lock, [&] { return shared->done == count; });
}

// What one stripe of columns holds of each row, outside borders and panels.
struct StripeRow {
    uchar low = 255;
    uchar high = 0;
    int ink = 0;
    int first = -1; // the stripe's first and last pixels of the row outside a rule, -1 for none
    int last = -1;
};

constexpr int rowInfoStripeColumns = 256;

std::vector<RowInfo> rowInfo(const QImage& grey, QThreadPool* pool)
{
    const int width = grey.width();
    const int height = grey.height();
    const auto alike = [](int a, int b) { return std::abs(a - b) <= blankSpread; };
    const int stripes = (width + rowInfoStripeColumns - 1) / rowInfoStripeColumns;
    std::vector<StripeRow> parts(std::size_t(stripes) * std::size_t(height));
    // Per stripe: the length of the run of alike pixels down each column through each pixel; pixels in runs of
    // ruleRun and more belong to rules and panel grounds and are left out of the rows.
    inStripes(stripes, pool, [&](int stripe) {
        const int left = stripe * rowInfoStripeColumns;
        const int columns = std::min(rowInfoStripeColumns, width - left);
        // Runs ending at each pixel, from above (saturating).
        std::vector<std::uint8_t> up(std::size_t(columns) * std::size_t(height));
        for (int y = 0; y < height; ++y) {
            const uchar* row = grey.constScanLine(y) + left;
            std::uint8_t* runs = up.data() + std::size_t(y) * std::size_t(columns);
            if (y == 0) {
                std::fill(runs, runs + columns, std::uint8_t(1));
                continue;
            }
            const uchar* above = grey.constScanLine(y - 1) + left;
            const std::uint8_t* runsAbove = runs - columns;
            for (int x = 0; x < columns; ++x) {
                runs[x] = alike(row[x], above[x]) ? std::uint8_t(std::min(255, runsAbove[x] + 1)) : 1;
            }
        }
        std::vector<int> down(std::size_t(columns), 0); // the same from below, for the row being judged
        for (int y = height - 1; y >= 0; --y) {
            const uchar* row = grey.constScanLine(y) + left;
            const uchar* below = y + 1 < height ? grey.constScanLine(y + 1) + left : nullptr;
            const std::uint8_t* runs = up.data() + std::size_t(y) * std::size_t(columns);
            StripeRow& part = parts[std::size_t(y) * std::size_t(stripes) + std::size_t(stripe)];
            for (int x = 0; x < columns; ++x) {
                int& run = down[std::size_t(x)];
                run = below != nullptr && alike(row[x], below[x]) ? run + 1 : 1;
                if (runs[x] + run - 1 >= ruleRun) {
                    continue;
                }
                part.low = std::min(part.low, row[x]);
                part.high = std::max(part.high, row[x]);
                if (part.last >= 0 && !alike(row[x], part.last)) {
                    ++part.ink;
                }
                if (part.first < 0) {
                    part.first = row[x];
                }
                part.last = row[x];
            }
        }
    });
    std::vector<RowInfo> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        uchar low = 255;
        uchar high = 0;
        int ink = 0;
        int previous = -1;
        for (int stripe = 0; stripe < stripes; ++stripe) {
            const StripeRow& part = parts[std::size_t(y) * std::size_t(stripes) + std::size_t(stripe)];
            if (part.first < 0) {
                continue;
            }
            low = std::min(low, part.low);
            high = std::max(high, part.high);
            ink += part.ink + (previous >= 0 && !alike(previous, part.first) ? 1 : 0);
            previous = part.last;
        }
        rows[std::size_t(y)] = {high < low || high - low <= blankSpread, ink};
    }
    return rows;
}

// Empty rows and the text lines between them.
struct Rows {
    std::vector<RowInfo> info;

    int height() const { return int(info.size()); }
    bool blank(int y) const { return info[std::size_t(y)].blank; }

    // The empty rows around the empty row y, first to last.
    std::pair<int, int> blankRun(int y) const
    {
        int first = y;
        int last = y;
        while (first > 0 && blank(first - 1)) {
            --first;
        }
        while (last + 1 < height() && blank(last + 1)) {
            ++last;
        }
        return {first, last};
    }

    // The text lines either side of an empty run, each from the run to the first empty row past it: their rows, or
    // lineReach + 1 where that line is higher than lineReach or the image ends first.
    int lineAbove(int first) const
    {
        int up = first - 1;
        while (up >= 0 && !blank(up) && first - up <= lineReach) {
            --up;
        }
        return up >= 0 && blank(up) ? first - 1 - up : lineReach + 1;
    }
    int lineBelow(int last) const
    {
        int down = last + 1;
        while (down < height() && !blank(down) && down - last <= lineReach) {
            ++down;
        }
        return down < height() && blank(down) ? down - last - 1 : lineReach + 1;
    }

    // A run at least as high as the lines beside it parts them as an empty line does: a band needs not read across it.
    bool wide(int first, int last) const
    {
        const int gap = last - first + 1;
        return gap >= std::min(lineAbove(first), lineReach) && gap >= std::min(lineBelow(last), lineReach);
    }
};

} // namespace

std::optional<RegionCrop> regionCrop(QSize imageSize, QRectF rect)
{
    const QRectF grown = rect.adjusted(-4, -4, 4, 4);
    const int left = std::max(0, int(std::floor(grown.left())));
    const int top = std::max(0, int(std::floor(grown.top())));
    const int right = std::min(imageSize.width(), int(std::ceil(grown.right())));
    const int bottom = std::min(imageSize.height(), int(std::ceil(grown.bottom())));
    if (right - left < 4 || bottom - top < 4) {
        return std::nullopt;
    }
    RegionCrop region;
    region.crop = QRect(left, top, right - left, bottom - top);
    region.factor = std::min(4096.0 / double(std::max(region.crop.width(), region.crop.height())), 2.0);
    region.scaledSize =
        QSize(int(double(region.crop.width()) * region.factor), int(double(region.crop.height()) * region.factor));
    if (region.scaledSize.isEmpty()) {
        return std::nullopt;
    }
    return region;
}

double regionScale(const QImage& grey, double cap)
{
    if (grey.format() != QImage::Format_Grayscale8 || grey.isNull() || cap <= 1) {
        return std::max(cap, 0.0);
    }
    // Per stripe of columns, the runs of rows that hold something: a text line's ink from its highest to its lowest
    // stroke, where the stripe crosses one line at a time.
    constexpr int stripeColumns = 128;
    std::vector<int> runs;
    for (int left = 0; left < grey.width(); left += stripeColumns) {
        const int right = std::min(grey.width(), left + stripeColumns);
        int run = 0;
        for (int y = 0; y <= grey.height(); ++y) {
            bool ink = false;
            if (y < grey.height()) {
                const uchar* row = grey.constScanLine(y);
                const auto [low, high] = std::minmax_element(row + left, row + right);
                ink = *high - *low > blankSpread;
            }
            if (ink) {
                ++run;
                continue;
            }
            if (run >= minTextRun && run <= maxTextRun) {
                runs.push_back(run);
            }
            run = 0;
        }
    }
    if (runs.empty()) {
        return cap;
    }
    // The lower quartile: the smaller lines decide, and lines that two columns' lines merge into do not.
    auto quartile = runs.begin() + std::ptrdiff_t(runs.size() / 4);
    std::nth_element(runs.begin(), quartile, runs.end());
    return std::clamp(double(readableTextRun) / *quartile, 1.0, cap);
}

std::vector<BandCut> bandCuts(const QImage& grey, int bands, QThreadPool* pool)
{
    std::vector<BandCut> cuts;
    const int height = grey.height();
    if (bands < 2 || height < 2 * minBandHeight || grey.format() != QImage::Format_Grayscale8) {
        return cuts;
    }
    bands = std::min(bands, height / minBandHeight);
    const Rows rows{rowInfo(grey, pool)};
    const int reach = height / (2 * bands);
    int previous = 0;
    for (int k = 1; k < bands; ++k) {
        const int target = int(std::int64_t(k) * height / bands);
        // The empty row nearest to the target, looking up and down alike; a wide run a little further is taken
        // before a narrow one.
        int found = -1;
        int nearest = -1;
        for (int d = 0; d <= reach && found < 0; ++d) {
            for (const int y : {target - d, target + d}) {
                if (found >= 0 || y <= 0 || y >= height || !rows.blank(y)) {
                    continue;
                }
                if (nearest < 0) {
                    nearest = y;
                }
                const auto [first, last] = rows.blankRun(y);
                if (rows.wide(first, last)) {
                    found = y;
                }
            }
            if (nearest >= 0 && d >= reach / 2) {
                break;
            }
        }
        if (found < 0) {
            found = nearest;
        }
        BandCut cut;
        if (found >= 0) {
            const auto [first, last] = rows.blankRun(found);
            cut.row = (first + last + 1) / 2;
            if (!rows.wide(first, last)) {
                // Each band also reads the neighbouring line whole, to the empty row past it.
                if (const int above = rows.lineAbove(first); above > 0 && above <= lineReach) {
                    cut.above = cut.row - (first - 1 - above);
                }
                if (const int below = rows.lineBelow(last); below > 0 && below <= lineReach) {
                    cut.below = last + 1 + below + 1 - cut.row;
                }
            }
        } else {
            // Text everywhere near the target (panels side by side whose lines do not line up): the row crossing
            // the least of it, with bands reaching over it.
            cut.row = target;
            for (int d = 1; d <= reach / 2; ++d) {
                for (const int y : {target - d, target + d}) {
                    if (y > 0 && y < height && rows.info[std::size_t(y)].ink < rows.info[std::size_t(cut.row)].ink) {
                        cut.row = y;
                    }
                }
            }
            cut.overlap = bandOverlap;
        }
        if (cut.row - previous >= minBandHeight && height - cut.row >= minBandHeight) {
            cuts.push_back(cut);
            previous = cut.row;
        }
    }
    return cuts;
}

namespace {

// Grounds at least this far apart in shade meet at a ground edge (a bar across a list, a panel's edge).
constexpr int groundEdgeContrast = 48;

// The darkest and lightest shade of each column of a greyscale image (not empty).
struct ColumnShades {
    std::vector<uchar> low;
    std::vector<uchar> high;

    explicit ColumnShades(const QImage& grey)
        : low(grey.constScanLine(0), grey.constScanLine(0) + grey.width()), high(low)
    {
        for (int y = 1; y < grey.height(); ++y) {
            const uchar* row = grey.constScanLine(y);
            for (int x = 0; x < grey.width(); ++x) {
                low[std::size_t(x)] = std::min(low[std::size_t(x)], row[x]);
                high[std::size_t(x)] = std::max(high[std::size_t(x)], row[x]);
            }
        }
    }

    // Alike top to bottom: ground, or a border's shade.
    bool plain(int x) const { return high[std::size_t(x)] - low[std::size_t(x)] <= blankSpread; }
};

int rowMean(const QImage& grey, int y)
{
    const uchar* row = grey.constScanLine(y);
    std::int64_t sum = 0;
    for (int x = 0; x < grey.width(); ++x) {
        sum += row[x];
    }
    return int(sum / std::max(1, grey.width()));
}

} // namespace

std::vector<BandCut> lineCuts(const QImage& grey, QThreadPool* pool)
{
    std::vector<BandCut> cuts;
    if (grey.format() != QImage::Format_Grayscale8 || grey.isNull()) {
        return cuts;
    }
    const Rows rows{rowInfo(grey, pool)};
    // Text lines (runs of rows with ink at least minTextRun high, not a rule or a border) on both sides of a cut.
    std::vector<int> linesBelow(std::size_t(rows.height()) + 1, 0); // from each row down
    for (int y = rows.height() - 1; y >= 0;) {
        if (rows.blank(y)) {
            linesBelow[std::size_t(y)] = linesBelow[std::size_t(y) + 1];
            --y;
            continue;
        }
        const int last = y;
        while (y >= 0 && !rows.blank(y)) {
            --y;
        }
        const int line = last - y >= minTextRun ? 1 : 0;
        for (int k = y + 1; k <= last; ++k) {
            linesBelow[std::size_t(k)] = linesBelow[std::size_t(last) + 1] + line;
        }
    }
    int remaining = linesBelow[0]; // the text lines below the last cut
    for (int y = 0; y < rows.height();) {
        if (!rows.blank(y)) {
            ++y;
            continue;
        }
        const auto [first, last] = rows.blankRun(y);
        y = last + 1;
        if (last - first + 1 < minLineGap || linesBelow[std::size_t(first)] == remaining ||
            linesBelow[std::size_t(last) + 1] == 0) {
            continue;
        }
        // The run's grounds a row in from its ends, where glyphs' and borders' smoothed edges may reach.
        const int above = rowMean(grey, std::min(first + 1, last));
        const int below = rowMean(grey, std::max(last - 1, first));
        const auto near = [&](int row, int ground) { return std::abs(rowMean(grey, row) - ground) <= blankSpread; };
        if (std::abs(above - below) > groundEdgeContrast) {
            // Two grounds meet (a bar across a list): before and after the rows between them (a smoothed edge), so
            // that each band holds one ground, which its margins repeat.
            int start = first + 1;
            while (start < last && near(start, above)) {
                ++start;
            }
            int end = start;
            while (end < last && !near(end, below)) {
                ++end;
            }
            cuts.push_back({.row = start});
            if (end > start) {
                cuts.push_back({.row = end});
            }
            remaining = linesBelow[std::size_t(first)];
            continue;
        }
        // The middle, or the row nearest to it on the run's ground (not on a rule across the run).
        const int middle = (first + last + 1) / 2;
        for (int d = 0; d <= last - first; ++d) {
            const int row = d % 2 == 0 ? middle + d / 2 : middle - (d + 1) / 2;
            if (row > first && row <= last && near(row, above) && near(row - 1, above)) {
                cuts.push_back({.row = row});
                remaining = linesBelow[std::size_t(first)];
                break;
            }
        }
    }
    return cuts;
}

std::pair<bool, bool> wideGapsAt(const QImage& grey, int first, int second)
{
    if (grey.format() != QImage::Format_Grayscale8 || grey.isNull()) {
        return {false, false};
    }
    const Rows rows{rowInfo(grey, nullptr)};
    const auto wideAt = [&](int y) {
        if (y < 0 || y >= rows.height() || !rows.blank(y)) {
            return false;
        }
        const auto [begin, end] = rows.blankRun(y);
        return rows.wide(begin, end);
    };
    return {wideAt(first), wideAt(second)};
}

std::vector<int> wideGapRows(const QImage& grey)
{
    std::vector<int> middles;
    if (grey.format() != QImage::Format_Grayscale8 || grey.isNull()) {
        return middles;
    }
    const Rows rows{rowInfo(grey, nullptr)};
    bool text = false; // a text line above
    for (int y = 0; y < rows.height(); ++y) {
        if (!rows.blank(y)) {
            text = true;
            continue;
        }
        const auto [first, last] = rows.blankRun(y);
        if (text && last + 1 < rows.height() && rows.wide(first, last)) {
            middles.push_back((first + last + 1) / 2);
        }
        y = last;
    }
    return middles;
}

std::vector<ColumnRange> columnRanges(const QImage& grey)
{
    std::vector<ColumnRange> ranges;
    const int width = grey.width();
    if (grey.format() != QImage::Format_Grayscale8 || width == 0 || grey.height() == 0) {
        return ranges;
    }
    const ColumnShades shades(grey);
    const auto& low = shades.low;
    const auto plain = [&](int x) { return shades.plain(x); };
    int x = 0;
    while (x < width) {
        while (x < width && plain(x)) {
            ++x;
        }
        if (x == width) {
            break;
        }
        // Content from x: it runs on to the next gap of minColumnGap plain columns, or of borderSide plain columns
        // either side of a border (plain columns of another shade than the gap's ground), or the image's end.
        const int left = x;
        int right = x;
        int run = 0;
        int border = -1; // where the current gap's border starts
        for (; x < width && run < minColumnGap && (border < 0 || x - border < borderSide); ++x) {
            if (!plain(x)) {
                run = 0;
                border = -1;
                right = x + 1;
                continue;
            }
            ++run;
            const int start = x - run + 1;
            if (border < 0 && run > borderSide &&
                std::abs(int(low[std::size_t(x)]) - int(low[std::size_t(start)])) > blankSpread) {
                border = x;
            }
        }
        ranges.push_back({left, right});
    }
    return ranges;
}

std::vector<ColumnRange> textColumns(const QImage& grey)
{
    std::vector<ColumnRange> columns;
    const int width = grey.width();
    if (grey.format() != QImage::Format_Grayscale8 || width == 0 || grey.height() == 0) {
        return columns;
    }
    const ColumnShades shades(grey);
    const auto plain = [&](int x) { return shades.plain(x); };
    // Stretches of content parted by runs of textColumnGap to minColumnGap plain columns (a wider one runs between a
    // table's cells, or would have parted the image's column ranges).
    int first = 0;
    while (first < width && plain(first)) {
        ++first;
    }
    for (int x = first; x < width;) {
        const int left = x;
        int right = x;
        while (x < width) {
            if (!plain(x)) {
                right = ++x;
                continue;
            }
            int run = 0;
            while (x + run < width && plain(x + run)) {
                ++run;
            }
            x += run;
            if (x < width && run >= textColumnGap && run < minColumnGap) {
                break;
            }
        }
        columns.push_back({left, right});
    }
    // Per text line, how many of the columns up to each x hold ink in the line's rows.
    const Rows rows{rowInfo(grey, nullptr)};
    std::vector<std::vector<int>> inked;
    for (int y = 0; y < rows.height(); ++y) {
        if (rows.blank(y)) {
            continue;
        }
        const int top = y;
        while (y + 1 < rows.height() && !rows.blank(y + 1)) {
            ++y;
        }
        std::vector<uchar> lineLow(grey.constScanLine(top), grey.constScanLine(top) + width);
        std::vector<uchar> lineHigh = lineLow;
        for (int k = top + 1; k <= y; ++k) {
            const uchar* row = grey.constScanLine(k);
            for (int x = 0; x < width; ++x) {
                lineLow[std::size_t(x)] = std::min(lineLow[std::size_t(x)], row[x]);
                lineHigh[std::size_t(x)] = std::max(lineHigh[std::size_t(x)], row[x]);
            }
        }
        std::vector<int>& sums = inked.emplace_back(std::size_t(width) + 1, 0);
        for (int x = 0; x < width; ++x) {
            sums[std::size_t(x) + 1] =
                sums[std::size_t(x)] + (lineHigh[std::size_t(x)] - lineLow[std::size_t(x)] > blankSpread ? 1 : 0);
        }
    }
    // Beside fewer lines, a run of plain columns is as likely a wide space between words of large type.
    if (int(inked.size()) < textColumnLines && columns.size() > 1) {
        columns = {{columns.front().left, columns.back().right}};
    }
    // A column of text has ink in most of the lines: a stretch that has it in fewer holds the ends of a few long
    // lines (or spaces that line up in monospaced text), not a column.
    const auto column = [&](const ColumnRange& c) {
        const auto lines = std::count_if(inked.begin(), inked.end(), [&](const std::vector<int>& sums) {
            return sums[std::size_t(c.right)] > sums[std::size_t(c.left)];
        });
        return c.right - c.left >= textColumnWidth && 2 * lines >= qsizetype(inked.size());
    };
    // The narrowest stretch that is no column joins its neighbour across the narrower run, until none is left.
    while (columns.size() > 1) {
        std::size_t narrowest = columns.size();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (!column(columns[i]) &&
                (narrowest == columns.size() ||
                 columns[i].right - columns[i].left < columns[narrowest].right - columns[narrowest].left)) {
                narrowest = i;
            }
        }
        if (narrowest == columns.size()) {
            break;
        }
        const auto gapBefore = [&](std::size_t i) { return columns[i].left - columns[i - 1].right; };
        const std::size_t first = narrowest == 0                                     ? 0
                                  : narrowest + 1 == columns.size()                  ? narrowest - 1
                                  : gapBefore(narrowest) <= gapBefore(narrowest + 1) ? narrowest - 1
                                                                                     : narrowest;
        columns[first].right = columns[first + 1].right;
        columns.erase(columns.begin() + std::ptrdiff_t(first) + 1);
    }
    return columns;
}

namespace {

// The image with rows and columns swapped.
QImage transposed(const QImage& grey)
{
    QImage out(grey.height(), grey.width(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            out.scanLine(x)[y] = row[x];
        }
    }
    return out;
}

// groundEdgeCuts between columns.
std::vector<int> columnEdgeCuts(const QImage& grey)
{
    std::vector<int> cuts;
    const int width = grey.width();
    const int height = grey.height();
    if (width < 2 * edgeSide || height < ruleRun) {
        return cuts;
    }
    const auto alike = [](int a, int b) { return std::abs(a - b) <= blankSpread; };
    const auto at = [](std::vector<int>& v, int x) -> int& { return v[std::size_t(x)]; };
    // Per boundary x, between columns x - 1 and x: whether every row so far allows a cut there (-1: no), the run of
    // rows down to this one where two grounds meet there, and the longest such run.
    std::vector<int> open(std::size_t(width) + 1, 0);
    std::vector<int> run(std::size_t(width) + 1, 0);
    std::vector<int> longest(std::size_t(width) + 1, 0);
    // Per column: the darkest and lightest pixel.
    std::vector<int> low(std::size_t(width), 255);
    std::vector<int> high(std::size_t(width), 0);
    // Per pixel of the row: how many alike pixels run from it to the right and to the left, itself included.
    std::vector<int> ahead(static_cast<std::size_t>(width));
    std::vector<int> behind(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        const uchar* above = grey.constScanLine(std::max(0, y - 2));
        const uchar* below = grey.constScanLine(std::min(height - 1, y + 2));
        for (int x = 0; x < width; ++x) {
            at(behind, x) = x > 0 && alike(row[x - 1], row[x]) ? at(behind, x - 1) + 1 : 1;
        }
        for (int x = width - 1; x >= 0; --x) {
            at(ahead, x) = x + 1 < width && alike(row[x + 1], row[x]) ? at(ahead, x + 1) + 1 : 1;
        }
        if (at(ahead, 0) < width) { // a row alike all across (a rule along the image's edge) crosses no border
            for (int x = 0; x < width; ++x) {
                at(low, x) = std::min<int>(at(low, x), row[x]);
                at(high, x) = std::max<int>(at(high, x), row[x]);
            }
        }
        for (int x = 1; x < width; ++x) {
            if (at(open, x) < 0) {
                continue;
            }
            const bool left = at(behind, x - 1) >= edgeSide;
            const bool right = at(ahead, x) >= edgeSide;
            if (!alike(row[x - 1], row[x])) {
                // Another shade meets a plain side: a panel's edge, text running up to it, a rule down the image.
                if (left || right) {
                    at(longest, x) = std::max(at(longest, x), ++at(run, x));
                } else {
                    at(open, x) = -1;
                }
                continue;
            }
            at(run, x) = 0;
            // Ground across the boundary, or a thin rule along the row (a panel's edge meeting it), else ink near it.
            const bool rule =
                at(behind, x - 1) + at(ahead, x) > ruleRun && !alike(above[x], row[x]) && !alike(below[x], row[x]);
            if (!(left && right) && !rule) {
                at(open, x) = -1;
            }
        }
    }
    const auto plain = [&](int x) { return at(high, x) - at(low, x) <= blankSpread; };
    for (int x = 1; x < width; ++x) {
        // Two grounds meeting all along, or two plain columns of other shades (a rule beside a panel's ground).
        const bool edge = x >= edgeSide && x <= width - edgeSide && at(open, x) >= 0 && at(longest, x) >= ruleRun;
        const bool border = plain(x - 1) && plain(x) && !alike(at(low, x - 1), at(low, x));
        if (!edge && !border) {
            continue;
        }
        if (!cuts.empty() && x - cuts.back() < edgeSide) {
            cuts.back() = x; // the rule between goes with the part before
        } else {
            cuts.push_back(x);
        }
    }
    return cuts;
}

} // namespace

std::vector<int> groundEdgeCuts(const QImage& grey, Qt::Orientation cuts)
{
    if (grey.format() != QImage::Format_Grayscale8 || grey.isNull()) {
        return {};
    }
    return cuts == Qt::Vertical ? columnEdgeCuts(grey) : columnEdgeCuts(transposed(grey));
}

QRect withoutEdgeStrips(const QImage& grey, QRect part)
{
    part &= grey.rect();
    const auto plain = [&](int y) {
        const uchar* row = grey.constScanLine(y) + part.left();
        const auto [low, high] = std::minmax_element(row, row + part.width());
        return *high - *low <= blankSpread;
    };
    if (part.isEmpty()) {
        return part;
    }
    if (part.bottom() + 1 < grey.height()) {
        while (part.height() > 2 && plain(part.bottom()) && plain(part.bottom() - 1)) {
            part.setBottom(part.bottom() - 1);
        }
    }
    if (part.top() > 0) {
        while (part.height() > 2 && plain(part.top()) && plain(part.top() + 1)) {
            part.setTop(part.top() + 1);
        }
    }
    return part;
}

qsizetype pieceWork(const QImage& grey)
{
    qsizetype steps = 0;
    if (grey.format() != QImage::Format_Grayscale8) {
        return steps;
    }
    for (int y = 0; y < grey.height(); y += 2) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 1; x < grey.width(); ++x) {
            steps += std::abs(int(row[x]) - int(row[x - 1])) > blankSpread ? 1 : 0;
        }
    }
    return steps;
}

bool evenLines(const QImage& grey)
{
    if (grey.format() != QImage::Format_Grayscale8 || grey.isNull()) {
        return false;
    }
    const Rows rows{rowInfo(grey, nullptr)};
    int lowest = std::numeric_limits<int>::max();
    int tallest = 0;
    for (int y = 0; y < rows.height();) {
        if (rows.blank(y)) {
            ++y;
            continue;
        }
        const int first = y;
        while (y < rows.height() && !rows.blank(y)) {
            ++y;
        }
        lowest = std::min(lowest, y - first);
        tallest = std::max(tallest, y - first);
    }
    return tallest > 0 && tallest <= 2 * lowest;
}

bool lightOnDark(const QImage& grey)
{
    if (grey.format() != QImage::Format_Grayscale8 || grey.isNull()) {
        return false;
    }
    std::array<std::int64_t, 256> counts{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            ++counts[row[x]];
        }
    }
    const int ground = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    const auto onGround = [ground](uchar v) { return std::abs(int(v) - ground) <= blankSpread; };
    // What meets the ground along the rows: the strokes of text on it, the edges of fields and panels on it.
    std::int64_t lighter = 0;
    std::int64_t darker = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 1; x < grey.width(); ++x) {
            if (onGround(row[x - 1]) == onGround(row[x])) {
                continue;
            }
            const int off = onGround(row[x]) ? row[x - 1] : row[x];
            (off > ground ? lighter : darker) += 1;
        }
    }
    return lighter > darker;
}

bool singleBlock(const QImage& grey)
{
    const int width = grey.width();
    const int height = grey.height();
    if (grey.format() != QImage::Format_Grayscale8 || width == 0 || height == 0) {
        return false;
    }
    std::array<int, 256> counts{};
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            ++counts[row[x]];
        }
    }
    const int ground = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    const auto alike = [](uchar a, uchar b) { return std::abs(int(a) - int(b)) <= blankSpread; };
    // Runs of alike pixels off the ground, along the row and down each column.
    std::vector<int> down(std::size_t(width), 0);
    bool ink = false;
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        const uchar* above = y > 0 ? grey.constScanLine(y - 1) : nullptr;
        int across = 0;
        for (int x = 0; x < width; ++x) {
            int& run = down[std::size_t(x)];
            if (alike(row[x], uchar(ground))) {
                across = 0;
                run = 0;
                continue;
            }
            ink = true;
            across = x > 0 && alike(row[x], row[x - 1]) ? across + 1 : 1;
            run = above != nullptr && alike(row[x], above[x]) ? run + 1 : 1;
            if (across >= ruleRun || run >= ruleRun) {
                return false;
            }
        }
    }
    return ink;
}

QImage greyscale(const QImage& image, QThreadPool& pool)
{
    const int stripes = (image.height() + greyStripeRows - 1) / greyStripeRows;
    if (stripes < 2 || image.colorCount() > 0 || image.format() == QImage::Format_Grayscale8) {
        return image.convertToFormat(QImage::Format_Grayscale8);
    }
    QImage grey(image.size(), QImage::Format_Grayscale8);
    uchar* const bits = grey.bits(); // detached here, written by rows below
    const qsizetype greyLine = grey.bytesPerLine();
    QColorSpace colorSpace; // that the conversion gives
    inStripes(stripes, &pool, [&](int stripe) {
        const int top = stripe * greyStripeRows;
        const int rows = std::min(greyStripeRows, image.height() - top);
        QImage part(image.constScanLine(top), image.width(), rows, image.bytesPerLine(), image.format());
        part.setColorSpace(image.colorSpace());
        const QImage out = part.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < rows; ++y) {
            std::memcpy(bits + (top + y) * greyLine, out.constScanLine(y), std::size_t(image.width()));
        }
        if (stripe == 0) {
            colorSpace = out.colorSpace();
        }
    });
    grey.setColorSpace(colorSpace);
    return grey;
}

QByteArray rgbaBytes(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const qsizetype rowBytes = qsizetype(rgba.width()) * 4;
    QByteArray bytes(rowBytes * rgba.height(), Qt::Uninitialized);
    for (int y = 0; y < rgba.height(); ++y) {
        std::copy_n(reinterpret_cast<const char*>(rgba.constScanLine(y)), rowBytes, bytes.data() + rowBytes * y);
    }
    return bytes;
}

} // namespace vantrop::platform
