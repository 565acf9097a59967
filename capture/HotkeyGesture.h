// A hot key: a key code with modifiers, its stored text form ("⇧⌘1"), its parser and the label Linux users read.
#pragma once

#include "capture/HotkeyModifiers.h"
#include "capture/ShortcutName.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace vantrop {

struct HotkeyGesture;

// Enabled system shortcuts by gesture (SystemHotkeys::gestures).
using SystemShortcutMap = QHash<HotkeyGesture, ShortcutName>;

// Key codes are the design's virtual key codes (the physical key, independent of the layout; the desktop layer maps
// them to X keysyms through the current layout).
struct HotkeyGesture {
    HotkeyModifiers modifiers; // only the bits of HotkeyModifiers::all
    quint32 keyCode = 0;

    HotkeyGesture() = default;
    // Keeps only the bits of HotkeyModifiers::all.
    HotkeyGesture(HotkeyModifiers modifiers, quint32 keyCode)
        : modifiers(modifiers & HotkeyModifiers::all), keyCode(keyCode)
    {}

    // The gesture of a recorded key press, or std::nullopt: it needs command, option or control, and an accepted key.
    static std::optional<HotkeyGesture> fromEvent(quint16 keyCode, quint64 flags);

    // Has command, option or control, and an accepted key.
    bool isValid() const;

    // The stored text: the symbols ⌃ ⌥ ⇧ ⌘ of the present modifiers in that order, then keyName(keyCode). It is
    // what settings.json keeps; parse() reads it back. Never shown to a Linux user: views show label().
    QString description() const;

    // What a Linux user reads, in the order and spelling of Qt's portable key-sequence text with Super for Qt's
    // Meta: Super (⌃), Ctrl (⌘), Alt (⌥), Shift (⇧), then keyLabel(keyCode), joined by "+", such as "Ctrl+Shift+1".
    QString label() const;

    // Reads a stored or typed hot key ("⇧⌘1", "cmd+shift+1", "Shift Command space"); std::nullopt for a text
    // without exactly one accepted key or without command, option or control.
    static std::optional<HotkeyGesture> parse(QStringView text);
    static std::optional<HotkeyGesture> parse(const QString& text) { return parse(QStringView(text)); }
    static std::optional<HotkeyGesture> parse(const std::optional<QString>& text);

    // The accepted-key name, else the display-only name, else "0x%02X".
    static QString keyName(quint32 keyCode);
    // The name Linux users read for a key: Qt's portable name ("Return", "PgUp", "Left"), else keyName(keyCode).
    static QString keyLabel(quint32 keyCode);
    // Whether a hot key may use the key.
    static bool isAcceptedKey(quint32 keyCode);
    // The key codes a hot key may use, in the table's order.
    static const QList<quint32>& acceptedKeyCodes();

    // The shortcuts of the system and of common applications that a hot key must not take.
    static const QHash<HotkeyGesture, ShortcutName>& reservedShortcuts();
    // The name of the reserved shortcut this gesture is, or std::nullopt.
    std::optional<ShortcutName> reservedName() const;
    // The shortcut this gesture would clash with: the system map first, then the reserved table.
    std::optional<ShortcutName> clashName(const SystemShortcutMap& system) const;

    bool operator==(const HotkeyGesture&) const = default;
};

inline size_t qHash(const HotkeyGesture& g, size_t seed = 0)
{
    return qHashMulti(seed, g.modifiers.rawValue, g.keyCode);
}

} // namespace vantrop

template <> struct std::hash<vantrop::HotkeyGesture> {
    size_t operator()(const vantrop::HotkeyGesture& g) const noexcept { return vantrop::qHash(g); }
};
