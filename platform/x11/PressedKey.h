// The stored hot-key code of a key pressed on the X server, read through the current keyboard layout.
#pragma once

#include <QtGlobal>

#include <optional>

namespace vantrop::platform {

// The virtual key code (KeyCodes.h) of an X key code: the key's level-0 keysym in the layout group of `x11State`
// (the event's state, XKB group in bits 13-14) mapped back through keysymForKeyCode; for a keysym the table lacks
// (a Cyrillic letter, say) the key at the same place on the keyboard. std::nullopt for keys with no code, or
// without an X connection.
std::optional<quint32> keyCodeOfPress(quint32 x11Keycode, quint32 x11State);

// The virtual key code whose place-independent keysym this is (letters in either case), or std::nullopt.
std::optional<quint32> keyCodeForKeysym(quint32 keysym);

} // namespace vantrop::platform
