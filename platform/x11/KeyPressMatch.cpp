/*
 * Compares a reported key press with a stored gesture, first the key through the current keymap,
 * then the exact set of modifiers.
 */
#include "platform/x11/KeyPressMatch.h"

#include "platform/x11/X11Keymap.h"

namespace vantrop::platform {

bool keyPressMatches(quint32 keyCode, quint32 gestureModifiers, quint32 xKeyCode, quint32 xState)
{
    x11::Keymap& keymap = x11::Keymap::instance();
    // The range test must come first: the cast to quint8 would turn 310 into 54.
    if (xKeyCode > 255 || !keymap.keycodesForKeyCode(keyCode).contains(quint8(xKeyCode)))
        return false;
    const std::optional<quint16> wanted = keymap.maskFor(gestureModifiers);
    if (!wanted)
        return false;
    const x11::ModifierMasks masks = keymap.masks();
    const quint32 counted = masks.shift | masks.control | masks.alt | masks.super;
    return (xState & counted) == *wanted;
}

} // namespace vantrop::platform
