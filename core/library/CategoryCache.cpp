/*
 * Answers category rows from memory while they are fresh and otherwise fetches them, with the
 * stored state shared between the cache and its running fetches.
 */
#include "core/library/CategoryCache.h"

#include "core/foundation/Async.h"

namespace vantrop {

CategoryCache::CategoryCache(ApiClient& api, WallClock now)
    : m_api(api), m_now(std::move(now)), m_state(std::make_shared<State>())
{}

QCoro::Task<QList<CategoryRow>> CategoryCache::rows(bool force, std::stop_token stop)
{
    Q_ASSERT(isMainThread());
    // At 299 seconds the rows are reused; at 300 they are fetched again.
    if (!force && m_state->rows && m_state->at && m_now() - *m_state->at < maxAge)
        co_return *m_state->rows;
    // Only locals after the wait: the fetch holds the state it stores into.
    co_return co_await fetch(m_api, m_now, m_state, std::move(stop));
}

QCoro::Task<QList<CategoryRow>> CategoryCache::fetch(ApiClient& api, WallClock now, std::shared_ptr<State> state,
                                                     std::stop_token stop)
{
    // Taken before the wait: if it reads 4 here and invalidate() makes it 5 meanwhile, the reply
    // is returned but not stored.
    const quint64 generation = state->generation;
    const QList<Category> categories = co_await fetchCategories(api, stop);
    QList<CategoryRow> rows = Categories::rows(categories);
    if (state->generation == generation) {
        state->rows = rows;
        state->at = now();
    }
    co_return rows;
}

void CategoryCache::invalidate()
{
    Q_ASSERT(isMainThread());
    // The time may stay, since rows() tests for kept rows first.
    m_state->rows.reset();
    ++m_state->generation;
}

} // namespace vantrop
