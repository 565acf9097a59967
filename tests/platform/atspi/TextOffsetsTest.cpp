/*
 * Checks the conversion between character offsets, where an emoji counts as one, and offsets in
 * the UTF-16 units of a QString, where it takes two. One test walks matching boundaries in both
 * directions. The other passes offsets that are negative, too large or inside a surrogate pair and
 * expects a result within the text.
 */
#include "platform/atspi/TextOffsets.h"

#include <gtest/gtest.h>

namespace vantrop::platform {
namespace {

TEST(TextOffsets, ConvertBetweenCharactersAndUtf16Units)
{
    const QString text = QStringLiteral("a\U0001F600b\U0001F44Dc"); // a, emoji, b, emoji, c: 5 characters, 7 units
    struct Case {
        const char* name;
        qsizetype characters;
        qsizetype units;
    };
    // Each emoji passed widens the gap by one: character 4 lies after a, emoji, b, emoji, which is
    // 1 + 2 + 1 + 2 = 6 units.
    for (const Case& c : std::initializer_list<Case>{{"start", 0, 0},
                                                     {"before the first emoji", 1, 1},
                                                     {"after the first emoji", 2, 3},
                                                     {"after b", 3, 4},
                                                     {"after the second emoji", 4, 6},
                                                     {"end", 5, 7}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16FromCharacterOffset(text, c.characters), c.units);
        EXPECT_EQ(characterOffsetFromUtf16(text, c.units), c.characters);
    }
}

TEST(TextOffsets, OutOfRangeAndSplitPairsStayInside)
{
    const QString text = QStringLiteral("a\U0001F600");
    // The text has 2 characters in 3 units, so 10 is cut to 3 in one direction and to 2 in the
    // other.
    EXPECT_EQ(utf16FromCharacterOffset(text, 10), 3);
    EXPECT_EQ(utf16FromCharacterOffset(text, -1), 0);
    EXPECT_EQ(characterOffsetFromUtf16(text, 10), 2);
    EXPECT_EQ(characterOffsetFromUtf16(text, -4), 0);
    EXPECT_EQ(characterOffsetFromUtf16(text, 2), 1); // inside the pair: the emoji is not reached yet
    const QString lone = QString(QChar(0xD83D)) + QLatin1Char('x');
    EXPECT_EQ(utf16FromCharacterOffset(lone, 1), 1); // a lone surrogate is one character
    EXPECT_EQ(characterOffsetFromUtf16(lone, 2), 2);
}

} // namespace
} // namespace vantrop::platform
