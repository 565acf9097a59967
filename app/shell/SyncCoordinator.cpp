// The sync flow: the rounds, their triggers and the preferences marked for the next push.
#include "app/shell/SyncCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/NetworkServices.h"
#include "app/shell/PanelCoordinator.h"
#include "app/shell/SessionCoordinator.h"
#include "app/shell/StatusCoordinator.h"
#include "app/shell/SyncTriggers.h"

#include "core/api/ApiClient.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "core/library/LibraryService.h"
#include "core/library/Preferences.h"
#include "core/library/RetryQueue.h"
#include "platform/network/NetworkReachability.h"

#include <QPointer>

namespace vantrop {

namespace {

// One tick a minute; flushTimerFired() decides whether a tick becomes a whole round or only a
// flush of the queue.
constexpr std::chrono::seconds flushInterval{60};

} // namespace

SyncCoordinator::SyncCoordinator(AppDelegate& app) : m_app(app)
{
    m_flushTimer.setInterval(flushInterval);
}

SyncCoordinator::~SyncCoordinator() = default;

// Call it once per object: each call adds a connection, and with two of them a tick would be
// handled twice.
void SyncCoordinator::startFlushTimer()
{
    // The sign-in is tested at each tick rather than at the start, so the timer keeps running
    // while signed out and a later sign-in needs no restart.
    connect(&m_flushTimer, &QTimer::timeout, this, [this] {
        if (m_app.stores().api().isSignedIn())
            spawnOnMain(this, [this] { return flushTimerFired(); });
    });
    m_flushTimer.start();
}

QString SyncCoordinator::flushWord(FlushReason reason)
{
    switch (reason) {
    case FlushReason::startup:
        return QStringLiteral("startup");
    case FlushReason::timer:
        return QStringLiteral("timer");
    case FlushReason::network:
        return QStringLiteral("network");
    case FlushReason::login:
        return QStringLiteral("login");
    case FlushReason::manual:
        return QStringLiteral("manual");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("timer");
}

// The reason also picks the wording of the notice in flushQueue(): activate, wake and periodic
// become `timer`, which there counts as a reconnection, while start, login and manual do not.
FlushReason SyncCoordinator::flushReason(SyncTrigger trigger)
{
    switch (trigger) {
    case SyncTrigger::start:
        return FlushReason::startup;
    case SyncTrigger::login:
        return FlushReason::login;
    case SyncTrigger::network:
        return FlushReason::network;
    case SyncTrigger::manual:
        return FlushReason::manual;
    case SyncTrigger::activate:
    case SyncTrigger::wake:
    case SyncTrigger::periodic:
        return FlushReason::timer;
    }
    return FlushReason::timer;
}

void SyncCoordinator::startNetworkMonitor()
{
    // The monitor is shared by the process and not owned here; the pointer is kept so that
    // stopNetworkMonitor() can disconnect from it.
    m_network = &platform::NetworkReachability::shared();
    connect(m_network, &platform::NetworkReachability::onlineChanged, this, &SyncCoordinator::networkChanged);
    // m_networkWasUp begins as true, so an offline start has to be recorded; otherwise the first
    // change to online would look like no change and start no round.
    if (!m_network->online())
        networkChanged(false); // the routes were read at once: a start without a network waits for one
}

QCoro::Task<> SyncCoordinator::syncRound(SyncTrigger trigger)
{
    // The coordinator can be destroyed while the coroutine is suspended, so `self` is tested after
    // the await and before a member is used again.
    QPointer<SyncCoordinator> self(this);
    // Before the owner check of this session has ended, nothing of the local data may reach the account.
    if (!m_app.stores().api().isSignedIn() || !m_app.session().dataBelongsToSession())
        co_return;
    Log::info(QStringLiteral("sync.round"), rawValue(trigger));
    // flushQueue() catches a std::exception thrown by the flush itself, so such a failure does not
    // keep the preferences from being synced.
    co_await flushQueue(flushReason(trigger));
    if (!self)
        co_return;
    co_await syncPreferences();
}

QCoro::Task<> SyncCoordinator::flushQueue(FlushReason reason)
{
    QPointer<SyncCoordinator> self(this);
    // An empty queue ends here, without a log line and without the status refresh at the end.
    if (!m_app.stores().api().isSignedIn() || m_app.stores().queue().count() < 1)
        co_return;
    // Copied before the await, so the flush runs for the owner known at its start even if the
    // settings change meanwhile.
    const std::optional<QString> owner = m_app.stores().settings().settings().dataOwner;
    // Stays empty when the flush throws; that skips the notices but not the status refresh.
    std::optional<FlushResult> result;
    try {
        result = co_await m_app.services().library()->flush(owner);
    } catch (const std::exception& error) {
        Log::error(QStringLiteral("queue.flush"), error);
    }
    if (!self)
        co_return;
    if (result) {
        // A flush that moved nothing is not logged, which keeps the minute timer from filling the
        // log.
        if (result->sent > 0 || result->dropped > 0)
            Log::info(QStringLiteral("queue.flush"), QStringLiteral("%1 sent=%2 dropped=%3 left=%4")
                                                         .arg(flushWord(reason))
                                                         .arg(result->sent)
                                                         .arg(result->dropped)
                                                         .arg(result->remaining));
        if (result->sent > 0) {
            // Three entries sent for `network` give "tray.synced.reconnected" with count 3; the
            // same three sent for `manual` give "tray.synced".
            const bool reconnected = reason == FlushReason::timer || reason == FlushReason::network;
            m_app.notify(
                L::text(reconnected ? QStringLiteral("tray.synced.reconnected") : QStringLiteral("tray.synced"),
                        {{QStringLiteral("count"), QString::number(result->sent)}}));
        }
        // Independent of the notice above: sent=2 and dropped=1 show two notices.
        if (result->dropped > 0)
            m_app.notify(L::text(QStringLiteral("tray.syncDropped"),
                                 {{QStringLiteral("count"), QString::number(result->dropped)}}));
    }
    co_await m_app.status().refreshStatus();
}

QCoro::Task<> SyncCoordinator::syncPreferences()
{
    QPointer<SyncCoordinator> self(this);
    // The request is taken and cleared before the first suspension, so a second sync running
    // meanwhile cannot ask too. It holds for this call only, whether or not the pull succeeds.
    const bool askUsageMode = m_askUsageModeOnPull;
    m_askUsageModeOnPull = false;
    if (!m_app.session().dataBelongsToSession())
        co_return;
    // Local changes go up before the pull, so that the pull reads an account that already has
    // them. A failed push is only logged and the pull still runs.
    if (!Preferences::keysToPush(m_app.stores().settings().settings()).isEmpty()) {
        try {
            co_await Preferences::pushPending(m_app.stores().api(), m_app.stores().settings());
        } catch (...) {
            Log::warn(QStringLiteral("prefs.push"), errorTypeName(std::current_exception()));
        }
        if (!self)
            co_return;
    }
    Preferences::PullResult pulled;
    try {
        pulled = co_await Preferences::pull(m_app.stores().api(), m_app.stores().settings());
    } catch (...) {
        Log::warn(QStringLiteral("prefs.pull"), errorTypeName(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    // The new values are saved first, and the language is set before the panels and the status
    // menu are refreshed, so texts they look up through L come in the new language.
    if (pulled.changed) {
        m_app.stores().settings().save();
        L::setLanguage(m_app.stores().settings().settings().uiLanguage);
        m_app.panels().sendPanelSettings();
        Q_EMIT m_app.usageModeApplied(m_app.stores().settings().settings().usageMode);
        spawnOnMain(this, [this] { return m_app.status().refreshStatusMenu(); });
        // The window hooks are std::function objects that stay empty until installWindows() fills
        // them, and calling an empty one throws.
        if (m_app.windows().settingsChanged)
            m_app.windows().settingsChanged();
    }
    if (askUsageMode && !pulled.hasUsageMode && m_app.windows().showUsageMode)
        m_app.windows().showUsageMode();
}

// True means that the push ended without an exception; false covers both a push that was not
// allowed and one that failed. No member is used after the await, so no weak pointer is needed.
QCoro::Task<bool> SyncCoordinator::pushPreferences()
{
    if (!m_app.stores().api().isSignedIn() || !m_app.session().dataBelongsToSession())
        co_return false;
    try {
        co_await Preferences::pushPending(m_app.stores().api(), m_app.stores().settings());
    } catch (...) {
        Log::warn(QStringLiteral("prefs.push"), errorTypeName(std::current_exception()));
        co_return false;
    }
    co_return true;
}

// Call it after the store has been changed: `before` is the snapshot from before the edit, and the
// new values are read from the store. Keys whose value is equal in both are not marked.
void SyncCoordinator::saveSettings(const AppSettings& before)
{
    const AppSettings now = m_app.stores().settings().settings();
    QStringList changed;
    for (const QString& key : Preferences::Key::all()) {
        if (Preferences::value(key, before) != Preferences::value(key, now))
            changed.append(key);
    }
    if (!changed.isEmpty())
        Preferences::markPending(changed, m_app.stores().settings());
}

QCoro::Task<> SyncCoordinator::flushTimerFired()
{
    QPointer<SyncCoordinator> self(this);
    // With the screens asleep only the queue is flushed; the preferences wait for a round.
    if (screensAsleep()) {
        co_await flushQueue(FlushReason::timer);
        co_return;
    }
    const bool ran = co_await m_app.rounds().runIfDue(SyncTrigger::periodic, SyncSchedule::periodicInterval);
    // A round that ran has already flushed the queue. When none was due, the queue is still tried
    // at this tick.
    if (!self || ran)
        co_return;
    co_await flushQueue(FlushReason::timer);
}

// Goes through run(), which is given no minimum interval, unlike syncIfDue().
QCoro::Task<> SyncCoordinator::syncNow(SyncTrigger trigger)
{
    co_await m_app.rounds().run(trigger);
}

QCoro::Task<bool> SyncCoordinator::syncIfDue(SyncTrigger trigger, std::chrono::seconds minInterval)
{
    co_return co_await m_app.rounds().runIfDue(trigger, minInterval);
}

void SyncCoordinator::frontTrigger(SyncTrigger trigger)
{
    if (!m_app.stores().api().isSignedIn())
        return;
    // `trigger` is captured by value because this method may have returned before the task runs.
    spawnOnMain(this, [this, trigger] { return syncIfDue(trigger, SyncSchedule::minInterval); });
}

void SyncCoordinator::networkChanged(bool satisfied)
{
    // Only the change from down to up starts a round: up, up, down, up gives one, at the last
    // step.
    if (satisfied && !m_networkWasUp)
        spawnOnMain(this, [this] { return syncNow(SyncTrigger::network); });
    m_networkWasUp = satisfied;
}

bool SyncCoordinator::screensAsleep() const
{
    // Without triggers the screens count as awake, so the timer may still ask for periodic rounds.
    return m_app.syncTriggers() && m_app.syncTriggers()->screensAsleep();
}

void SyncCoordinator::stopFlushTimer()
{
    m_flushTimer.stop();
}

void SyncCoordinator::stopNetworkMonitor()
{
    // Null when the monitor was never started. Only the connections to this object are cut, so
    // other listeners of the shared monitor keep theirs.
    if (m_network)
        m_network->disconnect(this);
}

void SyncCoordinator::syncDropped(int count)
{
    // Uses the same text as the dropped count in flushQueue().
    m_app.notify(L::text(QStringLiteral("tray.syncDropped"), {{QStringLiteral("count"), QString::number(count)}}));
}

} // namespace vantrop
