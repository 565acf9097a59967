/*
 * Checks the cleaning of captured text: control characters and soft hyphens are dropped before
 * words broken at a line end are joined, remaining whitespace is collapsed and trimmed, and lone
 * surrogates are repaired. The word checker decides whether a broken word loses its hyphen, and a
 * recording fake shows which words it was asked about. The smaller helpers are also tested on
 * their own.
 */
#include "capture/TextAssembler.h"

#include "support/FakeWordChecker.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vantrop {
namespace {

using namespace std::string_view_literals;

// Stops at the first NUL, so literals with embedded zeros go through units() instead.
QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Every unit of the literal, NUL included.
QString units(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

TEST(TextAssembler, CleansLayoutMarks)
{
    // "coop" is known so that the double break has a first pair to join.
    const test::FakeWordChecker knowsInformation{"information", "coop"};
    const test::FakeWordChecker knowsNothing{};
    struct Case {
        const char* name;
        QString input;
        const WordChecker* checker;
        QString expected;
    };
    // Two UTF-16 units, so the unit before the hyphen is a surrogate and not a letter.
    const QString pi = u(u"\U0001D70B"); // a letter outside the BMP
    // A known word loses the hyphen and the break; an unknown one loses just the break. Without a
    // letter directly on both sides nothing is joined and the break becomes a blank, so "page-\n2"
    // gives "page- 2". In "co-\nop-\neration" the first join uses up "op", so the second hyphen
    // has no first part left and the result is "coop- eration".
    for (const Case& c : std::initializer_list<Case>{
             {"joined when the checker knows the word", u(u"in-\nformation"), &knowsInformation, u(u"information")},
             {"hyphen kept without a checker", u(u"in-\nformation"), nullptr, u(u"in-formation")},
             {"hyphen kept for an unknown word", u(u"in-\nformation"), &knowsNothing, u(u"in-formation")},
             {"blanks and CR LF around the break", u(u"in-  \r\n  formation"), &knowsInformation, u(u"information")},
             {"a lone CR is no line break", u(u"in-\rformation"), &knowsInformation, u(u"in- formation")},
             {"a hyphen on one line stays", u(u"well-known"), &knowsInformation, u(u"well-known")},
             {"second line starts with a digit", u(u"page-\n2"), &knowsInformation, u(u"page- 2")},
             {"first part ends outside the BMP", QStringLiteral("ab") + pi + u(u"-\ncd"), &knowsInformation,
              QStringLiteral("ab") + pi + u(u"- cd")},
             {"a double break joins only the first", u(u"co-\nop-\neration"), &knowsInformation, u(u"coop- eration")},
             {"a hyphen at the start", u(u"-\nabc"), &knowsInformation, u(u"- abc")},
             {"two hyphens", u(u"in--\nformation"), &knowsInformation, u(u"in-- formation")},
             {"a break at the end", u(u"in-\n"), &knowsInformation, u(u"in-")},
             {"joins in a row", u(u"in-\nformation, in-\nformation"), &knowsInformation,
              u(u"information, information")},
             {"soft hyphen removed first", u(u"in\u00ADformation"), nullptr, u(u"information")},
             {"soft hyphen before a broken word", u(u"in\u00ADfor-\nmation"), &knowsInformation, u(u"information")},
             {"every whitespace kind collapses", u(u"\t a\r\u00A0\u2028b\u3000\u0085c\u000B\u000C d \n"), nullptr,
              u(u"a b c d")},
             {"zero width space is not whitespace", u(u"a\u200Bb"), nullptr, u(u"a\u200Bb")},
             {"all blank", u(u" \t\n "), nullptr, QString()},
             {"only soft hyphens", u(u"\u00AD\u00AD"), nullptr, QString()},
             {"a lone surrogate is repaired", u(u"ab") + QChar(0xD800), nullptr, u(u"ab\uFFFD")},
             {"NUL dropped", units(u"a\0b\0\0 c\0"sv), nullptr, u(u"ab c")},
             {"C0 controls dropped", units(u"\u0001x\u0007y\u0008\u000Ez\u001B[0m\u001F"sv), nullptr, u(u"xyz[0m")},
             {"tab and line breaks stay whitespace", units(u"a\tb\nc\u000Bd\u000Ce\rf"sv), nullptr, u(u"a b c d e f")},
             {"DEL and C1 controls are not C0", u(u"a\u007Fb\u0080c"), nullptr, u(u"a\u007Fb\u0080c")},
             {"a control inside a broken word", units(u"in-\0\nformation"sv), &knowsInformation, u(u"information")},
             {"only controls", units(u"\0\u0001\u001F"sv), nullptr, QString()},
         }) {
        SCOPED_TRACE(c.name);
        // Tab, line feed, vertical tab, form feed and carriage return escape the control removal,
        // because they have to separate words. An escape character goes, but the "[0m" after it
        // stays.
        EXPECT_EQ(TextAssembler::clean(c.input, c.checker), c.expected);
    }
    EXPECT_EQ(TextAssembler::clean(std::nullopt), QString());
}

TEST(TextAssembler, AsksTheCheckerOnlyAtBrokenWords)
{
    const test::FakeWordChecker words{"information"};
    TextAssembler::clean(u(u"an in-\nformation well-known co-\nop"), &words);
    // The word is asked with its halves put together. "coop" is asked although unknown here, and
    // "well-known" is not, having no line break.
    EXPECT_EQ(words.asked, (QStringList{u(u"information"), u(u"coop")}));
}

TEST(TextAssembler, UnitHelpers)
{
    EXPECT_EQ(TextAssembler::collapseWhitespace(u(u"  a  b ")), u(u"a b"));
    EXPECT_EQ(TextAssembler::collapseWhitespace(QString()), QString());
    const QString padded = u(u" \u3000x y\t");
    EXPECT_EQ(TextAssembler::trimWhitespace(padded), u(u"x y"));
    EXPECT_TRUE(TextAssembler::trimWhitespace(u(u" \n ")).isEmpty());
    const QString tight = u(u"xy");
    // The pointers are equal only if trimming copied nothing; tight is const, so its data() cannot
    // detach.
    EXPECT_EQ(TextAssembler::trimWhitespace(tight).data(), tight.data()); // same storage
    // The unit form keeps a trailing high surrogate; the text form repairs it.
    const QString cut = u(u"a ") + QChar(0xD83D);
    EXPECT_EQ(TextAssembler::cleanUnits(cut), cut);
    EXPECT_EQ(TextAssembler::decodeUnits(cut), u(u"a \uFFFD"));
    // A complete pair is not touched by the repair.
    EXPECT_EQ(TextAssembler::decodeUnits(u(u"\U0001F600")), u(u"\U0001F600"));
}

TEST(TextAssembler, HasASCIILetter)
{
    struct Case {
        QString text;
        bool expected;
    };
    // Letters of other scripts do not count; one ASCII letter anywhere is enough.
    for (const Case& c : std::initializer_list<Case>{
             {u(u"123 .,!"), false},
             {u(u"\u4F60\u597D \u0416"), false},
             {QString(), false},
             {u(u"\u4F60 x"), true},
             {u(u"Z"), true},
         }) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TextAssembler::hasASCIILetter(c.text), c.expected);
    }
}

} // namespace
} // namespace vantrop
