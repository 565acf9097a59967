// The corrected text of a 300-word paragraph with 40 changes laid out with its marks: the real result view in an
// offscreen window (software renderer, as the application draws), timed from applying the result to the model to
// the rendered frame. The anchor is the same corrected text set into a plain Text item of the same width, font and
// wrapping, without marks. Goal: at most 8 ms per frame with marks.
#include "app/ui/UiModule.h"
#include "app/write/WriteResultModel.h"
#include "bench/BenchRandom.h"
#include "core/foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace vantrop;

namespace {

using bench::Random;

const char* const words[] = {"the",    "quick",  "answer", "because", "would", "sentence", "grammar", "natural",
                             "I",      "think",  "better", "to",      "say",   "this",     "meeting", "we",
                             "people", "often",  "write",  "their",   "which", "school",   "report",  "finish",
                             "office", "friend", "letter", "morning", "plan",  "travel",   "simple",  "house"};
const char* const wrong[] = {"teh", "becuase", "wich", "scool", "finsh", "ofice", "frend", "mornin"};

// A generated input for the model: the text as typed, and the check result that belongs to it. The
// two are built together and must stay paired, since both go into one call of apply.
struct Paragraph {
    QString draft;
    WriteResult result;
};

// 300 words, 40 of them changed: replacements, removals and insertions in turn.
Paragraph paragraph(unsigned seed)
{
    // Skipping seed * 7 draws starts each paragraph at another point of the generator's sequence,
    // 7 draws in for seed 1 and 14 for seed 2, so the two texts differ.
    Random random;
    for (unsigned k = 0; k < seed * 7; ++k)
        random.next();
    QStringList draft, corrected;
    QList<WriteChange> changes;
    const int total = 300;
    QList<int> changed;
    // Positions run from 2 to 297, so the first two and last two words stay unchanged. A draw
    // closer than 3 words to an earlier one is dropped: with 10 taken, 8 to 12 are refused while 7
    // and 13 pass. This leaves unchanged words between neighbouring changes. Forty always fit,
    // because 39 positions block at most 195 of the 296.
    while (changed.size() < 40) {
        const int at = 2 + int(random.below(total - 4));
        bool near = false;
        for (const int c : changed)
            near = near || std::abs(c - at) < 3;
        if (!near)
            changed.append(at);
    }
    for (int k = 0; k < total; ++k) {
        const QString word = QString::fromLatin1(words[random.below(std::size(words))]);
        // The kind is the order in which the position was drawn, not its place in the text, so the
        // three sorts are scattered. They come out as 14 replacements, 13 removals and 13
        // insertions, and draft and corrected text have 313 words each.
        const qsizetype kind = changed.indexOf(k);
        if (kind < 0) {
            draft.append(word);
            corrected.append(word);
            continue;
        }
        WriteChange change;
        switch (kind % 3) {
        case 0:
            // The misspelling is drawn independently of the word it replaces, so "teh" may stand
            // for "house".
            change.from = QString::fromLatin1(wrong[random.below(std::size(wrong))]);
            change.to = word;
            draft.append(change.from);
            corrected.append(word);
            break;
        case 1:
            // A removal: the extra word stands only in the draft, and change.to stays empty.
            change.from = QStringLiteral("very");
            draft.append(word);
            draft.append(change.from);
            corrected.append(word);
            break;
        default:
            // An insertion: the extra word stands only in the corrected text, and change.from
            // stays empty.
            change.to = QStringLiteral("really");
            draft.append(word);
            corrected.append(word);
            corrected.append(change.to);
            break;
        }
        change.kind = QStringLiteral("spelling");
        changes.append(change);
    }
    Paragraph p;
    p.draft = draft.join(QLatin1Char(' ')) + QLatin1Char('.');
    p.result.language = QStringLiteral("en");
    p.result.corrected = corrected.join(QLatin1Char(' ')) + QLatin1Char('.');
    p.result.changes = changes;
    p.result.sentenceCount = 1;
    return p;
}

// Loads QML text into windows that share one engine. The returned views belong to the caller and
// must be gone before this object, as they use its engine.
struct Views {
    QQmlEngine engine;
    QTemporaryDir dir;

