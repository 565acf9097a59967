/*
 * Ties the coroutine helpers to the Qt event loop: it queues work on the main thread, reports
 * spawned tasks that failed and provides a timed wait. OneShot resumes its waiter through
 * postToMain, which lets a stop from another thread end sleepFor while the coroutine still
 * continues on the main loop.
 */
#include "core/foundation/Async.h"

#include "core/foundation/Locked.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace vantrop {

namespace {

Locked<std::function<void(std::exception_ptr)>>& spawnFailureLogger()
{
    static Locked<std::function<void(std::exception_ptr)>> logger;
    return logger;
}

} // namespace

void setSpawnFailureLogger(std::function<void(std::exception_ptr)> logger)
{
    spawnFailureLogger().set(std::move(logger));
}

bool isMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

namespace detail {

void postToMain(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    Q_ASSERT(app != nullptr);
    // Release builds compile the assert out; fn is then dropped and never runs.
    if (app == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void reportSpawnFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return; // a stopped task is not a failure
    } catch (...) {
    }
    const auto logger = spawnFailureLogger().get();
    if (logger) {
        logger(std::move(error));
    } else {
        qWarning("task failed: %s", qUtf8Printable(describeError(error)));
    }
}

} // namespace detail

QCoro::Task<> sleepFor(std::chrono::milliseconds duration, std::stop_token stop)
{
    Q_ASSERT(isMainThread());
    throwIfStopRequested(stop);
    // Timer and stop callback share this result and the first to set it wins. A stop requested
    // after the check above runs the callback during its construction, so the wait below throws
    // without suspending.
    OneShot<> shot;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [shot]() mutable { shot.setValue(); });
    // May run on the thread that requests the stop; the OneShot posts the resumption to the main loop.
    std::stop_callback onStop(stop,
                              [shot]() mutable { shot.setException(std::make_exception_ptr(CancellationError())); });
    timer.start(duration);
    co_await shot;
}

} // namespace vantrop
