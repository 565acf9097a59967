/*
 * Turns a pressed X key into the virtual key code used by stored gestures. It first takes the
 * unshifted keysym of the active group and searches for a key code with that keysym. If none
 * matches, it falls back to the key's physical position through its evdev code, so a letter key on
 * a non-Latin layout can still be recognised.
 */
#include "platform/x11/PressedKey.h"

#include "platform/x11/KeyCodes.h"
#include "platform/x11/X11EventRouter.h"
#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>

namespace vantrop::platform {

namespace {

constexpr quint32 lastKeyCode = 127;

std::optional<quint32> keyCodeForEvdev(quint32 evdev)
{
    for (quint32 code = 0; code <= lastKeyCode; ++code) {
        // An empty optional never equals a value, so codes without an evdev key are passed over;
        // the lowest match wins.
        if (evdevForKeyCode(code) == evdev)
            return code;
    }
    return std::nullopt;
}

} // namespace

std::optional<quint32> keyCodeForKeysym(quint32 keysym)
{
    if (keysym >= 'A' && keysym <= 'Z')
        keysym += 'a' - 'A';
    for (quint32 code = 0; code <= lastKeyCode; ++code) {
        if (keysymForKeyCode(code) == keysym)
            return code;
    }
    return std::nullopt;
}

std::optional<quint32> keyCodeOfPress(quint32 x11Keycode, quint32 x11State)
{
    xcb_connection_t* c = x11::connection();
    if (!c || x11Keycode > 255)
        return std::nullopt;
    const auto keycode = static_cast<xcb_keycode_t>(x11Keycode);
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (keycode < setup->min_keycode || keycode > setup->max_keycode)
        return std::nullopt;
    const x11::XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, keycode, 1), nullptr));
    if (!mapping)
        return std::nullopt;
    const int perKeycode = mapping->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    // The core mapping lists two levels per group.
    const int group = static_cast<int>((x11State >> 13) & 3);
    // Bits 13 and 14 of the state carry the group: state 0x2000 is group 1, which starts at index
    // 2. Shift is ignored by reading the first level.
    quint32 keysym = 0;
    if (group * 2 < perKeycode)
        keysym = keysyms[group * 2];
    // A group the key does not define falls back to the first group.
    if (keysym == 0 && perKeycode > 0)
        keysym = keysyms[0];
    if (keysym != 0) {
        if (const std::optional<quint32> code = keyCodeForKeysym(keysym))
            return code;
    }
    // X key codes are evdev codes plus 8, so 38 becomes 30; below 8 the unsigned subtraction would
    // wrap.
    if (x11Keycode < 8)
        return std::nullopt;
    return keyCodeForEvdev(x11Keycode - 8);
}

} // namespace vantrop::platform
