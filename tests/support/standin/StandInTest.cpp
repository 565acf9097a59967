// The API stand-in as a child process on a real loopback socket, driven by the real ApiClient, transport and
// services.
#include "support/StandIn.h"
#include "core/account/AccountDeletion.h"
#include "core/account/AccountInfo.h"
#include "core/account/AccountRequests.h"
#include "core/account/CodeSent.h"
#include "core/api/ApiClient.h"
#include "core/api/InMemorySessionStore.h"
#include "core/api/LanguageOption.h"
#include "core/api/QtHttpTransport.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/UUIDv7.h"
#include "core/language/AskService.h"
#include "core/language/ExpressService.h"
#include "core/language/ResultFollowupClient.h"
#include "core/language/RouteClient.h"
#include "core/language/TranslateService.h"
#include "core/language/TtsClient.h"
#include "core/library/Categories.h"
#include "core/library/LibraryService.h"
#include "core/library/Preferences.h"
#include "core/writing/GrammarNotesClient.h"
#include "core/writing/SentenceGroups.h"
#include "core/writing/WriteService.h"
#include "platform/speech/AudioOutput.h"
#include "support/AsyncTestHelpers.h"
#include "support/LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using vantrop::test::StandIn;
using vantrop::test::waitFor;

namespace vantrop {
namespace {

// The address appears in assertions as well as in requests: the account and session must report it
// back, and both the request log and the library file are searched for its absence. It therefore
// has to stay distinct from other text that those files may rightly hold.
const QString email = QStringLiteral("mira.stand@example.org");
// Has to pass the demo's length check, which refuses a five-letter password, and must differ from
// the other passwords used below, since those tests expect a refusal or a changed password.
const QString password = QStringLiteral("Harbour-Light-42");

// A stand-in, an ApiClient that talks to it over QtHttpTransport and the account requests through it.
struct Connected {
    // The timeout belongs to the transport, so it covers the sign-in as well as the request under
    // test. Tests that pass a folder can build a second object on the same folder to imitate a
    // restart.
    explicit Connected(StandIn::Mode mode, std::chrono::milliseconds timeout = 5s,
                       std::optional<QString> dataDir = std::nullopt)
        : standIn(mode, std::nullopt, std::move(dataDir)),
          transport(std::make_shared<QtHttpTransport>(timeout, QtHttpTransport::Proxy::none))
    {}

    StandIn standIn;
    std::shared_ptr<QtHttpTransport> transport;
    // The client gets this same store, so a test can read the session the client renewed, or save
    // an older one over it to make the next request start from that.
    std::shared_ptr<InMemorySessionStore> sessions = std::make_shared<InMemorySessionStore>();
    // The base URL is asked for through a callback that captures this object, so a copied or moved
    // Connected would keep pointing at the old one. The version and the "ja" given here reach the
    // server as the X-QZ-Client and X-QZ-Lang headers, which the first test checks.
    ApiClient api{transport, sessions, [this] { return standIn.baseURL(); }, ClientInfo{QStringLiteral("1.0"), false},
                  [] { return QStringLiteral("ja"); }};
    AccountRequests account{api};

    // The log lines of requests to a path below "/api/v1", in order.
    QList<JSONValue> lines(const QString& path) const
    {
        // Paths are compared whole and without the method: "/me" finds "/api/v1/me" but not
        // "/api/v1/me/account", and a GET and a POST to one path both count. A line with no path
        // compares unequal and is skipped.
        QList<JSONValue> result;
        for (const JSONValue& line : standIn.logLines()) {
            if (line.member("path") == JSONValue(ApiClient::apiPrefix + path))
                result.append(line);
        }
        return result;
    }
};

// A missing member and a member that is not a string both give an empty string, so nested lookups
// can be chained without checks. The price is that a comparison with an empty string cannot tell
// these cases from a member that really is empty.
QString text(const JSONValue& value, const char* member)
{
    return value.member(QLatin1StringView(member)).value_or(JSONValue()).stringValue().value_or(QString());
}

// Takes a raw literal so that scripts and bodies can be written as they go over the wire. The
// parameter hides the text() helper inside this function.
JSONValue json(const char* text)
{
    return JSONParser::parse(text);
}

// The two scripted replies are used up in order: the first translate gets the 401, the client then
// posts a refresh, which the script leaves to the demo, and the repeated translate gets "hola".
// The caller sees one successful translation and no error.
TEST(StandIn, ActionRequestRenewsTheSessionAfterAScripted401)
{
    Connected c(StandIn::Mode::script);
    c.standIn.loadScript(json(R"({"replies": {"POST /translate": [
        {"status": 401, "code": "UNAUTHORIZED", "message": "expired"},
        {"data": {"translated": "hola", "termType": "word"}}]}})"));
    const Session signedIn = waitFor(c.account.login(email, password));
    // The callback supplies the target language, as translateForAction is called without one.
    TranslateService translate(c.api, 8, [] { return std::optional<QString>(QStringLiteral("es")); });

    const Translation result =
        waitFor(translate.translateForAction(QStringLiteral("hello"), QStringLiteral("act-0001")));

    EXPECT_EQ(result, (Translation{QStringLiteral("hello"), QStringLiteral("hola"), QStringLiteral("word")}));
    // A third translate finds the reply list used up and gets its last entry once more, so "world"
    // also becomes "hola".
    EXPECT_EQ(waitFor(translate.translate(QStringLiteral("world"))).translated, QStringLiteral("hola")); // repeats
    const std::optional<Session> renewed = c.sessions->load();
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed->accessToken, signedIn.accessToken);
    EXPECT_NE(renewed->refreshToken, signedIn.refreshToken); // the refresh token rotates
    EXPECT_EQ(renewed->user.id, signedIn.user.id);
    EXPECT_EQ(renewed->user.email, email);

    QStringList seen;
    // The log has a fifth line by now, from translating "world". The first four are the sign-in,
    // the refused request, the renewal and the retry, and their order is the point of the check.
    for (const JSONValue& line : c.standIn.logLines().mid(0, 4))
        seen.append(text(line, "method") + u' ' + text(line, "path") + u' ' + text(line, "reply"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("POST /api/v1/auth/login demo"),
                                 QStringLiteral("POST /api/v1/translate script"),
                                 QStringLiteral("POST /api/v1/auth/refresh demo"),
                                 QStringLiteral("POST /api/v1/translate script")}));
    // The retry must carry the same action id as the refused request, so that both count as one
    // action. The later "world" request was sent without that id and is cut off by mid(0, 2).
    for (const JSONValue& line : c.lines(QStringLiteral("/translate")).mid(0, 2)) { // the request and its retry
        const JSONValue headers = line.member("headers").value_or(JSONValue());
        EXPECT_EQ(text(headers, "X-QZ-Action"), QStringLiteral("act-0001"));
        EXPECT_EQ(text(headers, "X-QZ-Lang"), QStringLiteral("ja"));
        EXPECT_TRUE(text(headers, "X-QZ-Client").startsWith(QStringLiteral("vantrop-linux/1.0")));
        EXPECT_EQ(text(line, "authorization"), QStringLiteral("Bearer ***"));
    }
}

// Covers both ends of a session's life. With a live refresh token an expired access token is
// replaced unseen by the caller; with a dead refresh token the renewal fails, the caller gets
// NeedLoginError and the stored session is removed.
TEST(StandIn, ExpiredAccessTokensRenewAndLoggedOutSessionsEnd)
{
    Connected c(StandIn::Mode::script);
    const Session first = waitFor(c.account.login(email, password));
    // Ends the access tokens handed out so far while leaving the refresh tokens usable, which is
    // why the next request can still succeed after one renewal.
    c.standIn.expireTokens();

    const AccountInfo info = waitFor(c.account.accountInfo());
    EXPECT_EQ(info.email, email);
    QStringList replies;
    for (const JSONValue& line : c.standIn.logLines())
        replies.append(text(line, "path") + u' ' + text(line, "reply"));
    // The first line is the sign-in and is skipped. What remains is the refused request, the
    // renewal and the same request answered.
    EXPECT_EQ(replies.mid(1),
              (QStringList{QStringLiteral("/api/v1/me/account unauthorized"),
                           QStringLiteral("/api/v1/auth/refresh demo"), QStringLiteral("/api/v1/me/account demo")}));

    // The renewed refresh token is revoked by the sign-out; the one renewed before was ended by the renewal.
    const Session renewed = *c.sessions->load();
    // Sign-out is not awaited here; its request travels in the background. The session was copied
    // out of the store beforehand, because the test needs to put it back afterwards.
    c.account.signOut();
    // Until the logout line is in the log, the server may not have seen the sign-out, and the
    // first case below could still renew its session and fail the test.
    ASSERT_TRUE(vantrop::test::LoopbackHttpServer::waitUntil(
        [&] { return !c.lines(QStringLiteral("/auth/logout")).isEmpty(); }));
    struct Case {
        const char* name;
        Session stored;
    };
    const Case cases[] = {{"logged out", renewed}, {"renewed before", first}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Puts a dead session back as if it were still signed in. Expiring the tokens again makes
        // the request depend on the refresh token, so the outcome is decided by that token and not
        // by an access token that happens to be valid.
        c.sessions->save(row.stored);
        c.standIn.expireTokens();
        EXPECT_THROW(waitFor(c.account.accountInfo()), NeedLoginError);
        EXPECT_FALSE(c.sessions->load());
    }
}

