/*
 * Probes the bus before showing anything; the answer comes through a callback.
 */
#include "app/ui/Notifier.h"

namespace vantrop {

void Notifier::post(const QString& body)
{
    // The callback holds the bus, not this Notifier, so the bus must outlive the probe.
    platform::NotificationBus* bus = &m_bus;
    m_bus.probe([bus, body](bool answered) {
        if (answered)
            bus->notify(QStringLiteral("Vantrop"), QStringLiteral("Vantrop"), body);
    });
}

void Notifier::isAuthorized(std::function<void(bool)> completion)
{
    m_bus.probe(std::move(completion));
}

} // namespace vantrop
