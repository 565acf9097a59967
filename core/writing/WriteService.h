// Checks or rewrites one text through "/ai/write", answering repeats from a small in-memory cache.
#pragma once

#include "core/api/ApiClient.h"
#include "core/foundation/JSONCodec.h"
#include "core/language/ClearableCache.h"
#include "core/writing/WriteMode.h"
#include "core/writing/WriteResult.h"
#include "core/writing/WriteScene.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

namespace vantrop {

// The recent write results by exact key (mode|scene|clipped text), least recently used forgotten first. Keys are
// compared unit by unit: a result's ranges count the units of exactly the text that was checked. Not thread-safe.
class WriteCache {
public:
    explicit WriteCache(int capacity = 0) : m_capacity(capacity < 0 ? 0 : capacity) {}

    // A hit moves the key to the front.
    std::optional<WriteResult> get(const QString& key);
    // Stores the result as the most recent and evicts beyond the capacity.
    void put(const QString& key, WriteResult result);
    void removeAll();

    int capacity() const { return m_capacity; }
    // The cached keys, most recently used first; never a key twice.
    const QStringList& order() const { return m_order; }

private:
    int m_capacity;
    QStringList m_order;
    QHash<QString, WriteResult> m_entries;
};

// Confined to the main thread.
class WriteService {
public:
    // The usage mode and the writing-statistics flag, asked once for each request sent.
    struct Stats {
        QString usageMode;
        bool stats = false;
    };
    using StatsProvider = std::function<Stats()>;

    static constexpr qsizetype maxUnits = 2000;
    static constexpr int defaultCapacity = 50;

    explicit WriteService(ApiClient& api, StatsProvider stats = {}, int capacity = defaultCapacity);

    // The check of clipText(text) in the mode and scene, from the cache when it holds that key. Fails with the
    // API client's errors (an unreadable reply is an ApiError with the "error.unknown" text) and then stores
    // nothing; a reply that arrives after clear() is returned but not stored.
    QCoro::Task<WriteResult> write(QString text, WriteMode mode, WriteScene scene, std::stop_token stop = {});
    // Empties the cache.
    void clear();
    // Puts a result into the cache as the most recent key.
    void store(WriteResult result, const QString& key);

    // The part of a text that a request sends: its first maxUnits UTF-16 units, one fewer rather than split a
    // surrogate pair.
    static QString clipText(const QString& text);
    // mode|scene|text.
    static QString cacheKey(const QString& clipped, WriteMode mode, WriteScene scene);
    // The request body, members in the server's order.
    static JSONValue requestBody(const QString& clipped, WriteMode mode, WriteScene scene, const Stats& stats);

    // The result read from the data of a reply: members of another JSON type fail with JSONDecodeError (the
    // request then fails with the "error.unknown" ApiError), everything else reads leniently.
    static WriteResult readReply(const JSONValue& data);

private:
    ApiClient& m_api;
    StatsProvider m_stats;
    ClearableCache<WriteCache> m_cache;
};

} // namespace vantrop
