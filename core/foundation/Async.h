#pragma once

#include "core/foundation/Errors.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcorotask.h>

#include <chrono>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vantrop {

// Where spawnOnMain reports a task that ended with an exception (other than CancellationError). The default writes
// a qWarning with the exception's type only (its text may hold user data). Set once at start-up; an empty function
// restores the default.
void setSpawnFailureLogger(std::function<void(std::exception_ptr)> logger);

// Whether the caller runs on the main thread (the thread of the application object); false before there is one.
bool isMainThread();

namespace detail {

// Calls `fn` on the main thread's event loop on a later turn. Safe from any thread.
void postToMain(std::function<void()> fn);

void reportSpawnFailure(std::exception_ptr error);

// Resumes a suspended coroutine on a later loop turn.
inline void postResume(std::coroutine_handle<> handle)
{
    postToMain([handle] { handle.resume(); });
}

template <class T> struct IsTask : std::false_type {};
template <class T> struct IsTask<QCoro::Task<T>> : std::true_type {};

template <class T> QCoro::Task<> runSpawned(QCoro::Task<T> task)
{
    try {
        co_await task;
    } catch (...) {
        reportSpawnFailure(std::current_exception());
    }
}

template <class Factory> QCoro::Task<> startSpawned(Factory factory)
{
    try {
        co_await factory();
    } catch (...) {
        reportSpawnFailure(std::current_exception());
    }
}

} // namespace detail

// A callable that returns a QCoro::Task.
template <class F>
concept TaskFactory = std::invocable<F&> && detail::IsTask<std::invoke_result_t<F&>>::value;

// Keeps an already started task alive until it finishes and logs its exception, if any. Its code up to the first
// suspension has run already, so no context can stop it; use the callable form to start on the next loop turn
// only while a context lives.
template <class T> void spawnOnMain(QCoro::Task<T> task)
{
    Q_ASSERT(isMainThread());
    detail::runSpawned(std::move(task)); // the frame destroys itself when the task is done
}

// Calls `factory` (a callable returning a QCoro::Task) on the next loop turn, unless `context` (when given) is gone
// by then, keeps the task alive until it finishes and logs its exception, if any. The callable itself must not be
// a capturing coroutine lambda: it returns the task of a coroutine that takes what it needs as parameters.
template <TaskFactory Factory> void spawnOnMain(QObject* context, Factory factory)
{
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    auto held = std::make_shared<Factory>(std::move(factory)); // lets a move-only callable travel in a std::function
    detail::postToMain([hasContext, guard, held] {
        if (hasContext && !guard) {
            return;
        }
        detail::startSpawned(std::move(*held));
    });
}

// A result that is set once (a value or an exception) and awaited by at most one coroutine. Copies share the same
// state. Setting is safe from any thread; the waiting coroutine is resumed on a later turn of the main loop, never
// inside the setter. Only the first setValue/setException counts; they return whether they did.
template <class T = void> class OneShot {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    OneShot() : m_state(std::make_shared<State>()) {}

    template <class U = T>
    requires(!std::is_void_v<U>) bool setValue(std::type_identity_t<U> value)
    {
        return finish(Result(std::in_place_index<1>, std::move(value)));
    }

    template <class U = T>
    requires std::is_void_v<U>
    bool setValue() { return finish(Result(std::in_place_index<1>)); }

    bool setException(std::exception_ptr error) { return finish(Result(std::in_place_index<2>, std::move(error))); }

    bool isSet() const
    {
        std::lock_guard guard(m_state->mutex);
        return m_state->result.index() != 0;
    }

    auto operator co_await() const noexcept { return Awaiter{m_state}; }

private:
    using Result = std::variant<std::monostate, Stored, std::exception_ptr>;

    struct State {
        std::mutex mutex;
        Result result;
        std::coroutine_handle<> waiter;
    };

    struct Awaiter {
        std::shared_ptr<State> state;

        bool await_ready() const
        {
            std::lock_guard guard(state->mutex);
            return state->result.index() != 0;
        }

        bool await_suspend(std::coroutine_handle<> handle)
        {
            std::lock_guard guard(state->mutex);
            if (state->result.index() != 0) {
                return false; // set in between: go on without suspending
            }
            Q_ASSERT(!state->waiter); // one waiter only
            state->waiter = handle;
            return true;
        }

        T await_resume()
        {
            std::lock_guard guard(state->mutex);
            if (state->result.index() == 2) {
                std::rethrow_exception(std::get<2>(state->result));
            }
            if constexpr (!std::is_void_v<T>) {
                return std::move(std::get<1>(state->result));
            }
        }
    };

    bool finish(Result result)
    {
        std::coroutine_handle<> waiter;
        {
            std::lock_guard guard(m_state->mutex);
            if (m_state->result.index() != 0) {
                return false;
            }
            m_state->result = std::move(result);
            waiter = std::exchange(m_state->waiter, {});
        }
        if (waiter) {
            detail::postResume(waiter);
        }
        return true;
    }

    std::shared_ptr<State> m_state;
};

