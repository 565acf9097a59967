// The enabled system shortcuts, from the symbolic hot-key preference, as gestures a hot key must not take.
#pragma once

#include "capture/HotkeyGesture.h"
#include "capture/ShortcutName.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace vantrop {

class SystemHotkeys {
public:
    SystemHotkeys() = delete;

    static inline const QString domain = QStringLiteral("com.apple.symbolichotkeys");
    static inline const QString preferenceKey = QStringLiteral("AppleSymbolicHotKeys");

    // One gesture per enabled standard shortcut of the preference value (the whole domain, or the value of
    // preferenceKey); the lowest id wins a gesture. Malformed entries are left out.
    static SystemShortcutMap gestures(const QVariantMap& preference);

    // The fixed name of an id, "shortcut.desktop" with n for 118 to 133, else "shortcut.other" with id.
    static ShortcutName shortcutName(qint64 id);
    // The ids with a fixed name.
    static const QMap<qint64, ShortcutName>& namedIds();

    // A preference value as a truth value: bools as they are, numbers non-zero, texts "1", "true" or "YES" in any
    // case; std::nullopt for an invalid value or another type.
    static std::optional<bool> flag(const QVariant& value);
    // A preference value as an integer: integers as they are, other numbers truncated, texts in strict decimal
    // (optional sign, digits only, no overflow); std::nullopt otherwise.
    static std::optional<qint64> integer(const QVariant& value);
};

} // namespace vantrop
