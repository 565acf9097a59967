/*
 * Checks the helpers that split a write result into sentences: which changes belong to a group,
 * which meaning and text a group shows, how undone changes go back into the corrected text, and
 * when a sentence counts as too long. The fixture holds one two-sentence result that its tests
 * read but do not alter; a test needing another shape copies it or builds its own. Ranges are
 * half-open and count UTF-16 units of the whole corrected text, not of the sentence.
 */
#include "core/writing/SentenceGroups.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

WriteChange change(const char* from, std::optional<int> group, std::optional<UnitRange> output)
{
    WriteChange c;
    c.from = QString::fromUtf8(from);
    c.group = group;
    c.outputRange = output;
    return c;
}

WriteGroup group(int number, UnitRange output, const char* correctedSentence, const char* meaning = "")
{
    WriteGroup g;
    g.group = number;
    g.outputRange = output;
    g.correctedSentence = QString::fromUtf8(correctedSentence);
    g.meaning = QString::fromUtf8(meaning);
    return g;
}

// "i has a cat. she go home." checked as two sentences.
class SentenceGroupsTest : public ::testing::Test {
protected:
    SentenceGroupsTest()
    {
        // The first sentence takes units 0 to 13, unit 13 is the space and the second takes 14 to
        // 28; the ranges below are offsets into this string.
        result.corrected = QStringLiteral("I have a cat. She goes home.");
        result.meaning = QStringLiteral(" whole ");
        result.sentenceCount = 2;
        result.groups = {first, second};
        result.changes = {
            change("has", 1, UnitRange{2, 6}),       // 0
            change("she", 2, UnitRange{14, 17}),     // 1
            change("go", 2, UnitRange{18, 22}),      // 2
            change("x", std::nullopt, std::nullopt), // 3
            change("wide", 2, UnitRange{10, 20}),    // 4: starts before the group
        };
    }

    WriteGroup first = group(1, {0, 13}, "I have a cat.", " m1 ");
    WriteGroup second = group(2, {14, 28}, "She goes home.", "m2");
    WriteResult result;
};

TEST_F(SentenceGroupsTest, GroupsAndMeanings)
{
    EXPECT_TRUE(result.hasGroups());
    EXPECT_EQ(result.singleGroup(), std::nullopt);
    EXPECT_EQ(SentenceGroups::meaning(first, result), QStringLiteral("m1"));
    EXPECT_EQ(SentenceGroups::correctedText(second, result), QStringLiteral("She goes home."));
    // Membership goes by the group number alone: change 4 is listed although its range 10 to 20
    // starts before this group's 14.
    EXPECT_EQ(SentenceGroups::groupChanges(second, result), (QList<int>{1, 2, 4}));

    WriteResult single;
    single.corrected = QStringLiteral(" Hi, all. \n");
    single.meaning = QStringLiteral("\n whole meaning ");
    single.sentenceCount = 1;
    // The group's own text lacks the comma and its meaning differs, so the expectations below show
    // that a sole group reads the trimmed fields of the whole result.
    single.groups = {group(1, {0, 9}, "Hi all.", "own")};
    EXPECT_FALSE(single.hasGroups());
    EXPECT_EQ(single.singleGroup(), single.groups.first());
    EXPECT_EQ(SentenceGroups::meaning(single.groups.first(), single), QStringLiteral("whole meaning"));
    EXPECT_EQ(SentenceGroups::correctedText(single.groups.first(), single), QStringLiteral("Hi, all."));
    // Another group than the single one reads its own fields.
    const WriteGroup other = group(1, {0, 3}, " own sentence ", " own ");
    EXPECT_EQ(SentenceGroups::meaning(other, single), QStringLiteral("own"));
    EXPECT_EQ(SentenceGroups::correctedText(other, single), QStringLiteral("own sentence"));

    WriteResult noGroups;
    noGroups.sentenceCount = 2;
    EXPECT_FALSE(noGroups.hasGroups());
}

