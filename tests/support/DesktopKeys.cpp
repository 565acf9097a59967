/*
 * Looks up keysyms in the server's keyboard mapping and sends the key codes as XTest input, or
 * grabs them on the root window. Every lookup goes through Private::key(), which fetches the
 * mapping afresh, so a layout change between calls is picked up. Fake events end in a round trip,
 * so the server has handled one before the next is sent.
 */
#include "support/DesktopKeys.h"
#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <stdexcept>

namespace vantrop::test {

struct DesktopKeys::Private {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;

    struct Key {
        quint8 code = 0;
        int level = 0; // 0: plain, 1: with Shift, 2 and up: other modifiers
    };

    // Searches level by level across all keys, so a keysym that is plain on one key and shifted on
    // another is returned as plain. With min_keycode 8 and 7 keysyms per key code, a match at k =
    // 30, l = 1 reads syms[211] and gives code 38, level 1. Code 0 can mean "not found" because X
    // key codes start at 8.
    Key key(quint32 keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const platform::x11::XcbReply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
        if (!reply)
            throw std::runtime_error("DesktopKeys: no keyboard mapping");
        Key found;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
        for (int l = 0; l < reply->keysyms_per_keycode && !found.code; ++l) {
            for (int k = 0; k < count; ++k) {
                if (syms[k * reply->keysyms_per_keycode + l] == keysym) {
                    found = {static_cast<quint8>(setup->min_keycode + k), l};
                    break;
                }
            }
        }
        if (!found.code)
            throw std::runtime_error("DesktopKeys: keysym not in the layout");
        return found;
    }

    void fakeCode(uint8_t type, quint8 code)
    {
        xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, root, 0, 0, XCB_NONE);
        roundTrip();
    }

    // Waiting for any reply flushes the buffered requests, and the server handles one connection's
    // requests in order.
    void roundTrip() const
    {
        platform::x11::discardReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // processed
    }

    // Drops the level: asking for 'A' presses its key without Shift.
    void fake(uint8_t type, quint32 keysym) { fakeCode(type, key(keysym).code); }
};

DesktopKeys::DesktopKeys() : d(std::make_unique<Private>())
{
    d->c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(d->c))
        throw std::runtime_error("DesktopKeys: no X server");
    d->root = xcb_setup_roots_iterator(xcb_get_setup(d->c)).data->root;
}

DesktopKeys::~DesktopKeys()
{
    xcb_disconnect(d->c);
}

void DesktopKeys::press(quint32 keysym)
{
    d->fake(XCB_KEY_PRESS, keysym);
}

void DesktopKeys::release(quint32 keysym)
{
    d->fake(XCB_KEY_RELEASE, keysym);
}

void DesktopKeys::tap(quint32 keysym)
{
    press(keysym);
    release(keysym);
}

void DesktopKeys::type(const QString& text)
{
    // Characters are sent as they are checked, so those before a rejected one have already been
    // typed.
    for (const QChar ch : text) {
        quint32 keysym = ch.unicode();
        if (ch == QLatin1Char('\n'))
            keysym = returnKey;
        else if (ch == QLatin1Char('\t'))
            keysym = tab;
        else if (ch.unicode() < 0x20 || ch.unicode() > 0x7e)
            throw std::invalid_argument("DesktopKeys::type: only printable ASCII, newline and tab");
        const Private::Key key = d->key(keysym);
        if (key.level > 1)
            throw std::invalid_argument("DesktopKeys::type: a character beyond the Shift level");
        // Code 0 means no Shift. For a level 1 'A' the order is Shift down, key down, key up,
        // Shift up.
        const quint8 shift = key.level == 1 ? d->key(shiftL).code : 0;
        if (shift)
            d->fakeCode(XCB_KEY_PRESS, shift);
        d->fakeCode(XCB_KEY_PRESS, key.code);
        d->fakeCode(XCB_KEY_RELEASE, key.code);
        if (shift)
            d->fakeCode(XCB_KEY_RELEASE, shift);
    }
}

quint8 DesktopKeys::keycode(quint32 keysym) const
{
    return d->key(keysym).code;
}

bool DesktopKeys::grab(quint32 keysym, quint16 modifiers)
{
    // The checked request waits for the server's verdict; no error means the grab was granted.
    const platform::x11::XcbReply<xcb_generic_error_t> error(
        xcb_request_check(d->c, xcb_grab_key_checked(d->c, 1, d->root, modifiers, keycode(keysym), XCB_GRAB_MODE_ASYNC,
                                                     XCB_GRAB_MODE_ASYNC)));
    return !error;
}

void DesktopKeys::ungrab(quint32 keysym, quint16 modifiers)
{
    xcb_ungrab_key(d->c, keycode(keysym), d->root, modifiers);
    d->roundTrip();
}

} // namespace vantrop::test
