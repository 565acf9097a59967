/*
 * Drives the account calls against a scripted transport and compares the exact requests, the
 * decoded results, the stored session and the change announcements. Most tests queue an answer,
 * run the call to its end and then inspect what the transport recorded. Calls that create a
 * session go out without the current one, while account info and deletion need it. Sign-out
 * differs in its timing: it ends the session at once and revokes the refresh token later from the
 * event loop, so those tests drain events between steps. The last test repeats a deletion over a
 * real loopback connection.
 */
#include "core/account/AccountRequests.h"
#include "core/account/CodeSent.h"
#include "core/account/ExternalProof.h"
#include "core/api/ApiClient.h"
#include "core/api/InMemorySessionStore.h"
#include "core/api/QtHttpTransport.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeTransport.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/SignedInApi.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::FakeTransport;

// Used both to script answers for this path alone and to count the revocations that were sent.
const QString logout = QStringLiteral("/api/v1/auth/logout");

// The default tokens differ from the access-1 and refresh-1 of the signed-in client, so a test can
// tell a replaced session from a kept one.
FakeTransport::Answer tokens(const QString& access = QStringLiteral("a2"),
                             const QString& refresh = QStringLiteral("r2"))
{
    return FakeTransport::ok(
        JSONValue::object({{QStringLiteral("accessToken"), access}, {QStringLiteral("refreshToken"), refresh}}));
}

// Gives each test a signed-in client and records how often its session change was announced and
// what the store held at that moment.
class AccountRequestsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is read inside the callback, not afterwards, so a test can prove that the
        // session was already updated when listeners heard of it.
        server.api.sessionChanged().subscribe([this] {
            ++changes;
            storedAtChange = server.sessions->session();
        });
    }

    // The only request of a client, checked to go without the session.
    static FakeTransport::Recorded onlyPlainRequest(const test::SignedInApi& client)
    {
        EXPECT_EQ(client.transport->requests().size(), 1);
        // value(0) returns an empty record when nothing was sent, so the failed count above is
        // reported without reading out of range.
        const FakeTransport::Recorded request = client.transport->requests().value(0);
        EXPECT_EQ(request.method, HTTPMethod::post);
        // The client does hold a session, so a missing header shows that the request left it out
        // on purpose.
        EXPECT_FALSE(request.header("Authorization"));
        const ClientInfo info{QStringLiteral("1.0"), false};
        EXPECT_EQ(request.header("X-QZ-Client"), info.clientString().toUtf8());
        EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
        return request;
    }

    test::SignedInApi server;
    int changes = 0;
    std::optional<Session> storedAtChange;
    // Must stay below server: members are initialized in the order of their declaration, and this
    // one reads the store of server. It also relies on the helper starting signed in, since the
    // optional is dereferenced unchecked.
    const Session before = *server.sessions->session();
};

