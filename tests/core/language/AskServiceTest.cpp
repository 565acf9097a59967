/*
 * Checks the service that fetches ways of saying something, in two layers. The first tests cover
 * rules that need no server: the cache key, the request body, word sets and the merging of ways
 * without near duplicates. The later ones use a fixture with a fake transport and follow the best
 * and more parts through request, reading and caching, including failures, a clear during a
 * request and a stop. They queue a reply, make the call, and then check by request counts or a
 * repeated call whether the cache answered.
 */
#include "core/language/AskService.h"

#include "core/foundation/Async.h"

#include "support/AsyncTestHelpers.h"
#include "support/SignedInApi.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeTransport;

const QString emoji = QStringLiteral("\U0001F600");

JSONValue object(std::initializer_list<JSONObject::Entry> members)
{
    return JSONValue::object(members);
}

// Builds a way from UTF-8 literals, because some cases hold Chinese text. Tag and note stay empty
// unless given.
AskWay way(const char* english, const char* tag = "", const char* note = "")
{
    return AskWay{QString::fromUtf8(english), QString::fromUtf8(tag), QString::fromUtf8(note)};
}

class AskServiceTest : public ::testing::Test {
protected:
    // Narrows the recorded bodies to the ask path, so counts and the last body refer to ask
    // requests alone.
    QList<QByteArray> bodies() const { return server.bodies(QStringLiteral("/ai/ask")); }

    test::SignedInApi server;
    // Has to follow the server, because its initialiser reads server.api.
    AskService service{server.api, 50};
};

TEST(AskServiceRules, CacheKeyNormalisesWhiteSpaceOnly)
{
    // Text and context are joined by a bar, which stays even without a context. An absent and an
    // empty context share one key. White space is trimmed and collapsed, U+3000 included, but case
    // is kept, so Thanks and thanks are separate entries.
    EXPECT_EQ(AskService::cacheKey(QStringLiteral("how are you"), std::nullopt), QStringLiteral("how are you|"));
    EXPECT_EQ(AskService::cacheKey(QStringLiteral(" how\tare\n\nyou "), QStringLiteral("")),
              QStringLiteral("how are you|"));
    EXPECT_EQ(AskService::cacheKey(QStringLiteral("a  b"), QStringLiteral(" c\u3000 d ")), QStringLiteral("a b|c d"));
    EXPECT_NE(AskService::cacheKey(QStringLiteral("Thanks"), std::nullopt),
              AskService::cacheKey(QStringLiteral("thanks"), std::nullopt));
    // Longer than the 500 units that a request carries, so a key built from the cut text would be
    // noticed.
    const QString long600(600, u'a');
    EXPECT_EQ(AskService::cacheKey(long600, std::nullopt), long600 + u'|'); // the whole text, not the cut one
}

TEST(AskServiceRules, RequestBodyCollapsesAndCuts)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> context;
        QByteArray body;
    };
    const QByteArray a500(500, 'a');
    // White space is collapsed in text and context, and a context that is then empty leaves no
    // member behind. The text is limited to 500 units and the context to 2000. With 499 letters
    // and an emoji, 501 units in all, a cut at 500 would split the pair, so only the letters are
    // sent.
    for (const Case& c : std::initializer_list<Case>{
             {"white space collapsed", QStringLiteral("how  to say   thanks for waiting"), std::nullopt,
              R"({"text":"how to say thanks for waiting","part":"best"})"},
             {"blank context left out", QStringLiteral("hi"), QStringLiteral(" \n "), R"({"text":"hi","part":"best"})"},
             {"context after text and part", QStringLiteral("hi"), QStringLiteral(" in  an\temail "),
              R"({"text":"hi","part":"best","context":"in an email"})"},
             {"text cut to 500", QString(600, u'a'), std::nullopt, R"({"text":")" + a500 + R"(","part":"best"})"},
             {"cut before a split pair", QString(499, u'a') + emoji, std::nullopt,
              R"({"text":")" + a500.first(499) + R"(","part":"best"})"},
             {"context cut to 2000", QStringLiteral("hi"), QString(1999, u'c') + emoji,
              R"({"text":"hi","part":"best","context":")" + QByteArray(1999, 'c') + R"("})"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AskService::requestBody(c.text, c.context, QStringLiteral("best")).data(), c.body);
    }
}

