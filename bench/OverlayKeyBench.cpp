// From the screenshot hot key to the frozen screen on both monitors, with the real `vantrop` in the desktop session
// (scripts/with-desktop.sh): per press, the time from the key's release (XTest, this process) until an
// override-redirect window of vantrop covers each monitor and is viewable (the X server read every 1 ms); Escape ends
// each session. The first press of each launch builds the overlay's view; the application's own shares of each press
// (its "screenshot.steps" log line) are printed under it. The anchor, in the same run, is this program
// started again as a bare QML application that shows a plain window over each monitor when told, timed the same way
// (from the word to both windows viewable; its first pair builds its engine). Prints the machine's load, every
// press, the medians, their ratios to the anchor's and the goal (at most 150 ms).
//
//   scripts/with-desktop.sh build/bench/OverlayKeyBench [--launches N] [--presses N] [PROGRAM]
#include "LaunchBench.h"
#include "support/DesktopKeys.h"
#include "support/Spin.h"
#include "support/e2e/AppProcess.h"
#include "support/e2e/X11Desktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace vantrop::bench;
using vantrop::test::AppProcess;
using vantrop::test::DesktopKeys;
using vantrop::test::X11Desktop;

constexpr double goalMs = 150;
const QRect firstMonitor(0, 0, 1920, 1080);
const QRect secondMonitor(1920, 0, 1920, 1080);

// Whether a log line so far holds `text`.
bool logHas(const vantrop::test::AppHome& home, const QByteArray& text)
{
    return vantrop::bench::appLog(home).contains(text);
}

int overlaysShown(X11Desktop& desktop, qint64 pid)
{
    int count = 0;
    for (const X11Desktop::Window& window : desktop.unmanagedWindows(pid))
        if (window.geometry == firstMonitor || window.geometry == secondMonitor)
            ++count;
    return count;
}

void chord(DesktopKeys& keys, quint32 key)
{
    keys.press(DesktopKeys::controlL);
    keys.press(DesktopKeys::shiftL);
    keys.press(key);
    keys.release(key);
    keys.release(DesktopKeys::shiftL);
    keys.release(DesktopKeys::controlL);
}

// The shares of the application's time to the overlays, from its "screenshot.steps" log line after `skip` earlier
// ones; empty while there is none.
QByteArray steps(const vantrop::test::AppHome& home, qsizetype skip)
{
    qsizetype seen = 0;
    for (const QByteArray& line : vantrop::bench::appLog(home).split('\n')) {
        const qsizetype at = line.indexOf(" screenshot.steps ");
        if (at >= 0 && seen++ == skip)
            return line.mid(at + qsizetype(sizeof " screenshot.steps ") - 1).trimmed();
    }
    return {};
}

