/*
 * Pins down the text helpers with tables of inputs and expected results, covering white space,
 * word splitting, grapheme counting, UTF-16 cuts, percent coding and HTML escaping. Most tests
 * declare a small local struct, list their cases in a vector and loop over them under a scoped
 * trace, so a failure names the input behind it. Two shared aids, a builder for raw code units and
 * an emoji outside the basic plane, supply the surrogate cases that recur throughout. The tests
 * share no mutable state, so their order does not matter.
 */
#include "core/foundation/TextHelpers.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace vantrop {
namespace {

// Builds a string from raw UTF-16 units, so that a case can hold a lone surrogate. QChar is 16
// bits wide, which lets the buffer be read as QChar, and the constructor copies the units, so the
// result outlives the vector.
QString units(std::vector<char16_t> codeUnits)
{
    return QString(reinterpret_cast<const QChar*>(codeUnits.data()), qsizetype(codeUnits.size()));
}

const QString grin = QString::fromUcs4(U"\U0001F600"); // two UTF-16 units

TEST(TextHelpers, WhiteSpaceIsExactlyTheUnicodeSet)
{
    const std::vector<char32_t> expected{0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680,
                                         0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                         0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    std::vector<char32_t> found;
    // Walks the whole code point range, surrogate values included, so an extra character is caught
    // as well as a missing one. Hits are collected in ascending order, which is why the expected
    // list must stay sorted.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (isWhitespace(c)) {
            found.push_back(c);
        }
    }
    EXPECT_EQ(found, expected);
}

TEST(TextHelpers, BlankTrimAndIndices)
{
    struct Case {
        QString text;
        bool notBlank;
        QString trimmed;
    };
    const std::vector<Case> cases{
        {"", false, ""},
        {" \t\r\n ", false, ""},
        {units({0x00A0, 0x3000, 0x2028}), false, ""},
        {units({0x200B}), true, units({0x200B})}, // zero width space is not white space
        {grin, true, grin},
        {" \u00A0a \t b\u3000", true, "a \t b"},
        {"\n" + grin + " x " + grin + "\u2029", true, grin + " x " + grin},
        {units({0x20, 0xDC00, 0x20}), true, units({0xDC00})}, // a lone surrogate is not white space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(isNotBlank(c.text), c.notBlank);
        EXPECT_EQ(trimmed(c.text), c.trimmed);
        // An index exists exactly when the text is not blank, so one expected flag serves both
        // functions.
        EXPECT_EQ(firstNonWhitespaceIndex(c.text).has_value(), c.notBlank);
    }
    // Indices count UTF-16 units: the two spaces take 0 and 1, the emoji 2 and 3, the last space
    // 4. Both searches therefore meet at 2.
    EXPECT_EQ(firstNonWhitespaceIndex("  " + grin + " "), 2);
    EXPECT_EQ(lastNonWhitespaceIndex("  " + grin + " "), 2); // the start of the last scalar
    EXPECT_EQ(lastNonWhitespaceIndex(u"ab "), 1);
}