// Sends secrets through the different kinds of request that carry them, then searches the raw log
// for the values. They travel in bodies, in the authorization header and, for one address, inside
// free text.
TEST(StandIn, LogMasksPasswordsCodesTokensAndAddresses)
{
    Connected c(StandIn::Mode::script);
    const QString code = QStringLiteral("482913");
    const QString newPassword = QStringLiteral("Quiet-Meadow-77");
    waitFor(c.account.sendRegisterCode(email));
    waitFor(c.account.registerAccount(email, password, code, QStringLiteral("Mira")));
    const Session login = waitFor(c.account.login(email, password));
    waitFor(c.account.sendPasswordCode(email));
    // From here on the account has the new password, so the deletion at the end has to confirm
    // with that one. The reset returns tokens of its own, which join the list of values searched
    // for.
    const Session reset = waitFor(c.account.resetPassword(email, code, newPassword));
    const QString idToken = waitFor(c.account.googleDesktopToken(
        QStringLiteral("4/0AbCdEfG"), QStringLiteral("verifier-9f8e7d"), QStringLiteral("http://127.0.0.1:5000/")));
    TranslateService translate(c.api, 8);
    // The address sits in the middle of a sentence rather than in a member of its own, so masking
    // by member name would not catch it. The words around it have to survive.
    waitFor(translate.translate(QStringLiteral("write to other.person@example.net today")));
    c.standIn.expireTokens();
    waitFor(c.account.accountInfo()); // a renewal sends the refresh token
    // Read before the deletion, since deleting the account ends the session and would leave the
    // store without one to copy.
    const Session renewed = *c.sessions->load();
    waitFor(c.account.deleteAccount(AccountDeletion::byPassword(newPassword)));

    const QByteArray log = c.standIn.logText();
    // Two code requests, the registration, the sign-in, the reset, the Google token and the
    // translation make seven; the refused account request, the renewal and its retry make ten; the
    // deletion makes eleven. Without this count an incomplete log would pass the search below for
    // the wrong reason.
    ASSERT_EQ(c.standIn.logLines().size(), 11);
    const QString secrets[] = {email,
                               QStringLiteral("other.person@example.net"),
                               password,
                               newPassword,
                               code,
                               login.accessToken,
                               login.refreshToken,
                               reset.accessToken,
                               reset.refreshToken,
                               renewed.accessToken,
                               renewed.refreshToken,
                               QStringLiteral("4/0AbCdEfG"),
                               QStringLiteral("verifier-9f8e7d"),
                               idToken};
    // The search runs over the text of the whole log instead of over single members, so a value
    // that leaks into an unexpected place is found too.
    for (const QString& secret : secrets) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_FALSE(log.contains(secret.toUtf8()));
    }
    // The counterpart of the search: masking replaces the values alone and leaves the member
    // names, their order and harmless values such as the display name, so the log stays useful for
    // other tests.
    EXPECT_TRUE(log.contains(R"("body":{"email":"***","password":"***","code":"***","displayName":"Mira")"));
    EXPECT_TRUE(log.contains(R"("text":"write to *** today")"));
    EXPECT_TRUE(log.contains(R"("authorization":"Bearer ***")"));
}

// Proves that a test can stop the world between request and reply: the request has arrived and is
// held, the client's task is unfinished, and it completes after the release.
TEST(StandIn, HeldReplyWaitsUntilReleased)
{
    Connected c(StandIn::Mode::script);
    c.standIn.loadScript(json(R"({"replies": {"/translate": {"hold": true, "data": {"translated": "later"}}}})"));
    waitFor(c.account.login(email, password));
    TranslateService translate(c.api, 8);

    // A QCoro task starts running when it is called, so the request is already on its way although
    // nothing waits for the result yet.
    QCoro::Task<Translation> pending = translate.translate(QStringLiteral("wait"));
    ASSERT_TRUE(c.standIn.waitForHeld(1));
    EXPECT_FALSE(pending.isReady());
    // A release names a path and returns how many replies it let go. Another path must give 0 and
    // leave the held reply where it is, or the next line could not count 1.
    EXPECT_EQ(c.standIn.release(QStringLiteral("/other")), 0);
    EXPECT_EQ(c.standIn.release(QStringLiteral("/translate")), 1);

    // A task can be moved but not copied, so it is handed over to waitFor and must not be used
    // after this.
    EXPECT_EQ(waitFor(std::move(pending)).translated, QStringLiteral("later"));
    EXPECT_EQ(c.standIn.heldCount(), 0);
}

// Each row scripts one reply to a translation and states the status, the code and, where given,
// the text of the resulting ApiError. Status 0 with NETWORK stands for no usable HTTP reply at
// all; a body that cannot be decoded keeps the HTTP status but has no code.
TEST(StandIn, BadRepliesBecomeTheClientsErrors)
{
    struct Case {
        const char* name;
        const char* reply;
        std::chrono::milliseconds timeout;
        int status;
        std::optional<QString> code;
        QString message; // empty: not compared
    };
    // The defaults matter in these rows: garbage without a status is sent as 200, and a reply with
    // a code but no status as 400. In the last row the reply is due after 3000 ms while the client
    // gives up after 300 ms.
    const Case cases[] = {
        {"dropped connection", R"({"drop": true})", 5s, 0, QStringLiteral("NETWORK"),
         L::errorText(QStringLiteral("NETWORK"))},
        {"garbage body", R"({"garbage": true})", 5s, 200, std::nullopt, L::text(QStringLiteral("error.unknown"))},
        {"garbage with a 502", R"({"garbage": "oops", "status": 502})", 5s, 502, std::nullopt,
         L::text(QStringLiteral("error.unknown"))},
        {"scripted refusal",
         R"({"status": 409, "code": "ALREADY_EXISTS", "message": "taken"})",
         5s,
         409,
         QStringLiteral("ALREADY_EXISTS"),
         {}},
        // A code the packs have no text for, so the server's message is the one shown.
        {"code without status", R"({"code": "NOT_A_KNOWN_CODE", "message": "Too long"})", 5s, 400,
         QStringLiteral("NOT_A_KNOWN_CODE"), QStringLiteral("Too long")},
        {"slower than the deadline",
         R"({"delayMs": 3000, "data": {"translated": "late"}})",
         300ms,
         0,
         QStringLiteral("NETWORK"),
         {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Connected c(StandIn::Mode::script, row.timeout);
        c.standIn.loadScript(JSONValue::object(
            {{QStringLiteral("replies"), JSONValue::object({{QStringLiteral("/translate"), json(row.reply)}})}}));
        // The script names one path, so the demo answers the sign-in. In the deadline row this
        // request also has to finish within 300 ms.
        waitFor(c.account.login(email, password));
        TranslateService translate(c.api, 8);
        try {
            waitFor(translate.translate(QStringLiteral("hello")));
            // Records a failure without throwing, so it does not land in the handler below; a
            // translation that wrongly succeeds is reported here and the loop goes on.
            ADD_FAILURE() << "no error";
        } catch (const ApiError& error) {
            EXPECT_EQ(error.status(), row.status);
            EXPECT_EQ(error.code(), row.code);
            if (!row.message.isEmpty()) {
                EXPECT_EQ(error.message(), row.message);
            }
        }
        EXPECT_TRUE(c.sessions->load()); // none of these ends the session
    }
}

TEST(StandIn, ScriptsAreCheckedAndUnscriptedPathsCanBeRefused)
{
    Connected c(StandIn::Mode::script);
    // Well-formed JSON in each row, so the refusal is about content: a root that is no object, a
    // path without its slash, an unknown method, a status out of range, an unknown member ("delay"
    // where "delayMs" is meant), an empty reply list, an unknown word for "unscripted", an empty
    // condition and a condition without a name.
    const char* const bad[] = {
        R"([])",
        R"({"replies": {"translate": {}}})",
        R"({"replies": {"FETCH /translate": {}}})",
        R"({"replies": {"/translate": {"status": 99}}})",
        R"({"replies": {"/translate": {"delay": 5}}})",
        R"({"replies": {"/translate": []}})",
        R"({"unscripted": "maybe"})",
        R"({"replies": {"/translate?": {}}})",
        R"({"replies": {"/translate?=en": {}}})",
    };
    for (const char* script : bad) {
        SCOPED_TRACE(script);
        EXPECT_THROW(c.standIn.loadScript(json(script)), std::runtime_error);
    }

    // The control interface answers only requests that name a loopback host (no page of another site reaches it).
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, c.standIn.port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    // Written by hand over a plain socket, as the connection has to go to loopback while the Host
    // header names another host. The address connected to is therefore not what decides the 403.
    socket.write("POST /__stand-in/expire-tokens HTTP/1.1\r\nHost: stand-in.example:80\r\nContent-Length: 0\r\n\r\n");
    QByteArray reply;
    while (!reply.contains("\r\n\r\n") && socket.waitForReadyRead(3000))
        reply += socket.readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 403 ")) << reply.constData();

    // Even the sign-in is refused now, because the demo no longer steps in for paths without a
    // script.
    c.standIn.loadScript(json(R"({"unscripted": "notFound"})"));
    try {
        waitFor(c.account.login(email, password));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), 404);
        EXPECT_EQ(error.code(), QStringLiteral("NOT_FOUND"));
    }
    // The first log line is the sign-in, so neither the refused scripts nor the control request
    // before it left a line there. With an empty log, value(0) gives a default value and the
    // comparison fails instead of reading past the end.
    EXPECT_EQ(text(c.standIn.logLines().value(0), "reply"), QStringLiteral("notFound"));
}

