/*
 * Checks how a drag, a click or a rectangle becomes a selection with cleaned text, a surrounding
 * context, a word count and boxes. Most tests build lines from plain strings, number their words
 * in reading order and drag from one number to another. The tables cover the trimming of marks,
 * sentence limits, hyphens at line ends and the cap on the context's length. The rest covers
 * selections that leave one paragraph or skip words, input that selects nothing, blank words, and
 * equality.
 */
#include "capture/ocr/OcrSelection.h"

#include "capture/WordChecker.h"
#include "capture/ocr/OcrLayout.h"
#include "support/OcrTestLines.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <vector>

namespace vantrop {
namespace {

using test::lineOf;
using test::textLine;
using test::word;
using namespace Qt::StringLiterals;

// Knows a fixed list of words and records what it was asked.
class KnownWords : public WordChecker {
public:
    explicit KnownWords(QStringList known) : m_known(std::move(known)) {}
    bool isWord(const QString& text) const override
    {
        // Recorded before the lookup, so refused words are listed as well. The match is exact,
        // including case.
        asked << text;
        return m_known.contains(text);
    }
    // Mutable because isWord() is const, as the interface demands.
    mutable QStringList asked;

private:
    QStringList m_known;
};

// One paragraph: the texts as lines 14 apart starting at (x, y).
OcrLines paragraph(const QStringList& texts, double x = 0, double y = 0)
{
    OcrLines lines;
    for (const QString& text : texts) {
        lines.push_back(textLine(text, x, y));
        y += 14;
    }
    return lines;
}

std::vector<OcrWordPtr> readingOrder(const OcrLines& lines)
{
    return OcrLayout::readingOrderWords(OcrLayout::columnParagraphs(lines));
}

QPointF centre(const OcrWord& w)
{
    return {w.box().midX(), w.box().midY()};
}

// Drags from reading-order word `from` to the centre of word `to`.
std::optional<OcrSelection> drag(const OcrLines& lines, std::size_t from, std::size_t to,
                                 const WordChecker* checker = nullptr)
{
    // Indices run through all lines in reading order, so word 2 may be on the second line. An
    // index past the end throws from at(). The anchor has to be an object of `lines` itself, and
    // this list shares those objects.
    const std::vector<OcrWordPtr> words = readingOrder(lines);
    return OcrText::selectionBetween(lines, *words.at(from), centre(*words.at(to)), checker);
}

TEST(OcrSelection, CleansTextAndFindsTheSentence)
{
    struct Case {
        const char* name;
        QStringList lines;
        std::size_t from;
        std::size_t to;
        QString text;
        QString context;
    };
    // The text is the dragged words after cleaning, while the context is the sentence around them
    // with its marks left in. Dragging "red, green," drops the last comma and keeps the inner one.
    // For straight quotes the count decides: of two around the words both go, of three one goes
    // and a pair is left. A closing mark after a full stop still belongs to the sentence it ends,
    // so the context of "And" starts after the quotation mark.
    for (const Case& c : std::initializer_list<Case>{
             {"single word in parentheses before a comma",
              {u"He said (hello), then left."_s},
              2,
              2,
              u"hello"_s,
              u"He said (hello), then left."_s},
             {"single word in curly quotes",
              {u"She wrote “yes” twice."_s, u"It was late."_s},
              2,
              2,
              u"yes"_s,
              u"She wrote “yes” twice."_s},
             {"several words lose a trailing comma",
              {u"red, green, blue are colours."_s},
              0,
              1,
              u"red, green"_s,
              u"red, green, blue are colours."_s},
             {"several words lose a trailing colon",
              {u"Note this: it works."_s},
              0,
              1,
              u"Note this"_s,
              u"Note this: it works."_s},
             {"a phrase in parentheses loses the pair", {u"a (b c) d."_s}, 1, 2, u"b c"_s, u"a (b c) d."_s},
             {"a phrase in curly quotes loses the pair",
              {u"say “go now” ok"_s},
              1,
              2,
              u"go now"_s,
              u"say “go now” ok"_s},
             {"an opening parenthesis never closed goes", {u"x (a b c"_s}, 1, 2, u"a b"_s, u"x (a b c"_s},
             {"parentheses in the middle stay", {u"f (x) y"_s}, 0, 2, u"f (x) y"_s, u"f (x) y"_s},
             {"two straight quotes around words go", {u"\"a b\" c"_s}, 0, 1, u"a b"_s, u"\"a b\" c"_s},
             {"three quotes: only the first goes", {u"\"a \"b\" c"_s}, 0, 1, u"a \"b\""_s, u"\"a \"b\" c"_s},
             {"three quotes: only the last goes", {u"a\" b\" c\""_s}, 0, 2, u"a\" b\" c"_s, u"a\" b\" c\""_s},
             {"context ends after a full stop and its closing quote",
              {u"He said \"stop.\" Then he left."_s},
              2,
              2,
              u"stop"_s,
              u"He said \"stop.\""_s},
             {"context runs on to the end mark and closing marks",
              {u"First one. Then (the middle part.) Last."_s},
              3,
              3,
              u"the"_s,
              u"Then (the middle part.)"_s},
             {"context runs to the paragraph's end without an end mark",
              {u"One. two three"_s},
              1,
              1,
              u"two"_s,
              u"two three"_s},
             {"closing marks after an end belong to the earlier sentence",
              {u"He said \"Go.\" And then"_s},
              3,
              3,
              u"And"_s,
              u"And then"_s},
             {"a semicolon ends a sentence, a colon does not",
              {u"one; two: three four."_s},
              2,
              2,
              u"three"_s,
              u"two: three four."_s},
             {"lines join with single spaces",
              {u"the first"_s, u"and second."_s},
              1,
              2,
              u"first and"_s,
              u"the first and second."_s},
         }) {
        SCOPED_TRACE(c.name);
        const OcrLines lines = paragraph(c.lines);
        const std::optional<OcrSelection> s = drag(lines, c.from, c.to);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->text, c.text);
        EXPECT_EQ(s->context, c.context);
    }
}

TEST(OcrSelection, UnwrapAndTrim)
{
    struct Case {
        QString text;
        QString unwrapped;
        QString trimmed;
    };
    // unwrapOnce removes one layer of marks at the very ends and leaves spaces alone, while
    // trimSelection goes on until no outer space, separator or wrapping mark is left. "« [a], »"
    // first becomes " [a], " and in the end "a". In "(a) (b)" the first parenthesis closes before
    // the end, so the outer two are no pair and stay. A lone mark at an end goes, as in "(a b",
    // but one in the middle stays, as in "a (b".
    for (const Case& c : std::initializer_list<Case>{
             {u""_s, u""_s, u""_s},
             {u"("_s, u""_s, u""_s},
             {u"x"_s, u"x"_s, u"x"_s},
             {u"\"x\""_s, u"x"_s, u"x"_s},
             {u"((a) b)"_s, u"(a) b"_s, u"(a) b"_s},
             {u"(a) (b)"_s, u"(a) (b)"_s, u"(a) (b)"_s},
             {u"a (b"_s, u"a (b"_s, u"a (b"_s},
             {u"(a b"_s, u"a b"_s, u"a b"_s},
             {u"a b)"_s, u"a b"_s, u"a b"_s},
             {u"« [a], »"_s, u" [a], "_s, u"a"_s},
             {u"‘a’"_s, u"a"_s, u"a"_s},
             {u", (a b), "_s, u", (a b), "_s, u"a b"_s},
             {u"\"\""_s, u""_s, u""_s},
         }) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(OcrText::unwrapOnce(c.text), c.unwrapped);
        EXPECT_EQ(OcrText::trimSelection(c.text), c.trimmed);
    }
}