TEST_F(AccountRequestsTest, SessionRequestsSendTheirKeysInOrderAndStoreTheSession)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<Session>(AccountRequests&)> call;
        const char* path;
        // Compared byte for byte, so the order of the keys and the absence of optional ones are
        // part of the expectation.
        QByteArray body;
        // The scripted reply carries tokens but no user, so the session takes the email as it was
        // typed, with its case and spaces. External sign-in has no typed email and leaves it
        // empty.
        QString placeholderEmail;
    };
    // The code has three distinct states: nullopt leaves the key out, an empty string is sent as
    // "", and text is sent as it is. A name is treated differently, since a blank one is dropped.
    const auto proof = [](std::optional<QString> code, std::optional<QString> name) {
        return ExternalProof{QStringLiteral("google"), QStringLiteral("id-tok"), QStringLiteral("n0"), code, name};
    };
    const std::vector<Case> cases{
        {"register, blank name left out",
         [](AccountRequests& account) {
             return account.registerAccount("a@b.c", "Pw1!", "123456", QStringLiteral("   "));
         },
         "/api/v1/auth/register", R"({"email":"a@b.c","password":"Pw1!","code":"123456","deviceName":"vantrop-linux"})",
         "a@b.c"},
        {"register, name sent with its spaces",
         [](AccountRequests& account) {
             // Trimming only decides whether a name is blank. A name with content is sent
             // untouched, and so is the email with its leading space.
             return account.registerAccount(" a@b.c", "Pw1!", "1", QStringLiteral(" Ann "));
         },
         "/api/v1/auth/register",
         R"({"email":" a@b.c","password":"Pw1!","code":"1","displayName":" Ann ","deviceName":"vantrop-linux"})",
         " a@b.c"},
        {"register, no name",
         [](AccountRequests& account) { return account.registerAccount("a@b.c", "p", "c", std::nullopt); },
         "/api/v1/auth/register", R"({"email":"a@b.c","password":"p","code":"c","deviceName":"vantrop-linux"})",
         "a@b.c"},
        {"login", [](AccountRequests& account) { return account.login("A@B.C", "p\"w"); }, "/api/v1/auth/login",
         R"({"email":"A@B.C","password":"p\"w","deviceName":"vantrop-linux"})", "A@B.C"},
        {"reset", [](AccountRequests& account) { return account.resetPassword("a@b.c", "654321", "New1!"); },
         "/api/v1/auth/password/reset",
         R"({"email":"a@b.c","code":"654321","password":"New1!","deviceName":"vantrop-linux"})", "a@b.c"},
        {"external, empty code sent, name after it",
         [proof](AccountRequests& account) { return account.signInExternal(proof(QString(), QStringLiteral("Ann"))); },
         "/api/v1/auth/external",
         R"({"provider":"google","idToken":"id-tok","nonce":"n0","authorizationCode":"","displayName":"Ann",)"
         R"("deviceName":"vantrop-linux"})",
         ""},
        {"external, no code: name follows nonce",
         [proof](AccountRequests& account) {
             return account.signInExternal(proof(std::nullopt, QStringLiteral("Ann")));
         },
         "/api/v1/auth/external",
         R"({"provider":"google","idToken":"id-tok","nonce":"n0","displayName":"Ann","deviceName":"vantrop-linux"})",
         ""},
        {"external, blank name left out",
         [proof](AccountRequests& account) {
             return account.signInExternal(proof(QStringLiteral("c"), QStringLiteral(" ")));
         },
         "/api/v1/auth/external",
         R"({"provider":"google","idToken":"id-tok","nonce":"n0","authorizationCode":"c","deviceName":"vantrop-linux"})",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client per row keeps the request and announcement counts at one; sharing the
        // fixture's client would add them up across rows.
        test::SignedInApi client;
        int announced = 0;
        client.api.sessionChanged().subscribe([&announced] { ++announced; });
        client.transport->enqueue(tokens());

        // Created before the call so that whatever the call logs is captured.
        test::LogCapture log;
        const Session session = waitFor(c.call(client.account));
        // The list covers the secrets of several rows together and is searched as plain
        // substrings, so even a short value such as n0 or a2 must not turn up in any logged text.
        for (const char* secret : {"a@b.c", "A@B.C", "Pw1!", "New1!", "123456", "654321", "id-tok", "n0", "a2", "r2"})
            EXPECT_FALSE(log.text().contains(QString::fromLatin1(secret))) << log.text().toStdString();
        const FakeTransport::Recorded request = onlyPlainRequest(client);
        EXPECT_EQ(request.path(), QString::fromLatin1(c.path));
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(session.accessToken, QStringLiteral("a2"));
        EXPECT_EQ(session.refreshToken, QStringLiteral("r2"));
        // Without a user in the reply the id stays null; the email checked next is a placeholder
        // taken from the request.
        EXPECT_TRUE(session.user.id.isNull());
        EXPECT_EQ(session.user.email, c.placeholderEmail);
        // The session returned to the caller and the one in the store must be the same.
        EXPECT_EQ(client.sessions->session(), session);
        EXPECT_EQ(announced, 1);
    }
}

