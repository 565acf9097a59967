/*
 * Checks HotkeyGesture, a key code with a set of modifiers, through its ways in and out: stored
 * text, typed text, recorded events and the label for Linux. A gesture is accepted only if its key
 * is on the accepted list and it has a modifier other than shift. Description and parsing are
 * inverse for accepted gestures, while descriptions also cover keys that parsing refuses. The
 * remaining tests look up names of clashing shortcuts, first in the system's map and then in a
 * fixed reserved table.
 */
#include "capture/HotkeyGesture.h"

#include <gtest/gtest.h>

#include <optional>

namespace vantrop {
namespace {

const HotkeyModifiers cmd = HotkeyModifiers::command;
const HotkeyModifiers shift = HotkeyModifiers::shift;
const HotkeyModifiers opt = HotkeyModifiers::option;
const HotkeyModifiers ctrl = HotkeyModifiers::control;

TEST(HotkeyGesture, StoredTextRoundTripsForEveryAcceptedKeyAndModifierSet)
{
    // The total at the end is built on this number, so a key added to the accepted list has to be
    // counted in both places.
    ASSERT_EQ(HotkeyGesture::acceptedKeyCodes().size(), 58);
    int checked = 0;
    for (quint32 key : HotkeyGesture::acceptedKeyCodes()) {
        // The four low bits each switch one modifier, so 0 to 15 runs through every combination,
        // including none at all and shift alone.
        for (quint32 bits = 0; bits < 16; ++bits) {
            HotkeyModifiers m;
            if (bits & 1) {
                m |= cmd;
            }
            if (bits & 2) {
                m |= shift;
            }
            if (bits & 4) {
                m |= opt;
            }
            if (bits & 8) {
                m |= ctrl;
            }
            const HotkeyGesture g(m, key);
            SCOPED_TRACE(g.description().toStdString());
            const std::optional<HotkeyGesture> parsed = HotkeyGesture::parse(g.description());
            if (g.isValid()) {
                // Has to stop the test on failure, because the next line dereferences the result.
                ASSERT_TRUE(parsed.has_value());
                EXPECT_EQ(*parsed, g);
                ++checked;
            } else {
                EXPECT_FALSE(parsed.has_value()); // no command, option or control
            }
        }
    }
    // Of the 16 sets, no modifier and shift alone are invalid, which leaves 14 for each key, 812
    // in all. The count also shows that the branch for valid gestures really ran.
    EXPECT_EQ(checked, 58 * 14);
}

// The Linux label does not translate the symbols literally: command becomes Ctrl and control
// becomes Super. Both texts use a fixed modifier order, and the two orders differ. Key code 0 is
// the A key, so zero must not be taken for a missing key. A code without a name is written in
// hexadecimal, as 300 = 256 + 2 * 16 + 12 gives 0x12C.
TEST(HotkeyGesture, DescriptionAndLinuxLabel)
{
    struct Case {
        const char* name;
        HotkeyGesture gesture;
        const char* description;
        const char* label;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"clipboard default", {shift | cmd, 18}, "⇧⌘1", "Ctrl+Shift+1"},
             {"writing box default", {shift | cmd, 49}, "⇧⌘Space", "Ctrl+Shift+Space"},
             {"all four in fixed order", {ctrl | opt | shift | cmd, 0}, "⌃⌥⇧⌘A", "Super+Ctrl+Alt+Shift+A"},
             {"control and option", {ctrl | opt, 105}, "⌃⌥F13", "Super+Alt+F13"},
             {"grave accent", {cmd, 50}, "⌘`", "Ctrl+`"},
             {"display-only escape", {opt | cmd, 53}, "⌥⌘⎋", "Ctrl+Alt+Esc"},
             {"display-only page down", {cmd, 121}, "⌘⇟", "Ctrl+PgDown"},
             {"display-only comma", {cmd, 43}, "⌘,", "Ctrl+,"},
             {"unknown key code", {cmd, 102}, "⌘0x66", "Ctrl+0x66"},
             {"unknown key code beyond a byte", {cmd, 300}, "⌘0x12C", "Ctrl+0x12C"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.gesture.description(), QString::fromUtf8(c.description));
        EXPECT_EQ(c.gesture.label(), QString::fromUtf8(c.label));
        EXPECT_FALSE(c.gesture.label().contains(QChar(u'⌘')));
    }
}

// Typed modifiers may be words or symbols, in any order and letter case, separated by plus signs
// or spaces, but not by a hyphen. Exactly one key is required. Here "ctrl" means control, whereas
// label() writes Ctrl for command, so a label must not be stored and parsed back. The hexadecimal
// form of an unnamed key is for display and is refused too.
TEST(HotkeyGesture, ParsesTypedAndStoredForms)
{
    struct Case {
        const char* text;
        std::optional<HotkeyGesture> expected;
    };
    const HotkeyGesture shiftCmd1(shift | cmd, 18);
    for (const Case& c : std::initializer_list<Case>{
             {"⇧⌘1", shiftCmd1},
             {"cmd+shift+1", shiftCmd1},
             {"Shift + Command + 1", shiftCmd1},
             {"⌘⇧1", shiftCmd1},
             {"Shift Command space", HotkeyGesture(shift | cmd, 49)},
             {"⌥⌘f13", HotkeyGesture(opt | cmd, 105)},
             {"ctrl+alt+`", HotkeyGesture(ctrl | opt, 50)},
             {"OPT+control+z", HotkeyGesture(opt | ctrl, 6)},
             {"⇧1", std::nullopt},
             {"⌘", std::nullopt},
             {"⌘A B", std::nullopt},
             {"⌘↩", std::nullopt},
             {"ctrl-space", std::nullopt},
             {"", std::nullopt},
             {" \t ", std::nullopt},
             {"cmd+F21", std::nullopt},
             {"cmd+0x66", std::nullopt},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HotkeyGesture::parse(QString::fromUtf8(c.text)), c.expected);
    }
    // An absent text gives no gesture, the same as an empty or blank one.
    EXPECT_EQ(HotkeyGesture::parse(std::optional<QString>()), std::nullopt);
}

TEST(HotkeyGesture, FromRecordedEvent)
{
    // A flag bit that is none of the four modifiers; it has to be dropped, or the same keys would
    // give another gesture while caps lock is on.
    constexpr quint64 capsLock = quint64(1) << 16;
    struct Case {
        const char* name;
        quint16 keyCode;
        quint64 flags;
        std::optional<HotkeyGesture> expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"command with caps lock", 8, HotkeyModifiers::commandFlag | capsLock, HotkeyGesture(cmd, 8)},
             {"shift alone", 8, HotkeyModifiers::shiftFlag, std::nullopt},
             {"return is not accepted", 36, HotkeyModifiers::commandFlag, std::nullopt},
             {"control and option", 49, HotkeyModifiers::controlFlag | HotkeyModifiers::optionFlag,
              HotkeyGesture(ctrl | opt, 49)},
         }) {
        SCOPED_TRACE(c.name);
        // Events pass the same rules as text: key code 36 is refused even with command, and shift
        // alone is not enough.
        EXPECT_EQ(HotkeyGesture::fromEvent(c.keyCode, c.flags), c.expected);
    }
}