// Walks through the services once against the demo to show that its answers have the shape the
// real clients decode. Later steps build on earlier ones: the categories and the analysis refer to
// the entry saved in between.
TEST(StandIn, DemoAnswersDecodeThroughTheServices)
{
    Connected c(StandIn::Mode::demo);
    // The demo accepts invented credentials, but not without limits: a password that is too short
    // and, on the next line, a code of five digits are refused as a real service would refuse
    // them.
    EXPECT_THROW(waitFor(c.account.login(email, QStringLiteral("short"))), ApiError);
    EXPECT_THROW(waitFor(c.account.registerAccount(email, password, QStringLiteral("12345"), std::nullopt)), ApiError);
    EXPECT_EQ(waitFor(c.account.sendRegisterCode(email)).expiresInSeconds, 600);
    waitFor(c.account.registerAccount(email, password, QStringLiteral("123456"), QStringLiteral("Mira")));
    const Session session = waitFor(c.account.login(email, password));
    EXPECT_EQ(session.user.email, email);
    EXPECT_FALSE(session.user.id.isNull());
    EXPECT_EQ(waitFor(c.account.accountInfo()),
              (AccountInfo{email, QStringLiteral("Mira"), true, QStringList{QStringLiteral("password")}}));

    EXPECT_FALSE(waitFor(LanguageOption::fetchAll(c.api)).isEmpty());

    TranslateService translate(c.api, 8);
    const Translation translation = waitFor(translate.translate(QStringLiteral("good morning")));
    EXPECT_EQ(translation.translated, QStringLiteral("[stand-in] 早上好")); // into zh-CN when none is stored
    EXPECT_EQ(translation.termType, QStringLiteral("phrase"));

    WriteService write(c.api);
    // Four mistakes for the four changes expected below: "i", "recieve", "teh" and "alot". The
    // last one turns one word into two, so output positions after it no longer match the draft's.
    const QString draft = QStringLiteral("i will recieve teh parcel. It is alot!");
    const WriteResult checked = waitFor(write.write(draft, WriteMode::fix, WriteScene::general));
    EXPECT_EQ(checked.corrected, QStringLiteral("I will receive the parcel. It is a lot!"));
    ASSERT_EQ(checked.changes.size(), 4);
    for (const WriteChange& change : checked.changes) {
        SCOPED_TRACE(change.from.toStdString());
        // The ranges are optional, and the two checks below dereference them, so the test has to
        // stop here when one is missing.
        ASSERT_TRUE(change.draftRange && change.outputRange);
        EXPECT_EQ(draft.mid(change.draftRange->start, change.draftRange->length()), change.from);
        EXPECT_EQ(checked.corrected.mid(change.outputRange->start, change.outputRange->length()), change.to);
    }
    ASSERT_EQ(checked.groups.size(), 2);
    EXPECT_EQ(checked.groups[1].correctedSentence, QStringLiteral("It is a lot!"));

    // Preferences pushed from one settings file are pulled into another.
    QTemporaryDir dir;
    // The two settings files stand for two devices. The second starts with another value,
    // "learning", so finding "work" there afterwards can only come from what the first one pushed
    // to the server.
    SettingsStore pushed{dir.filePath(QStringLiteral("a.json"))};
    pushed.update([](AppSettings& settings) { settings.usageMode = QStringLiteral("work"); });
    Preferences::markPending({Preferences::Key::usageMode}, pushed);
    EXPECT_TRUE(waitFor(Preferences::pushPending(c.api, pushed)));
    SettingsStore pulled{dir.filePath(QStringLiteral("b.json"))};
    pulled.update([](AppSettings& settings) { settings.usageMode = QStringLiteral("learning"); });
    EXPECT_EQ(waitFor(Preferences::pull(c.api, pulled)), (Preferences::PullResult{true, true}));
    EXPECT_EQ(pulled.settings().usageMode, QStringLiteral("work"));

    const QList<CategoryRow> rows = Categories::rows(waitFor(fetchCategories(c.api)));
    ASSERT_EQ(rows.size(), 4);
    // A nested category is listed with its parent's name in front, joined by " / ". The rows are
    // picked by position below, so this test depends on the demo's category order.
    EXPECT_EQ(rows[2].path, QStringLiteral("Work / Meetings"));
    RetryQueue queue(dir.filePath(QStringLiteral("queue.json")));
    RecentSaves recent(dir.filePath(QStringLiteral("recent.json")));
    LibraryService library(c.api, queue, recent);
    const SaveResult saved = waitFor(library.save(QStringLiteral("harbour"), QStringLiteral("port"), std::nullopt));
    ASSERT_TRUE(saved.singleEntry());
    // The ids replace whatever categories the entry had, and the answer lists them with their full
    // path, which is why the comparison expects the parent's name as well.
    const QList<CategoryRef> refs =
        waitFor(setEntryCategories(c.api, saved.singleEntry()->id, {rows[2].id}, QStringLiteral("user")));
    EXPECT_EQ(refs, (QList<CategoryRef>{{rows[2].id, QStringLiteral("Work / Meetings")}}));
    const QList<CategorySuggestion> suggested = waitFor(suggestCategories(c.api, {saved.singleEntry()->id}));
    ASSERT_EQ(suggested.size(), 1);
    EXPECT_EQ(suggested[0].candidates, (QList<QUuid>{rows[3].id, rows[0].id})); // Travel, then Daily life
    const QString at = QStringLiteral("2026-01-01T00:00:00Z");
    // The sections travel as a string that contains JSON, not as a nested object. The entry id has
    // to be that of the entry saved above.
    const JSONValue analysis =
        JSONValue::object({{QStringLiteral("entryId"), JSONValue::fromUUID(saved.singleEntry()->id)},
                           {QStringLiteral("sections"), QStringLiteral("{}")},
                           {QStringLiteral("schemaVersion"), QStringLiteral("1.0")},
                           {QStringLiteral("analyzedAt"), at},
                           {QStringLiteral("updatedAt"), at}});
    EXPECT_FALSE(waitFor(library.pushAnalyses(JSONArray{analysis})));
    // An empty queue shows that neither the save nor the analysis was put aside for a later
    // attempt: the demo accepted both at once.
    EXPECT_EQ(queue.count(), 0);

    AskService ask(c.api, 8);
    EXPECT_TRUE(waitFor(ask.best(QStringLiteral("How do I ask someone to repeat?"))).way);
    EXPECT_FALSE(waitFor(ask.more(QStringLiteral("How do I ask someone to repeat?"))).ways.isEmpty());
    ExpressService express(c.api, 8);
    EXPECT_TRUE(waitFor(express.best(QStringLiteral("repeat please"))).best.startsWith(QStringLiteral("[stand-in]")));
    RouteClient route(c.api);
    const RouteDecision decision =
        waitFor(route.route(QStringLiteral("How do I say thank you?"), std::nullopt, QStringLiteral("act-route-1")));
    EXPECT_EQ(decision.kind, RouteKind::howToSay);
    EXPECT_EQ(decision.subject, QStringLiteral("thank you"));
    TtsClient tts(c.api);
    // "RIFF" is the opening of a WAV file, so the answer is audio data and not a JSON body passed
    // through.
    EXPECT_TRUE(waitFor(tts.synthesize(QStringLiteral("hello"), QStringLiteral("en-US"))).startsWith("RIFF"));

    GrammarNotesClient notes(c.api);
    // A new account already has one writing record, supplied by the demo. Other tests here count
    // on it: a total of 3 after two keeps, or of 1 when nothing was kept.
    EXPECT_EQ(waitFor(notes.records(1, 20)).totalCount, 1);
    const Paged<GrammarPointSummary> points = waitFor(notes.points(std::nullopt, 1, 20));
    ASSERT_EQ(points.items.size(), 2);
    EXPECT_EQ(waitFor(notes.point(points.items[0].id)).history.size(), 1);
    EXPECT_EQ(waitFor(notes.stats(7)).days, 7);
}

