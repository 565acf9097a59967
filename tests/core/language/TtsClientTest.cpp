/*
 * Checks speech synthesis as a chain of two requests: a POST of text and voice returns a hash, and
 * a GET for a path built from that hash returns the audio bytes. The hash is validated between the
 * two, so an unusable one ends the chain with an error before any audio is requested. Replies are
 * queued in the order the client will ask for them, and the recorded requests show how far the
 * chain got.
 */
#include "core/language/TtsClient.h"

#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/SignedInApi.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeTransport;

class TtsClientTest : public ::testing::Test {
protected:
    test::SignedInApi server;
    // Declared after the server because it is constructed from the server's api.
    TtsClient client{server.api};
};

TEST_F(TtsClientTest, SynthesisesThenFetchesTheAudio)
{
    // The length is given because the data holds a zero byte at index 4, where a plain C string
    // would end. The 15 bytes leave out the literal's own terminator.
    const QByteArray audio("ID3\x04\x00 mp3 bytes", 15);
    // Each reply is tied to its path here, so the test also fails if the client asks for another
    // address.
    server.transport->enqueue(QStringLiteral("/api/v1/tts/synthesize"),
                              FakeTransport::ok(JSONValue::object({{QStringLiteral("hash"), QStringLiteral("Ab_9-z")},
                                                                   {QStringLiteral("cached"), true}})));
    server.transport->enqueue(QStringLiteral("/api/v1/tts/audio/Ab_9-z"), FakeTransport::reply(200, audio));

    EXPECT_EQ(waitFor(client.synthesize(QStringLiteral(" Hello\n"), QStringLiteral("female-gb"))), audio);
    const QList<FakeTransport::Recorded>& requests = server.transport->requests();
    // Stops the test before requests[1] is read from a list that is too short.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, HTTPMethod::post);
    EXPECT_EQ(requests[0].body, QByteArray(R"({"text":" Hello\n","voice":"female-gb"})"));
    EXPECT_EQ(requests[1].method, HTTPMethod::get);
    // The full address shows that the hash is appended without being escaped or changed.
    EXPECT_EQ(requests[1].url.toString(), QStringLiteral("https://api.test/api/v1/tts/audio/Ab_9-z"));
    EXPECT_EQ(requests[1].header("Authorization"), QByteArray("Bearer access-1"));
    // A GET carries no body at all, which is distinct from an empty one.
    EXPECT_EQ(requests[1].body, std::nullopt);
}

