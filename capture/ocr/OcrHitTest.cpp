// The pointer queries of the recognised-text overlay: the word under a point, the words between an anchor and a
// point, and the snapping of a drag rectangle.
#include "capture/ocr/OcrLayout.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace vantrop {

namespace {

// Kept as two parts because insertionIndex() ranks lines by dy before dx, while nearestWord() adds
// the two.
struct Distance {
    double dx;
    double dy;
};

// Distance of the point outside the box along each axis, 0 inside.
Distance distanceOutside(const Box& box, QPointF point)
{
    // For a box from x 10 to 30, a point at 35 gives dx 5, a point at 7 gives 3, and one between
    // the edges gives 0.
    return {std::max({box.x - point.x(), point.x() - box.maxX(), 0.0}),
            std::max({box.y - point.y(), point.y() - box.maxY(), 0.0})};
}

// Index in the reading-order word list at which the point falls among the lines of the anchor's column.
std::size_t insertionIndex(const OcrLayout::Layout& layout, std::size_t anchorIndex, QPointF point)
{
    constexpr double largest = std::numeric_limits<double>::max();
    Distance best{largest, largest};
    const OcrLayout::Layout::PlacedLine* bestLine = nullptr;
    for (const OcrLayout::Layout::PlacedLine& placed : layout.columnLines(layout.columnOf(anchorIndex))) {
        const Distance d = distanceOutside(placed.line->box(), point);
        // Vertical distance decides first, so a point far to the side of a line still picks that
        // line; dx only breaks ties, and on a full tie the earlier line stays.
        if (d.dy < best.dy || (d.dy == best.dy && d.dx < best.dx)) {
            best = d;
            bestLine = &placed;
        }
    }
    if (bestLine == nullptr) {
        return 0;
    }
    const std::vector<OcrWordPtr>& words = bestLine->line->words();
    std::size_t leading = 0;
    // Stops at the first word whose centre is not left of the point. The result is a gap between
    // words: with firstWord 12 and two centres to the left it is 14, and past the last word it is
    // one beyond the line.
    while (leading < words.size() && words[leading]->box().midX() < point.x()) {
        ++leading;
    }
    return bestLine->firstWord + leading;
}

double meanWordHeight(const OcrLines& lines, std::size_t& count)
{
    double heights = 0;
    count = 0;
    for (const OcrLinePtr& line : lines) {
        for (const OcrWordPtr& word : line->words()) {
            heights += word->box().height;
            ++count;
        }
    }
    return count == 0 ? 0 : heights / double(count);
}

OcrWordPtr nearestWord(const OcrLines& lines, double tolerance, QPointF point)
{
    OcrWordPtr best;
    double bestDistance = 0;
    for (const OcrLinePtr& line : lines) {
        for (const OcrWordPtr& word : line->words()) {
            if (!word->box().expanded(tolerance).contains(point)) {
                continue;
            }
            const Distance d = distanceOutside(word->box(), point);
            const double distance = d.dx + d.dy;
            // A point inside a word has distance 0, which beats neighbours reached only through
            // the tolerance. The strict comparison keeps the earlier word on a tie.
            if (!best || distance < bestDistance) {
                best = word;
                bestDistance = distance;
            }
        }
    }
    return best;
}

} // namespace

Box OcrLayout::snapRect(const OcrLines& lines, const Box& rect, double padding)
{
    std::vector<Box> boxes;
    for (const OcrLinePtr& line : lines) {
        for (const OcrWordPtr& word : line->words()) {
            const Box& box = word->box();
            // The word's centre decides, so a word that the rectangle merely clips at its edge is
            // not pulled in.
            if (rect.contains(QPointF(box.midX(), box.midY()))) {
                boxes.push_back(box.expanded(padding));
            }
        }
    }
    if (boxes.empty()) {
        return rect;
    }
    // Adding the rectangle keeps it covered by the result, so snapping can extend the drag but not
    // cut it down.
    boxes.push_back(rect);
    return Box::unionOf(boxes);
}

