// Change-question threads: the default question by kind of change, the placeholder, what a send asks, Tab, the round
// limit, recorded turns and their focus, the unsaved messages, and the model's threads and generation.
#include "app/ask/ChangeAsk.h"

#include "core/foundation/L.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Readable test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vantrop {
namespace {

// Looks the key up through `L::text`, so the expected texts come from the string table and these
// tests do not break when a wording is changed there. The key is read as Latin-1, so it has to
// stay plain ASCII.
QString tr(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

// The default `roundsMax` of 50 equals the limit a new thread starts with, so recording such a
// reply leaves the limit as it was. With an empty `focus` the recorded answer falls back to the
// thread's own change number.
GrammarAskReply reply(const QString& answer, QList<int> focus = {}, qint64 roundsMax = 50)
{
    GrammarAskReply r;
    r.answer = answer;
    r.focus = std::move(focus);
    r.roundsMax = roundsMax;
    return r;
}

// The kind of change follows from which side is blank once white space is trimmed: blank before
// means added, blank after means removed, otherwise replaced.
TEST(ChangeAsk, DefaultQuestionAndPlaceholderByKindOfChange)
{
    struct Case {
        const char* name;
        QString before;
        QString after;
        QString question;
    };
    // The inputs carry stray white space on purpose. " the " must be named as "the", and an after
    // text of two spaces still counts as a removal, with "very" taken from the before text.
    for (const Case& c : std::initializer_list<Case>{
             {"words added", QString(), QStringLiteral(" the "),
              tr("ask.change.q.added", {{QStringLiteral("after"), QStringLiteral("the")}})},
             {"words removed", QStringLiteral("\nvery "), QStringLiteral("  "),
              tr("ask.change.q.removed", {{QStringLiteral("before"), QStringLiteral("very")}})},
             {"words replaced name only the new ones", QStringLiteral("has"), QStringLiteral("have"),
              tr("ask.change.q.changed", {{QStringLiteral("after"), QStringLiteral("have")}})},
         }) {
        SCOPED_TRACE(c.name);
        ChangeAsk ask(3, c.before, c.after);
        EXPECT_EQ(ask.defaultQuestion(), c.question);
        // A brace left in the question would mean that an argument name did not match the one in
        // the string table.
        EXPECT_FALSE(ask.defaultQuestion().contains(u'{'));
        EXPECT_EQ(ask.placeholder(), c.question + u' ' + tr("ask.change.tabHint"));
        // A pending question is enough to switch to the follow-up placeholder; no turn has been
        // recorded yet. The Tab hint goes with it, because Tab fills nothing while a question is
        // under way.
        ask.setPending(QStringLiteral("asking"));
        EXPECT_EQ(ask.placeholder(), tr("followup.placeholder"));
    }
    // A replacement's question does not name what was replaced.
    EXPECT_FALSE(ChangeAsk(0, QStringLiteral("xyzzy"), QStringLiteral("have"))
                     .defaultQuestion()
                     .contains(QStringLiteral("xyzzy")));
}

// One thread taken through its life in order: empty box, typed text, pending question, recorded
// turn, empty box again. The steps build on each other, so moving one changes what the later
// checks mean.
TEST(ChangeAsk, WhatASendAsksAndWhetherItMay)
{
    ChangeAsk ask(0, QStringLiteral("has"), QStringLiteral("have"));
    // The first question may go with an empty box: the default question.
    EXPECT_EQ(ask.question(), ask.defaultQuestion());
    EXPECT_TRUE(ask.canSend());
    ask.setInput(QStringLiteral("  why not had?\n"));
    EXPECT_EQ(ask.question(), QStringLiteral("why not had?"));
    // The box still holds text here, so the pending question alone is what blocks the send.
    ask.setPending(ask.question());
    EXPECT_FALSE(ask.canSend());
    // The pending question is cleared before the turn is recorded; otherwise the refusal below
    // could come from it instead of from the empty box.
    ask.setPending(std::nullopt);
    ask.record(QStringLiteral("why not had?"), reply(QStringLiteral("Because.")));
    ask.setInput(QString());
    // After the first turn an empty box cannot be sent.
    EXPECT_EQ(ask.question(), QString());
    EXPECT_FALSE(ask.canSend());
    ask.setInput(QStringLiteral("and?"));
    EXPECT_TRUE(ask.canSend());
    EXPECT_EQ(ask.placeholder(), tr("followup.placeholder"));
}

// The return value tells the key handler whether Tab was used up. False means that nothing was
// filled and the key keeps its usual effect.
TEST(ChangeAsk, TabFillsTheDefaultQuestionOnlyIntoAnEmptyThread)
{
    ChangeAsk ask(1, QString(), QStringLiteral("an"));
    // Counts both calls below: the successful fill announces one change and the refused one
    // announces none.
    QSignalSpy input(&ask, &ChangeAsk::inputChanged);
    EXPECT_TRUE(ask.fillDefaultQuestion());
    EXPECT_EQ(ask.input(), ask.defaultQuestion());
    EXPECT_FALSE(ask.fillDefaultQuestion()); // the box is no longer empty: the key goes on
    EXPECT_EQ(input.count(), 1);

    // An empty box is not enough: one recorded turn already rules the default question out, and
    // the input must stay empty.
    ChangeAsk answered(1, QString(), QStringLiteral("an"));
    answered.record(QStringLiteral("q"), reply(QStringLiteral("a")));
    EXPECT_FALSE(answered.fillDefaultQuestion());
    EXPECT_TRUE(answered.input().isEmpty());

    ChangeAsk pending(1, QString(), QStringLiteral("an"));
    pending.setPending(QStringLiteral("q"));
    EXPECT_FALSE(pending.fillDefaultQuestion());
}

TEST(ChangeAsk, RoundLimit)
{
    struct Case {
        const char* name;
        // Only a positive value replaces the limit; zero and negative values are ignored, so 50
        // stays in force.
        qint64 replyRoundsMax;
        int turns; // recorded before the check
        int limit;
        bool canSend;
    };
    // The limit is reached as soon as the turns equal it: 49 of 50 may still send, 50 of 50 may
    // not. In the third row the first reply sets the limit to 3 and the third turn reaches it.
    for (const Case& c : std::initializer_list<Case>{
             {"fifty turns at the initial limit", 50, 50, 50, false},
             {"forty-nine turns", 50, 49, 50, true},
             {"a reply lowers the limit to three", 3, 3, 3, false},
             {"a reply of zero leaves the limit", 0, 3, 50, true},
             {"a negative reply leaves the limit", -2, 3, 50, true},
         }) {
        SCOPED_TRACE(c.name);
        ChangeAsk ask(0, QStringLiteral("a"), QStringLiteral("b"));
        for (int i = 0; i < c.turns; ++i)
            ask.record(QStringLiteral("q"), reply(QStringLiteral("a"), {}, c.replyRoundsMax));
        // After the first turn an empty box cannot be sent either, so text is needed here for
        // `canSend()` to depend on the limit alone. That is also why `limitReached()` can be
        // checked as its exact opposite.
        ask.setInput(QStringLiteral("one more?"));
        EXPECT_EQ(ask.roundsMax(), c.limit);
        EXPECT_EQ(ask.canSend(), c.canSend);
        EXPECT_EQ(ask.limitReached(), !c.canSend);
    }
}

// A turn is a question and its answer. The question gets the thread's own change number as focus,
// and the answer does too unless the reply names its own.
TEST(ChangeAsk, RecordedTurnsAndTheirFocus)
{
    ChangeAsk ask(4, QStringLiteral("a"), QStringLiteral("b"));
    ask.record(QStringLiteral("first?"), reply(QStringLiteral("one")));
    ask.record(QStringLiteral("second?"), reply(QStringLiteral("two"), {2, 5}));
    ASSERT_EQ(ask.turns().size(), 2);
    const ChangeAsk::Turn& first = ask.turns().at(0);
    EXPECT_EQ(first.question.role, GrammarMessage::user);
    EXPECT_EQ(first.question.content, QStringLiteral("first?"));
    EXPECT_EQ(first.question.focus, QList<int>{5}); // change index 4 is change number 5
    EXPECT_EQ(first.answer.role, GrammarMessage::assistant);
    EXPECT_EQ(first.answer.focus, QList<int>{5});
    EXPECT_EQ(ask.turns().at(1).answer.focus, (QList<int>{2, 5})); // the reply's own focus stays two numbers
    // Question and answer need ids of their own, written in lower case and readable as a UUID.
    EXPECT_NE(first.question.id, first.answer.id);
    EXPECT_EQ(first.question.id, first.question.id.toLower());
    EXPECT_EQ(QUuid(first.question.id).isNull(), false);

    // Flattened in order; the unsaved ones are those after savedTurns.
    const QList<GrammarMessage> all = ask.messages();
    // Two turns of two messages each, so index 2 is the second turn's question.
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all.at(2).content, QStringLiteral("second?"));
    struct Case {
        int savedTurns;
        qsizetype unsaved;
    };
    // Each unsaved turn counts twice: with one of two turns saved, 2 × (2 − 1) = 2 messages are
    // left. A saved count of 3, more than there are turns, gives an empty list.
    for (const Case& c : std::initializer_list<Case>{{0, 4}, {1, 2}, {2, 0}, {3, 0}}) {
        SCOPED_TRACE(c.savedTurns);
        ask.notes()->setSavedTurns(c.savedTurns);
        const QList<GrammarMessage> unsaved = ask.unsavedMessages();
        EXPECT_EQ(unsaved.size(), c.unsaved);
        if (c.unsaved == 2) {
            EXPECT_EQ(unsaved.first().content, QStringLiteral("second?"));
        }
    }
}

// The id is written in upper case without braces, unlike the lower-case message ids, and the index
// goes in as given: 12, not the change number 13.
TEST(ChangeAsk, AnchorId)
{
    const QUuid id(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(ChangeAsk::anchorId(id, 12), QStringLiteral("ask.change.0F8FAD5B-D9CB-469F-A165-70867728950E.12"));
}

TEST(ChangeAskModel, ThreadsMessagesAndReset)
{
    ChangeAskModel model;
    WriteChange change;
    change.from = QStringLiteral(" has ");
    change.to = QStringLiteral("have");
    ChangeAsk* ask = model.ask(2, change);
    // The change passed for a known index is ignored: the empty one given here neither replaces
    // the thread nor alters its before text, which is still the trimmed "has".
    EXPECT_EQ(model.ask(2, WriteChange{}), ask); // stored under its index
    EXPECT_EQ(ask->before(), QStringLiteral("has"));
    EXPECT_EQ(model.find(2), ask);
    // `find` only looks up; unlike `ask` it creates no thread for an unknown index.
    EXPECT_EQ(model.find(0), nullptr);
    ChangeAsk* other = model.ask(0, change);
    ask->record(QStringLiteral("q2"), reply(QStringLiteral("a2")));
    other->record(QStringLiteral("q0"), reply(QStringLiteral("a0")));

    // By the given indices in their order; an index without a thread gives nothing.
    const QList<GrammarMessage> messages = model.messages({2, 7, 0});
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages.at(0).content, QStringLiteral("q2"));
    EXPECT_EQ(messages.at(3).content, QStringLiteral("a0"));

    // Gives `reset()` a record id to clear, so that the empty check below proves something.
    model.setRecordId(2, QStringLiteral("rec"));
    // Attached after the threads were made, so that it counts only what the resets announce.
    QSignalSpy asks(&model, &ChangeAskModel::asksChanged);
    QPointer<ChangeAsk> old(ask);
    model.reset();
    EXPECT_TRUE(model.asks().isEmpty());
    EXPECT_TRUE(model.recordIds().isEmpty());
    // The generation rises by one with each reset, even an empty one, so a caller can compare it
    // with a remembered value to notice a reset in between.
    EXPECT_EQ(model.generation(), 1);
    EXPECT_EQ(asks.count(), 1);
    // An empty model announces nothing, but the generation still moves.
    model.reset();
    EXPECT_EQ(asks.count(), 1);
    EXPECT_EQ(model.generation(), 2);
    // A new thread for the same index is a new one.
    EXPECT_NE(model.ask(2, change)->turnCount(), 1);
    (void)old;
}

} // namespace
} // namespace vantrop
