#pragma once

#include <QHashFunctions>

#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantrop {

// The handle of one subscription to an EventSource.
struct EventSubscription {
    std::uint64_t id = 0;
    bool operator==(const EventSubscription&) const = default;
};

inline size_t qHash(const EventSubscription& subscription, size_t seed = 0) noexcept
{
    return ::qHash(quint64(subscription.id), seed);
}

namespace detail {
template <class Payload> struct EventHandler {
    using type = std::function<void(const Payload&)>;
};
template <> struct EventHandler<void> {
    using type = std::function<void()>;
};
} // namespace detail

// A thread-safe list of handlers told of an event. Handlers run on the emitting thread, in subscription order,
// on a snapshot taken under the lock and called outside it, so a handler may subscribe, unsubscribe or emit.
template <class Payload = void> class EventSource {
public:
    using Handler = typename detail::EventHandler<Payload>::type;

    EventSource() = default;
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    // Ids start at 1 and are never reused within one source.
    EventSubscription subscribe(Handler handler)
    {
        std::lock_guard guard(m_mutex);
        ++m_nextID;
        EventSubscription subscription{m_nextID};
        m_handlers.push_back(Entry{subscription, std::move(handler)});
        return subscription;
    }

    void unsubscribe(EventSubscription subscription)
    {
        std::lock_guard guard(m_mutex);
        std::erase_if(m_handlers, [&](const Entry& entry) { return entry.subscription == subscription; });
    }

    template <class P = Payload>
    requires(!std::is_void_v<P>) void emit(const P& payload) const
    {
        for (const Handler& handler : snapshot()) {
            if (handler) {
                handler(payload);
            }
        }
    }

    template <class P = Payload>
    requires std::is_void_v<P>
    void emit() const
    {
        for (const Handler& handler : snapshot()) {
            if (handler) {
                handler();
            }
        }
    }

private:
    struct Entry {
        EventSubscription subscription;
        Handler handler;
    };

    std::vector<Handler> snapshot() const
    {
        std::lock_guard guard(m_mutex);
        std::vector<Handler> handlers;
        handlers.reserve(m_handlers.size());
        for (const Entry& entry : m_handlers) {
            handlers.push_back(entry.handler);
        }
        return handlers;
    }

    mutable std::mutex m_mutex;
    std::vector<Entry> m_handlers;
    std::uint64_t m_nextID = 0;
};

} // namespace vantrop

template <> struct std::hash<vantrop::EventSubscription> {
    std::size_t operator()(const vantrop::EventSubscription& subscription) const noexcept
    {
        return std::hash<std::uint64_t>()(subscription.id);
    }
};
