/*
 * Checks which switches are offered for a card and its text, which card a switch opens, and which
 * switches a choice lists. The first two tests hand a card, a text and a language tag to offered,
 * and the table compares whole lists, so the order of the switches counts too. The last test
 * covers the fixed mappings, which need no text.
 */
#include "core/language/AskSwitch.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using enum AskSwitch;

const QString chinese = QStringLiteral("zh-CN");

TEST(AskSwitch, OfferedUnderEachCard)
{
    const QString english = QStringLiteral("Thanks for waiting!!"); // 20 units, two words or more
    const QString oneWord = QStringLiteral("Thanks");
    // 600 Chinese characters break two conditions at once: the text is already in the language
    // passed in, and it is over the 500 units that ask allows.
    const QString longNative = QString(600, QChar(0x4F60));
    struct Case {
        const char* name;
        AskCard card;
        QString text;
        QList<AskSwitch> expected;
    };
    // A card does not offer the switch that leads back to itself: translation lacks translate,
    // answer lacks ask, grammar lacks grammar. A single word also loses grammar.
    for (const Case& c : std::initializer_list<Case>{
             {"howToSay, English", AskCard::howToSay(english), english, {translate, grammar, ask, explain}},
             {"translation, English", AskCard::translation(), english, {grammar, ask, explain}},
             {"answer, English", AskCard::answer(), english, {translate, grammar, explain}},
             {"grammar, English", AskCard::grammar(), english, {translate, ask, explain}},
             {"choice", AskCard::choice(false), english, {}},
             {"offTopic", AskCard::offTopic(), english, {}},
             {"needsContext", AskCard::needsContext(), english, {}},
             {"howToSay, one word", AskCard::howToSay(oneWord), oneWord, {translate, ask, explain}},
             {"answer, one word", AskCard::answer(), oneWord, {translate, explain}},
             {"translation, long native text", AskCard::translation(), longNative, {}},
             {"howToSay, long native text", AskCard::howToSay(longNative), longNative, {explain}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AskSwitches::offered(c.card, c.text, chinese), c.expected);
    }
}

TEST(AskSwitch, AskIsOfferedUpTo500TrimmedUnits)
{
    // 503 units as typed, but 500 once the blanks and the newline are trimmed, so it just passes.
    const QString atLimit = QStringLiteral("  ") + QString(500, u'a') + QStringLiteral("\n");
    const QString overLimit = QString(501, u'a');
    EXPECT_TRUE(AskSwitches::offered(AskCard::translation(), atLimit, chinese).contains(ask));
    EXPECT_FALSE(AskSwitches::offered(AskCard::translation(), overLimit, chinese).contains(ask));
}

TEST(AskSwitch, CardsAndChoiceOptions)
{
    EXPECT_EQ(AskSwitches::card(translate), AskCard::translation());
    EXPECT_EQ(AskSwitches::card(grammar), AskCard::grammar());
    EXPECT_EQ(AskSwitches::card(ask), AskCard::answer());
    // explain has no card of its own, so callers must be ready for an empty result.
    EXPECT_EQ(AskSwitches::card(explain), std::nullopt);
    EXPECT_EQ(AskSwitches::options(true), (QList<AskSwitch>{translate, grammar}));
    EXPECT_EQ(AskSwitches::options(false), (QList<AskSwitch>{translate, grammar, ask}));
}

} // namespace
} // namespace vantrop
