#include "app/bubble/DirectionLabel.h"

#include "app/bubble/CaptureViewModel.h"
#include "core/foundation/L.h"

#include <gtest/gtest.h>

#include <optional>

namespace vantrop {
namespace {

class DirectionLabelTest : public ::testing::Test {
protected:
    void TearDown() override { CaptureViewModel::nativeLanguageProvider() = saved; }

    const CaptureViewModel::NativeLanguageProvider saved = CaptureViewModel::nativeLanguageProvider();
};

QString direction(const char* languageKey)
{
    return L::text(u"express.direction"_qs, {{u"from"_qs, L::text(QString::fromLatin1(languageKey))}});
}

TEST_F(DirectionLabelTest, NamesTheLanguageOfNativeInput)
{
    struct Case {
        const char* name;
        const char* text;
        bool nativeInput;
        const char* native;
        const char* languageKey; // null: no chip
    };
    for (const Case& c : std::initializer_list<Case>{
             {"kana", "明日の会議は午後三時からです。", true, nullptr, "lang.input.ja"},
             {"Cyrillic", "Встреча перенесена на четверг.", true, nullptr, "lang.input.ru"},
             {"a Latin-script native language", "La reunión de mañana se ha cambiado a las tres de la tarde.", true,
              "es-ES", "lang.input.es"},
             {"a language without a name of its own",
              "La réunion de demain a été déplacée à trois heures de l'après-midi.", true, "fr", "lang.input.other"},
             {"text that is not native input", "明日の会議は午後三時からです。", false, nullptr, nullptr},
             {"nothing but line breaks", "\r\n  \r\n", true, nullptr, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> native =
            c.native ? std::optional<QString>(QString::fromLatin1(c.native)) : std::nullopt;
        CaptureViewModel::nativeLanguageProvider() = [native] { return native; };
        const QString label = DirectionLabel::of(QString::fromUtf8(c.text), c.nativeInput);
        EXPECT_EQ(label, c.languageKey ? direction(c.languageKey) : QString());
    }
}

TEST_F(DirectionLabelTest, OnTheGrammarTabNamesTheCheckedLanguageOnceAResultIsThere)
{
    struct Case {
        const char* name;
        const char* text;
        bool hasResult;
        bool resultEnglish;
        const char* resultLanguage;
        const char* native;
        const char* languageKey; // null: no chip
    };
    for (const Case& c : std::initializer_list<Case>{
             {"English result", "i has a apple", true, true, "en", "ja", nullptr},
             {"the result's language, not the script's guess", "Встреча перенесена на четверг.", true, false, "es",
              nullptr, "lang.input.es"},
             {"a result language without a name", "Ein Satz auf Deutsch.", true, false, "de", nullptr,
              "lang.input.other"},
             {"before a result: native text", "明日の会議は午後三時からです。", false, false, "", "ja",
              "lang.input.ja"},
             {"before a result: English text", "I have an apple and I eat it every day.", false, false, "", "es",
              nullptr},
             {"nothing but line breaks", "\r\n  \r\n", true, false, "es", nullptr, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> native =
            c.native ? std::optional<QString>(QString::fromLatin1(c.native)) : std::nullopt;
        CaptureViewModel::nativeLanguageProvider() = [native] { return native; };
        const QString label = DirectionLabel::ofGrammar(QString::fromUtf8(c.text), c.hasResult, c.resultEnglish,
                                                        QString::fromLatin1(c.resultLanguage));
        EXPECT_EQ(label, c.languageKey ? direction(c.languageKey) : QString());
    }
}

} // namespace
} // namespace vantrop
