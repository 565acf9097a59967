// NotificationBus that records what was sent and answers probes as told, later on the event loop.
//
//   test::FakeNotificationBus bus;
//   bus.serviceAnswers = false;
//   Notifier(bus).post("Saved");
//   QCoreApplication::processEvents();  // the probe answers; nothing is sent
#pragma once

#include "platform/notify/NotificationBus.h"

#include <QList>
#include <QObject>
#include <QTimer>

namespace vantrop::test {

class FakeNotificationBus : public platform::NotificationBus {
public:
    struct Sent {
        QString appName;
        QString summary;
        QString body;

        bool operator==(const Sent&) const = default;
    };

    bool serviceAnswers = true;
    int probes = 0;
    QList<Sent> sent;

    void probe(std::function<void(bool)> done) override
    {
        ++probes;
        const bool answers = serviceAnswers;
        QTimer::singleShot(0, &m_context, [done = std::move(done), answers] { done(answers); });
    }
    void notify(const QString& appName, const QString& summary, const QString& body) override
    {
        sent.append({appName, summary, body});
    }

private:
    QObject m_context;
};

} // namespace vantrop::test
