// Where the application keeps its local data: the data folder and the logs folder.
#pragma once

#include <QString>

#include <optional>

namespace vantrop {

// The data folder (small JSON files) and the logs folder, both created (mode 0700) on construction.
struct AppPaths {
    QString root;
    QString logs;

    // With a root: that folder and root/logs. Without: $XDG_DATA_HOME/Vantrop and $XDG_STATE_HOME/Vantrop/logs,
    // where a relative or empty XDG value means ~/.local/share or ~/.local/state. Creates root, then logs; the first
    // failure is thrown as std::filesystem::filesystem_error and ends the construction.
    explicit AppPaths(const std::optional<QString>& root = std::nullopt);

    QString settingsFile() const;
    QString queueFile() const;
    QString recentFile() const;
    // Present while a sign-out has not yet reached the keychain.
    QString signOutFile() const;

    bool operator==(const AppPaths&) const = default;
};

} // namespace vantrop
