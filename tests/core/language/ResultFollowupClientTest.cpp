/*
 * Follow-up questions about an earlier result go through a signed-in fake API, and both the sent
 * body and the decoded reply are checked. A reply is queued on the fake transport before each call
 * to ask, and the body is read back from the recorded requests. The client trims the new question,
 * limits the number of earlier turns, joins each answer with its English lines and cuts long
 * texts. Missing reply members take defaults, while members of the wrong type raise ApiError.
 */
#include "core/language/ResultFollowupClient.h"

#include "support/AsyncTestHelpers.h"
#include "support/JSONMember.h"
#include "support/SignedInApi.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeTransport;

// This code point takes two UTF-16 units in a QString, so a cut by units could fall between them.
const QString emoji = QStringLiteral("\U0001F600");

using test::member;

// The text member of an object value, or the empty text.
QString text(const JSONValue& value, const char* name)
{
    return member(value, name).stringValue().value_or(QString());
}

FollowupTurn turn(QString question, QString answer, QStringList english = {})
{
    return FollowupTurn{std::move(question), std::move(answer), std::move(english), false, false};
}

class ResultFollowupClientTest : public ::testing::Test {
protected:
    // Asks once and answers the body that was sent.
    JSONValue sentBody(const FollowupContext& context, const QList<FollowupTurn>& thread, const QString& question)
    {
        // An empty object is a valid reply, so the wait ends normally and the last recorded
        // request is the one just sent.
        server.transport->enqueue(FakeTransport::ok(JSONObject{}));
        waitFor(client.ask(context, thread, question));
        return server.transport->requests().last().json();
    }

    // The server is declared before the client because members are initialised in that order and
    // the client is built from server.api.
    test::SignedInApi server;
    ResultFollowupClient client{server.api};
    const FollowupContext translation{FollowupKinds::translate, QStringLiteral("谢谢"), QStringLiteral("Thanks"),
                                      QStringLiteral("general")};
};

TEST_F(ResultFollowupClientTest, SendsTheContextThreadAndQuestionInOrder)
{
    server.transport->enqueue(FakeTransport::ok(JSONObject{}));
    waitFor(client.ask(translation,
                       {turn(QStringLiteral(" why? "), QStringLiteral("Because"),
                             {QStringLiteral("Thank you"), QString(), QStringLiteral("Cheers")})},
                       QStringLiteral("\n more polite? \n")));
    const FakeTransport::Recorded& request = server.transport->requests().last();
    EXPECT_EQ(request.path(), QStringLiteral("/api/v1/ai/result-followup"));
    // The comparison is by bytes, so the order of the members counts too. The earlier question
    // keeps its blanks while the new one is trimmed, and the empty English line leaves no blank
    // line in the joined answer.
    EXPECT_EQ(request.body, QByteArray(R"({"kind":"translate","source":"谢谢","result":"Thanks","scene":"general",)"
                                       R"("thread":[{"question":" why? ","answer":"Because\nThank you\nCheers"}],)"
                                       R"("question":"more polite?","suggestNext":true})"));
    const QByteArray action = request.header("X-QZ-Action").value_or(QByteArray());
    EXPECT_EQ(action.size(), 36); // no caller id: a fresh one
    EXPECT_EQ(action, action.toLower());

    // An empty thread is still sent, as an empty array.
    EXPECT_EQ(member(sentBody(translation, {}, QStringLiteral("q")), "thread"), JSONValue(JSONArray{}));
}

TEST_F(ResultFollowupClientTest, SendsTheLastNineTurns)
{
    QList<FollowupTurn> thread;
    for (int i = 1; i <= 12; ++i)
        thread.append(turn(QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i)));
    for (const qsizetype length : {12, 9, 1}) {
        SCOPED_TRACE(length);
        const JSONValue sent = sentBody(translation, thread.first(length), QStringLiteral("next"));
        const JSONArray turns = member(sent, "thread").arrayValue().value_or(JSONArray{});
        // The new question takes up one of the rounds, which leaves nine for the thread. Of 12
        // turns, numbers 4 to 12 are sent, since 12 - 9 + 1 is 4; a thread of 9 or 1 is sent
        // whole, starting at q1.
        const qsizetype expected = std::min<qsizetype>(length, ResultFollowupClient::maxRounds - 1);
        ASSERT_EQ(qsizetype(turns.size()), expected);
        EXPECT_EQ(text(turns.front(), "question"), QStringLiteral("q%1").arg(length - expected + 1));
        EXPECT_EQ(text(turns.back(), "answer"), QStringLiteral("a%1").arg(length));
    }
}

