/*
 * Checks what the follow-up client sends and how it reads the reply. A fake transport hands out
 * queued replies and records the requests, so a test can look at either side of a call. The
 * fixture's helper queues a reply, makes the call with fixed texts and returns the parsed result.
 * A reply has to be queued before the call that consumes it, and each test gets its own server and
 * client.
 */
#include "core/language/AskFollowupClient.h"

#include "support/AsyncTestHelpers.h"
#include "support/JSONMember.h"
#include "support/SignedInApi.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeTransport;

const QString emoji = QStringLiteral("\U0001F600");

using test::member;

class AskFollowupClientTest : public ::testing::Test {
protected:
    // Fixes term, context and question, so that a test varies only the reply data and the earlier
    // turns.
    FollowupReply ask(const JSONValue& data, QList<FollowupTurn> thread = {})
    {
        server.transport->enqueue(FakeTransport::ok(data));
        return waitFor(client.followup(QStringLiteral("hold on"), QStringLiteral("Hold on a second."),
                                       std::move(thread), QStringLiteral("is it rude?")));
    }

    // Must stay ahead of the client: members are built in declaration order, and the client's
    // initialiser reads server.api.
    test::SignedInApi server;
    AskFollowupClient client{server.api};
};

TEST_F(AskFollowupClientTest, SendsEveryTurnAsUserAndAssistantMessages)
{
    ask(JSONObject{});
    // Comparing bytes rather than parsed JSON also checks the member order. An empty thread goes
    // out as an empty array and is not left out.
    EXPECT_EQ(server.transport->requests().last().body,
              QByteArray(R"({"term":"hold on","type":"sentence","context":"Hold on a second.","thread":[],)"
                         R"("question":"is it rude?","suggestNext":true})"));
    EXPECT_EQ(server.transport->requests().last().path(), QStringLiteral("/api/v1/ai/followup"));

    // The first turn's answer and its further line are joined with a newline into one assistant
    // message. The second turn has neither, yet still yields an assistant message with empty
    // content, so the two roles keep alternating. The spaces around the first question are sent as
    // they are.
    ask(JSONObject{},
        {FollowupTurn{QStringLiteral(" first? "), QStringLiteral("Yes"), {QStringLiteral("Hang on.")}, false, true},
         FollowupTurn{QStringLiteral("second?"), QString(), {}, true, false}});
    EXPECT_EQ(member(server.transport->requests().last().json(), "thread"),
              JSONValue(JSONArray{
                  JSONValue::object({{QStringLiteral("role"), QStringLiteral("user")},
                                     {QStringLiteral("content"), QStringLiteral(" first? ")}}),
                  JSONValue::object({{QStringLiteral("role"), QStringLiteral("assistant")},
                                     {QStringLiteral("content"), QStringLiteral("Yes\nHang on.")}}),
                  JSONValue::object({{QStringLiteral("role"), QStringLiteral("user")},
                                     {QStringLiteral("content"), QStringLiteral("second?")}}),
                  JSONValue::object(
                      {{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), QString()}}),
              }));
}

TEST_F(AskFollowupClientTest, TrimsAndCutsTermContextAndQuestion)
{
    struct Case {
        const char* name;
        QString term, context, question;
        QString sentTerm, sentContext, sentQuestion;
    };
    // The limits are 400 units for the term, 2000 for the context and 500 for the question. Term
    // and question are trimmed before the cut, so a space and 600 letters still give 500 letters,
    // while the context keeps its outer white space. Where an emoji would be split the cut ends
    // one unit earlier: 399 letters and an emoji make 401 units, of which 399 remain.
    for (const Case& c : std::initializer_list<Case>{
             {"term trimmed, context kept", QStringLiteral("  hold on \n"), QStringLiteral("\n Hold on. \n"),
              QStringLiteral(" q "), QStringLiteral("hold on"), QStringLiteral("\n Hold on. \n"), QStringLiteral("q")},
             {"long texts cut", QString(450, u't'), QString(2100, u'c'), QStringLiteral(" ") + QString(600, u'q'),
              QString(400, u't'), QString(2000, u'c'), QString(500, u'q')},
             {"pairs never split", QString(399, u't') + emoji, QString(1999, u'c') + emoji, QString(499, u'q') + emoji,
              QString(399, u't'), QString(1999, u'c'), QString(499, u'q')},
         }) {
        SCOPED_TRACE(c.name);
        server.transport->enqueue(FakeTransport::ok(JSONObject{}));
        waitFor(client.followup(c.term, c.context, {}, c.question));
        const JSONValue sent = server.transport->requests().last().json();
        EXPECT_EQ(member(sent, "term"), JSONValue(c.sentTerm));
        EXPECT_EQ(member(sent, "context"), JSONValue(c.sentContext));
        EXPECT_EQ(member(sent, "question"), JSONValue(c.sentQuestion));
    }
}

TEST_F(AskFollowupClientTest, ReadsTheReplyWithDefaults)
{
    // Missing members are no error: an empty object gives the same reply as a default-constructed
    // one.
    EXPECT_EQ(ask(JSONObject{}), FollowupReply{});
    EXPECT_EQ(ask(JSONValue::object({
                  {QStringLiteral("answer"), QStringLiteral("  Not at all. ")},
                  {QStringLiteral("roundsUsed"), 2},
                  {QStringLiteral("roundsMax"), 5},
                  {QStringLiteral("nextQuestion"), QStringLiteral(" What else? ")},
              })),
              (FollowupReply{false, QStringLiteral("Not at all."), {}, false, 2, 5, QStringLiteral("What else?")}));
    // With refused set, the answer is still kept and trimmed, but the suggested next question is
    // dropped.
    EXPECT_EQ(ask(JSONValue::object({
                  {QStringLiteral("answer"), QStringLiteral(" I can't say. ")},
                  {QStringLiteral("refused"), true},
                  {QStringLiteral("nextQuestion"), QStringLiteral("Try this?")},
              })),
              (FollowupReply{false, QStringLiteral("I can't say."), {}, false, 0, 0, QString()}));

    // A member of the wrong type is an error, unlike a missing one: a text in place of the boolean
    // throws.
    server.transport->enqueue(
        FakeTransport::ok(JSONValue::object({{QStringLiteral("refused"), QStringLiteral("yes")}})));
    EXPECT_THROW(waitFor(client.followup({}, {}, {}, {})), ApiError);
    server.transport->enqueue(FakeTransport::error(429, QStringLiteral("FOLLOWUP_LIMIT")));
    // Caught by hand because the code inside the error matters as well as its type. The failure in
    // the try block reports a call that did not throw.
    try {
        waitFor(client.followup({}, {}, {}, {}));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("FOLLOWUP_LIMIT"));
    }
}

} // namespace
} // namespace vantrop
