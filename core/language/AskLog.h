// The bounded log of ask-feed entries: the newest capacity entries, oldest first.
#pragma once

#include <QList>

#include <utility>

namespace vantrop {

template <typename Entry> struct AskLog {
    static constexpr qsizetype capacity = 50;

    QList<Entry> entries; // oldest first

    // Adds the entry at the end and returns the oldest entries that no longer fit, oldest first.
    QList<Entry> append(Entry entry)
    {
        entries.append(std::move(entry));
        QList<Entry> evicted;
        if (entries.size() > capacity) {
            const qsizetype excess = entries.size() - capacity;
            evicted = entries.first(excess);
            entries.remove(0, excess);
        }
        return evicted;
    }

    void clear() { entries.clear(); }

    template <typename Predicate> void removeAll(Predicate&& test) { entries.removeIf(std::forward<Predicate>(test)); }

    bool operator==(const AskLog&) const = default;
};

} // namespace vantrop