// Each of these members is computed from the one before it. Members are initialised in the order
// the class declares them, not the order written here, so the declarations must keep this order
// too.
OcrLayout::Layout::Layout(const OcrLines& lines)
    : m_lines(usableLines(lines)), m_columnParagraphs(OcrLayout::columnParagraphs(m_lines)),
      m_words(readingOrderWords(m_columnParagraphs))
{
    m_paragraphs.reserve(m_columnParagraphs.size());
    m_wordIndex.reserve(qsizetype(m_words.size()));
    // wordsBetween() uses these numbers as positions in words(), so this walk must meet the words
    // in the same order as readingOrderWords() lists them.
    std::size_t next = 0;
    for (const ColumnParagraph& p : m_columnParagraphs) {
        m_paragraphs.push_back(p.paragraph);
        std::vector<PlacedLine>& column = m_columnLines[p.columnId];
        for (const OcrLinePtr& line : p.paragraph.lines) {
            column.push_back({line.get(), next});
            for (const OcrWordPtr& word : line->words()) {
                m_wordIndex.insert(word.get(), next++);
                m_wordColumns.push_back(p.columnId);
            }
        }
    }
    std::size_t count = 0;
    const double mean = meanWordHeight(m_lines, count);
    // 15 percent of the mean word height, but at least 2 pixels: a mean of 20 gives 3, a mean of
    // 10 gives 2. wordAt() on plain lines repeats the formula, and both must change together.
    m_hitTolerance = std::max(0.15 * mean, 2.0);
}

std::optional<std::size_t> OcrLayout::Layout::indexOf(const OcrWord& word) const
{
    // The lookup goes by address, so a copy of a word with equal contents is not found.
    const auto found = m_wordIndex.constFind(&word);
    if (found == m_wordIndex.cend()) {
        return std::nullopt;
    }
    return *found;
}

const std::vector<OcrLayout::Layout::PlacedLine>& OcrLayout::Layout::columnLines(int columnId) const
{
    // A reference is returned, so the empty answer needs a vector that outlives the call.
    static const std::vector<PlacedLine> none;
    const auto found = m_columnLines.constFind(columnId);
    return found == m_columnLines.cend() ? none : *found;
}

OcrWordPtr OcrLayout::wordAt(const OcrLines& lines, QPointF point)
{
    const OcrLines usable = usableLines(lines);
    std::size_t count = 0;
    const double mean = meanWordHeight(usable, count);
    if (count == 0) {
        return nullptr;
    }
    return nearestWord(usable, std::max(0.15 * mean, 2.0), point);
}

OcrWordPtr OcrLayout::wordAt(const Layout& layout, QPointF point)
{
    if (layout.words().empty()) {
        return nullptr;
    }
    return nearestWord(layout.lines(), layout.hitTolerance(), point);
}

std::vector<OcrWordPtr> OcrLayout::wordsBetween(const OcrLines& lines, const OcrWord& anchor, QPointF point)
{
    // Builds a whole layout for one query; a caller with many points over the same lines saves
    // that work by keeping a Layout.
    return wordsBetween(Layout(lines), anchor, point);
}

std::vector<OcrWordPtr> OcrLayout::wordsBetween(const Layout& layout, const OcrWord& anchor, QPointF point)
{
    const std::vector<OcrWordPtr>& words = layout.words();
    const std::optional<std::size_t> a = layout.indexOf(anchor);
    if (!a) {
        return {};
    }
    std::size_t from = 0;
    std::size_t to = 0; // inclusive
    if (const OcrWordPtr under = wordAt(layout, point)) {
        const std::optional<std::size_t> b = layout.indexOf(*under);
        if (!b) {
            return {};
        }
        from = std::min(*a, *b);
        to = std::max(*a, *b);
    } else {
        // k is a gap, not a word. With the anchor at 5, k 8 selects 5 to 7, k 3 selects 3 to 5,
        // and k 5 or 6 selects the anchor alone, so the anchor is part of the range either way.
        const std::size_t k = insertionIndex(layout, *a, point);
        if (*a < k) {
            from = *a;
            to = k - 1;
        } else {
            from = k;
            to = *a;
        }
    }
    return {words.begin() + std::ptrdiff_t(from), words.begin() + std::ptrdiff_t(to + 1)};
}

} // namespace vantrop