TEST(OcrSelection, HyphenAtALineEnd)
{
    struct Case {
        const char* name;
        QStringList lines;
        QStringList known; // empty: no checker
        QString text;
    };
    const QStringList noChecker;
    // The hyphen goes only if it ends a line, has letters on both sides and the checker knows the
    // joined word. If the word is unknown, the halves still join without a space and the hyphen
    // stays. The digit case lists "in4" as known to show that the joined word does not count
    // there; a space is put in instead.
    for (const Case& c : std::initializer_list<Case>{
             {"known joined word loses the hyphen",
              {u"an in-"_s, u"formation age"_s},
              {u"information"_s},
              u"an information age"_s},
             {"unknown joined word keeps it",
              {u"an in-"_s, u"formation age"_s},
              {u"other"_s},
              u"an in-formation age"_s},
             {"no checker keeps it", {u"an in-"_s, u"formation age"_s}, noChecker, u"an in-formation age"_s},
             {"the Unicode hyphen too", {u"co‐"_s, u"operate now"_s}, {u"cooperate"_s}, u"cooperate now"_s},
             {"letters only around the hyphen are asked", {u"(re-"_s, u"use) it"_s}, {u"reuse"_s}, u"(reuse) it"_s},
             {"after a digit, a space", {u"route 66-"_s, u"bis now"_s}, {u"bis"_s}, u"route 66- bis now"_s},
             {"before a digit, a space", {u"an in-"_s, u"4 ways"_s}, {u"in4"_s}, u"an in- 4 ways"_s},
             {"before a quotation mark, a space",
              {u"an in-"_s, u"\"formation\" x"_s},
              {u"information"_s},
              u"an in- \"formation\" x"_s},
             {"inside a line, a space", {u"an in- formation"_s}, {u"information"_s}, u"an in- formation"_s},
         }) {
        SCOPED_TRACE(c.name);
        const KnownWords checker(c.known);
        const OcrLines lines = paragraph(c.lines);
        // An empty list stands for no checker at all, which differs from a checker that knows
        // nothing of use.
        const std::optional<OcrSelection> s =
            drag(lines, 0, readingOrder(lines).size() - 1, c.known.isEmpty() ? nullptr : &checker);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->text, c.text);
    }
    const KnownWords checker({u"information"_s});
    drag(paragraph({u"(in-"_s, u"formation)."_s}), 0, 1, &checker);
    // Comparing the whole list shows that there was exactly one question, without the parentheses
    // and the full stop.
    EXPECT_EQ(checker.asked, QStringList{u"information"_s});
}