TEST(AskServiceRules, WordSetsAndNearDuplicates)
{
    // Words are lower-cased, and both curly quotes become a straight apostrophe that belongs to
    // the word. An accented letter acts as a separator, which is why the last word of the second
    // text falls apart into two. Chinese text yields no words at all.
    EXPECT_EQ(AskService::wordSet(QStringLiteral("Don\u2019t STOP")),
              (QSet<QString>{QStringLiteral("don't"), QStringLiteral("stop")}));
    EXPECT_EQ(AskService::wordSet(QStringLiteral("\u2018Tis 2 caf\u00E9s")),
              (QSet<QString>{QStringLiteral("'tis"), QStringLiteral("2"), QStringLiteral("caf"), QStringLiteral("s")}));
    EXPECT_TRUE(AskService::wordSet(QStringLiteral("谢谢你")).isEmpty());

    struct Case {
        const char* a;
        const char* b;
        bool duplicate;
    };
    // Rows count as duplicates when their word sets are equal or one set has a single word more,
    // such as "the" in the second row. Replacing a word makes two differences, one lost and one
    // gained, so "soon" against "later" is no duplicate. Texts without words do not match even
    // when they are identical, as the last row shows.
    for (const Case& c : std::initializer_list<Case>{
             {"How are you?", "how are you", true},
             {"Thanks for waiting", "Thanks for the waiting", true},
             {"I am fine", "I'm fine", false},
             {"See you soon", "See you later", false},
             {"Thank you for waiting.", "Thanks for waiting", false},
             {"谢谢", "谢谢", false},
         }) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(AskService::isNearDuplicate(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.duplicate);
    }
}

TEST(AskServiceRules, MergedWaysDropNearDuplicatesOfKeptWays)
{
    EXPECT_TRUE(AskService::mergedWays(std::nullopt, std::nullopt).isEmpty());

    const AskBest best{false, {}, {}, way("Thank you for waiting.")};
    AskMore more;
    // The first way repeats the words of the best one and goes. The way with the exclamation mark
    // repeats its neighbour, which shows that ways from this list are compared with each other
    // too. The Chinese way has no words and stays.
    more.ways = {way("thank you for waiting"), way("Thanks for waiting", "casual"), way("Sorry to keep you waiting"),
                 way("Sorry to keep you waiting!"), way("久等了")};
    EXPECT_EQ(AskService::mergedWays(best, more),
              (QList<AskWay>{way("Thank you for waiting."), way("Thanks for waiting", "casual"),
                             way("Sorry to keep you waiting"), way("久等了")}));
    // Without a best way, the first further way has nothing to repeat, so it is kept and leads the
    // list.
    EXPECT_EQ(AskService::mergedWays(AskBest{}, more).first(), way("thank you for waiting"));
}

TEST(AskServiceRules, MergedWaysKeepEveryWayThatNoKeptWayNearlyRepeats)
{
    // Many short ways over a small vocabulary, so that equal sets, one word more and one word less all occur; the
    // result must be what comparing each way with every kept one gives, in the same order.
    const QStringList vocabulary{"a", "b", "c", "d", "e", "f", "g", "h"};
    // A fixed seed gives the same 4000 ways on each run, and unsigned arithmetic wraps by
    // definition, so a failure can be reproduced.
    quint32 seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    AskMore more;
    for (int i = 0; i < 4000; ++i) {
        QStringList words;
        // Draws zero to four words. Repeats within a way are possible, so "a a b" and "a b" have
        // the same word set, and a way without words occurs too.
        for (quint32 n = next() % 5; n > 0; --n)
            words.append(vocabulary[next() % vocabulary.size()]);
        more.ways.append(way(words.join(u' ').toUtf8().constData()));
    }
    const AskBest best{false, {}, {}, way("a b c")};

    // Builds the reference result the slow way. A candidate is compared only with the ways kept so
    // far, so one that was dropped cannot suppress a later one.
    QList<AskWay> expected{*best.way};
    for (const AskWay& candidate : more.ways) {
        if (std::none_of(expected.cbegin(), expected.cend(), [&](const AskWay& kept) {
                return AskService::isNearDuplicate(candidate.english, kept.english);
            }))
            expected.append(candidate);
    }
    EXPECT_EQ(AskService::mergedWays(best, more), expected);
}