// Each row sends a text with a target language and compares the whole answer, prefix included. It
// then looks for that text and target in the log.
TEST(StandIn, DemoTranslatesThroughItsPhraseBookAndLogsTheText)
{
    struct Case {
        const char* name;
        const char* text;
        const char* target;
        const char* translated;
    };
    // The longest match wins: taking "Thank you" first would leave "very much" behind in English.
    // Matches end at word borders, capitals and punctuation are carried over, and text the book
    // does not know stays as it was. "zh-CN", "zh-Hans" and "zh" all lead to the Chinese column,
    // and a text already in the target language turns into English.
    const Case cases[] = {
        {"a phrase into Chinese", "good morning", "zh-CN", "[stand-in] 早上好"},
        {"the longest phrase first, capital kept", "Thank you very much", "es", "[stand-in] Muchas gracias"},
        {"phrases among other text", "See you tomorrow, friend!", "de", "[stand-in] Bis morgen, Freund!"},
        {"a script tag", "hello", "zh-Hans", "[stand-in] 你好"},
        {"Chinese into English", "早上好", "en", "[stand-in] good morning"},
        {"French into English", "merci beaucoup", "en", "[stand-in] thank you very much"},
        {"Japanese into English", "ありがとう", "en", "[stand-in] thank you"},
        {"only whole words", "category", "ja", "[stand-in] category"},
        {"no known phrase", "quarterly synergy", "fr", "[stand-in] quarterly synergy"},
        {"a target the book lacks", "hello", "ko", "[stand-in] hello"},
        {"a word in the target language gets English", "gracias", "es", "[stand-in] thank you"},
        {"the same in another language", "明天见", "zh", "[stand-in] see you tomorrow"},
    };
    Connected c(StandIn::Mode::demo);
    waitFor(c.account.login(email, password));
    TranslateService translate(c.api, 8);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The literals are UTF-8 bytes, and several hold Chinese or Japanese text, so they are
        // decoded explicitly here and for the expected values.
        const QString sent = QString::fromUtf8(row.text);
        const Translation result = waitFor(translate.translate(sent, QString::fromUtf8(row.target)));
        EXPECT_EQ(result.translated, QString::fromUtf8(row.translated));
        // The log holds what the client sent, so a test can check the captured text reached the server.
        EXPECT_TRUE(c.standIn.waitForRequest(QStringLiteral("/translate"), [&](const JSONValue& body) {
            return text(body, "text") == sent && text(body, "target") == QString::fromUtf8(row.target);
        }));
    }
}

// The demo's router: a question is answered, a sentence checked, a word or a phrase translated.
TEST(StandIn, DemoRoutesByWhatWasTyped)
{
    struct Case {
        const char* text;
        RouteKind kind;
    };
    Connected c(StandIn::Mode::demo);
    waitFor(c.account.login(email, password));
    RouteClient route(c.api);
    // Counts up so that each route request has an action id of its own, "act-1" to "act-5", and no
    // two rows pass for repeats of one action.
    int action = 0;
    // The question mark makes the third row a question, while the full stop marks the fourth as a
    // sentence. The last row has no closing mark and is still taken for a sentence, unlike the
    // three words of the first.
    for (const Case& row :
         {Case{"see you tomorrow", RouteKind::translate}, Case{"gracias", RouteKind::translate},
          Case{"What time does the train leave?", RouteKind::ask}, Case{"i has a apple.", RouteKind::check},
          Case{"yesterday we was going to the big market near the station", RouteKind::check}}) {
        SCOPED_TRACE(row.text);
        const RouteDecision decision =
            waitFor(route.route(QString::fromUtf8(row.text), std::nullopt, u"act-%1"_qs.arg(++action)));
        EXPECT_EQ(decision.kind, row.kind);
    }
}

TEST(StandIn, DemoExpressAnswersBothStages)
{
    struct Case {
        const char* name;
        const char* text;
        const char* language;
        const char* best;
        QList<ExpressTerm> terms;
    };
    // The best wording is a complete sentence: it starts with a capital and gets a closing mark,
    // and the full-width question mark becomes an ASCII one. Text in a script the book does not
    // know is labelled "und" and gets a fixed sentence.
    const Case cases[] = {
        {"Chinese", "谢谢", "zh", "[stand-in] Thank you.", {{u"thank you"_s, u"谢谢"_s}}},
        {"Spanish, two phrases",
         "hola amigo",
         "es",
         "[stand-in] Hello friend.",
         {{u"hello"_s, u"hola"_s}, {u"friend"_s, u"amigo"_s}}},
        {"a full-width question mark", "你好吗？", "zh", "[stand-in] How are you?", {{u"how are you"_s, u"你好吗"_s}}},
        {"English restated", "could you send it?", "en", "[stand-in] Could you send it?", {}},
        {"a script the book lacks", "감사합니다", "und", "[stand-in] Here is how to say it.", {}},
    };
    Connected c(StandIn::Mode::demo);
    waitFor(c.account.login(email, password));
    ExpressService express(c.api, 8);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QString sent = QString::fromUtf8(row.text);
        // The second stage is asked while the first is still on its way, as the bubble does.
        QCoro::Task<ExpressBest> best = express.best(sent, QStringLiteral("act-express"));
        // Both stages carry the same text and the same action id. Starting this one before the
        // first is awaited puts two requests in flight at once, so neither may rely on the other's
        // answer.
        QCoro::Task<ExpressMore> more = express.more(sent, QStringLiteral("act-express"));
        const ExpressBest first = waitFor(std::move(best));
        EXPECT_EQ(first.language, QString::fromUtf8(row.language));
        EXPECT_EQ(first.best, QString::fromUtf8(row.best));
        EXPECT_EQ(first.ask, sent);
        const ExpressMore second = waitFor(std::move(more));
        EXPECT_EQ(second.alternatives.size(), 2);
        // Rows with an empty list leave the terms unchecked; an empty list here does not claim
        // that the demo returns none.
        if (!row.terms.isEmpty()) {
            EXPECT_EQ(second.terms, row.terms);
        }
        EXPECT_FALSE(second.tip.isEmpty());
    }
    QStringList parts;
    for (const JSONValue& line : c.lines(QStringLiteral("/ai/express")).mid(0, 2))
        parts.append(text(line.member("body").value_or(JSONValue()), "part"));
    // The two requests were sent side by side, so their order in the log is not fixed. Sorting
    // makes the comparison depend on the presence of both parts alone.
    parts.sort();
    EXPECT_EQ(parts, (QStringList{QStringLiteral("best"), QStringLiteral("more")}));
}

// Conditions on the body tell the two parts of one endpoint apart: the first part held, the second answered (or
// refused) meanwhile; a translation into English scripted while other targets keep the demo's.
TEST(StandIn, ScriptConditionsSelectByBodyMembers)
{
    Connected c(StandIn::Mode::script);
    // The text after "?" in a key is matched against the body's members and is percent-encoded
    // UTF-8. Several conditions joined by "&" must all hold. The entry without a condition would
    // answer both parts, and its "unconditioned" never showing up below proves that the more
    // specific entries win.
    c.standIn.loadScript(json(R"({"replies": {
        "POST /ai/express?part=best": {"hold": true, "data": {"language": "zh", "best": "Thanks a lot."}},
        "POST /ai/express?part=more": [{"data": {"alternatives": [{"english": "Many thanks.", "tag": "formal"}]}},
                                       {"status": 500, "code": "BUSY", "message": "busy"}],
        "/ai/express": {"data": {"best": "unconditioned"}},
        "POST /translate?target=en&text=%E8%B0%A2%E8%B0%A2": {"data": {"translated": "thanks, scripted"
}
}
}
})"));
    waitFor(c.account.login(email, password));
    ExpressService express(c.api, 8);

    QCoro::Task<ExpressBest> best = express.best(QStringLiteral("谢谢"));
    // Waits until the first part is really held. Otherwise the second could be answered before the
    // first had arrived, and nothing would be shown about answering past a held reply.
    ASSERT_TRUE(c.standIn.waitForHeld(1));
    const ExpressMore more = waitFor(express.more(QStringLiteral("谢谢")));
    EXPECT_EQ(more.alternatives, (QList<ExpressAlternative>{{u"Many thanks."_s, u"formal"_s}}));
    EXPECT_FALSE(best.isReady());
    // A release goes by the path without its conditions, though the held reply came from an entry
    // that has one.
    EXPECT_EQ(c.standIn.release(QStringLiteral("/ai/express")), 1);
    EXPECT_EQ(waitFor(std::move(best)).best, QStringLiteral("Thanks a lot."));
    // The text differs but the condition looks at "part" alone, so this request takes the second
    // reply of that entry, the 500.
    EXPECT_THROW(waitFor(express.more(QStringLiteral("谢谢谢谢"))), ApiError); // the entry's next reply

    TranslateService translate(c.api, 8);
    // Target and text both match the scripted conditions. The next two calls each change one of
    // them, first the target and then the text, and both fall back to the demo.
    EXPECT_EQ(waitFor(translate.translate(QStringLiteral("谢谢"), QStringLiteral("en"))).translated,
              QStringLiteral("thanks, scripted"));
    EXPECT_EQ(waitFor(translate.translate(QStringLiteral("谢谢"), QStringLiteral("de"))).translated,
              QStringLiteral("[stand-in] 谢谢")); // unscripted: the demo's
    EXPECT_EQ(waitFor(translate.translate(QStringLiteral("hello"), QStringLiteral("en"))).translated,
              QStringLiteral("[stand-in] hello"));
}

// Speech takes two requests, one that asks for the synthesis and one that fetches the audio. The
// second half scripts a failure for the first of them and checks that its status and code reach
// the caller.
TEST(StandIn, DemoSpeechIsPlayableAudioAndScriptedFailuresReachTheClient)
{
    Connected c(StandIn::Mode::demo);
    waitFor(c.account.login(email, password));
    TtsClient tts(c.api);
    const QByteArray audio = waitFor(tts.synthesize(QStringLiteral("Thank you."), QStringLiteral("female-us-ava")));
    EXPECT_TRUE(platform::looksPlayable(audio));
    const QList<JSONValue> fetched = c.standIn.logLines();
    ASSERT_FALSE(fetched.isEmpty());
    // The last logged request is the fetch, not the synthesis. Just the beginning of the file name
    // is compared.
    EXPECT_TRUE(text(fetched.back(), "path").startsWith(QStringLiteral("/api/v1/tts/audio/stand-in-")));

    c.standIn.scriptReply(QStringLiteral("POST /tts/synthesize"),
                          StandIn::failure(503, QStringLiteral("TTS_UNAVAILABLE"), QStringLiteral("No voice now.")));
    try {
        // The same text and voice succeeded a moment ago, so the 503 also shows that this call
        // went to the server again.
        waitFor(tts.synthesize(QStringLiteral("Thank you."), QStringLiteral("female-us-ava")));
        ADD_FAILURE() << "no error";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), 503);
        EXPECT_EQ(error.code(), QStringLiteral("TTS_UNAVAILABLE"));
    }
}

