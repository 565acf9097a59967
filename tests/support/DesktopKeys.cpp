#include "support/DesktopKeys.h"
#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <stdexcept>

namespace vantrop::test {

struct DesktopKeys::Private {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;

    quint8 keycode(quint32 keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const platform::x11::XcbReply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
        if (!reply)
            throw std::runtime_error("DesktopKeys: no keyboard mapping");
        quint8 found = 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
        for (int k = 0; k < count && !found; ++k) {
            for (int l = 0; l < reply->keysyms_per_keycode; ++l) {
                if (syms[k * reply->keysyms_per_keycode + l] == keysym) {
                    found = static_cast<quint8>(setup->min_keycode + k);
                    break;
                }
            }
        }
        if (!found)
            throw std::runtime_error("DesktopKeys: keysym not in the layout");
        return found;
    }

    void fake(uint8_t type, quint32 keysym)
    {
        xcb_test_fake_input(c, type, keycode(keysym), XCB_CURRENT_TIME, root, 0, 0, XCB_NONE);
        roundTrip();
    }

    void roundTrip() const
    {
        platform::x11::discardReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // processed
    }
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

quint8 DesktopKeys::keycode(quint32 keysym) const
{
    return d->keycode(keysym);
}

bool DesktopKeys::grab(quint32 keysym, quint16 modifiers)
{
    const platform::x11::XcbReply<xcb_generic_error_t> error(
        xcb_request_check(d->c, xcb_grab_key_checked(d->c, 1, d->root, modifiers, d->keycode(keysym),
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    return !error;
}

void DesktopKeys::ungrab(quint32 keysym, quint16 modifiers)
{
    xcb_ungrab_key(d->c, d->keycode(keysym), d->root, modifiers);
    d->roundTrip();
}

} // namespace vantrop::test
