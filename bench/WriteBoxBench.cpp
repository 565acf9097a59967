// A keystroke in the writing box to its check request: the real box (panel, view and input, Qt timers, software
// renderer) with a write that answers at once; each round types a sentence and times from the key event of its
// full stop, which starts the shortest wait, to the request. The anchor is that wait alone: a Qt timer of the same
// length started at the same point of the same loop. Goal: at most the wait plus 10 ms. Runs offscreen or on an X
// display (scripts/with-desktop.sh).
#include "app/ui/UiModule.h"
#include "app/writebox/WriteBoxController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantrop;

namespace {

QCoro::Task<WriteResult> answer(QString text)
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = text;
    co_return result;
}

void key(QWindow* window, QChar c)
{
    const QString text(c);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &release);
}

void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareEngine(engine);

    QElapsedTimer clock;
    clock.start();
    qint64 asked = -1;
    WriteBoxServices services;
    services.write = [&asked, &clock](QString text, WriteMode, WriteScene) {
        asked = clock.nsecsElapsed();
        return answer(std::move(text));
    };
    WriteBoxController box(std::move(services), engine);
    box.open(std::nullopt, QPointF(400, 400));
    spin(300);
    QQuickItem* root = box.window()->contentItem()->childItems().value(0);
    QQuickItem* field = root ? root->property("inputField").value<QQuickItem*>() : nullptr;
    if (!field) {
        std::fprintf(stderr, "WriteBoxBench: no input\n");
        return 1;
    }
    field->forceActiveFocus();

    const int rounds = 15;
    std::vector<double> ours;
    std::vector<double> anchor;
    const QString sentence = QStringLiteral(" i has a apple");
    for (int round = 0; round < rounds; ++round) {
        for (const QChar c : sentence)
            key(box.window(), c);
        spin(50);
        asked = -1;
        const qint64 start = clock.nsecsElapsed();
        key(box.window(), u'.');
        while (asked < 0 && clock.nsecsElapsed() - start < 3'000'000'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (asked < 0) {
            std::fprintf(stderr, "WriteBoxBench: no request in round %d\n", round);
            return 1;
        }
        ours.push_back(double(asked - start) / 1e6);
        spin(50);

        qint64 fired = -1;
        const qint64 timerStart = clock.nsecsElapsed();
        QTimer::singleShot(WriteBoxController::sentenceDelay, &app, [&] { fired = clock.nsecsElapsed(); });
        while (fired < 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        anchor.push_back(double(fired - timerStart) / 1e6);
    }
    const double goal = double(WriteBoxController::sentenceDelay.count()) + 10;
    const double ourMedian = median(ours);
    const double ourWorst = *std::max_element(ours.begin(), ours.end());
    std::printf("keystroke to check request (sentence end), %d rounds: median %.1f ms, worst %.1f ms\n", rounds,
                ourMedian, ourWorst);
    std::printf("anchor, a %lld ms Qt timer alone: median %.1f ms\n",
                static_cast<long long>(WriteBoxController::sentenceDelay.count()), median(anchor));
    std::printf("goal: at most %.0f ms: %s\n", goal, ourMedian <= goal ? "met" : "MISSED");
    return 0;
}