// Saves and their categories outlive the stand-in when it keeps them in a folder, per account.
TEST(StandIn, DemoLibrarySurvivesARestart)
{
    QTemporaryDir data;
    QTemporaryDir files;
    RetryQueue queue(files.filePath(QStringLiteral("queue.json")));
    RecentSaves recent(files.filePath(QStringLiteral("recent.json")));
    QUuid savedId;
    QList<CategoryRow> rows;
    {
        Connected c(StandIn::Mode::demo, 5s, data.path());
        waitFor(c.account.login(email, password));
        LibraryService library(c.api, queue, recent);
        rows = Categories::rows(waitFor(fetchCategories(c.api)));
        ASSERT_EQ(rows.size(), 4);
        const SaveResult saved =
            waitFor(library.save(QStringLiteral("train ticket"), QStringLiteral("火车票"), std::nullopt));
        ASSERT_TRUE(saved.singleEntry());
        savedId = saved.singleEntry()->id;
        EXPECT_TRUE(saved.singleEntry()->categories.isEmpty());
        const QList<CategorySuggestion> suggested = waitFor(suggestCategories(c.api, {savedId}));
        ASSERT_EQ(suggested.size(), 1);
        EXPECT_EQ(suggested[0].candidates, (QList<QUuid>{rows[3].id, rows[0].id}));
        // Puts the entry under "Travel", the first suggestion, so that there is a category
        // assignment to find after the restart and not merely an entry.
        waitFor(setEntryCategories(c.api, savedId, {rows[3].id}, QStringLiteral("ai")));
        EXPECT_TRUE(waitFor(library.quickSave(QStringLiteral("call the harbour office"))).singleEntry());
    }
    QFile file(QDir(data.path()).filePath(QStringLiteral("stand-in-library.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The same address signs in again below and finds its entries, so the key in the file has to
    // be the same in both runs without being the address.
    EXPECT_FALSE(file.readAll().contains(email.toUtf8())) << "kept by user id, not by address";

    Connected c(StandIn::Mode::demo, 5s, data.path());
    waitFor(c.account.login(email, password));
    LibraryService library(c.api, queue, recent);
    // Saving the same text again returns the existing entry rather than a second one. That makes a
    // save usable as a lookup: the known id and its category come back although neither was sent.
    const SaveResult again = waitFor(library.save(QStringLiteral("train ticket"), std::nullopt, std::nullopt));
    ASSERT_TRUE(again.singleEntry());
    EXPECT_EQ(again.singleEntry()->id, savedId);
    EXPECT_EQ(again.singleEntry()->categories, (QList<CategoryRef>{{rows[3].id, QStringLiteral("Travel")}}));

    // Another account has a library of its own.
    c.account.signOut();
    waitFor(c.account.login(QStringLiteral("other.stand@example.org"), password));
    const SaveResult other = waitFor(library.save(QStringLiteral("train ticket"), std::nullopt, std::nullopt));
    ASSERT_TRUE(other.singleEntry());
    EXPECT_NE(other.singleEntry()->id, savedId);
    EXPECT_TRUE(other.singleEntry()->categories.isEmpty());
}

// The delete-account box's three requests: the account as signed in, a deletion code, and the deletion, which is
// refused without a confirmation or with another password and otherwise ends the session and the library.
TEST(StandIn, DemoReadsAndDeletesTheAccount)
{
    QTemporaryDir data;
    Connected c(StandIn::Mode::demo, 5s, data.path());
    waitFor(c.account.login(email, password));
    const AccountInfo info = waitFor(c.account.accountInfo());
    EXPECT_EQ(info.email, email);
    EXPECT_TRUE(info.hasPassword);
    EXPECT_GT(waitFor(c.account.sendDeleteCode()).expiresInSeconds, 0);
    RetryQueue queue(data.filePath(QStringLiteral("queue.json")));
    RecentSaves recent(data.filePath(QStringLiteral("recent.json")));
    LibraryService library(c.api, queue, recent);
    const SaveResult saved = waitFor(library.save(QStringLiteral("train ticket"), std::nullopt, std::nullopt));
    ASSERT_TRUE(saved.singleEntry());

    struct Refusal {
        const char* name;
        AccountDeletion deletion;
        int status;
    };
    // An empty password and a code of five digits fail as malformed input with 400, while a
    // well-formed but wrong password gives 403. The code is WRONG_PASSWORD for the three of them,
    // so the status alone tells them apart.
    for (const Refusal& r : std::initializer_list<Refusal>{
             {"no password", AccountDeletion::byPassword(QString()), 400},
             {"another password", AccountDeletion::byPassword(QStringLiteral("Other-Harbour-43")), 403},
             {"a code of five digits", AccountDeletion::byCode(QStringLiteral("12345")), 400},
         }) {
        SCOPED_TRACE(r.name);
        try {
            waitFor(c.account.deleteAccount(r.deletion));
            ADD_FAILURE() << "deleted";
        } catch (const ApiError& error) {
            EXPECT_EQ(error.status(), r.status);
            EXPECT_EQ(error.code(), QStringLiteral("WRONG_PASSWORD"));
        }
        // A refused deletion must leave the user signed in, or the next attempt in the loop could
        // not be made at all.
        EXPECT_TRUE(c.api.isSignedIn());
    }

    waitFor(c.account.deleteAccount(AccountDeletion::byPassword(password)));
    EXPECT_FALSE(c.api.isSignedIn());
    // Three refused attempts and the one that succeeded. The account request before them went to
    // "/me/account", which the whole-path comparison does not count.
    EXPECT_EQ(c.lines(QStringLiteral("/me")).size(), 4);
    // The address can be used again after the deletion. Since saving a known text returns the old
    // entry, a new id for "train ticket" proves that the earlier library is gone.
    waitFor(c.account.login(email, password));
    const SaveResult fresh = waitFor(library.save(QStringLiteral("train ticket"), std::nullopt, std::nullopt));
    ASSERT_TRUE(fresh.singleEntry());
    EXPECT_NE(fresh.singleEntry()->id, saved.singleEntry()->id) << "the library outlived the account";
}

// Separates the two ways a save can fail. A 400 or 409 is a final answer and is thrown to the
// caller; a 503 or a dropped connection may pass, so the save is reported as queued and kept for
// later.
TEST(StandIn, ScriptedSaveFailuresAreRefusalsOrQueue)
{
    struct Case {
        const char* name;
        std::optional<JSONValue> reply; // none: StandIn::refuseSaves()
        bool queued;                    // else refused with the status
        int status;
    };
    const Case cases[] = {
        {"refused", std::nullopt, false, 400},
        {"conflict", StandIn::failure(409, QStringLiteral("ALREADY_EXISTS"), QStringLiteral("taken")), false, 409},
        {"server error", StandIn::failure(503, QStringLiteral("UNAVAILABLE"), QStringLiteral("later")), true, 0},
        {"dropped", json(R"({"drop": true})"), true, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Connected c(StandIn::Mode::script);
        waitFor(c.account.login(email, password));
        if (row.reply)
            c.standIn.scriptReply(QStringLiteral("POST /entries"), *row.reply);
        else
            c.standIn.refuseSaves();
        QTemporaryDir files;
        // New files for each row, so the count is exactly 0 or 1 and does not add up over the
        // table.
        RetryQueue queue(files.filePath(QStringLiteral("queue.json")));
        RecentSaves recent(files.filePath(QStringLiteral("recent.json")));
        LibraryService library(c.api, queue, recent);
        try {
            // Both outcomes are legitimate in this test, so the code after the call and the
            // handler each check that they are the branch the row expects.
            const SaveResult result = waitFor(library.save(QStringLiteral("harbour"), std::nullopt, std::nullopt));
            EXPECT_TRUE(row.queued);
            EXPECT_TRUE(result.queued);
            EXPECT_EQ(queue.count(), 1);
        } catch (const ApiError& error) {
            EXPECT_FALSE(row.queued);
            EXPECT_EQ(error.status(), row.status);
            EXPECT_EQ(queue.count(), 0);
        }
        // The request is logged in the dropped row too: the log records what arrived, whether or
        // not an answer went out.
        EXPECT_TRUE(c.standIn.waitForRequest(QStringLiteral("/entries"),
                                             [](const JSONValue& body) { return text(body, "text") == u"harbour"_s; }));
        // The categories stay answered by the demo.
        EXPECT_EQ(Categories::rows(waitFor(fetchCategories(c.api))).size(), 4);
    }
}

// ---- writing ----

// The change as (from, to): what a row of the tables below lists.
using Edit = std::pair<QString, QString>;

// Reduces the changes to the pairs that the tables compare, keeping their order, so a wrong order
// fails as well. An insertion has an empty first part and a removal an empty second one.
QList<Edit> edits(const WriteResult& result)
{
    QList<Edit> list;
    for (const WriteChange& change : result.changes)
        list.append({change.from, change.to});
    return list;
}

// A writing record of a check as the application sends it: one item per change, none undone.
JSONValue recordOf(const QString& draft, const WriteResult& result)
{
    JSONArray items;
    for (qsizetype i = 0; i < result.changes.size(); ++i) {
        // The ordinal starts at 1 while the list index starts at 0. The numbers handed to distill
        // and saveSentence are these ordinals: for "i has a apple", 2 means "has" to "have".
        const WriteChange& change = result.changes[i];
        JSONArray points;
        for (const WritePoint& point : change.points)
            points.push_back(JSONValue::object(
                {{u"code"_s, point.code}, {u"key"_s, point.key}, {u"from"_s, point.from}, {u"to"_s, point.to}}));
        items.push_back(JSONValue::object({{u"ordinal"_s, qint64(i + 1)},
                                           {u"from"_s, change.from},
                                           {u"to"_s, change.to},
                                           {u"kind"_s, change.kind},
                                           {u"note"_s, change.note},
                                           {u"severity"_s, change.severity},
                                           {u"points"_s, std::move(points)},
                                           {u"undone"_s, false},
                                           {u"sentence"_s, nullptr},
                                           {u"correctedSentence"_s, nullptr}}));
    }
    // Makes a new id at each call, so two calls with the same draft and result give two different
    // records. To send one record again, keep the returned value and reuse it.
    return JSONValue::object({{u"id"_s, makeUUIDv7().toString(QUuid::WithoutBraces)},
                              {u"draft"_s, draft},
                              {u"output"_s, result.corrected},
                              {u"meaning"_s, result.meaning},
                              {u"mode"_s, u"fix"_s},
                              {u"scene"_s, u"general"_s},
                              {u"inputLang"_s, result.language},
                              {u"app"_s, nullptr},
                              {u"host"_s, nullptr},
                              {u"items"_s, std::move(items)}});
}

// Ids reported by the notes client are compared in lower case, so the record's own id is brought
// to that form first.
QString lowerId(const JSONValue& record)
{
    return text(record, "id").toLower();
}

// Every range of the demo's answer points at its change's words, after text of any script; groups cover sentences.
TEST(StandIn, DemoChecksAndRewritesWithExactRanges)
{
    struct Case {
        const char* name;
        WriteMode mode;
        QString draft;
        QString corrected;
        QList<Edit> changes;
        // English unless a row says otherwise, which lets the rows leave it out.
        QString language = u"en"_s;
    };
    // Positions count UTF-16 units, as QString does. The emoji takes two, so the "i" after it
    // starts at 3, and the inserted "the" covers 19 to 22 in the output with an empty range in the
    // draft. "a hour" changes while "a university" does not, because the sound decides, and the
    // double space between two sentences has to survive.
    const Case cases[] = {
        {"pronoun, agreement, article",
         WriteMode::fix,
         u"i has a apple"_s,
         u"I have an apple"_s,
         {{u"i"_s, u"I"_s}, {u"has"_s, u"have"_s}, {u"a"_s, u"an"_s}}},
        {"a correct sentence", WriteMode::fix, u"I have an apple."_s, u"I have an apple."_s, {}},
        {"after a surrogate pair, an insertion and a removal",
         WriteMode::fix,
         u"\U0001F600 i recieve it at moment. i am agree!"_s,
         u"\U0001F600 I receive it at the moment. I agree!"_s,
         {{u"i"_s, u"I"_s}, {u"recieve"_s, u"receive"_s}, {u""_s, u"the"_s}, {u"i"_s, u"I"_s}, {u"am"_s, u""_s}}},
        {"two sentences, capitals kept",
         WriteMode::fix,
         u"He have a idea.  They is here? An book."_s,
         u"He has an idea.  They are here? A book."_s,
         {{u"have"_s, u"has"_s}, {u"a"_s, u"an"_s}, {u"is"_s, u"are"_s}, {u"An"_s, u"A"_s}}},
        {"vowel sounds, not letters",
         WriteMode::fix,
         u"It took a hour at a university."_s,
         u"It took an hour at a university."_s,
         {{u"a"_s, u"an"_s}}},
        {"formal spells out and corrects",
         WriteMode::formal,
         u"Thanks, i can\u2019t come."_s,
         u"Thank you, I cannot come."_s,
         {{u"Thanks"_s, u"Thank you"_s}, {u"i"_s, u"I"_s}, {u"can\u2019t"_s, u"cannot"_s}}},
        {"natural contracts", WriteMode::natural, u"I do not know."_s, u"I don't know."_s, {{u"do not"_s, u"don't"_s}}},
        {"friendly",
         WriteMode::friendly,
         u"Hello, thank you for the book."_s,
         u"Hi, thanks for the book."_s,
         {{u"Hello"_s, u"Hi"_s}, {u"thank you"_s, u"thanks"_s}}},
        {"concise drops fillers before a word and a mark",
         WriteMode::concise,
         u"It is just really good. I know it actually."_s,
         u"It is good. I know it."_s,
         {{u"just"_s, u""_s}, {u"really"_s, u""_s}, {u"actually"_s, u""_s}}},
        {"another script", WriteMode::fix, u"今天天气很好。"_s, u"今天天气很好。"_s, {}, u"zh"_s},
    };
    Connected c(StandIn::Mode::demo);
    waitFor(c.account.login(email, password));
    WriteService write(c.api);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const WriteResult result = waitFor(write.write(row.draft, row.mode, WriteScene::email));
        EXPECT_EQ(result.corrected, row.corrected);
        EXPECT_EQ(edits(result), row.changes);
        EXPECT_EQ(result.language, row.language);
        for (const WriteChange& change : result.changes) {
            SCOPED_TRACE(change.to.toStdString());
            // Insertions and removals need both ranges too; one of them is simply empty. Cutting
            // an empty range gives an empty string, so the two comparisons below hold for them
            // without a special case.
            ASSERT_TRUE(change.draftRange && change.outputRange);
            EXPECT_EQ(row.draft.mid(change.draftRange->start, change.draftRange->length()), change.from);
            EXPECT_EQ(result.corrected.mid(change.outputRange->start, change.outputRange->length()), change.to);
            EXPECT_TRUE(change.note.startsWith(u"[stand-in] "_s));
            ASSERT_EQ(change.points.size(), 1);
            EXPECT_EQ(change.points[0].code, change.kind);
            ASSERT_TRUE(change.group);
            // Checked before the index is used: a group number out of range would otherwise read
            // past the list.
            ASSERT_LT(*change.group, result.groups.size());
            const UnitRange sentence = result.groups[*change.group].outputRange;
            // The change has to lie wholly inside the output of the sentence it is assigned to.
            // Touching either border is allowed, as with a change at the very start.
            EXPECT_TRUE(sentence.start <= change.outputRange->start && change.outputRange->end <= sentence.end);
        }
        // Follows the end of the previous group to show that the groups are in order and do not
        // overlap. Gaps are allowed, since the space between sentences belongs to neither.
        qsizetype previousEnd = 0;
        for (const WriteGroup& group : result.groups) {
            EXPECT_EQ(row.draft.mid(group.draftRange.start, group.draftRange.length()), group.sentence);
            EXPECT_EQ(result.corrected.mid(group.outputRange.start, group.outputRange.length()),
                      group.correctedSentence);
            EXPECT_LE(previousEnd, group.outputRange.start);
            previousEnd = group.outputRange.end;
        }
        EXPECT_EQ(result.sentenceCount, result.groups.size());
        const std::optional<JSONValue> logged = c.standIn.waitForWrite(row.draft, rawValue(row.mode));
        ASSERT_TRUE(logged);
        EXPECT_EQ(text(logged->member("body").value_or(JSONValue()), "scene"), u"email"_s);
    }
}

// Keeps count how often a point was kept; records and saved sentences outlive the stand-in given a data folder.
TEST(StandIn, DemoKeepsGrammarNotesAndSentencesAcrossARestart)
{
    QTemporaryDir data;
    // Its five changes are "i", "has" and "a" in the first sentence and "have" and "a" in the
    // second. Changes 3 and 5 are the same article point, and the counts below turn on that.
    const QString draft = u"i has a apple. He have a idea."_s;
    JSONValue first, second;
    QString entryId;
    {
        Connected c(StandIn::Mode::demo, 5s, data.path());
        waitFor(c.account.login(email, password));
        WriteService write(c.api);
        GrammarNotesClient notes(c.api);
        const WriteResult result = waitFor(write.write(draft, WriteMode::fix, WriteScene::general));
        ASSERT_EQ(result.changes.size(), 5); // i, has, a | have, a
        first = recordOf(draft, result);

        // Change 2 was asked about, 3 was not: both numbers come back and are counted once.
        const QList<GrammarMessage> thread{
            {QUuid::createUuid().toString(QUuid::WithoutBraces), GrammarMessage::user, u"Why \"have\"?"_s, {2}},
            {QUuid::createUuid().toString(QUuid::WithoutBraces), GrammarMessage::assistant, u"Because."_s, {2}}};
        const QString action = QUuid::createUuid().toString(QUuid::WithoutBraces);
        EXPECT_EQ(waitFor(notes.distill(first, {2, 3}, thread, action)).kept, (QMap<int, int>{{2, 1}, {3, 1}}));
        const std::optional<JSONValue> distill = c.standIn.waitForRequest(u"/ai/grammar-distill"_s);
        ASSERT_TRUE(distill);
        // The client splits the numbers it was given: those the thread talks about go out as
        // "asked", the rest as "chosen". Here {2, 3} becomes [2] and [3].
        EXPECT_EQ(distill->member("body").value_or(JSONValue()).member("asked"), JSONValue(JSONArray{JSONValue(2)}));
        EXPECT_EQ(distill->member("body").value_or(JSONValue()).member("chosen"), JSONValue(JSONArray{JSONValue(3)}));
        // Counts the user's question and not the assistant's reply, although the thread has two
        // messages.
        EXPECT_EQ(waitFor(notes.records(1, 20)).items.value(0).asked, 1);

        // Keeping more of the same record replaces it; another record's keep of the same points counts again.
        EXPECT_EQ(waitFor(notes.distill(first, {2, 3, 5}, {}, action)).kept,
                  (QMap<int, int>{{2, 1}, {3, 1}, {5, 2}})); // 5 meets the article point of 3 again
        // Same draft and changes under a new id, so it counts as another piece of writing and the
        // agreement point rises from 1 to 2.
        second = recordOf(draft, result);
        EXPECT_EQ(waitFor(notes.distill(second, {2}, {}, action)).kept, (QMap<int, int>{{2, 2}}));

        const Paged<WritingRecordSummary> records = waitFor(notes.records(1, 20));
        ASSERT_EQ(records.totalCount, 3); // two kept and the demo's own
        // The newest record comes first, so the second keep is at index 0 and the first at index
        // 1.
        EXPECT_EQ(records.items[0].id, QUuid::fromString(lowerId(second)));
        EXPECT_EQ(records.items[1].draft, draft);
        EXPECT_EQ(records.items[1].output, u"I have an apple. He has an idea."_s);
        // Counts all changes of the text, 5, though just three were kept as points.
        EXPECT_EQ(records.items[1].corrections, 5);
        EXPECT_EQ(records.items[1].words, 8);

        const SentenceSaveResult saved = waitFor(
            notes.saveSentence(first, u"i has a apple."_s, u"I have an apple."_s, {1, 2, 3}, u"Owning fruit."_s));
        EXPECT_EQ(saved.outcome, SentenceSaveResult::created);
        EXPECT_EQ(saved.recordId, lowerId(first));
        entryId = saved.entryId;
        EXPECT_FALSE(QUuid::fromString(entryId).isNull());
        // One word over what the demo accepts: 61 words are refused with status 400 and the code
        // for a sentence that is too long.
        const QString tooLong = QString(u"word "_s).repeated(61).trimmed();
        try {
            waitFor(notes.saveSentence(first, std::nullopt, tooLong, {}, {}));
            ADD_FAILURE() << "a sentence of 61 words was saved";
        } catch (const ApiError& error) {
            EXPECT_EQ(error.status(), 400);
            EXPECT_EQ(error.code(), SentenceSaveResult::sentenceTooLong);
        }
    }
    Connected c(StandIn::Mode::demo, 5s, data.path());
    waitFor(c.account.login(email, password));
    GrammarNotesClient notes(c.api);
    // The same total as before the restart. The demo's own record is counted once and not added
    // again on the second start.
    EXPECT_EQ(waitFor(notes.records(1, 20)).totalCount, 3);
    const JSONValue kept = waitFor(notes.record(QUuid::fromString(lowerId(first))));
    EXPECT_EQ(text(kept, "draft"), draft);
    // The points kept from this record were 2, 3 and 5. The keep from the second record must not
    // have been added to it.
    EXPECT_EQ(kept.member("points").value_or(JSONValue()).arrayValue().value_or(JSONArray()).size(), 3u);

    struct Case {
        const char* name;
        const JSONValue* record;
        QString outcome;
    };
    // Saving a sentence once more never makes a second entry. With the record it came from nothing
    // changes; with another record the two are joined. In both rows the entry id from before the
    // restart is returned.
    const Case saves[] = {
        {"the same sentence with its record", &first, SentenceSaveResult::unchanged},
        {"the same sentence with another record", &second, SentenceSaveResult::merged},
    };
    for (const Case& row : saves) {
        SCOPED_TRACE(row.name);
        const SentenceSaveResult saved =
            waitFor(notes.saveSentence(*row.record, std::nullopt, u"I have an apple."_s, {1, 2, 3}, {}));
        EXPECT_EQ(saved.outcome, row.outcome);
        EXPECT_EQ(saved.entryId, entryId);
        EXPECT_EQ(saved.recordId, lowerId(*row.record));
    }

    // Takes away one of the three records. Asking for it afterwards must give a 404 instead of an
    // empty record.
    waitFor(notes.deleteRecord(QUuid::fromString(lowerId(second))));
    EXPECT_EQ(waitFor(notes.records(1, 20)).totalCount, 2);
    try {
        waitFor(notes.record(QUuid::fromString(lowerId(second))));
        ADD_FAILURE() << "a deleted record was found";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), 404);
    }
}

TEST(StandIn, DemoFollowupAnswersQuoteTheSubject)
{
    struct Case {
        const char* name;
        QString question;
        qsizetype earlierTurns;
        QString subject;
        QStringList english; // a rewrite when not empty
    };
    // The subject is the quoted part if there is one: the first question ends in "has", yet its
    // subject is "have". Without quotes it is the last word. A question that asks for a style also
    // brings a rewrite, in which "Thanks" becomes "Thank you" and "can't" becomes "cannot".
    const Case cases[] = {
        {"a quoted word", u"Why \"have\" and not has?"_s, 0, u"have"_s, {}},
        {"typographic quotes", u"What does \u201cthe moment\u201d mean here?"_s, 1, u"the moment"_s, {}},
        {"the last word", u"Is this right for an email"_s, 2, u"email"_s, {}},
        {"a style asked for", u"Could it be more polite?"_s, 0, u"polite"_s, {u"Thank you, I cannot come."_s}},
    };
    Connected c(StandIn::Mode::demo);
    waitFor(c.account.login(email, password));
    ResultFollowupClient followups(c.api);
    const FollowupContext context{FollowupKinds::grammar, u"thanks, i cant come."_s, u"Thanks, I can't come."_s,
                                  u"chat"_s};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Builds a thread of as many equal turns as the row asks for. Their content does not
        // matter here, just their number, from which the demo derives the rounds used: 2 earlier
        // turns and this question make 3.
        const QList<FollowupTurn> thread(row.earlierTurns, FollowupTurn{u"Why?"_s, u"Because."_s, {}, false, false});
        const FollowupReply reply = waitFor(followups.ask(context, thread, row.question));
        EXPECT_EQ(reply.answer,
                  u"[stand-in] About \u201c"_s + row.subject + u"\u201d: the correction follows the usual rule."_s);
        EXPECT_EQ(reply.english, row.english);
        EXPECT_EQ(reply.rewrite, !row.english.isEmpty());
        EXPECT_FALSE(reply.offTopic);
        EXPECT_EQ(reply.roundsUsed, row.earlierTurns + 1);
        EXPECT_EQ(reply.roundsMax, ResultFollowupClient::maxRounds);
        EXPECT_FALSE(reply.nextQuestion.isEmpty());
        EXPECT_TRUE(c.standIn.waitForRequest(u"/ai/result-followup"_s, [&](const JSONValue& body) {
            return text(body, "question") == row.question && text(body, "kind") == u"grammar"_s;
        }));
    }
}

