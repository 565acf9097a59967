// The virtual key codes and modifier masks that stored hot keys use, and their X11 counterparts.
#pragma once

#include <QtGlobal>

#include <optional>

namespace vantrop::platform {

// Modifier masks of stored gestures (the Carbon hot-key masks).
namespace GestureModifier {
inline constexpr quint32 command = 0x100;  // Ctrl
inline constexpr quint32 shift = 0x200;    // Shift
inline constexpr quint32 option = 0x800;   // Alt
inline constexpr quint32 control = 0x1000; // Super
inline constexpr quint32 all = command | shift | option | control;
} // namespace GestureModifier

// Virtual key codes the desktop layer itself posts.
namespace VirtualKey {
inline constexpr quint32 a = 0;
inline constexpr quint32 c = 8;
inline constexpr quint32 v = 9;
inline constexpr quint32 insert = 114; // the Help key's place, Insert on PC keyboards
} // namespace VirtualKey

// The X keysym of a virtual key code (the key at that place on a US keyboard); std::nullopt for codes that name
// no key. The keysym is turned into a key code through the current keyboard layout when used.
std::optional<quint32> keysymForKeyCode(quint32 keyCode);

// The Linux input key code (evdev; X key code minus 8) of a virtual key code's place on the keyboard, for layouts
// that have no key with its keysym (a Cyrillic-only or Greek-only layout); std::nullopt for keys outside the
// typing block.
std::optional<quint32> evdevForKeyCode(quint32 keyCode);

} // namespace vantrop::platform
