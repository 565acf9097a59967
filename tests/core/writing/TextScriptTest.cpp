/*
 * Runs textScriptMix over a table of texts and checks how it weighs Latin letters, those up to
 * U+024F, against letters beyond that boundary.
 */
#include "core/writing/TextScript.h"

#include <QString>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

TEST(TextScript, SortsLettersByTheLatinBoundary)
{
    // Five thousand Latin letters come before the single Han one, so a scan that judged only a
    // leading part would answer 0 instead of 1.
    const QString longLatin = QString(5000, u'a') + QStringLiteral("\u4E2D");
    struct Case {
        const char* name;
        QString text;
        // 0 means no letter past the boundary, even when there are no letters at all; 1 means both
        // kinds occur; 2 means only letters past it.
        int mix;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"empty", QString(), 0},
             {"English", QStringLiteral("I have an apple."), 0},
             {"no letters: digits, punctuation, an emoji", QStringLiteral("12, 3! \U0001F600 ?"), 0},
             {"café", QStringLiteral("caf\u00E9"), 0},
             {"U+024F is Latin", QStringLiteral("\u024F"), 0},
             {"U+0250 is not", QStringLiteral("\u0250"), 2},
             {"the IPA letter esh", QStringLiteral("\u0283"), 2},
             {"Han", QStringLiteral("\u4E2D\u6587\u5B57"), 2},
             {"Cyrillic", QStringLiteral("\u043F\u0440\u0438\u0432\u0435\u0442"), 2},
             {"a Han letter beyond the BMP", QStringLiteral("\U00020000"), 2},
             {"English ending in Han", QStringLiteral("I like it \u4E2D\u6587"), 1},
             {"a long Latin text whose last letter is not", longLatin, 1},
             {"a lone surrogate is no letter", QString(QChar(0xD800)) + QStringLiteral("ok"), 0},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textScriptMix(c.text), c.mix);
    }
}

} // namespace
} // namespace vantrop
