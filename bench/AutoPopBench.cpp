// Idle cost of the auto pop-up: the process's CPU time over a stretch with the auto pop-up on and an allowed
// application in front (the helper, its field focused and its text standing still, read over AT-SPI every 0.3 s),
// against the floor of the same process holding only the clipboard's XFixes subscription, in the same run.
// Needs the desktop session: scripts/with-desktop.sh build/bench/AutoPopBench
// VANTROP_BENCH_SECONDS sets the length of each stretch (default 30).
#include "IdleCpu.h"
#include "app/ui/UiModule.h"
#include "app/writebox/AutoPopController.h"
#include "core/foundation/SettingsStore.h"
#include "platform/atspi/FieldReader.h"
#include "platform/x11/ActiveWindowWatch.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/X11Clipboard.h"
#include "support/DesktopHelper.h"

#include <QApplication>
#include <QEventLoop>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

using namespace std::chrono_literals;
using vantrop::bench::idleCpu;

QCoro::Task<vantrop::WriteResult> never(QString)
{
    throw std::runtime_error("not asked in this benchmark");
    co_return vantrop::WriteResult{};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIntValue("VANTROP_BENCH_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("VANTROP_BENCH_SECONDS")
                            : 30;
    const std::chrono::milliseconds stretch(seconds * 1000);

    vantrop::test::DesktopHelper helper;
    helper.setText("line", QStringLiteral("A text that stands still"));
    helper.focus("line");
    auto clipboard = vantrop::platform::makeX11Clipboard();
    clipboard->changeCount();
    idleCpu(500ms);
    const double floor = idleCpu(stretch);

    QTemporaryDir dir;
    vantrop::SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    settings.update([](vantrop::AppSettings& s) {
        s.autoPop = vantrop::AutoPopMode::all;
        s.autoPopAgreed = true;
    });
    QQmlEngine engine;
    vantrop::prepareEngine(engine);
    vantrop::AutoPopServices services;
    services.settings = &settings;
    services.write = [](QString text, vantrop::WriteMode, vantrop::WriteScene) { return never(std::move(text)); };
    services.fields = std::shared_ptr(vantrop::platform::makeAtspiFieldReader());
    services.windows = std::shared_ptr(vantrop::platform::makeX11DesktopWindows());
    // The first read turns the accessibility bus on; the helper then exposes its widgets.
    if (const auto front = services.windows->activeApplication())
        services.fields->read(*front);
    idleCpu(1000ms);
    services.activeWindowWatch = std::shared_ptr(vantrop::platform::makeX11ActiveWindowWatch());
    vantrop::AutoPopController controller(std::move(services), engine);
    idleCpu(1000ms); // the bus's first answers
    const double polling = idleCpu(stretch);

    std::printf("AutoPopBench: idle CPU over %d s, an allowed application in front\n", seconds);
    std::printf("  XFixes subscription alone (floor): %8.2f ms\n", floor);
    std::printf("  auto pop-up polling every 0.3 s:  %8.2f ms (%.2f %% of one core)\n", polling,
                polling / double(stretch.count()) * 100.0);
    std::printf("  ratio to the floor: %.2f\n", floor > 0 ? polling / floor : 0.0);
    const auto apps = settings.settings().autoPopApps;
    const bool read = std::any_of(apps.cbegin(), apps.cend(),
                                  [](const vantrop::AutoPopApp& entry) { return entry.readable.value_or(false); });
    std::printf("  the helper's field was %s\n", read ? "read on every poll" : "NOT read (no accessibility?)");
    return 0;
}
