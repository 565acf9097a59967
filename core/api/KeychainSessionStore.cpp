#include "core/api/KeychainSessionStore.h"

#include "core/foundation/Log.h"

namespace vantrop {
namespace {

using platform::SecretStatus;

QString statusText(SecretStatus status)
{
    return QStringLiteral("OSStatus ") + QString::number(static_cast<int>(status));
}

} // namespace

KeychainSessionStore::KeychainSessionStore(QString service, QString account,
                                           std::shared_ptr<platform::SecretStore> secrets, MonotonicClock clock)
    : m_service(std::move(service)), m_account(std::move(account)), m_secrets(std::move(secrets)),
      m_clock(std::move(clock))
{}

std::optional<Session> KeychainSessionStore::load()
{
    return m_state.withLock([this](State& state) { return loadLocked(state); });
}

void KeychainSessionStore::save(const Session& session)
{
    m_state.withLock([&](State& state) { saveLocked(state, session); });
}

void KeychainSessionStore::clear()
{
    m_state.withLock([this](State& state) { clearLocked(state); });
}

SessionSwap KeychainSessionStore::replaceIf(const QString& refreshToken, const std::optional<Session>& replacement)
{
    return m_state.withLock([&](State& state) {
        const std::optional<Session> current = loadLocked(state);
        if (!current || current->refreshToken != refreshToken)
            return SessionSwap{false, current};
        if (replacement)
            saveLocked(state, *replacement);
        else
            clearLocked(state);
        return SessionSwap{true, replacement};
    });
}

std::optional<Session> KeychainSessionStore::loadLocked(State& state)
{
    if (state.loaded)
        return state.cached;
    if (state.retryAt && m_clock() < *state.retryAt)
        return std::nullopt;

    const platform::SecretLookup found = m_secrets->lookup(m_service, m_account);
    if (found.status == SecretStatus::notAvailable) {
        state.retryAt = m_clock() + retryInterval;
        if (!state.unavailableLogged)
            Log::warn(QStringLiteral("session.load"), statusText(found.status));
        state.unavailableLogged = true;
        return std::nullopt;
    }

    state.loaded = true;
    state.retryAt.reset();
    state.cached.reset();
    if (found.status == SecretStatus::itemNotFound)
        return std::nullopt;
    if (found.status != SecretStatus::success || !found.secret) {
        Log::warn(QStringLiteral("session.load"), statusText(found.status));
        return std::nullopt;
    }
    // An item that does not decode stays where it is until the next save overwrites it.
    state.cached = Session::decode(*found.secret);
    return state.cached;
}

void KeychainSessionStore::saveLocked(State& state, const Session& session)
{
    state.cached = session;
    state.loaded = true;
    state.retryAt.reset();
    const SecretStatus status = m_secrets->store(m_service, m_account, session.encode());
    if (status != SecretStatus::success)
        Log::warn(QStringLiteral("session.save"), statusText(status));
}

void KeychainSessionStore::clearLocked(State& state)
{
    state.cached.reset();
    state.loaded = true;
    state.retryAt.reset();
    const SecretStatus status = m_secrets->clear(m_service, m_account);
    if (status != SecretStatus::success && status != SecretStatus::itemNotFound)
        Log::warn(QStringLiteral("session.clear"), statusText(status));
}

} // namespace vantrop
