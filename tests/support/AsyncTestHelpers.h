#pragma once

// Runs the event loop until a coroutine task finishes, for tests only.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace vantrop::test {

namespace detail {

template <class T> struct WaitState {
    bool done = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    QPointer<QEventLoop> loop;
};

template <class T> QCoro::Task<> runToEnd(QCoro::Task<T> task, std::shared_ptr<WaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            state->value.emplace(co_await task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop) {
        state->loop->quit();
    }
}

struct WaitFor {
    // Runs a nested event loop until `task` finishes; returns its value or rethrows its exception. After `timeout`
    // it throws std::runtime_error, which fails the test instead of hanging it.
    template <class T>
    T operator()(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::milliseconds(30000)) const
    {
        auto state = std::make_shared<WaitState<T>>();
        runToEnd(std::move(task), state); // the frame lives on, and ends itself, even after a time-out
        if (!state->done) {
            QEventLoop loop;
            state->loop = &loop;
            QTimer safety;
            safety.setSingleShot(true);
            QObject::connect(&safety, &QTimer::timeout, &loop, &QEventLoop::quit);
            safety.start(timeout);
            loop.exec();
            state->loop = nullptr;
        }
        if (!state->done) {
            throw std::runtime_error("waitFor: the task did not finish within " + std::to_string(timeout.count()) +
                                     " ms");
        }
        if (state->error) {
            std::rethrow_exception(state->error);
        }
        if constexpr (!std::is_void_v<T>) {
            return std::move(*state->value);
        }
    }
};

} // namespace detail

// An object rather than a function, so that an unqualified call never picks QCoro::waitFor (found by argument-
// dependent lookup), which hangs when the task throws.
inline constexpr detail::WaitFor waitFor{};

// Runs the event loop for the events already posted (and those they post in turn, up to `rounds` passes).
inline void drainEvents(int rounds = 10)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Runs the event loop until `done` holds or `limit` has passed; returns whether it held.
inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

} // namespace vantrop::test

namespace vantrop {
using test::waitFor;
} // namespace vantrop
