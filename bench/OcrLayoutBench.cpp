// Reading order and selection over a full screen of recognised words: about 2500 words in 150 lines and 3 columns,
// what a dense 1920x1080 screenshot gives. The overlay lays the lines out once and selects on every drag; the
// anchor is a plain top-then-left sort of the same words, the reading order one would get without layout. Then long
// documents of one-word lines (8 000 and 50 000, double spaced, so that the cut peels them one by one): the layout
// once, and a drag move over it.
#include "capture/ocr/OcrLayout.h"
#include "capture/ocr/OcrSelection.h"
#include "capture/ocr/OcrText.h"

#include <benchmark/benchmark.h>

#include <QPointF>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace vantrop;

constexpr int columns = 3;
constexpr int linesPerColumn = 50;
constexpr double columnWidth = 600;
constexpr double columnGap = 40;
constexpr double textHeight = 14;
constexpr double lineStep = 20;
constexpr double unitWidth = 6.5;
constexpr double space = 5;

// Lines of words 2 to 7 units long filling each column, a blank line between paragraphs of 6 to 10 lines.
OcrLines screen()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(2, 7);
    std::uniform_int_distribution<int> paragraphLength(6, 10);
    OcrLines lines;
    for (int c = 0; c < columns; ++c) {
        const double left = 20 + c * (columnWidth + columnGap);
        double y = 30;
        int untilBreak = paragraphLength(random);
        for (int l = 0; l < linesPerColumn; ++l) {
            std::vector<OcrWordPtr> words;
            double x = left;
            while (true) {
                const int units = length(random);
                const double width = units * unitWidth;
                if (x + width > left + columnWidth) {
                    break;
                }
                QString text(units, QChar(char16_t(u'a' + units)));
                if (words.empty() && l % 17 == 3) {
                    text = QStringLiteral("1"); // now and then a lone one, for the repair to look at
                }
                words.push_back(makeOcrWord(text, {x, y, width, textHeight}));
                x += width + space;
            }
            lines.push_back(makeOcrLine(std::move(words)));
            y += lineStep;
            if (--untilBreak == 0) {
                y += lineStep;
                untilBreak = paragraphLength(random);
            }
        }
    }
    return lines;
}

std::size_t wordCount(const OcrLines& lines)
{
    std::size_t n = 0;
    for (const OcrLinePtr& line : lines) {
        n += line->words().size();
    }
    return n;
}

// The overlay's work for one screenshot and one drag: repair, split, then a selection from the tenth line of the
// first column to the fortieth line of the second.
std::size_t layoutAndDrag(const OcrLines& recognised)
{
    const OcrLines shown = OcrLayout::splitLines(OcrText::fixMisreadI(recognised));
    const OcrWord& anchor = *shown[10]->words()[2];
    const OcrWord& target = *shown[linesPerColumn + 40]->words()[3];
    const auto selection =
        OcrText::selectionBetween(shown, anchor, QPointF(target.box().midX(), target.box().midY()), nullptr);
    return selection ? std::size_t(selection->wordCount) : 0;
}

// The anchor: every word sorted by top, then left.
std::size_t plainSort(const OcrLines& recognised)
{
    std::vector<OcrWordPtr> words;
    for (const OcrLinePtr& line : recognised) {
        words.insert(words.end(), line->words().begin(), line->words().end());
    }
    std::stable_sort(words.begin(), words.end(), [](const OcrWordPtr& a, const OcrWordPtr& b) {
        return a->box().y != b->box().y ? a->box().y < b->box().y : a->box().x < b->box().x;
    });
    return words.size();
}

template <typename Work> double medianMilliseconds(Work work, const OcrLines& lines, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(work(lines));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[std::size_t(runs / 2)];
}

void LayoutAndDragSelection(benchmark::State& state)
{
    const OcrLines lines = screen();
    for (auto _ : state) {
        benchmark::DoNotOptimize(layoutAndDrag(lines));
    }
}

void DragMoveWordsBetween(benchmark::State& state)
{
    const OcrLines shown = OcrLayout::splitLines(screen());
    const OcrWord& anchor = *shown[10]->words()[2];
    const OcrWord& target = *shown[linesPerColumn + 40]->words()[3];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            OcrLayout::wordsBetween(shown, anchor, QPointF(target.box().midX(), target.box().midY())));
    }
}

void AnchorPlainSort(benchmark::State& state)
{
    const OcrLines lines = screen();
    for (auto _ : state) {
        benchmark::DoNotOptimize(plainSort(lines));
    }
}

BENCHMARK(LayoutAndDragSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(DragMoveWordsBetween)->Unit(benchmark::kMillisecond);
BENCHMARK(AnchorPlainSort)->Unit(benchmark::kMillisecond);

} // namespace

// Lines of one word each, down a page and double spaced, in columns of 1 000 lines.
OcrLines oneWordLines(int count)
{
    OcrLines lines;
    for (int i = 0; i < count; ++i) {
        const double x = 20 + (i / 1000) * 200;
        const double y = 30 + (i % 1000) * 2 * lineStep;
        lines.push_back(makeOcrLine({makeOcrWord(QStringLiteral("word"), {x, y, 4 * unitWidth, textHeight})}));
    }
    return lines;
}

void reportLongDocuments()
{
    for (const int count : {8000, 50000}) {
        const OcrLines lines = oneWordLines(count);
        const double layout = medianMilliseconds([](const OcrLines& l) { return OcrLayout::Layout(l).words().size(); },
                                                 lines, count > 10000 ? 5 : 21);
        const double anchor = medianMilliseconds(plainSort, lines, 21);
        const OcrLayout::Layout laidOut(lines);
        const OcrWord& first = *laidOut.words()[5];
        const OcrWord& last = *laidOut.words()[laidOut.words().size() - 5];
        const double move = medianMilliseconds(
            [&](const OcrLines&) {
                return OcrLayout::wordsBetween(laidOut, first, QPointF(last.box().midX(), last.box().midY())).size();
            },
            lines, 101);
        std::printf("%d one-word lines: layout %.3f ms (goal at most 20 ms for 8000), drag move %.3f ms (goal at "
                    "most 1 ms); anchor, plain top-left sort: %.3f ms\n",
                    count, layout, move, anchor);
    }
}

int main(int argc, char** argv)
{
    const OcrLines lines = screen();
    std::printf("screen: %zu words in %zu lines, %d columns; the drag selects %zu words\n", wordCount(lines),
                lines.size(), columns, layoutAndDrag(lines));
    const double ours = medianMilliseconds(layoutAndDrag, lines, 101);
    const double anchor = medianMilliseconds(plainSort, lines, 101);
    std::printf("layout + drag selection: %.3f ms (goal below 5 ms); anchor, plain top-left sort: %.3f ms\n", ours,
                anchor);
    reportLongDocuments();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
