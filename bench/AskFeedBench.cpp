// The Ask tab's feed of answered cards: 50 entries built into the real feed view and laid out (goal at most 100 ms),
// and one more entry appended to a feed of 50, the oldest dropping, and laid out (goal at most 8 ms), each timed to
// the rendered frame in an offscreen window (software renderer, as the application draws); beside it the 50th entry
// appended to a feed of 49, where nothing drops. The anchors are the same numbers of plain Text items holding the
// entries' questions and answers, of the same width and font, in a Column.
#include "app/ask/AskEntry.h"
#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"
#include "app/ui/UiModule.h"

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
#include <memory>
#include <vector>

using namespace vantrop;

namespace {

// Loads QML text into windows for all the benchmarks through one shared engine. It must outlive
// every view it returns, since they run on that engine.
struct Views {
    QQmlEngine engine;
    QTemporaryDir dir;
    int count = 0;

    std::unique_ptr<QQuickView> show(const QString& qml, const QVariantMap& properties)
    {
        // The running number gives each call its own file, and so its own URL: the engine caches
        // components by URL and could otherwise hand back the one loaded earlier.
        const QString path = dir.filePath(QStringLiteral("View%1.qml").arg(++count));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(qml.toUtf8());
        file.close();
        auto view = std::make_unique<QQuickView>(&engine, nullptr);
        // The root item takes the window's 440 by 900; without this the feed's root Item, which
        // sets no size, would leave its view nothing to fill.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(440, 900);
        // Must come before setSource, which creates the root object: the feed view's required
        // properties have to be there at creation, or loading fails.
        view->setInitialProperties(properties);
        view->setSource(QUrl::fromLocalFile(path));
        // QML errors go to stderr and the caller gets null, which each benchmark turns into a
        // skipped run.
        if (view->status() != QQuickView::Ready) {
            for (const QQmlError& error : view->errors())
                std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
            return nullptr;
        }
        view->show();
        return view;
    }
};

// Benchmark functions receive only their State, so they reach the shared engine through this
// pointer. It is set in main before the benchmarks run and points at a local there.
Views* views = nullptr;

const QString feedView = QStringLiteral(R"(import QtQuick
import Vantrop.Ask
Item {
    required property AskFeed feed
    required property SidebarState state
    AskFeedView { anchors.fill: parent; feed: parent.feed; state: parent.state; actions: null }
}
)");

// The width of 416 is the window's 440 less a margin of 12 on each side. The Repeater takes its
// model from texts, so assigning a new list rebuilds the items.
const QString plainView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
Flickable {
    id: list
    property var texts: []
    contentHeight: rows.height
    Column {
        id: rows
        x: 12; width: 416; spacing: 10
        Repeater {
            model: list.texts
            delegate: Text { required property string modelData; width: 416; text: modelData; wrapMode: Text.Wrap
                             font.family: Ui.Theme.fontFamily; font.pixelSize: 14 }
        }
    }
}
)");

QString question(int i)
{
    return QStringLiteral("How would you say that the meeting number %1 moved to the afternoon?").arg(i);
}

QString answer(int i)
{
    return QStringLiteral("The meeting number %1 has been moved to the afternoon; we will start at three.").arg(i);
}

// Builds an entry in its finished state, with the translation filled in and the phase done, so no
// request is needed to get a card that shows an answer.
std::shared_ptr<AskEntry> answered(int i)
{
    AskEntry::Init init;
    init.text = question(i);
    init.card = AskCard::translation();
    auto entry = AskEntry::create(std::move(init));
    entry->translationCard()->setTranslation(answer(i));
    entry->request()->setPhase(AskPhase::done());
    return entry;
}

