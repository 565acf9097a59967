// The auto pop-up's segment, request and placement rules, and its quiet list.
#include "app/desktop/AutoPopRules.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using Range = platform::FieldReader::Range;

// Text of at most 600 units with no blank line is taken whole. Longer text, or text with a blank
// line in it, is narrowed to the line that holds the caret.
TEST(AutoPopRules, SegmentFollowsTheCaretLineOfLongOrParagraphedText)
{
    // 599 letters and a full stop make exactly 600 units, the largest text taken whole. A newline
    // and anything after it push the total over the limit, and then the caret decides.
    const QString line600 = QString(599, QLatin1Char('a')) + QLatin1Char('.');
    const QString longLine = QString(650, QLatin1Char('b'));
    struct Case {
        const char* name;
        QString text;
        // Without a selection there is no caret to follow, so split text falls back to its last
        // line.
        std::optional<Range> selection;
        // Empty when no segment is expected; `range` is then not compared.
        std::optional<QString> segment;
        Range range;
    };
    // Ranges count UTF-16 units from the start of the whole text. In "One.\n\nTwo." the newlines
    // are units 4 and 5, so "Two." is {6, 4}, and a caret at 5 stands on the empty line between
    // them, which gives no segment. For the 650-unit line the last 600 units start at 650 - 600 =
    // 50.
    const std::vector<Case> cases{
        {"empty", QString(), std::nullopt, std::nullopt, {}},
        {"white space only", QStringLiteral(" \n\t\u3000"), std::nullopt, std::nullopt, {}},
        {"short text is whole",
         QStringLiteral("I has a apple.\nSecond line"),
         Range{3, 0},
         QStringLiteral("I has a apple.\nSecond line"),
         {0, 26}},
        {"exactly 600 units is whole", line600, std::nullopt, line600, {0, 600}},
        {"601 units: the caret's line",
         line600 + QStringLiteral("\nshort one"),
         Range{603, 0},
         QStringLiteral("short one"),
         {601, 9}},
        {"601 units, caret on the first line", line600 + QStringLiteral("\nx"), Range{10, 0}, line600, {0, 600}},
        {"blank line splits a short text",
         QStringLiteral("First part.\n\nSecond part"),
         Range{15, 0},
         QStringLiteral("Second part"),
         {13, 11}},
        {"no selection: the last line", QStringLiteral("One.\n\nTwo."), std::nullopt, QStringLiteral("Two."), {6, 4}},
        {"caret on an empty line", QStringLiteral("One.\n\nTwo."), Range{5, 0}, std::nullopt, {}},
        {"blank line of spaces", QStringLiteral("One.\n\n   \nTwo."), Range{7, 0}, std::nullopt, {}},
        {"a longer line keeps its last 600",
         longLine + QStringLiteral("\n\nend"),
         Range{20, 0},
         QString(600, QLatin1Char('b')),
         {50, 600}},
        {"caret past the end is capped", QStringLiteral("One.\n\nTwo."), Range{99, 0}, QStringLiteral("Two."), {6, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto segment = AutoPopRules::segment(c.text, c.selection);
        // Has to stop the test on a mismatch, because `c.segment` is dereferenced below whenever a
        // segment came back.
        ASSERT_EQ(segment.has_value(), c.segment.has_value());
        if (segment) {
            EXPECT_EQ(segment->text, *c.segment);
            EXPECT_EQ(segment->range, c.range);
            // Ties the two results together: the range must cut exactly the returned text out of
            // the original, also when the line was shortened or the caret capped.
            EXPECT_EQ(c.text.mid(segment->range.location, segment->range.length), segment->text);
        }
    }
}

TEST(AutoPopRules, SegmentNeverStartsInsideASurrogatePair)
{
    // 649 units of text before the caret's line end; the 600-unit cut would fall on the low half of an emoji.
    QString line = QString(48, QLatin1Char('x'));
    // The x's fill units 0 to 47 and the emoji takes 48 and 49, so the line has 48 + 2 + 599 = 649
    // units. Keeping the last 600 would start at 49, the low half; the start moves on to 50 and
    // 599 units remain.
    line += QString::fromUcs4(U"\U0001F600");
    line += QString(599, QLatin1Char('y'));
    const QString text = line + QStringLiteral("\n\nz");
    const auto segment = AutoPopRules::segment(text, Range{0, 0});
    ASSERT_TRUE(segment);
    EXPECT_FALSE(segment->text.at(0).isLowSurrogate());
    EXPECT_EQ(segment->text, QString(599, QLatin1Char('y')));
}

// Digits and punctuation count neither as words nor as letters, so "Chapter 12." is one word and
// "好。" is one letter. Scripts written without spaces would never reach two words, hence the second
// way to qualify.
TEST(AutoPopRules, WorthAskingNeedsTwoWordsOrTwoNonLatinLetters)
{
    struct Case {
        const char* name;
        QString text;
        bool worth;
    };
    const std::vector<Case> cases{
        {"one long Latin word", QStringLiteral("Supercalifragilisticexpialidocious."), false},
        {"two words", QStringLiteral("Hello there."), true},
        {"a word and a number", QStringLiteral("Chapter 12."), false},
        {"accented Latin is still Latin", QStringLiteral("Café."), false},
        {"two Chinese characters", QStringLiteral("你好"), true},
        {"one Chinese character", QStringLiteral("好。"), false},
        {"Japanese without spaces", QStringLiteral("ありがとう。"), true},
        {"punctuation only", QStringLiteral("... !!"), false},
        {"two Cyrillic words", QStringLiteral("Привет мир"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AutoPopRules::worthAsking(c.text), c.worth);
    }
}

TEST(AutoPopRules, SameWordsIgnoresWhiteSpaceOnly)
{
    // Leading, trailing and doubled spaces and the tab all vanish in the comparison; the next
    // check shows that a change of case alone still makes the texts different.
    EXPECT_TRUE(AutoPopRules::sameWords(QStringLiteral(" I  have\tan apple. "), QStringLiteral("I have an apple.")));
    EXPECT_FALSE(AutoPopRules::sameWords(QStringLiteral("I have an apple."), QStringLiteral("I have an Apple.")));
}

// The card starts 12 left of the anchor and 6 below its bottom edge, moves above the anchor when
// it would not fit below, and is then kept 6 inside the area.
TEST(AutoPopRules, CardSitsBelowTheCaretAndStaysOnTheArea)
{
    const QRectF area(0, 0, 1000, 800);
    const QSizeF size(300, 100);
    struct Case {
        const char* name;
        QRectF anchor;
        QPointF topLeft;
    };
    // For the anchor at (200, 300), x is 200 - 12 = 188 and y is 300 + 18 + 6 = 324. At y 720 the
    // card would end at 844, past 800, so it goes to 720 - 6 - 100 = 614. The right limit is 1000
    // - 300 - 6 = 694. When the card is wider or taller than the area, the left and top limits win
    // over the right and bottom ones.
    const std::vector<Case> cases{
        {"below and left of the caret", QRectF(200, 300, 2, 18), QPointF(188, 324)},
        {"above when no room below", QRectF(200, 720, 2, 18), QPointF(188, 614)},
        {"clamped at the left margin", QRectF(4, 300, 2, 18), QPointF(6, 324)},
        {"clamped at the right margin", QRectF(990, 300, 2, 18), QPointF(694, 324)},
        {"clamped at the top margin", QRectF(200, -50, 2, 18), QPointF(188, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AutoPopRules::place(c.anchor, size, area), QRectF(c.topLeft, size));
    }
    // An area smaller than the card keeps it at the area's top left margin.
    EXPECT_EQ(AutoPopRules::place(QRectF(50, 50, 0, 18), size, QRectF(0, 0, 100, 80)).topLeft(), QPointF(6, 6));
}

TEST(QuietList, KeepsTheLatestTwenty)
{
    QuietList quiet;
    // Texts 0 to 21 are two more than the list holds, so the two oldest drop out and 2 is the
    // oldest one left.
    for (int i = 0; i < 22; ++i)
        quiet.add(QString::number(i));
    EXPECT_EQ(quiet.texts().size(), 20);
    EXPECT_FALSE(quiet.contains(QStringLiteral("0")));
    EXPECT_FALSE(quiet.contains(QStringLiteral("1")));
    EXPECT_TRUE(quiet.contains(QStringLiteral("2")));
    EXPECT_TRUE(quiet.contains(QStringLiteral("21")));
}

} // namespace
} // namespace vantrop
