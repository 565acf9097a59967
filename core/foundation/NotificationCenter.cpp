/*
 * Keeps a list of named observers and delivers posts to them. post() copies the matching observers
 * under the mutex, then calls or queues their handlers without it, so a handler may itself add or
 * remove observers or post. The copies share each observer's active flag, which is how
 * removeObserver() reaches deliveries already under way.
 */
#include "core/foundation/NotificationCenter.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace vantrop {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const QString& name, Queue queue, Handler handler)
{
    std::lock_guard lock(m_mutex);
    const ObserverId id = ++m_nextId;
    m_observers.push_back({id, name, queue, std::make_shared<const Handler>(std::move(handler)),
                           std::make_shared<std::atomic<bool>>(true)});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id)
{
    std::lock_guard lock(m_mutex);
    const auto it = std::remove_if(m_observers.begin(), m_observers.end(), [id](const Observer& observer) {
        if (observer.id != id)
            return false;
        // Erasing the entry alone wouldn't stop the copies held by a running post() or a queued
        // call; they read this flag.
        observer.active->store(false);
        return true;
    });
    m_observers.erase(it, m_observers.end());
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo)
{
    std::vector<Observer> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const Observer& observer : m_observers) {
            if (observer.name == name)
                targets.push_back(observer);
        }
    }
    const Notification notification{name, userInfo};
    for (const Observer& observer : targets) {
        if (!observer.active->load())
            continue;
        QCoreApplication* app = QCoreApplication::instance();
        if (observer.queue == Queue::main && app != nullptr) {
            // Queued even when posted from the main thread, so there the handler runs only after
            // control returns to the event loop.
            QMetaObject::invokeMethod(
                app,
                [handler = observer.handler, active = observer.active, notification] {
                    // Asked again, since the observer may be removed between queueing and this
                    // call.
                    if (active->load())
                        (*handler)(notification);
                },
                Qt::QueuedConnection);
        } else {
            // Without an application object there is no main queue; the posting thread is the only one.
            (*observer.handler)(notification);
        }
    }
}

} // namespace vantrop
