// The word diff of a checked text against its correction, ours against dtl (Debian's libdtl-dev) on the same token
// sequences, for texts of 20, 120, 1000 and 5000 words with a correction about every fifteen words. Then the
// matching of hunks to 5 000 and 20 000 server changes, against tokenizing every change once (what any matching
// pays), and the peak memory of the edit script for two unrelated texts against what its full tables would take.
#include "bench/BenchRandom.h"
#include "core/writing/WordDiff.h"

#include <benchmark/benchmark.h>
#include <dtl/dtl.hpp>

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

using namespace vantrop;

namespace {

using bench::Random;

const char* const words[] = {"the",   "quick",    "answer",  "because", "would",   "sentence", "grammar", "natural",
                             "I",     "think",    "it's",    "better",  "to",      "say",      "this",    "meeting",
                             "we",    "tomorrow", "explain", "example", "people",  "often",    "write",   "their",
                             "there", "which",    "school",  "receive", "believe", "office",   "report",  "finish"};
const char* const misspelt[] = {"teh", "becuase", "recieve", "beleive", "ofice", "scool", "finsh", "wich"};

struct Pair {
    int words = 0;
    QString original;
    QString corrected;
};

// The corrected text is written first; the original gets the user's mistakes.
Pair makePair(int count)
{
    Random random;
    std::string original, corrected;
    const auto append = [](std::string& text, const std::string& word) {
        if (!text.empty() && word != "," && word != ".")
            text += ' ';
        text += word;
    };
    for (int k = 0; k < count; ++k) {
        const std::string word = words[random.below(std::size(words))];
        append(corrected, word);
        switch (random.below(15)) {
        case 0: // misspelt
            append(original, misspelt[random.below(std::size(misspelt))]);
            break;
        case 1: // a word the correction removed
            append(original, word);
            append(original, "very");
            break;
        case 2: // a word the correction added
            break;
        case 3: // another form
            append(original, word + "s");
            break;
        default:
            append(original, word);
        }
        if (k % 12 == 11) {
            append(corrected, ".");
            append(original, random.below(4) == 0 ? "," : ".");
        }
    }
    return {count, QString::fromStdString(original), QString::fromStdString(corrected)};
}

const std::vector<Pair>& pairs()
{
    static const std::vector<Pair> all{makePair(20), makePair(120), makePair(1000), makePair(5000)};
    return all;
}

std::u16string_view unitsOf(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

std::vector<std::u16string_view> tokenTexts(const QString& text)
{
    std::vector<std::u16string_view> texts;
    for (const WordDiff::Token& token : WordDiff::tokenize(unitsOf(text)))
        texts.push_back(token.text);
    return texts;
}

void ours(benchmark::State& state, const Pair* pair)
{
    for (auto _ : state) {
        const WordDiff diff(pair->original, pair->corrected);
        benchmark::DoNotOptimize(diff.hunks().size());
    }
}

// Tokenizing with the same tokenizer, then dtl's shortest edit script over the token texts.
void withDtl(benchmark::State& state, const Pair* pair)
{
    for (auto _ : state) {
        const std::vector<std::u16string_view> a = tokenTexts(pair->original);
        const std::vector<std::u16string_view> b = tokenTexts(pair->corrected);
        dtl::Diff<std::u16string_view, std::vector<std::u16string_view>> diff(a, b);
        diff.compose();
        benchmark::DoNotOptimize(diff.getEditDistance());
    }
}

// Prints each run as usual, then one line per size with both figures and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The fastest repetition stands for the run: on a shared machine it is the least disturbed one.
            if (run.run_type == Run::RT_Iteration)
                m_times.try_emplace(run.run_name.function_name, run.GetAdjustedCPUTime());
            else if (run.aggregate_name == "min")
                m_times[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nword diff against dtl (fastest of the repetitions, CPU time per diff, same token sequences)\n");
        for (const Pair& pair : pairs()) {
            const std::string size = std::to_string(pair.words);
            const auto mine = m_times.find("diff/" + size + "/ours");
            const auto anchor = m_times.find("diff/" + size + "/dtl");
            if (mine == m_times.end() || anchor == m_times.end())
                continue;
            std::printf("%5d words: ours %10.1f us   dtl %10.1f us   ratio %.2f (goal <= 1.50)\n", pair.words,
                        mine->second, anchor->second, mine->second / anchor->second);
        }
    }

private:
    std::map<std::string, double> m_times; // microseconds
};

template <class Work> double milliseconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A correction of 15 000 words (about 1 000 hunks) and `count` changes: first ones that name nothing in the text,
// then, for each hunk, a change whose wording holds it with a word around it (found by the second pass).
void reportChangeMatching()
{
    const Pair pair = makePair(15000);
    const WordDiff diff(pair.original, pair.corrected);
    std::printf("\nchange matching over %lld hunks\n", static_cast<long long>(diff.hunks().size()));
    double previous = 0;
    for (const int count : {5000, 20000}) {
        QList<WriteChange> changes;
        Random random;
        while (changes.size() + diff.hunks().size() < count) {
            WriteChange change;
            change.from =
                QStringLiteral("noise%1 %2").arg(changes.size()).arg(QLatin1String(misspelt[random.below(8)]));
            change.to = QStringLiteral("noise%1 fixed").arg(changes.size());
            changes.append(change);
        }
        for (const DiffHunk& hunk : diff.hunks()) {
            WriteChange change;
            change.from = QStringLiteral("and ") + hunk.oldText + QStringLiteral(" so");
            change.to = QStringLiteral("and ") + hunk.newText + QStringLiteral(" so");
            changes.append(change);
        }
        QList<int> indexes;
        const double ours = milliseconds([&] { indexes = diff.changeIndexes(changes); });
        const double anchor = milliseconds([&] {
            std::size_t units = 0;
            for (const WriteChange& change : changes)
                units += WordDiff::joinedTokens(unitsOf(change.from)).size() +
                         WordDiff::joinedTokens(unitsOf(change.to)).size();
            benchmark::DoNotOptimize(units);
        });
        const auto matched = std::count_if(indexes.begin(), indexes.end(), [](int i) { return i >= 0; });
        std::printf("%6d changes: ours %8.2f ms, anchor (tokenizing every change once) %8.2f ms, ratio %.2f; %lld of "
                    "%lld hunks matched%s\n",
                    count, ours, anchor, ours / anchor, static_cast<long long>(matched),
                    static_cast<long long>(indexes.size()),
                    count == 20000 ? " (was 22-164 s; goal: linear, about 4 times the 5 000 figure)" : "");
        if (previous > 0)
            std::printf("four times the changes took %.1f times as long\n", ours / previous);
        previous = ours;
    }
}

// Two unrelated token sequences, so that every cell of the table matters.
void reportEditScriptMemory()
{
    const int n = 20000;
    Random random;
    std::vector<int> a(n), b(n);
    for (int& x : a)
        x = int(random.below(1000));
    for (int& x : b)
        x = int(random.below(1000)) + 1000;
    const long before = peakMegabytes();
    const double time = milliseconds([&] { benchmark::DoNotOptimize(WordDiff::editScript(a, b).size()); });
    const double table = 5.0 * double(n) * double(n) / 8 / (1024 * 1024);
    std::printf("\nedit script of %d x %d unrelated tokens: %.0f ms, peak %ld MB (before it %ld MB); the full tables "
                "would take %.0f MB (goal: bounded, at most about %lld MB whatever the size)\n",
                n, n, time, peakMegabytes(), before, table,
                static_cast<long long>((4 * WordDiff::maxStoredPoints + WordDiff::maxTableBlockBits / 8) >> 20));
}

} // namespace

int main(int argc, char** argv)
{
    for (const Pair& pair : pairs()) {
        std::fprintf(stderr, "%d words: %lld and %lld units, %zu hunks\n", pair.words,
                     static_cast<long long>(pair.original.size()), static_cast<long long>(pair.corrected.size()),
                     size_t(WordDiff(pair.original, pair.corrected).hunks().size()));
        const std::string size = std::to_string(pair.words);
        using Function = void (*)(benchmark::State&, const Pair*);
        for (const auto& [name, function] :
             {std::pair<const char*, Function>{"ours", ours}, std::pair<const char*, Function>{"dtl", withDtl}}) {
            benchmark::RegisterBenchmark(("diff/" + size + "/" + name).c_str(), function, &pair)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.05)
                ->Repetitions(9)
                ->ComputeStatistics("min",
                                    [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
                ->ReportAggregatesOnly(true);
        }
    }
    // Repetitions of ours and dtl alternate in random order, so that a change of load meets both.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reportChangeMatching();
    reportEditScriptMemory();
    return 0;
}
