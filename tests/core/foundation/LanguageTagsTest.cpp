/*
 * Checks that language tags in many spellings are reduced to the supported ones, and that a list
 * of preferred languages yields the first entry that can be reduced. It also checks how the choice
 * made in FirstLanguage is turned into the values to store, starting from a system language that
 * is already normalized.
 */
#include "core/foundation/LanguageTags.h"
#include "core/foundation/FirstLanguage.h"

#include <gtest/gtest.h>

using namespace vantrop;

TEST(LanguageTags, NormalizesToTheTenSupportedTags)
{
    struct Case {
        std::optional<QString> tag;
        std::optional<QString> expected;
    };
    const std::optional<QString> none;
    const QString blankAroundEnglish = QStringLiteral("\u3000 en\t");
    // Case, underscores, empty parts and surrounding blanks do not matter. For Chinese the script
    // decides before the region: zh-Hans-HK gives zh-CN and zh-Hant-CN gives zh-TW. Without a
    // script, TW, HK and MO lead to zh-TW. "in" is the older code for Indonesian. The longest tag
    // accepted here has 35 units.
    for (const Case& c : std::initializer_list<Case>{
             {QStringLiteral("en-US"), QStringLiteral("en")},
             {QStringLiteral("EN_us"), QStringLiteral("en")},
             {blankAroundEnglish, QStringLiteral("en")},
             {QStringLiteral("en--US"), QStringLiteral("en")},
             {QStringLiteral("zh"), QStringLiteral("zh-CN")},
             {QStringLiteral("zh-SG"), QStringLiteral("zh-CN")},
             {QStringLiteral("zh-Hans-CN"), QStringLiteral("zh-CN")},
             {QStringLiteral("zh-Hans-HK"), QStringLiteral("zh-CN")},
             {QStringLiteral("zh-Hant"), QStringLiteral("zh-TW")},
             {QStringLiteral("zh-TW"), QStringLiteral("zh-TW")},
             {QStringLiteral("zh_HK"), QStringLiteral("zh-TW")},
             {QStringLiteral("zh-MO"), QStringLiteral("zh-TW")},
             {QStringLiteral("zh-Hant-CN"), QStringLiteral("zh-TW")},
             {QStringLiteral("zh_Hant_HK"), QStringLiteral("zh-TW")},
             {QStringLiteral("pt"), QStringLiteral("pt-BR")},
             {QStringLiteral("pt-PT"), QStringLiteral("pt-BR")},
             {QStringLiteral("in-ID"), QStringLiteral("id")},
             {QStringLiteral("ja-JP"), QStringLiteral("ja")},
             {QStringLiteral("es-419"), QStringLiteral("es")},
             {QStringLiteral("ms-MY"), QStringLiteral("ms")},
             {QStringLiteral("ko-KR"), QStringLiteral("ko")},
             {QStringLiteral("vi-VN"), QStringLiteral("vi")},
             {QStringLiteral("fr"), none},
             {QStringLiteral("de-DE"), none},
             {QStringLiteral("nb"), none},
             {QStringLiteral("qps"), none},
             {QStringLiteral("-"), none},
             {QStringLiteral("   "), none},
             {QString(), none},
             {none, none},
             // 36 units, counted before trimming, are too many even with a supported first part.
             {QStringLiteral("en-") + QString(33, QLatin1Char('x')), none},
             {QStringLiteral("en-") + QString(32, QLatin1Char('x')), QStringLiteral("en")},
             {QStringLiteral(" en") + QString(33, QLatin1Char(' ')), none},
         }) {
        SCOPED_TRACE(c.tag.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(LanguageTags::normalize(c.tag), c.expected);
    }
    // Normalizing a supported tag must change nothing, so a stored tag can be normalized again
    // without harm.
    for (const QString& tag : LanguageTags::supported())
        EXPECT_EQ(LanguageTags::normalize(tag), tag);
}

TEST(LanguageTags, FirstSupportedTakesTheFirstEntryThatNormalises)
{
    EXPECT_EQ(LanguageTags::firstSupported({"fr-FR", "ja-JP", "en"}), QStringLiteral("ja"));
    // The plain form reports that nothing matched, while the other form turns that case, and an
    // empty list, into English.
    EXPECT_EQ(LanguageTags::firstSupported({"fr", "de"}), std::nullopt);
    EXPECT_EQ(LanguageTags::firstSupportedOrEnglish({"fr", "de"}), QStringLiteral("en"));
    EXPECT_EQ(LanguageTags::firstSupportedOrEnglish({}), QStringLiteral("en"));
}

TEST(FirstLanguage, StoresAutoWhileTheSystemLanguageIsKept)
{
    // Before anything is chosen, "auto" is stored for the app, but the explanation language is
    // already the concrete tag.
    FirstLanguage choice(QStringLiteral("ja"));
    EXPECT_EQ(choice.storedAppLanguage(), QStringLiteral("auto"));
    EXPECT_EQ(choice.explanationLanguage(), QStringLiteral("ja"));
    // The explanation language follows the app language until it is chosen itself.
    choice.app = QStringLiteral("en");
    EXPECT_EQ(choice.storedAppLanguage(), QStringLiteral("en"));
    EXPECT_EQ(choice.explanationLanguage(), QStringLiteral("en"));
    // From here on the explanation has its own value. The system language is left unchanged by
    // both choices.
    choice.explanation = QStringLiteral("ko");
    EXPECT_EQ(choice.explanationLanguage(), QStringLiteral("ko"));
    EXPECT_EQ(choice.system, QStringLiteral("ja"));
}
