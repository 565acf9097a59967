// A service's in-memory cache, shared with the requests in flight that fill it.
#pragma once

#include <QString>

#include <QtGlobal>

#include <memory>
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

    const Cache& cache() const { return m_shared->cache; }

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace vantrop