TEST_F(AccountRequestsTest, ARefusedSignInKeepsTheSessionAndIsNeverRenewed)
{
    // 401 is the interesting status: for a sign-in it means refused credentials, not an expired
    // token, so it must not start a refresh. The last check of this test proves that no refresh
    // request was made.
    for (const int status : {401, 409, 429, 500}) {
        SCOPED_TRACE(status);
        server.transport->enqueue(FakeTransport::error(status, QStringLiteral("INVALID_CREDENTIALS"), "no"));
        try {
            waitFor(server.account.login(QStringLiteral("a@b.c"), QStringLiteral("wrong")));
            // Reached only when the login did not throw; without it a wrongly accepted login would
            // pass unnoticed.
            ADD_FAILURE() << "signed in";
        } catch (const ApiError& error) {
            EXPECT_EQ(error.status(), status);
            EXPECT_EQ(error.code(), QStringLiteral("INVALID_CREDENTIALS"));
        }
    }
    // A successful status is not enough: a reply with an access token but no refresh token is
    // rejected as well, and nothing of it is stored.
    server.transport->enqueue(FakeTransport::ok(JSONValue::object({{QStringLiteral("accessToken"), "only"}})));
    EXPECT_THROW(waitFor(server.account.login(QStringLiteral("a@b.c"), QStringLiteral("p"))), ApiError);
    // A failure of the transport itself reaches the caller as the same error type as a refusal by
    // the server.
    server.transport->enqueue(FakeTransport::failure());
    EXPECT_THROW(waitFor(server.account.login(QStringLiteral("a@b.c"), QStringLiteral("p"))), ApiError);
    // Checked once after six failed logins, so none of them may have touched the store or
    // announced a change.
    EXPECT_EQ(server.sessions->session(), before);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(server.transport->requests(QStringLiteral("/api/v1/auth/refresh")).isEmpty());
}

TEST_F(AccountRequestsTest, CodeRequestsReadTheirDurations)
{
    server.transport->enqueue(FakeTransport::ok(JSONValue::object({})));
    // Missing durations read as 0, whereas one of the wrong kind, like "soon" further down, fails
    // the whole call.
    EXPECT_EQ(waitFor(server.account.sendRegisterCode(QStringLiteral("a@b.c"))), (CodeSent{0, 0}));
    // Has to come before the next call, because the helper expects exactly one recorded request.
    EXPECT_EQ(onlyPlainRequest(server).body, R"({"email":"a@b.c"})");
    EXPECT_EQ(server.transport->requests().value(0).path(), QStringLiteral("/api/v1/auth/register/code"));

    server.transport->enqueue(
        FakeTransport::ok(JSONValue::object({{"expiresInSeconds", 600}, {"resendAfterSeconds", 60}, {"other", "x"}})));
    EXPECT_EQ(waitFor(server.account.sendPasswordCode(QStringLiteral("x@y.z"))), (CodeSent{600, 60}));
    EXPECT_EQ(server.transport->requests().value(1).path(), QStringLiteral("/api/v1/auth/password/code"));
    EXPECT_EQ(server.transport->requests().value(1).body, R"({"email":"x@y.z"})");

    server.transport->enqueue(FakeTransport::ok(JSONValue::object({{"expiresInSeconds", "soon"}})));
    EXPECT_THROW(waitFor(server.account.sendPasswordCode(QStringLiteral("x@y.z"))), ApiError);

    // The deletion code goes with the session and without a body.
    server.transport->enqueue(FakeTransport::ok(JSONValue::object({{"expiresInSeconds", 5000000000.0}})));
    // 5000000000 does not fit into 32 bits, whose unsigned maximum is 4294967295, so the durations
    // must be held in a wider type.
    EXPECT_EQ(waitFor(server.account.sendDeleteCode()), (CodeSent{5000000000, 0}));
    const FakeTransport::Recorded code = server.transport->requests().last();
    EXPECT_EQ(code.path(), QStringLiteral("/api/v1/me/delete-code"));
    EXPECT_EQ(code.method, HTTPMethod::post);
    EXPECT_EQ(code.header("Authorization"), "Bearer access-1");
    // The body is absent, which is not the same as an empty one.
    EXPECT_FALSE(code.body);
    EXPECT_EQ(changes, 0);
}

