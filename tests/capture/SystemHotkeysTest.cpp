/*
 * Checks how a map of system shortcut entries, keyed by numeric id, turns into a lookup from key
 * gesture to shortcut name. The entry() helper builds one such entry, and the tests vary its
 * enabled flag, parameters, type, id text and modifier flags. An entry that cannot be read is left
 * out without disturbing the others. The last two tests cover the names for ids and the reading of
 * integers on their own.
 */
#include "capture/SystemHotkeys.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

const quint64 commandFlag = HotkeyModifiers::commandFlag;

// An invalid QVariant for enabled or type leaves that key out altogether, which gives the rows for
// a missing key.
QVariantMap entry(QVariant enabled, QVariantList parameters, QVariant type = QStringLiteral("standard"))
{
    QVariantMap value{{QStringLiteral("parameters"), parameters}};
    if (type.isValid()) {
        value.insert(QStringLiteral("type"), type);
    }
    QVariantMap e{{QStringLiteral("value"), value}};
    if (enabled.isValid()) {
        e.insert(QStringLiteral("enabled"), enabled);
    }
    return e;
}

// The gesture comes from the second and third values, key code and modifier flags. The first does
// not take part: an entry with 0 there is taken as well.
const QVariantList spotlightParameters{32, 49, qlonglong(commandFlag)};
const HotkeyGesture commandSpace(HotkeyModifiers::command, 49);

TEST(SystemHotkeys, EntriesTakenOrLeftOut)
{
    struct Case {
        const char* name;
        QVariantMap entry;
        bool taken;
    };
    const QVariantMap spotlight = entry(1, spotlightParameters);
    // Texts are read strictly: "49" counts as a number but " 49" does not. A type rules an entry
    // out when it is a text other than "standard"; a missing one or the number 7 does not.
    for (const Case& c : std::initializer_list<Case>{
             {"enabled 1", spotlight, true},
             {"enabled true", entry(true, spotlightParameters), true},
             {"enabled text yes", entry(QStringLiteral("yes"), spotlightParameters), true},
             {"enabled text True", entry(QStringLiteral("True"), spotlightParameters), true},
             {"enabled number 1.0", entry(1.0, spotlightParameters), true},
             {"enabled false", entry(false, spotlightParameters), false},
             {"enabled text 0", entry(QStringLiteral("0"), spotlightParameters), false},
             {"enabled text no", entry(QStringLiteral("no"), spotlightParameters), false},
             {"no enabled", entry(QVariant(), spotlightParameters), false},
             {"enabled of another type", entry(QVariantList{1}, spotlightParameters), false},
             {"key code 65535 (no key)", entry(1, {32, 65535, qlonglong(commandFlag)}), false},
             {"negative key code", entry(1, {32, -1, qlonglong(commandFlag)}), false},
             {"negative flags", entry(1, {32, 49, -1}), false},
             {"two parameters", entry(1, {32, 49}), false},
             {"parameters as texts", entry(1, {32, QStringLiteral("49"), QString::number(commandFlag)}), true},
             {"parameter text with a blank", entry(1, {32, QStringLiteral(" 49"), qlonglong(commandFlag)}), false},
             {"another type", entry(1, spotlightParameters, QStringLiteral("custom")), false},
             {"no type", entry(1, spotlightParameters, QVariant()), true},
             {"type that is not a text", entry(1, spotlightParameters, 7), true},
         }) {
        SCOPED_TRACE(c.name);
        const SystemShortcutMap map = SystemHotkeys::gestures({{QStringLiteral("64"), c.entry}});
        EXPECT_EQ(map.contains(commandSpace), c.taken);
        if (c.taken) {
            EXPECT_EQ(map.value(commandSpace), ShortcutName("shortcut.spotlight"));
        }
    }
}

