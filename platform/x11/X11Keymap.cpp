/*
 * Keeps the server's keyboard mapping as two indexes, keysym to key codes and key code to keysyms,
 * together with the masks of the movable modifiers. The tables are filled lazily: lookups go
 * through load(), which returns at once while they are current. A mapping event marks them stale
 * and then runs the registered handlers, whose own lookups trigger the reload. State sits in one
 * process-wide instance without locking.
 */
#include "platform/x11/X11Keymap.h"
#include "platform/x11/KeyCodes.h"
#include "platform/x11/X11EventRouter.h"

#include "platform/x11/XcbReply.h"
#include "platform/x11/XcbXkb.h"
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace vantrop::platform::x11 {

struct Keymap::Private {
    // A multimap, because several keys can produce the same keysym.
    std::multimap<quint32, quint8> byKeysym;
    // Distinct keysyms of a key, letters in lower case; a key without keysyms has no entry.
    std::map<quint8, QList<quint32>> byKeycode;
    ModifierMasks masks;
    bool loaded = false;
    std::map<int, std::function<void()>> handlers;
    // Tokens count up and are not reused, so an old token cannot remove a later handler.
    int nextToken = 1;
    EventSubscription mappingNotify;
    EventSubscription xkbNotify;
};

Keymap& Keymap::instance()
{
    static Keymap* keymap = new Keymap; // process lifetime, like the connection it describes
    return *keymap;
}

Keymap::Keymap() : d(new Private)
{
    const auto changed = [this] {
        // Must come before the handlers run, or their lookups would still read the old layout.
        d->loaded = false;
        // Iterating over a copy lets a handler call onChange() or removeOnChange() without
        // invalidating the loop. A handler removed during the round is still called in it.
        const auto handlers = d->handlers;
        for (const auto& [token, handler] : handlers)
            handler();
        return false;
    };
    d->mappingNotify = EventSubscription(XCB_MAPPING_NOTIFY, [changed](const void*) { return changed(); });
    const int xkbBase = extensionEventBase("XKEYBOARD");
    if (xkbBase >= 0) {
        d->xkbNotify = EventSubscription(static_cast<std::uint8_t>(xkbBase), [changed](const void* event) {
            // XKB events share one event code; the second byte tells them apart.
            const auto type = static_cast<const std::uint8_t*>(event)[1]; // xkbType
            if (type == XCB_XKB_NEW_KEYBOARD_NOTIFY || type == XCB_XKB_MAP_NOTIFY)
                return changed();
            return false;
        });
    }
}

void Keymap::load()
{
    if (d->loaded)
        return;
    // Cleared before the first early return: a failed load leaves empty tables and default masks,
    // and since loaded stays false the next lookup tries again.
    d->byKeysym.clear();
    d->byKeycode.clear();
    d->masks = ModifierMasks{};
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, static_cast<xcb_keycode_t>(first), static_cast<uint8_t>(count)), nullptr));
    if (!mapping)
        return;
    const int perKeycode = mapping->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    for (int k = 0; k < count; ++k) {
        const auto keycode = static_cast<quint8>(first + k);
        for (int l = 0; l < perKeycode; ++l) {
            // The reply is a flat table with perKeycode entries per key: with first = 8 and 7
            // entries, key code 38 is row 30, at indexes 210 to 216. Zero entries are unused
            // positions.
            quint32 keysym = keysyms[k * perKeycode + l];
            if (keysym == 0)
                continue;
            if (keysym >= 'A' && keysym <= 'Z')
                keysym += 'a' - 'A'; // letters are found by their lower-case keysym
            auto& list = d->byKeycode[keycode];
            // After folding, the a and A of one key are the same keysym; without this test the key
            // would be listed twice.
            if (!list.contains(keysym)) {
                list.append(keysym);
                d->byKeysym.emplace(keysym, keycode);
            }
        }
    }
    const XcbReply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (modifiers) {
        const int per = modifiers->keycodes_per_modifier;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        // Rows 0 to 2 are Shift, Lock and Control, whose masks are fixed in ModifierMasks. Rows 3
        // to 7 give masks 8, 16, 32, 64 and 128.
        for (int mod = 3; mod < 8; ++mod) { // Mod1 .. Mod5
            const auto mask = static_cast<quint16>(1u << mod);
            for (int i = 0; i < per; ++i) {
                // Unused slots hold key code 0, which is below the lowest valid key code and so is
                // not found.
                const auto found = d->byKeycode.find(codes[mod * per + i]);
                if (found == d->byKeycode.end())
                    continue;
                for (const quint32 keysym : found->second) {
                    // The lowest modifier carrying Alt or Meta_L wins: with Alt_L on Mod1 and
                    // Meta_L on Mod4, alt stays 8. Super follows the same rule.
                    if ((keysym == Keysym::altL || keysym == Keysym::altR || keysym == Keysym::metaL) && !d->masks.alt)
                        d->masks.alt = mask;
                    else if ((keysym == Keysym::superL || keysym == Keysym::superR) && !d->masks.super)
                        d->masks.super = mask;
                    else if (keysym == Keysym::numLock)
                        d->masks.numLock = mask;
                    else if (keysym == Keysym::scrollLock)
                        d->masks.scrollLock = mask;
                }
            }
        }
    }
    d->loaded = true;
}

// Letters must be asked for by their lower-case keysym, as load() stores no others. The ascending
// order means that first(), which X11Keyboard::post() takes, is the lowest key code.
QList<quint8> Keymap::keycodes(quint32 keysym)
{
    load();
    QList<quint8> result;
    const auto [begin, end] = d->byKeysym.equal_range(keysym);
    for (auto it = begin; it != end; ++it)
        result.append(it->second);
    std::sort(result.begin(), result.end());
    return result;
}

QList<quint8> Keymap::keycodesForKeyCode(quint32 keyCode)
{
    const auto keysym = keysymForKeyCode(keyCode);
    if (!keysym)
        return {};
    // This call also loads byKeycode, which the fallback below reads directly.
    QList<quint8> codes = keycodes(*keysym);
    if (codes.isEmpty()) {
        // A layout without the letter (Cyrillic only, say): the key at the same place, as shortcuts there work.
        if (const auto evdev = evdevForKeyCode(keyCode);
            evdev && d->byKeycode.contains(static_cast<quint8>(*evdev + 8)))
            codes.append(static_cast<quint8>(*evdev + 8));
    }
    return codes;
}

ModifierMasks Keymap::masks()
{
    load();
    return d->masks;
}

// A missing modifier fails the whole request, since a mask without it would stand for a different
// gesture. With Alt on Mod1, command and option give 4 | 8 = 12.
std::optional<quint16> Keymap::maskFor(quint32 gestureModifiers)
{
    const ModifierMasks m = masks();
    quint16 mask = 0;
    if (gestureModifiers & GestureModifier::command)
        mask |= m.control;
    if (gestureModifiers & GestureModifier::shift)
        mask |= m.shift;
    if (gestureModifiers & GestureModifier::option) {
        if (!m.alt)
            return std::nullopt;
        mask |= m.alt;
    }
    if (gestureModifiers & GestureModifier::control) {
        if (!m.super)
            return std::nullopt;
        mask |= m.super;
    }
    return mask;
}

int Keymap::onChange(std::function<void()> handler)
{
    const int token = d->nextToken++;
    d->handlers.emplace(token, std::move(handler));
    return token;
}

void Keymap::removeOnChange(int token)
{
    d->handlers.erase(token);
}

} // namespace vantrop::platform::x11
