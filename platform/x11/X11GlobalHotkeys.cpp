#include "platform/x11/GlobalHotkeys.h"
#include "platform/x11/KeyCodes.h"
#include "platform/x11/X11EventRouter.h"
#include "platform/x11/X11Keymap.h"
#include "platform/x11/XcbReply.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace vantrop::platform {
namespace {

using x11::Keymap;

class X11GlobalHotkeys;

// A grabbed combination: X key code and X modifier mask without lock bits.
using Combination = std::pair<quint8, quint16>;

// Every owner's grabs, so that a press finds its owner and two owners never share a key.
std::map<Combination, X11GlobalHotkeys*>& registry()
{
    static std::map<Combination, X11GlobalHotkeys*> owners;
    return owners;
}

struct Grab {
    quint32 keyCode;
    quint32 modifiers;
    std::vector<Combination> combinations; // as grabbed under the layout of that time
};

class X11GlobalHotkeys final : public GlobalHotkeys {
public:
    explicit X11GlobalHotkeys(PressHandler onPress) : m_onPress(std::move(onPress))
    {
        m_keyPress = x11::EventSubscription(
            XCB_KEY_PRESS, [this](const void* e) { return pressed(*static_cast<const xcb_key_press_event_t*>(e)); });
        m_keyRelease = x11::EventSubscription(XCB_KEY_RELEASE, [this](const void* e) {
            const auto& event = *static_cast<const xcb_key_release_event_t*>(e);
            if (m_down.erase(event.detail) > 0)
                m_released[event.detail] = event.time;
            return false;
        });
        m_keymapChange =
            Keymap::instance().onChange([this] { QTimer::singleShot(0, &m_context, [this] { regrab(); }); });
    }

    ~X11GlobalHotkeys() override
    {
        Keymap::instance().removeOnChange(m_keymapChange);
        while (!m_grabs.empty())
            release(m_grabs.begin()->first);
    }

    bool grab(quint32 id, quint32 keyCode, quint32 modifiers) override
    {
        if (m_grabs.contains(id))
            return false;
        Grab grab{keyCode, modifiers, {}};
        if (!grabAll(grab))
            return false;
        m_grabs.emplace(id, std::move(grab));
        return true;
    }

    void release(quint32 id) override
    {
        const auto found = m_grabs.find(id);
        if (found == m_grabs.end())
            return;
        ungrabAll(found->second);
        m_grabs.erase(found);
    }

    bool isGrabbed(quint32 id) const override { return m_grabs.contains(id); }

private:
    PressHandler m_onPress;
    std::map<quint32, Grab> m_grabs;
    std::set<quint8> m_down; // grabbed keys held now: auto-repeat presses are not new presses
    // When each grabbed key was last released. X reports every auto-repeat of a held key as a release and a press
    // with one time stamp: such a press is the key still held.
    std::map<quint8, xcb_timestamp_t> m_released;
    x11::EventSubscription m_keyPress;
    x11::EventSubscription m_keyRelease;
    int m_keymapChange = 0;
    QObject m_context; // queued presses die with the owner

    // The lock masks in every combination (Caps Lock, Num Lock, Scroll Lock); masks the layout lacks drop out.
    static std::vector<quint16> lockVariants(const x11::ModifierMasks& m)
    {
        std::set<quint16> variants;
        for (int bits = 0; bits < 8; ++bits) {
            quint16 mask = 0;
            if (bits & 1)
                mask |= m.lock;
            if (bits & 2)
                mask |= m.numLock;
            if (bits & 4)
                mask |= m.scrollLock;
            variants.insert(mask);
        }
        return {variants.begin(), variants.end()};
    }

    static quint16 lockMask(const x11::ModifierMasks& m) { return m.lock | m.numLock | m.scrollLock; }

    bool grabAll(Grab& grab)
    {
        xcb_connection_t* c = x11::connection();
        if (!c)
            return false;
        Keymap& keymap = Keymap::instance();
        const QList<quint8> codes = keymap.keycodesForKeyCode(grab.keyCode);
        const std::optional<quint16> mask = keymap.maskFor(grab.modifiers & GestureModifier::all);
        if (codes.isEmpty() || !mask)
            return false;
        auto& owners = registry();
        for (const quint8 code : codes) {
            if (owners.contains({code, *mask}))
                return false; // another owner of this process holds it
        }
        const x11::ModifierMasks masks = keymap.masks();
        const xcb_window_t root = x11::rootWindow();
        std::vector<xcb_void_cookie_t> cookies;
        for (const quint8 code : codes) {
            for (const quint16 lock : lockVariants(masks)) {
                cookies.push_back(xcb_grab_key_checked(c, 1, root, static_cast<uint16_t>(*mask | lock), code,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            }
        }
        bool ok = true;
        for (const xcb_void_cookie_t cookie : cookies) {
            if (const x11::XcbReply<xcb_generic_error_t> error{xcb_request_check(c, cookie)})
                ok = false; // BadAccess: another client holds the key
        }
        for (const quint8 code : codes)
            grab.combinations.emplace_back(code, *mask);
        if (!ok) {
            ungrabAll(grab, /*registered=*/false);
            return false;
        }
        for (const Combination& combination : grab.combinations)
            owners[combination] = this;
        return true;
    }

    void ungrabAll(Grab& grab, bool registered = true)
    {
        xcb_connection_t* c = x11::connection();
        auto& owners = registry();
        const x11::ModifierMasks masks = Keymap::instance().masks();
        for (const Combination& combination : grab.combinations) {
            if (registered)
                owners.erase(combination);
            if (!c)
                continue;
            for (const quint16 lock : lockVariants(masks)) {
                xcb_ungrab_key(c, combination.first, x11::rootWindow(),
                               static_cast<uint16_t>(combination.second | lock));
            }
        }
        grab.combinations.clear();
        if (c)
            xcb_flush(c);
    }

    // The layout changed: key codes may have moved. Keys that cannot be grabbed again stay released.
    void regrab()
    {
        for (auto it = m_grabs.begin(); it != m_grabs.end();) {
            ungrabAll(it->second);
            if (grabAll(it->second))
                ++it;
            else
                it = m_grabs.erase(it);
        }
    }

    bool pressed(const xcb_key_press_event_t& event)
    {
        if (event.event != x11::rootWindow())
            return false;
        const x11::ModifierMasks masks = Keymap::instance().masks();
        const Combination combination{event.detail, static_cast<quint16>(event.state & 0xff & ~lockMask(masks))};
        const auto owner = registry().find(combination);
        if (owner == registry().end() || owner->second != this)
            return false;
        const auto released = m_released.find(event.detail);
        const bool repeat = released != m_released.end() && released->second == event.time;
        if (!m_down.insert(event.detail).second || repeat)
            return true; // auto-repeat
        for (const auto& [id, grab] : m_grabs) {
            if (std::find(grab.combinations.begin(), grab.combinations.end(), combination) != grab.combinations.end()) {
                const quint32 pressedId = id;
                QTimer::singleShot(0, &m_context, [this, pressedId] {
                    if (m_onPress)
                        m_onPress(pressedId);
                });
                break;
            }
        }
        return true;
    }
};

} // namespace

std::unique_ptr<GlobalHotkeys> makeX11GlobalHotkeys(GlobalHotkeys::PressHandler onPress)
{
    return std::make_unique<X11GlobalHotkeys>(std::move(onPress));
}

} // namespace vantrop::platform
