#include "capture/ocr/OcrLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace vantrop {

namespace {

// A horizontal or vertical extent of a line.
struct Interval {
    double start;
    double end;
};

struct Gap {
    double start;
    double end;
    double width() const { return end - start; }
};

// The element at index n/2 of the sorted values (the upper middle one for an even count).
double upperMedian(std::vector<double> values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Whether gap i of the line splits it: wider than 2.5 text heights, and either the line has fewer than three gaps
// or the gap is wider than four times the median of the others.
bool splitsAt(const std::vector<double>& gaps, std::size_t i, double threshold)
{
    if (!(gaps[i] > threshold)) {
        return false;
    }
    if (gaps.size() < 3) {
        return true;
    }
    std::vector<double> others;
    others.reserve(gaps.size() - 1);
    for (std::size_t j = 0; j < gaps.size(); ++j) {
        if (j != i) {
            others.push_back(gaps[j]);
        }
    }
    return gaps[i] > 4 * upperMedian(std::move(others));
}

struct Block {
    OcrLines lines;
    int columnId;
};

// Counts over positions 0..n-1: add, prefix sums, and the position of the k-th counted element.
class Fenwick {
public:
    explicit Fenwick(std::size_t n = 0) : m_tree(n + 1, 0) {}
    void add(std::size_t at, int delta)
    {
        for (std::size_t i = at + 1; i < m_tree.size(); i += i & (~i + 1)) {
            m_tree[i] += delta;
        }
    }
    // The count over positions [0, end).
    int prefix(std::size_t end) const
    {
        int sum = 0;
        for (std::size_t i = end; i > 0; i -= i & (~i + 1)) {
            sum += m_tree[i];
        }
        return sum;
    }
    // The position of the element with k counted elements before it (k below the total).
    std::size_t kth(int k) const
    {
        std::size_t at = 0;
        std::size_t step = 1;
        while (step * 2 < m_tree.size()) {
            step *= 2;
        }
        for (; step > 0; step /= 2) {
            if (at + step < m_tree.size() && m_tree[at + step] <= k) {
                at += step;
                k -= m_tree[at];
            }
        }
        return at;
    }

private:
    std::vector<int> m_tree;
};

// Closed intervals on one axis that can be removed again, and the widest band between them that none covers (the
// first of equal widths). The axis is cut at the intervals' ends into alternating units: the point of each end and
// the open stretch to the next; an interval covers the units from its start point to its end point, so intervals
// that touch leave no band and one of zero length still splits one.
class Coverage {
public:
    Coverage() = default;
    explicit Coverage(const std::vector<Interval>& intervals)
    {
        for (const Interval& interval : intervals) {
            m_coordinates.push_back(interval.start);
            m_coordinates.push_back(interval.end);
        }
        std::sort(m_coordinates.begin(), m_coordinates.end());
        m_coordinates.erase(std::unique(m_coordinates.begin(), m_coordinates.end()), m_coordinates.end());
        if (m_coordinates.empty()) {
            return;
        }
        const std::size_t units = 2 * m_coordinates.size() - 1;
        m_leaves = 1;
        while (m_leaves < units) {
            m_leaves *= 2;
        }
        m_nodes.assign(2 * m_leaves, Node{});
        // Every count first, then every summary once, bottom up.
        for (const Interval& interval : intervals) {
            count(interval, 1);
        }
        for (std::size_t node = 2 * m_leaves; node-- > 1;) {
            summarise(node);
        }
    }

    void remove(const Interval& interval)
    {
        m_touched.clear();
        const auto [first, last] = count(interval, -1);
        // The nodes whose count changed, then their ancestors, which lie on the paths up from both ends.
        for (const std::size_t node : m_touched) {
            summarise(node);
        }
        for (std::size_t l = (first + m_leaves) / 2, r = (last + m_leaves) / 2; l >= 1; l /= 2, r /= 2) {
            summarise(l);
            if (r != l) {
                summarise(r);
            }
        }
    }

    std::optional<Gap> widest() const
    {
        if (m_nodes.empty() || !m_nodes[1].hasBest) {
            return std::nullopt;
        }
        return Gap{m_nodes[1].bestStart, m_nodes[1].bestEnd};
    }

private:
    struct Node {
        int covers = 0;       // intervals covering the whole node, counted here only
        bool any = false;     // some unit is covered
        bool hasBest = false; // an uncovered run with covered units on both sides
        double prefixEnd = 0; // the uncovered run at the start ends here (the node's start: none)
        double suffixStart = 0;
        double bestStart = 0;
        double bestEnd = 0;
    };

    // Units past the last coordinate (filling the tree to a power of two) have no length and are never covered.
    double unitStart(std::size_t unit) const { return m_coordinates[std::min(unit / 2, m_coordinates.size() - 1)]; }
    double unitEnd(std::size_t unit) const { return m_coordinates[std::min((unit + 1) / 2, m_coordinates.size() - 1)]; }
    std::size_t pointUnit(double coordinate) const
    {
        return 2 * std::size_t(std::lower_bound(m_coordinates.begin(), m_coordinates.end(), coordinate) -
                               m_coordinates.begin());
    }

    // Adds `delta` to the nodes that make up the interval's units; returns its first and last unit.
    std::pair<std::size_t, std::size_t> count(const Interval& interval, int delta)
    {
        const std::size_t first = pointUnit(interval.start);
        const std::size_t last = pointUnit(interval.end);
        for (std::size_t l = first + m_leaves, r = last + m_leaves + 1; l < r; l /= 2, r /= 2) {
            if (l & 1) {
                m_touched.push_back(l);
                m_nodes[l++].covers += delta;
            }
            if (r & 1) {
                m_touched.push_back(--r);
                m_nodes[r].covers += delta;
            }
        }
        return {first, last};
    }

    void summarise(std::size_t node)
    {
        const std::size_t height = std::size_t(std::bit_width(m_leaves) - std::bit_width(node));
        const std::size_t from = (node << height) - m_leaves;
        const std::size_t to = from + (std::size_t(1) << height) - 1;
        Node& n = m_nodes[node];
        n.hasBest = false;
        if (n.covers > 0) {
            n.any = true;
            n.prefixEnd = unitStart(from);
            n.suffixStart = unitEnd(to);
            return;
        }
        if (height == 0) {
            n.any = false;
            n.prefixEnd = unitEnd(to);
            n.suffixStart = unitStart(from);
            return;
        }
        const Node& left = m_nodes[2 * node];
        const Node& right = m_nodes[2 * node + 1];
        n.any = left.any || right.any;
        n.prefixEnd = left.any ? left.prefixEnd : right.prefixEnd;
        n.suffixStart = right.any ? right.suffixStart : left.suffixStart;
        const auto consider = [&n](double start, double end) {
            if (!n.hasBest || end - start > n.bestEnd - n.bestStart) {
                n.hasBest = true;
                n.bestStart = start;
                n.bestEnd = end;
            }
        };
        if (left.hasBest) {
            consider(left.bestStart, left.bestEnd);
        }
        if (left.any && right.any && left.suffixStart < right.prefixEnd) {
            consider(left.suffixStart, right.prefixEnd);
        }
        if (right.hasBest) {
            consider(right.bestStart, right.bestEnd);
        }
    }

    std::vector<double> m_coordinates;
    std::size_t m_leaves = 0;
    std::vector<Node> m_nodes;
    std::vector<std::size_t> m_touched;
};

// The line boxes of one cut and their heights, by position in the input.
struct CutLines {
    const OcrLines& lines;
    std::vector<Interval> horizontal;
    std::vector<Interval> vertical;
    std::vector<double> heights;
};

// One order of a part's lines (by left edge or by top edge, then input position) with the ones taken out marked:
// a split hands the smaller side to a new part and takes its lines out of this one.
class Order {
public:
    Order() = default;
    Order(std::vector<std::size_t> lines, std::vector<std::size_t>& position)
        : m_lines(std::move(lines)), m_live(m_lines.size()), m_next(m_lines.size() + 1), m_end(m_lines.size())
    {
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            position[m_lines[i]] = i;
            m_live.add(i, 1);
            m_next[i] = i;
        }
        m_next[m_lines.size()] = m_lines.size();
    }

    std::size_t begin() const { return m_begin; }
    std::size_t end() const { return m_end; }
    std::size_t line(std::size_t at) const { return m_lines[at]; }
    // The first position from `at` on whose line is still here.
    std::size_t nextLive(std::size_t at)
    {
        std::size_t root = at;
        while (m_next[root] != root) {
            root = m_next[root];
        }
        while (m_next[at] != root) {
            at = std::exchange(m_next[at], root);
        }
        return root;
    }
    int count(std::size_t from, std::size_t to) const { return m_live.prefix(to) - m_live.prefix(from); }
    void take(std::size_t at)
    {
        m_live.add(at, -1);
        m_next[at] = at + 1;
    }
    void narrow(std::size_t from, std::size_t to)
    {
        m_begin = from;
        m_end = to;
    }
    // The live lines in [from, to).
    template <class Visit> void forEach(std::size_t from, std::size_t to, Visit visit)
    {
        for (std::size_t at = nextLive(from); at < to; at = nextLive(at + 1)) {
            visit(m_lines[at]);
        }
    }

private:
    std::vector<std::size_t> m_lines;
    Fenwick m_live;
    std::vector<std::size_t> m_next;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

// The lines of one step of the cut with what the step asks of them: the median text height, and the widest bands
// across and down.
class Part {
public:
    // A part of the given lines (positions in the input, ascending); its structures are built by prepare().
    explicit Part(std::vector<std::size_t> members) : m_members(std::move(members)), m_count(int(m_members.size())) {}

    bool prepared() const { return m_prepared; }
    const std::vector<std::size_t>& members() const { return m_members; }

    void prepare(const CutLines& all, std::vector<std::size_t>& positionX, std::vector<std::size_t>& positionY)
    {
        m_prepared = true;
        const std::vector<std::size_t> members = std::move(m_members);
        m_coverX = Coverage(intervals(all.horizontal, members));
        m_coverY = Coverage(intervals(all.vertical, members));
        std::vector<std::size_t> byX = members;
        std::sort(byX.begin(), byX.end(), [&](std::size_t a, std::size_t b) {
            return all.horizontal[a].start != all.horizontal[b].start
                       ? all.horizontal[a].start < all.horizontal[b].start
                       : a < b;
        });
        std::vector<std::size_t> byY = members;
        std::sort(byY.begin(), byY.end(), [&](std::size_t a, std::size_t b) {
            return all.vertical[a].start != all.vertical[b].start ? all.vertical[a].start < all.vertical[b].start
                                                                  : a < b;
        });
        m_x = Order(std::move(byX), positionX);
        m_y = Order(std::move(byY), positionY);
        for (const std::size_t line : members) {
            m_heightValues.push_back(all.heights[line]);
        }
        std::sort(m_heightValues.begin(), m_heightValues.end());
        m_heightValues.erase(std::unique(m_heightValues.begin(), m_heightValues.end()), m_heightValues.end());
        m_heights = Fenwick(m_heightValues.size());
        for (const std::size_t line : members) {
            m_heights.add(heightIndex(all.heights[line]), 1);
        }
    }

    int count() const { return m_count; }
    double medianHeight() const { return m_heightValues[m_heights.kth(m_count / 2)]; }
    std::optional<Gap> widestAcross() const { return m_coverX.widest(); }
    std::optional<Gap> widestDown() const { return m_coverY.widest(); }
    Order& byX() { return m_x; }
    Order& byY() { return m_y; }

    // Takes a line out (it moves to the other side of a split).
    void take(const CutLines& all, std::size_t line, std::size_t positionX, std::size_t positionY, bool keepX,
              bool keepY)
    {
        if (!keepX) {
            m_x.take(positionX);
        }
        if (!keepY) {
            m_y.take(positionY);
        }
        m_coverX.remove(all.horizontal[line]);
        m_coverY.remove(all.vertical[line]);
        m_heights.add(heightIndex(all.heights[line]), -1);
        --m_count;
    }

    bool takesNewColumnId = false;
    int columnId = 0;

private:
    static std::vector<Interval> intervals(const std::vector<Interval>& all, const std::vector<std::size_t>& members)
    {
        std::vector<Interval> out;
        out.reserve(members.size());
        for (const std::size_t line : members) {
            out.push_back(all[line]);
        }
        return out;
    }
    std::size_t heightIndex(double height) const
    {
        return std::size_t(std::lower_bound(m_heightValues.begin(), m_heightValues.end(), height) -
                           m_heightValues.begin());
    }

    std::vector<std::size_t> m_members; // until prepared
    bool m_prepared = false;
    int m_count = 0;
    Coverage m_coverX;
    Coverage m_coverY;
    Order m_x;
    Order m_y;
    std::vector<double> m_heightValues;
    Fenwick m_heights;
};

void emitLeaf(const CutLines& all, Part& part, int columnId, std::vector<Block>& blocks)
{
    std::vector<std::size_t> members;
    if (part.prepared()) {
        Order& order = part.byY();
        order.forEach(order.begin(), order.end(), [&](std::size_t line) { members.push_back(line); });
    } else {
        members = part.members();
    }
    // Top to bottom, then left to right, then input order.
    std::sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
        const Box& boxA = all.lines[a]->box();
        const Box& boxB = all.lines[b]->box();
        if (boxA.y != boxB.y) {
            return boxA.y < boxB.y;
        }
        if (boxA.x != boxB.x) {
            return boxA.x < boxB.x;
        }
        return a < b;
    });
    OcrLines lines;
    lines.reserve(members.size());
    for (const std::size_t line : members) {
        lines.push_back(all.lines[line]);
    }
    blocks.push_back({std::move(lines), columnId});
}

