// Merging the ways of an ask answer without near duplicates: one way of 10 000 and of 100 000 words, and 4 000 short
// ways over a small vocabulary. The anchor is reading the word sets of the same ways (AskService::wordSet), which any
// merge must do once: a linear merge stays a small multiple of it, and ten times the words take about ten times as
// long. Peak memory is the process's maximum resident size after each shape.
#include "core/language/AskService.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace vantrop;

namespace {

AskWay way(const QString& english)
{
    return AskWay{english, {}, {}};
}

// One way of `words` distinct words, then the same way with one word left out and with one word changed.
AskMore longWays(int words)
{
    QStringList list;
    for (int i = 0; i < words; ++i)
        list.append(QStringLiteral("word%1").arg(i));
    AskMore more;
    more.ways.append(way(list.join(u' ')));
    more.ways.append(way(list.mid(1).join(u' ')));
    list[words / 2] = QStringLiteral("other");
    more.ways.append(way(list.join(u' ')));
    return more;
}

AskMore shortWays()
{
    const char* const vocabulary[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    quint32 seed = 12345;
    AskMore more;
    for (int i = 0; i < 4000; ++i) {
        QStringList words;
        for (quint32 n = (seed = seed * 1664525u + 1013904223u) % 5; n > 0; --n)
            words.append(QLatin1String(vocabulary[(seed = seed * 1664525u + 1013904223u) % 8]));
        more.ways.append(way(words.join(u' ')));
    }
    return more;
}

template <class Work> double medianMilliseconds(Work work, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[std::size_t(runs / 2)];
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

struct Figures {
    double merge = 0;
    double anchor = 0;
};

Figures measure(const AskMore& more, int runs)
{
    const AskBest best;
    Figures figures;
    figures.merge =
        medianMilliseconds([&] { benchmark::DoNotOptimize(AskService::mergedWays(best, more).size()); }, runs);
    figures.anchor = medianMilliseconds(
        [&] {
            qsizetype words = 0;
            for (const AskWay& w : more.ways)
                words += AskService::wordSet(w.english).size();
            benchmark::DoNotOptimize(words);
        },
        runs);
    return figures;
}

} // namespace

int main()
{
    std::printf("merging ask ways (median of the runs; anchor: the word sets of the same ways)\n");
    const Figures ten = measure(longWays(10000), 21);
    std::printf("one way of  10 000 words: merge %8.2f ms, anchor %8.2f ms, ratio %.2f; peak %ld MB (was 55.7 s and "
                "951 MB)\n",
                ten.merge, ten.anchor, ten.merge / ten.anchor, peakMegabytes());
    const Figures hundred = measure(longWays(100000), 5);
    std::printf("one way of 100 000 words: merge %8.2f ms, anchor %8.2f ms, ratio %.2f; peak %ld MB\n", hundred.merge,
                hundred.anchor, hundred.merge / hundred.anchor, peakMegabytes());
    std::printf("ten times the words: the merge took %.1f times as long, the anchor %.1f times (goal: the merge grows "
                "as the anchor does, linearly; the ratio stays small)\n",
                hundred.merge / ten.merge, hundred.anchor / ten.anchor);
    const Figures many = measure(shortWays(), 21);
    std::printf("4 000 short ways:         merge %8.2f ms, anchor %8.2f ms, ratio %.2f\n", many.merge, many.anchor,
                many.merge / many.anchor);
    return 0;
}
