/*
 * Checks the service that asks the server for English phrasings of a short text. best and more
 * post to the same path with a different part, tidy the reply and keep it in separate caches under
 * a normalised key. The fake transport hands out queued replies, so a test must enqueue one before
 * it waits for a call that goes out. Counting request bodies, or asking reaches, shows whether a
 * call was answered from the cache.
 */
#include "core/language/ExpressService.h"

#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/SignedInApi.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeTransport;

// Without a language the member is left out altogether, while a null JSONValue is sent as null, so
// tests can tell the two apart.
JSONValue bestReply(const QString& best, std::optional<JSONValue> language = std::nullopt)
{
    JSONObject data{{QStringLiteral("best"), best}};
    if (language)
        data.setValue(*language, QStringLiteral("language"));
    return data;
}

class ExpressServiceTest : public ::testing::Test {
protected:
    // Holds the requests for both parts. A call answered from the cache adds nothing, so the size
    // proves a hit or a miss.
    QList<QByteArray> bodies() const { return server.bodies(QStringLiteral("/ai/express")); }

    // Must stay declared before service, which is built from server.api: members are constructed
    // in this order and destroyed in reverse.
    test::SignedInApi server;
    ExpressService service{server.api, 100};
};

TEST(ExpressServiceRules, AcceptsShortTextsOfFewerThanThreeSentences)
{
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one character, 8 units
    struct Case {
        const char* name;
        QString text;
        bool accepted;
    };
    // Length is counted in characters after trimming, so 149 letters plus the emoji are 157 units
    // but 150 characters and still pass. Sentences are the non-empty pieces between marks:
    // "Wait... what?!" has two, "a; b；c" has three and is refused. Marks alone have none and pass,
    // while a blank text is refused.
    for (const Case& c : std::initializer_list<Case>{
             {"blank", QStringLiteral(" \n\u3000"), false},
             {"150 characters after trimming", QStringLiteral("  ") + QString(150, u'a') + QStringLiteral("\n"), true},
             {"151 characters", QString(151, u'a'), false},
             {"a multi-scalar emoji is one character", QString(149, u'a') + family, true},
             {"two sentences", QStringLiteral("Hi. How are you?"), true},
             {"three sentences", QStringLiteral("Hi. How are you? Fine."), false},
             {"empty pieces between marks", QStringLiteral("Wait... what?!"), true},
             {"marks only", QStringLiteral("?!"), true},
             {"full-width marks", QStringLiteral("你好。谢谢！再见"), false},
             {"semicolons split too", QStringLiteral("a; b；c"), false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExpressService::accepts(c.text), c.accepted);
    }
}

TEST(ExpressServiceRules, CacheKeyCollapsesWhiteSpaceAndDropsTrailingMarks)
{
    struct Case {
        QString text;
        QString key;
    };
    // Case is kept, so "How" and "how" get different keys. Trailing full stops, question marks and
    // exclamation marks go, in both widths, but an ellipsis character or a semicolon stays,
    // although a semicolon does split sentences in accepts.
    for (const Case& c : std::initializer_list<Case>{
             {QStringLiteral("  How   are you?? "), QStringLiteral("How are you")},
             {QStringLiteral("How are you"), QStringLiteral("How are you")},
             {QStringLiteral("how are you"), QStringLiteral("how are you")},
             {QStringLiteral("Really?!"), QStringLiteral("Really")},
             {QStringLiteral("好的。！？"), QStringLiteral("好的")},
             {QStringLiteral("Well\u2026"), QStringLiteral("Well\u2026")},
             {QStringLiteral("Well;"), QStringLiteral("Well;")},
             {QStringLiteral("?!. "), QString()},
         }) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ExpressService::cacheKey(c.text), c.key);
    }
}

TEST_F(ExpressServiceTest, BestSendsTheTrimmedTextAndReadsTheReplyLeniently)
{
    // The blanks around ask, best and note must be trimmed away, and the term type "article" is
    // not taken over but read as "sentence".
    server.transport->enqueue(FakeTransport::ok(JSONValue::object({
        {QStringLiteral("language"), QStringLiteral("zh")},
        {QStringLiteral("ask"), QStringLiteral(" 怎么说 ")},
        {QStringLiteral("best"), QStringLiteral(" Thanks for waiting. ")},
        {QStringLiteral("note"), QStringLiteral("\nfriendly\n")},
        {QStringLiteral("termType"), QStringLiteral("article")},
    })));
    const ExpressBest best =
        waitFor(service.best(QStringLiteral("  谢谢你等我。 "), std::optional<QString>(QStringLiteral("action-1"))));
    EXPECT_EQ(best, (ExpressBest{QStringLiteral("zh"), QStringLiteral("怎么说"), QStringLiteral("Thanks for waiting."),
                                 QStringLiteral("friendly"), QStringLiteral("sentence")}));
    // The text goes out trimmed but with its closing mark; the shortened form serves only as the
    // cache key.
    EXPECT_EQ(bodies(), QList<QByteArray>{QByteArray(R"({"text":"谢谢你等我。","part":"best"})")});
    // The optional second argument travels as a header and leaves the body unchanged.
    EXPECT_EQ(server.transport->requests().first().header("X-QZ-Action"), QByteArray("action-1"));

    struct Case {
        const char* name;
        std::optional<JSONValue> language;
        QString expected;
    };
    // Absent, null and blank all become "und". Any other language is kept exactly as sent, blanks
    // included, unlike the trimmed members above.
    for (const Case& c : std::initializer_list<Case>{
             {"absent", std::nullopt, QStringLiteral("und")},
             {"null", JSONValue(), QStringLiteral("und")},
             {"blank", JSONValue(QStringLiteral(" \t")), QStringLiteral("und")},
             {"kept as sent", JSONValue(QStringLiteral(" zh ")), QStringLiteral(" zh ")},
         }) {
        SCOPED_TRACE(c.name);
        // Every round asks for the same "x". Without the clear, later rounds would get the first
        // cached answer and never read their own reply.
        service.clearCaches();
        server.transport->enqueue(FakeTransport::ok(bestReply(QStringLiteral("ok"), c.language)));
        const ExpressBest result = waitFor(service.best(QStringLiteral("x")));
        EXPECT_EQ(result.language, c.expected);
        // A missing term type stays empty; the fallback to "sentence" applies only when some other
        // type was sent.
        EXPECT_EQ(result.termType, std::nullopt);
    }
}