TEST(OcrSelection, HalfOfARejoinedWordEndsAtItsLetters)
{
    // The removed hyphen belonged to the first half; its span must not reach into the second half.
    const KnownWords checker({u"information"_s});
    const OcrLines lines = paragraph({u"an in-"_s, u"formation age."_s});
    // Word 1 is "in-" and word 2 is "formation". Each half gives only its own letters, while the
    // context shows the word whole.
    const std::optional<OcrSelection> first = drag(lines, 1, 1, &checker);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->text, u"in"_s);
    EXPECT_EQ(first->context, u"an information age."_s);
    const std::optional<OcrSelection> second = drag(lines, 2, 2, &checker);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->text, u"formation"_s);
}

TEST(OcrSelection, PiecesAcrossParagraphsAndAroundGaps)
{
    // Two paragraphs far apart vertically.
    OcrLines lines = paragraph({u"Hello world."_s}, 0, 0);
    const OcrLines second = paragraph({u"Next one here."_s}, 0, 60);
    lines.insert(lines.end(), second.begin(), second.end());
    const std::optional<OcrSelection> across = drag(lines, 1, 2);
    ASSERT_TRUE(across.has_value());
    EXPECT_EQ(across->text, u"world. Next"_s);
    // Each paragraph has its own sentences, so a selection over two of them has no common one and
    // its context is the text itself.
    EXPECT_EQ(across->context, across->text);

    // A rectangle over the right halves of a paragraph's two lines.
    const OcrLines block = paragraph({u"aa bb cc dd"_s, u"ee ff gg hh"_s});
    // The rectangle starts at x 40. The centre of "cc" (36..48) is 42 and lies inside, that of
    // "bb" is 24 and does not. In reading order "ee" and "ff" lie between "dd" and "gg", so the
    // chosen words are not one run, and the context falls back to the text.
    const std::optional<OcrSelection> halves = OcrText::selectionInRect(block, nullptr, Box{40, 0, 60, 30}, 0);
    ASSERT_TRUE(halves.has_value());
    EXPECT_EQ(halves->text, u"cc dd gg hh"_s);
    EXPECT_EQ(halves->context, halves->text);
    EXPECT_EQ(halves->wordCount, 4);
    EXPECT_EQ(halves->first, block[0]->words()[2]->box());
    EXPECT_EQ(halves->last, block[1]->words()[3]->box());
    // From the left of "cc" at 36 to the right of "dd" at 66, and over both lines from 0 to 24.
    // The padding is 0, and the bounds follow the words, not the dragged rectangle.
    EXPECT_EQ(halves->bounds, (Box{36, 0, 30, 24}));
}