// Ways of many words: each costs as many lookups as it has words, and the answer is still the exact rule's.
TEST(AskServiceRules, MergedWaysOfLongWaysFollowTheRule)
{
    constexpr int count = 20000;
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("w%1").arg(i));
    const auto joined = [](const QStringList& list) { return AskWay{list.join(u' '), {}, {}}; };
    // Lacks the first word only, and the list after it has one word extra. Each is thus a single
    // word away from the best way and is dropped.
    QStringList lessOne = words.mid(1);
    QStringList oneMore = words;
    oneMore.append(QStringLiteral("extra"));
    QStringList replaced = words;
    // Exchanging one word leaves one word missing and one added, two differences in all, so this
    // way is kept.
    replaced[count / 2] = QStringLiteral("other");
    // One word short of the replaced list but three differences away from the best way, so it is
    // dropped only because the replaced one was kept before it.
    QStringList replacedLessOne = replaced.mid(0, count - 1);
    // Two missing words are enough to be kept. It is listed twice below, and the second copy goes
    // as an exact repeat.
    QStringList twoLess = words.mid(2);

    const AskBest best{false, {}, {}, joined(words)};
    AskMore more;
    more.ways = {joined(lessOne),         joined(oneMore), joined(replaced),
                 joined(replacedLessOne), joined(twoLess), joined(twoLess)};
    EXPECT_EQ(AskService::mergedWays(best, more), (QList<AskWay>{joined(words), joined(replaced), joined(twoLess)}));
}

TEST_F(AskServiceTest, BestReadsTheReplyLenientlyAndCachesEveryAnswer)
{
    struct Case {
        const char* name;
        JSONValue data;
        AskBest expected;
    };
    // Missing members, a null way and a way whose English text is blank leave the defaults in
    // place instead of failing; a tag alone does not save a way. Texts are trimmed at both ends.
    for (const Case& c : std::initializer_list<Case>{
             {"off topic only", object({{QStringLiteral("offTopic"), true}}), AskBest{true, {}, {}, std::nullopt}},
             {"empty", JSONObject{}, AskBest{}},
             {"trimmed",
              object({{QStringLiteral("kind"), QStringLiteral(" phrase ")},
                      {QStringLiteral("answer"), QStringLiteral("\nIt means...\n")},
                      {QStringLiteral("way"), object({{QStringLiteral("english"), QStringLiteral(" Hold on. ")},
                                                      {QStringLiteral("tag"), QStringLiteral(" casual ")},
                                                      {QStringLiteral("note"), QStringLiteral(" spoken ")}})}}),
              AskBest{false, QStringLiteral("phrase"), QStringLiteral("It means..."),
                      way("Hold on.", "casual", "spoken")}},
             {"blank english drops the way",
              object({{QStringLiteral("way"), object({{QStringLiteral("english"), QStringLiteral("  ")},
                                                      {QStringLiteral("tag"), QStringLiteral("t")}})}}),
              AskBest{}},
             {"null way", object({{QStringLiteral("way"), nullptr}}), AskBest{}},
         }) {
        SCOPED_TRACE(c.name);
        // The rows all ask the same question, so without this the second row would get the first
        // row's answer.
        service.clearCaches();
        server.transport->enqueue(FakeTransport::ok(c.data));
        EXPECT_EQ(waitFor(service.best(QStringLiteral("what  does hold on mean"))), c.expected);
        // Differs from the call above only in white space, so it shares that call's key. No reply
        // is queued for it.
        EXPECT_EQ(waitFor(service.best(QStringLiteral("what does hold on mean "))), c.expected); // from the cache
    }
    // Five rows with two calls each made five requests, so even an empty answer is cached.
    EXPECT_EQ(bodies().size(), 5);
    EXPECT_EQ(bodies().last(), QByteArray(R"({"text":"what does hold on mean","part":"best"})"));
}

