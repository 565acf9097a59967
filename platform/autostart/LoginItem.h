// The login item: an XDG autostart entry that starts the application with "--login-item" when the user logs in.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace vantrop::platform {

// What the autostart folders say about our entry.
enum class LoginItemState {
    absent,  // no entry: not started at login
    enabled, // our entry: this executable with "--login-item"
    hidden,  // an entry of our name that is switched off (Hidden=true or X-GNOME-Autostart-enabled=false)
    foreign, // an entry of our name that starts something else (another Exec), or one that cannot be read
    system,  // no entry of the user's, but one in a system folder ($XDG_CONFIG_DIRS) that starts at login
};

// Main thread only. Every call reads the files afresh.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual LoginItemState state() const = 0;
    // Our entry is in place and switched on.
    bool isEnabled() const { return state() == LoginItemState::enabled; }
    // Writes our entry atomically, replacing whatever entry of our name the user's folder holds (the folder is
    // created when missing). Throws std::filesystem::filesystem_error when it cannot be written.
    virtual void enable() = 0;
    // Nothing starts at login afterwards: the user's entry is removed, unless it already hides one of a system
    // folder; an entry of a system folder gets a hiding entry (Hidden=true). Throws std::filesystem::filesystem_error
    // when the entry cannot be removed or written.
    virtual void disable() = 0;
};

// The entry's file name, the application's id.
inline constexpr const char loginItemFileName[] = "app.vantrop.Vantrop.desktop";
// The argument our entry starts the application with.
inline constexpr const char loginItemArgument[] = "--login-item";

// The entry in the autostart folder of the user's configuration folder: $XDG_CONFIG_HOME (when absolute, else
// ~/.config) unless configHome is given; the system folders are $XDG_CONFIG_DIRS (absolute values only, else
// /etc/xdg) unless configDirs is given. executable is the absolute path the entry starts.
std::unique_ptr<LoginItem> makeXdgAutostart(const QString& executable, const QString& configHome = {},
                                            const QStringList& configDirs = {});

// Removes what writes of the user's entry killed mid-way left in its folder: temporary files over a minute old.
// configHome as for makeXdgAutostart.
void removeStaleLoginItemTemporaries(const QString& configHome = {});

// Desktop entry Exec value of the arguments: each quoted where the Desktop Entry rules need it, "%" doubled, then
// escaped as a string value.
QString desktopExecValue(const QStringList& arguments);
// The arguments of an Exec value as a file holds it (the reverse of desktopExecValue); an empty list for a value that
// breaks the quoting rules.
QStringList desktopExecArguments(const QString& value);

} // namespace vantrop::platform
