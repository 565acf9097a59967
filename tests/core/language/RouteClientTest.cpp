/*
 * A question is sent to the routing endpoint through a signed-in fake API, and the decision
 * decoded from the reply is checked. Replies are queued before the call that consumes them, then
 * the recorded body or the returned decision is compared. The subject is kept only for the
 * how-to-say kind, and the follows flag counts only when a previous answer was sent along. An
 * unknown kind gives the default decision, whereas a member of the wrong type, a transport failure
 * or a cleared session ends in an exception.
 */
#include "core/language/RouteClient.h"

#include "support/AsyncTestHelpers.h"
#include "support/SignedInApi.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeTransport;

class RouteClientTest : public ::testing::Test {
protected:
    QList<QByteArray> bodies() const { return server.bodies(QStringLiteral("/ai/route")); }

    // Queues one successful reply and then asks with a fixed text and action id, so callers vary
    // just the reply and the previous answer.
    RouteDecision route(const JSONValue& data, std::optional<AskPrevious> previous = std::nullopt)
    {
        server.transport->enqueue(FakeTransport::ok(data));
        return waitFor(
            router.route(QStringLiteral("how do I say this"), std::move(previous), QStringLiteral("route-0001")));
    }

    // The server has to be declared first, since the router is initialised from its api member.
    test::SignedInApi server;
    RouteClient router{server.api};
};

TEST_F(RouteClientTest, SendsTheTrimmedCutQuestionAndThePreviousAnswer)
{
    const QString emoji = QStringLiteral("\U0001F600");
    struct Case {
        const char* name;
        QString text;
        QByteArray sentText;
    };
    // In the last row the emoji takes units 500 and 501. Cutting at 500 would leave half a pair,
    // so 499 letters are sent and the two that follow the emoji are lost as well.
    for (const Case& c : std::initializer_list<Case>{
             {"trimmed", QStringLiteral("\n\n how are you? \n"), "how are you?"},
             {"600 units cut to 500", QString(600, u'q'), QByteArray(500, 'q')},
             {"a pair at unit 500 is not split", QString(499, u'q') + emoji + QStringLiteral("qq"),
              QByteArray(499, 'q')},
         }) {
        SCOPED_TRACE(c.name);
        server.transport->enqueue(FakeTransport::ok(JSONObject{}));
        waitFor(router.route(c.text, std::nullopt, QStringLiteral("route-0001")));
        // An absent previous answer is written as an explicit null, not left out.
        EXPECT_EQ(bodies().last(), R"({"text":")" + c.sentText + R"(","previous":null})");
    }

    const AskPrevious previous(QStringLiteral("谢谢"), RouteKind::translate, QStringLiteral("thanks"),
                               AskPrevious::Round(QStringLiteral("why?"), QStringLiteral("because")));
    route(JSONObject{}, previous);
    EXPECT_EQ(bodies().last(), QByteArray(R"({"text":"how do I say this","previous":{"text":"谢谢","kind":"translate",)"
                                          R"("result":"thanks","lastRound":{"question":"why?","answer":"because"}}})"));
    const FakeTransport::Recorded& request = server.transport->requests().last();
    EXPECT_EQ(request.path(), QStringLiteral("/api/v1/ai/route"));
    // The id given by the caller goes into the header unchanged.
    EXPECT_EQ(request.header("X-QZ-Action"), QByteArray("route-0001"));
}