TEST(SystemHotkeys, WholeDomainOrInnerValueAndLowestIdWins)
{
    // Two gestures survive from seven entries. 65 and 64 share one, and "+32" reads as id 32. The
    // next three ids fail to parse: letters, a leading blank and a number past 64 bits. Those
    // three carry key codes of their own, so accepting one would raise the size.
    const QVariantMap inner{
        {QStringLiteral("65"), entry(1, spotlightParameters)},
        {QStringLiteral("64"), entry(1, spotlightParameters)},
        {QStringLiteral("+32"), entry(1, {0, 126, qlonglong(HotkeyModifiers::controlFlag)})},
        {QStringLiteral("abc"), entry(1, {0, 1, qlonglong(commandFlag)})},
        {QStringLiteral(" 60"), entry(1, {0, 2, qlonglong(commandFlag)})},
        {QStringLiteral("99999999999999999999"), entry(1, {0, 3, qlonglong(commandFlag)})},
        {QStringLiteral("120"), QStringLiteral("not a dictionary")},
    };
    // The entries may come bare or wrapped under preferenceKey, with the same result.
    for (const QVariantMap& preference : {inner, QVariantMap{{SystemHotkeys::preferenceKey, inner}}}) {
        const SystemShortcutMap map = SystemHotkeys::gestures(preference);
        EXPECT_EQ(map.size(), 2);
        EXPECT_EQ(map.value(commandSpace), ShortcutName("shortcut.spotlight")); // 64 before 65
        EXPECT_EQ(map.value(HotkeyGesture(HotkeyModifiers::control, 126)), ShortcutName("shortcut.missionControl"));
    }
}

TEST(SystemHotkeys, CapsLockAndFunctionFlagsDoNotCount)
{
    // Bits 16 and 23 are the caps lock and fn flags of macOS. They have to be dropped from the
    // gesture, or the lookup of plain command-space would miss.
    const qlonglong flags = qlonglong(commandFlag | (quint64(1) << 16) | (quint64(1) << 23));
    const SystemShortcutMap map = SystemHotkeys::gestures({{QStringLiteral("64"), entry(1, {32, 49, flags})}});
    EXPECT_TRUE(map.contains(commandSpace));
}

TEST(SystemHotkeys, NamesOfIds)
{
    EXPECT_EQ(SystemHotkeys::shortcutName(64), ShortcutName("shortcut.spotlight"));
    // Desktop numbers are the id less 117: 118 gives 1, 120 gives 3 and 133 gives 16.
    EXPECT_EQ(SystemHotkeys::shortcutName(118),
              ShortcutName(QStringLiteral("shortcut.desktop"), {{QStringLiteral("n"), QStringLiteral("1")}}));
    EXPECT_EQ(SystemHotkeys::shortcutName(120),
              ShortcutName(QStringLiteral("shortcut.desktop"), {{QStringLiteral("n"), QStringLiteral("3")}}));
    EXPECT_EQ(SystemHotkeys::shortcutName(133),
              ShortcutName(QStringLiteral("shortcut.desktop"), {{QStringLiteral("n"), QStringLiteral("16")}}));
    // An id without a name of its own gets the general one, with the id as its argument.
    EXPECT_EQ(SystemHotkeys::shortcutName(200),
              ShortcutName(QStringLiteral("shortcut.other"), {{QStringLiteral("id"), QStringLiteral("200")}}));
    EXPECT_EQ(SystemHotkeys::namedIds().size(), 38);
}

TEST(SystemHotkeys, ReadsIntegers)
{
    struct Case {
        const char* name;
        QVariant value;
        std::optional<qint64> expected;
    };
    // Numbers lose their fraction, so 42.9 gives 42, but a text with a fraction is refused.
    // 9223372036854775808 is one more than qint64 holds, while its negative is the smallest value
    // and must still be read. Converting NaN to an integer is undefined in C++, so it has to be
    // caught first.
    for (const Case& c : std::initializer_list<Case>{
             {"integer", 42, 42},
             {"number", 42.9, 42},
             {"text", QStringLiteral("-17"), -17},
             {"text with plus", QStringLiteral("+5"), 5},
             {"text past 64 bits", QStringLiteral("9223372036854775808"), std::nullopt},
             {"smallest", QStringLiteral("-9223372036854775808"), std::numeric_limits<qint64>::min()},
             {"text with a fraction", QStringLiteral("1.5"), std::nullopt},
             {"sign alone", QStringLiteral("-"), std::nullopt},
             {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
             {"absent", QVariant(), std::nullopt},
             {"a list", QVariantList{1}, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SystemHotkeys::integer(c.value), c.expected);
    }
}

} // namespace
} // namespace vantrop