TEST(HotkeyGesture, ModifierFlagsRoundTripAndForeignBitsDrop)
{
    const HotkeyModifiers all = HotkeyModifiers::all;
    // Goes out to the Cocoa flags and back with all four modifiers set, so a bit mapped in only
    // one direction would show.
    EXPECT_EQ(HotkeyModifiers::fromCocoaFlags(all.cocoaFlags()), all);
    EXPECT_EQ(HotkeyModifiers::fromCocoaFlags(quint64(1) << 23), HotkeyModifiers()); // the function key
    // Foreign bits are removed when the gesture is built, not just when it is shown. Otherwise two
    // gestures that look alike would compare unequal and miss each other in lookups.
    EXPECT_EQ(HotkeyGesture(HotkeyModifiers(0x100 | 0x4000 | 0x1), 8), HotkeyGesture(cmd, 8));
}

TEST(HotkeyGesture, ClashNamesPreferTheSystemMap)
{
    const HotkeyGesture copy(cmd, 8);
    // With an empty map the reserved table answers.
    EXPECT_EQ(copy.clashName({}), ShortcutName("menu.copy"));
    SystemShortcutMap system;
    // The same gesture now has a name in both places, and the system's entry has to win over
    // menu.copy.
    system.insert(copy, ShortcutName("shortcut.spotlight"));
    EXPECT_EQ(copy.clashName(system), ShortcutName("shortcut.spotlight"));
    // Neither place knows this gesture. A map that holds other entries must not produce a clash.
    EXPECT_EQ(HotkeyGesture(shift | cmd, 18).clashName(system), std::nullopt);
    EXPECT_EQ(HotkeyGesture(opt | cmd, 53).reservedName(), ShortcutName("shortcut.forceQuit"));
    EXPECT_EQ(HotkeyGesture(shift | cmd, 22).reservedName(), ShortcutName("shortcut.screenshot"));
}

