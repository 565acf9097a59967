// Where the signed-in session lives between requests.
#pragma once

#include "core/api/Session.h"
#include "core/foundation/EventSource.h"

#include <optional>

namespace vantrop {

// What a conditional replacement found: whether it replaced, and the session stored afterwards.
struct SessionSwap {
    bool replaced = false;
    std::optional<Session> stored;
};

// Loads, saves and clears the session. Synchronous, callable from any thread, never fails; each operation runs
// whole under the store's lock.
class SessionStore {
public:
    virtual ~SessionStore() = default;

    virtual std::optional<Session> load() = 0;
    virtual void save(const Session& session) = 0;
    virtual void clear() = 0;

    // Compare and set: only when the stored session still has `refreshToken`, saves `replacement` (or clears, when
    // none). Otherwise the store is left as it is.
    virtual SessionSwap replaceIf(const QString& refreshToken, const std::optional<Session>& replacement) = 0;

    // Announces a session that the store found by itself after it had answered "none" (a keychain that came up or
    // was unlocked late). Handlers run on the thread of the operation that found it, outside the store's lock.
    EventSource<>& sessionFound() { return m_sessionFound; }

protected:
    void announceSessionFound() const { m_sessionFound.emit(); }

private:
    EventSource<> m_sessionFound;
};

} // namespace vantrop
