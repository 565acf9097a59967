// The pointer queries of the recognised-text overlay: the word under a point, the words between an anchor and a
// point, and the snapping of a drag rectangle.
#include "capture/ocr/OcrLayout.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace vantrop {

namespace {

struct Distance {
    double dx;
    double dy;
};

// Distance of the point outside the box along each axis, 0 inside.
Distance distanceOutside(const Box& box, QPointF point)
{
    return {std::max({box.x - point.x(), point.x() - box.maxX(), 0.0}),
            std::max({box.y - point.y(), point.y() - box.maxY(), 0.0})};
}

// Index in the reading-order word list at which the point falls among the lines of the anchor's column.
std::size_t insertionIndex(const std::vector<OcrLayout::ColumnParagraph>& paragraphs, const OcrWord& anchor,
                           QPointF point)
{
    std::optional<int> anchorColumn;
    for (const OcrLayout::ColumnParagraph& p : paragraphs) {
        for (const OcrLinePtr& line : p.paragraph.lines) {
            for (const OcrWordPtr& word : line->words()) {
                if (word.get() == &anchor) {
                    anchorColumn = p.columnId;
                    break;
                }
            }
            if (anchorColumn) {
                break;
            }
        }
        if (anchorColumn) {
            break;
        }
    }
    if (!anchorColumn) {
        return 0;
    }
    constexpr double largest = std::numeric_limits<double>::max();
    Distance best{largest, largest};
    const OcrLine* bestLine = nullptr;
    std::size_t bestCount = 0;
    std::size_t count = 0;
    for (const OcrLayout::ColumnParagraph& p : paragraphs) {
        for (const OcrLinePtr& line : p.paragraph.lines) {
            if (p.columnId == *anchorColumn) {
                const Distance d = distanceOutside(line->box(), point);
                if (d.dy < best.dy || (d.dy == best.dy && d.dx < best.dx)) {
                    best = d;
                    bestLine = line.get();
                    bestCount = count;
                }
            }
            count += line->words().size();
        }
    }
    if (bestLine == nullptr) {
        return 0;
    }
    std::size_t leading = 0;
    while (leading < bestLine->words().size() && bestLine->words()[leading]->box().midX() < point.x()) {
        ++leading;
    }
    return bestCount + leading;
}

std::optional<std::size_t> indexOf(const std::vector<OcrWordPtr>& words, const OcrWord* word)
{
    const auto it = std::find_if(words.begin(), words.end(), [word](const OcrWordPtr& w) { return w.get() == word; });
    if (it == words.end()) {
        return std::nullopt;
    }
    return std::size_t(it - words.begin());
}

} // namespace

Box OcrLayout::snapRect(const OcrLines& lines, const Box& rect, double padding)
{
    std::vector<Box> boxes;
    for (const OcrLinePtr& line : lines) {
        for (const OcrWordPtr& word : line->words()) {
            const Box& box = word->box();
            if (rect.contains(QPointF(box.midX(), box.midY()))) {
                boxes.push_back(box.expanded(padding));
            }
        }
    }
    if (boxes.empty()) {
        return rect;
    }
    boxes.push_back(rect);
    return Box::unionOf(boxes);
}

OcrWordPtr OcrLayout::wordAt(const OcrLines& lines, QPointF point)
{
    double heights = 0;
    std::size_t count = 0;
    for (const OcrLinePtr& line : lines) {
        for (const OcrWordPtr& word : line->words()) {
            heights += word->box().height;
            ++count;
        }
    }
    if (count == 0) {
        return nullptr;
    }
    const double tolerance = std::max(0.15 * (heights / double(count)), 2.0);
    OcrWordPtr best;
    double bestDistance = 0;
    for (const OcrLinePtr& line : lines) {
        for (const OcrWordPtr& word : line->words()) {
            if (!word->box().expanded(tolerance).contains(point)) {
                continue;
            }
            const Distance d = distanceOutside(word->box(), point);
            const double distance = d.dx + d.dy;
            if (!best || distance < bestDistance) {
                best = word;
                bestDistance = distance;
            }
        }
    }
    return best;
}

std::vector<OcrWordPtr> OcrLayout::wordsBetween(const OcrLines& lines, const OcrWord& anchor, QPointF point)
{
    const std::vector<ColumnParagraph> paragraphs = columnParagraphs(lines);
    const std::vector<OcrWordPtr> words = readingOrderWords(paragraphs);
    const std::optional<std::size_t> a = indexOf(words, &anchor);
    if (!a) {
        return {};
    }
    std::size_t from = 0;
    std::size_t to = 0; // inclusive
    if (const OcrWordPtr under = wordAt(lines, point)) {
        const std::optional<std::size_t> b = indexOf(words, under.get());
        if (!b) {
            return {};
        }
        from = std::min(*a, *b);
        to = std::max(*a, *b);
    } else {
        const std::size_t k = insertionIndex(paragraphs, anchor, point);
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
