/*
 * Texts are sorted into native, mixed or English, or into no kind when they hold no letters.
 * Letters outside the Latin script settle the matter alone: native without Latin letters beside
 * them, mixed with them. A purely Latin text reaches the recogniser only if the native language is
 * a known Latin-script one, and the probability of English then picks the kind. A fake recogniser
 * records its calls and gives a preset answer, while the sample sentences run with the default
 * one.
 */
#include "core/language/TextKindClassifier.h"

#include "support/FakeLanguageRecognizer.h"
#include "support/LanguageSamples.h"

#include <gtest/gtest.h>

using vantrop::TextKind;
using vantrop::TextKindClassifier;
using vantrop::test::FakeLanguageRecognizer;

namespace {

// The recogniser is passed explicitly so that a test can supply a fake and inspect its calls
// afterwards.
std::optional<TextKind> classify(const char* text, const char* tag, const vantrop::platform::LanguageRecognizer& r)
{
    return TextKindClassifier::classify(QString::fromUtf8(text), QString::fromUtf8(tag), r);
}

const char* name(std::optional<TextKind> kind)
{
    return kind ? vantrop::rawLatin1(*kind).data() : "none";
}

} // namespace

TEST(TextKindClassifier, RealSentencesGetTheirKind)
{
    for (const vantrop::test::LanguageSample& s : vantrop::test::languageSamples()) {
        const std::optional<TextKind> kind =
            TextKindClassifier::classify(QString::fromUtf8(s.text), QString::fromLatin1(s.nativeTag));
        EXPECT_EQ(kind, s.expected) << s.nativeTag << ": " << s.text << " gave " << name(kind);
    }
}

TEST(TextKindClassifier, WritingSystemDecidesWithoutTheRecognizer)
{
    struct Case {
        const char* text;
        const char* tag;
        std::optional<TextKind> expected;
    };
    // One fake serves the whole table, so the check after the loop covers every row at once.
    FakeLanguageRecognizer fake;
    // The tag matters only for purely Latin text. With zh-CN or ja such text cannot be native, so
    // even a Spanish sentence is classed as English, and a tag that is empty, one letter long or
    // led by a hyphen has the same effect. Chinese text is native even under the tag en.
    for (const Case& c : std::initializer_list<Case>{
             {"", "es", std::nullopt},
             {"12:30, 4.5% -- (!)", "es", std::nullopt},
             {"😀🎉 👍", "es", std::nullopt},
             {"我今天很忙", "es", TextKind::native},
             {"𠀀𠀁 ok", "zh-CN", TextKind::mixed}, // letters beyond the Basic Multilingual Plane
             {"𠀀𠀁", "zh-CN", TextKind::native},
             {"我今天很忙", "en", TextKind::native},
             {"我明天有一个meeting", "zh-CN", TextKind::mixed},
             {"Это очень хорошо", "de", TextKind::native},
             {"Καλημέρα Maria", "el", TextKind::mixed},
             {"This sentence is written in plain English.", "zh-CN", TextKind::english},
             {"Esta frase está escrita en español.", "ja", TextKind::english},
             {"Esta frase está escrita en español.", "", TextKind::english},
             {"Esta frase está escrita en español.", "e", TextKind::english},
             // A Latin-script language the recogniser does not know is judged by the writing system alone.
             {"Aloha kakahiaka e nā hoa", "haw", TextKind::english},
             {"Esta frase está escrita en español.", "-es", TextKind::english},
         }) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.tag);
        EXPECT_EQ(classify(c.text, c.tag, fake), c.expected);
    }
    EXPECT_TRUE(fake.calls.isEmpty());
}

