/*
 * Answers session requests from memory and keeps one keychain item in step with it. The public
 * calls take m_mutex and work through the Locked helpers; loadLocked reads the keychain until an
 * answer settles the state, and writeLocked passes on saves and clears. When a call times out or a
 * write is refused for now, goBehind starts a worker thread that makes the later keychain calls
 * with the mutex released. The generation counter shows the worker whether a save or clear came in
 * during its call.
 */
#include "core/api/KeychainSessionStore.h"

#include "core/foundation/JsonFile.h"
#include "core/foundation/Log.h"

#include <QFile>

namespace vantrop {
namespace {

using platform::SecretStatus;

QString statusText(SecretStatus status)
{
    return QStringLiteral("OSStatus ") + QString::number(static_cast<int>(status));
}

// Outcomes after which a later read or write is tried again.
bool isRetried(SecretStatus status)
{
    return status == SecretStatus::notAvailable || status == SecretStatus::locked;
}

// Whether a write reached the keychain: a clear that found no item did too.
bool landed(SecretStatus status, bool isClear)
{
    return status == SecretStatus::success || (isClear && status == SecretStatus::itemNotFound);
}

} // namespace

KeychainSessionStore::KeychainSessionStore(QString service, QString account,
                                           std::shared_ptr<platform::SecretStore> secrets, MonotonicClock clock,
                                           std::chrono::milliseconds writeBehindPause, QString signOutFile)
    : m_service(std::move(service)), m_account(std::move(account)), m_secrets(std::move(secrets)),
      m_clock(std::move(clock)), m_writeBehindPause(writeBehindPause), m_signOutFile(std::move(signOutFile))
{}

KeychainSessionStore::~KeychainSessionStore()
{
    // The worker exists only after goBehind() has run. Its waits take the stop token, so the
    // request wakes it even during a pause.
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
}

std::optional<Session> KeychainSessionStore::load()
{
    bool found = false;
    std::optional<Session> session;
    {
        std::lock_guard lock(m_mutex);
        session = loadLocked(found);
    }
    // The announcement comes after the lock is released: m_mutex is not recursive, so a listener
    // that called back into the store under the lock would block itself.
    if (found)
        announceSessionFound();
    return session;
}

void KeychainSessionStore::save(const Session& session)
{
    std::lock_guard lock(m_mutex);
    saveLocked(session);
}

void KeychainSessionStore::clear()
{
    std::lock_guard lock(m_mutex);
    clearLocked();
}

SessionSwap KeychainSessionStore::replaceIf(const QString& refreshToken, const std::optional<Session>& replacement)
{
    bool found = false;
    SessionSwap swap;
    {
        std::lock_guard lock(m_mutex);
        // The load, the comparison and the write share one lock, so the token compared is still
        // the current one when the write is made.
        const std::optional<Session> current = loadLocked(found);
        if (!current || current->refreshToken != refreshToken) {
            swap = SessionSwap{false, current};
        } else {
            if (replacement)
                saveLocked(*replacement);
            else
                clearLocked();
            // The swap counts as made once memory has changed, even if the keychain refused the
            // write.
            swap = SessionSwap{true, replacement};
        }
    }
    if (found)
        announceSessionFound();
    return swap;
}

SecretStatus KeychainSessionStore::keychainStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_state.status;
}

bool KeychainSessionStore::writesBehind() const
{
    std::lock_guard lock(m_mutex);
    return m_state.behind;
}

bool KeychainSessionStore::readPending() const
{
    std::lock_guard lock(m_mutex);
    return (!m_state.loaded && m_state.answeredNone) || m_state.foundUnannounced;
}

void KeychainSessionStore::readAgain()
{
    bool found = false;
    {
        std::lock_guard lock(m_mutex);
        // Nothing is left to do once the state is settled and no found session waits to be
        // announced.
        if (m_state.loaded && !m_state.foundUnannounced)
            return;
        // Without this, loadLocked would answer none until the retry interval had passed. It does
        // not make the caller ask the keychain when the worker has taken over, since loadLocked
        // tests `behind` too.
        m_state.retryAt.reset();
        loadLocked(found);
    }
    if (found)
        announceSessionFound();
}

