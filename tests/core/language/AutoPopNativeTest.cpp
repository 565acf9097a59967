/*
 * Checks how the native language is chosen from a stored tag, the interface language and a list of
 * preferred languages, and how a tag is recognised as English. The first tag that is not English
 * wins, in that order. If all are English, the first preferred entry that names a language is
 * used, then the interface language, then "en".
 */
#include "core/language/AutoPopNative.h"

#include <gtest/gtest.h>

using vantrop::AutoPopNative;

TEST(AutoPopNative, EffectiveLanguage)
{
    struct Case {
        const char* stored;
        const char* interface;
        QStringList preferred;
        const char* expected;
    };
    // For "EN", "En-gb" and {"", "fr-CA", "es"}, the first two are English in any case, the blank
    // entry is skipped, and "fr-CA" wins before "es" is looked at.
    for (const Case& c : std::initializer_list<Case>{
             {"ja", "zh-CN", {"de-DE"}, "ja"},
             {"ja", "en", {}, "ja"},
             {"en", "zh-CN", {"de-DE"}, "zh-CN"},
             {"en-US", "en", {"en-GB", "de-DE"}, "de-DE"},
             {"", "en", {"en-US", "en-GB"}, "en-US"},
             {"en", "en", {}, "en"},
             {"", "", {}, "en"},
             {"EN", "En-gb", {"", "fr-CA", "es"}, "fr-CA"},
             // Entries without a language are skipped, never taken for the native language.
             {"en", "en", {"en", "-", "es"}, "es"},
             {"en", "en", {"", "en-GB"}, "en-GB"},
             {"en", "en", {"", "-", "-DE"}, "en"},
             {"", "", {"-"}, "en"},
             {"", "en-AU", {"", "-"}, "en-AU"},
             {"-", "zh-CN", {}, "-"},
         }) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.interface + " / " + c.preferred.join(',').toStdString());
        EXPECT_EQ(AutoPopNative::effectiveLanguage(QString::fromLatin1(c.stored), QString::fromLatin1(c.interface),
                                                   c.preferred),
                  QString::fromLatin1(c.expected));
    }
}

TEST(AutoPopNative, IsEnglishTag)
{
    struct Case {
        const char* tag;
        bool english;
    };
    // Only a hyphen separates pieces and empty pieces are passed over, so "-en-" is English while
    // "en_GB" is one unknown piece. Blanks are not trimmed. An empty tag counts as English, but
    // bare hyphens do not.
    for (const Case& c : std::initializer_list<Case>{{"", true},
                                                     {"en", true},
                                                     {"EN-us", true},
                                                     {"-en-", true},
                                                     {"en_GB", false},
                                                     {"eng", false},
                                                     {"-", false},
                                                     {"--", false},
                                                     {" en", false},
                                                     {"zh-CN", false}}) {
        EXPECT_EQ(AutoPopNative::isEnglishTag(QString::fromLatin1(c.tag)), c.english) << '"' << c.tag << '"';
    }
}