// Every row of the reserved table, written as users write the gestures (Tab, Esc and ",", which no hot key may
// use, by their key codes); and near misses are free.
TEST(HotkeyGesture, ReservedTable)
{
    // An ASSERT cannot be used in a lambda that returns a value, so a failed parse is reported by
    // EXPECT_TRUE and replaced by a gesture with key code 0xffff, which no row uses. The test then
    // goes on without reading an empty optional.
    const auto parsed = [](const char* text) {
        const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(QString::fromUtf8(text));
        EXPECT_TRUE(gesture) << text;
        return gesture.value_or(HotkeyGesture(cmd, 0xffff));
    };
    struct Case {
        HotkeyGesture gesture;
        const char* name;
    };
    const std::vector<Case> rows{
        {parsed("⌘Q"), "shortcut.quit"},
        {parsed("⌘W"), "shortcut.closeWindow"},
        {parsed("⌘H"), "shortcut.hide"},
        {parsed("⌘M"), "shortcut.minimize"},
        {HotkeyGesture(cmd, 48), "shortcut.switchApps"}, // Tab
        {parsed("⌘`"), "shortcut.switchWindows"},
        {parsed("⌘space"), "shortcut.spotlightSearch"},
        {parsed("⌃space"), "shortcut.switchInput"},
        {parsed("⌃⌘space"), "shortcut.emoji"},
        {parsed("⇧⌘Q"), "shortcut.logOut"},
        {parsed("⇧⌘3"), "shortcut.screenshot"},
        {parsed("⇧⌘4"), "shortcut.screenshot"},
        {parsed("⇧⌘5"), "shortcut.screenshot"},
        {parsed("⇧⌘6"), "shortcut.screenshot"},
        {parsed("⌘F"), "shortcut.find"},
        {parsed("⌃⌘Q"), "shortcut.lockScreen"},
        {parsed("⌃⌘F"), "shortcut.fullScreen"},
        {HotkeyGesture(opt | cmd, 53), "shortcut.forceQuit"}, // Esc
        {parsed("⌥⌘D"), "shortcut.toggleDock"},
        {parsed("⌘C"), "menu.copy"},
        {parsed("⌘V"), "menu.paste"},
        {parsed("⌘X"), "menu.cut"},
        {parsed("⌘A"), "menu.selectAll"},
        {parsed("⌘Z"), "menu.undo"},
        {parsed("⇧⌘Z"), "menu.redo"},
        {parsed("⌘S"), "shortcut.save"},
        {parsed("⌘O"), "shortcut.open"},
        {parsed("⌘N"), "shortcut.new"},
        {parsed("⌘P"), "shortcut.print"},
        {HotkeyGesture(cmd, 43), "shortcut.settings"}, // ","
    };
    for (const Case& c : rows) {
        SCOPED_TRACE(c.gesture.description().toStdString());
        EXPECT_EQ(c.gesture.reservedName(), ShortcutName(c.name));
    }
    // The loop shows that each of the 30 gestures listed here is reserved. As they are all
    // different, equal sizes then mean that the two tables cover the same gestures.
    EXPECT_EQ(HotkeyGesture::reservedShortcuts().size(), qsizetype(rows.size())); // no row beyond these
    // Modifiers must match exactly: command with F and control and command with F are reserved,
    // but option and command with F is free.
    for (const char* free : {"⌥Q", "⇧⌘W", "⌘7", "⇧⌘2", "⌥⌘Z", "⌃⇧space", "⌥⌘F"}) {
        SCOPED_TRACE(free);
        EXPECT_EQ(parsed(free).reservedName(), std::nullopt);
    }
}

TEST(ShortcutName, DescriptionSortsArguments)
{
    EXPECT_EQ(ShortcutName("shortcut.quit").description(), QStringLiteral("shortcut.quit"));
    // The arguments are given with "z" before "id" and must come out as "id", "z", so the text
    // does not depend on the order in which they were added.
    const ShortcutName name(QStringLiteral("shortcut.other"), {{QStringLiteral("z"), QStringLiteral("1")},
                                                               {QStringLiteral("id"), QStringLiteral("200")}});
    EXPECT_EQ(name.description(), QStringLiteral("shortcut.other [(\"id\", \"200\"), (\"z\", \"1\")]"));
    // Arguments take part in equality, so the same key with and without them makes two different
    // names.
    EXPECT_NE(name, ShortcutName("shortcut.other"));

    const QSet<QString>& keys = ShortcutName::allKeys();
    for (const char* key : {"shortcut.spotlight", "shortcut.quit", "menu.redo", "shortcut.desktop", "shortcut.other",
                            "shortcut.screenshotOptions"}) {
        EXPECT_TRUE(keys.contains(QString::fromUtf8(key))) << key;
    }
    // The 30 reserved gestures share 27 names, because the four screenshot gestures count once. A
    // new reserved name raises the middle number, a further gesture under an existing name does
    // not.
    EXPECT_EQ(keys.size(), 38 + 27 + 2); // "shortcut.screenshot" serves four reserved gestures
}

} // namespace
} // namespace vantrop
