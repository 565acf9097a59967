/*
 * Two tables check how a text is given a language code and how a code becomes a label. The guess
 * goes by the writing system and uses the native language only for Latin text, while the label
 * prefers a given code and guesses from the text when that code is missing or undetermined.
 */
#include "core/language/InputLanguage.h"

#include "core/foundation/L.h"

#include <gtest/gtest.h>

#include <optional>

using vantrop::InputLanguage;
namespace L = vantrop::L;

namespace {

// A null pointer becomes an absent tag, so a table row can write nullptr for it. An empty string
// would still be a present tag.
std::optional<QString> tag(const char* value)
{
    return value ? std::optional<QString>(QString::fromLatin1(value)) : std::nullopt;
}

} // namespace

TEST(InputLanguage, GuessesFromTheScriptThenTheNativeLanguage)
{
    struct Case {
        const char* name;
        const char* text;
        const char* native;
        const char* expected;
    };
    // Kana outweighs both the kanji beside it and a Chinese native language, while ideographs
    // alone give zh even for a Japanese one.
    for (const Case& c : std::initializer_list<Case>{
             {"kana with kanji", "今日はいい天気ですね", "zh-CN", "ja"},
             {"kana alone", "カタカナ", nullptr, "ja"},
             {"Hangul", "안녕하세요 여러분", nullptr, "ko"},
             {"ideographs alone", "我今天很忙", "ja", "zh"},
             {"Cyrillic", "Привет, как дела?", nullptr, "ru"},
             {"Latin text in the native language", "Mañana voy a la playa con mis amigos y mi familia", "es-ES", "es"},
             {"English for a Chinese native language", "I am going to the beach tomorrow", "zh-CN", "und"},
             {"Latin text without a native language", "Mañana voy a la playa con mis amigos", nullptr, "und"},
             {"empty", "", "es", "und"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InputLanguage::guess(QString::fromUtf8(c.text), tag(c.native)), QString::fromLatin1(c.expected));
    }
}

TEST(InputLanguage, LabelNamesTheCodeOrFallsBack)
{
    struct Case {
        const char* name;
        const char* code;
        const char* text;
        const char* key;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a code is cut to two letters", "ZH-Hans", "", "lang.input.zh"},
             {"no code guesses from the text", nullptr, "カタカナ", "lang.input.ja"},
             {"undetermined guesses from the text", "und", "안녕하세요", "lang.input.ko"},
             {"a code without a text of its own", "xx", "", "lang.input.other"},
             {"nothing to guess from", nullptr, "hello there", "lang.input.other"},
         }) {
        SCOPED_TRACE(c.name);
        // No native language is passed, so the Latin text hello there stays undetermined and ends
        // at the fallback key.
        EXPECT_EQ(InputLanguage::label(tag(c.code), QString::fromUtf8(c.text), std::nullopt),
                  L::text(QString::fromLatin1(c.key)));
    }
}