TEST(OcrSelection, ContextOfAtMost600Units)
{
    // 120 words of 7 units in lines of 10, a full stop after word `end` (none when negative).
    const auto lines = [](int end) {
        // The padded numbers keep each word at 7 units, so n words joined by spaces take 8n - 1
        // units, and a full stop adds one.
        QStringList words;
        for (int i = 0; i < 120; ++i) {
            words << u"word%1"_s.arg(i, 3, 10, QChar(u'0')) + (i == end ? u"."_s : u""_s);
        }
        QStringList texts;
        for (int i = 0; i < 120; i += 10) {
            texts << words.mid(i, 10).join(u' ');
        }
        return paragraph(texts);
    };
    struct Case {
        const char* name;
        int end;
        qsizetype contextLength; // 15: the text itself
    };
    // Without a stop there are 8 * 120 - 1 = 959 units. A stop after word 75 ends a sentence of 76
    // words, 607 + 1 = 608 units; after word 74 it is 599 + 1 = 600, which still fits. Beyond the
    // limit the context is not shortened but replaced by the text, 7 + 1 + 7 = 15 units.
    for (const Case& c : std::initializer_list<Case>{
             {"no end mark: the paragraph, 959 units", -1, 15},
             {"a sentence of 608 units", 75, 15},
             {"a sentence of exactly 600 units", 74, 600},
         }) {
        SCOPED_TRACE(c.name);
        const std::optional<OcrSelection> s = drag(lines(c.end), 3, 4);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->text, u"word003 word004"_s);
        EXPECT_EQ(s->context.size(), c.contextLength);
    }
}