// One result (a value or an exception) awaited by any number of coroutines, each given a copy of the value. Copies
// share the same state. Confined to the main thread. Waiters are resumed in the order they began to wait, each on a
// later loop turn; waiting after the result is set returns at once.
template <class T = void> class SharedCompletion {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    SharedCompletion() : m_state(std::make_shared<State>()) {}

    // A completion set from the outcome of `task`.
    static SharedCompletion fromTask(QCoro::Task<T> task)
    {
        SharedCompletion completion;
        completeFrom(std::move(task), completion);
        return completion;
    }

    template <class U = T>
    requires(!std::is_void_v<U>) bool setValue(std::type_identity_t<U> value)
    {
        return finish(Result(std::in_place_index<1>, std::move(value)));
    }

    template <class U = T>
    requires std::is_void_v<U>
    bool setValue() { return finish(Result(std::in_place_index<1>)); }

    bool setException(std::exception_ptr error) { return finish(Result(std::in_place_index<2>, std::move(error))); }

    bool isSet() const { return m_state->result.index() != 0; }

    auto operator co_await() const noexcept { return Awaiter{m_state}; }

private:
    using Result = std::variant<std::monostate, Stored, std::exception_ptr>;

    struct State {
        Result result;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct Awaiter {
        std::shared_ptr<State> state;

        bool await_ready() const noexcept { return state->result.index() != 0; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            Q_ASSERT(isMainThread());
            state->waiters.push_back(handle);
        }
        T await_resume() const
        {
            if (state->result.index() == 2) {
                std::rethrow_exception(std::get<2>(state->result));
            }
            if constexpr (!std::is_void_v<T>) {
                return std::get<1>(state->result);
            }
        }
    };

    static QCoro::Task<> completeFrom(QCoro::Task<T> task, SharedCompletion completion)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                completion.setValue();
            } else {
                completion.setValue(co_await task);
            }
        } catch (...) {
            completion.setException(std::current_exception());
        }
    }

    bool finish(Result result)
    {
        Q_ASSERT(isMainThread());
        if (m_state->result.index() != 0) {
            return false;
        }
        m_state->result = std::move(result);
        for (std::coroutine_handle<> waiter : std::exchange(m_state->waiters, {})) {
            detail::postResume(waiter);
        }
        return true;
    }

    std::shared_ptr<State> m_state;
};

// The result type of awaiting a QCoro::Task<T> inside firstOf: void becomes std::monostate.
template <class T> using RaceValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

namespace detail {

template <std::size_t I, class T, class Variant> QCoro::Task<> raceOne(QCoro::Task<T> task, OneShot<Variant> shot)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            shot.setValue(Variant(std::in_place_index<I>));
        } else {
            shot.setValue(Variant(std::in_place_index<I>, co_await task));
        }
    } catch (...) {
        shot.setException(std::current_exception());
    }
}

} // namespace detail

// Races two running tasks: the one that finishes first decides the outcome, its value (index 0 for `a`, 1 for `b`)
// or its exception. The other task runs on to its end and its outcome is dropped; stop it through its stop_token
// where it has one. When both are finished already, `a` wins.
template <class A, class B>
QCoro::Task<std::variant<RaceValue<A>, RaceValue<B>>> firstOf(QCoro::Task<A> a, QCoro::Task<B> b)
{
    using Variant = std::variant<RaceValue<A>, RaceValue<B>>;
    OneShot<Variant> shot;
    detail::raceOne<0>(std::move(a), shot);
    detail::raceOne<1>(std::move(b), shot);
    co_return co_await shot;
}

// Waits for `duration` on the main loop. Ends with CancellationError at once when stop is already requested, or on
// a later loop turn when it is requested during the wait (from any thread).
QCoro::Task<> sleepFor(std::chrono::milliseconds duration, std::stop_token stop = {});

} // namespace vantrop
