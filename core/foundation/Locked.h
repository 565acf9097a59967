#pragma once

#include <mutex>
#include <type_traits>
#include <utility>

namespace vantrop {

// A value together with the non-recursive lock that guards it. Safe to use from any thread.
template <class T> class Locked {
public:
    Locked() = default;
    template <class... Args> explicit Locked(std::in_place_t, Args&&... args) : m_value(std::forward<Args>(args)...) {}
    explicit Locked(T value) : m_value(std::move(value)) {}

    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    // Runs body(T&) under the lock and returns its result. An exception from the body releases the lock and
    // passes on; changes made before it stay. The body must not call withLock on the same object.
    template <class Body> decltype(auto) withLock(Body&& body)
    {
        std::lock_guard guard(m_mutex);
        return std::forward<Body>(body)(m_value);
    }

    template <class Body> decltype(auto) withLock(Body&& body) const
    {
        std::lock_guard guard(m_mutex);
        return std::forward<Body>(body)(static_cast<const T&>(m_value));
    }

    // A copy of the value, taken under the lock.
    T get() const
    {
        std::lock_guard guard(m_mutex);
        return m_value;
    }

    void set(T value)
    {
        std::lock_guard guard(m_mutex);
        m_value = std::move(value);
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

} // namespace vantrop