TEST(OcrSelection, EntryPoints)
{
    // "Hello" with a tiny "x" just right of it, inside the padding of a snapped rectangle.
    const OcrLines lines{lineOf({word(u"Hello"_s, 0, 0, 50, 10), word(u"x"_s, 51, 2, 2, 6)}),
                         textLine(u"far below"_s, 0, 100)};
    EXPECT_FALSE(OcrText::selectionInRect(lines, nullptr, Box{200, 200, 10, 10}, 3).has_value());
    EXPECT_FALSE(OcrText::selectionAtPoint(lines, nullptr, {300, 300}).has_value());
    const OcrWordPtr stranger = word(u"Hello"_s, 0, 0, 50, 10);
    // Same text and box as the first word, but another object, so there is no anchor and no
    // selection.
    EXPECT_FALSE(OcrText::selectionBetween(lines, *stranger, {25, 5}, nullptr).has_value());

    const std::optional<OcrSelection> clicked = OcrText::selectionAtPoint(lines, nullptr, {10, 5});
    ASSERT_TRUE(clicked.has_value());
    EXPECT_EQ(clicked->text, u"Hello"_s);
    EXPECT_EQ(clicked->wordCount, 1);
    EXPECT_EQ(clicked->bounds, (Box{0, 0, 50, 10}));

    // The drag holds only the centre of "Hello"; the snapped rectangle also covers all of "x".
    const std::optional<OcrSelection> dragged = OcrText::selectionInRect(lines, nullptr, Box{20, 0, 10, 10}, 3);
    ASSERT_TRUE(dragged.has_value());
    EXPECT_EQ(dragged->text, u"Hello x"_s);
    EXPECT_EQ(dragged->wordCount, 2);
    EXPECT_EQ(dragged->last, (Box{51, 2, 2, 6}));
    // With padding 3 the snapped rectangle ends at x 53, exactly the right edge of "x"; with 0 it
    // ends at 50 and misses it. Words are therefore chosen by the snapped rectangle, not by the
    // drag.
    EXPECT_EQ(OcrText::selectionInRect(lines, nullptr, Box{20, 0, 10, 10}, 0)->text, u"Hello"_s);

    // A selection of only punctuation cleans to nothing.
    const OcrLines dashes{textLine(u"( ,"_s, 0, 0)};
    // The rectangle does hold two words here. The result is empty because nothing is left after
    // trimming, so callers get no value rather than an empty text.
    EXPECT_FALSE(OcrText::selectionInRect(dashes, nullptr, Box{0, 0, 100, 100}, 0).has_value());
}

TEST(OcrSelection, BlankWordsAreNeverSelected)
{
    // The blank word is tall: counted, it would stretch the bounds.
    const OcrLines lines{
        lineOf({word(u"left"_s, 0, 0, 24, 10), word(u"  "_s, 30, -20, 6, 50), word(u"right"_s, 42, 0, 30, 10)})};
    // The blank word spans y -20..30 and its centre (33, 5) is inside the rectangle. The text
    // still gets a single space between "left" and "right".
    const std::optional<OcrSelection> s = OcrText::selectionInRect(lines, nullptr, Box{-10, -30, 200, 100}, 0);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->text, u"left right"_s);
    EXPECT_EQ(s->wordCount, 2);
    EXPECT_EQ(s->bounds, (Box{0, 0, 72, 10}));
    EXPECT_EQ(s->first, lines[0]->words()[0]->box());
    // The blank word stays in its line, so "right" has index 2 although the selection counts two
    // words.
    EXPECT_EQ(s->last, lines[0]->words()[2]->box());
    // The point is on the lower edge of the blank word and 20 below the others, so the blank word
    // is the one it could hit.
    EXPECT_FALSE(OcrText::selectionAtPoint(lines, nullptr, {33, 30}).has_value());
}

TEST(OcrSelection, Equality)
{
    const OcrLines lines = paragraph({u"one two three."_s});
    // Two separate calls, so equality has to come from the values and not from a shared object.
    const auto a = OcrText::selectionInRect(lines, nullptr, Box{0, 0, 50, 10}, 3);
    const auto b = OcrText::selectionInRect(lines, nullptr, Box{0, 0, 50, 10}, 3);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(qHash(*a), qHash(*b));

    // The accented letter is one code point here and a letter plus a combining accent in the copy.
    // Both are canonically equivalent in Unicode, so they must compare equal, and their hashes
    // must agree or a hash container would treat them as different keys.
    OcrSelection composed{u"caf\u00E9"_s, u"un caf\u00E9"_s, Box{1, 2, 3, 4}, 1, Box{1, 2, 3, 4}, Box{1, 2, 3, 4}};
    OcrSelection decomposed = composed;
    decomposed.text = u"cafe\u0301"_s;
    decomposed.context = u"un cafe\u0301"_s;
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    // Text and boxes are still equal, so the count alone has to tell the two apart.
    decomposed.wordCount = 2;
    EXPECT_NE(composed, decomposed);
}

} // namespace
} // namespace vantrop
