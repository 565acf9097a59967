// The sync flow: the rounds (the retry queue flushed, the preferences pushed and pulled), what triggers them (the
// flush timer, the network coming back, the front triggers) and the preference changes marked for the next push.
// The delegate owns it.
#pragma once

#include "core/foundation/AppSettings.h"
#include "core/library/SyncRounds.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

namespace vantrop {

class AppDelegate;

namespace platform {
class NetworkReachability;
}

// Why the retry queue is flushed; the log words are the names.
enum class FlushReason { startup, timer, network, login, manual };

class SyncCoordinator : public QObject {
    Q_OBJECT
public:
    explicit SyncCoordinator(AppDelegate& app);
    ~SyncCoordinator() override;

    // Sync rounds and their pieces.
    QCoro::Task<> syncRound(SyncTrigger trigger);
    QCoro::Task<> flushQueue(FlushReason reason);
    QCoro::Task<> syncPreferences();
    QCoro::Task<bool> pushPreferences();
    void saveSettings(const AppSettings& before);
    QCoro::Task<> flushTimerFired();
    QCoro::Task<> syncNow(SyncTrigger trigger);
    QCoro::Task<bool> syncIfDue(SyncTrigger trigger, std::chrono::seconds minInterval);
    void frontTrigger(SyncTrigger trigger);
    void networkChanged(bool satisfied);
    bool screensAsleep() const;
    // Whether the network was up when last heard of.
    bool networkWasUp() const { return m_networkWasUp; }
    // The next pull asks for the usage mode when the account has none.
    void askUsageModeOnPull() { m_askUsageModeOnPull = true; }

    // The flush timer, started with the process.
    void startFlushTimer();
    void startNetworkMonitor();
    // The application is quitting: the timer stops, the network is no longer listened to.
    void stopFlushTimer();
    void stopNetworkMonitor();

    // The server skipped `count` of the pushed analyses: the user hears of it.
    void syncDropped(int count);

    static QString flushWord(FlushReason reason);
    static FlushReason flushReason(SyncTrigger trigger);

private:
    AppDelegate& m_app;
    QTimer m_flushTimer;
    platform::NetworkReachability* m_network = nullptr;
    bool m_networkWasUp = true;
    bool m_askUsageModeOnPull = false;
};

} // namespace vantrop