// The recursive cut into columns (first) and blocks, with an explicit stack: a screen of tiny words may nest the
// cut as deep as it has lines. Each step reads its median and widest bands from its part's structures; a split
// builds a new part for its smaller side only and takes those lines out of the part the larger side keeps, so every
// line moves O(log n) times. Boxes must have finite, non-negative sizes.
std::vector<Block> cut(const OcrLines& all)
{
    CutLines data{all, {}, {}, {}};
    for (const OcrLinePtr& line : all) {
        data.horizontal.push_back({line->box().x, line->box().maxX()});
        data.vertical.push_back({line->box().y, line->box().maxY()});
        data.heights.push_back(line->height());
    }
    std::vector<std::size_t> positionX(all.size());
    std::vector<std::size_t> positionY(all.size());
    std::vector<std::size_t> everyLine(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        everyLine[i] = i;
    }

    std::vector<Block> blocks;
    int counter = 0;
    std::vector<std::unique_ptr<Part>> stack;
    stack.push_back(std::make_unique<Part>(std::move(everyLine)));
    while (!stack.empty()) {
        std::unique_ptr<Part> part = std::move(stack.back());
        stack.pop_back();
        const int columnId = part->takesNewColumnId ? ++counter : part->columnId;
        if (part->count() < 2) {
            emitLeaf(data, *part, columnId, blocks);
            continue;
        }
        if (!part->prepared()) {
            part->prepare(data, positionX, positionY);
        }
        const double median = part->medianHeight();
        // The lines before the band (left of it, or above it) are those that start before its end.
        const auto split = [&](const Gap& gap, bool across) -> std::pair<std::unique_ptr<Part>, std::unique_ptr<Part>> {
            Order& order = across ? part->byX() : part->byY();
            const std::vector<Interval>& extents = across ? data.horizontal : data.vertical;
            std::size_t low = order.begin();
            std::size_t high = order.end();
            while (low < high) {
                const std::size_t middle = (low + high) / 2;
                if (extents[order.line(middle)].start < gap.end) {
                    low = middle + 1;
                } else {
                    high = middle;
                }
            }
            const std::size_t at = low;
            const int before = order.count(order.begin(), at);
            const bool beforeIsSmaller = before <= part->count() - before;
            std::vector<std::size_t> moved;
            if (beforeIsSmaller) {
                order.forEach(order.begin(), at, [&](std::size_t line) { moved.push_back(line); });
            } else {
                order.forEach(at, order.end(), [&](std::size_t line) { moved.push_back(line); });
            }
            for (const std::size_t line : moved) {
                part->take(data, line, positionX[line], positionY[line], across, !across);
            }
            if (beforeIsSmaller) {
                order.narrow(at, order.end());
            } else {
                order.narrow(order.begin(), at);
            }
            std::sort(moved.begin(), moved.end());
            auto other = std::make_unique<Part>(std::move(moved));
            return beforeIsSmaller ? std::pair{std::move(other), std::move(part)}
                                   : std::pair{std::move(part), std::move(other)};
        };
        if (const auto gap = part->widestAcross(); gap && gap->width() >= 1.2 * median) {
            auto [left, right] = split(*gap, true);
            left->takesNewColumnId = true;
            right->takesNewColumnId = true;
            stack.push_back(std::move(right));
            stack.push_back(std::move(left));
            continue;
        }
        if (const auto gap = part->widestDown(); gap && gap->width() >= 0.8 * median) {
            auto [top, bottom] = split(*gap, false);
            for (Part* half : {top.get(), bottom.get()}) {
                half->takesNewColumnId = false;
                half->columnId = columnId;
            }
            stack.push_back(std::move(bottom));
            stack.push_back(std::move(top));
            continue;
        }
        emitLeaf(data, *part, columnId, blocks);
    }
    return blocks;
}

