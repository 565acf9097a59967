// HotkeyCenter's own rules over a fake owner of global keys.
#include "platform/x11/HotkeyCenter.h"
#include "platform/x11/KeyCodes.h"
#include "support/FakeGlobalHotkeys.h"

#include <gtest/gtest.h>

namespace vantrop::platform {
namespace {

using Kind = HotkeyCenter::Kind;
using test::FakeGlobalHotkeys;

constexpr quint32 keyOne = 18;
constexpr quint32 keyTwo = 19;
constexpr quint32 shiftCommand = GestureModifier::shift | GestureModifier::command;

class HotkeyCenterTest : public ::testing::Test {
protected:
    std::vector<Kind> presses;
    // The factory sets this while center is built. It stands before center because members are
    // initialised in order: placed after it, the nullptr here would overwrite the pointer.
    FakeGlobalHotkeys* keys = nullptr;
    HotkeyCenter center{[this](Kind kind) { presses.push_back(kind); }, FakeGlobalHotkeys::factory(keys)};
};

// The kinds have the raw values 1 to 4, which serve as the ids of their grabs. Their keys are 18
// to 21, so no two kinds ask for the same one.
TEST_F(HotkeyCenterTest, PressesReachTheKindOfTheirId)
{
    for (const Kind kind : HotkeyCenter::allKinds)
        ASSERT_TRUE(center.registerKey(kind, static_cast<quint32>(kind) + 17, shiftCommand));
    for (quint32 id : {1u, 2u, 3u, 4u})
        keys->press(id);
    EXPECT_EQ(presses, (std::vector<Kind>{Kind::screenshot, Kind::clipboard, Kind::writeBox, Kind::quickTranslate}));
    // Ids outside 1 to 4 belong to no kind; 0 and 5 are the nearest on each side.
    EXPECT_EQ(HotkeyCenter::kindFromRaw(0), std::nullopt);
    EXPECT_EQ(HotkeyCenter::kindFromRaw(5), std::nullopt);
    EXPECT_EQ(HotkeyCenter::kindFromRaw(100), std::nullopt);
}

// A second registerKey for a kind replaces its key rather than adding one. The old grab is dropped
// before the new one is tried, so a refused new key leaves the kind with none.
TEST_F(HotkeyCenterTest, RegisteringAgainReleasesTheOldKeyFirst)
{
    ASSERT_TRUE(center.registerKey(Kind::clipboard, keyOne, shiftCommand));
    EXPECT_TRUE(center.registerKey(Kind::clipboard, keyOne, shiftCommand)); // same gesture again
    // Marks the gesture as held by someone else, so the fake refuses the grab.
    keys->taken.insert({keyTwo, shiftCommand});
    EXPECT_FALSE(center.registerKey(Kind::clipboard, keyTwo, shiftCommand));
    EXPECT_FALSE(center.isRegistered(Kind::clipboard)); // the old key is gone too
    EXPECT_TRUE(keys->grabs.empty());
}

// Borrowing works as a switch: turning it off with nothing held and turning it on twice both
// succeed, without a second grab. Its presses go to their own handler, not to the one given to the
// constructor.
TEST_F(HotkeyCenterTest, BorrowedKey)
{
    EXPECT_TRUE(center.borrowKey(false, 5, GestureModifier::command)); // off with none held
    ASSERT_TRUE(center.borrowKey(true, 5, GestureModifier::command));
    EXPECT_TRUE(center.borrowKey(true, 5, GestureModifier::command));
    EXPECT_EQ(keys->grabLog.size(), 1u);   // not grabbed a second time
    keys->press(HotkeyCenter::borrowedId); // no handler yet: nothing happens
    int borrowedPresses = 0;
    center.setOnBorrowedPress([&] { ++borrowedPresses; });
    keys->press(HotkeyCenter::borrowedId);
    EXPECT_EQ(borrowedPresses, 1);
    EXPECT_TRUE(presses.empty());
    EXPECT_TRUE(center.borrowKey(false, 5, GestureModifier::command));
    EXPECT_FALSE(keys->isGrabbed(HotkeyCenter::borrowedId));

    keys->taken.insert({5, GestureModifier::command});
    EXPECT_FALSE(center.borrowKey(true, 5, GestureModifier::command));
}

// The borrowed key is turned on and off by its own call, so dropping the kinds' keys must not end
// it.
TEST_F(HotkeyCenterTest, UnregisterAllLeavesTheBorrowedKey)
{
    ASSERT_TRUE(center.registerKey(Kind::screenshot, keyOne, shiftCommand));
    ASSERT_TRUE(center.registerKey(Kind::writeBox, keyTwo, shiftCommand));
    ASSERT_TRUE(center.borrowKey(true, 5, GestureModifier::command));
    center.unregisterAll();
    EXPECT_FALSE(center.isRegistered(Kind::screenshot));
    EXPECT_FALSE(center.isRegistered(Kind::writeBox));
    EXPECT_TRUE(keys->isGrabbed(HotkeyCenter::borrowedId));
}

// Printable keys give their ASCII value as keysym, and function keys count up from F1, so F20 is
// 0xffbe + 19 = 0xffd1. A code without a key gives nullopt, whether it lies inside the table or
// past its end.
TEST(KeyCodes, VirtualKeysNameTheirUsKeyboardKeysyms)
{
    struct Case {
        const char* name;
        quint32 keyCode;
        std::optional<quint32> keysym;
    };
    for (const Case& c : std::initializer_list<Case>{{"A", 0, 'a'},
                                                     {"C", 8, 'c'},
                                                     {"V", 9, 'v'},
                                                     {"1", 18, '1'},
                                                     {"6 and 5 swapped places", 22, '6'},
                                                     {"Space", 49, ' '},
                                                     {"grave", 50, '`'},
                                                     {"F1", 122, 0xffbe},
                                                     {"F20", 90, 0xffd1},
                                                     {"Escape", 53, 0xff1b},
                                                     {"no key at 52", 52, std::nullopt},
                                                     {"past the table", 200, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keysymForKeyCode(c.keyCode), c.keysym);
    }
}

// These are Linux evdev codes, which name a place whatever the layout types there. An X server
// using evdev has its keycodes 8 higher: J is 36 here and 44 there.
TEST(KeyCodes, PlacesOnTheKeyboardForLayoutsWithoutTheLetter)
{
    EXPECT_EQ(evdevForKeyCode(8), 46u);            // C
    EXPECT_EQ(evdevForKeyCode(38), 36u);           // J
    EXPECT_EQ(evdevForKeyCode(22), 7u);            // 6
    EXPECT_EQ(evdevForKeyCode(122), std::nullopt); // F1 has its keysym everywhere
}

} // namespace
} // namespace vantrop::platform
