/*
 * Finds out whether a status icon would have a place to appear by asking the X server who owns the
 * system tray selection and, failing that, asking the session bus for a StatusNotifier host.
 * Nothing is cached, and a missing connection or a failed query counts as no host.
 */
#include "platform/x11/TrayPresence.h"

#include "platform/x11/X11Atoms.h"
#include "platform/x11/X11EventRouter.h"
#include "platform/x11/XcbReply.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <xcb/xcb.h>

namespace vantrop::platform::TrayPresence {
namespace {

bool statusNotifierHost()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments(
        {QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("IsStatusNotifierHostRegistered")});
    // Blocks the caller for at most a second, so a watcher that hangs cannot stall it for longer.
    const QDBusMessage reply = bus.call(message, QDBus::Block, 1000);
    // Properties.Get wraps its value in a variant, hence the cast before toBool; an error reply
    // yields false.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant().toBool();
}

bool xembedTray()
{
    xcb_connection_t* c = x11::connection();
    if (!c)
        return false;
    const xcb_atom_t selection = x11::atom("_NET_SYSTEM_TRAY_S0"); // our icon lives on the display's first screen
    const x11::XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace

bool hostPresent()
{
    return xembedTray() || statusNotifierHost();
}

} // namespace vantrop::platform::TrayPresence
