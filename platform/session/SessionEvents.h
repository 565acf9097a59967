// Events of the login session that ask for a sync: the system woke from sleep, the screens went dark or came back.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace vantrop::platform {

// Main thread only. A bus or service that is absent just never signals.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The system resumed from suspend or hibernation (logind's PrepareForSleep(false)).
    void woke();
    // The screen saver started (true) or ended (false) (ActiveChanged of org.freedesktop.ScreenSaver or
    // org.gnome.ScreenSaver).
    void screenSaverActiveChanged(bool active);
};

// Follows org.freedesktop.login1.Manager on the system bus and both screen savers on the session bus. The bus names
// are connection names (QDBusConnection(name)); empty names are the system and the session bus.
std::unique_ptr<SessionEvents> makeDBusSessionEvents(const QString& systemBusName = {},
                                                     const QString& sessionBusName = {});

} // namespace vantrop::platform
