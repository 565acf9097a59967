// The shared captions and tones of the ask cards where they are not one key per case: cards that share a caption,
// the explain option that reads as ask, the tones of the neutral families and the chip kinds' drawing.
#include "app/ask/AskCaptions.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

// Two lookups are checked per row: the caption from the card itself, the tone from the card's
// family().
TEST(AskCaptions, SharedCaptionsAndTones)
{
    struct Case {
        const char* name;
        AskCard card;
        QString captionKey;
        AskTone tone;
    };
    // The expected tone of the four neutral rows, written once so that they cannot drift apart.
    const AskTone neutral{QStringLiteral("textSecondary"), QStringLiteral("subtle")};
    // The list type is spelled out because a bare braced list of braced rows gives the compiler no
    // type to build. The list lives until the loop ends.
    for (const Case& c : std::initializer_list<Case>{
             {"how to say, any subject",
              AskCard::howToSay(QStringLiteral("x")),
              QStringLiteral("ask.kind.howToSay"),
              {QStringLiteral("saved"), QStringLiteral("savedSoft")}},
             {"a long choice", AskCard::choice(true), QStringLiteral("ask.kind.choice"), neutral},
             {"off topic reads as a choice", AskCard::offTopic(), QStringLiteral("ask.kind.choice"), neutral},
             {"needs context reads as a choice", AskCard::needsContext(), QStringLiteral("ask.kind.choice"), neutral},
             {"a translation is neutral", AskCard::translation(), QStringLiteral("ask.kind.translation"), neutral},
             {"an answer",
              AskCard::answer(),
              QStringLiteral("ask.kind.answer"),
              {QStringLiteral("accent"), QStringLiteral("accentSoft")}},
             {"grammar",
              AskCard::grammar(),
              QStringLiteral("ask.kind.grammar"),
              {QStringLiteral("warning"), QStringLiteral("warningSoft")}},
         }) {
        // Names the failing row in the output, since the expectations are the same two lines for
        // all of them.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AskCaptions::cardKey(c.card), c.captionKey);
        EXPECT_EQ(AskCaptions::tone(c.card.family()), c.tone);
    }
    // Explain borrows the caption of ask as a choice but keeps its own key as a switch, so the two
    // lookups cannot be merged.
    EXPECT_EQ(AskCaptions::choiceKey(AskSwitch::explain), AskCaptions::choiceKey(AskSwitch::ask));
    EXPECT_EQ(AskCaptions::switchKey(AskSwitch::explain), QStringLiteral("ask.switch.explain"));
}

TEST(AskCaptions, ADisabledDoneChipKeepsFullOpacityAndItsDashes)
{
    // Compared as a whole, so a change to any compared part of the done chip shows up here; the
    // next two checks look at single fields of other kinds.
    EXPECT_EQ(AskCaptions::chip(AskChipKind::done),
              (AskChipColours{QStringLiteral("saved"), QStringLiteral("saved"), true, 1.0}));
    // Exact comparison of doubles works here because both sides come from the same literal,
    // without arithmetic.
    EXPECT_EQ(AskCaptions::chip(AskChipKind::plain).disabledOpacity, 0.45);
    EXPECT_FALSE(AskCaptions::chip(AskChipKind::save).dashed);
    AskCaptionsObject captions;
    EXPECT_EQ(captions.chip(QStringLiteral("done")).value(QStringLiteral("dashed")).toBool(), true);
    // Through the object, kinds arrive as text. An unknown chip still gets a border to draw with,
    // whereas an unknown card below gives an empty result.
    EXPECT_EQ(captions.chip(QStringLiteral("unknown")).value(QStringLiteral("border")).toString(),
              QStringLiteral("borderStrong"));
    EXPECT_TRUE(captions.card(QStringLiteral("unknown")).isEmpty());
}

} // namespace
} // namespace vantrop