TEST_F(ExpressServiceTest, EmptyBestPhrasingFails)
{
    for (const JSONValue& data : {JSONValue(JSONObject{}), bestReply(QStringLiteral(" \n "))}) {
        SCOPED_TRACE(data.text().toStdString());
        server.transport->enqueue(FakeTransport::ok(data));
        try {
            waitFor(service.best(QStringLiteral("你好")));
            // Reached only if nothing was thrown. A plain EXPECT_THROW would not let the test look
            // at the members of the error.
            ADD_FAILURE() << "no error";
        } catch (const ApiError& error) {
            // The transport reported success, so this status comes from the service itself, which
            // treats a missing or blank best as a failed request.
            EXPECT_EQ(error.status(), 502);
            EXPECT_EQ(error.code(), QStringLiteral("EMPTY_REPLY"));
            EXPECT_TRUE(error.args().isEmpty());
            EXPECT_EQ(error.message(), L::errorText(QStringLiteral("EMPTY_REPLY")));
        }
        // The failure left nothing in the cache, so asking again for the same text goes out once
        // more.
        EXPECT_TRUE(server.transport->reaches([&] { return service.best(QStringLiteral("你好")); }));
    }
}

TEST_F(ExpressServiceTest, PartsAreCachedByKeySeparately)
{
    server.transport->enqueue(FakeTransport::ok(bestReply(QStringLiteral("How are you?"))));
    const ExpressBest best = waitFor(service.best(QStringLiteral("你好吗？")));
    // Blanks and the closing mark fall away in the key, so both texts share "你好吗" and the second
    // call sends nothing.
    EXPECT_EQ(waitFor(service.best(QStringLiteral(" 你好吗 "))), best);
    EXPECT_EQ(bodies().size(), 1);

    server.transport->enqueue(FakeTransport::ok(
        JSONValue::object({{QStringLiteral("terms"),
                            JSONArray{JSONValue::object({{QStringLiteral("english"), QStringLiteral("how")}})}}})));
    // best has already stored this key, yet more still sends a request, because each part has its
    // own cache. The body carries the text as typed, with both marks.
    const ExpressMore more = waitFor(service.more(QStringLiteral("你好吗？！")));
    EXPECT_EQ(waitFor(service.more(QStringLiteral("你好吗"))), more);
    EXPECT_EQ(bodies(), (QList<QByteArray>{QByteArray(R"({"text":"你好吗？","part":"best"})"),
                                           QByteArray(R"({"text":"你好吗？！","part":"more"})")}));

    service.clearCaches();
    server.transport->enqueue(FakeTransport::ok(bestReply(QStringLiteral("How are you?"))));
    // The same key was a hit before the clear; now it costs a third request.
    waitFor(service.best(QStringLiteral("你好吗")));
    EXPECT_EQ(bodies().size(), 3);
}

