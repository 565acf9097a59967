/*
 * Makes one blocking property write over D-Bus and reduces the reply to a bool.
 */
#include "platform/session/AccessibilitySwitch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

namespace vantrop::platform {

bool setAccessibilityEnabled(bool enabled)
{
    QDBusMessage set =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Set takes its value as a variant; a bare bool would give the call another signature.
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(enabled));
    // A timeout or a missing bus also comes back as an error message, hence false.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(set, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace vantrop::platform
