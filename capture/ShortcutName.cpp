/*
 * Renders a shortcut name as text for logs and gathers, once, the set of keys that the system ids,
 * the reserved shortcuts and the two fallback names can carry.
 */
#include "capture/ShortcutName.h"

#include "capture/HotkeyGesture.h"
#include "capture/SystemHotkeys.h"

#include <QStringList>

namespace vantrop {

QString ShortcutName::description() const
{
    if (args.isEmpty()) {
        return key;
    }
    QStringList pairs;
    for (auto it = args.cbegin(); it != args.cend(); ++it) { // QMap iterates sorted by name
        pairs.append(QStringLiteral("(\"%1\", \"%2\")").arg(it.key(), it.value()));
    }
    return key + QStringLiteral(" [") + pairs.join(QStringLiteral(", ")) + QLatin1Char(']');
}

const QSet<QString>& ShortcutName::allKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> k;
        for (const ShortcutName& name : SystemHotkeys::namedIds()) {
            k.insert(name.key);
        }
        for (const ShortcutName& name : HotkeyGesture::reservedShortcuts()) {
            k.insert(name.key);
        }
        // shortcutName() builds these two keys itself for ids outside the named table, so the loop
        // over namedIds() does not yield them.
        k.insert(QStringLiteral("shortcut.desktop"));
        k.insert(QStringLiteral("shortcut.other"));
        return k;
    }();
    return keys;
}

} // namespace vantrop