// Sets `found` when the caller has to announce the session. Some paths leave it untouched, so it
// must be false on entry.
std::optional<Session> KeychainSessionStore::loadLocked(bool& found)
{
    State& state = m_state;
    if (state.loaded) {
        // The exchange takes the flag down, so a session found by the worker is announced by one
        // call only.
        found = std::exchange(state.foundUnannounced, false) && state.cached;
        return state.cached;
    }
    // Until the keychain has been read every answer is "none"; a session found after one is announced.
    const bool answeredNoneBefore = state.answeredNone;
    // Set before the outcome is known. The earlier value was copied first, so a session found by
    // the very first load is returned without an announcement.
    state.answeredNone = true;
    if (!m_signOutFile.isEmpty() && QFile::exists(m_signOutFile)) {
        // A sign-out that never reached the keychain: the item there is no session any more.
        writeLocked(std::nullopt);
        // writeLocked has marked the state as loaded with an empty cache, so later loads answer
        // none from memory. If the clear was refused for now, the worker repeats it.
        return std::nullopt;
    }
    // Once behind, only the worker calls the keychain. Before that, a read refused at 10 s makes
    // loads answer none without asking until 15 s.
    if (state.behind || (state.retryAt && m_clock() < *state.retryAt))
        return std::nullopt;

    const platform::SecretLookup read = m_secrets->lookup(m_service, m_account);
    // A missing item means that the keychain did answer, so it is reported as success.
    state.status = read.status == SecretStatus::itemNotFound ? SecretStatus::success : read.status;
    if (isRetried(read.status)) {
        state.retryAt = m_clock() + retryInterval;
        logReadStatus(read.status);
        return std::nullopt;
    }
    if (read.status == SecretStatus::timedOut) {
        logReadStatus(read.status);
        // The caller does not wait a second time: the worker repeats the read, and a later load
        // collects its result.
        state.pendingRead = true;
        goBehind();
        return std::nullopt;
    }

    // From here the answer stands for the process, also when there is no item or the read failed
    // for a reason that is not retried.
    state.loaded = true;
    state.retryAt.reset();
    state.cached.reset();
    if (read.status == SecretStatus::itemNotFound)
        return std::nullopt;
    if (read.status != SecretStatus::success || !read.secret) {
        logReadStatus(read.status);
        return std::nullopt;
    }
    // An item that does not decode stays where it is until the next save overwrites it.
    state.cached = Session::decode(*read.secret);
    found = state.cached.has_value() && answeredNoneBefore;
    return state.cached;
}

void KeychainSessionStore::saveLocked(const Session& session)
{
    // Memory changes before the write, so later loads return this session whatever the keychain
    // answers.
    m_state.cached = session;
    writeLocked(session);
}

void KeychainSessionStore::clearLocked()
{
    m_state.cached.reset();
    // The note must be on disk before the clear is tried. If the process ends in between, the next
    // start finds the note and does not bring the old session back.
    noteSignOut();
    writeLocked(std::nullopt);
}

void KeychainSessionStore::writeLocked(const Write& write)
{
    State& state = m_state;
    // A write settles the state without a read: it cancels a pending read, the retry time and a
    // found session not yet announced, as all of these concern an older state.
    state.loaded = true;
    state.retryAt.reset();
    state.pendingRead = false;
    state.foundUnannounced = false;
    ++state.generation;
    if (state.behind) {
        // Replaces a write still waiting, since only the latest state has to reach the keychain.
        // The outer optional says that there is a job; an empty inner one means clear.
        state.pendingWrite = write;
        m_wake.notify_all();
        return;
    }
    const SecretStatus status =
        write ? m_secrets->store(m_service, m_account, write->encode()) : m_secrets->clear(m_service, m_account);
    const QString tag = write ? QStringLiteral("session.save") : QStringLiteral("session.clear");
    if (landed(status, !write)) {
        state.status = SecretStatus::success;
        // A save that landed ends the note as well, because the item is now newer than the
        // sign-out.
        forgetSignOut();
        return;
    }
    state.status = status;
    Log::warn(tag, statusText(status));
    if (status == SecretStatus::timedOut || isRetried(status)) {
        // A timed-out call may still land when the service wakes up, a refused one once the keychain is unlocked
        // or the service has started; the worker makes it again, after any later one.
        state.pendingWrite = write;
        goBehind();
    }
}

void KeychainSessionStore::noteSignOut()
{
    if (m_signOutFile.isEmpty())
        return;
    try {
        JsonFile::write(
            JSONValue::object({{QStringLiteral("service"), m_service}, {QStringLiteral("account"), m_account}}),
            m_signOutFile);
    } catch (const std::exception& error) {
        // A note that cannot be written is logged, and the clear still goes to the keychain.
        Log::error(QStringLiteral("session.clear"), error);
    }
}

