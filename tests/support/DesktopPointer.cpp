/*
 * Moves the pointer and works its buttons through XTest, with coordinates relative to the root of
 * the display's default screen. Each call ends in Private::fake(), whose round trip makes the
 * server handle the event before returning. Buttons act wherever the pointer is, so moveTo() comes
 * first.
 */
#include "DesktopPointer.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <stdexcept>

namespace vantrop::test {

struct DesktopPointer::Private {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;

    void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0)
    {
        // For motion, detail 0 makes x and y absolute.
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME,
                            type == XCB_MOTION_NOTIFY ? root : xcb_window_t(XCB_WINDOW_NONE), x, y, XCB_NONE);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip: processed
    }
};

DesktopPointer::DesktopPointer() : d(std::make_unique<Private>())
{
    int screen = 0;
    d->c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(d->c)) {
        // Even a failed xcb_connect() returns an object to release, and the destructor does not
        // run when the constructor throws.
        xcb_disconnect(d->c);
        throw std::runtime_error("DesktopPointer: no X server");
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->c));
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    d->root = it.data->root;
}

DesktopPointer::~DesktopPointer()
{
    xcb_disconnect(d->c);
}

void DesktopPointer::moveTo(QPoint point)
{
    d->fake(XCB_MOTION_NOTIFY, 0, static_cast<int16_t>(point.x()), static_cast<int16_t>(point.y()));
}

void DesktopPointer::press(Button button)
{
    d->fake(XCB_BUTTON_PRESS, static_cast<uint8_t>(button));
}

void DesktopPointer::release(Button button)
{
    d->fake(XCB_BUTTON_RELEASE, static_cast<uint8_t>(button));
}

} // namespace vantrop::test
