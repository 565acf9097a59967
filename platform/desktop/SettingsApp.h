// The desktop's settings application, opened at a page.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantrop::platform {

enum class SettingsPage { privacy, notifications };

// A program and its fixed arguments.
struct SettingsCommand {
    QString program;
    QStringList arguments;

    bool operator==(const SettingsCommand&) const = default;
};

// The command that opens the page in the settings application of the running desktop (XDG_CURRENT_DESKTOP, or
// desktops when given): GNOME's gnome-control-center, KDE's systemsettings, Xfce's settings manager, and so on; for
// an unknown desktop, the first of them that is installed. std::nullopt when none is installed. isInstalled
// answers whether a program is on PATH (QStandardPaths::findExecutable unless given).
std::optional<SettingsCommand> settingsCommand(SettingsPage page, const std::optional<QString>& desktops = std::nullopt,
                                               const std::function<bool(const QString&)>& isInstalled = {});

// Starts the command of settingsCommand detached (no shell). False when there is none or it did not start.
bool openSettingsPage(SettingsPage page);

} // namespace vantrop::platform
