// The self-test's one line: what a packaged build depends on, checked in one pass.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vantrop {

// What the self-test found.
struct SmokeFindings {
    enum class Hotkey { ok, invalid, conflict };
    // One captured monitor.
    struct Screen {
        QSize pixels;
        double scale = 1;
    };

    Hotkey hotkey = Hotkey::ok;
    bool spellCheck = false;
    bool session = false;
    QString server;                      // the server in use: "prod" or "local"
    bool screenCapture = false;          // the screens could be captured
    std::optional<QString> captureError; // the type name of a failed capture
    std::vector<Screen> screens;
    bool accessibility = false;
    QString panel = QStringLiteral("panel=missing");
};

// The eight blank-separated items, without the "smoke.ok " in front.
QString smokeItems(const SmokeFindings& findings);

} // namespace vantrop
