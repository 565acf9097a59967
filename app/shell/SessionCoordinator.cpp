// The account's session: sign-in, sign-out, the server switch and the owner of the local data.
#include "app/shell/SessionCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/NetworkServices.h"
#include "app/shell/PanelCoordinator.h"
#include "app/shell/SavesCoordinator.h"
#include "app/shell/StatusCoordinator.h"
#include "app/shell/SyncCoordinator.h"
#include "app/shell/WindowsCoordinator.h"
#include "app/shell/WritingCoordinator.h"
#include "app/signin/LoginWindowController.h"
#include "app/writebox/AutoPopController.h"
#include "app/writebox/WriteBoxController.h"

#include "app/ask/AskFeed.h"
#include "app/bubble/CaptureWindowController.h"
#include "core/account/AccountRequests.h"
#include "core/account/DesktopSignIn.h"
#include "core/account/ExternalProof.h"
#include "core/account/SignInRules.h"
#include "core/api/ApiClient.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/Log.h"
#include "core/foundation/RawEnum.h"
#include "core/library/CategoryCache.h"
#include "core/library/LocalDataOwner.h"
#include "core/library/Preferences.h"
#include "core/library/RecentSaves.h"
#include "core/library/RetryQueue.h"

#include <QPointer>

namespace vantrop {

namespace {

// A task that finishes without doing any work. syncBeforeSignOut falls back on it when the
// coordinator is gone, because its operation must return a task in either case.
QCoro::Task<> nothing()
{
    co_return;
}

} // namespace

SessionCoordinator::SessionCoordinator(AppDelegate& app) : m_app(app) {}

SessionCoordinator::~SessionCoordinator() = default;

AccountRequests& SessionCoordinator::account()
{
    return m_app.stores().account();
}

DesktopSignIn& SessionCoordinator::browserSignIn()
{
    return m_app.services().browserSignIn();
}

// False without a session. The key is tested on its own because two empty optionals compare equal:
// without that test, an unset dataOwner would match a user who has no owner key.
bool SessionCoordinator::dataBelongsToSession() const
{
    const std::optional<Session> session = m_app.stores().api().currentSession();
    if (!session)
        return false;
    const std::optional<QString> key = ownerKey(session->user);
    return key && m_app.stores().settings().settings().dataOwner == key;
}

// Settles whose data is on this machine before a sync round runs; syncAtStart and syncAfterSignIn
// both await it first. It judges by the snapshot and not by the live settings, since didSignIn has
// by then replaced lastEmail with the new address.
QCoro::Task<> SessionCoordinator::checkDataOwner(AppSettings snapshot)
{
    const std::optional<Session> session = m_app.stores().api().currentSession();
    if (!session)
        co_return;
    const LocalDataOwner::Action action = LocalDataOwner::action(snapshot.dataOwner, snapshot.lastEmail, session->user);
    // Both answers leave the local data and the recorded owner as they are. Any other action goes
    // on to record the session's key, and only wipe clears the data first.
    if (action == LocalDataOwner::Action::keep || action == LocalDataOwner::Action::hold)
        co_return;
    const bool wipe = action == LocalDataOwner::Action::wipe;
    if (wipe) {
        // The data goes before the new key is stored, so that dataOwner does not name an account
        // while another account's queue is still here.
        clearLocalData();
        Log::info(QStringLiteral("data.otherAccount"));
    }
    const std::optional<QString> key = ownerKey(session->user);
    m_app.stores().settings().update([&](AppSettings& settings) {
        settings.dataOwner = key;
        // Pending preferences live in the settings, which clearLocalData does not touch. Left in
        // place, they would be pushed to the new account as soon as dataBelongsToSession turns
        // true.
        if (wipe)
            settings.pendingPreferences.clear();
    });
    m_app.stores().settings().save();
    // The wipe has emptied the queue, so the pending count shown by the status item has to be
    // taken again.
    co_await m_app.status().refreshStatus();
}

// Leaves the settings alone: the callers, checkDataOwner and useServer, change dataOwner
// themselves after this returns.
void SessionCoordinator::clearLocalData()
{
    // What a sign-out leaves behind for the same account must not survive another account's sign-in: the queue,
    // the recent saves, every cache of answers, the feed, the page's storage and the writing box's draft.
    m_app.stores().queue().clear();
    m_app.stores().recent().clear();
    m_app.services().categoryCache().invalidate();
    m_app.services().clearServiceCaches();
    m_app.services().askFeed().reset();
    m_app.panels().clearPanelStorage();
    if (WriteBoxController* box = m_app.writing().writeBox())
        box->clearDraft();
}

QCoro::Task<> SessionCoordinator::syncAtStart(AppSettings snapshot)
{
    // The coordinator may be destroyed while a task is awaited, so each coroutine here keeps such
    // a guarded pointer and tests it before it touches a member again.
    QPointer<SessionCoordinator> self(this);
    co_await checkDataOwner(std::move(snapshot));
    if (!self)
        co_return;
    co_await m_app.rounds().run(SyncTrigger::start);
}

// Choosing the server already in use keeps everything. A real switch clears the local data and
// forgets its owner, because both belong to an account on the server being left.
QCoro::Task<> SessionCoordinator::useServer(ServerChoice choice)
{
    if (m_app.stores().settings().settings().server == choice)
        co_return;
    clearLocalData();
    m_app.stores().settings().update([&](AppSettings& settings) {
        settings.server = choice;
        settings.dataOwner.reset();
    });
    m_app.stores().settings().save();
}

void SessionCoordinator::didSignIn(const QString& event, ServerChoice server, const QString& email)
{
    Log::info(event, rawValue(server));
    // Taken before the update below overwrites firstRunDone and lastEmail: the usage question and
    // the owner check both need the values from before this sign-in.
    const AppSettings before = m_app.stores().settings().settings();
    // A first run asks whatever the event is, and a registration asks even when firstRunDone was
    // already true. Any other later sign-in does not ask.
    const bool askUsageMode = !before.firstRunDone || event == QLatin1String("auth.register");
    m_app.services().categoryCache().invalidate(); // the new account's categories are fetched afresh
    m_app.stores().settings().update([&](AppSettings& settings) {
        settings.lastEmail = email;
        settings.firstRunDone = true;
    });
    m_app.stores().settings().save();
    spawnOnMain(this, [this] { return m_app.status().refreshStatusMenu(); });
    // Each capture window leaves its sign-in prompt and retries what waited for it; a copy, as a window may close.
    const QList<QPointer<CaptureWindowController>> captureWindows = m_app.capture().captureWindows();
    for (const QPointer<CaptureWindowController>& window : captureWindows)
        if (window)
            window->signedIn();
    if (m_app.windows().signedInChanged)
        m_app.windows().signedInChanged();
    // Called before the sync below is started, so that the request is in place when that round
    // runs.
    if (askUsageMode)
        m_app.sync().askUsageModeOnPull();
    // The snapshot is copied into the lambda and then into the coroutine's own parameter, so the
    // task does not depend on this function's stack frame.
    spawnOnMain(this, [this, before] { return syncAfterSignIn(before); });
    // The wish holds for one sign-in: it is cleared before the window is asked for, so the next
    // sign-in does not open the sidebar again.
    if (m_sidebarAfterLogin) {
        m_sidebarAfterLogin = false;
        m_app.windowsFlow().showMainLater();
    }
}

// Differs from syncAtStart only in its trigger. The owner check must finish before the round
// starts, or the round could work on data left by another account.
QCoro::Task<> SessionCoordinator::syncAfterSignIn(AppSettings snapshot)
{
    QPointer<SessionCoordinator> self(this);
    co_await checkDataOwner(std::move(snapshot));
    if (!self)
        co_return;
    co_await m_app.rounds().run(SyncTrigger::login);
}

// The server is switched before the proof is exchanged for a session. An exception from
// signInExternal passes to the caller and skips didSignIn.
QCoro::Task<> SessionCoordinator::adoptSession(ExternalProof proof, ServerChoice server)
{
    QPointer<SessionCoordinator> self(this);
    co_await useServer(server);
    if (!self)
        co_return;
    // Copied out first because the proof is moved away on the next line. The provider becomes the
    // end of the event name: "x" is logged as "auth.x".
    const QString provider = proof.provider;
    const Session session = co_await m_app.stores().account().signInExternal(std::move(proof));
    if (!self)
        co_return;
    didSignIn(QStringLiteral("auth.") + provider, server, session.user.email);
}

// The last chance to send local changes: it waits for the queue to settle, flushes it, then pushes
// pending preferences. syncBeforeSignOut limits how long all of this may take.
QCoro::Task<> SessionCoordinator::finalSync()
{
    QPointer<SessionCoordinator> self(this);
    co_await m_app.stores().queue().settled();
    if (!self)
        co_return;
    co_await m_app.sync().flushQueue(FlushReason::manual);
    // Tested again because the session may have ended while the flush was awaited.
    if (!self || !m_app.stores().api().isSignedIn())
        co_return;
    // Without the owner test, one account's preference changes could be sent to another.
    if (!Preferences::keysToPush(m_app.stores().settings().settings()).isEmpty() && dataBelongsToSession()) {
        try {
            co_await Preferences::pushPending(m_app.stores().api(), m_app.stores().settings());
        } catch (...) {
            // A failed push is only logged, so that it does not stop the sign-out; the step chosen
            // afterwards counts the queue and not the preferences.
            Log::warn(QStringLiteral("prefs.push"), errorTypeName(std::current_exception()));
        }
    }
}

QCoro::Task<SignOut::Step> SessionCoordinator::syncBeforeSignOut(bool failed)
{
    QPointer<SessionCoordinator> self(this);
    // Read once, so the step at the end describes the same network state that decided whether to
    // sync. Without a network or a session the sync is skipped.
    const bool networkUp = m_app.sync().networkWasUp();
    if (networkUp && m_app.stores().api().isSignedIn()) {
        QPointer<SessionCoordinator> weak(this);
        // Made apart from the co_await: a temporary std::function in its operand is destroyed twice by g++ 12.
        std::function<QCoro::Task<>()> operation = [weak] { return weak ? weak->finalSync() : nothing(); };
        QCoro::Task<> waiting = waitAtMost(SignOut::syncLimit, std::move(operation));
        co_await std::move(waiting);
        // The answer hardly matters here: checkThenSignOut tests its own pointer and stops before
        // acting on it.
        if (!self)
            co_return SignOut::Step::signOut();
    }
    // Counted after the sync, so only saves that are still unsent weigh in. The caller's `failed`
    // is passed on unchanged.
    co_return SignOut::step(m_app.stores().queue().count(), !networkUp, failed);
}

// The queue, the recent saves and dataOwner stay, so the same account finds them at its next
// sign-in; for another account, checkDataOwner decides whether they are wiped.
void SessionCoordinator::signOut()
{
    m_app.stores().account().signOut();
    m_app.saves().closeSavedToast();
    m_app.services().askFeed().reset();
    m_app.panels().clearPanelStorage(); // what the page kept of the account
    spawnOnMain(this, [this] { return afterSignOut(); });
}

QCoro::Task<> SessionCoordinator::afterSignOut()
{
    m_app.services().categoryCache().invalidate();
    // With two saves still queued, the detail reads "kept=2".
    Log::info(QStringLiteral("auth.logout"), QStringLiteral("kept=%1").arg(m_app.stores().queue().count()));
    co_await m_app.status().refreshStatus();
}

// Repeated requests do not pile up: a visible box is brought forward, and a request made while the
// check is still running is dropped.
void SessionCoordinator::requestSignOut()
{
    if (m_app.windows().signOutShowing && m_app.windows().signOutShowing()) {
        m_app.windows().showSignOut(std::nullopt); // brought forward
        return;
    }
    if (m_checkingSignOut)
        return;
    m_checkingSignOut = true;
    spawnOnMain(this, [this] { return checkThenSignOut(); });
}

QCoro::Task<> SessionCoordinator::checkThenSignOut()
{
    QPointer<SessionCoordinator> self(this);
    const SignOut::Step step = co_await syncBeforeSignOut(false);
    if (!self)
        co_return;
    // Reset once the check is over and before the box opens, so that a later request is heard
    // again.
    m_checkingSignOut = false;
    // Without a function to show the box there is no way to ask, so the sign-out goes ahead.
    if (step.kind == SignOut::Step::Kind::signOut || !m_app.windows().showSignOut)
        signOut();
    else
        m_app.windows().showSignOut(step);
}

// Only tells the views and starts no sync. The writing box, the pop-up card and signedInChanged
// may each be absent, so each is tested first.
void SessionCoordinator::sessionChanged()
{
    spawnOnMain(this, [this] { return m_app.status().refreshStatusMenu(); });
    // A copy: a window may close meanwhile.
    const QList<QPointer<CaptureWindowController>> captureWindows = m_app.capture().captureWindows();
    for (const QPointer<CaptureWindowController>& window : captureWindows)
        if (window)
            window->sessionChanged();
    if (WriteBoxController* box = m_app.writing().writeBox())
        box->sessionChanged();
    if (AutoPopController* card = m_app.writing().autoPop())
        card->sessionChanged();
    if (m_app.windows().signedInChanged)
        m_app.windows().signedInChanged();
}

// Unlike didSignIn, this leaves lastEmail and firstRunDone alone and does not ask for the usage
// mode, since nobody has just signed in.
void SessionCoordinator::sessionFoundLate()
{
    if (!m_app.stores().api().isSignedIn())
        return;
    // What a start with a readable keychain does, without a word: the sign-in window that the start opened goes,
    // the capture windows retry what waited for a session, and the start's sync round runs.
    Log::info(QStringLiteral("session.load"), QStringLiteral("found"));
    if (LoginWindowController* login = m_app.windowsFlow().loginWindow())
        login->close();
    const QList<QPointer<CaptureWindowController>> captureWindows = m_app.capture().captureWindows();
    for (const QPointer<CaptureWindowController>& window : captureWindows)
        if (window)
            window->signedIn();
    const AppSettings snapshot = m_app.stores().settings().settings();
    spawnOnMain(this, [this, snapshot] { return syncAtStart(snapshot); });
    if (m_sidebarAfterLogin) {
        m_sidebarAfterLogin = false;
        m_app.windowsFlow().showMainLater();
    }
}

} // namespace vantrop
