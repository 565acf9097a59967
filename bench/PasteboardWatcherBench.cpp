// Idle cost of the copy-gesture watcher: the process's CPU time over a quiet stretch with the watcher polling,
// against the floor of the same process holding only the clipboard's XFixes subscription, in the same run.
// Needs an X server: scripts/with-desktop.sh build/bench/PasteboardWatcherBench
// VANTROP_BENCH_SECONDS sets the length of each stretch (default 10).
#include "IdleCpu.h"
#include "app/desktop/PasteboardWatcher.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/X11Clipboard.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

using namespace std::chrono_literals;
using vantrop::bench::idleCpu;

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIntValue("VANTROP_BENCH_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("VANTROP_BENCH_SECONDS")
                            : 10;
    const std::chrono::milliseconds stretch(seconds * 1000);

    auto clipboard = vantrop::platform::makeX11Clipboard();
    auto keyboard = vantrop::platform::makeX11Keyboard();
    keyboard->commandDown(); // the first question asks the server; later ones follow its notifications
    idleCpu(500ms);          // settle start-up work

    const double floor = idleCpu(stretch);

    vantrop::CopyGestures gestures(vantrop::DoubleCopyDetector(30ms, 3000ms), vantrop::GrammarKeyLoan(3000ms), 500ms);
    vantrop::PasteboardWatcher watcher(*clipboard, *keyboard, gestures,
                                       vantrop::PasteboardWatcher::Hooks{{}, {}, [](bool) { return true; }, {}});
    watcher.setWatching(true);
    const double watching = idleCpu(stretch);

    std::printf("PasteboardWatcherBench: idle CPU over %d s\n", seconds);
    std::printf("  XFixes subscription alone (floor): %8.2f ms\n", floor);
    std::printf("  watcher polling every 50 ms:       %8.2f ms\n", watching);
    std::printf("  ratio: %.2f (goal: at most 3)\n", floor > 0 ? watching / floor : 0.0);
    return 0;
}