// Messages and points appended to a kept record (the demo's own included) change that record, count the points'
// keys with the account's other records, and leave the record list as long as it was.
TEST(StandIn, DemoAppendsMessagesAndPointsToRecords)
{
    Connected c(StandIn::Mode::demo);
    waitFor(c.account.login(email, password));
    GrammarNotesClient notes(c.api);
    // The account is new, so its single record is the demo's own.
    const QString seed = waitFor(notes.records(1, 20)).items.value(0).id.toString(QUuid::WithoutBraces);
    // Posted straight through the client instead of GrammarNotesClient, with one point that has
    // nothing but a key. It sets the count for "verb.agreement" to 1 before the table starts.
    const JSONValue kept = waitFor(c.api.send(
        HTTPMethod::post, u"/writing/records"_s,
        json(R"({"draft": "i has it", "output": "I have it", "points": [{"key": "verb.agreement"}]})"), true));
    const QString keptId = text(kept, "id");
    const auto pointsPath = [](const QString& id) { return u"/writing/records/"_s + id + u"/points"_s; };

    struct Case {
        const char* name;
        QString recordId;
        const char* points;
        QList<int> occurrences; // of the points added, in order
    };
    // The rows build on each other and must stay in this order. "verb.agreement" stands at 1 from
    // the record posted above; adding it to the demo's record makes 2, and adding it to the kept
    // record again makes 3. "spelling.ie" is new and starts at 1.
    const Case cases[] = {
        {"the demo's own record", seed, R"([{"key": "spelling.ie"}, {"key": "verb.agreement"}])", {1, 2}},
        {"a kept record, counting its own earlier point", keptId, R"([{"key": "verb.agreement"}])", {3}},
        {"no points", keptId, "[]", {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const JSONValue added = waitFor(c.api.send(HTTPMethod::post, pointsPath(row.recordId),
                                                   JSONValue::object({{u"points"_s, json(row.points)}}), true));
        QList<int> counts;
        // A point without a count shows up as -1, which no row expects, so a missing member fails
        // the comparison instead of passing for zero.
        for (const JSONValue& point : added.arrayValue().value_or(JSONArray()))
            counts.append(point.member("occurrences").value_or(JSONValue()).int32Value().value_or(-1));
        EXPECT_EQ(counts, row.occurrences);
    }
    const JSONValue seedRecord = waitFor(notes.record(QUuid::fromString(seed)));
    EXPECT_EQ(seedRecord.member("points").value_or(JSONValue()).arrayValue().value_or(JSONArray()).size(), 2u);
    // Adding points must not make the record look new: its fixed creation time stays, and with it
    // its place at the end of the list.
    EXPECT_EQ(text(seedRecord, "createdAt"), u"2026-01-02T10:00:00Z"_s);
    EXPECT_EQ(seedRecord.member("corrections"), JSONValue(2)) << seedRecord.text().toStdString();
    const JSONValue keptNow = waitFor(c.api.send(HTTPMethod::get, u"/writing/records/"_s + keptId, std::nullopt, true));
    // One point came with the record and one was appended; the row with the empty list added none.
    EXPECT_EQ(keptNow.member("points").value_or(JSONValue()).arrayValue().value_or(JSONArray()).size(), 2u);

    const QList<GrammarMessage> thread{
        {QUuid::createUuid().toString(QUuid::WithoutBraces), GrammarMessage::user, u"Why \"have\"?"_s, {1}},
        {QUuid::createUuid().toString(QUuid::WithoutBraces), GrammarMessage::assistant, u"Because."_s, {1}}};
    waitFor(notes.appendMessages(keptId, thread));
    // Sends the question once more under the same message id. It is counted again, which is why
    // the record shows 2 questions below, while the assistant's message is left out of the count.
    waitFor(notes.appendMessages(keptId, thread.mid(0, 1)));
    const Paged<WritingRecordSummary> records = waitFor(notes.records(1, 20));
    ASSERT_EQ(records.totalCount, 2); // the demo's record is listed once, as the oldest
    EXPECT_EQ(records.items[0].id, QUuid::fromString(keptId));
    EXPECT_EQ(records.items[0].asked, 2);
    EXPECT_EQ(records.items[1].id, QUuid::fromString(seed));
    EXPECT_EQ(records.items[1].client, u"linux"_s);

    try {
        // A freshly made id belongs to no record, so the points have nowhere to go and the request
        // must fail with 404 rather than create a record.
        waitFor(c.api.send(HTTPMethod::post, pointsPath(QUuid::createUuid().toString(QUuid::WithoutBraces)),
                           json(R"({"points": [{"key": "x"}]})"), true));
        ADD_FAILURE() << "points were added to an unknown record";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), 404);
        EXPECT_EQ(error.code(), u"NOT_FOUND"_s);
    }
}

