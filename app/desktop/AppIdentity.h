// How the desktop names another application: its identity (the WM_CLASS), the display name of its .desktop file
// and its version where one is known.
#pragma once

#include "platform/x11/DesktopWindows.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace vantrop {

struct AppIdentity {
    QString id;                     // the WM_CLASS class in lower case (the key of AppSettings::autoPopApps)
    QString name;                   // the .desktop file's Name, else the WM_CLASS class as the application spells it
    std::optional<QString> version; // X-AppVersion, else the version of the Debian package of its executable
    bool versionPending = false;    // the package's version is still being looked up in the background
    bool operator==(const AppIdentity&) const = default;
};

// Looks applications up and keeps what it found per process, until none of the process's windows is left (a
// process id that comes back belongs to another program). Main thread only.
class AppIdentities {
public:
    struct Hooks {
        // The XDG data folders in order of precedence (their applications/ folders hold the .desktop files);
        // empty: $XDG_DATA_HOME and $XDG_DATA_DIRS with their defaults.
        std::function<QStringList()> dataDirs;
        // The version of the package that installed a file (dpkg -S, then dpkg-query); empty: asks dpkg.
        std::function<std::optional<QString>(const QString& path)> packageVersion;
        // The executable of a process (/proc/<pid>/exe); empty: reads /proc.
        std::function<std::optional<QString>(qint64 pid)> executable;
        // Whether a top-level window still belongs to the process; empty: every window counts as alive.
        std::function<bool(quint32 window, qint64 pid)> windowAlive;
        // Asks packageVersion on a pool thread: identify answers at once with versionPending set, and a later call
        // has the version. Off: packageVersion runs inside identify.
        bool versionsInBackground = false;
    };

    AppIdentities();
    explicit AppIdentities(Hooks hooks);
    ~AppIdentities();
    AppIdentities(const AppIdentities&) = delete;
    AppIdentities& operator=(const AppIdentities&) = delete;

    // std::nullopt for an application without an identity.
    std::optional<AppIdentity> identify(const platform::RunningApplication& app);
    // Forgets processes none of whose windows seen so far is alive.
    void prune();
    // Forgets everything.
    void clear();
    // The processes whose identity is kept (tests).
    std::set<qint64> cachedProcesses() const;

    // A window-alive hook over the desktop's windows: the window still exists and names the same process.
    static std::function<bool(quint32, qint64)> windowsAliveIn(std::shared_ptr<platform::DesktopWindows> windows);

private:
    struct Entry {
        AppIdentity identity;
        std::set<quint32> windows;
        quint64 serial = 0;
    };
    // The identity; with versionPending set, `executable` names the file whose package is still to be asked.
    AppIdentity lookUp(const platform::RunningApplication& app, bool background, QString* executable) const;
    void lookUpVersionInBackground(qint64 pid, quint64 serial, const QString& executable);

    Hooks m_hooks;
    QMap<qint64, Entry> m_byProcess;
    quint64 m_serial = 0;
    std::unique_ptr<QObject> m_watchers; // parent of the background lookups' watchers; gone with this object
};

// The name and version of an application, through one process-wide AppIdentities over the X11 desktop's windows,
// pruned on every call.
std::optional<AppIdentity> identify(const platform::RunningApplication& app);

// The name of the user's native language as the auto pop-up texts show it (the status menu, the settings window):
// "lang.input." with the first two letters of the effective native language, else "writeBox.auto.nativeFallback".
QString nativeLanguageLabel(const QString& native);

} // namespace vantrop
