#include "core/foundation/AsyncSemaphore.h"

#include "core/foundation/Async.h"

namespace vantrop {

AsyncSemaphoreGuard& AsyncSemaphoreGuard::operator=(AsyncSemaphoreGuard&& other) noexcept
{
    if (this != &other) {
        release();
        m_semaphore = std::exchange(other.m_semaphore, nullptr);
    }
    return *this;
}

void AsyncSemaphoreGuard::release() noexcept
{
    if (AsyncSemaphore* semaphore = std::exchange(m_semaphore, nullptr)) {
        semaphore->signal();
    }
}

AsyncSemaphore::~AsyncSemaphore()
{
    Q_ASSERT(m_waiters.empty());
}

bool AsyncSemaphore::WaitAwaiter::await_ready() noexcept
{
    Q_ASSERT(isMainThread());
    if (!m_semaphore.m_busy) {
        m_semaphore.m_busy = true;
        return true;
    }
    return false;
}

void AsyncSemaphore::WaitAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_semaphore.m_waiters.push_back(handle);
}

void AsyncSemaphore::signal() noexcept
{
    Q_ASSERT(isMainThread());
    if (!m_waiters.empty()) {
        std::coroutine_handle<> next = m_waiters.front();
        m_waiters.pop_front();
        detail::postResume(next); // m_busy stays true: the hold passes to `next`
        return;
    }
    m_busy = false;
}

} // namespace vantrop
