// Asks for sync rounds when the application is activated, the system wakes or the screens come back.
#pragma once

#include "core/library/SyncRounds.h"
#include "platform/session/SessionEvents.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>

namespace vantrop {

// One per process, main thread only. Sources: a window of ours activated (the application became active) →
// activate; the system resumed → wake; the screen saver ended → the screens are awake, wake; the screen saver
// started → the screens are asleep (no trigger).
class SyncTriggers : public QObject {
public:
    using Handler = std::function<void(SyncTrigger)>;

    explicit SyncTriggers(std::unique_ptr<platform::SessionEvents> events, QObject* parent = nullptr);
    ~SyncTriggers() override;

    // Sets the handler; the first start also connects the sources (the application state only when a
    // QGuiApplication exists). A second start only replaces the handler.
    void start(Handler handler);
    // Disconnects every source; the handler is kept but nothing calls it until the next start.
    void stop();
    bool screensAsleep() const { return m_screensAsleep; }
    bool isStarted() const { return m_started; }

    // What each source does (also callable directly).
    void fire(SyncTrigger trigger);
    void onActivate() { fire(SyncTrigger::activate); }
    void onWake() { fire(SyncTrigger::wake); }
    void onScreensWake();
    void onScreensSleep() { m_screensAsleep = true; }

private:
    std::unique_ptr<platform::SessionEvents> m_events;
    Handler m_handler;
    QList<QMetaObject::Connection> m_connections;
    bool m_screensAsleep = false;
    bool m_started = false;
};

} // namespace vantrop
