// The settings window: from asking for it to its first frame on screen, the first time in the process (the form's
// QML is compiled then) and for later openings (each builds a new controller and model, as the application does).
// Anchor from the same run: a QML window drawing one Text item, first and later. Goals: first opening 200 ms, later
// openings 80 ms. Run it inside scripts/with-desktop.sh:
//
//   scripts/with-desktop.sh build/bench/SettingsBench [--openings N]
#include "app/settings/SettingsWindowController.h"
#include "app/ui/UiModule.h"
#include "support/AsyncTestHelpers.h"
#include "tests/app/settings/SettingsTestHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Milliseconds from `open` to the first frame of the window it returns.
double timeToFirstFrame(const std::function<QQuickWindow*()>& open)
{
    QElapsedTimer clock;
    clock.start();
    QQuickWindow* window = open();
    bool swapped = false;
    if (window) {
        const QMetaObject::Connection connection =
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; });
        vantrop::test::runUntil([&] { return swapped; }, std::chrono::seconds(10));
        QObject::disconnect(connection);
    }
    return swapped ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    vantrop::chooseQuickRenderer(); // as the application does
    QApplication app(argc, argv);
    int openings = 10;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--openings")); at >= 0 && at + 1 < args.size())
        openings = std::max(1, args.at(at + 1).toInt());

    QQmlEngine anchorEngine;
    std::vector<double> anchor;
    for (int i = 0; i <= openings; ++i) {
        std::unique_ptr<QObject> window;
        anchor.push_back(timeToFirstFrame([&]() -> QQuickWindow* {
            QQmlComponent component(&anchorEngine);
            component.setData("import QtQuick\nWindow { width: 560; height: 640; visible: true\n"
                              "Text { anchors.centerIn: parent; text: \"Settings\" } }",
                              QUrl());
            window.reset(component.create());
            return qobject_cast<QQuickWindow*>(window.get());
        }));
    }

    QQmlEngine engine;
    vantrop::prepareEngine(engine);
    vantrop::test::SettingsTestHost host;
    std::vector<double> times, builds;
    for (int i = 0; i <= openings; ++i) {
        host.scriptLanguages();
        std::unique_ptr<vantrop::SettingsWindowController> controller;
        times.push_back(timeToFirstFrame([&]() -> QQuickWindow* {
            QElapsedTimer build;
            build.start();
            controller = std::make_unique<vantrop::SettingsWindowController>(host, engine);
            builds.push_back(double(build.nsecsElapsed()) / 1e6);
            controller->show();
            return controller->window();
        }));
        controller->close();
        vantrop::test::drainEvents();
        if (times.back() < 0) {
            std::fprintf(stderr, "SettingsBench: opening %d was never drawn\n", i + 1);
            return 1;
        }
    }

    const double first = times.front();
    const double later = median(std::vector<double>(times.begin() + 1, times.end()));
    const double anchorFirst = anchor.front();
    const double anchorLater = median(std::vector<double>(anchor.begin() + 1, anchor.end()));
    std::printf("settings window, first opening: %.1f ms (goal 200 ms; one-Text QML window %.1f ms); the model and "
                "the form built in %.1f ms of it\n",
                first, anchorFirst, builds.front());
    std::printf("settings window, later openings: median %.1f ms of %d (goal 80 ms; one-Text QML window %.1f ms); "
                "built in %.1f ms of it\n",
                later, openings, anchorLater, median(std::vector<double>(builds.begin() + 1, builds.end())));
    return 0;
}