void FeedOfFifty(benchmark::State& state)
{
    // The entries are made once, outside the timing, and shared by all iterations; the feed and
    // the sidebar state are new in each one.
    std::vector<std::shared_ptr<AskEntry>> entries;
    for (int i = 0; i < 50; ++i)
        entries.push_back(answered(i));
    for (auto _ : state) {
        AskFeed feed;
        SidebarState sidebar;
        for (const auto& entry : entries)
            feed.add(entry);
        auto view = views->show(feedView, {{QStringLiteral("feed"), QVariant::fromValue(&feed)},
                                           {QStringLiteral("state"), QVariant::fromValue(&sidebar)}});
        if (!view) {
            state.SkipWithError("the view did not load");
            return;
        }
        // Grabbing the window renders the scene and returns the image, so the time covers loading,
        // layout and drawing rather than only the creation of the items.
        benchmark::DoNotOptimize(view->grabWindow());
        // Closing the window is left out of the time. It also has to happen before the feed and
        // the sidebar state leave scope, because the view refers to both.
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}

void PlainFifty(benchmark::State& state)
{
    // Question and answer share one Text item, parted by a line break, so 50 entries make 50
    // items.
    QStringList texts;
    for (int i = 0; i < 50; ++i)
        texts.append(question(i) + QLatin1Char('\n') + answer(i));
    for (auto _ : state) {
        auto view = views->show(plainView, {{QStringLiteral("texts"), texts}});
        if (!view) {
            state.SkipWithError("the view did not load");
            return;
        }
        benchmark::DoNotOptimize(view->grabWindow());
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}

void AppendOne(benchmark::State& state)
{
    AskFeed feed;
    SidebarState sidebar;
    for (int i = 0; i < 50; ++i)
        feed.add(answered(i));
    auto view = views->show(feedView, {{QStringLiteral("feed"), QVariant::fromValue(&feed)},
                                       {QStringLiteral("state"), QVariant::fromValue(&sidebar)}});
    if (!view) {
        state.SkipWithError("the view did not load");
        return;
    }
    // Draws the first 50 entries before the loop, so that their layout is not charged to the first
    // iteration.
    view->grabWindow();
    int next = 50;
    for (auto _ : state) {
        state.PauseTiming();
        // Making the entry is not timed, only adding and drawing it. Numbers go on from the 0 to
        // 49 already in the feed: the first pass adds 50 and pushes out 0, the next adds 51 and
        // pushes out 1.
        std::shared_ptr<AskEntry> entry = answered(next++);
        state.ResumeTiming();
        // The 51st entry drops the oldest: the feed stays at 50.
        feed.add(entry);
        benchmark::DoNotOptimize(view->grabWindow());
    }
}

// The same below the bound: a feed of 49 gets its 50th entry, nothing drops.
void AppendFiftieth(benchmark::State& state)
{
    AskFeed feed;
    SidebarState sidebar;
    for (int i = 0; i < 49; ++i)
        feed.add(answered(i));
    auto view = views->show(feedView, {{QStringLiteral("feed"), QVariant::fromValue(&feed)},
                                       {QStringLiteral("state"), QVariant::fromValue(&sidebar)}});
    if (!view) {
        state.SkipWithError("the view did not load");
        return;
    }
    view->grabWindow();
    // The feed holds 0 to 48, so the first entry added is number 49.
    int next = 49;
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<AskEntry> entry = answered(next++);
        state.ResumeTiming();
        feed.add(entry);
        benchmark::DoNotOptimize(view->grabWindow());
        state.PauseTiming();
        // Takes the entry out again and draws the shorter feed while the clock is stopped, so
        // every iteration starts from 49 entries already laid out. Without the extra grab, the
        // removal's layout would fall into the next timed frame.
        feed.remove(*entry);
        view->grabWindow();
        state.ResumeTiming();
    }
}

void PlainAppendOne(benchmark::State& state)
{
    QStringList texts;
    for (int i = 0; i < 50; ++i)
        texts.append(question(i) + QLatin1Char('\n') + answer(i));
    auto view = views->show(plainView, {{QStringLiteral("texts"), texts}});
    if (!view) {
        state.SkipWithError("the view did not load");
        return;
    }
    view->grabWindow();
    int next = 50;
    for (auto _ : state) {
        texts.removeFirst();
        texts.append(question(next) + QLatin1Char('\n') + answer(next));
        ++next;
        // The whole list is handed over anew, so this anchor times the rebuilding of all 50 items,
        // together with the edit of the list itself.
        view->rootObject()->setProperty("texts", texts);
        benchmark::DoNotOptimize(view->grabWindow());
    }
}

// These lines register the benchmarks before main starts; the functions run only later, once the
// shared views are set. The names given to the anchors are the ones shown in the report and
// matched by a filter.
BENCHMARK(FeedOfFifty)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFifty)->Unit(benchmark::kMillisecond)->Name("PlainFifty (anchor)");
BENCHMARK(AppendOne)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendFiftieth)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainAppendOne)->Unit(benchmark::kMillisecond)->Name("PlainAppendOne (anchor)");

} // namespace

int main(int argc, char** argv)
{
    // The platform must be chosen before the application object is created, and the graphics API
    // before the first window. Setting the variable here replaces a value from the environment, so
    // no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    // Declared after the application, so the engine is destroyed before it.
    Views shared;
    prepareEngine(shared.engine);
    views = &shared;
    benchmark::Initialize(&argc, argv);
    // The goals are only printed beside the figures for comparison; the exit code does not depend
    // on them.
    std::printf("goals: FeedOfFifty at most 100 ms, AppendOne at most 8 ms; anchors: as many plain Text items\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
