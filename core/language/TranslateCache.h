// The recent translations, least recently used forgotten first, keyed by target and normalised text.
#pragma once

#include "core/language/LRU.h"
#include "core/language/Translation.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vantrop {

class TranslateCache {
public:
    explicit TranslateCache(int capacity = 0) : m_lru(capacity) {}

    // The target unchanged, "|", then the normalised text: translations of a text that differs only in letter case or
    // surrounding white space share one entry per target.
    static QString key(const QString& text, const QString& target);
    // The text without surrounding white space, lower-cased.
    static QString normalize(const QString& text);

    // A hit counts as a use and moves the key to the front.
    std::optional<Translation> get(const QString& key) { return m_lru.get(key); }
    void put(const QString& key, Translation value) { m_lru.put(key, std::move(value)); }
    void removeAll() { m_lru.removeAll(); }

    int count() const { return int(m_lru.order.size()); }
    int capacity() const { return m_lru.capacity; }
    // The cached keys, most recently used first.
    const QStringList& order() const { return m_lru.order; }

private:
    LRU<Translation> m_lru;
};

} // namespace vantrop
