// Cleaning a 100 000-character clipboard text, as every capture does: TextAssembler against what a developer would
// otherwise write with Qt (QString::simplified after removing soft hyphens, and a regular expression for the
// line-end hyphen joins). The goal: TextAssembler::clean stays under 2 ms on this machine's kind.
#include "capture/SystemSpellChecker.h"
#include "capture/TextAssembler.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <memory>

namespace {

// Prose laid out like a copied page: lines of about 70 units, a word broken at a line end every third line, soft
// hyphens, runs of blanks, tabs, no-break spaces and some non-ASCII letters.
const QString& clipboardText()
{
    static const QString text = [] {
        const QString words[] = {QStringLiteral("the"),         QStringLiteral("information"),
                                 QStringLiteral("about"),       QStringLiteral("caf\u00E9"),
                                 QStringLiteral("running"),     QStringLiteral("text"),
                                 QStringLiteral("Stra\u00DFe"), QStringLiteral("with"),
                                 QStringLiteral("several"),     QStringLiteral("para\u00ADgraphs"),
                                 QStringLiteral("and"),         QStringLiteral("clipboard")};
        QString t;
        t.reserve(100100);
        int line = 0, word = 0, lines = 0;
        while (t.size() < 100000) {
            const QString& w = words[word++ % std::size(words)];
            if (line > 60 && lines % 3 == 0 && w.size() > 5) {
                t += w.left(3) + QStringLiteral("-\n") + w.mid(3) + QLatin1Char(' ');
                line = w.size() - 3;
                ++lines;
                continue;
            }
            t += w;
            line += w.size();
            if (line > 70) {
                t += (word % 7 == 0) ? QStringLiteral("\r\n") : QStringLiteral("\n");
                line = 0;
                ++lines;
            } else {
                t += (word % 11 == 0) ? QStringLiteral("  \t")
                                      : (word % 13 == 0 ? QStringLiteral("\u00A0") : QStringLiteral(" "));
                line += 1;
            }
        }
        t.truncate(100000);
        std::printf("clipboard text: %lld UTF-16 units, %lld words broken at a line end\n",
                    static_cast<long long>(t.size()), static_cast<long long>(t.count(QStringLiteral("-\n"))));
        return t;
    }();
    return text;
}

void TextAssemblerClean(benchmark::State& state)
{
    const QString& text = clipboardText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantrop::TextAssembler::clean(text));
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(TextAssemblerClean)->Unit(benchmark::kMillisecond);

void TextAssemblerCleanWithHunspell(benchmark::State& state)
{
    static const std::unique_ptr<vantrop::SystemSpellChecker> checker =
        vantrop::SystemSpellChecker::open(QStringLiteral("en"));
    if (!checker) {
        state.SkipWithError("no English dictionary");
        return;
    }
    const QString& text = clipboardText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantrop::TextAssembler::clean(text, checker.get()));
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(TextAssemblerCleanWithHunspell)->Unit(benchmark::kMillisecond);

// The anchor: Qt's own tools (its whitespace set differs slightly; the work is the same).
void QtSimplifiedAndRegex(benchmark::State& state)
{
    static const QRegularExpression brokenWord(QStringLiteral("(\\p{L}+)-[ \\t]*\\r?\\n[ \\t]*(\\p{L}+)"));
    const QString& text = clipboardText();
    for (auto _ : state) {
        QString t = text;
        t.remove(QChar(0xAD));
        t.replace(brokenWord, QStringLiteral("\\1-\\2"));
        benchmark::DoNotOptimize(t.simplified());
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(QtSimplifiedAndRegex)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    clipboardText();
    std::printf("goal: TextAssemblerClean under 2 ms\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