TEST_F(TtsClientTest, AHashThatCouldLeaveItsPathIsAnUndecodableReply)
{
    // The longest length still accepted; the "too long" case adds one unit, so both sides of the
    // limit are tested.
    const QString longest(TtsClient::maxHashLength, u'h');
    struct Case {
        const char* name;
        JSONValue data;
    };
    // The hash becomes part of a URL path. Appended to /api/v1/tts/audio/, "../../me" would
    // resolve to /api/v1/me, and "?" or "#" would end the path early. Such values are refused
    // rather than escaped.
    for (const Case& c : std::initializer_list<Case>{
             {"missing", JSONObject{}},
             {"null", JSONValue::object({{QStringLiteral("hash"), nullptr}})},
             {"not a string", JSONValue::object({{QStringLiteral("hash"), 42}})},
             {"empty", JSONValue::object({{QStringLiteral("hash"), QString()}})},
             {"parent segment", JSONValue::object({{QStringLiteral("hash"), QStringLiteral("../../me")}})},
             {"inner parent segment", JSONValue::object({{QStringLiteral("hash"), QStringLiteral("a/../me")}})},
             {"dot segment", JSONValue::object({{QStringLiteral("hash"), QStringLiteral("./a")}})},
             {"query", JSONValue::object({{QStringLiteral("hash"), QStringLiteral("a?b=1")}})},
             {"fragment", JSONValue::object({{QStringLiteral("hash"), QStringLiteral("a#b")}})},
             {"percent", JSONValue::object({{QStringLiteral("hash"), QStringLiteral("a%2Fb")}})},
             {"backslash", JSONValue::object({{QStringLiteral("hash"), QStringLiteral("a\\..\\b")}})},
             {"blank", JSONValue::object({{QStringLiteral("hash"), QStringLiteral("a b")}})},
             {"line break", JSONValue::object({{QStringLiteral("hash"), QStringLiteral("a\nb")}})},
             {"control", JSONValue::object({{QStringLiteral("hash"), QStringLiteral("a\u0085b")}})},
             {"too long", JSONValue::object({{QStringLiteral("hash"), longest + u'h'}})},
         }) {
        SCOPED_TRACE(c.name);
        // Only the first request gets a reply. The loop after these cases makes sure that no
        // second one was sent.
        server.transport->enqueue(FakeTransport::ok(c.data));
        try {
            waitFor(client.synthesize(QStringLiteral("hi"), QStringLiteral("female-us-ava")));
            ADD_FAILURE() << "no error";
        } catch (const ApiError& error) {
            // Reported like any reply that cannot be decoded: the HTTP status was 200, there is no
            // server code, and the message is the generic one.
            EXPECT_EQ(error.status(), 200);
            EXPECT_EQ(error.code(), std::nullopt);
            EXPECT_EQ(error.message(), L::text(QStringLiteral("error.unknown")));
        }
    }
    for (const FakeTransport::Recorded& request : server.transport->requests())
        EXPECT_EQ(request.path(), QStringLiteral("/api/v1/tts/synthesize")); // no audio was fetched

    // A folder, an extension, base64 padding and dots inside a name reach the server as they came.
    struct Usable {
        QString hash;
        QString path;
    };
    // Slashes are allowed between segments, and dots count only when they make up a whole segment:
    // "a..b" passes where "a/../me" does not.
    for (const Usable& usable : std::initializer_list<Usable>{
             {longest, QStringLiteral("/api/v1/tts/audio/") + longest},
             {QStringLiteral("2024/05/a1b2"), QStringLiteral("/api/v1/tts/audio/2024/05/a1b2")},
             {QStringLiteral("a1b2.mp3"), QStringLiteral("/api/v1/tts/audio/a1b2.mp3")},
             {QStringLiteral("q+8/Zw=="), QStringLiteral("/api/v1/tts/audio/q+8/Zw==")},
             {QStringLiteral("a..b"), QStringLiteral("/api/v1/tts/audio/a..b")},
         }) {
        SCOPED_TRACE(usable.hash.toStdString());
        // These two replies name no path and are used in turn, so the hash must be queued before
        // the audio.
        server.transport->enqueue(FakeTransport::ok(JSONValue::object({{QStringLiteral("hash"), usable.hash}})));
        server.transport->enqueue(FakeTransport::reply(200, "a"));
        EXPECT_EQ(waitFor(client.synthesize(QStringLiteral("hi"), QStringLiteral("female-us-ava"))), QByteArray("a"));
        EXPECT_EQ(server.transport->requests().last().path(), usable.path);
    }
}

// A server error keeps its own status and code whichever step it comes from, unlike a bad hash,
// which has no code.
TEST_F(TtsClientTest, FailuresOfEitherRequestPassUnchanged)
{
    server.transport->enqueue(FakeTransport::error(400, QStringLiteral("TEXT_TOO_LONG")));
    try {
        waitFor(client.synthesize(QStringLiteral("hi"), QStringLiteral("system")));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), 400);
        EXPECT_EQ(error.code(), QStringLiteral("TEXT_TOO_LONG"));
    }
    // The failed first step ends the chain, so no audio request follows.
    EXPECT_EQ(server.transport->requests().size(), 1);

    // Here the first step succeeds, so the 404 below can only come from the audio request.
    server.transport->enqueue(FakeTransport::ok(JSONValue::object({{QStringLiteral("hash"), QStringLiteral("abc")}})));
    server.transport->enqueue(FakeTransport::error(404, QStringLiteral("NOT_FOUND")));
    try {
        waitFor(client.synthesize(QStringLiteral("hi"), QStringLiteral("female-us-hd")));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), 404);
        EXPECT_EQ(error.code(), QStringLiteral("NOT_FOUND"));
    }
}

} // namespace
} // namespace vantrop
