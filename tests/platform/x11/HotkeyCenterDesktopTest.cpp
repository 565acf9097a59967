// Global hot keys against the real X server: grabs, presses through XTest, clashes with another client.
#include "platform/x11/HotkeyCenter.h"
#include "platform/x11/KeyCodes.h"
#include "platform/x11/Keyboard.h"
#include "support/DesktopHelper.h"
#include "support/DesktopKeys.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace vantrop::platform {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using Kind = HotkeyCenter::Kind;

constexpr quint32 keyJ = 38;
constexpr quint32 keyK = 40;
constexpr quint32 shiftCommand = GestureModifier::shift | GestureModifier::command;

// A second X client of its own, to hold keys and to post Num Lock.
class OtherClient {
public:
    OtherClient() : m_c(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_c); }

    // Grabs a raw key code with raw modifiers; true when the server accepted it.
    bool grab(quint8 keycode, quint16 modifiers)
    {
        xcb_generic_error_t* error = xcb_request_check(
            m_c, xcb_grab_key_checked(m_c, 1, m_root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    void ungrab(quint8 keycode, quint16 modifiers)
    {
        xcb_ungrab_key(m_c, keycode, m_root, modifiers);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); // processed before we go on
    }
    quint8 keycode(xcb_keysym_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* reply = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
        quint8 found = 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int k = 0; k < count && !found; ++k) {
            for (int l = 0; l < reply->keysyms_per_keycode; ++l) {
                if (syms[k * reply->keysyms_per_keycode + l] == keysym) {
                    found = static_cast<quint8>(setup->min_keycode + k);
                    break;
                }
            }
        }
        std::free(reply);
        return found;
    }
    void tap(quint8 keycode)
    {
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, m_root, 0, 0, XCB_NONE);
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, m_root, 0, 0, XCB_NONE);
        xcb_flush(m_c);
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root;
};

TEST(HotkeyCenterDesktop, PressesReachTheirKindWithAndWithoutNumLock)
{
    std::vector<Kind> presses;
    HotkeyCenter center([&](Kind kind) { presses.push_back(kind); });
    ASSERT_TRUE(center.registerKey(Kind::clipboard, keyJ, shiftCommand));
    ASSERT_TRUE(center.registerKey(Kind::writeBox, keyK, shiftCommand));
    ASSERT_TRUE(center.isRegistered(Kind::clipboard));
    const auto keyboard = makeX11Keyboard();
    OtherClient other;
    const quint8 numLock = other.keycode(0xff7f);
    ASSERT_NE(numLock, 0);

    for (const bool withNumLock : {false, true}) {
        SCOPED_TRACE(withNumLock ? "Num Lock on" : "Num Lock off");
        presses.clear();
        if (withNumLock)
            other.tap(numLock);
        spinFor(50ms);
        ASSERT_TRUE(keyboard->post(keyJ, shiftCommand));
        ASSERT_TRUE(keyboard->post(keyK, shiftCommand));
        ASSERT_TRUE(spinUntil([&] { return presses.size() >= 2; }, 2s));
        EXPECT_EQ(presses, (std::vector<Kind>{Kind::clipboard, Kind::writeBox}));
    }
    other.tap(numLock);
    spinFor(50ms);

    // A key without its modifiers is not the hot key.
    presses.clear();
    ASSERT_TRUE(keyboard->post(keyJ, GestureModifier::command));
    spinFor(150ms);
    EXPECT_TRUE(presses.empty());
}

TEST(HotkeyCenterDesktop, KeyHeldByAnotherClientIsRefused)
{
    OtherClient other;
    const quint8 j = other.keycode('j');
    ASSERT_TRUE(other.grab(j, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL));
    HotkeyCenter center([](Kind) {});
    EXPECT_FALSE(center.registerKey(Kind::clipboard, keyJ, shiftCommand));
    EXPECT_FALSE(center.isRegistered(Kind::clipboard));
    EXPECT_FALSE(center.borrowKey(true, keyJ, shiftCommand));
    other.ungrab(j, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL);
    EXPECT_TRUE(center.registerKey(Kind::clipboard, keyJ, shiftCommand));
}

TEST(HotkeyCenterDesktop, NoGrabRemainsAfterDestruction)
{
    {
        HotkeyCenter center([](Kind) {});
        ASSERT_TRUE(center.registerKey(Kind::clipboard, keyJ, shiftCommand));
        ASSERT_TRUE(center.borrowKey(true, keyK, GestureModifier::command));
    }
    spinFor(20ms);
    OtherClient other;
    EXPECT_TRUE(other.grab(other.keycode('j'), XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL));
    EXPECT_TRUE(other.grab(other.keycode('k'), XCB_MOD_MASK_CONTROL));
}

TEST(HotkeyCenterDesktop, TwoOwnersNeverAnswerForEachOther)
{
    std::vector<quint32> cardPresses;
    std::vector<Kind> featurePresses;
    HotkeyCenter center([&](Kind kind) { featurePresses.push_back(kind); });
    const auto cardKeys = makeX11GlobalHotkeys([&](quint32 id) { cardPresses.push_back(id); });
    ASSERT_TRUE(center.registerKey(Kind::clipboard, keyJ, shiftCommand));
    EXPECT_FALSE(cardKeys->grab(1, keyJ, shiftCommand)); // the feature keys hold it
    ASSERT_TRUE(cardKeys->grab(1, keyK, shiftCommand));
    const auto keyboard = makeX11Keyboard();
    ASSERT_TRUE(keyboard->post(keyK, shiftCommand));
    ASSERT_TRUE(keyboard->post(keyJ, shiftCommand));
    ASSERT_TRUE(spinUntil([&] { return !cardPresses.empty() && !featurePresses.empty(); }, 2s));
    EXPECT_EQ(cardPresses, std::vector<quint32>{1});
    EXPECT_EQ(featurePresses, std::vector<Kind>{Kind::clipboard});
}

// Switches the session's keyboard layout, and back to "us" at the end.
class Layout {
public:
    explicit Layout(const QString& name) { set(name); }
    ~Layout() { set(QStringLiteral("us")); }

private:
    static void set(const QString& name)
    {
        QProcess::execute(QStringLiteral("setxkbmap"), {name});
        spinFor(300ms); // the mapping notifications reach us
    }
};

TEST(HotkeyCenterDesktop, GrabsFollowALayoutChange)
{
    struct Case {
        const char* name;
        const char* layout;
        quint32 keyCode;
        quint32 keysymThere; // what the key of that place types in the layout
    };
    for (const Case& c : {Case{"Z and Y trade places", "de", 6, 'z'},
                          Case{"no Latin letters: the key at the same place", "ru", 38, 0x6cf /* Cyrillic_o */}}) {
        SCOPED_TRACE(c.name);
        std::vector<Kind> presses;
        HotkeyCenter center([&](Kind kind) { presses.push_back(kind); });
        ASSERT_TRUE(center.registerKey(Kind::screenshot, c.keyCode, shiftCommand));
        const Layout layout(QString::fromLatin1(c.layout));
        EXPECT_TRUE(center.isRegistered(Kind::screenshot));
        test::DesktopKeys keys;
        keys.press(test::DesktopKeys::shiftL);
        keys.press(test::DesktopKeys::controlL);
        keys.tap(c.keysymThere);
        keys.release(test::DesktopKeys::controlL);
        keys.release(test::DesktopKeys::shiftL);
        EXPECT_TRUE(spinUntil([&] { return !presses.empty(); }, 2s));
        EXPECT_EQ(presses, std::vector<Kind>{Kind::screenshot});
    }
}

} // namespace
} // namespace vantrop::platform
