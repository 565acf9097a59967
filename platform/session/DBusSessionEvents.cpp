/*
 * Turns D-Bus signals from the system and session buses into woke() and
 * screenSaverActiveChanged(). The constructor makes the subscriptions for each bus separately, so
 * a missing bus silences only its own events; the slots then filter or forward what arrives.
 */
#include "platform/session/SessionEvents.h"

#include <QDBusConnection>

namespace vantrop::platform {
namespace {

class DBusSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    DBusSessionEvents(const QString& systemBusName, const QString& sessionBusName)
    {
        // An empty name picks the default bus; any other must name a connection already opened in
        // this process, otherwise it counts as not connected.
        QDBusConnection system =
            systemBusName.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(systemBusName);
        QDBusConnection session =
            sessionBusName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(sessionBusName);
        if (system.isConnected()) {
            system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                           SLOT(prepareForSleep(bool)));
        }
        if (session.isConnected()) {
            session.connect(QStringLiteral("org.freedesktop.ScreenSaver"),
                            QStringLiteral("/org/freedesktop/ScreenSaver"),
                            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                            SLOT(activeChanged(bool)));
            // Both screen saver interfaces feed the same slot; if a desktop announces one change
            // on both, it is emitted twice.
            session.connect(QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
                            QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                            SLOT(activeChanged(bool)));
        }
    }

private Q_SLOTS:
    void prepareForSleep(bool start)
    {
        // login1 sends true before sleep and false after it, so one suspend and resume gives
        // prepareForSleep(true), which is dropped, then prepareForSleep(false), which emits
        // woke().
        if (!start)
            Q_EMIT woke();
    }
    void activeChanged(bool active) { Q_EMIT screenSaverActiveChanged(active); }
};

} // namespace

std::unique_ptr<SessionEvents> makeDBusSessionEvents(const QString& systemBusName, const QString& sessionBusName)
{
    return std::make_unique<DBusSessionEvents>(systemBusName, sessionBusName);
}

} // namespace vantrop::platform

#include "DBusSessionEvents.moc"
