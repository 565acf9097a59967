// The word diff of a checked text against its correction, ours against dtl (Debian's libdtl-dev) on the same token
// sequences, for texts of 20, 120, 1000 and 5000 words with a correction about every fifteen words.
#include "bench/BenchRandom.h"
#include "core/writing/WordDiff.h"

#include <benchmark/benchmark.h>
#include <dtl/dtl.hpp>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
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
    return 0;
}
