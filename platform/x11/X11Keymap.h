// Internal to platform/x11: the current keyboard layout's key codes and modifier masks.
#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace vantrop::platform::x11 {

// X modifier masks of the current mapping. alt, super, numLock and scrollLock are 0 when no modifier carries them.
struct ModifierMasks {
    quint16 shift = 1;
    quint16 lock = 2;
    quint16 control = 4;
    quint16 alt = 0;
    quint16 super = 0;
    quint16 numLock = 0;
    quint16 scrollLock = 0;
};

// Refreshed when the server announces a new mapping (core MappingNotify, XKB new keyboard or map change).
// Main thread only.
class Keymap {
public:
    static Keymap& instance();

    // Every X key code that produces the keysym in some group and level of the current layout.
    QList<quint8> keycodes(quint32 keysym);
    // The X key codes of a virtual key code of a stored gesture.
    QList<quint8> keycodesForKeyCode(quint32 keyCode);
    ModifierMasks masks();
    // X modifier mask of gesture modifiers (GestureModifier); std::nullopt when the layout lacks one of them.
    std::optional<quint16> maskFor(quint32 gestureModifiers);
    // X key codes that produce a modifier keysym (Shift_L, Control_L, ...).
    QList<quint8> modifierKeycodes(quint32 keysym) { return keycodes(keysym); }

    // Called after every refresh (hot keys grab again).
    int onChange(std::function<void()> handler);
    void removeOnChange(int token);

private:
    Keymap();
    void load();
    struct Private;
    Private* d;
};

// Keysyms of modifier keys.
namespace Keysym {
inline constexpr quint32 shiftL = 0xffe1, shiftR = 0xffe2, controlL = 0xffe3, controlR = 0xffe4;
inline constexpr quint32 metaL = 0xffe7, metaR = 0xffe8, altL = 0xffe9, altR = 0xffea;
inline constexpr quint32 superL = 0xffeb, superR = 0xffec, numLock = 0xff7f, scrollLock = 0xff14;
} // namespace Keysym

} // namespace vantrop::platform::x11
