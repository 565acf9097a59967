/*
 * Checks the arithmetic of boxes, how a line derives its box and height from its words, and the
 * repair that turns a misread 1, l or | into I. Words and lines come from small builders, so no
 * recognizer runs here. Table rows go through one shared set of assertions under a trace that
 * names the row. The repair is judged first by the resulting text and then by pointer identity,
 * which tells reused words and lines from rebuilt ones.
 */
#include "capture/ocr/OcrText.h"

#include "support/OcrTestLines.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <limits>
#include <vector>

namespace vantrop {
namespace {

using test::lineOf;
using test::textLine;
using test::word;
using namespace Qt::StringLiterals;

TEST(Box, TextFormUsesShortestRoundTripDecimals)
{
    struct Case {
        const char* name;
        Box box;
        const char* text;
    };
    // The decimals are the fewest that read back to the same double: 0.1 needs one digit, 1.0 /
    // 3.0 needs sixteen. Exponents have at least two digits, so 1e-7 prints as 1e-07, and a number
    // in exponent form gets no .0.
    for (const Case& c : std::initializer_list<Case>{
             {"integral values get .0", {10, 0, 250, 1080}, "Box(10.0, 0.0, 250.0, 1080.0)"},
             {"fractions as short as they read back",
              {0.1, 2.5, 1.0 / 3.0, 12.75},
              "Box(0.1, 2.5, 0.3333333333333333, 12.75)"},
             {"negative and tiny", {-3, -0.5, 1e-7, 1e21}, "Box(-3.0, -0.5, 1e-07, 1e+21)"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.box.description(), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(makeOcrWord(u"I’m"_s, {1, 2, 3, 4})->description(), u"OcrWord(I’m, Box(1.0, 2.0, 3.0, 4.0))"_s);
}

TEST(Box, GeometryIncludesEdges)
{
    const Box b{10, 20, 30, 40};
    EXPECT_EQ(b.maxX(), 40);
    EXPECT_EQ(b.maxY(), 60);
    EXPECT_EQ(b.midX(), 25);
    EXPECT_EQ(b.midY(), 40);
    // The corners may come in either order. Here the larger one is first, yet the smaller x and y
    // become the origin and the differences the size: 40 - 10 = 30 and 60 - 20 = 40.
    EXPECT_EQ(Box::fromPoints({40, 60}, {10, 20}), b);
    // This point is the bottom left corner, at minimum x and maximum y, so both edges count as
    // inside.
    EXPECT_TRUE(b.contains(QPointF(10, 60)));
    EXPECT_FALSE(b.contains(QPointF(9.999, 30)));
    EXPECT_TRUE(b.contains(b));
    EXPECT_FALSE(b.contains(Box{10, 20, 30.001, 40}));
    // Each side moves out by 3, so the origin drops by 3 while the width and height grow by 6.
    EXPECT_EQ(b.expanded(3), (Box{7, 17, 36, 46}));
    EXPECT_EQ(Box::unionOf({}), Box::zero());
    const std::vector<Box> boxes{{10, 20, 5, 5}, {-5, 30, 10, 2}, {0, 0, 1, 1}};
    // The extremes come from different boxes: left -5 and bottom 32 from the second, top 0 from
    // the third, right 15 from the first. That gives a width of 20 and a height of 32.
    EXPECT_EQ(Box::unionOf(boxes), (Box{-5, 0, 20, 32}));
    EXPECT_EQ(qHash(Box{1, 2, 3, 4}), qHash(Box{1, 2, 3, 4}));
    // 0.0 and -0.0 compare equal but differ in their sign bit, so a hash over the raw bytes would
    // tell them apart and break lookups.
    EXPECT_EQ(qHash(Box{0.0, 0, 0, 0}), qHash(Box{-0.0, 0, 0, 0})); // equal boxes hash alike
}

TEST(OcrLine, BoxIsTheUnionAndHeightTheTallestWord)
{
    const OcrLinePtr line = lineOf({word(u"a"_s, 0, 10, 5, 10), word(u"b"_s, 8, 14, 5, 12)});
    // The words span 10 to 20 and 14 to 26 vertically, which makes the union 16 high although the
    // taller word measures 12.
    EXPECT_EQ(line->box(), (Box{0, 10, 13, 16}));
    EXPECT_EQ(line->height(), 12); // not box().height: the words sit at different heights
    const OcrLinePtr empty = lineOf({});
    EXPECT_EQ(empty->box(), Box::zero());
    EXPECT_EQ(empty->height(), 0);
}

TEST(OcrText, SplitCoreAroundLettersDigitsAndBars)
{
    struct Case {
        QString text;
        QString prefix;
        QString core;
        QString suffix;
    };
    // The core reaches from the first core unit to the last, so the apostrophe inside 1'm stays in
    // it while the outer punctuation is cut off. Text without a core unit goes whole into the
    // prefix. In each row the three parts joined give the input back.
    for (const Case& c : std::initializer_list<Case>{
             {u"(1'm),"_s, u"("_s, u"1'm"_s, u"),"_s},
             {u"|"_s, u""_s, u"|"_s, u""_s},
             {u"--"_s, u"--"_s, u""_s, u""_s},
             {u"«été»"_s, u"«"_s, u"été"_s, u"»"_s},
             {u"#٣x!"_s, u"#"_s, u"٣x"_s, u"!"_s}, // an Arabic-Indic digit is a core unit
             {u""_s, u""_s, u""_s, u""_s},
         }) {
        SCOPED_TRACE(c.text.toStdString());
        const OcrText::CoreSplit split = OcrText::splitCore(c.text);
        EXPECT_EQ(split.prefix, c.prefix);
        EXPECT_EQ(split.core, c.core);
        EXPECT_EQ(split.suffix, c.suffix);
    }
}

TEST(OcrText, MisreadIRepair)
{
    struct Case {
        const char* name;
        QString line;
        QString expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"digit one before a follower", u"1 think so"_s, u"I think so"_s},
             {"lower-case L before have", u"l have it"_s, u"I have it"_s},
             {"vertical bar before was", u"then | was"_s, u"then I was"_s},
             {"upper-case L is never repaired", u"L am"_s, u"L am"_s},
             {"followers compare in upper case", u"1 DON’T know"_s, u"I DON’T know"_s},
             {"prefix and suffix survive", u"(1 know"_s, u"(I know"_s},
             {"after a numbering noun", u"Chapter 1 was"_s, u"Chapter 1 was"_s},
             {"after a number preposition", u"at 1 will"_s, u"at 1 will"_s},
             {"after a word with a digit", u"v2 1 can"_s, u"v2 1 can"_s},
             {"after a number sign", u"#1 was"_s, u"#1 was"_s},
             {"before am with a clock time on the line", u"1 am out at 10:30"_s, u"1 am out at 10:30"_s},
             {"before am with a lone 2 on the line", u"2 and 1 am"_s, u"2 and 1 am"_s},
             {"before am with only another lone 1", u"1 am number one of 1"_s, u"I am number one of 1"_s},
             {"lone digit before am", u"so 1 am"_s, u"so I am"_s},
             {"not a follower", u"1 apple"_s, u"1 apple"_s},
             {"ends its line", u"take 1"_s, u"take 1"_s},
             {"contraction with digit and apostrophe", u"1'm here"_s, u"I'm here"_s},
             {"contraction with L and right quote", u"l’ve seen"_s, u"I’ve seen"_s},
             {"contraction with bar", u"|'ll go"_s, u"I'll go"_s},
             {"contraction with suffix", u"yes, 1’d."_s, u"yes, I’d."_s},
             {"other contraction ending", u"1's"_s, u"1's"_s},
             {"two-unit core", u"1m away"_s, u"1m away"_s},
             {"contraction after page", u"page 1'm"_s, u"page 1'm"_s},
             {"decisions use the original words", u"1'm 1'm"_s, u"I'm 1'm"_s},
             {"no core unit", u"- was"_s, u"- was"_s},
         }) {
        SCOPED_TRACE(c.name);
        const OcrLines fixed = OcrText::fixMisreadI({textLine(c.line, 0, 0)});
        // The repair keeps the number of lines. A mismatch ends the whole test here, before
        // front() could read an empty list.
        ASSERT_EQ(fixed.size(), 1u);
        EXPECT_EQ(test::lineTexts(fixed).front(), c.expected);
    }
}

TEST(OcrText, MisreadIRepairKeepsIdentitiesAndBoxes)
{
    EXPECT_TRUE(OcrText::fixMisreadI({}).empty());

    const OcrLinePtr unchanged = textLine(u"nothing to see"_s, 0, 0);
    // The digit is drawn short and the follower tall, so the new line's height comes from the words again.
    const OcrLinePtr changed =
        lineOf({word(u"1"_s, 0, 30, 4, 8), word(u"think"_s, 10, 28, 30, 14), word(u"so"_s, 46, 30, 12, 8)});
    const OcrLines fixed = OcrText::fixMisreadI({unchanged, changed});
    ASSERT_EQ(fixed.size(), 2u);
    // Pointers are compared, not contents: a line without a repair must come back as the same
    // object.
    EXPECT_EQ(fixed[0], unchanged);
    ASSERT_NE(fixed[1], changed);
    const auto& words = fixed[1]->words();
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0]->text(), u"I"_s);
    // The changed word is a new object and the old line keeps its own, so holders of the original
    // line see no change. The words beside it are shared by both lines.
    EXPECT_NE(words[0], changed->words()[0]);
    // The new word takes over the place of the old one, which is why the union of the line does
    // not move either.
    EXPECT_EQ(words[0]->box(), changed->words()[0]->box());
    EXPECT_EQ(words[1], changed->words()[1]);
    EXPECT_EQ(words[2], changed->words()[2]);
    EXPECT_EQ(fixed[1]->box(), changed->box());
    EXPECT_EQ(fixed[1]->height(), 14);
}

} // namespace
} // namespace vantrop
