// Native / mixed / English judgement of real sentences: our n-gram recogniser (through the text classifier)
// against CLD2, which a user would otherwise pick. Prints the accuracy of both per expected kind, then times them.
#include "core/language/TextKindClassifier.h"
#include "platform/langid/LanguageRecognizer.h"
#include "support/LanguageSamples.h"

#include <benchmark/benchmark.h>
#include <cld2/public/compact_lang_det.h>

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using vantrop::TextKind;
using vantrop::TextKindClassifier;

struct Sample {
    QString text;
    QString tag;
    QByteArray utf8;
    CLD2::Language cldNative;
    TextKind expected;
};

CLD2::Language cldLanguage(const QString& tag)
{
    const QString code = TextKindClassifier::recognizerCode(tag.left(2).toLower());
    CLD2::Language language = CLD2::GetLanguageFromName(code.toLatin1().constData());
    if (language == CLD2::UNKNOWN_LANGUAGE && code == QLatin1String("nb"))
        language = CLD2::GetLanguageFromName("no");
    return language;
}

const std::vector<Sample>& samples()
{
    static const std::vector<Sample> all = [] {
        std::vector<Sample> out;
        for (const vantrop::test::LanguageSample& s : vantrop::test::languageSamples()) {
            const QString tag = QString::fromLatin1(s.nativeTag);
            out.push_back({QString::fromUtf8(s.text), tag, QByteArray(s.text), cldLanguage(tag), s.expected});
        }
        return out;
    }();
    return all;
}

TextKind bandOf(double englishProbability)
{
    if (englishProbability >= TextKindClassifier::englishAtLeast)
        return TextKind::english;
    return englishProbability <= TextKindClassifier::nativeAtMost ? TextKind::native : TextKind::mixed;
}

TextKind oursKind(const Sample& s)
{
    return TextKindClassifier::classify(s.text, s.tag).value_or(TextKind::native);
}

// CLD2 reports up to three languages with their share of the text; the English share goes through the same bands,
// with the native language hinted.
TextKind cldKind(const Sample& s)
{
    CLD2::Language languages[3];
    int percents[3];
    int textBytes = 0;
    bool reliable = false;
    const CLD2::Language top = CLD2::ExtDetectLanguageSummary(s.utf8.constData(), int(s.utf8.size()), true, nullptr, 0,
                                                              s.cldNative, languages, percents, &textBytes, &reliable);
    int english = 0;
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        if (languages[i] == CLD2::UNKNOWN_LANGUAGE)
            continue;
        total += percents[i];
        if (languages[i] == CLD2::ENGLISH)
            english += percents[i];
    }
    if (total == 0)
        return top == CLD2::ENGLISH ? TextKind::english : TextKind::native;
    return bandOf(double(english) / double(total));
}

template <typename Classify> void printAccuracy(const char* who, Classify classify)
{
    std::map<TextKind, std::pair<int, int>> byKind; // right, all
    for (const Sample& s : samples()) {
        auto& [right, all] = byKind[s.expected];
        ++all;
        right += classify(s) == s.expected ? 1 : 0;
    }
    int right = 0;
    int all = 0;
    std::printf("%-6s", who);
    for (const auto& [kind, counts] : byKind) {
        std::printf("  %s %3d/%3d", vantrop::rawLatin1(kind).data(), counts.first, counts.second);
        right += counts.first;
        all += counts.second;
    }
    std::printf("  all %3d/%3d (%.1f%%)\n", right, all, 100.0 * right / all);
}

void timeTexts(benchmark::State& state, TextKind (*classify)(const Sample&))
{
    const std::vector<Sample>& all = samples();
    for (auto _ : state) {
        for (const Sample& s : all)
            benchmark::DoNotOptimize(classify(s));
    }
    state.counters["per_text"] = benchmark::Counter(double(all.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                                            benchmark::Counter::kInvert);
}

void Ours(benchmark::State& state)
{
    timeTexts(state, oursKind);
}

void Cld2(benchmark::State& state)
{
    timeTexts(state, cldKind);
}

// The recogniser alone on the sentences (the texts of more than two words).
void OursRecognizerSentences(benchmark::State& state)
{
    std::vector<std::pair<QString, QStringList>> sentences;
    for (const Sample& s : samples()) {
        if (s.text.count(u' ') >= 2)
            sentences.push_back({s.text, {TextKindClassifier::recognizerCode(s.tag.left(2).toLower()), "en"}});
    }
    const auto& recognizer = vantrop::platform::ngramLanguageRecognizer();
    for (auto _ : state) {
        for (const auto& [text, constraints] : sentences)
            benchmark::DoNotOptimize(recognizer.hypotheses(text, constraints, 2));
    }
    state.counters["per_text"] = benchmark::Counter(
        double(sentences.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(Ours);
BENCHMARK(Cld2);
BENCHMARK(OursRecognizerSentences);

} // namespace

int main(int argc, char** argv)
{
    std::printf("%zu texts; right answers per expected kind:\n", samples().size());
    printAccuracy("ours", oursKind);
    printAccuracy("cld2", cldKind);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
