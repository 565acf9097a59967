/*
 * Turns atom names into the server's numbers and keeps them in a cache for the whole process, so
 * that a name costs one round trip at most once it has been answered.
 */
#include "platform/x11/X11Atoms.h"
#include "platform/x11/X11EventRouter.h"
#include "platform/x11/XcbReply.h"

#include <QByteArray>
#include <QHash>

#include <xcb/xcb.h>

#include <cstdlib>

namespace vantrop::platform::x11 {

quint32 atom(const char* name)
{
    static QHash<QByteArray, quint32> cache; // main thread only
    const QByteArray key(name);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    xcb_connection_t* c = connection();
    // Failures return before the insert, so a later call asks again.
    if (!c)
        return 0;
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(key.size()), name), nullptr));
    if (!reply)
        return 0;
    const quint32 value = reply->atom;
    cache.insert(key, value);
    return value;
}

} // namespace vantrop::platform::x11
