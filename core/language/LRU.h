#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace vantrop {

// A small string-keyed cache that forgets the least recently used keys first. Keys are compared in NFC, so
// canonically equivalent spellings are one key; letter case is significant. Not thread-safe: the owner serialises
// every call (a lookup reorders the keys too).
template <typename Value> struct LRU {
    int capacity = 0;              // the most keys kept
    QStringList order;             // cached keys (NFC), most recently used first
    QHash<QString, Value> entries; // cached values by key (NFC)

    explicit LRU(int capacity = 0) : capacity(capacity < 0 ? 0 : capacity) {}

    // A hit counts as a use and moves the key to the front; a miss changes nothing.
    std::optional<Value> get(const QString& key)
    {
        if (entries.isEmpty())
            return std::nullopt;
        const QString k = normalizedKey(key);
        const auto it = entries.constFind(k);
        if (it == entries.constEnd())
            return std::nullopt;
        Value copy = it.value();
        const qsizetype at = order.indexOf(k);
        if (at != 0) {
            if (at > 0)
                order.removeAt(at);
            order.prepend(k);
        }
        return copy;
    }

    // Stores the value, makes the key the most recent and evicts beyond the capacity.
    void put(const QString& key, Value value)
    {
        const QString k = normalizedKey(key);
        const bool had = entries.contains(k);
        entries.insert(k, std::move(value));
        if (had)
            order.removeAll(k);
        order.prepend(k);
        while (order.size() > qsizetype(capacity < 0 ? 0 : capacity))
            entries.remove(order.takeLast());
    }

    // Empties the cache; the capacity stays.
    void removeAll()
    {
        order.clear();
        entries.clear();
    }

private:
    static QString normalizedKey(const QString& key) { return key.normalized(QString::NormalizationForm_C); }
};

} // namespace vantrop
