// Global hot keys against the real X server: grabs, presses through XTest, clashes with another client.
#include "platform/x11/HotkeyCenter.h"
#include "platform/x11/KeyCodes.h"
#include "platform/x11/Keyboard.h"
#include "support/DesktopHelper.h"
#include "support/DesktopKeys.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <vector>

namespace vantrop::platform {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using Kind = HotkeyCenter::Kind;
using test::DesktopKeys;

// Key codes name places on a US keyboard, not X keycodes: 38 is J and 40 is K, which the other
// client below asks for as 'j' and 'k'.
constexpr quint32 keyJ = 38;
constexpr quint32 keyK = 40;
// On this server the command modifier is Control: the other client grabs the same gesture as
// shiftMask | controlMask.
constexpr quint32 shiftCommand = GestureModifier::shift | GestureModifier::command;

// An X key grab matches the exact modifier state, and Num Lock is a modifier like Shift. The same
// two presses must therefore arrive in both states, in the order they were posted.
TEST(HotkeyCenterDesktop, PressesReachTheirKindWithAndWithoutNumLock)
{
    std::vector<Kind> presses;
    HotkeyCenter center([&](Kind kind) { presses.push_back(kind); });
    ASSERT_TRUE(center.registerKey(Kind::clipboard, keyJ, shiftCommand));
    ASSERT_TRUE(center.registerKey(Kind::writeBox, keyK, shiftCommand));
    ASSERT_TRUE(center.isRegistered(Kind::clipboard));
    const auto keyboard = makeX11Keyboard();
    DesktopKeys other; // a second client of its own, to post Num Lock

    for (const bool withNumLock : {false, true}) {
        SCOPED_TRACE(withNumLock ? "Num Lock on" : "Num Lock off");
        presses.clear();
        if (withNumLock)
            other.tap(DesktopKeys::numLock);
        spinFor(50ms);
        ASSERT_TRUE(keyboard->post(keyJ, shiftCommand));
        ASSERT_TRUE(keyboard->post(keyK, shiftCommand));
        ASSERT_TRUE(spinUntil([&] { return presses.size() >= 2; }, 2s));
        EXPECT_EQ(presses, (std::vector<Kind>{Kind::clipboard, Kind::writeBox}));
    }
    // Num Lock is server state and outlasts this test's clients, so a second tap turns it off
    // again.
    other.tap(DesktopKeys::numLock);
    spinFor(50ms);

    // A key without its modifiers is not the hot key.
    presses.clear();
    ASSERT_TRUE(keyboard->post(keyJ, GestureModifier::command));
    // An absent press can't be waited for, so the event loop runs on for a fixed time.
    spinFor(150ms);
    EXPECT_TRUE(presses.empty());
}

TEST(HotkeyCenterDesktop, AHeldHotKeyFiresOnce)
{
    // The server repeats a held key as release and press pairs: here after 300 ms, 30 times a second.
    QProcess::execute(QStringLiteral("xset"),
                      {QStringLiteral("r"), QStringLiteral("rate"), QStringLiteral("300"), QStringLiteral("30")});
    std::vector<Kind> presses;
    HotkeyCenter center([&](Kind kind) { presses.push_back(kind); });
    ASSERT_TRUE(center.registerKey(Kind::clipboard, keyJ, shiftCommand));
    DesktopKeys keys;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first hold" : "held again after its release");
        keys.press(DesktopKeys::shiftL);
        keys.press(DesktopKeys::controlL);
        keys.press('j');
        // With the delay at 300 ms, a hold of 1500 ms leaves about 1200 ms of repeats, some 36
        // pairs at 30 a second; none of them may count as a press.
        spinFor(1500ms);
        keys.release('j');
        keys.release(DesktopKeys::controlL);
        keys.release(DesktopKeys::shiftL);
        spinFor(100ms);
        // The list is not cleared between rounds: 1 after the first hold and 2 after the second,
        // so a real release makes the key ready again.
        EXPECT_EQ(presses.size(), std::size_t(round + 1));
        EXPECT_EQ(presses.back(), Kind::clipboard);
    }
    QProcess::execute(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("rate")}); // the defaults
}

// The X server gives a key and modifier combination to one client at a time. Registering and
// borrowing must both report the refusal, and a refused key must not show as registered.
TEST(HotkeyCenterDesktop, KeyHeldByAnotherClientIsRefused)
{
    DesktopKeys other;
    ASSERT_TRUE(other.grab('j', DesktopKeys::shiftMask | DesktopKeys::controlMask));
    HotkeyCenter center([](Kind) {});
    EXPECT_FALSE(center.registerKey(Kind::clipboard, keyJ, shiftCommand));
    EXPECT_FALSE(center.isRegistered(Kind::clipboard));
    EXPECT_FALSE(center.borrowKey(true, keyJ, shiftCommand));
    other.ungrab('j', DesktopKeys::shiftMask | DesktopKeys::controlMask);
    EXPECT_TRUE(center.registerKey(Kind::clipboard, keyJ, shiftCommand));
}

TEST(HotkeyCenterDesktop, NoGrabRemainsAfterDestruction)
{
    {
        // The inner scope ends the center's life before the second client asks, with a feature key
        // and a borrowed key both still held.
        HotkeyCenter center([](Kind) {});
        ASSERT_TRUE(center.registerKey(Kind::clipboard, keyJ, shiftCommand));
        ASSERT_TRUE(center.borrowKey(true, keyK, GestureModifier::command));
    }
    spinFor(20ms);
    DesktopKeys other;
    EXPECT_TRUE(other.grab('j', DesktopKeys::shiftMask | DesktopKeys::controlMask));
    EXPECT_TRUE(other.grab('k', DesktopKeys::controlMask));
}

// Both owners live in one process. Card id 1 is also the raw value of Kind::screenshot, so a press
// handed to the wrong owner would show up as a screenshot or as an extra card press.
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

// The key is registered first and the layout changes beneath it, so the grab has to move without a
// second registerKey call.
TEST(HotkeyCenterDesktop, GrabsFollowALayoutChange)
{
    struct Case {
        const char* name;
        const char* layout;
        quint32 keyCode;
        quint32 keysymThere; // what the key of that place types in the layout
    };
    // Key code 6 is Z on a US keyboard. In "de" that letter sits where US has Y, and the grab
    // follows the letter. In "ru" no key types J, so code 38 keeps its place, where the layout
    // types Cyrillic o.
    for (const Case& c : {Case{"Z and Y trade places", "de", 6, 'z'},
                          Case{"no Latin letters: the key at the same place", "ru", 38, 0x6cf /* Cyrillic_o */}}) {
        SCOPED_TRACE(c.name);
        std::vector<Kind> presses;
        HotkeyCenter center([&](Kind kind) { presses.push_back(kind); });
        ASSERT_TRUE(center.registerKey(Kind::screenshot, c.keyCode, shiftCommand));
        // Made after the center, so the switch meets a live grab, and destroyed before it, so "us"
        // returns while the key is still registered.
        const Layout layout(QString::fromLatin1(c.layout));
        EXPECT_TRUE(center.isRegistered(Kind::screenshot));
        DesktopKeys keys;
        keys.press(DesktopKeys::shiftL);
        keys.press(DesktopKeys::controlL);
        keys.tap(c.keysymThere);
        keys.release(DesktopKeys::controlL);
        keys.release(DesktopKeys::shiftL);
        EXPECT_TRUE(spinUntil([&] { return !presses.empty(); }, 2s));
        EXPECT_EQ(presses, std::vector<Kind>{Kind::screenshot});
    }
}

} // namespace
} // namespace vantrop::platform
