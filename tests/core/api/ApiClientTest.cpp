/*
 * Checks the API client from building a request to storing a renewed session, mostly against a
 * fake transport that hands out queued answers and records what was sent. A call takes its token
 * from the session store, goes through the transport and has its reply decoded; on a 401 the
 * client renews the session once, shared between waiting callers, and repeats the call. Answers
 * must be queued before the calls that use them. Held answers let a test change the session or
 * stop a caller while a request is under way. Two tests use a real loopback server and a keychain
 * store instead.
 */
#include "core/api/ApiClient.h"

#include "core/account/AccountInfo.h"
#include "core/account/CodeSent.h"
#include "core/api/InMemorySessionStore.h"
#include "core/api/KeychainSessionStore.h"
#include "core/api/QtHttpTransport.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeSecretStore.h"
#include "support/FakeTransport.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualClock.h"

#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vantrop::test::FakeTransport;
using vantrop::test::LogCapture;

namespace vantrop {
namespace {

// A record shaped like the write service's reply: decoded whole, its fields read by nobody here.
struct WriteData {
    QString text;
    JSONValue groups;
    bool operator==(const WriteData&) const = default;
};

// Lets ApiReply::decodeResponse read a WriteData. A required field of the wrong type fails the
// whole decode, as the row with a number for text shows further down.
void decodeFields(const JSONFieldReader& reader, WriteData& data)
{
    reader.required("text", data.text);
    reader.optional("groups", data.groups);
}

// Full paths as the transport sees them, used as keys for its queues and recordings. Calls on the
// client leave out the /api/v1 part.
const QString translate = QStringLiteral("/api/v1/translate");
const QString refresh = QStringLiteral("/api/v1/auth/refresh");
const QString logout = QStringLiteral("/api/v1/auth/logout");

// The user id is fixed, so all sessions made here belong to one account. Tests that swap the
// tokens during a call rely on this, because a rejected call is repeated for the same account and
// not for another.
Session session(const QString& access, const QString& refreshToken, const QString& email = QStringLiteral("a@b.c"))
{
    SessionUser user;
    user.id = QUuid(QStringLiteral("6f1c2b7e-3a4d-4e5f-8a9b-0c1d2e3f4a5b"));
    user.email = email;
    return Session{access, refreshToken, user};
}

// Without a user the reply has no user key at all, and the client then keeps the stored user. With
// one, the stored user is replaced.
FakeTransport::Answer renewed(const QString& access, const QString& refreshToken,
                              std::optional<JSONValue> user = std::nullopt)
{
    JSONObject data{{QStringLiteral("accessToken"), access}, {QStringLiteral("refreshToken"), refreshToken}};
    if (user)
        data.setValue(*user, QStringLiteral("user"));
    return FakeTransport::ok(data);
}

QString unknownText()
{
    return L::text(QStringLiteral("error.unknown"));
}

// Gives each test a client over a fake transport and an in-memory store, with a counter of session
// announcements. The store is also reachable directly, which lets a test change the session behind
// the client's back.
class ApiClientTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<InMemorySessionStore> store = std::make_shared<InMemorySessionStore>();
    QString language = QStringLiteral("es");
    // Built by makeClient, which reads transport and store, so those members have to be declared
    // above this one: members are initialised in declaration order. The address has a path of its
    // own to show that requests do not keep it.
    std::unique_ptr<ApiClient> api = makeClient(QUrl(QStringLiteral("https://api.example.test/base/path")));
    int sessionChanges = 0;

    void SetUp() override
    {
        api->sessionChanged().subscribe([this] { ++sessionChanges; });
    }

    std::unique_ptr<ApiClient> makeClient(QUrl base, bool withLanguage = true)
    {
        // Stays empty without a language, which is a different case from a provider that returns
        // empty text.
        ApiClient::NativeLanguageHeader provider;
        // Captures the fixture and reads language at each call, so a test can change the language
        // after the client exists.
        if (withLanguage)
            provider = [this] { return language; };
        // The clock comes from the fake transport, so the elapsed time set in an answer is the
        // time the client measures, and no test has to wait for it.
        return std::make_unique<ApiClient>(
            transport, store, [base] { return base; }, ClientInfo{QStringLiteral("1.2.3"), false}, provider,
            transport->clockFunction());
    }

    // Writes to the store directly and not through storeSession, so it announces nothing and
    // sessionChanges counts what the client itself does.
    void signIn(const Session& s = session(QStringLiteral("a1"), QStringLiteral("r1"))) { store->save(s); }

    // Uses one fixed action id, which the renewal test looks for in both attempts.
    JSONValue translateNow(std::stop_token stop = {})
    {
        return waitFor(api->sendAction(QStringLiteral("/translate"), JSONValue::object({{"text", "hi"}}),
                                       QStringLiteral("action-0001"), stop));
    }

