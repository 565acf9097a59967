// The page's writing-record and grammar actions through the dispatcher: over a scripted transport for the exact
// requests, and against the API stand-in for what the server keeps.
#include "BridgeFixture.h"

#include "core/account/AccountRequests.h"
#include "core/api/QtHttpTransport.h"
#include "core/foundation/JSONParser.h"
#include "support/StandIn.h"

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::FakeTransport;
using test::waitFor;

// The recorded requests pile up over a whole test, so a table row notes requestCount() before it
// acts and then looks only at what came after that number. The transport, the session store and
// handle() come from the shared fixture.
class BridgeWritingTest : public test::BridgeFixture {
protected:
    // The paths (below "/api/v1", still encoded) of the requests from the request number `first` on.
    QStringList pathsSince(qsizetype first) const
    {
        // When `first` equals the number of requests so far, the loop does not run and the list
        // stays empty. That is how a row proves that nothing was sent.
        QStringList paths;
        const QList<FakeTransport::Recorded>& all = server.transport->requests();
        for (qsizetype i = first; i < all.size(); ++i)
            paths.append(all[i].url.path(QUrl::FullyEncoded).mid(ApiClient::apiPrefix.size()));
        // The prefix is cut off by length without being compared, so this fits only requests that
        // go below it. The fully encoded form matters: decoded, an id holding "%2F" would look the
        // same as two path segments.
        return paths;
    }
};

// Each row queues one answer, sends one page request and then checks both directions: the reply
// must carry the server's data unchanged, and the recorded request must have the exact body.
// Bodies are compared as bytes, so the order of the keys is part of what is tested.
TEST_F(BridgeWritingTest, ActionsSendTheirBodiesAndPassTheDataOn)
{
    // The nested null is deliberate: fields that are null in a page request may be dropped, but a
    // null inside the server's data has to reach the page.
    const JSONValue data = JSONParser::parse(R"({"id": "r1", "answer": "because", "nested": [1, {"a": null}]})");
    struct Case {
        const char* name;
        const char* request;
        QString path;
        QByteArray body;
        std::optional<QByteArray> action;
    };
    // In the first row the null app and the empty id and meaning vanish, while the empty lists
    // messages and points stay. The unknown key extra is not copied, and "mac" gives way to
    // "linux". The grammar rows work the other way round: a missing or null record becomes null
    // and missing lists become [], so their bodies always have the same keys.
    const Case cases[] = {
        {"a record: copied fields in their order, empty ones left out, the client last",
         R"({"type": "qz:writingSave", "chosen": [2], "client": "mac", "points": [], "host": "mail.example",
            "app": null, "id": "", "draft": "i has", "output": "I have", "meaning": "", "mode": "fix",
            "scene": "chat", "inputLang": "en", "items": [{"ordinal": 1}], "messages": [], "extra": "x"})",
         u"/writing/records"_s,
         R"({"draft":"i has","output":"I have","mode":"fix","scene":"chat","inputLang":"en","host":"mail.example",)"
         R"("items":[{"ordinal":1}],"messages":[],"points":[],"chosen":[2],"client":"linux"})",
         std::nullopt},
        {"a record with an id and flags", R"({"type": "qz:writingSave", "id": "r1", "app": "firefox", "items": {}})",
         u"/writing/records"_s, R"({"id":"r1","app":"firefox","items":{},"client":"linux"})", std::nullopt},
        {"a question without record or thread",
         R"({"type": "qz:grammarAsk", "thread": null, "question": "why?", "action": "act-grammar-1"})",
         u"/ai/grammar-ask"_s, R"({"record":null,"thread":[],"question":"why?","focus":[]})", "act-grammar-1"},
        {"a question with everything",
         R"({"type": "qz:grammarAsk", "focus": [2, 3], "question": "", "thread": [{"role": "user"}],
            "record": {"id": "r1"}, "action": "act-grammar-2"})",
         u"/ai/grammar-ask"_s, R"({"record":{"id":"r1"},"thread":[{"role":"user"}],"question":"","focus":[2,3]})",
         "act-grammar-2"},
        {"a distill of nothing", R"({"type": "qz:grammarDistill", "action": "act-grammar-3"})",
         u"/ai/grammar-distill"_s, R"({"record":null,"thread":[],"asked":[],"chosen":[]})", "act-grammar-3"},
        {"a distill of numbers",
         R"({"type": "qz:grammarDistill", "chosen": [1], "asked": [2], "record": {"id": "r1"},
            "action": "act-grammar-4"})",
         u"/ai/grammar-distill"_s, R"({"record":{"id":"r1"},"thread":[],"asked":[2],"chosen":[1]})", "act-grammar-4"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The answer has to be waiting before handle() runs, because the request is made inside
        // that call.
        server.transport->enqueue(ApiClient::apiPrefix + row.path, FakeTransport::ok(data));
        // Comparing the texts also pins the key order of the data, and a mismatch prints readable
        // JSON.
        EXPECT_EQ(handle(JSONParser::parse(row.request)).text(), success(data).text());
        const FakeTransport::Recorded& sentRequest = server.transport->requests().last();
        EXPECT_EQ(sentRequest.method, HTTPMethod::post);
        EXPECT_EQ(sentRequest.path(), ApiClient::apiPrefix + row.path);
        EXPECT_EQ(sentRequest.body, row.body);
        // Rows without an action simply skip this check; they do not prove that the header is
        // absent.
        if (row.action) {
            EXPECT_EQ(sentRequest.header("X-QZ-Action"), row.action);
        }
    }
}

