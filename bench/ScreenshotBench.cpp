// The screenshot session's two goals, with the real overlay windows on the desktop session's monitors:
// the session started (as the hot key does) to the overlay drawn on every monitor, with the real X11 capture, against
// the capture alone in the same run (goal: at most 150 ms); and a gesture's release to the marked words delivered,
// once the monitor's words are recognised, over a full screen of words, against the selection computed alone
// (goal: at most 20 ms after recognition).
// Needs an X server: scripts/with-desktop.sh build/bench/ScreenshotBench
#include "app/screenshot/ScreenshotOverlay.h"
#include "app/screenshot/ScreenshotSession.h"
#include "app/ui/UiModule.h"
#include "capture/ocr/OcrSelection.h"
#include "capture/ocr/RecognizedLines.h"
#include "core/foundation/Async.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPromise>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace vantrop;

constexpr int rounds = 15;

// A recogniser that answers at once with the same words for every picture.
class InstantRecognizer final : public platform::TextRecognizer {
public:
    explicit InstantRecognizer(platform::Recognition answer) : m_answer(std::move(answer)) {}
    QFuture<platform::Recognition> recognizeText(QImage, double, double, double) override { return done(); }
    QFuture<platform::Recognition> recognizeRegion(QImage, QRectF) override { return done(); }

private:
    QFuture<platform::Recognition> done()
    {
        QPromise<platform::Recognition> promise;
        promise.start();
        promise.addResult(m_answer);
        promise.finish();
        return promise.future();
    }
    platform::Recognition m_answer;
};

// A full 1920 x 1080 screen of text: 60 lines of 24 words.
platform::Recognition fullScreen()
{
    platform::Recognition recognition;
    for (int line = 0; line < 60; ++line) {
        platform::RecognizedLine row;
        for (int word = 0; word < 24; ++word)
            row.words.push_back({QStringLiteral("word%1").arg(word), 20.0 + word * 78, 20.0 + line * 17, 70, 13, 90});
        recognition.lines.push_back(std::move(row));
    }
    return recognition;
}

void spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
}

struct Outcome {
    bool done = false;
    std::optional<ScreenshotResult> result;
};

QCoro::Task<> runInto(ScreenshotSession* session, std::shared_ptr<Outcome> outcome)
{
    outcome->result = co_await session->run();
    outcome->done = true;
}

QCoro::Task<> captureOnly(std::shared_ptr<bool> done)
{
    const std::vector<platform::ScreenFrame> frames = co_await platform::captureScreens();
    *done = !frames.empty();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    chooseQuickRenderer();
    QQmlEngine engine;
    prepareEngine(engine);
    const auto recognizer = std::make_shared<InstantRecognizer>(fullScreen());

    std::vector<double> shown;
    std::vector<double> captured;
    std::vector<double> selected;
    std::vector<double> alone;
    for (int round = 0; round < rounds; ++round) {
        auto capturedFlag = std::make_shared<bool>(false);
        QElapsedTimer clock;
        clock.start();
        spawnOnMain(captureOnly(capturedFlag));
        spinUntil([&] { return *capturedFlag; });
        captured.push_back(double(clock.nsecsElapsed()) / 1e6);

        ScreenshotServices services;
        services.recognizer = recognizer;
        ScreenshotSession session(nullptr, std::nullopt, engine, services);
        auto outcome = std::make_shared<Outcome>();
        std::size_t drawn = 0;
        QObject::connect(&session, &ScreenshotSession::shown, &app, [&] {
            for (const auto& overlay : session.overlays())
                QObject::connect(
                    overlay->window(), &QQuickWindow::frameSwapped, &app, [&] { ++drawn; }, Qt::SingleShotConnection);
        });
        clock.restart();
        spawnOnMain(runInto(&session, outcome));
        spinUntil([&] { return !session.overlays().empty() && drawn >= session.overlays().size(); });
        shown.push_back(double(clock.nsecsElapsed()) / 1e6);
        ScreenshotOverlay& key = *session.overlays().front();
        spinUntil([&] { return !key.model().recognizing(); });

        // A box over the middle of the screen: 30 lines of 12 words.
        const QPointF from(480, 270);
        const QPointF to(1400, 780);
        key.pressed(from);
        key.moved(to, true);
        clock.restart();
        key.released(to);
        spinUntil([&] { return outcome->done; });
        selected.push_back(double(clock.nsecsElapsed()) / 1e6);

        const OcrLines lines = recognizedLines(fullScreen());
        clock.restart();
        const auto selection =
            OcrText::selectionInRect(lines, nullptr, Box::fromPoints(from * key.scale(), to * key.scale()), 3);
        alone.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!outcome->result || outcome->result->text.isEmpty() || !selection)
            std::fprintf(stderr, "ScreenshotBench: round %d selected nothing\n", round);
    }

    std::printf("ScreenshotBench: %lld monitors, median of %d rounds\n",
                static_cast<long long>(QGuiApplication::screens().size()), rounds);
    std::printf("  session started to the overlays shown on every monitor: %.1f ms (goal <= 150 ms; the capture "
                "alone: %.1f ms)\n",
                median(shown), median(captured));
    std::printf("  gesture released to the words delivered, recognition done: %.2f ms (goal <= 20 ms; the selection "
                "alone: %.2f ms)\n",
                median(selected), median(alone));
    return 0;
}