TEST_F(RouteClientTest, VerdictOfEachReply)
{
    // The parameter type is spelled out because an auto parameter cannot be deduced from a braced
    // list.
    const auto data = [](std::initializer_list<JSONObject::Entry> members) { return JSONValue::object(members); };
    const QString kind = QStringLiteral("kind");
    const QString subject = QStringLiteral("subject");
    struct Case {
        const char* name;
        JSONValue data;
        RouteDecision expected;
    };
    // The kind is trimmed and matched without regard to case, but its underscores are required:
    // HOW_TO_SAY with blanks is accepted, howToSay and needs context are not. A subject is trimmed
    // and counts as absent when blank, while the locale keeps its blanks.
    for (const Case& c : std::initializer_list<Case>{
             {"empty", JSONObject{}, RouteDecision{RouteKind::unclear, std::nullopt, std::nullopt, false}},
             {"capitals and blanks",
              data({{kind, QStringLiteral(" HOW_TO_SAY\n")}, {subject, QStringLiteral(" thanks ")}}),
              RouteDecision{RouteKind::howToSay, QStringLiteral("thanks"), std::nullopt, false}},
             {"camel case is unknown", data({{kind, QStringLiteral("howToSay")}}), RouteDecision{}},
             {"needs context in capitals", data({{kind, QStringLiteral("NEEDS_CONTEXT")}}),
              RouteDecision{RouteKind::needsContext, std::nullopt, std::nullopt, false}},
             {"two words are unknown", data({{kind, QStringLiteral("needs context")}}), RouteDecision{}},
             {"off topic", data({{kind, QStringLiteral("off_topic")}}),
              RouteDecision{RouteKind::offTopic, std::nullopt, std::nullopt, false}},
             {"subject only for how to say",
              data({{kind, QStringLiteral("translate")}, {subject, QStringLiteral("x")}}),
              RouteDecision{RouteKind::translate, std::nullopt, std::nullopt, false}},
             {"blank subject", data({{kind, QStringLiteral("how_to_say")}, {subject, QStringLiteral("  ")}}),
              RouteDecision{RouteKind::howToSay, std::nullopt, std::nullopt, false}},
             {"locale as sent",
              data({{kind, QStringLiteral("ask")}, {QStringLiteral("locale"), QStringLiteral(" zh-CN ")}}),
              RouteDecision{RouteKind::ask, std::nullopt, QStringLiteral(" zh-CN "), false}},
             {"follows without previous", data({{kind, QStringLiteral("ask")}, {QStringLiteral("follows"), true}}),
              RouteDecision{RouteKind::ask, std::nullopt, std::nullopt, false}},
             {"null members are absent", data({{kind, nullptr}, {QStringLiteral("follows"), nullptr}}),
              RouteDecision{}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(route(c.data), c.expected);
    }

    const AskPrevious previous(QStringLiteral("hi"), RouteKind::ask, QStringLiteral("hello"), std::nullopt);
    // The same reply gave false in the table, where no previous answer was passed.
    EXPECT_TRUE(route(data({{kind, QStringLiteral("ask")}, {QStringLiteral("follows"), true}}), previous).follows);
    EXPECT_FALSE(route(data({{kind, QStringLiteral("ask")}, {QStringLiteral("follows"), false}}), previous).follows);
}

TEST_F(RouteClientTest, FailuresPassUnchanged)
{
    // The text "true" is no boolean and, below, the number 1 is no kind. Both are refused, unlike
    // null members, which are treated as absent.
    server.transport->enqueue(
        FakeTransport::ok(JSONValue::object({{QStringLiteral("follows"), QStringLiteral("true")}})));
    EXPECT_THROW(waitFor(router.route(QStringLiteral("q"), std::nullopt, {})), ApiError);
    server.transport->enqueue(FakeTransport::ok(JSONValue::object({{QStringLiteral("kind"), 1}})));
    EXPECT_THROW(waitFor(router.route(QStringLiteral("q"), std::nullopt, {})), ApiError);
    server.transport->enqueue(FakeTransport::failure());
    // The error is caught by hand because its code is checked as well as its type; reaching the
    // line after the call counts as a failure.
    try {
        waitFor(router.route(QStringLiteral("q"), std::nullopt, {}));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("NETWORK"));
    }
    server.sessions->clear();
    EXPECT_THROW(waitFor(router.route(QStringLiteral("q"), std::nullopt, {})), NeedLoginError);
    // The three calls made before the session was cleared account for all three requests, so the
    // last call failed without reaching the transport.
    EXPECT_EQ(server.transport->requests().size(), 3);
}

} // namespace
} // namespace vantrop