TEST_F(AskServiceTest, MoreIsCachedOnlyWithWaysTermsOrDetail)
{
    // Has a tag but no English text, so it is dropped on reading and must not make a reply count
    // as worth caching.
    const JSONValue blankWay =
        object({{QStringLiteral("english"), QStringLiteral(" ")}, {QStringLiteral("tag"), QStringLiteral("t")}});
    struct Case {
        const char* name;
        JSONValue data;
        bool cached;
    };
    // What counts is the content left after reading. The term with a meaning but no English text
    // is dropped like the blank way, so the third row leaves nothing to store, and a tip on its
    // own is not enough either.
    for (const Case& c : std::initializer_list<Case>{
             {"tip only", object({{QStringLiteral("tip"), QStringLiteral("a tip")}}), false},
             {"nothing", JSONObject{}, false},
             {"blank ways and terms",
              object(
                  {{QStringLiteral("ways"), JSONArray{blankWay}},
                   {QStringLiteral("terms"), JSONArray{object({{QStringLiteral("meaning"), QStringLiteral("m")}})}}}),
              false},
             {"one way",
              object({{QStringLiteral("ways"),
                       JSONArray{blankWay, object({{QStringLiteral("english"), QStringLiteral("Hang on")}})}}}),
              true},
             {"one term",
              object({{QStringLiteral("terms"),
                       JSONArray{object({{QStringLiteral("english"), QStringLiteral("hold")}})}}}),
              true},
             {"detail", object({{QStringLiteral("detail"), QStringLiteral(" more ")}}), true},
         }) {
        SCOPED_TRACE(c.name);
        service.clearCaches();
        server.transport->enqueue(FakeTransport::ok(c.data));
        waitFor(service.more(QStringLiteral("hold on"), AskContext(QStringLiteral("chat"))));
        // Repeats the same call and tells whether it got as far as the transport, which a cached
        // answer prevents.
        EXPECT_EQ(server.transport->reaches(
                      [&] { return service.more(QStringLiteral("hold on"), AskContext(QStringLiteral("chat"))); }),
                  !c.cached);
    }

    service.clearCaches();
    server.transport->enqueue(FakeTransport::ok(object({
        {QStringLiteral("ways"), JSONArray{blankWay,
                                           object({{QStringLiteral("english"), QStringLiteral(" Hang on ")},
                                                   {QStringLiteral("note"), QStringLiteral(" n ")}}),
                                           object({{QStringLiteral("english"), QStringLiteral("Wait")}})}},
        {QStringLiteral("terms"), JSONArray{object({{QStringLiteral("english"), QStringLiteral(" hold ")},
                                                    {QStringLiteral("meaning"), QStringLiteral(" 等 ")}})}},
        {QStringLiteral("tip"), QStringLiteral(" tip ")},
        {QStringLiteral("detail"), QStringLiteral(" detail ")},
    })));
    const AskMore more = waitFor(
        service.more(QStringLiteral("hold on"), AskContext(QStringLiteral("chat")), QStringLiteral("ask-action-1")));
    EXPECT_EQ(more, (AskMore{{way("Hang on", "", "n"), way("Wait")},
                             {AskTerm{QStringLiteral("hold"), QStringLiteral("等")}},
                             QStringLiteral("tip"),
                             QStringLiteral("detail")}));
    // The action is left out here and the white space differs, yet the cached reply comes back, so
    // neither is part of the key.
    EXPECT_EQ(waitFor(service.more(QStringLiteral(" hold\non"), AskContext(QStringLiteral("chat ")))), more);
    EXPECT_EQ(bodies().last(), QByteArray(R"({"text":"hold on","part":"more","context":"chat"})"));
    // The action travels in a header; the body checked above does not contain it.
    EXPECT_EQ(server.transport->requests().last().header("X-QZ-Action"), QByteArray("ask-action-1"));
    EXPECT_EQ(bodies().size(), 10); // six in the table, three repeats of uncached ones, one more
}