TEST(StandIn, DemoExplainsTheDimensionsAsked)
{
    Connected c(StandIn::Mode::demo);
    waitFor(c.account.login(email, password));
    struct Case {
        const char* name;
        const char* body;
        QStringList sections;
    };
    // A missing list and an empty one mean the same: the four standard sections. In the last row
    // the number and the empty string are dropped, and "usage" is answered although it is not one
    // of the standard four.
    const Case cases[] = {
        {"none asked",
         R"({"term": "tide", "type": "word"})",
         {u"meaning"_s, u"etymology"_s, u"collocations"_s, u"synonyms"_s}},
        {"an empty list",
         R"({"term": "tide", "dimensions": []})",
         {u"meaning"_s, u"etymology"_s, u"collocations"_s, u"synonyms"_s}},
        {"some, in their order, unknown ones too",
         R"({"term": "tide", "dimensions": ["usage", 3, "meaning", ""]})",
         {u"usage"_s, u"meaning"_s}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const JSONValue data = waitFor(c.api.sendAction(u"/ai/explain"_s, json(row.body)));
        EXPECT_EQ(text(data, "term"), u"tide"_s);
        // The keys are compared as a list, so their order counts: "usage" was asked for before
        // "meaning" and has to come back first.
        EXPECT_EQ(data.member("sections").value_or(JSONValue()).objectValue().value_or(JSONObject()).keys(),
                  row.sections);
    }
}

TEST(StandIn, DemoDistillsTheTermAndTheMarkedTerms)
{
    Connected c(StandIn::Mode::demo);
    waitFor(c.account.login(email, password));
    struct Case {
        const char* name;
        const char* body;
        QStringList terms; // "term|termType"
    };
    // The term itself leads the list. From the marked ones, "tide" repeats it, 4 is not a string,
    // and " ebb " is trimmed to "ebb", which makes the next "ebb" a repeat. Two words, as in "low
    // tide", are typed as a phrase and one as a word.
    const Case cases[] = {
        {"no marks", R"({"term": "tide"})", {u"tide|word"_s}},
        {"marks, repeats and other kinds left out",
         R"({"term": "tide", "markedTerms": ["low tide", "tide", 4, " ebb ", "ebb"]})",
         {u"tide|word"_s, u"low tide|phrase"_s, u"ebb|word"_s}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const JSONValue data = waitFor(c.api.sendAction(u"/ai/distill"_s, json(row.body)));
        QStringList terms;
        for (const JSONValue& term : data.member("terms").value_or(JSONValue()).arrayValue().value_or(JSONArray())) {
            terms.append(text(term, "term") + u'|' + text(term, "termType"));
            EXPECT_TRUE(term.member("sections").value_or(JSONValue()).member("meaning"));
        }
        EXPECT_EQ(terms, row.terms);
    }
}

TEST(StandIn, ScriptedWritingFailuresReachTheClients)
{
    enum class Call { write, keep, sentence, followup };
    struct Case {
        const char* name;
        // Run after the sign-in and the preparing check, so that it disturbs just the call under
        // test.
        std::function<void(StandIn&)> script;
        Call call;
        int status;
        std::optional<QString> code;
        // Set for the one row in which the distill succeeds and the record is sent and then
        // refused. When the distill itself fails, no record may go out.
        bool recordPosted = false;
    };
    const Case cases[] = {
        {"write down", [](StandIn& s) { s.failWrites(); }, Call::write, 503, StandIn::unavailableCode},
        {"write refused", [](StandIn& s) { s.failWrites(429, u"RATE_LIMIT_EXCEEDED"_s); }, Call::write, 429,
         u"RATE_LIMIT_EXCEEDED"_s},
        {"write dropped", [](StandIn& s) { s.scriptReply(u"POST /ai/write"_s, json(R"({"drop": true})")); },
         Call::write, 0, u"NETWORK"_s},
        {"distill down", [](StandIn& s) { s.failDistills(); }, Call::keep, 503, StandIn::unavailableCode},
        {"record refused after the distill",
         [](StandIn& s) { s.scriptFailure(u"POST /writing/records"_s, 400, u"INVALID_RECORD"_s); }, Call::keep, 400,
         u"INVALID_RECORD"_s, true},
        {"sentence too long",
         [](StandIn& s) { s.scriptFailure(u"POST /writing/sentences"_s, 400, SentenceSaveResult::sentenceTooLong); },
         Call::sentence, 400, SentenceSaveResult::sentenceTooLong},
        {"follow-up not JSON",
         [](StandIn& s) { s.scriptReply(u"POST /ai/result-followup"_s, json(R"({"garbage": true})")); }, Call::followup,
         200, std::nullopt},
    };
    const QString draft = u"i has a apple"_s;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Connected c(StandIn::Mode::script);
        waitFor(c.account.login(email, password));
        WriteService write(c.api);
        GrammarNotesClient notes(c.api);
        ResultFollowupClient followups(c.api);
        // The rows that keep, save or ask need a real result with changes to refer to, and they
        // fetch it before the failure is scripted. The write rows start from an empty result,
        // since the check is the very call that has to fail.
        const WriteResult checked =
            row.call == Call::write ? WriteResult() : waitFor(write.write(draft, WriteMode::fix, WriteScene::general));
        const JSONValue record = recordOf(draft, checked);
        row.script(c.standIn);
        try {
            switch (row.call) {
            case Call::write:
                waitFor(write.write(draft, WriteMode::fix, WriteScene::general));
                break;
            case Call::keep:
                // Makes two requests, first the distill and then the record. That is why both the
                // "distill down" row and the "record refused" row come through here and differ in
                // what reached the server.
                waitFor(notes.distill(record, {2}, {}, QUuid::createUuid().toString(QUuid::WithoutBraces)));
                break;
            case Call::sentence:
                waitFor(notes.saveSentence(record, std::nullopt, checked.corrected, {1, 2, 3}, {}));
                break;
            case Call::followup:
                waitFor(followups.ask({FollowupKinds::grammar, draft, checked.corrected, u"general"_s}, {}, u"Why?"_s));
                break;
            }
            ADD_FAILURE() << "no failure";
        } catch (const ApiError& error) {
            EXPECT_EQ(error.status(), row.status);
            EXPECT_EQ(error.code(), row.code);
        }
        // Asked before the records are listed, because lines() looks at the path and not at the
        // method, so a later request to the same path would count as well.
        EXPECT_EQ(!c.lines(u"/writing/records"_s).isEmpty(), row.recordPosted);
        // The demo answers what the script leaves out; nothing was kept.
        EXPECT_EQ(waitFor(notes.records(1, 20)).totalCount, 1);
    }
}

} // namespace
} // namespace vantrop
