// The single holder of the application's settings and the only writer of settings.json.
#pragma once

#include "core/foundation/AppSettings.h"
#include "core/foundation/Locked.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <utility>

namespace vantrop {

// Holds the current AppSettings under a lock; loads the file once and saves it atomically on request. Usable from
// any thread. A file that exists but does not give settings is logged and, before the first save replaces it,
// kept as settings.json.bad.
class SettingsStore {
public:
    // Resets the values that are read but lie outside what the application offers to their defaults and returns
    // the names of the keys it reset.
    using RangeRule = std::function<QStringList(AppSettings& settings)>;

    // Never fails: a missing, unreadable or undecodable file gives the defaults. The stored voice is normalised.
    // Members that cannot be read, and those `ranges` resets, take their defaults and are named in one WARN
    // "settings.load"; the file is then kept aside before the first save replaces it.
    explicit SettingsStore(QString file, const RangeRule& ranges = {});
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const QString& file() const { return m_file; }

    // A copy of the current settings.
    AppSettings settings() const { return m_state.get(); }
    // Replaces the whole value. Changes of single fields go through update(), so no other change is lost.
    void setSettings(AppSettings settings) { m_state.set(std::move(settings)); }

    // Runs body(AppSettings&) under the lock and returns its result; an exception passes on, changes made before
    // it stay. The body must not call settings(), setSettings(), update() or save() of this store.
    template <class Body> decltype(auto) update(Body&& body) { return m_state.withLock(std::forward<Body>(body)); }

    // Writes the current settings atomically. Saves from different threads are ordered: the file ends with the
    // latest snapshot. Never throws: a failure is logged (WARN "settings.save"), the settings in memory stay and the
    // next save writes them. True when the file was written.
    bool save();

    // Receives the folder of the file when a save fails, once until a save succeeds again; called on the thread
    // that saved, after the store's lock is released. Set before saves start.
    using SaveFailed = std::function<void(const QString& folder)>;
    void setSaveFailedHandler(SaveFailed handler) { m_saveFailed = std::move(handler); }

    // The name a file that failed to load is kept under.
    static QString setAsidePath(const QString& file) { return file + QStringLiteral(".bad"); }

private:
    void setAsideDamagedFile();

    const QString m_file;
    Locked<AppSettings> m_state;
    std::mutex m_saveOrder;       // held from snapshot to rename, so snapshots reach the file in order
    bool m_damagedOnDisk = false; // guarded by m_saveOrder
    bool m_failing = false;       // guarded by m_saveOrder: the last save failed and the handler was told
    SaveFailed m_saveFailed;
};

} // namespace vantrop