TEST_F(AskServiceTest, FailuresCacheNothing)
{
    // Leniency ends at wrong types: a text for a boolean fails the whole reply, and so does a
    // number as the English text of a single way below. A transport failure completes the set.
    server.transport->enqueue(FakeTransport::ok(object({{QStringLiteral("offTopic"), QStringLiteral("yes")}})));
    EXPECT_THROW(waitFor(service.best(QStringLiteral("q"))), ApiError);
    server.transport->enqueue(
        FakeTransport::ok(object({{QStringLiteral("ways"), JSONArray{object({{QStringLiteral("english"), 1}})}}})));
    EXPECT_THROW(waitFor(service.more(QStringLiteral("q"))), ApiError);
    server.transport->enqueue(FakeTransport::failure());
    EXPECT_THROW(waitFor(service.best(QStringLiteral("q"))), ApiError);
    // Both parts still go out for the same question, so none of the failures above left an entry
    // behind.
    EXPECT_TRUE(server.transport->reaches([&] { return service.best(QStringLiteral("q")); }));
    EXPECT_TRUE(server.transport->reaches([&] { return service.more(QStringLiteral("q")); }));
    // Comes last because the calls above need a signed-in session.
    server.sessions->clear();
    EXPECT_THROW(waitFor(service.more(QStringLiteral("q"))), NeedLoginError);
}

TEST_F(AskServiceTest, RepliesArrivingAfterClearAreNotStored)
{
    // Holds the reply back until release is called, so that the clear can fall between request and
    // answer.
    FakeTransport::Release release =
        server.transport->hold(QStringLiteral("/api/v1/ai/ask"),
                               FakeTransport::ok(object({{QStringLiteral("answer"), QStringLiteral("old")}})));
    // A QCoro task starts running as soon as it is created, so the request is already under way
    // when the caches are cleared.
    QCoro::Task<AskBest> inFlight = service.best(QStringLiteral("q"));
    service.clearCaches();
    release();
    // The waiting caller still gets its answer. Only storing it is barred; otherwise the next call
    // would return "old" and leave the queued reply unused.
    EXPECT_EQ(waitFor(std::move(inFlight)).answer, QStringLiteral("old"));

    server.transport->enqueue(FakeTransport::ok(object({{QStringLiteral("answer"), QStringLiteral("new")}})));
    EXPECT_EQ(waitFor(service.best(QStringLiteral("q"))).answer, QStringLiteral("new"));
    // A reply to a request made after the clear is cached as usual, so this repeat stays away from
    // the transport.
    EXPECT_FALSE(server.transport->reaches([&] { return service.best(QStringLiteral("q")); }));
}

TEST_F(AskServiceTest, AStoppedMorePartEndsInCancellation)
{
    // The release function is not kept, so this test does not let the reply through and the stop
    // has to end the call.
    server.transport->hold(QStringLiteral("/api/v1/ai/ask"),
                           FakeTransport::ok(object({{QStringLiteral("detail"), QStringLiteral("d")}})));
    std::stop_source stop;
    QCoro::Task<AskMore> inFlight = service.more(QStringLiteral("q"), std::nullopt, std::nullopt, stop.get_token());
    // Requested after the call has begun, so this covers stopping a request in flight and not one
    // that was stopped before it started.
    stop.request_stop();
    EXPECT_THROW(waitFor(std::move(inFlight)), CancellationError);
    // The stopped call stored nothing, so the same question goes out again.
    EXPECT_TRUE(server.transport->reaches([&] { return service.more(QStringLiteral("q")); }));
}

} // namespace
} // namespace vantrop