qsizetype textLength(const OcrLine& line)
{
    qsizetype length = 0;
    for (const OcrWordPtr& word : line.words()) {
        length += word->text().size();
    }
    return length;
}

// Whether the candidate continues a paragraph whose last line is `previous`; `previousIsOnly` allows the first line
// of a paragraph to be indented by up to four line heights.
bool continuesParagraph(const OcrLine& previous, const OcrLine& candidate, bool previousIsOnly)
{
    const double h = std::max(previous.height(), candidate.height());
    if (!(h > 0)) {
        return false;
    }
    const double dy = candidate.box().y - previous.box().y;
    if (dy <= 0 || dy > 1.8 * h) {
        return false;
    }
    const double overlap =
        std::min(previous.box().maxX(), candidate.box().maxX()) - std::max(previous.box().x, candidate.box().x);
    if (!(overlap > 0)) {
        return false;
    }
    qsizetype characters = textLength(previous);
    if (characters < 2) {
        characters = 1;
    }
    const double averageWidth = previous.box().width / double(characters);
    const double tolerance = std::max(0.6 * h, 2 * averageWidth);
    const double dx = candidate.box().x - previous.box().x;
    if (std::abs(dx) <= tolerance) {
        return true;
    }
    return previousIsOnly && dx < 0 && -dx <= 4 * h;
}