void KeychainSessionStore::forgetSignOut()
{
    if (!m_signOutFile.isEmpty() && QFile::exists(m_signOutFile) && !QFile::remove(m_signOutFile))
        Log::warn(QStringLiteral("session.clear"), QStringLiteral("cannot remove the sign-out file"));
}

void KeychainSessionStore::logReadStatus(SecretStatus status)
{
    // Repeated retries with the same outcome log once; a status is logged again only after a
    // different one has been logged.
    if (m_state.loggedReadStatus == status)
        return;
    m_state.loggedReadStatus = status;
    Log::warn(QStringLiteral("session.load"), statusText(status));
}

void KeychainSessionStore::goBehind()
{
    m_state.behind = true;
    // The call has just failed, so the worker pauses before it repeats it.
    m_state.workerPause = true;
    // Callers hold m_mutex, so at most one worker is started, and it cannot read the state until
    // the caller lets go of the lock.
    if (!m_worker.joinable())
        m_worker = std::jthread([this](std::stop_token stop) { runWorker(std::move(stop)); });
}

// The worker touches no QObject: it calls the secret store, encodes and decodes sessions and logs.
void KeychainSessionStore::runWorker(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_state.workerPause) {
            // The predicate is constant false, so a new write does not cut the pause short; only
            // the timeout or a stop request ends it.
            m_wake.wait_for(lock, stop, m_writeBehindPause, [] { return false; });
            m_state.workerPause = false;
        }
        m_wake.wait(lock, stop, [this] { return m_state.pendingWrite || m_state.pendingRead; });
        // The wait also returns on a stop request, and a job still pending is then left undone.
        if (stop.stop_requested())
            return;

        // Copied before the lock is released, so a save or clear made during the keychain call
        // shows as a different number.
        const std::uint64_t generation = m_state.generation;
        if (m_state.pendingWrite) {
            // The job is taken out before the unlock, so whatever is in pendingWrite afterwards is
            // a newer write.
            const Write write = *std::exchange(m_state.pendingWrite, std::nullopt);
            lock.unlock();
            const SecretStatus status = write ? m_secrets->store(m_service, m_account, write->encode())
                                              : m_secrets->clear(m_service, m_account);
            lock.lock();
            if (status == SecretStatus::timedOut || isRetried(status)) {
                // If save B arrived while save A was timing out, B stays and A is given up;
                // otherwise A is put back for the next round.
                if (!m_state.pendingWrite)
                    m_state.pendingWrite = write;
                m_state.workerPause = true;
                m_state.status = status;
                continue;
            }
            if (landed(status, !write)) {
                m_state.status = SecretStatus::success;
                if (m_state.generation == generation)
                    forgetSignOut(); // no later write waits that the note must still stand for
                continue;
            }
            // Other failures are not repeated. Memory keeps its answer, and the next save or clear
            // tries the keychain again.
            m_state.status = status;
            Log::warn(write ? QStringLiteral("session.save") : QStringLiteral("session.clear"), statusText(status));
            continue;
        }

        lock.unlock();
        const platform::SecretLookup read = m_secrets->lookup(m_service, m_account);
        lock.lock();
        m_state.status = read.status == SecretStatus::itemNotFound ? SecretStatus::success : read.status;
        if (read.status == SecretStatus::timedOut || isRetried(read.status)) {
            if (isRetried(read.status))
                logReadStatus(read.status);
            // pendingRead is still set, so the read is repeated after the pause unless a save or
            // clear cancels it.
            m_state.workerPause = true;
            continue;
        }
        m_state.pendingRead = false;
        if (m_state.generation != generation || m_state.loaded)
            continue; // a save or clear came first and is the answer
        if (read.status != SecretStatus::success && read.status != SecretStatus::itemNotFound)
            logReadStatus(read.status);
        m_state.loaded = true;
        m_state.cached.reset();
        if (read.status == SecretStatus::success && read.secret)
            m_state.cached = Session::decode(*read.secret);
        // The worker only leaves this flag; the next load or replaceIf takes it down and makes the
        // announcement on its own thread.
        m_state.foundUnannounced = m_state.cached.has_value() && m_state.answeredNone;
    }
}

} // namespace vantrop