    // Runs the call and returns a copy of the expected exception for closer checks. E has to be
    // caught before std::exception, since it may derive from it and would otherwise land in the
    // general branch. When nothing is thrown there is no E to return, so the function records a
    // failure and leaves by throwing.
    template <class E, class F> E thrown(F&& call)
    {
        try {
            call();
        } catch (const E& error) {
            return error;
        } catch (const std::exception& other) {
            ADD_FAILURE() << "unexpected exception: " << other.what();
            throw;
        }
        ADD_FAILURE() << "nothing thrown";
        throw std::logic_error("nothing thrown");
    }
};

// ---- building requests ----

TEST_F(ApiClientTest, BuildsURLAndHeadersByTheRules)
{
    signIn();
    transport->enqueue(FakeTransport::ok());
    transport->enqueue(FakeTransport::ok());
    waitFor(api->send(HTTPMethod::post, QStringLiteral("/translate"), JSONValue::object({{"text", "hé"}}), true));
    waitFor(api->send(HTTPMethod::get, QStringLiteral("/me/account"), std::nullopt, false));

    ASSERT_EQ(transport->requests().size(), 2);
    const FakeTransport::Recorded& post = transport->requests()[0];
    EXPECT_EQ(post.method, HTTPMethod::post);
    // The host is kept, but the base address's own path /base/path is replaced by /api/v1 and the
    // request path.
    EXPECT_EQ(post.url, QUrl(QStringLiteral("https://api.example.test/api/v1/translate")));
    // Compares the complete list, so the order counts and an additional header would fail the
    // test.
    EXPECT_EQ(post.headers.fields(), (QList<HTTPHeaders::Field>{{"X-QZ-Client", "vantrop-linux/1.2.3 (linux; test)"},
                                                                {"X-QZ-Lang", "es"},
                                                                {"Authorization", "Bearer a1"},
                                                                {"Content-Type", "application/json; charset=utf-8"}}));
    // The JSON is compact UTF-8: é is the two bytes C3 A9 and not an escape.
    EXPECT_EQ(post.body, QByteArray("{\"text\":\"h\xC3\xA9\"}"));

    const FakeTransport::Recorded& get = transport->requests()[1];
    EXPECT_EQ(get.url.path(), QStringLiteral("/api/v1/me/account"));
    // A request without a body has no content type either. The bearer is missing although a
    // session is stored, because the call was not marked as authorized.
    EXPECT_FALSE(get.body);
    EXPECT_FALSE(get.header("Content-Type"));
    EXPECT_FALSE(get.header("Authorization"));
}

TEST_F(ApiClientTest, SendsNoLanguageHeaderWithoutALanguage)
{
    // The first round has no provider at all, the second has one that returns empty text. Both
    // must leave the header out instead of sending it empty.
    for (const bool withProvider : {false, true}) {
        SCOPED_TRACE(withProvider);
        language.clear();
        auto client = makeClient(QUrl(QStringLiteral("https://api.example.test")), withProvider);
        transport->enqueue(FakeTransport::ok());
        waitFor(client->send(HTTPMethod::get, QStringLiteral("/languages"), std::nullopt, false));
        EXPECT_FALSE(transport->requests().last().header("X-QZ-Lang"));
    }
}

TEST_F(ApiClientTest, ExtraHeadersGoBetweenClientAndBearer)
{
    signIn();
    transport->enqueue(FakeTransport::ok());
    waitFor(api->sendWithHeaders(HTTPMethod::get, QStringLiteral("/x"), std::nullopt, true,
                                 {{QStringLiteral("x-qz-client"), QStringLiteral("custom")},
                                  {QStringLiteral("authorization"), QStringLiteral("Basic zzz")},
                                  {QStringLiteral("X-Extra"), QStringLiteral("1")}}));
    // Names match without regard to case. The caller's x-qz-client replaces the client's own
    // value, but the bearer is set after the extra headers and so replaces the caller's
    // authorization.
    const FakeTransport::Recorded& request = transport->requests().front();
    EXPECT_EQ(request.header("X-QZ-Client"), "custom");
    EXPECT_EQ(request.header("Authorization"), "Bearer a1");
    EXPECT_EQ(request.header("X-Extra"), "1");
}

TEST_F(ApiClientTest, RefusesPathsAndHeadersThatCannotBeSentSafely)
{
    signIn();
    // A raw blank, dot segments, the same dots written as escapes in mixed case, and a broken
    // escape. The encoded dots matter because a server may decode them and climb out of the API
    // path.
    for (const char* path : {"/a b", "/x/../../admin", "/tts/audio/%2e%2E", "/%zz"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(thrown<CoreError>(
                      [&] { waitFor(api->send(HTTPMethod::get, QString::fromUtf8(path), std::nullopt, true)); }),
                  CoreError::invalidArgument(QStringLiteral("Invalid request path")));
    }
    language = QStringLiteral("es");
    // A line feed inside a header value would start a new header line, so the call is refused as
    // an invalid argument.
    EXPECT_EQ(thrown<CoreError>([&] {
                  waitFor(api->sendWithHeaders(HTTPMethod::get, QStringLiteral("/x"), std::nullopt, false,
                                               {{QStringLiteral("X-Note"), QStringLiteral("a\nb")}}));
              }).kind(),
              CoreError::Kind::invalidArgument);
    // The refusals come before the transport is reached, so nothing was sent for any of these
    // calls.
    EXPECT_TRUE(transport->requests().isEmpty());

    // Outside values become one segment each.
    EXPECT_EQ(ApiClient::encodePathSegment(u"a/b c?d#e%"), QStringLiteral("a%2Fb%20c%3Fd%23e%25"));
}

TEST_F(ApiClientTest, ALanguageThatCannotBeSentLeavesOutOnlyItsHeader)
{
    // A hand-edited settings file can put anything into the language.
    signIn();
    LogCapture log;
    // A line break and a null character are both unfit for a header. The last text is put together
    // from parts so that the null sits in the middle, giving e, null, s.
    for (const QString& bad :
         {QStringLiteral("es\r\nX-Injected: 1"), QStringLiteral("es\n"), QStringLiteral("e") + QChar(0) + u's'}) {
        SCOPED_TRACE(bad.toStdString());
        language = bad;
        transport->enqueue(translate, FakeTransport::ok());
        translateNow();
        const FakeTransport::Recorded sent = transport->requests().last();
        // The bad language costs its own header and nothing more: the call still goes out with its
        // bearer, and the text after the line break does not turn into a header.
        EXPECT_EQ(sent.header("X-QZ-Lang"), std::nullopt);
        EXPECT_EQ(sent.header("Authorization"), "Bearer a1");
        EXPECT_EQ(sent.header("X-Injected"), std::nullopt);
    }
    // The warning names the header but not its value, which the next check confirms by looking for
    // a piece of it.
    EXPECT_EQ(log.lines("api.header").value(0), QStringLiteral("WARN api.header X-QZ-Lang"));
    EXPECT_FALSE(log.text().contains("Injected"));
}

TEST_F(ApiClientTest, AuthorizedCallsWithoutASessionSendNothing)
{
    // Each of the three ways to make an authorized call must notice the missing session before it
    // reaches the transport; the fake has no answer queued for them.
    EXPECT_THROW(waitFor(api->send(HTTPMethod::get, QStringLiteral("/me"), std::nullopt, true)), NeedLoginError);
    EXPECT_THROW(translateNow(), NeedLoginError);
    EXPECT_THROW(waitFor(api->fetchData(QStringLiteral("/tts/audio/abc"))), NeedLoginError);
    EXPECT_TRUE(transport->requests().isEmpty());
    EXPECT_FALSE(api->isSignedIn());
}

TEST_F(ApiClientTest, ActionIdsAreSentWhenUsableElseGenerated)
{
    signIn();
    // A lower-case version 4 UUID without braces: the third group starts with 4 and the fourth
    // with 8, 9, a or b.
    const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    struct Case {
        std::optional<QString> id;
        bool kept;
    };
    // Usable ids have 8 to 64 ASCII letters, digits or hyphens: abc-1234 has 8 and is kept,
    // abc-123 has 7 and is replaced. Case is left as it is. The list ends with two rows without an
    // id, so the last two requests both carry generated ids that can be compared after the loop.
    const std::vector<Case> cases{
        {QStringLiteral("abc-1234"), true},
        {QString(64, u'Z'), true},
        {QStringLiteral("ABCDEFGH"), true},
        {QStringLiteral("abc-123"), false},
        {QString(65, u'a'), false},
        {QStringLiteral("abcd_1234"), false},
        {QStringLiteral("abcd 1234"), false},
        {QStringLiteral("abcd.1234"), false},
        {QStringLiteral("caf\u00E9-1234"), false},
        {std::nullopt, false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.value_or(QStringLiteral("(none)")).toStdString());
        transport->enqueue(FakeTransport::ok());
        waitFor(api->sendAction(QStringLiteral("/ai/express"), JSONValue::object({}), c.id));
        const QString sent = QString::fromLatin1(*transport->requests().last().header("X-QZ-Action"));
        if (c.kept)
            EXPECT_EQ(sent, *c.id);
        else
            EXPECT_TRUE(uuid.match(sent).hasMatch()) << sent.toStdString();
    }
    const auto& all = transport->requests();
    // Two calls without an id must not share a generated one.
    EXPECT_NE(all[all.size() - 1].header("X-QZ-Action"), all[all.size() - 2].header("X-QZ-Action"));
    EXPECT_EQ(all.last().method, HTTPMethod::post);
}

// ---- replies ----

TEST(ApiClientEnvelope, DecidesEveryReplyByStatusAndEnvelope)
{
    struct Case {
        int status;
        QByteArray body;
        std::optional<JSONValue> data; // the result, or else the error below
        std::optional<QString> code = std::nullopt;
        QString message = {};
        JSONObject args = {};
    };
    const QString network = L::errorText(QStringLiteral("NETWORK"));
    // Success needs both a 2xx status and a true isSuccess, so a 500 that claims success is still
    // an error. Keys match in any case and the first match wins: Data 5 beats data 6. Numeric
    // codes become text, 17 to "17", while a boolean or list is no code. From the error data args
    // keeps number and text, here 2 of 5 entries. Code NETWORK shows the local text instead of the
    // server's, and a blank message becomes the unknown text.
    const std::vector<Case> cases{
        {200, R"({"isSuccess":true,"data":{"a":1}})", JSONValue::object({{"a", 1}})},
        {200, R"({"isSuccess":true})", JSONValue()},
        {201, R"({"ISSUCCESS":true,"Data":5,"data":6})", JSONValue(5)},
        {200, R"({"isSuccess":"true","data":1})", std::nullopt, std::nullopt, unknownText()},
        {200, R"({"isSuccess":null})", std::nullopt, std::nullopt, unknownText()},
        {200, R"({"isSuccess":true,"message":3})", std::nullopt, std::nullopt, unknownText()},
        {200, "", std::nullopt, std::nullopt, unknownText()},
        {200, "[1]", std::nullopt, std::nullopt, unknownText()},
        {200, "<html>", std::nullopt, std::nullopt, unknownText()},
        {204, "", std::nullopt, std::nullopt, unknownText()},
        {200, R"({"isSuccess":false,"data":1})", std::nullopt, std::nullopt, unknownText()},
        {500, R"({"isSuccess":true,"data":1})", std::nullopt, std::nullopt, unknownText()},
        {409, R"({"isSuccess":false,"code":"NO_TEXT_CONFLICT","message":"Exists already"})", std::nullopt,
         QStringLiteral("NO_TEXT_CONFLICT"), QStringLiteral("Exists already")},
        {503, R"({"isSuccess":false,"code":"NETWORK","message":"down"})", std::nullopt, QStringLiteral("NETWORK"),
         network},
        {400, R"({"code":17,"data":{"limit":5,"name":"x","flag":true,"list":[1],"none":null}})", std::nullopt,
         QStringLiteral("17"), unknownText(), JSONObject{{"limit", 5}, {"name", "x"}}},
        {429, R"({"code":429})", std::nullopt, QStringLiteral("429"), unknownText()},
        {400, R"({"code":true,"message":"Bad input"})", std::nullopt, std::nullopt, QStringLiteral("Bad input")},
        {400, R"({"code":[1],"message":""})", std::nullopt, std::nullopt, unknownText()},
        {400, R"({"isSuccess":false,"message":" \n\t "})", std::nullopt, std::nullopt, unknownText()},
        {409, R"({"isSuccess":false,"code":"NO_SUCH_TEXT","message":"  "})", std::nullopt,
         QStringLiteral("NO_SUCH_TEXT"), unknownText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        HTTPReply reply{c.body, HTTPResponse{c.status, {}, {}}};
        // The optional may hold a null JSONValue and still counts as a result: a successful reply
        // without data gives null, not an error.
        if (c.data) {
            EXPECT_EQ(ApiReply::decodeResponse<JSONValue>(reply), *c.data);
            continue;
        }
        try {
            ApiReply::decodeResponse<JSONValue>(reply);
            ADD_FAILURE() << "no error";
        } catch (const ApiError& error) {
            EXPECT_EQ(error, ApiError(c.message, c.status, c.code, c.args));
        }
    }
}

TEST(ApiClientEnvelope, DecodesRecordsOrFailsWithTheUnknownText)
{
    // Wraps a piece of JSON as the data of a successful reply, so what is tested below is how the
    // data turns into a record.
    const auto reply = [](const char* data) {
        return HTTPReply{QByteArray(R"({"isSuccess":true,"data":)") + data + "}", HTTPResponse{200, {}, {}}};
    };
    // Unknown keys such as extra are ignored, and absent optional fields come back as nullopt.
    EXPECT_EQ(ApiReply::decodeResponse<AccountInfo>(reply(R"({"email":"e","hasPassword":true,"extra":1})")),
              (AccountInfo{QStringLiteral("e"), std::nullopt, true, std::nullopt}));
    EXPECT_EQ(ApiReply::decodeResponse<CodeSent>(reply(R"({"expiresInSeconds":600,"resendAfterSeconds":60})")),
              (CodeSent{600, 60}));
    EXPECT_EQ(ApiReply::decodeResponse<WriteData>(reply(R"({"text":"t","groups":[1]})")).text, QStringLiteral("t"));
    // The error keeps status 200, which tells a reply that could not be read from one that never
    // came and has status 0.
    const auto expectUnknown = [](auto decode) {
        try {
            decode();
            ADD_FAILURE() << "decoded";
        } catch (const ApiError& error) {
            EXPECT_EQ(error, ApiError(unknownText(), 200));
        }
    };
    // Null data is a valid result when a plain JSONValue is asked for, but a record cannot be made
    // from it.
    expectUnknown([&] { ApiReply::decodeResponse<AccountInfo>(reply("null")); });
    expectUnknown([&] { ApiReply::decodeResponse<AccountInfo>(reply(R"({"hasPassword":"yes"})")); });
    expectUnknown([&] { ApiReply::decodeResponse<WriteData>(reply(R"({"text":5})")); });
}

// Through the real transport: a reply over the size limit is a bad reply (the unknown text with its status), never
// the network error that a reply which never came gives.
TEST(ApiClientReplies, AReplyOverTheSizeLimitIsABadReplyNotAMissingOne)
{
    // Each path gives another kind of bad reply: a length of 64 × 1024 × 1024 + 1 that is
    // announced but not sent, a body one byte over the limit, the same under a 503, and for other
    // paths a reply whose length of 2 is right but whose JSON stops after the opening quote.
    test::LoopbackHttpServer server([](const test::ReceivedRequest& request) {
        if (request.target.endsWith("/declared"))
            return test::LoopbackResponse::raw("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n{}");
        if (request.target.endsWith("/sent"))
            return test::LoopbackResponse::http(200, QByteArray(QtHttpTransport::maxBodySize + 1, ' '));
        if (request.target.endsWith("/refused"))
            return test::LoopbackResponse::http(503, QByteArray(QtHttpTransport::maxBodySize + 1, ' '));
        return test::LoopbackResponse::raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{\"");
    });
    struct Case {
        const char* path;
        ApiError error;
    };
    const std::vector<Case> cases{
        {"/declared", ApiError(unknownText(), 200)},
        {"/sent", ApiError(unknownText(), 200)},
        {"/refused", ApiError(unknownText(), 503)},
        {"/half", ApiError(unknownText(), 200)},
    };
    const QUrl base = server.url(QStringLiteral("/api/v1"));
    // Without a proxy, so that proxy settings on the machine running the tests cannot redirect the
    // loopback calls.
    ApiClient api(std::make_shared<QtHttpTransport>(20s, QtHttpTransport::Proxy::none),
                  std::make_shared<InMemorySessionStore>(), [base] { return base; },
                  ClientInfo{QStringLiteral("1.2.3"), false}, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            waitFor(api.send(HTTPMethod::get, QString::fromLatin1(c.path), std::nullopt, false));
            ADD_FAILURE() << "no error";
        } catch (const ApiError& error) {
            EXPECT_EQ(error, c.error);
            // A bad reply must not count as permanent, whatever status it came with.
            EXPECT_FALSE(error.isPermanent());
        }
    }
}

TEST_F(ApiClientTest, TransportFailureIsTheNetworkErrorAndCancellationStaysCancellation)
{
    signIn();
    LogCapture log;
    transport->enqueue(FakeTransport::failure());
    const ApiError error = thrown<ApiError>([&] { translateNow(); });
    EXPECT_EQ(error, ApiError::network());
    EXPECT_EQ(error.status(), 0);
    EXPECT_EQ(error.code(), QStringLiteral("NETWORK"));
    EXPECT_EQ(error.message(), L::errorText(QStringLiteral("NETWORK")));
    // A network failure on this call leaves no line in the log.
    EXPECT_TRUE(log.lines().isEmpty());

    // Stopped while waiting, and stopped while the transport failed otherwise.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        std::stop_source stop;
        // The answer stays back until release is called. In the first round that never happens, so
        // the call can end by the stop alone; in the second the transport fails just before the
        // stop.
        const auto release = transport->hold(translate, fails ? FakeTransport::failure() : FakeTransport::ok());
        // The zero timer fires when waitFor runs the event loop, after translateNow has started
        // the call. Stopping directly here would cancel before anything was sent.
        QTimer::singleShot(0, [&] {
            if (fails)
                release();
            stop.request_stop();
        });
        // The stop wins over the transport's failure: a caller that gave up must not be shown a
        // network error.
        EXPECT_THROW(translateNow(stop.get_token()), CancellationError);
    }
}

TEST_F(ApiClientTest, FetchDataReturnsRawBodiesAndEnvelopeErrors)
{
    signIn();
    transport->enqueue(FakeTransport::reply(200, R"({"isSuccess":false})"));
    transport->enqueue(FakeTransport::error(404, QStringLiteral("NOT_FOUND"), QStringLiteral("No audio")));
    // On a good status the body is returned as it came. This one looks like a failed envelope on
    // purpose, to show that fetchData does not read it; on an error status the envelope is read
    // for code and message, as for other calls.
    EXPECT_EQ(waitFor(api->fetchData(QStringLiteral("/tts/audio/abc"))), QByteArray(R"({"isSuccess":false})"));
    const ApiError error = thrown<ApiError>([&] { waitFor(api->fetchData(QStringLiteral("/tts/audio/abc"))); });
    EXPECT_EQ(error.status(), 404);
    EXPECT_EQ(error.code(), QStringLiteral("NOT_FOUND"));
    EXPECT_EQ(error.message(), QStringLiteral("No audio"));
}

// ---- renewal ----

TEST_F(ApiClientTest, RenewsOnceAndRetriesWithTheSameBodyAndActionId)
{
    signIn();
    // Answers for one path are handed out in order, so the first translate call is rejected and
    // the repeated one succeeds.
    transport->enqueue(translate, FakeTransport::reply(401, "{}"));
    transport->enqueue(refresh, renewed(QStringLiteral("a2"), QStringLiteral("r2")));
    transport->enqueue(translate, FakeTransport::ok(JSONValue("hola")));

    EXPECT_EQ(translateNow(), JSONValue("hola"));

    const auto sent = transport->requests(translate);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer a1");
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer a2");
    // The bearer is what changes between the attempts. Body and action id stay, so the repeat is
    // recognisably the same action and not a new one.
    EXPECT_EQ(sent[0].body, sent[1].body);
    EXPECT_EQ(sent[0].header("X-QZ-Action"), "action-0001");
    EXPECT_EQ(sent[1].header("X-QZ-Action"), "action-0001");

    const auto renewal = transport->requests(refresh);
    ASSERT_EQ(renewal.size(), 1);
    // The renewal identifies itself by the refresh token in its body; the rejected access token is
    // not sent along.
    EXPECT_FALSE(renewal[0].header("Authorization"));
    EXPECT_EQ(renewal[0].body, QByteArray(R"({"refreshToken":"r1"})"));

    // Same user, new tokens, no announcement.
    EXPECT_EQ(store->session(), session(QStringLiteral("a2"), QStringLiteral("r2")));
    EXPECT_EQ(sessionChanges, 0);
}

TEST_F(ApiClientTest, RenewalWithAUserReplacesTheStoredUser)
{
    signIn();
    transport->enqueue(translate, FakeTransport::reply(401, "{}"));
    transport->enqueue(refresh, renewed(QStringLiteral("a2"), QStringLiteral("r2"),
                                        JSONValue::object({{"email", "new@b.c"}, {"hasPassword", false}})));
    transport->enqueue(translate, FakeTransport::ok());
    translateNow();
    ASSERT_TRUE(store->session());
    EXPECT_EQ(store->session()->user.email, QStringLiteral("new@b.c"));
    // The user is replaced as a whole and not merged: this reply has no id, so the old id is gone.
    // With a null id the account can no longer be recognised as the same one.
    EXPECT_TRUE(store->session()->user.id.isNull());
    EXPECT_EQ(store->session()->user.hasPassword, false);
}

TEST_F(ApiClientTest, RetriesOnlyOnceAndNeverRenewsUnauthorizedOrForbiddenCalls)
{
    signIn();
    transport->enqueue(translate, FakeTransport::reply(401, "{}"));
    transport->enqueue(refresh, renewed(QStringLiteral("a2"), QStringLiteral("r2")));
    // The repeated call is rejected as well. Its 401 goes to the caller, since renewing again for
    // each rejection could loop without end.
    transport->enqueue(translate, FakeTransport::error(401, QStringLiteral("UNAUTHORIZED")));
    EXPECT_EQ(thrown<ApiError>([&] { translateNow(); }).status(), 401);
    EXPECT_EQ(transport->requests(translate).size(), 2);
    EXPECT_EQ(transport->requests(refresh).size(), 1);

    // A login is sent without authorization, so its 401 speaks about the typed credentials and not
    // about the session, and leads to no renewal.
    transport->enqueue(FakeTransport::reply(401, "{}"));
    EXPECT_EQ(thrown<ApiError>([&] {
                  waitFor(api->send(HTTPMethod::post, QStringLiteral("/auth/login"), JSONValue::object({}), false));
              }).status(),
              401);
    transport->enqueue(translate, FakeTransport::reply(403, "{}"));
    EXPECT_EQ(thrown<ApiError>([&] { translateNow(); }).status(), 403);
    // Still the one renewal from the first part: neither the login's 401 nor the 403 added
    // another.
    EXPECT_EQ(transport->requests(refresh).size(), 1);
}

// The plain request, the raw fetch and the action request each renew once after a 401 and retry once.
TEST_F(ApiClientTest, EveryAuthorizedFormRenewsAndRetriesOnce)
{
    struct Form {
        const char* name;
        HTTPMethod method;
        QString path; // below "/api/v1"
        std::function<void()> call;
    };
    // Used by the plain request, so that comparing the bodies of both attempts covers real content
    // there; the raw fetch has no body to compare.
    const JSONValue body = JSONValue::object({{"theme", "dark"}});
    const std::vector<Form> forms{
        {"send", HTTPMethod::put, QStringLiteral("/me/preferences"),
         [&] { waitFor(api->send(HTTPMethod::put, QStringLiteral("/me/preferences"), body, true)); }},
        {"fetchData", HTTPMethod::get, QStringLiteral("/tts/audio/abc"),
         [&] { waitFor(api->fetchData(QStringLiteral("/tts/audio/abc"))); }},
        {"sendAction", HTTPMethod::post, QStringLiteral("/translate"), [&] { translateNow(); }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const QString target = ApiClient::apiPrefix + form.path;
        // The round before ended with a3 in the store, so the session is set back to a1 for the
        // checks on the bearer.
        signIn();
        // Recordings pile up over the rounds, so each round counts from where it began.
        const qsizetype renewals = transport->requests(refresh).size();
        const qsizetype before = transport->requests(target).size();

        transport->enqueue(target, FakeTransport::reply(401, "{}"));
        transport->enqueue(refresh, renewed(QStringLiteral("a2"), QStringLiteral("r2")));
        transport->enqueue(target, FakeTransport::ok());
        form.call();
        QList<FakeTransport::Recorded> sent = transport->requests(target).mid(before);
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[1].method, form.method);
        EXPECT_EQ(sent[0].header("Authorization"), "Bearer a1");
        EXPECT_EQ(sent[1].header("Authorization"), "Bearer a2");
        EXPECT_EQ(sent[0].body, sent[1].body);
        EXPECT_EQ(transport->requests(refresh).size(), renewals + 1);

        // A second 401 after the renewal is the answer: no second renewal, no third request.
        transport->enqueue(target, FakeTransport::reply(401, "{}"));
        transport->enqueue(refresh, renewed(QStringLiteral("a3"), QStringLiteral("r3")));
        transport->enqueue(target, FakeTransport::error(401, QStringLiteral("UNAUTHORIZED")));
        EXPECT_EQ(thrown<ApiError>(form.call).status(), 401);
        // Two requests from the first half of the round and two from the second, with one renewal
        // for each half.
        EXPECT_EQ(transport->requests(target).size(), before + 4);
        EXPECT_EQ(transport->requests(refresh).size(), renewals + 2);
        EXPECT_EQ(transport->pending(), 0);
        EXPECT_EQ(sessionChanges, 0);
    }
}

TEST_F(ApiClientTest, RetriesWithANewerStoredTokenWithoutRenewing)
{
    signIn(session(QStringLiteral("a1"), QStringLiteral("r1")));
    // Holding the 401 leaves time to change the stored session between sending the request with a1
    // and learning that it was rejected.
    const auto held = transport->hold(translate, FakeTransport::reply(401, "{}"));
    transport->enqueue(translate, FakeTransport::ok());
    QTimer::singleShot(0, [&] {
        // As if another renewal had finished meanwhile. The stored a9 differs from the rejected a1
        // and belongs to the same user, so repeating with a9 is enough; renewing would spend r9
        // for nothing.
        store->save(session(QStringLiteral("a9"), QStringLiteral("r9")));
        held();
    });
    translateNow();
    EXPECT_EQ(transport->requests(translate).last().header("Authorization"), "Bearer a9");
    EXPECT_TRUE(transport->requests(refresh).isEmpty());
}

TEST_F(ApiClientTest, RefusedRenewalEndsTheSession)
{
    // These statuses mean that the refresh token itself was turned down, so a later try cannot
    // help and the session is dropped.
    for (const int status : {400, 401, 403, 404}) {
        SCOPED_TRACE(status);
        sessionChanges = 0;
        signIn();
        transport->enqueue(translate, FakeTransport::reply(401, "{}"));
        transport->enqueue(refresh, FakeTransport::error(status, QStringLiteral("INVALID_TOKEN")));
        EXPECT_THROW(translateNow(), NeedLoginError);
        EXPECT_FALSE(store->session());
        EXPECT_EQ(sessionChanges, 1);
        // The second call finds no session and fails at once, without a request and without
        // another announcement.
        const qsizetype before = transport->requests().size();
        EXPECT_THROW(translateNow(), NeedLoginError);
        EXPECT_EQ(transport->requests().size(), before);
    }
}

TEST_F(ApiClientTest, FailedRenewalKeepsTheSessionAndPassesTheErrorOn)
{
    struct Case {
        FakeTransport::Answer answer;
        int status;
    };
    // Too many requests, a server error, no connection, and a success without a refresh token.
    // None of them says that the session is invalid, so it is kept, and the caller gets the
    // renewal's error with its status.
    const std::vector<Case> cases{
        {FakeTransport::error(429, QStringLiteral("RATE_LIMITED")), 429},
        {FakeTransport::error(503, QStringLiteral("DOWN")), 503},
        {FakeTransport::failure(), 0},
        {FakeTransport::ok(JSONValue::object({{"accessToken", "only"}})), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        signIn();
        // Taken after signIn, which saves once itself. The same count at the end shows that the
        // session was not even written again with equal content.
        const int saves = store->saves();
        transport->enqueue(translate, FakeTransport::reply(401, "{}"));
        transport->enqueue(refresh, c.answer);
        EXPECT_EQ(thrown<ApiError>([&] { translateNow(); }).status(), c.status);
        EXPECT_EQ(store->session(), session(QStringLiteral("a1"), QStringLiteral("r1")));
        EXPECT_EQ(store->saves(), saves);
        EXPECT_EQ(sessionChanges, 0);
    }
}

TEST_F(ApiClientTest, ConcurrentRejectionsShareOneRenewalInArrivalOrder)
{
    signIn();
    // Answers are served in order, so all three rejections must be queued before the three
    // successes; otherwise a first attempt would take an answer meant for a repeat.
    for (int i = 0; i < 3; ++i)
        transport->enqueue(translate, FakeTransport::reply(401, "{}"));
    const auto renewal = transport->hold(refresh, renewed(QStringLiteral("a2"), QStringLiteral("r2")));
    for (int i = 0; i < 3; ++i)
        transport->enqueue(translate, FakeTransport::ok(JSONValue(i)));

    auto first =
        api->sendAction(QStringLiteral("/translate"), JSONValue::object({{"n", 0}}), QStringLiteral("first-000"));
    auto second =
        api->sendAction(QStringLiteral("/translate"), JSONValue::object({{"n", 1}}), QStringLiteral("second-00"));
    auto third =
        api->sendAction(QStringLiteral("/translate"), JSONValue::object({{"n", 2}}), QStringLiteral("third-000"));
    // Lets all three calls run until they wait for the held renewal. One refresh request at this
    // point proves that the second and third joined it.
    test::drainEvents();
    EXPECT_EQ(transport->requests(refresh).size(), 1);
    renewal();
    EXPECT_EQ(waitFor(std::move(first)), JSONValue(0));
    EXPECT_EQ(waitFor(std::move(second)), JSONValue(1));
    EXPECT_EQ(waitFor(std::move(third)), JSONValue(2));

    EXPECT_EQ(transport->requests(refresh).size(), 1);
    const auto sent = transport->requests(translate);
    // Three rejected attempts and three repeats. Entries 3 to 5 are the repeats, and their action
    // ids show that the callers go on in the order in which they arrived.
    ASSERT_EQ(sent.size(), 6);
    const QList<QByteArray> retried{*sent[3].header("X-QZ-Action"), *sent[4].header("X-QZ-Action"),
                                    *sent[5].header("X-QZ-Action")};
    EXPECT_EQ(retried, (QList<QByteArray>{"first-000", "second-00", "third-000"}));
    for (qsizetype i = 3; i < 6; ++i)
        EXPECT_EQ(sent[i].header("Authorization"), "Bearer a2");
}

TEST_F(ApiClientTest, ACallerStoppedDuringARenewalEndsAloneAndTheRenewalGoesOn)
{
    signIn();
    for (int i = 0; i < 2; ++i)
        transport->enqueue(translate, FakeTransport::reply(401, "{}"));
    const auto renewal = transport->hold(refresh, renewed(QStringLiteral("a2"), QStringLiteral("r2")));
    // One success is enough, since the stopped call must not be repeated and would otherwise use
    // it up.
    transport->enqueue(translate, FakeTransport::ok(JSONValue(1)));

    std::stop_source stop;
    auto stopped = api->sendAction(QStringLiteral("/translate"), JSONValue::object({{"n", 0}}),
                                   QStringLiteral("first-000"), stop.get_token());
    auto waiting =
        api->sendAction(QStringLiteral("/translate"), JSONValue::object({{"n", 1}}), QStringLiteral("second-00"));
    test::drainEvents();
    // Stopped after both calls have reached the shared renewal. The first caller ends while the
    // renewal is still held, so it does not wait for the answer, and it must not cancel the
    // request that the second one needs.
    stop.request_stop();
    EXPECT_THROW(waitFor(std::move(stopped)), CancellationError);
    renewal();
    EXPECT_EQ(waitFor(std::move(waiting)), JSONValue(1));
    EXPECT_EQ(store->load()->accessToken, QStringLiteral("a2"));
    EXPECT_EQ(transport->requests(refresh).size(), 1);
    EXPECT_EQ(transport->requests(translate).size(), 3); // the stopped call is not retried
}

TEST_F(ApiClientTest, ConcurrentRejectionsShareOneRefusal)
{
    signIn();
    transport->enqueue(translate, FakeTransport::reply(401, "{}"));
    transport->enqueue(translate, FakeTransport::reply(401, "{}"));
    const auto refusal = transport->hold(refresh, FakeTransport::error(401, QStringLiteral("INVALID_TOKEN")));
    auto first = api->sendAction(QStringLiteral("/translate"), JSONValue::object({}));
    auto second = api->sendAction(QStringLiteral("/translate"), JSONValue::object({}));
    refusal();
    EXPECT_THROW(waitFor(std::move(first)), NeedLoginError);
    EXPECT_THROW(waitFor(std::move(second)), NeedLoginError);
    EXPECT_EQ(transport->requests(refresh).size(), 1);
    // The session is ended once for both callers, so listeners hear of it once.
    EXPECT_EQ(sessionChanges, 1);
    // The gate must be free again after a refusal, or the next renewal would wait for one that is
    // over.
    EXPECT_FALSE(api->sessionRenewal().refreshGate().isBusy());
}

// A renewal that finishes after the stored session changed must not undo the change.
TEST_F(ApiClientTest, LateRenewalNeverUndoesASignOutOrANewSignIn)
{
    struct Case {
        const char* name;
        bool signInAgain; // else sign out
        bool refused;     // the renewal's answer
    };
    const std::vector<Case> cases{
        {"renewed after sign-out", false, false},
        {"refused after sign-out", false, true},
        {"renewed after new sign-in", true, false},
        {"refused after new sign-in", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sessionChanges = 0;
        signIn(session(QStringLiteral("a1"), QStringLiteral("r1")));
        transport->enqueue(translate, FakeTransport::reply(401, "{}"));
        const auto renewal =
            transport->hold(refresh, c.refused ? FakeTransport::error(401, QStringLiteral("INVALID_TOKEN"))
                                               : renewed(QStringLiteral("a2"), QStringLiteral("r2")));
        // A renewal that succeeds too late leaves a fresh refresh token that nobody stores, and
        // the client then calls logout to revoke it. A refused one yields no token, so no answer
        // is queued for it.
        if (!c.refused)
            transport->enqueue(logout, FakeTransport::ok());
        const qsizetype revocations = transport->requests(logout).size();

        const qsizetype renewals = transport->requests(refresh).size();
        auto call = api->sendAction(QStringLiteral("/translate"), JSONValue::object({}));
        test::drainEvents();
        // The renewal has to be under way before the session changes, otherwise the case would
        // test something else.
        ASSERT_EQ(transport->requests(refresh).size(), renewals + 1);
        if (c.signInAgain)
            api->storeSession({QStringLiteral("b1"), QStringLiteral("s1"), std::nullopt}, QStringLiteral("x@y.z"));
        else
            api->clearSession();
        renewal();

        if (c.signInAgain) {
            // The request was the first account's: it never reaches the account that signed in meanwhile.
            EXPECT_THROW(waitFor(std::move(call)), NeedLoginError);
            // The last translate request is still the one sent with a1, so the call was not
            // repeated with the new account's token b1.
            EXPECT_EQ(transport->requests(translate).last().header("Authorization"), "Bearer a1");
            ASSERT_TRUE(store->session());
            EXPECT_EQ(store->session()->accessToken, QStringLiteral("b1"));
            EXPECT_EQ(store->session()->refreshToken, QStringLiteral("s1"));
        } else {
            EXPECT_THROW(waitFor(std::move(call)), NeedLoginError);
            EXPECT_FALSE(store->session());
        }
        EXPECT_EQ(sessionChanges, 1); // the sign-out or sign-in only

        // The dropped renewal's refresh token is revoked in the background, without the session.
        test::drainEvents();
        const QList<FakeTransport::Recorded> revoked = transport->requests(logout).mid(revocations);
        if (c.refused) {
            EXPECT_TRUE(revoked.isEmpty());
        } else {
            ASSERT_EQ(revoked.size(), 1);
            // The token to revoke is r2 from the dropped reply, not the s1 of the account that is
            // signed in now. The request has no bearer, so it does not depend on any stored
            // session.
            EXPECT_EQ(revoked[0].body, QByteArray(R"({"refreshToken":"r2"})"));
            EXPECT_FALSE(revoked[0].header("Authorization"));
        }
        EXPECT_EQ(transport->pending(), 0);
    }
}

TEST_F(ApiClientTest, ARejectedRequestIsRetriedOnlyForTheSameAccount)
{
    SessionUser ann;
    ann.id = QUuid(QStringLiteral("6f1c2b7e-3a4d-4e5f-8a9b-0c1d2e3f4a5b"));
    ann.email = QStringLiteral("ann@example.com");
    // A copy of the first user with another id but the same email, so the id alone makes it a
    // different account.
    SessionUser bob = ann;
    bob.id = QUuid(QStringLiteral("0e2d4c6b-8a9f-4e1d-9c3b-5a7f9e1d3c5b"));
    // Has a null id, as after a sign-in whose reply named no user.
    const SessionUser placeholder;
    struct Case {
        const char* name;
        SessionUser first, next;
        bool retried;
    };
    // A repeat needs a known id that is equal on both sides. Two placeholders compare as equal but
    // prove nothing about who signed in, so the call ends with a need for login instead of
    // reaching what may be another account.
    for (const Case& c : std::initializer_list<Case>{
             {"the same user signed in again", ann, ann, true},
             {"another user", ann, bob, false},
             {"a placeholder user after a known one", ann, placeholder, false},
             {"two placeholder users", placeholder, placeholder, false},
         }) {
        SCOPED_TRACE(c.name);
        signIn(Session{QStringLiteral("a1"), QStringLiteral("r1"), c.first});
        const auto held = transport->hold(translate, FakeTransport::reply(401, "{}"));
        auto call = api->sendAction(QStringLiteral("/translate"), JSONValue::object({}));
        test::drainEvents();
        // Saved before the held 401 is released, so the client sees the rejection of a1 while b1
        // is already stored.
        store->save(Session{QStringLiteral("b1"), QStringLiteral("s1"), c.next}); // a sign-in meanwhile
        if (c.retried)
            transport->enqueue(translate, FakeTransport::ok(JSONValue("sent")));
        held();
        if (c.retried) {
            EXPECT_EQ(waitFor(std::move(call)), JSONValue("sent"));
            EXPECT_EQ(transport->requests(translate).last().header("Authorization"), "Bearer b1");
        } else {
            EXPECT_THROW(waitFor(std::move(call)), NeedLoginError);
            EXPECT_EQ(transport->requests(translate).last().header("Authorization"), "Bearer a1");
        }
        EXPECT_TRUE(transport->requests(refresh).isEmpty()); // the stored token differs: nothing to renew
        EXPECT_EQ(transport->pending(), 0);
    }
}

TEST_F(ApiClientTest, FailedOrSilentRenewalsAreSharedByEveryWaitingCaller)
{
    struct Case {
        const char* name;
        FakeTransport::Answer answer;
    };
    // One answer from the server and one failure of the transport. In both cases the callers share
    // the outcome and do not start a renewal each, which would repeat the request five times
    // against a server in trouble.
    for (const Case& c : std::initializer_list<Case>{
             {"a failing renewal", FakeTransport::error(500, QStringLiteral("SERVER_BUSY"))},
             {"a silent server", FakeTransport::failure()},
         }) {
        SCOPED_TRACE(c.name);
        signIn();
        const qsizetype renewals = transport->requests(refresh).size();
        for (int i = 0; i < 5; ++i)
            transport->enqueue(translate, FakeTransport::reply(401, "{}"));
        const auto renewal = transport->hold(refresh, c.answer);
        // The tasks are kept so that all five calls are under way at once; waiting for each in
        // turn would give each its own renewal.
        std::vector<QCoro::Task<JSONValue>> calls;
        for (int i = 0; i < 5; ++i)
            calls.push_back(api->sendAction(QStringLiteral("/translate"), JSONValue::object({{"n", i}})));
        test::drainEvents();
        renewal();
        for (QCoro::Task<JSONValue>& call : calls)
            EXPECT_THROW(waitFor(std::move(call)), ApiError);
        EXPECT_EQ(transport->requests(refresh).size(), renewals + 1);
        EXPECT_EQ(transport->pending(), 0);
        EXPECT_EQ(store->session()->accessToken, QStringLiteral("a1")); // kept for a later try
    }
}

TEST_F(ApiClientTest, TokenRepliesThatCouldNeverBeSentStoreNothing)
{
    // An empty token, or one with a line break or a null character, could not go into a bearer
    // header or a later renewal. Storing one would replace tokens that may still work, so the
    // reply counts as failed and a1 with r1 stay.
    for (const auto& [access, refreshToken] : std::initializer_list<std::pair<QString, QString>>{
             {QString(), QStringLiteral("r2")},
             {QStringLiteral("a2"), QString()},
             {QStringLiteral("a2\r\nX-Evil: 1"), QStringLiteral("r2")},
             {QStringLiteral("a2"), QStringLiteral("r2\n")},
             {QStringLiteral("a") + QChar(0), QStringLiteral("r2")},
         }) {
        SCOPED_TRACE(access.toStdString() + " / " + refreshToken.toStdString());
        signIn();
        transport->enqueue(translate, FakeTransport::reply(401, "{}"));
        transport->enqueue(
            refresh, FakeTransport::ok(JSONValue::object({{"accessToken", access}, {"refreshToken", refreshToken}})));
        EXPECT_THROW(translateNow(), ApiError);
        EXPECT_EQ(store->session()->accessToken, QStringLiteral("a1"));
        EXPECT_EQ(store->session()->refreshToken, QStringLiteral("r1"));
        // Decodes the same pair directly, without a client: the refusal is part of reading
        // AuthData, so it also covers replies that do not come from a renewal.
        EXPECT_THROW(ApiReply::decodeResponse<ApiClient::AuthData>(HTTPReply{
                         JSONValue::object(
                             {{"isSuccess", true},
                              {"data", JSONValue::object({{"accessToken", access}, {"refreshToken", refreshToken}})}})
                             .data(),
                         HTTPResponse{200, {}, {}}}),
                     ApiError); // the sign-in replies are read the same way
    }
    EXPECT_EQ(sessionChanges, 0);
}

TEST(ApiClientKeychain, ASessionFoundByALateKeychainIsAnnounced)
{
    auto secrets = std::make_shared<test::FakeSecretStore>();
    // The lookup fails here because the store cannot be reached, which is different from a lookup
    // that finds nothing.
    secrets->lookupStatus = platform::SecretStatus::notAvailable; // the keyring is not up yet
    test::ManualClock clock;
    auto store = std::make_shared<KeychainSessionStore>(
        KeychainSessionStore::defaultService, KeychainSessionStore::defaultAccount, secrets, clock.monotonic());
    auto transport = std::make_shared<FakeTransport>();
    ApiClient api(
        transport, store, [] { return QUrl(QStringLiteral("https://api.example.test")); },
        ClientInfo{QStringLiteral("1.2.3"), false}, {}, transport->clockFunction());
    int changes = 0;
    api.sessionChanged().subscribe([&] { ++changes; });
    test::LogCapture log;

    // The first question finds the keyring missing and answers signed out. It must not settle the
    // matter for good, or a user whose keyring starts late would stay signed out.
    EXPECT_FALSE(api.isSignedIn());
    secrets->lookupStatus.reset();
    secrets->item = session(QStringLiteral("a1"), QStringLiteral("r1")).encode();
    // Moves the manual clock by the store's own retry interval, so the next question looks in the
    // keyring again without a real wait.
    clock.advance(KeychainSessionStore::retryInterval);
    EXPECT_TRUE(api.isSignedIn());
    // The session turns up as a side effect of asking, so listeners are told at that moment.
    // Asking again finds the same session and announces nothing.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(api.isSignedIn());
    EXPECT_EQ(changes, 1);
}

TEST_F(ApiClientTest, StoreSessionUsesAPlaceholderUserAndAnnounces)
{
    const Session stored =
        api->storeSession({QStringLiteral("a"), QStringLiteral("r"), std::nullopt}, QStringLiteral("typed@b.c"));
    // Without a user in the reply the session gets one with a null id and the typed email, so
    // there is something to show. A null id does not count as a known account when a rejected call
    // asks whether it may be repeated.
    EXPECT_TRUE(stored.user.id.isNull());
    EXPECT_EQ(stored.user.email, QStringLiteral("typed@b.c"));
    EXPECT_FALSE(stored.user.displayName);
    EXPECT_EQ(store->session(), stored);
    EXPECT_EQ(sessionChanges, 1);
    // Returns the session it removed, and announces the change just as storing did, hence the
    // count of 2.
    EXPECT_EQ(api->clearSession(), stored);
    EXPECT_FALSE(api->currentSession());
    EXPECT_EQ(sessionChanges, 2);
}

// ---- logging ----

TEST_F(ApiClientTest, LogsTheTimingOfLanguageAndSlowRequests)
{
    signIn();
    LogCapture log;
    FakeTransport::Answer fast = FakeTransport::ok();
    fast.elapsed = 3ms;
    fast.headers = {{"Server-Timing", "total;dur=2"}};
    FakeTransport::Answer slow = FakeTransport::ok();
    slow.elapsed = 2500ms;
    FakeTransport::Answer quick = FakeTransport::ok();
    quick.elapsed = 150ms;
    // Queued without a path, so the order must match the calls below: translate takes the fast
    // answer, the two account requests take the quick and the slow one.
    transport->enqueue(fast);
    transport->enqueue(quick);
    transport->enqueue(slow);
    translateNow();
    waitFor(api->send(HTTPMethod::get, QStringLiteral("/me/account?x=1"), std::nullopt, true));
    waitFor(api->send(HTTPMethod::get, QStringLiteral("/me/account?x=1"), std::nullopt, true));
    // A translate call is logged even at 3 ms, with the network share worked out as 3 - 2 = 1 ms
    // from the server's own timing. Of the account requests the one with 150 ms is left out and
    // the one with 2500 ms is logged, without its query.
    EXPECT_EQ(
        log.lines(),
        (QStringList{QStringLiteral("INFO api.time POST /translate 200 3 ms \u00B7 server 2 ms \u00B7 network ~1 ms"),
                     QStringLiteral("INFO api.time GET /me/account 200 2500 ms")}));
}

TEST_F(ApiClientTest, TokensNeverReachTheLog)
{
    // Each private value in this test contains the word secret, so one search finds a leak of any
    // of them.
    signIn(session(QStringLiteral("access-secret-1"), QStringLiteral("refresh-secret-1")));
    LogCapture log;
    FakeTransport::Answer slowRenewal = renewed(QStringLiteral("access-secret-2"), QStringLiteral("refresh-secret-2"));
    // Slow enough to be logged; a quick renewal might leave no line, and the test would then say
    // nothing about renewals.
    slowRenewal.elapsed = 3000ms;
    transport->enqueue(translate, FakeTransport::reply(401, "{}"));
    transport->enqueue(refresh, slowRenewal);
    transport->enqueue(translate, FakeTransport::ok());
    translateNow();
    FakeTransport::Answer login = renewed(QStringLiteral("access-secret-3"), QStringLiteral("refresh-secret-3"));
    login.elapsed = 3000ms;
    transport->enqueue(login);
    const HTTPReply reply = waitFor(api->perform(HTTPMethod::post, QStringLiteral("/auth/login"),
                                                 JSONValue::object({{"password", "pw-secret"}}).data(), std::nullopt));
    api->storeSession(ApiReply::decodeResponse<ApiClient::AuthData>(reply), QStringLiteral("mail@secret.example"));

    // The rejected translate, the slow renewal, the repeated translate and the slow login.
    // Counting them first makes sure that there are lines in which a secret could have appeared.
    EXPECT_EQ(log.lines(QStringLiteral("api.time")).size(), 4) << log.text().toStdString();
    // The two key names are searched as well, since they would show that a request or reply body
    // was logged.
    for (const char* secret : {"secret", "refreshToken", "accessToken"})
        EXPECT_FALSE(log.text().contains(QLatin1String(secret))) << log.text().toStdString();
}

} // namespace
} // namespace vantrop
