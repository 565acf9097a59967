// A session store that keeps the session in memory only and counts its saves.
#pragma once

#include "core/api/SessionStore.h"
#include "core/foundation/Locked.h"

namespace vantrop {

class InMemorySessionStore final : public SessionStore {
public:
    // A session passed in here is the starting state and does not count as a save.
    explicit InMemorySessionStore(std::optional<Session> session = std::nullopt) : m_state(State{std::move(session), 0})
    {}

    std::optional<Session> session() const
    {
        return m_state.withLock([](const State& state) { return state.session; });
    }
    int saves() const
    {
        return m_state.withLock([](const State& state) { return state.saves; });
    }

    std::optional<Session> load() override { return session(); }

    void save(const Session& session) override
    {
        m_state.withLock([&](State& state) {
            state.session = session;
            ++state.saves;
        });
    }

    void clear() override
    {
        // The save count stays as it is; only the session goes.
        m_state.withLock([](State& state) { state.session.reset(); });
    }

    SessionSwap replaceIf(const QString& refreshToken, const std::optional<Session>& replacement) override
    {
        // Comparing and replacing happen under one lock, so no save or clear from another thread
        // can come between them.
        return m_state.withLock([&](State& state) {
            // A mismatch changes nothing and hands back the session now held, so the caller can go
            // on with that one.
            if (!state.session || state.session->refreshToken != refreshToken)
                return SessionSwap{false, state.session};
            state.session = replacement;
            // Replacing with none acts as a clear and is not counted as a save.
            if (replacement)
                ++state.saves;
            return SessionSwap{true, state.session};
        });
    }

private:
    struct State {
        std::optional<Session> session;
        int saves = 0;
    };
    Locked<State> m_state;
};

} // namespace vantrop