    std::unique_ptr<QQuickView> show(const QString& qml, const QVariantMap& properties)
    {
        // Each call gets a new file name, since the engine caches components by URL and would
        // otherwise return an earlier text.
        const QString path = dir.filePath(QStringLiteral("View%1.qml").arg(++count));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(qml.toUtf8());
        file.close();
        auto view = std::make_unique<QQuickView>(&engine, nullptr);
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        // Must come before setSource, which creates the root object: a required property such as
        // check has to have its value by then.
        view->setInitialProperties(properties);
        view->setSource(QUrl::fromLocalFile(path));
        if (view->status() != QQuickView::Ready) {
            for (const QQmlError& error : view->errors())
                std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
            return nullptr;
        }
        view->show();
        return view;
    }
    int count = 0;
};

// Benchmark functions take only the state, so the shared views reach them through this pointer. It
// is null until main sets it.
Views* views = nullptr;

const QString marked = QStringLiteral(R"(import QtQuick
import Vantrop.Write
Item {
    required property WriteResultModel check
    width: 420
    height: 900
    WriteResultView { width: 420; check: parent.check }
}
)");

// The root's text property is the one the benchmark writes; the inner item follows it by binding.
const QString plain = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
Item {
    property string text: ""
    width: 420
    height: 900
    Text { width: 420; text: parent.text; wrapMode: Text.Wrap; font.family: Ui.Theme.fontFamily
           font.pixelSize: 14; font.weight: Font.DemiBold; lineHeight: 18; lineHeightMode: Text.FixedHeight }
}
)");

void WithMarks(benchmark::State& state)
{
    const Paragraph a = paragraph(1);
    const Paragraph b = paragraph(2);
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("flags.conf")));
    // Declared before the view so that it is destroyed after it, as the view's QML holds a pointer
    // to this model.
    WriteResultModel model(&defaults);
    auto view = views->show(marked, {{QStringLiteral("check"), QVariant::fromValue(&model)}});
    if (!view) {
        state.SkipWithError("the view did not load");
        return;
    }
    bool flip = false;
    for (auto _ : state) {
        // Alternating two paragraphs gives each frame a new text to lay out. The first iteration
        // shows b, the next a.
        const Paragraph& p = flip ? a : b;
        flip = !flip;
        model.apply(p.result, p.draft, WriteMode::fix);
        // grabWindow renders the scene before it returns, so layout and drawing fall inside the
        // timed iteration.
        benchmark::DoNotOptimize(view->grabWindow());
    }
    // Read once after the loop, so it describes the paragraph applied last.
    state.counters["hunks"] = double(model.diff() ? model.diff()->hunks().size() : 0);
}

void PlainText(benchmark::State& state)
{
    const Paragraph a = paragraph(1);
    const Paragraph b = paragraph(2);
    auto view = views->show(plain, {});
    if (!view) {
        state.SkipWithError("the view did not load");
        return;
    }
    bool flip = false;
    for (auto _ : state) {
        const Paragraph& p = flip ? a : b;
        flip = !flip;
        // Setting an unchanged text would cause no new layout, hence the same alternation here.
        view->rootObject()->setProperty("text", p.result.corrected);
        benchmark::DoNotOptimize(view->grabWindow());
    }
}

BENCHMARK(WithMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainText)->Unit(benchmark::kMillisecond)->Name("PlainText (anchor)");

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when the application object is constructed, so this has to be set
    // earlier.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    // Declared after the application, so the engine is destroyed while the application still
    // exists.
    Views shared;
    prepareEngine(shared.engine);
    views = &shared;
    benchmark::Initialize(&argc, argv);
    std::printf("goal: WithMarks at most 8 ms per frame; anchor: the same text, plain\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
