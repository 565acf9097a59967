// A service's in-memory cache, shared with the requests in flight that fill it.
#pragma once

#include "core/api/ApiClient.h"
#include "core/foundation/Async.h"

#include <QString>

#include <QtGlobal>

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace vantrop {

// A request takes a Pending before it awaits the server and stores its answer through it. clear() voids every Pending
// taken before it, so an answer asked for before a clear never refills the emptied cache. A Pending keeps the cache
// alive, so a reply that arrives after its service is gone stores into nothing that was freed. Not thread-safe: the
// owner serialises every call.
template <typename Cache> class ClearableCache {
    struct Shared {
        Cache cache;
        quint64 generation = 0; // advanced by clear()
    };

public:
    // The right to store one answer, valid until the next clear.
    class Pending {
    public:
        // Stores the value unless the cache was cleared since this Pending was taken.
        template <typename Value> void put(const QString& key, Value value) const
        {
            if (m_shared->generation == m_generation)
                m_shared->cache.put(key, std::move(value));
        }

    private:
        friend class ClearableCache;
        explicit Pending(std::shared_ptr<Shared> shared)
            : m_shared(std::move(shared)), m_generation(m_shared->generation)
        {}

        std::shared_ptr<Shared> m_shared;
        quint64 m_generation;
    };

    explicit ClearableCache(Cache cache) : m_shared(std::make_shared<Shared>(Shared{std::move(cache), 0})) {}
    ClearableCache(const ClearableCache&) = delete; // a copy would share the cache
    ClearableCache& operator=(const ClearableCache&) = delete;

    // A hit counts as a use of the key.
    auto get(const QString& key) { return m_shared->cache.get(key); }
    Pending pending() const { return Pending(m_shared); }
    // Empties the cache (its capacity stays) and voids every Pending taken so far.
    void clear()
    {
        m_shared->cache.removeAll();
        ++m_shared->generation;
    }

private:
    std::shared_ptr<Shared> m_shared;
};

// The cached action request of the language services: a repeat of `key` is answered from the cache; otherwise the
// body is sent to `path` with the action id, the reply of type Data becomes a Value through `convert` (which may
// throw), and the Value is stored when `keep` accepts it and the cache was not cleared meanwhile. `convert` and
// `keep` are plain callables (never coroutines) that capture by value. Fails as ApiClient::sendAction does.
template <typename Data, typename Value, typename Cache, typename Convert, typename Keep>
QCoro::Task<Value> cachedAction(ApiClient& api, ClearableCache<Cache>& cache, QString key, QString path, JSONValue body,
                                std::optional<QString> action, std::stop_token stop, Convert convert, Keep keep)
{
    Q_ASSERT(isMainThread());
    if (std::optional<Value> hit = cache.get(key))
        co_return *hit;

    const auto pending = cache.pending();
    const Data data = co_await api.sendAction<Data>(path, std::move(body), action, stop);
    Value result = convert(data);
    if (keep(result))
        pending.put(key, result);
    co_return result;
}

// Keeps every answer.
inline constexpr auto keepAlways = [](const auto&) { return true; };

} // namespace vantrop
