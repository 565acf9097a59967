/*
 * Derives the policy from whether the set of tracked windows is empty and reports changes through
 * a callback. show adds a window and applies the rule directly. A window leaves through forget,
 * called by its destroyed signal or queued by the event filter when its platform surface is about
 * to go. forget leaves apply to a later turn, so a window opened right after another closes causes
 * no switch back and forth.
 */
#include "app/ui/DockPolicy.h"

#include "core/foundation/Async.h"

#include <QPlatformSurfaceEvent>
#include <QTimer>

namespace vantrop {

DockPolicy::DockPolicy(std::function<void(ActivationPolicy)> setPolicy, QObject* parent)
    : QObject(parent), m_setPolicy(std::move(setPolicy))
{}

DockPolicy& DockPolicy::shared()
{
    static DockPolicy* instance = new DockPolicy; // kept for the life of the process
    return *instance;
}

void DockPolicy::show(QWindow* window)
{
    Q_ASSERT(isMainThread());
    if (!window || m_windows.contains(window))
        return;
    m_windows.insert(window, window);
    // A destroyed window is gone at once; a closed one (its surface destroyed after an accepted close) is
    // forgotten from the event loop, like a will-close observation.
    m_observers.insert(window, connect(window, &QObject::destroyed, this, [this, window] { forget(window); }));
    window->installEventFilter(this);
    apply();
}

void DockPolicy::forget(QWindow* window)
{
    Q_ASSERT(isMainThread());
    m_windows.remove(window);
    // The window is dereferenced only while it has an entry here. A queued call that arrives after
    // its destruction carries just the old address, whose entry the destroyed handler has already
    // erased.
    if (auto observer = m_observers.find(window); observer != m_observers.end()) {
        disconnect(*observer);
        m_observers.erase(observer);
        window->removeEventFilter(this);
    }
    QTimer::singleShot(0, this, [this] { apply(); });
}

void DockPolicy::apply()
{
    const ActivationPolicy wanted = m_windows.isEmpty() ? ActivationPolicy::accessory : ActivationPolicy::regular;
    if (wanted == m_policy)
        return;
    // Stored before the callback runs, so a nested call of apply finds nothing to change.
    m_policy = wanted;
    if (m_setPolicy)
        m_setPolicy(wanted);
}

bool DockPolicy::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::PlatformSurface && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                                                        QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        QPointer<QWindow> window = static_cast<QWindow*>(watched);
        QMetaObject::invokeMethod(
            this, [this, window, key = static_cast<QWindow*>(watched)] { forget(window ? window.data() : key); },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantrop
