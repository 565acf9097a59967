/*
 * Answers whether modifiers or a given key are held, sends synthetic key strokes, and reads the
 * keyboard's repeat delay over the shared XCB connection. Modifier questions use a cached mask:
 * the first asks the server, and XKB notifications then keep it current. Questions about a single
 * key take a round trip for each call, and strokes go out through XTest. Keymap turns stored key
 * codes and modifiers into X key codes and masks for both directions.
 */
#include "platform/x11/KeyCodes.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/X11EventRouter.h"
#include "platform/x11/X11Keymap.h"

#include "platform/x11/XcbReply.h"
#include "platform/x11/XcbXkb.h"
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace vantrop::platform {
namespace {

using x11::Keymap;
namespace Keysym = x11::Keysym;

template <typename T> using Reply = x11::XcbReply<T>;

class X11Keyboard final : public Keyboard {
public:
    X11Keyboard()
    {
        // Qt selects XKB state notifications on its connection; they keep the pressed modifiers current without a
        // round trip per question.
        const int xkbBase = x11::extensionEventBase("XKEYBOARD");
        if (xkbBase < 0)
            return;
        // The device test holds events back until baseModifiers() has learnt the core keyboard:
        // m_coreKeyboard starts at -1, which no device id equals.
        m_stateNotify = x11::EventSubscription(static_cast<std::uint8_t>(xkbBase), [this](const void* e) {
            const auto* event = static_cast<const xcb_xkb_state_notify_event_t*>(e);
            if (event->xkbType == XCB_XKB_STATE_NOTIFY && event->deviceID == m_coreKeyboard) {
                // A notification that alters just latched modifiers, locks or the group leaves
                // baseMods equal, so the handler stays quiet. The fields are stored before the
                // call, so a handler that asks modifiersDown() gets the new state.
                const bool changed = !m_stateKnown || m_baseMods != event->baseMods;
                m_baseMods = event->baseMods;
                m_stateKnown = true;
                if (changed && m_onModifiers)
                    m_onModifiers();
            }
            return false;
        });
    }

    bool modifiersDown() override
    {
        const x11::ModifierMasks m = Keymap::instance().masks();
        // Caps Lock and Num Lock are left out, so holding one does not count. With Alt on Mod1,
        // Shift and Alt held give 1 | 8 = 9. An alt or super mask of 0 adds nothing.
        return baseModifiers() & (m.shift | m.control | m.alt | m.super);
    }

    bool commandDown() override { return baseModifiers() & Keymap::instance().masks().control; }

    bool keyDown(quint32 keyCode) override
    {
        const QList<quint8> codes = Keymap::instance().keycodesForKeyCode(keyCode);
        xcb_connection_t* c = x11::connection();
        if (!c || codes.isEmpty())
            return false;
        Reply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
        if (!keymap)
            return false;
        for (const quint8 code : codes) {
            // The reply holds one bit per key code, lowest bit first: code 38 is byte 4, bit 6.
            // One pressed key among the candidates is enough.
            if (keymap->keys[code / 8] & (1u << (code % 8)))
                return true;
        }
        return false;
    }

    // True means the strokes were sent, not that a client acted on them. Modifier keys are looked
    // up before the first press, so a layout lacking one returns false with no key left down.
    bool post(quint32 keyCode, quint32 modifiers) override
    {
        xcb_connection_t* c = x11::connection();
        if (!c || !hasXTest(c))
            return false;
        Keymap& keymap = Keymap::instance();
        const QList<quint8> key = keymap.keycodesForKeyCode(keyCode);
        if (key.isEmpty())
            return false;
        std::vector<quint8> held;
        // Gesture command is Control here and gesture control is Super, the same pairing as
        // Keymap::maskFor().
        const std::pair<quint32, quint32> wanted[] = {{GestureModifier::command, Keysym::controlL},
                                                      {GestureModifier::shift, Keysym::shiftL},
                                                      {GestureModifier::option, Keysym::altL},
                                                      {GestureModifier::control, Keysym::superL}};
        for (const auto& [modifier, keysym] : wanted) {
            if (!(modifiers & modifier))
                continue;
            const QList<quint8> codes = keymap.keycodes(keysym);
            if (codes.isEmpty())
                return false;
            held.push_back(codes.first());
        }
        const xcb_window_t root = x11::rootWindow();
        const auto fake = [&](uint8_t type, quint8 code) {
            xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, root, 0, 0, XCB_NONE);
        };
        for (const quint8 code : held)
            fake(XCB_KEY_PRESS, code);
        fake(XCB_KEY_PRESS, key.first());
        fake(XCB_KEY_RELEASE, key.first());
        // Released in reverse: command and shift go out as Control down, Shift down, key down, key
        // up, Shift up, Control up.
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            fake(XCB_KEY_RELEASE, *it);
        // XCB buffers requests, so without this the strokes could wait for some later flush.
        xcb_flush(c);
        return true;
    }

    bool setModifierHandler(std::function<void()> handler) override
    {
        m_onModifiers = std::move(handler);
        baseModifiers(); // learns the core keyboard's device, whose notifications count
        return m_stateNotify.active();
    }

    std::optional<std::chrono::milliseconds> repeatDelay() override
    {
        xcb_connection_t* c = x11::connection();
        if (!c)
            return std::nullopt;
        Reply<xcb_xkb_get_controls_reply_t> controls(
            xcb_xkb_get_controls_reply(c, xcb_xkb_get_controls(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
        if (!controls)
            return std::nullopt;
        return std::chrono::milliseconds(controls->repeatDelay);
    }

private:
    std::function<void()> m_onModifiers;
    int m_xtest = -1; // unknown, absent, present

    bool hasXTest(xcb_connection_t* c)
    {
        // Looked up once and then remembered. The extension data belongs to the connection's cache
        // and must not be freed, hence no Reply around it.
        if (m_xtest < 0) {
            const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_test_id);
            m_xtest = ext && ext->present ? 1 : 0;
        }
        return m_xtest == 1;
    }

    // Declared after m_onModifiers, so it is destroyed first and its callback cannot outlive the
    // handler it calls.
    x11::EventSubscription m_stateNotify;
    quint16 m_baseMods = 0;
    bool m_stateKnown = false;
    int m_coreKeyboard = -1;

    // The modifiers pressed now (not latched or locked), from the XKB state of the core keyboard: asked once, then
    // followed through the state notifications.
    quint16 baseModifiers()
    {
        if (m_stateKnown)
            return m_baseMods;
        xcb_connection_t* c = x11::connection();
        if (!c)
            return 0;
        Reply<xcb_xkb_get_state_reply_t> state(
            xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
        // A failed query leaves m_stateKnown false, so the next question asks the server again.
        if (!state)
            return 0;
        m_coreKeyboard = state->deviceID;
        m_baseMods = state->baseMods;
        // The cached mask may be reused only while notifications keep it current; without a
        // subscription, each call makes a round trip.
        m_stateKnown = m_stateNotify.active();
        return m_baseMods;
    }
};

} // namespace

std::unique_ptr<Keyboard> makeX11Keyboard()
{
    return std::make_unique<X11Keyboard>();
}

} // namespace vantrop::platform