// Each line joins the first paragraph (in the order they were begun) whose last line it continues, else begins one.
// Lines come top to bottom, so a paragraph whose last line is more than 1.8 times the tallest height still to come
// above the current line can never be continued again and is no longer looked at.
std::vector<OcrLayout::Paragraph> buildParagraphs(const OcrLines& lines)
{
    const bool topToBottom = std::is_sorted(
        lines.begin(), lines.end(), [](const OcrLinePtr& a, const OcrLinePtr& b) { return a->box().y < b->box().y; });
    std::vector<double> tallestFrom(lines.size() + 1, 0);
    for (std::size_t i = lines.size(); i-- > 0;) {
        tallestFrom[i] = std::max(tallestFrom[i + 1], lines[i]->height());
    }
    std::vector<OcrLines> groups;
    std::vector<std::size_t> open; // groups that may still be continued, in the order they were begun
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const OcrLinePtr& line = lines[i];
        bool joined = false;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < open.size(); ++k) {
            const std::size_t g = open[k];
            const OcrLine& last = *groups[g].back();
            if (topToBottom && line->box().y - last.box().y > 1.8 * std::max(last.height(), tallestFrom[i])) {
                continue; // out of reach for this line and every later one
            }
            open[kept++] = g;
            if (!joined && continuesParagraph(last, *line, groups[g].size() == 1)) {
                groups[g].push_back(line);
                joined = true;
                // The rest are kept as they are; they are looked at again from the next line on.
                for (std::size_t rest = k + 1; rest < open.size(); ++rest) {
                    open[kept++] = open[rest];
                }
                break;
            }
        }
        open.resize(kept);
        if (!joined) {
            open.push_back(groups.size());
            groups.push_back({line});
        }
    }
    std::vector<OcrLayout::Paragraph> out;
    out.reserve(groups.size());
    for (OcrLines& group : groups) {
        out.emplace_back(std::move(group));
    }
    return out;
}

} // namespace