// An append is up to two requests, one for messages and one for points, and a list that is
// missing, empty or not an array costs no request. The reply carries the data of the points
// request, or an empty list when there was none.
TEST_F(BridgeWritingTest, AppendSendsMessagesThenPointsWhenThereAreAny)
{
    const JSONValue pointsData = JSONParser::parse(R"([{"key": "verb.agreement", "occurrences": 2}])");
    struct Case {
        const char* name;
        const char* request;
        QStringList paths;
        QString reply;
    };
    const QString empty = uR"({"ok":true,"data":[]})"_s;
    const QString points = success(pointsData).text();
    // The second row passes points as an object, which counts as nothing to append rather than as
    // an error. The last row names points before messages, yet the messages must go first. Its id
    // "a/b?c" has to become "a%2Fb%3Fc": left as it is, the slash would start a new segment and
    // the question mark a query.
    const Case cases[] = {
        {"nothing to append", R"({"type": "qz:writingAppend", "recordId": "r1"})", {}, empty},
        {"empty lists and other kinds",
         R"({"type": "qz:writingAppend", "recordId": "r1", "messages": [], "points": {"key": "x"}})",
         {},
         empty},
        {"messages only",
         R"({"type": "qz:writingAppend", "recordId": "r1", "messages": [{"role": "user"}]})",
         {u"/writing/records/r1/messages"_s},
         empty},
        {"points only",
         R"({"type": "qz:writingAppend", "recordId": "r1", "points": [{"key": "k"}]})",
         {u"/writing/records/r1/points"_s},
         points},
        {"both, the messages first, the id encoded",
         R"({"type": "qz:writingAppend", "recordId": "a/b?c", "points": [{"key": "k"}], "messages": [{"id": "m"}]})",
         {u"/writing/records/a%2Fb%3Fc/messages"_s, u"/writing/records/a%2Fb%3Fc/points"_s},
         points},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Taken before the answers are queued and the request is handled, so that pathsSince()
        // returns this row's requests alone.
        const qsizetype before = requestCount();
        // Answers are queued in the order in which the requests are expected. The messages request
        // gets an empty object, which differs from the expected [] of the "messages only" row, so
        // that row would fail if the data of the wrong request were passed on.
        for (const QString& path : row.paths)
            server.transport->enqueue(path.endsWith(u"/points") ? FakeTransport::ok(pointsData)
                                                                : FakeTransport::ok(JSONValue::object({})));
        EXPECT_EQ(handle(JSONParser::parse(row.request)).text(), row.reply);
        EXPECT_EQ(pathsSince(before), row.paths);
    }
    const QList<FakeTransport::Recorded>& all = server.transport->requests();
    // The rows make 0, 0, 1, 1 and 2 requests, so the last row owns the indexes 2 and 3 read
    // below. The assertion is fatal because those indexes would be out of range in a shorter list.
    ASSERT_EQ(all.size(), 4);
    // Each body wraps its own list only; the record id travels in the path and is not repeated
    // here.
    EXPECT_EQ(all[2].body, QByteArray(R"({"messages":[{"id":"m"}]})"));
    EXPECT_EQ(all[3].body, QByteArray(R"({"points":[{"key":"k"}]})"));
}

