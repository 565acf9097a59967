#pragma once

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vantrop {

// One posted notification: its name and its user-info map.
struct Notification {
    QString name;
    QVariantMap userInfo;
};

// Process-wide named notifications between subsystems. An observer runs either synchronously on the posting thread
// or, when added for the main queue, as a queued call on the application's main thread. A removed observer is never
// called again, not even by a queued call that was already on its way.
class NotificationCenter {
public:
    enum class Queue { posting, main };
    using Handler = std::function<void(const Notification&)>;
    using ObserverId = quint64;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The default centre of the process.
    static NotificationCenter& defaultCenter();

    // Observes every notification with this name; ids start at 1 and are never reused.
    ObserverId addObserver(const QString& name, Queue queue, Handler handler);
    void removeObserver(ObserverId id);

    // Delivers to the observers of the name in the order they were added; the lock is not held while they run.
    void post(const QString& name, const QVariantMap& userInfo = {});

private:
    struct Observer {
        ObserverId id = 0;
        QString name;
        Queue queue = Queue::posting;
        std::shared_ptr<const Handler> handler;
        std::shared_ptr<std::atomic<bool>> active;
    };

    std::mutex m_mutex;
    std::vector<Observer> m_observers;
    ObserverId m_nextId = 0;
};

} // namespace vantrop