TEST_F(AccountRequestsTest, GoogleTokenExchangeTakesTheFirstIdTokenMember)
{
    const QString failed = QStringLiteral("EXTERNAL_SIGN_IN_FAILED");
    struct Case {
        const char* name;
        JSONValue data;
        std::optional<QString> token;
    };
    // Member names match without regard to case, and the first match settles the result. With
    // idtoken = 5 before idToken = "t" the exchange fails, because the number is not skipped in
    // favour of the usable string after it.
    const std::vector<Case> cases{
        {"any case", JSONValue::object({{"IdToken", "t"}}), QStringLiteral("t")},
        {"after other members", JSONValue::object({{"x", 1}, {"IDTOKEN", "u"}}), QStringLiteral("u")},
        {"empty token", JSONValue::object({{"idToken", ""}}), std::nullopt},
        {"first match decides", JSONValue::object({{"idtoken", 5}, {"idToken", "t"}}), std::nullopt},
        {"null token", JSONValue::object({{"idToken", nullptr}}), std::nullopt},
        {"no member", JSONValue::object({{"token", "t"}}), std::nullopt},
        {"a string", JSONValue("t"), std::nullopt},
        {"an array", JSONValue(JSONArray{JSONValue("t")}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.transport->enqueue(QStringLiteral("/api/v1/auth/google/desktop-token"), FakeTransport::ok(c.data));
        auto exchange = server.account.googleDesktopToken(QStringLiteral("c0de"), QStringLiteral("ver"),
                                                          QStringLiteral("http://127.0.0.1:49152"));
        if (c.token) {
            EXPECT_EQ(waitFor(std::move(exchange)), *c.token);
            continue;
        }
        try {
            waitFor(std::move(exchange));
            ADD_FAILURE() << "a token";
        } catch (const ApiError& error) {
            // The server answered 200, so the failure is raised on the client: the error keeps
            // that status but carries the external sign-in code and its text.
            EXPECT_EQ(error, ApiError(L::errorText(failed), 200, failed));
        }
    }
    // The arguments are the same for all rows, so looking at the first request is enough.
    EXPECT_EQ(server.transport->requests().value(0).body,
              R"({"code":"c0de","codeVerifier":"ver","redirectUri":"http://127.0.0.1:49152"})");
    EXPECT_FALSE(server.transport->requests().value(0).header("Authorization"));
    // The exchange only hands back a token for a later sign-in; it neither uses nor replaces the
    // current session.
    EXPECT_EQ(server.sessions->session(), before);
}

TEST_F(AccountRequestsTest, SignOutAnnouncesFirstAndRevokesInTheBackground)
{
    test::LogCapture log;
    // The error message repeats the refresh token on purpose, so the log check below would catch
    // an entry that includes the server's message. The answer is held back until held() is called.
    const auto held = server.transport->hold(logout, FakeTransport::error(500, QStringLiteral("DOWN"), "refresh-1"));
    server.account.signOut();
    // The announcement arrives before signOut returns, and the store is already empty when it
    // does. Signing out therefore does not wait for the network.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(storedAtChange, std::nullopt);
    EXPECT_TRUE(server.transport->requests().isEmpty()); // nothing before it returned

    // The revocation starts from the event loop, so it needs this turn to be sent.
    test::drainEvents();
    ASSERT_EQ(server.transport->requests().size(), 1);
    const FakeTransport::Recorded revocation = server.transport->requests().value(0);
    EXPECT_EQ(revocation.path(), logout);
    // The store was cleared before this request went out, so the token must have been taken from
    // it beforehand.
    EXPECT_EQ(revocation.body, R"({"refreshToken":"refresh-1"})");
    EXPECT_FALSE(revocation.header("Authorization"));
    held();
    test::drainEvents();
    // A failed revocation leaves one informational entry with status and code. It does not bring
    // the session back.
    EXPECT_EQ(log.lines(QStringLiteral("auth.revoke")), QStringList{"INFO auth.revoke ApiError(500, DOWN)"});
    EXPECT_FALSE(log.text().contains(QStringLiteral("refresh-1")));

    // Signed out already: announced again, nothing sent.
    server.account.signOut();
    test::drainEvents();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(server.transport->requests().size(), 1);

    // A successful revocation logs nothing.
    server.sessions->save(before);
    server.transport->enqueue(logout, FakeTransport::ok());
    server.account.signOut();
    test::drainEvents();
    EXPECT_EQ(server.transport->requests().size(), 2);
    // Still the single entry of the failed revocation above.
    EXPECT_EQ(log.lines(QStringLiteral("auth.revoke")).size(), 1);
}

TEST(AccountRequests, AClientDestroyedDuringARevocationStopsIt)
{
    auto transport = std::make_shared<FakeTransport>();
    auto sessions = std::make_shared<InMemorySessionStore>(Session{"a", "r", SessionUser{}});
    const auto held = transport->hold(logout, FakeTransport::ok());
    // The first round destroys the client before the event loop has run, so the revocation has not
    // begun. The second destroys it while the request is waiting for its held answer.
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started);
        // Signing out empties the store, so each round needs a session again or the second would
        // have nothing to revoke.
        sessions->save(Session{"a", "r", SessionUser{}});
        auto api = std::make_unique<ApiClient>(
            transport, sessions, [] { return QUrl(QStringLiteral("https://api.test")); },
            ClientInfo{QStringLiteral("1.0"), false}, ApiClient::NativeLanguageHeader{}, transport->clockFunction());
        // The AccountRequests object is a temporary that is gone after this statement, so the
        // background revocation cannot depend on it, just on the client.
        AccountRequests(*api).signOut();
        if (started)
            test::drainEvents();
        api.reset();
        test::drainEvents();
    }
    EXPECT_EQ(transport->requests(logout).size(), 1); // only the started one was sent; it ended cancelled
    // Releases the answer when both clients are gone, to exercise a late delivery that nobody
    // waits for.
    held();
    test::drainEvents();
}

TEST_F(AccountRequestsTest, AccountInfoIsReadLeniently)
{
    struct Case {
        const char* name;
        JSONValue data;
        std::optional<AccountInfo> info;
    };
    // Lenient covers missing members, which keep their defaults, and unknown ones, which are
    // ignored. A member of the wrong kind or null in place of the object still fails the whole
    // read.
    const std::vector<Case> cases{
        {"empty object", JSONValue::object({}), AccountInfo{}},
        {"every member",
         JSONValue::object({{"email", "e@x.y"},
                            {"displayName", "Ann"},
                            {"hasPassword", true},
                            {"providers", JSONArray{JSONValue("google"), JSONValue("apple")}},
                            {"extra", 1}}),
         AccountInfo{QStringLiteral("e@x.y"), QStringLiteral("Ann"), true, QStringList{"google", "apple"}}},
        {"wrong kind", JSONValue::object({{"hasPassword", "yes"}}), std::nullopt},
        {"null data", JSONValue(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.transport->enqueue(FakeTransport::ok(c.data));
        auto call = server.account.accountInfo();
        if (c.info) {
            EXPECT_EQ(waitFor(std::move(call)), *c.info);
        } else {
            try {
                waitFor(std::move(call));
                ADD_FAILURE() << "decoded";
            } catch (const ApiError& error) {
                // The error has status 200 and no code, since the server reported success and only
                // the decoding failed.
                EXPECT_EQ(error, ApiError(L::text(QStringLiteral("error.unknown")), 200));
            }
        }
        const FakeTransport::Recorded request = server.transport->requests().last();
        EXPECT_EQ(request.method, HTTPMethod::get);
        EXPECT_EQ(request.path(), QStringLiteral("/api/v1/me/account"));
        EXPECT_EQ(request.header("Authorization"), "Bearer access-1");
    }

    server.sessions->clear();
    // Without a session these calls fail before anything is sent. The request count at the end
    // confirms it by matching the number of table rows.
    EXPECT_THROW(waitFor(server.account.accountInfo()), NeedLoginError);
    EXPECT_THROW(waitFor(server.account.sendDeleteCode()), NeedLoginError);
    EXPECT_THROW(waitFor(server.account.deleteAccount(AccountDeletion::byCode("1"))), NeedLoginError);
    EXPECT_EQ(server.transport->requests().size(), qsizetype(cases.size()));
}

TEST_F(AccountRequestsTest, DeletionSendsOneConfirmationAndEndsTheSessionOnSuccessOnly)
{
    // The proof carries a display name so that the bodies below can show that a deletion leaves it
    // out.
    ExternalProof proof{QStringLiteral("apple"), QStringLiteral("idt"), QStringLiteral("n1"), QStringLiteral("ac"),
                        QStringLiteral("Ann")};
    ExternalProof noCode = proof;
    noCode.authorizationCode.reset();
    struct Case {
        const char* name;
        AccountDeletion deletion;
        QByteArray body;
    };
    // Each confirmation writes its own keys and nothing from the other kinds. An empty code is
    // still sent as "", so it is the server that refuses it, while a proof without a code omits
    // the key.
    const std::vector<Case> cases{
        {"password", AccountDeletion::byPassword(QStringLiteral("Pw1!")), R"({"password":"Pw1!"})"},
        {"empty code", AccountDeletion::byCode(QString()), R"({"code":""})"},
        {"proof, never its name", AccountDeletion::byProof(proof),
         R"({"provider":"apple","idToken":"idt","nonce":"n1","authorizationCode":"ac"})"},
        {"proof without code", AccountDeletion::byProof(noCode),
         R"({"provider":"apple","idToken":"idt","nonce":"n1"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row ended with a deletion that emptied the store, so the session is put
        // back. The counter is reset after that, to count what the deletions of this row announce.
        server.sessions->save(before);
        changes = 0;

        server.transport->enqueue(FakeTransport::error(403, QStringLiteral("WRONG_PASSWORD")));
        EXPECT_THROW(waitFor(server.account.deleteAccount(c.deletion)), ApiError);
        // A refused deletion leaves the user signed in, so the same confirmation can be sent again
        // right below with the stored session.
        EXPECT_EQ(server.sessions->session(), before);
        EXPECT_EQ(changes, 0);

        server.transport->enqueue(FakeTransport::ok(JSONValue::object({{"deleted", true}})));
        waitFor(server.account.deleteAccount(c.deletion));
        // The last request is the accepted one; the refused attempt of this row comes before it.
        const FakeTransport::Recorded request = server.transport->requests().last();
        EXPECT_EQ(request.method, HTTPMethod::del);
        EXPECT_EQ(request.path(), QStringLiteral("/api/v1/me"));
        EXPECT_EQ(request.header("Authorization"), "Bearer access-1");
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(storedAtChange, std::nullopt);
        EXPECT_FALSE(server.sessions->session());
    }
    // Lets background work run first. Without this turn a wrongly started revocation would still
    // be waiting and the check would pass.
    test::drainEvents();
    EXPECT_TRUE(server.transport->requests(logout).isEmpty()); // no revocation after a deletion
}

TEST(AccountRequests, DeletionGoesOutAsADeleteWithItsBody)
{
    // A bare success envelope without data is enough for a deletion to count as done. The server
    // is declared before the client because the client's address callback refers to it and must
    // not outlive it.
    test::LoopbackHttpServer http(
        [](const test::ReceivedRequest&) { return test::LoopbackResponse::http(200, R"({"isSuccess":true})"); });
    auto sessions = std::make_shared<InMemorySessionStore>(Session{"tok", "ref", SessionUser{}});
    ApiClient api(
        std::make_shared<QtHttpTransport>(5s, QtHttpTransport::Proxy::none), sessions,
        [&http] { return http.url(QStringLiteral("/")); }, ClientInfo{QStringLiteral("1.0"), false},
        ApiClient::NativeLanguageHeader{});
    AccountRequests account(api);
    waitFor(account.deleteAccount(AccountDeletion::byPassword(QStringLiteral("p w"))));
    ASSERT_EQ(http.requests().size(), 1);
    const test::ReceivedRequest& seen = http.requests().front();
    // A DELETE with a body is unusual, so the scripted transport is not proof enough; here the
    // method, the headers and the body are read as they arrived over a socket.
    EXPECT_EQ(seen.method, "DELETE");
    EXPECT_EQ(seen.target, "/api/v1/me");
    EXPECT_EQ(seen.header("Authorization"), "Bearer tok");
    EXPECT_EQ(seen.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(seen.body, R"({"password":"p w"})");
    // The local session ends here too, as it does with the scripted transport.
    EXPECT_FALSE(sessions->session());
}

} // namespace
} // namespace vantrop
