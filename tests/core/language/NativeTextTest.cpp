#include "core/language/NativeText.h"

#include "support/FakeLanguageRecognizer.h"

#include <gtest/gtest.h>

using vantrop::NativeText;
using vantrop::test::FakeLanguageRecognizer;

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(NativeText, MostlyNonLatin)
{
    struct Case {
        const char* text;
        bool expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", false},
             {"123 !?", false},
             {"😀👍", false},
             {"今日はいい天気ですね", true},
             {"这是 OK", false},    // 2 Latin of 4 letters: half exactly
             {"这是一个 OK", true}, // 2 Latin of 6
             {"ab 你", false},
             {"Привет, Ivan", true},
             {"Да, Ivan", false},
             {"Ива́н 42", true}, // the combining accent is no letter
         }) {
        EXPECT_EQ(NativeText::isMostlyNonLatin(text(c.text)), c.expected) << c.text;
    }
}

TEST(NativeText, LetterWordCount)
{
    struct Case {
        const char* text;
        int expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", 0},
             {"   \t\n", 0},
             {"hola", 1},
             {"  muchas   gracias  ", 2},
             {"12 34 -- !!", 0},
             {"hola 123 amigo", 2},
             {"a1 2b", 2},
             {"una\u00A0frase\u3000larga", 3},
             {"e\u0301 x", 2},      // a combining mark stays with its letter
             {"\u0301a b", 2},      // a lone mark at the start is its own character
             {"今日はいい天気", 1}, // no white space: one piece
         }) {
        EXPECT_EQ(NativeText::letterWordCount(text(c.text)), c.expected) << c.text;
    }
}

TEST(NativeText, LooksNative)
{
    using H = vantrop::platform::LanguageHypothesis;
    FakeLanguageRecognizer saysSpanish;
    saysSpanish.answer = {H{"es", 1.0}, H{"en", 0.0}};
    FakeLanguageRecognizer saysEnglish;
    saysEnglish.answer = {H{"en", 1.0}, H{"es", 0.0}};

    // Mostly non-Latin text needs no language and no recogniser.
    EXPECT_TRUE(NativeText::looksNative(text("日本語の文章です"), std::nullopt, saysEnglish));
    EXPECT_TRUE(NativeText::looksNative(text("我想说一个词 hi"), QStringLiteral("zh-CN"), saysEnglish));
    // A single Latin word is never native.
    EXPECT_FALSE(NativeText::looksNative(text("gracias"), QStringLiteral("es"), saysSpanish));
    EXPECT_FALSE(NativeText::looksNative(text("gracias!! 123"), QStringLiteral("es"), saysSpanish));
    // Two words follow the classifier.
    EXPECT_TRUE(NativeText::looksNative(text("muchas gracias"), QStringLiteral("es"), saysSpanish));
    EXPECT_FALSE(NativeText::looksNative(text("muchas gracias"), QStringLiteral("es"), saysEnglish));
    // Without a native language, Latin text is not native.
    EXPECT_FALSE(NativeText::looksNative(text("muchas gracias"), std::nullopt, saysSpanish));
    EXPECT_TRUE(saysSpanish.calls.size() == 1 && saysEnglish.calls.size() == 1);
    // Nothing to judge.
    EXPECT_FALSE(NativeText::looksNative(text(""), QStringLiteral("es"), saysSpanish));
    EXPECT_FALSE(NativeText::looksNative(text("😀 🎉"), QStringLiteral("es"), saysSpanish));
}

TEST(NativeText, LooksNativeWithTheRealRecognizer)
{
    EXPECT_TRUE(NativeText::looksNative(text("¿Cómo se dice esto en inglés?"), QStringLiteral("es")));
    EXPECT_FALSE(NativeText::looksNative(text("How do you say this in English?"), QStringLiteral("es")));
    EXPECT_FALSE(NativeText::looksNative(text("¿Cómo se dice, what time is it?"), QStringLiteral("es")));
    EXPECT_FALSE(NativeText::looksNative(text("hola"), QStringLiteral("es")));
}