TEST(TextHelpers, SplitWords)
{
    struct Case {
        QString text;
        QStringList words;
    };
    // U+3000 and the no-break space separate words like a plain space, and runs of separators
    // yield no empty words. A zero width space stays inside its word.
    const std::vector<Case> cases{
        {"", {}},
        {" \t\n", {}},
        {"one\t  two", {"one", "two"}},
        {"  one\u3000two  ", {"one", "two"}},
        {grin + "\u00A0" + grin + "x", {grin, grin + "x"}},
        {"a\u200Bb", {"a\u200Bb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(splitWords(c.text), c.words);
    }
}

// Characters as a reader counts them: a combining mark, a surrogate pair and a flag's two regional indicators each
// make one.
TEST(TextHelpers, GraphemeCountCountsWhatTheReaderSees)
{
    struct Case {
        const char* name;
        QString text;
        qsizetype count;
    };
    // The accented row has four code points but three graphemes, because e and its combining
    // accent join. The flag row is five UTF-16 units long, four for the flag and one for the
    // exclamation mark, and counts two.
    for (const Case& c : std::vector<Case>{{"empty", "", 0},
                                           {"letters", "abc", 3},
                                           {"a combining accent", QString::fromUtf8("e\xCC\x81t\xC3\xA9"), 3},
                                           {"a surrogate pair", "a" + grin, 2},
                                           {"a flag", QString::fromUtf8("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5!"), 2}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(graphemeCount(c.text), c.count);
    }
}

TEST(TextHelpers, CutsNeverSplitASurrogatePair)
{
    const QString text = "ab" + grin + "c"; // a b D83D DE00 c
    struct Case {
        qsizetype max;
        QString cut;
    };
    // The limit counts UTF-16 units, and a negative one acts like zero. With 3 the cut steps back
    // to 2, while with 4 the pair is complete and stays.
    for (const Case& c : std::vector<Case>{{-1, ""},
                                           {0, ""},
                                           {2, "ab"},
                                           {3, "ab"}, // would end on the high surrogate
                                           {4, "ab" + grin},
                                           {5, text},
                                           {99, text}}) {
        SCOPED_TRACE(c.max);
        EXPECT_EQ(cutUTF16(text, c.max), c.cut);
    }

    struct Slice {
        QString run;
        QString text;
    };
    // A high surrogate at the very end may be the first half of a pair cut in two, so it is
    // dropped, whereas a lone surrogate elsewhere becomes U+FFFD. Here text.mid(3) starts at the
    // low half of the emoji.
    for (const Slice& s :
         std::vector<Slice>{{text.left(3), "ab"},                 // a trailing high surrogate is dropped
                            {text.mid(3), units({0xFFFD, u'c'})}, // a leading lone low surrogate
                            {units({u'x', 0xD83D, u'y'}), units({u'x', 0xFFFD, u'y'})}, // an inner lone high surrogate
                            {units({}), ""},
                            {grin, grin}}) {
        SCOPED_TRACE(s.run.toStdString());
        EXPECT_EQ(stringFromUTF16Slice(s.run), s.text);
    }
}

TEST(TextHelpers, PercentDecode)
{
    struct Case {
        QString in;
        QString out;
    };
    // Escapes are decoded only where their bytes form complete, valid UTF-8; the others keep their
    // spelling, including the case of their hex digits. In "%FF%41" the first byte stays as
    // written while 41 still becomes A. A plus sign is not turned into a space.
    for (const Case& c : std::vector<Case>{
             {"%E4%BD%A0", units({0x4F60})},
             {"%e4%bd%a0", units({0x4F60})},
             {"%FF%41", "%FFA"},
             {"100%", "100%"},
             {"ends %4", "ends %4"},
             {"a+b", "a+b"},
             {"%F0%9F%98%80!", grin + "!"},
             {"%E4%BD", "%E4%BD"},                   // incomplete sequence stays as it stood
             {"%E4%BDx%A0", "%E4%BDx%A0"},           // a plain character in between ends the sequence
             {"%C0%AF%ED%A0%80", "%C0%AF%ED%A0%80"}, // overlong form and encoded surrogate are refused
             {"%zz%2", "%zz%2"},
             {"%e4%Bd%A0%41", units({0x4F60, u'A'})},
             {"x%20y%2fz", "x y/z"},
         }) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(percentDecode(c.in), c.out);
    }
}

TEST(TextHelpers, PercentEncodeQuery)
{
    struct Case {
        QString in;
        QString out;
    };
    // A space becomes %20 rather than a plus, and a character outside ASCII is escaped byte by
    // byte from its UTF-8 form, so U+00E9 gives two escapes and the emoji four.
    for (const Case& c : std::vector<Case>{
             {" &", "%20%26"},
             {"\u00E9", "%C3%A9"},
             {"-._~AZaz09", "-._~AZaz09"},
             {"a=b/c?d+e%", "a%3Db%2Fc%3Fd%2Be%25"},
             {grin, "%F0%9F%98%80"},
             // A lone surrogate has no UTF-8 form: U+FFFD in its place, the rest still encoded.
             {units({u'a', 0xD800}), "a%EF%BF%BD"},
             {units({0xDC00, u'&', u'?', u'#'}), "%EF%BF%BD%26%3F%23"},
             {units({u'&', 0xD83D, u' '}) + grin, "%26%EF%BF%BD%20%F0%9F%98%80"},
         }) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(percentEncodeQuery(c.in), c.out);
    }
    // The round trip holds for well-formed text only: a lone surrogate would come back as U+FFFD,
    // so this string has none.
    const QString mixed = "a b&\u00E9" + grin + "~";
    EXPECT_EQ(percentDecode(percentEncodeQuery(mixed)), mixed);
}

TEST(TextHelpers, EscapeHTML)
{
    struct Case {
        QString in;
        QString out;
    };
    // U+00A0, U+00E9 and U+00FF become decimal references, as does the emoji, which is taken as
    // one scalar: 0x1F600 is 128512. U+0100, U+4F60 and the tab pass unchanged, so not everything
    // outside ASCII is escaped.
    for (const Case& c : std::vector<Case>{
             {"a<b'c>d", "a&lt;b&#39;c&gt;d"},
             {"\"&", "&quot;&amp;"},
             {"\u00E9\u00A0\u00FF", "&#233;&#160;&#255;"},
             {units({0x4F60, 0x0100, 0x09}), units({0x4F60, 0x0100, 0x09})},
             {grin, "&#128512;"},
         }) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(escapeHTML(c.in), c.out);
    }
}

} // namespace
} // namespace vantrop