TEST_F(ResultFollowupClientTest, CutsEveryTextWithoutSplittingAPair)
{
    const FollowupContext longContext{FollowupKinds::grammar, QStringLiteral(" ") + QString(5999, u's'),
                                      QString(5000, u'r'), QStringLiteral("email")};
    const JSONValue sent =
        sentBody(longContext,
                 {turn(QString(499, u'q') + emoji, QString(7999, u'a') + emoji + QString(1000, u'a')),
                  turn(QStringLiteral("q"), QString(9000, u'b'))},
                 QStringLiteral("  ") + QString(600, u'n'));
    // The leading space counts towards the limit of 5000, leaving room for 4999 letters, so the
    // source is cut without being trimmed. The new question loses its two blanks first and is then
    // cut to 500.
    EXPECT_EQ(text(sent, "source"), QStringLiteral(" ") + QString(4999, u's'));
    EXPECT_EQ(text(sent, "result"), QString(5000, u'r'));
    EXPECT_EQ(text(sent, "scene"), QStringLiteral("email"));
    EXPECT_EQ(text(sent, "question"), QString(500, u'n'));
    const JSONValue turns = member(sent, "thread");
    // The test stops here if the second turn is missing, because the lines below dereference both
    // elements.
    ASSERT_TRUE(turns.element(1));
    // The emoji occupies units 500 and 501, so a cut at 500 would keep half of it. The whole pair
    // is dropped instead, leaving 499 letters; the answer likewise ends at 7999 rather than 8000.
    EXPECT_EQ(text(*turns.element(0), "question"), QString(499, u'q'));
    EXPECT_EQ(text(*turns.element(0), "answer"), QString(7999, u'a'));
    EXPECT_EQ(text(*turns.element(1), "answer"), QString(8000, u'b'));
}

TEST_F(ResultFollowupClientTest, ReadsTheReplyWithDefaults)
{
    server.transport->enqueue(FakeTransport::ok(JSONObject{}));
    EXPECT_EQ(waitFor(client.ask(translation, {}, QStringLiteral("q"))), FollowupReply{});

    server.transport->enqueue(FakeTransport::ok(JSONValue::object({
        {QStringLiteral("offTopic"), false},
        {QStringLiteral("answer"), QStringLiteral(" More polite: ")},
        {QStringLiteral("english"), JSONArray{QStringLiteral("Thank you very much.")}},
        {QStringLiteral("rewrite"), true},
        {QStringLiteral("roundsUsed"), 3},
        {QStringLiteral("roundsMax"), 10},
        {QStringLiteral("nextQuestion"), QStringLiteral("  And less formal?\n")},
    })));
    // The answer keeps its outer blanks, while the next question is trimmed.
    EXPECT_EQ(waitFor(client.ask(translation, {}, QStringLiteral("q"))),
              (FollowupReply{false,
                             QStringLiteral(" More polite: "),
                             {QStringLiteral("Thank you very much.")},
                             true,
                             3,
                             10,
                             QStringLiteral("And less formal?")}));

    // A single text in place of a list and a fraction in place of a whole number are refused, not
    // converted.
    for (const JSONValue& data : {JSONValue::object({{QStringLiteral("english"), QStringLiteral("one line")}}),
                                  JSONValue::object({{QStringLiteral("roundsUsed"), 1.5}})}) {
        SCOPED_TRACE(data.text().toStdString());
        server.transport->enqueue(FakeTransport::ok(data));
        EXPECT_THROW(waitFor(client.ask(translation, {}, QStringLiteral("q"))), ApiError);
    }
}

TEST(FollowupTurn, AnswerTextDropsEmptyLinesWithoutTrimming)
{
    EXPECT_EQ(
        turn({}, QStringLiteral("Because"), {QStringLiteral(" one "), QString(), QStringLiteral("two")}).answerText(),
        QStringLiteral("Because\n one \ntwo"));
    // With an empty answer, the first English line is not preceded by a line break.
    EXPECT_EQ(turn({}, QString(), {QStringLiteral("only")}).answerText(), QStringLiteral("only"));
    EXPECT_EQ(turn({}, QString(), {}).answerText(), QString());
}

} // namespace
} // namespace vantrop