TEST(TextKindClassifier, AsksTheRecognizerForNativeAndEnglishOnly)
{
    struct Case {
        const char* tag;
        const char* constraint;
    };
    // The tag is cut to its language part, lower-cased and then mapped to the code used for the
    // question: ms-MY becomes ms and then id, and fil-PH becomes fil and then tl. The whole part
    // has to be compared, since fi and fil share their first two letters.
    for (const Case& c : std::initializer_list<Case>{{"es", "es"},
                                                     {"pt-BR", "pt"},
                                                     {"ES-mx", "es"},
                                                     {"ms", "id"},
                                                     {"ms-MY", "id"},
                                                     {"no", "nb"},
                                                     {"nn-NO", "nb"},
                                                     {"nb", "nb"},
                                                     {"tl", "tl"},
                                                     {"fil-PH", "tl"},
                                                     {"fil", "tl"},
                                                     {"fi-FI", "fi"}}) {
        SCOPED_TRACE(c.tag);
        // A new fake for each row keeps its list of calls down to the one under test.
        FakeLanguageRecognizer fake;
        classify("some text", c.tag, fake);
        ASSERT_EQ(fake.calls.size(), 1);
        EXPECT_EQ(fake.calls[0].text, "some text");
        // The native language comes first and English second, and the order is part of the
        // comparison.
        EXPECT_EQ(fake.calls[0].constraints, QStringList({QString::fromLatin1(c.constraint), "en"}));
        EXPECT_EQ(fake.calls[0].maximum, 2);
    }
}

TEST(TextKindClassifier, EnglishProbabilityBands)
{
    using H = vantrop::platform::LanguageHypothesis;
    struct Case {
        QList<H> answer;
        TextKind expected;
    };
    // English at 0.85 or above gives english, at 0.15 or below native, and the values between give
    // mixed. Both limits belong to the outer bands, so 0.849 and 0.151 are already mixed. A
    // missing English entry counts like a probability of zero, which makes an empty answer native.
    for (const Case& c : std::initializer_list<Case>{
             {{}, TextKind::native},
             {{{"es", 1.0}}, TextKind::native},
             {{{"en", 0.85}, {"es", 0.15}}, TextKind::english},
             {{{"es", 0.151}, {"en", 0.849}}, TextKind::mixed},
             {{{"es", 0.5}, {"en", 0.5}}, TextKind::mixed},
             {{{"es", 0.849}, {"en", 0.151}}, TextKind::mixed},
             {{{"es", 0.85}, {"en", 0.15}}, TextKind::native},
             {{{"en", 1.0}}, TextKind::english},
             {{{"es", 1.0}, {"en", 0.0}}, TextKind::native},
         }) {
        FakeLanguageRecognizer fake;
        fake.answer = c.answer;
        EXPECT_EQ(classify("una frase", "es", fake), c.expected) << c.answer.size();
    }
}

TEST(TextKindClassifier, LatinRanges)
{
    struct Case {
        char32_t scalar;
        bool latin;
    };
    // Values on both sides of each edge fix the ranges: 0x024F is in and 0x0250 is out, and 0x1E00
    // to 0x1EFF, 0x2C60 to 0x2C7F and 0xA720 to 0xA7FF are in. Full-width and mathematical letters
    // resemble Latin ones but are excluded.
    for (const Case& c : std::initializer_list<Case>{
             {U'a', true},    {U'Z', true},    {U'é', true},    {U'ß', true},     {U'ő', true},   {U'ǿ', true},
             {0x024F, true},  {0x0250, false}, {0x1DFF, false}, {0x1E00, true},   {U'ẞ', true},   {U'ỹ', true},
             {0x1EFF, true},  {0x1F00, false}, {0x2C5F, false}, {0x2C60, true},   {0x2C7F, true}, {0x2C80, false},
             {0xA71F, false}, {0xA720, true},  {0xA7FF, true},  {0xA800, false},  {U'α', false},  {U'Ж', false},
             {U'你', false},  {U'あ', false},  {0xFF21, false}, {0x1D400, false},
         }) {
        // The cast prints a number in hex, as in the table; C++20 no longer allows a char32_t to
        // be written to a narrow stream.
        EXPECT_EQ(TextKindClassifier::isLatin(c.scalar), c.latin) << std::hex << uint32_t(c.scalar);
    }
}

TEST(TextKindClassifier, LatinScriptLanguages)
{
    const QSet<QString>& codes = TextKindClassifier::latinScriptLanguages();
    // The size together with the 22 distinct codes below fixes the set exactly, so adding a
    // language fails here just as removing one does.
    EXPECT_EQ(codes.size(), 22);
    for (const char* code : {"es", "pt", "fr", "de", "it", "nl", "id", "ms", "vi", "tr", "pl",
                             "sv", "da", "nb", "no", "fi", "cs", "ro", "hu", "tl", "sw", "nn"})
        EXPECT_TRUE(codes.contains(QString::fromLatin1(code))) << code;
}