TEST(SentenceGroupsSections, BlocksPerGroupThenTheRest)
{
    WriteResult result;
    result.groups = {group(2, {0, 1}, ""), group(3, {1, 2}, "")};
    // Indexes 0 and 4 belong to group 2 and index 1 to group 3. Index 2 has no group and index 3
    // names group 7, which does not exist, so both end up in the block without a group.
    result.changes = {change("", 2, {}), change("", 3, {}), change("", std::nullopt, {}), change("", 7, {}),
                      change("", 2, {})};
    struct Case {
        const char* name;
        QList<int> indexes;
        QList<SentenceGroups::Section> expected;
    };
    const WriteGroup two = result.groups[0], three = result.groups[1];
    for (const Case& c : std::initializer_list<Case>{
             {"the example", {4, 0, 9}, {{two, {4, 0}}, {std::nullopt, {9}}}},
             {"empty", {}, {}},
             {"groups in result order", {1, 0}, {{two, {0}}, {three, {1}}}},
             {"no group, unknown group and out of range", {2, 3, -1, 5}, {{std::nullopt, {2, 3, -1, 5}}}},
             {"repeats kept", {0, 0}, {{two, {0, 0}}}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SentenceGroups::sections(result, c.indexes), c.expected);
    }
    // Two groups now share number 2, and change 0 is expected under both of them.
    result.groups.append(group(2, {2, 3}, "again"));
    EXPECT_EQ(SentenceGroups::sections(result, {0}),
              (QList<SentenceGroups::Section>{{result.groups[0], {0}}, {result.groups[2], {0}}}));
}

TEST_F(SentenceGroupsTest, KeptSentencePutsUndoneChangesBack)
{
    struct Case {
        const char* name;
        WriteGroup group;
        QSet<int> undone;
        QString expected;
    };
    // Undoing 1 and 2 puts "go" over 18 to 22 first, then "she" over 14 to 17. In the other order,
    // a replacement of another length would shift the later range.
    for (const Case& c : std::initializer_list<Case>{
             {"nothing undone", second, {}, QStringLiteral("She goes home.")},
             {"two undone, back to front", second, {1, 2}, QStringLiteral("she go home.")},
             {"a change of another group is not applied", first, {1, 2}, QStringLiteral("I have a cat.")},
             {"one undone", first, {0}, QStringLiteral("I has a cat.")},
             {"a range starting before the group is skipped", second, {4}, QStringLiteral("She goes home.")},
             {"range beyond the text: the corrected sentence untrimmed",
              group(2, {14, 99}, " As sent "),
              {1},
              QStringLiteral(" As sent ")},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SentenceGroups::keptSentence(c.group, result, c.undone), c.expected);
    }

    // A change whose range would reach past the group's end after an earlier replacement is skipped.
    WriteResult overlapping = result;
    // The later range is replaced first: "She goes home." becomes "She go", which ends at 20, so
    // the range 14 to 27 no longer fits.
    overlapping.changes = {change("x", 2, UnitRange{14, 27}), change("go", 2, UnitRange{18, 28})};
    EXPECT_EQ(SentenceGroups::keptSentence(second, overlapping, {0, 1}), QStringLiteral("She go"));

    WriteResult pair;
    // The emoji takes units 3 and 4, so a group ending at 4 cuts the pair in half; the stray half
    // and the space before it are both expected to go.
    pair.corrected = QStringLiteral("Ok \U0001F600");
    EXPECT_EQ(SentenceGroups::keptSentence(group(1, {0, 4}, ""), pair, {}), QStringLiteral("Ok"));
}

TEST_F(SentenceGroupsTest, OrdinalsArePositionsInTheWholeResult)
{
    EXPECT_EQ(SentenceGroups::ordinals(second, result, {}), (QList<int>{2, 3, 5}));
    EXPECT_EQ(SentenceGroups::ordinals(second, result, {2, 4}), (QList<int>{2}));
    WriteResult r;
    r.changes = {change("", 1, {}), change("", 1, {}), change("", 2, {}),
                 change("", 1, {}), change("", 1, {}), change("", 2, {})};
    // The group's changes sit at indexes 2 and 5. With 5 left out the answer is 3, counted from 1
    // among all changes, not 1 within the group.
    EXPECT_EQ(SentenceGroups::ordinals(group(2, {}, ""), r, {5}), (QList<int>{3}));
}

TEST(SentenceGroupsWords, TooLongAfterSixtyWordsWithLetters)
{
    const auto words = [](int count, const QString& extra = {}) {
        QStringList list;
        for (int k = 0; k < count; ++k)
            list.append(QStringLiteral("w%1").arg(k));
        return list.join(u' ') + extra;
    };
    // Only tokens with a letter count: "It", "costs" and "dollars", but not 12, the dash or 3.
    EXPECT_EQ(SentenceGroups::wordCount(QStringLiteral("It costs 12 - 3 dollars")), 3);
    EXPECT_FALSE(SentenceGroups::isTooLong(words(60)));
    EXPECT_TRUE(SentenceGroups::isTooLong(words(61)));
    EXPECT_FALSE(SentenceGroups::isTooLong(words(60, QStringLiteral(" 1 2 3 -- ..."))));
}

} // namespace
} // namespace vantrop
