#pragma once

#include <qcorotask.h>

#include <deque>
#include <utility>

namespace vantrop {

class AsyncSemaphore;

// Holds an AsyncSemaphore and signals it once when destroyed, on every way out of a scope. Movable.
class [[nodiscard]] AsyncSemaphoreGuard {
public:
    AsyncSemaphoreGuard() = default;
    // Adopts a hold taken with AsyncSemaphore::wait().
    explicit AsyncSemaphoreGuard(AsyncSemaphore& semaphore) noexcept : m_semaphore(&semaphore) {}
    AsyncSemaphoreGuard(AsyncSemaphoreGuard&& other) noexcept : m_semaphore(std::exchange(other.m_semaphore, nullptr))
    {}
    AsyncSemaphoreGuard& operator=(AsyncSemaphoreGuard&& other) noexcept;
    AsyncSemaphoreGuard(const AsyncSemaphoreGuard&) = delete;
    AsyncSemaphoreGuard& operator=(const AsyncSemaphoreGuard&) = delete;
    ~AsyncSemaphoreGuard() { release(); }

    // Signals now instead of at destruction; later calls do nothing.
    void release() noexcept;
    bool holds() const noexcept { return m_semaphore != nullptr; }

private:
    AsyncSemaphore* m_semaphore = nullptr;
};

// A first-in-first-out semaphore with a single holder, for coroutines on the main thread (asserted). A signal with
// waiters hands the semaphore straight to the oldest one, which resumes on a later loop turn, never inside signal();
// nobody can take the semaphore in between. Waiting cannot be cancelled and has no time-out. It must outlive its
// waiters and guards.
class AsyncSemaphore {
public:
    AsyncSemaphore() = default;
    AsyncSemaphore(const AsyncSemaphore&) = delete;
    AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;
    ~AsyncSemaphore();

    class WaitAwaiter {
    public:
        explicit WaitAwaiter(AsyncSemaphore& semaphore) noexcept : m_semaphore(semaphore) {}
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept {}

    protected:
        AsyncSemaphore& m_semaphore;
    };

    class AcquireAwaiter : public WaitAwaiter {
    public:
        using WaitAwaiter::WaitAwaiter;
        AsyncSemaphoreGuard await_resume() const noexcept { return AsyncSemaphoreGuard(m_semaphore); }
    };

    // co_await wait(): returns when the caller holds the semaphore; pair it with exactly one signal().
    WaitAwaiter wait() noexcept { return WaitAwaiter(*this); }

    // co_await acquire(): as wait(), giving a guard that signals when it goes away.
    AcquireAwaiter acquire() noexcept { return AcquireAwaiter(*this); }

    // Hands the semaphore to the oldest waiter, or frees it when nobody waits.
    void signal() noexcept;

    bool isBusy() const noexcept { return m_busy; }
    std::size_t waiterCount() const noexcept { return m_waiters.size(); }

private:
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

} // namespace vantrop
