#include "capture/ocr/OcrLayout.h"

#include <algorithm>
#include <cmath>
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

// The widest empty band between the intervals; the first of equal widths wins. Touching or overlapping intervals
// make no gap.
std::optional<Gap> widestGap(std::vector<Interval> intervals)
{
    if (intervals.size() < 2) {
        return std::nullopt;
    }
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const Interval& a, const Interval& b) { return a.start < b.start; });
    std::optional<Gap> widest;
    double reach = intervals.front().end;
    for (std::size_t i = 1; i < intervals.size(); ++i) {
        const Interval& next = intervals[i];
        if (reach < next.start) {
            const Gap gap{reach, next.start};
            if (!widest || gap.width() > widest->width()) {
                widest = gap;
            }
        }
        reach = std::max(reach, next.end);
    }
    return widest;
}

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

// A pending step of the recursive cut. A column part takes its id from the shared counter when its turn comes, so
// the left part and everything cut inside it are numbered before the right part.
struct CutStep {
    OcrLines lines;
    bool takesNewColumnId;
    int columnId;
};

void emitLeaf(OcrLines lines, int columnId, std::vector<Block>& blocks)
{
    std::stable_sort(lines.begin(), lines.end(), [](const OcrLinePtr& a, const OcrLinePtr& b) {
        if (a->box().y != b->box().y) {
            return a->box().y < b->box().y;
        }
        return a->box().x < b->box().x;
    });
    blocks.push_back({std::move(lines), columnId});
}

// The recursive cut into columns (first) and blocks, with an explicit stack: a screen of tiny words may nest the
// cut as deep as it has lines.
std::vector<Block> cut(OcrLines all)
{
    std::vector<Block> blocks;
    int counter = 0;
    std::vector<CutStep> stack;
    stack.push_back({std::move(all), false, 0});
    while (!stack.empty()) {
        CutStep step = std::move(stack.back());
        stack.pop_back();
        const int columnId = step.takesNewColumnId ? ++counter : step.columnId;
        OcrLines& lines = step.lines;
        if (lines.size() < 2) {
            emitLeaf(std::move(lines), columnId, blocks);
            continue;
        }
        std::vector<double> heights;
        heights.reserve(lines.size());
        for (const OcrLinePtr& line : lines) {
            heights.push_back(line->height());
        }
        const double median = upperMedian(std::move(heights));

        std::vector<Interval> horizontal;
        horizontal.reserve(lines.size());
        for (const OcrLinePtr& line : lines) {
            horizontal.push_back({line->box().x, line->box().maxX()});
        }
        if (const auto gap = widestGap(std::move(horizontal)); gap && gap->width() >= 1.2 * median) {
            OcrLines left;
            OcrLines right;
            for (OcrLinePtr& line : lines) {
                (line->box().maxX() <= gap->start ? left : right).push_back(line);
            }
            if (!left.empty() && !right.empty()) { // always so for boxes of non-negative size
                stack.push_back({std::move(right), true, 0});
                stack.push_back({std::move(left), true, 0});
                continue;
            }
        }

        std::vector<Interval> vertical;
        vertical.reserve(lines.size());
        for (const OcrLinePtr& line : lines) {
            vertical.push_back({line->box().y, line->box().maxY()});
        }
        if (const auto gap = widestGap(std::move(vertical)); gap && gap->width() >= 0.8 * median) {
            OcrLines top;
            OcrLines bottom;
            for (OcrLinePtr& line : lines) {
                (line->box().maxY() <= gap->start ? top : bottom).push_back(line);
            }
            if (!top.empty() && !bottom.empty()) {
                stack.push_back({std::move(bottom), false, columnId});
                stack.push_back({std::move(top), false, columnId});
                continue;
            }
        }
        emitLeaf(std::move(lines), columnId, blocks);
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

std::vector<OcrLayout::Paragraph> buildParagraphs(const OcrLines& lines)
{
    std::vector<OcrLines> groups;
    for (const OcrLinePtr& line : lines) {
        bool joined = false;
        for (OcrLines& group : groups) {
            if (continuesParagraph(*group.back(), *line, group.size() == 1)) {
                group.push_back(line);
                joined = true;
                break;
            }
        }
        if (!joined) {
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
    for (OcrLinePtr& line : splitLines(lines)) {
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
