// From the screenshot hot key to the frozen screen on both monitors, with the real `vantrop` in the desktop session
// (scripts/with-desktop.sh): per press, the time from the key's release (XTest, this process) until an
// override-redirect window of vantrop covers each monitor and is viewable (the X server read every 1 ms); Escape ends
// each session. The first press of each launch builds the overlay's view. Prints every press, the medians and the
// goal (at most 150 ms).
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

#include <cstdio>
#include <optional>
#include <thread>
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

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const std::optional<LaunchOptions> options = launchOptions("OverlayKeyBench", "--presses", {3, 10});
    if (!options)
        return 2;
    try {
        DesktopKeys keys;
        X11Desktop desktop;
        std::vector<double> firsts;
        std::vector<double> following;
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
                (i == 0 ? firsts : following).push_back(*shown);
            }
            vantrop.stop();
        }
        const double first = median(firsts);
        const double next = median(following);
        std::printf("\nmedians over %d launches (goal at most %.0f ms)\n", options->launches, goalMs);
        std::printf("  first press after start-up  %7.1f ms: %s\n", first, first <= goalMs ? "met" : "MISSED");
        std::printf("  later presses               %7.1f ms: %s\n", next, next <= goalMs ? "met" : "MISSED");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "OverlayKeyBench: %s\n", error.what());
        return 1;
    }
}