OcrLayout::Paragraph::Paragraph(OcrLines paragraphLines) : lines(std::move(paragraphLines))
{
    std::vector<Box> boxes;
    boxes.reserve(lines.size());
    for (const OcrLinePtr& line : lines) {
        boxes.push_back(line->box());
    }
    box = Box::unionOf(boxes);
}

OcrLines OcrLayout::usableLines(const OcrLines& lines)
{
    const auto usable = [](const OcrWordPtr& word) {
        const Box& box = word->box();
        return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) && std::isfinite(box.height) &&
               box.width >= 0 && box.height >= 0;
    };
    OcrLines out;
    out.reserve(lines.size());
    for (const OcrLinePtr& line : lines) {
        const std::vector<OcrWordPtr>& words = line->words();
        if (std::all_of(words.begin(), words.end(), usable)) {
            out.push_back(line);
            continue;
        }
        std::vector<OcrWordPtr> kept;
        std::copy_if(words.begin(), words.end(), std::back_inserter(kept), usable);
        if (!kept.empty()) {
            out.push_back(makeOcrLine(std::move(kept)));
        }
    }
    return out;
}

OcrLines OcrLayout::splitLines(const OcrLines& lines)
{
    OcrLines out;
    out.reserve(lines.size());
    std::vector<double> gaps;
    for (const OcrLinePtr& line : lines) {
        const std::vector<OcrWordPtr>& words = line->words();
        if (words.size() < 2) {
            out.push_back(line);
            continue;
        }
        gaps.clear();
        for (std::size_t i = 0; i + 1 < words.size(); ++i) {
            gaps.push_back(words[i + 1]->box().x - words[i]->box().maxX());
        }
        const double threshold = 2.5 * line->height();
        std::size_t pieceStart = 0;
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            if (splitsAt(gaps, i, threshold)) {
                out.push_back(
                    makeOcrLine({words.begin() + std::ptrdiff_t(pieceStart), words.begin() + std::ptrdiff_t(i + 1)}));
                pieceStart = i + 1;
            }
        }
        if (pieceStart == 0) {
            out.push_back(line);
        } else {
            out.push_back(makeOcrLine({words.begin() + std::ptrdiff_t(pieceStart), words.end()}));
        }
    }
    return out;
}

