/*
 * Checks the short record of an earlier answer: how its texts are trimmed and cut, how it becomes
 * JSON, how a result text is put together from lines, and how the last usable entry of a list is
 * found. Trimming and cutting happen on construction, so a built value already holds the shortened
 * texts.
 */
#include "core/language/AskPrevious.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

const QString emoji = QStringLiteral("\U0001F600");

TEST(AskPrevious, TrimsAndCutsEveryTextWithoutSplittingAPair)
{
    struct Case {
        const char* name;
        QString input;
        int limit;
        QString expected;
    };
    const QString text500 = QString(500, u't');
    // In the last row the emoji would take units 599 and 600. A cut at 600 would keep only its
    // first half, so the whole emoji goes and 599 letters remain.
    for (const Case& c : std::initializer_list<Case>{
             {"text trimmed", QStringLiteral("\n  how are you \t"), 500, QStringLiteral("how are you")},
             {"text of 500 after trimming kept whole", QStringLiteral("  ") + text500 + QStringLiteral("\n"), 500,
              text500},
             {"result of 700 cut to 600", QString(700, u'r'), 600, QString(600, u'r')},
             {"result cut before a split pair", QString(599, u'r') + emoji + QStringLiteral("rr"), 600,
              QString(599, u'r')},
         }) {
        SCOPED_TRACE(c.name);
        // The limit also picks the member under test: a row whose limit equals maxTextLength goes
        // in as the text, another as the result. This works only while the two limits differ.
        if (c.limit == AskPrevious::maxTextLength) {
            EXPECT_EQ(AskPrevious(c.input, RouteKind::ask, {}, std::nullopt).text, c.expected);
        } else {
            EXPECT_EQ(AskPrevious({}, RouteKind::ask, c.input, std::nullopt).result, c.expected);
        }
    }

    // A round trims its question too, and its answer has a smaller limit of 200 units.
    const AskPrevious::Round round(QStringLiteral(" why? "), QString(250, u'a'));
    EXPECT_EQ(round.question, QStringLiteral("why?"));
    EXPECT_EQ(round.answer, QString(200, u'a'));
}

TEST(AskPrevious, JSONFormKeepsMemberOrder)
{
    const AskPrevious bare(QStringLiteral("hello"), RouteKind::howToSay, QStringLiteral("你好"), std::nullopt);
    // The bytes are compared to fix the member order. An absent round is written as null rather
    // than left out.
    EXPECT_EQ(bare.toJSON().data(),
              QByteArray(R"({"text":"hello","kind":"how_to_say","result":"你好","lastRound":null})"));

    const AskPrevious withRound(QStringLiteral("hi"), RouteKind::needsContext, QStringLiteral("r"),
                                AskPrevious::Round(QStringLiteral("q"), QStringLiteral("a")));
    EXPECT_EQ(
        withRound.toJSON().data(),
        QByteArray(R"({"text":"hi","kind":"needs_context","result":"r","lastRound":{"question":"q","answer":"a"}})"));
}

TEST(AskPrevious, ResultTextKeepsTwoFurtherLines)
{
    // Blank lines are skipped before counting, so "one" and "two" fill the two places and "three"
    // is dropped. With no leading text, the result starts at the first kept line.
    EXPECT_EQ(AskPrevious::resultText(QString(), {QStringLiteral("  "), QStringLiteral(" one "), QStringLiteral("two "),
                                                  QStringLiteral("three")}),
              QStringLiteral("one\ntwo"));
    EXPECT_EQ(AskPrevious::resultText(QStringLiteral("  best way \n"), {}), QStringLiteral("best way"));
    EXPECT_EQ(AskPrevious::resultText(QStringLiteral("first"), {QStringLiteral("second")}),
              QStringLiteral("first\nsecond"));
}

TEST(AskPrevious, LastUsableSkipsUnusableAndUndescribableEntries)
{
    struct Entry {
        int id;
        std::optional<AskFamily> family;
        bool usable;
    };
    QList<int> asked;
    const auto familyOf = [](const Entry& e) { return e.family; };
    // Notes each id it is asked about, so that both the order of the search and the entries it
    // passes over can be checked.
    const auto usable = [&asked](const Entry& e) {
        asked.append(e.id);
        return e.usable;
    };
    const QList<Entry> entries{
        {1, AskFamily::answer, true},
        {2, AskFamily::translation, false},
        {3, AskFamily::choice, true},
        {4, std::nullopt, true},
    };
    // The search runs from the end. Entry 4 has no family and 3 is a choice card, so both are
    // skipped before the predicate; 2 is asked and declined, and 1 is accepted.
    const std::optional<Entry> found = AskPrevious::lastUsable(entries, familyOf, usable);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, 1);
    EXPECT_EQ(asked, (QList<int>{2, 1})); // never asked about the choice card or
                                          // the entry without a card

    EXPECT_FALSE(AskPrevious::lastUsable(QList<Entry>{}, familyOf, usable));
}

} // namespace
} // namespace vantrop