// One press; std::nullopt when the overlays did not show within 5 s.
std::optional<double> press(DesktopKeys& keys, X11Desktop& desktop, qint64 pid)
{
    chord(keys, '2');
    QElapsedTimer sinceRelease;
    sinceRelease.start();
    std::optional<double> shownMs;
    while (sinceRelease.elapsed() < 5000) {
        if (overlaysShown(desktop, pid) == 2) {
            shownMs = double(sinceRelease.nsecsElapsed()) / 1e6;
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    keys.tap(DesktopKeys::escape);
    vantrop::test::spinUntil([&] { return overlaysShown(desktop, pid) == 0; }, 5s);
    vantrop::test::spinFor(300ms);
    return shownMs;
}

// The anchor's process: on each "show" line on stdin, a plain override-redirect window over each monitor; on
// "hide", they go. Answers "ready" once listening.
int runAnchor()
{
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); // as the application draws
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQmlComponent> component;
    std::vector<std::unique_ptr<QObject>> windows;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        if (QByteArray(buffer, int(n)).contains("hide")) {
            windows.clear();
            return;
        }
        if (!engine) {
            engine = std::make_unique<QQmlEngine>();
            component = std::make_unique<QQmlComponent>(engine.get());
            component->setData("import QtQuick\n"
                               "Window { flags: Qt.Window | Qt.BypassWindowManagerHint\n"
                               "  Rectangle { anchors.fill: parent; color: \"#80000000\" } }\n",
                               QUrl(QStringLiteral("anchor.qml")));
        }
        for (const QRect& monitor : {firstMonitor, secondMonitor}) {
            std::unique_ptr<QObject> object(component->create());
            auto* window = qobject_cast<QQuickWindow*>(object.get());
            if (!window) {
                std::fprintf(stderr, "OverlayKeyBench: the anchor's window was not built\n");
                QCoreApplication::exit(1);
                return;
            }
            window->setGeometry(monitor);
            window->show();
            windows.push_back(std::move(object));
        }
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "--anchor")
        return runAnchor();
    const std::optional<LaunchOptions> options = launchOptions("OverlayKeyBench", "--presses", {3, 10});
    if (!options)
        return 2;
    try {
        DesktopKeys keys;
        X11Desktop desktop;
        std::vector<double> firsts;
        std::vector<double> following;
        std::vector<double> anchorFirsts;
        std::vector<double> anchorFollowing;
        std::printf("load before: %s\n", loadAverages().constData());
        for (int launch = 0; launch < options->launches; ++launch) {
            auto home = std::make_shared<vantrop::test::AppHome>();
            QDir().mkpath(home->dataHome() + QStringLiteral("/Vantrop"));
            QFile settings(home->dataHome() + QStringLiteral("/Vantrop/settings.json"));
            if (!settings.open(QIODevice::WriteOnly) ||
                settings.write("{\"firstRunDone\": true, \"languageChosen\": true}") < 0)
                return 1;
            settings.close();
            AppProcess vantrop(options->program, {QStringLiteral("--login-item")}, home);
            vantrop.start();
            if (!vantrop::test::spinUntil(
                    [&] { return logHas(*home, " INFO hotkey.") || logHas(*home, " INFO app.start"); }, 30s)) {
                std::fprintf(stderr, "OverlayKeyBench: %s did not start within 30 s\n", qPrintable(options->program));
                return 1;
            }
            vantrop::test::spinFor(2s); // the hot keys are taken and the start-up's work is done
            std::printf("launch %d\n", launch + 1);
            for (int i = 0; i < options->runs; ++i) {
                const std::optional<double> shown = press(keys, desktop, vantrop.pid());
                if (!shown) {
                    std::fprintf(stderr, "OverlayKeyBench: press %d of launch %d showed no overlays within 5 s\n",
                                 i + 1, launch + 1);
                    return 1;
                }
                std::printf("  %-6s overlays on both monitors %7.1f ms after the key's release\n",
                            i == 0 ? "first" : "next", *shown);
                if (const QByteArray shares = steps(*home, i); !shares.isEmpty())
                    std::printf("         in the application: %s\n", shares.constData());
                (i == 0 ? firsts : following).push_back(*shown);
            }
            vantrop.stop();

            QProcess anchor;
            anchor.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--anchor")});
            if (!vantrop::test::spinUntil([&] { return anchor.canReadLine() || anchor.waitForReadyRead(10); }, 30s)) {
                std::fprintf(stderr, "OverlayKeyBench: the anchor did not start\n");
                return 1;
            }
            std::printf("launch %d, the anchor (a bare QML window over each monitor)\n", launch + 1);
            for (int i = 0; i < options->runs; ++i) {
                vantrop::test::spinFor(300ms);
                anchor.write("show\n");
                anchor.waitForBytesWritten(1000);
                QElapsedTimer since;
                since.start();
                std::optional<double> shownMs;
                while (since.elapsed() < 5000) {
                    if (overlaysShown(desktop, anchor.processId()) == 2) {
                        shownMs = double(since.nsecsElapsed()) / 1e6;
                        break;
                    }
                    std::this_thread::sleep_for(1ms);
                }
                anchor.write("hide\n");
                anchor.waitForBytesWritten(1000);
                vantrop::test::spinUntil([&] { return overlaysShown(desktop, anchor.processId()) == 0; }, 5s);
                if (!shownMs) {
                    std::fprintf(stderr, "OverlayKeyBench: the anchor showed no windows within 5 s\n");
                    return 1;
                }
                std::printf("  %-6s windows on both monitors %7.1f ms after the word\n", i == 0 ? "first" : "next",
                            *shownMs);
                (i == 0 ? anchorFirsts : anchorFollowing).push_back(*shownMs);
            }
            anchor.closeWriteChannel();
            if (!anchor.waitForFinished(5000))
                anchor.kill();
        }
        const double first = median(firsts);
        const double next = median(following);
        const double anchorFirst = median(anchorFirsts);
        const double anchorNext = median(anchorFollowing);
        std::printf("\nmedians over %d launches (goal at most %.0f ms); load after: %s\n", options->launches, goalMs,
                    loadAverages().constData());
        std::printf("  the anchor: first pair %7.1f ms, later pairs %7.1f ms\n", anchorFirst, anchorNext);
        std::printf("  first press after start-up  %7.1f ms: %s (%.2fx the anchor's first pair)\n", first,
                    first <= goalMs ? "met" : "MISSED", first / anchorFirst);
        std::printf("  later presses               %7.1f ms: %s (%.2fx the anchor's later pairs)\n", next,
                    next <= goalMs ? "met" : "MISSED", next / anchorNext);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "OverlayKeyBench: %s\n", error.what());
        return 1;
    }
}