TEST_F(ExpressServiceTest, MoreDropsItemsWithoutEnglishAndCachesOnlyContent)
{
    // One alternative has a blank english and the other has none, so both are dropped and only the
    // tip is left.
    server.transport->enqueue(FakeTransport::ok(JSONValue::object({
        {QStringLiteral("alternatives"),
         JSONArray{JSONValue::object({{QStringLiteral("english"), QStringLiteral("  ")},
                                      {QStringLiteral("tag"), QStringLiteral("x")}}),
                   JSONValue::object({{QStringLiteral("tag"), QStringLiteral("no english")}})}},
        {QStringLiteral("tip"), QStringLiteral(" a tip ")},
    })));
    const ExpressMore empty = waitFor(service.more(QStringLiteral("谢谢")));
    EXPECT_EQ(empty, (ExpressMore{{}, {}, QStringLiteral("a tip")}));
    // A tip alone does not count as content, so the reply was returned but not stored.
    EXPECT_TRUE(server.transport->reaches([&] { return service.more(QStringLiteral("谢谢")); }));

    // This reply has usable items next to one term without english, which is dropped without
    // harming the rest. A missing tag or tip becomes an empty string.
    server.transport->enqueue(FakeTransport::ok(JSONValue::object({
        {QStringLiteral("alternatives"),
         JSONArray{JSONValue::object({{QStringLiteral("english"), QStringLiteral(" Thanks! ")}}),
                   JSONValue::object({{QStringLiteral("english"), QStringLiteral("Cheers")},
                                      {QStringLiteral("tag"), QStringLiteral(" casual ")}})}},
        {QStringLiteral("terms"), JSONArray{JSONValue::object({{QStringLiteral("english"), QStringLiteral("thanks")},
                                                               {QStringLiteral("chinese"), QStringLiteral(" 谢谢 ")}}),
                                            JSONValue::object({{QStringLiteral("chinese"), QStringLiteral("无")}})}},
    })));
    const ExpressMore more = waitFor(service.more(QStringLiteral("谢谢")));
    EXPECT_EQ(more.alternatives, (QList<ExpressAlternative>{{QStringLiteral("Thanks!"), QString()},
                                                            {QStringLiteral("Cheers"), QStringLiteral("casual")}}));
    EXPECT_EQ(more.terms, (QList<ExpressTerm>{{QStringLiteral("thanks"), QStringLiteral("谢谢")}}));
    EXPECT_EQ(more.tip, QString());
    EXPECT_FALSE(server.transport->reaches([&] { return service.more(QStringLiteral("谢谢")); }));
    // The first call, the repeat inside reaches and the call with real content make three; the
    // last repeat came from the cache.
    EXPECT_EQ(bodies().size(), 3);
}

TEST_F(ExpressServiceTest, MembersOfTheWrongTypeFailTheRequest)
{
    const auto object = [](const char* name, JSONValue value) {
        return JSONValue::object({{QString::fromLatin1(name), std::move(value)}});
    };
    for (const JSONValue& data : {object("best", 3), object("language", false), object("termType", JSONArray{})}) {
        SCOPED_TRACE(data.text().toStdString());
        server.transport->enqueue(FakeTransport::ok(data));
        EXPECT_THROW(waitFor(service.best(QStringLiteral("x"))), ApiError);
    }
    // A wrong type fails the whole call even deep inside a list: a term whose english is false
    // throws, whereas a term that merely lacks english is dropped.
    for (const JSONValue& data : {object("alternatives", QStringLiteral("x")), object("tip", 1),
                                  object("terms", JSONArray{object("english", false)})}) {
        SCOPED_TRACE(data.text().toStdString());
        server.transport->enqueue(FakeTransport::ok(data));
        EXPECT_THROW(waitFor(service.more(QStringLiteral("x"))), ApiError);
    }
    // A refusal by the server reaches the caller as the same exception type as a malformed reply.
    server.transport->enqueue(FakeTransport::error(429, QStringLiteral("RATE_LIMITED")));
    EXPECT_THROW(waitFor(service.more(QStringLiteral("x"))), ApiError);
    // Every call above used the text "x", so these two would be cache hits if any of the failures
    // had been stored.
    EXPECT_TRUE(server.transport->reaches([&] { return service.best(QStringLiteral("x")); }));
    EXPECT_TRUE(server.transport->reaches([&] { return service.more(QStringLiteral("x")); }));
}

TEST_F(ExpressServiceTest, RepliesArrivingAfterClearAreNotStored)
{
    // Both holds are for the same path, so they are set up in the order of the calls below: best
    // first, then more.
    FakeTransport::Release releaseBest = server.transport->hold(QStringLiteral("/api/v1/ai/express"),
                                                                FakeTransport::ok(bestReply(QStringLiteral("old"))));
    FakeTransport::Release releaseMore = server.transport->hold(
        QStringLiteral("/api/v1/ai/express"),
        FakeTransport::ok(
            JSONValue::object({{QStringLiteral("terms"),
                                JSONArray{JSONValue::object({{QStringLiteral("english"), QStringLiteral("old")}})}}})));
    // A QCoro task starts running when it is called, so both requests are under way here although
    // nothing waits for them yet. That puts the clear between question and answer.
    QCoro::Task<ExpressBest> best = service.best(QStringLiteral("你好"));
    QCoro::Task<ExpressMore> more = service.more(QStringLiteral("你好"));
    service.clearCaches();
    releaseBest();
    releaseMore();
    // The clear affects only what is stored; callers who were already waiting still receive their
    // replies. The tasks are moved because they cannot be copied.
    EXPECT_EQ(waitFor(std::move(best)).best, QStringLiteral("old"));
    EXPECT_EQ(waitFor(std::move(more)).terms.size(), 1);
    // Had the late replies been stored after the clear, these repeats would be answered with "old"
    // and send nothing.
    EXPECT_TRUE(server.transport->reaches([&] { return service.best(QStringLiteral("你好")); }));
    EXPECT_TRUE(server.transport->reaches([&] { return service.more(QStringLiteral("你好")); }));
}

} // namespace
} // namespace vantrop
