/*
 * Turns application and session signals into calls of one stored handler, with fire() as the
 * common way out. The connections are kept in a list, so stop() can undo exactly those and a later
 * start() can make them again. The screen state is a separate flag that stop() leaves as it is.
 */
#include "app/shell/SyncTriggers.h"

#include <QGuiApplication>

namespace vantrop {

SyncTriggers::SyncTriggers(std::unique_ptr<platform::SessionEvents> events, QObject* parent)
    : QObject(parent), m_events(std::move(events))
{}

SyncTriggers::~SyncTriggers()
{
    stop();
}

void SyncTriggers::start(Handler handler)
{
    m_handler = std::move(handler);
    if (m_started)
        return;
    m_started = true;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_connections.append(
            connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    onActivate();
            }));
    }
    if (m_events) {
        m_connections.append(connect(m_events.get(), &platform::SessionEvents::woke, this, [this] { onWake(); }));
        m_connections.append(
            connect(m_events.get(), &platform::SessionEvents::screenSaverActiveChanged, this, [this](bool active) {
                if (active)
                    onScreensSleep();
                else
                    onScreensWake();
            }));
    }
}

void SyncTriggers::stop()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_started = false;
}

void SyncTriggers::fire(SyncTrigger trigger)
{
    // Sources may fire before a handler is set; such a trigger is dropped.
    if (m_handler)
        m_handler(trigger);
}

void SyncTriggers::onScreensWake()
{
    // Cleared before firing, so a handler that asks screensAsleep() already gets false.
    m_screensAsleep = false;
    fire(SyncTrigger::wake);
}

} // namespace vantrop