std::vector<OcrLayout::ColumnParagraph> OcrLayout::columnParagraphs(const OcrLines& lines)
{
    OcrLines kept;
    for (OcrLinePtr& line : splitLines(usableLines(lines))) {
        if (!line->words().empty()) {
            kept.push_back(std::move(line));
        }
    }
    std::vector<ColumnParagraph> out;
    if (kept.empty()) {
        return out;
    }
    const std::vector<Block> blocks = cut(std::move(kept));
    for (std::size_t start = 0; start < blocks.size();) {
        const int columnId = blocks[start].columnId;
        OcrLines run;
        std::size_t end = start;
        for (; end < blocks.size() && blocks[end].columnId == columnId; ++end) {
            run.insert(run.end(), blocks[end].lines.begin(), blocks[end].lines.end());
        }
        for (Paragraph& paragraph : buildParagraphs(run)) {
            out.push_back({std::move(paragraph), columnId});
        }
        start = end;
    }
    return out;
}

std::vector<OcrLayout::Paragraph> OcrLayout::paragraphs(const OcrLines& lines)
{
    std::vector<Paragraph> out;
    for (ColumnParagraph& p : columnParagraphs(lines)) {
        out.push_back(std::move(p.paragraph));
    }
    return out;
}

std::vector<OcrWordPtr> OcrLayout::readingOrderWords(const std::vector<ColumnParagraph>& paragraphs)
{
    std::vector<OcrWordPtr> words;
    for (const ColumnParagraph& p : paragraphs) {
        for (const OcrLinePtr& line : p.paragraph.lines) {
            words.insert(words.end(), line->words().begin(), line->words().end());
        }
    }
    return words;
}

} // namespace vantrop
