// The user's category rows, fetched from the server and reused for five minutes.
#pragma once

#include "core/api/ApiClient.h"
#include "core/foundation/Clock.h"
#include "core/library/Categories.h"

#include <QList>

#include <qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

namespace vantrop {

// Confined to the main thread.
class CategoryCache {
public:
    static constexpr std::chrono::seconds maxAge{300};

    explicit CategoryCache(ApiClient& api, WallClock now = systemWallClock());

    // The cached rows while younger than maxAge (a clock that went back counts as younger) and not forced; otherwise
    // fetched anew and kept. Throws what the request throws, keeping the previous rows. A fetch that was under way
    // when invalidate() ran answers its caller but stores nothing.
    QCoro::Task<QList<CategoryRow>> rows(bool force = false, std::stop_token stop = {});

    // Forgets the rows, and voids every fetch under way, so the next rows() fetches.
    void invalidate();

    // The rows kept now, if any.
    std::optional<QList<CategoryRow>> cachedRows() const { return m_state->rows; }

private:
    struct State {
        std::optional<QList<CategoryRow>> rows;
        std::optional<std::chrono::system_clock::time_point> at; // the last successful fetch
        quint64 generation = 0;                                  // advanced by invalidate()
    };

    static QCoro::Task<QList<CategoryRow>> fetch(ApiClient& api, WallClock now, std::shared_ptr<State> state,
                                                 std::stop_token stop);

    ApiClient& m_api;
    const WallClock m_now;
    std::shared_ptr<State> m_state;
};

} // namespace vantrop