// Covers the three places where an action can stop: at a missing or unusable field, at a missing
// session, and at the first refused request of an append. The number of requests is checked in
// each row, since a correct error reply alone would not show that nothing went out.
TEST_F(BridgeWritingTest, FailuresSendNothingMoreThanNeeded)
{
    struct Case {
        const char* name;
        const char* request;
        std::optional<FakeTransport::Answer> answer; // of the first request, when one is made
        bool signedIn;
        int requests;
        QString reply; // empty: only "ok": false is checked
    };
    // The append rows carry a non-empty points list, because without one no request would be made
    // anyway and the count of 0 would prove nothing. A recordId of 7 is reported as missing, just
    // like an absent one, as it is not a string. The id ".." has no character that needs encoding,
    // yet as a path segment it would lead away from the records, so it is refused too.
    const Case cases[] = {
        {"a question without its text", R"({"type": "qz:grammarAsk", "record": {}})", std::nullopt, true, 0,
         uR"({"ok":false,"error":"Missing field question"})"_s},
        {"an append without a record id", R"({"type": "qz:writingAppend", "recordId": 7, "points": [1]})", std::nullopt,
         true, 0, uR"({"ok":false,"error":"Missing field recordId"})"_s},
        {"an append to the parent path", R"({"type": "qz:writingAppend", "recordId": "..", "points": [1]})",
         std::nullopt, true, 0, QString()},
        {"messages refused: no points follow",
         R"({"type": "qz:writingAppend", "recordId": "r1", "messages": [1], "points": [1]})",
         FakeTransport::error(404, u"NOT_FOUND"_s, u"No such record."_s), true, 1,
         uR"({"ok":false,"error":"No such record.","code":"NOT_FOUND"})"_s},
        {"a record while signed out", R"({"type": "qz:writingSave", "draft": "d"})", std::nullopt, false, 0, QString()},
        {"an append while signed out", R"({"type": "qz:writingAppend", "recordId": "r1", "points": [1]})", std::nullopt,
         false, 0, QString()},
        {"a question while signed out", R"({"type": "qz:grammarAsk", "question": "why?"})", std::nullopt, false, 0,
         QString()},
        {"a distill while signed out", R"({"type": "qz:grammarDistill"})", std::nullopt, false, 0, QString()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Every row starts with a session again, so a signed-out row does not affect the rows
        // after it.
        server.sessions->save(Session{u"access-1"_s, u"refresh-1"_s, SessionUser{}});
        if (!row.signedIn)
            signOut();
        if (row.answer)
            server.transport->enqueue(*row.answer);
        // Counted after signOut(), so that only requests made by handle() are measured.
        const qsizetype before = requestCount();
        const JSONValue reply = handle(JSONParser::parse(row.request));
        EXPECT_EQ(reply.member("ok"), JSONValue(false));
        if (!row.reply.isEmpty()) {
            EXPECT_EQ(reply.text(), row.reply);
        }
        // Only the presence of needLogin is compared, not its value. The rows that fail while
        // signed in must not have it, or the page would be told to ask for a login that cannot
        // help.
        EXPECT_EQ(reply.member("needLogin").has_value(), !row.signedIn);
        EXPECT_EQ(requestCount() - before, row.requests);
    }

    // An id with a lone surrogate (the page's JSON text cannot hold one, but a request made here can) has no
    // UTF-8 form and is refused rather than sent as another id.
    const qsizetype before = requestCount();
    // 0xD800 is the first half of a surrogate pair, and the "/" after it is not a second half, so
    // the string is not valid UTF-16.
    const QString lone = u"r"_s + QChar(0xD800) + u"/x"_s;
    // The message says "Invalid", not "Missing": the field is there and is a string, but it cannot
    // be put into a path. The request is built directly instead of being parsed from text.
    EXPECT_EQ(handle(request(u"qz:writingAppend"_s, {{u"recordId"_s, lone}, {u"points"_s, JSONArray{1}}})).text(),
              uR"({"ok":false,"error":"Invalid field recordId"})"_s);
    EXPECT_EQ(requestCount(), before);
}

// A record kept from the page, then the messages and points appended to it, as the stand-in keeps them.
TEST(BridgeWritingStandIn, AppendedMessagesAndPointsReachTheKeptRecord)
{
    // The order of these locals matters, as they are destroyed in reverse. The client's address
    // callback refers to standIn, and the services below refer to the client, so each must be
    // declared after what it uses.
    test::StandIn standIn(test::StandIn::Mode::demo);
    auto transport = std::make_shared<QtHttpTransport>(5s, QtHttpTransport::Proxy::none);
    auto sessions = std::make_shared<InMemorySessionStore>();
    ApiClient api(transport, sessions, [&standIn] { return standIn.baseURL(); }, ClientInfo{u"1.0"_s, false}, {});
    AccountRequests account(api);
    // The login has to finish first, because saving, appending and asking are all refused without
    // a session.
    waitFor(account.login(u"mira.stand@example.org"_s, u"Harbour-Light-42"_s));
    // Declared before the queue and the recent saves, so the folder outlives the two objects that
    // were given files in it.
    QTemporaryDir dir;
    TranslateService translator(api, 8);
    RetryQueue queue(dir.filePath(u"queue.json"_s));
    RecentSaves recent(dir.filePath(u"recent.json"_s));
    LibraryService library(api, queue, recent);
    BridgeDispatcher dispatcher(api, translator, library, [] { return AppSettings(); });
    const auto handle = [&dispatcher](const QString& request) {
        return waitFor(dispatcher.handle(JSONParser::parse(request.toUtf8())));
    };

    const JSONValue saved = handle(uR"({"type": "qz:writingSave", "draft": "i has it", "output": "I have it",
        "points": [{"key": "verb.agreement"}]})"_s);
    // Fatal, because the next line reads through the data member, which a failed reply need not
    // have.
    ASSERT_EQ(saved.member("ok"), JSONValue(true)) << saved.text().toStdString();
    const QString id = saved.member("data")->member("id")->stringValue().value_or(QString());
    // The first point repeats the key that was saved with the record and the second is new, so the
    // counts below can tell the two cases apart.
    const JSONValue appended = handle(uR"({"type": "qz:writingAppend", "recordId": "%1",
        "messages": [{"id": "m1", "role": "user", "content": "Why?", "focus": [1]}],
        "points": [{"key": "verb.agreement"}, {"key": "spelling.ie"}]})"_s.arg(id));
    ASSERT_EQ(appended.member("ok"), JSONValue(true)) << appended.text().toStdString();
    QList<int> occurrences;
    // A point without a usable number is listed as -1, which shows up as a plain mismatch.
    for (const JSONValue& point : appended.member("data")->arrayValue().value_or(JSONArray()))
        occurrences.append(point.member("occurrences")->int32Value().value_or(-1));
    // "verb.agreement" was counted once by the save and once by the append, giving 2;
    // "spelling.ie" appears for the first time, giving 1. The order follows the appended list.
    EXPECT_EQ(occurrences, (QList<int>{2, 1}));

    // Read back through the client rather than the bridge, so these checks see what the server
    // holds and not what the dispatcher replied.
    const JSONValue record = waitFor(api.send(HTTPMethod::get, u"/writing/records/"_s + id, std::nullopt, true));
    EXPECT_EQ(record.member("client"), JSONValue(u"linux"_s));
    // One user message was appended, hence 1. The three points below are the one saved with the
    // record plus the two appended; the repeated key is kept as an entry of its own.
    EXPECT_EQ(record.member("asked"), JSONValue(1));
    EXPECT_EQ(record.member("points")->arrayValue().value_or(JSONArray()).size(), 3u);

    // Inside the raw string the backslashes belong to the JSON, so the question contains plain
    // quotes. Finding it whole in the answer shows that the escaping survived the way there and
    // back.
    const JSONValue asked = handle(uR"({"type": "qz:grammarAsk", "question": "Why \"have\"?", "focus": [1]})"_s);
    EXPECT_TRUE(asked.member("data")->member("answer")->stringValue().value_or(QString()).contains(u"Why \"have\"?"));
    // The placeholder has no quotes around it because the record goes in as a JSON object, not as
    // a string. It is the record just read back, with everything the server added.
    const JSONValue distilled =
        handle(uR"({"type": "qz:grammarDistill", "record": %1, "asked": [1]})"_s.arg(record.text()));
    EXPECT_EQ(distilled.member("ok"), JSONValue(true)) << distilled.text().toStdString();
}

} // namespace
} // namespace vantrop
