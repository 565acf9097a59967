/*
 * Runs the translation service and its cache against a fake transport. A typical test queues a
 * reply, waits for the coroutine to finish, then compares the returned translation with the
 * recorded requests and the cache contents. Text takes two separate routes through the service: it
 * is clipped to at most 5000 units for sending, and trimmed and lower-cased for the cache key. The
 * target language comes from a provider callback unless the caller names one, and it is part of
 * that key. Replies must be queued or held before the call that consumes them.
 */
#include "core/language/TranslateService.h"

#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/SignedInApi.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantrop {
namespace {

using test::FakeTransport;

const QString translatePath = QStringLiteral("/translate");
const QString emoji = QStringLiteral("\U0001F600");

// Without a term type the member is left out altogether, which is a different input from a member
// that is present and null.
JSONValue translated(const QString& text, std::optional<QString> termType = std::nullopt)
{
    JSONObject data{{QStringLiteral("translated"), text}};
    if (termType)
        data.setValue(*termType, QStringLiteral("termType"));
    return data;
}

class TranslateServiceTest : public ::testing::Test {
protected:
    test::SignedInApi server;
    // The provider lambda reads this member when the service asks for it, so a test can switch the
    // target language halfway by assigning here.
    std::optional<QString> stored = QStringLiteral("zh-TW");
    // Declared last because it is built from the server's api and its lambda reads `stored`;
    // members are destroyed in reverse order, so both outlive the service. The 100 is the cache
    // capacity, far more than these tests fill.
    TranslateService service{server.api, 100, [this] { return stored; }};
};

// `length` units of "a" with `insert` written over the units from `at` on.
QString filler(qsizetype length, qsizetype at = 0, const QString& insert = {})
{
    QString text(length, u'a');
    // Overwrites as many units as it inserts, so the length stays as requested while at +
    // insert.size() fits. The emoji is two UTF-16 units: filler(7000, 4999, emoji) puts it in
    // units 4999 and 5000.
    text.replace(at, insert.size(), insert);
    return text;
}

// A longer text is cut to 5000 units, then shortened to the last sentence mark at index 2500 to
// 4998 that has white space after it. The mark is kept and the space dropped, so a mark at 4998
// gives 4999 units. A mark at 4999 fails because the space after it lies outside the first 5000
// units.
TEST(TranslateServiceClip, CutsAtTheLastSentenceEndInTheSecondHalf)
{
    const QString nbsp(QChar(0x00A0));
    const QString ideographicSpace(QChar(0x3000));
    const QString ideographicStop(QChar(0x3002));
    struct Case {
        const char* name;
        QString text;
        qsizetype expectedLength; // the result is the text's first units
    };
    QString twoEnds = filler(6000, 3000, QStringLiteral(". "));
    // Both marks, at 3000 and 4000, qualify on their own, so only the choice of the later one
    // gives 4001. The line feed also shows that a space is not the only separator accepted.
    twoEnds.replace(4000, 2, QStringLiteral(".\n"));
    // In the last case a plain cut at 5000 would keep unit 4999, the first half of the emoji, and
    // leave a broken surrogate pair; the cut moves back one unit instead.
    for (const Case& c : std::initializer_list<Case>{
             {"5000 units unchanged", filler(5000, 0, QStringLiteral("  ")), 5000},
             {"5001 units without a sentence end", filler(5001), 5000},
             {"mark at 4998", filler(6000, 4998, QStringLiteral(". ")), 4999},
             {"mark at 4999 is beyond the search", filler(6000, 4999, QStringLiteral(". ")), 5000},
             {"mark at 2500 is used", filler(6000, 2500, QStringLiteral("! ")), 2501},
             {"mark at 2499 is not", filler(6000, 2499, QStringLiteral("! ")), 5000},
             {"no-break space after ?", filler(6000, 3000, u'?' + nbsp), 3001},
             {"ideographic space after ?", filler(6000, 3000, u'?' + ideographicSpace), 3001},
             {"? followed by a letter", filler(6000, 3000, QStringLiteral("?b")), 5000},
             {"? followed by a quotation mark", filler(6000, 3000, QStringLiteral("?\"")), 5000},
             {"ideographic full stop never counts", filler(6000, 3000, ideographicStop + u' '), 5000},
             {"the later of two sentence ends", twoEnds, 4001},
             {"a pair across unit 5000 is not split", filler(7000, 4999, emoji), 4999},
         }) {
        SCOPED_TRACE(c.name);
        // Comparing with a prefix of the input also proves that clipping removes units only from
        // the end. The two leading spaces of the first case must survive.
        EXPECT_EQ(TranslateService::clip(c.text), c.text.first(c.expectedLength));
    }
}

TEST_F(TranslateServiceTest, SendsTheClippedTextAndTheTarget)
{
    server.transport->enqueue(FakeTransport::ok(translated(QStringLiteral("你好"), QStringLiteral("phrase"))));
    // The outer white space and the quotation marks are deliberate: the request and the returned
    // text must carry them unchanged, although the cache key ignores surrounding blanks.
    const QString text = QStringLiteral("  Hello \"world\"\n");
    // The second argument must come back as the X-QZ-Action header checked below, not as part of
    // the body.
    const Translation result = waitFor(service.translateForAction(text, QStringLiteral("Act-1234")));

    EXPECT_EQ(result, (Translation{text, QStringLiteral("你好"), QStringLiteral("phrase")}));
    // An ASSERT, because first() on an empty list is undefined and the test has to stop here.
    ASSERT_EQ(server.transport->requests().size(), 1);
    const FakeTransport::Recorded& request = server.transport->requests().first();
    EXPECT_EQ(request.method, HTTPMethod::post);
    EXPECT_EQ(request.path(), QStringLiteral("/api/v1/translate"));
    // Compared byte for byte, so member order and JSON escaping are fixed too. The target is the
    // fixture's stored language.
    EXPECT_EQ(request.body, QByteArray(R"({"text":"  Hello \"world\"\n","target":"zh-TW"})"));
    EXPECT_EQ(request.header("X-QZ-Action"), QByteArray("Act-1234"));
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer access-1"));

    // 4999 + 2 + 4 = 5005 units with no sentence end. The cut at 5000 would fall inside the emoji,
    // so 4999 units are sent.
    const QString longText = QString(4999, u'a') + emoji + QStringLiteral("tail");
    server.transport->enqueue(FakeTransport::ok(translated(QStringLiteral("x"))));
    const Translation clipped = waitFor(service.translate(longText, TranslateService::english));
    // The result carries the clipped text that was sent, not the longer one passed in.
    EXPECT_EQ(clipped.text, QString(4999, u'a'));
    EXPECT_EQ(server.bodies(translatePath).last(),
              QByteArray(R"({"text":")") + QByteArray(4999, 'a') + QByteArray(R"(","target":"en"})"));
}

// Missing, null and unknown members do not fail a reply. A translation falls back to empty text
// and a term type to none, while "article" is mapped to "sentence".
TEST_F(TranslateServiceTest, ReadsRepliesLeniently)
{
    struct Case {
        const char* name;
        JSONValue data;
        QString translated;
        std::optional<QString> termType;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"empty data", JSONObject{}, {}, std::nullopt},
             {"null members",
              JSONValue::object({{QStringLiteral("translated"), nullptr}, {QStringLiteral("termType"), nullptr}}),
              {},
              std::nullopt},
             {"article reads as sentence", translated(QStringLiteral("t"), QStringLiteral("article")),
              QStringLiteral("t"), QStringLiteral("sentence")},
             {"unknown kind dropped", translated(QStringLiteral("t"), QStringLiteral("Word")), QStringLiteral("t"),
              std::nullopt},
             {"other members ignored",
              JSONValue::object({{QStringLiteral("translated"), QStringLiteral("t")}, {QStringLiteral("extra"), 1}}),
              QStringLiteral("t"), std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        // Each case translates the same text. Without clearing, the second case would be answered
        // from the cache and never read its own reply.
        service.clearCache();
        server.transport->enqueue(FakeTransport::ok(c.data));
        const Translation result = waitFor(service.translate(QStringLiteral("text")));
        EXPECT_EQ(result.translated, c.translated);
        EXPECT_EQ(result.termType, c.termType);
        EXPECT_EQ(service.cached(QStringLiteral("text")), result); // an empty translation is cached too
    }
}

// A member of the wrong type fails the whole reply, unlike a null or missing one. So does data
// that is not an object.
TEST_F(TranslateServiceTest, UndecodableRepliesFailAndCacheNothing)
{
    for (const JSONValue& data :
         {JSONValue::object({{QStringLiteral("translated"), 5}}),
          JSONValue::object({{QStringLiteral("termType"), true}}), JSONValue(QStringLiteral("x"))}) {
        SCOPED_TRACE(data.text().toStdString());
        server.transport->enqueue(FakeTransport::ok(data));
        try {
            waitFor(service.translate(QStringLiteral("text")));
            ADD_FAILURE() << "no error";
        } catch (const ApiError& error) {
            // The request itself succeeded, so the error keeps status 200. It has no server code
            // and shows the generic localised message.
            EXPECT_EQ(error.status(), 200);
            EXPECT_EQ(error.code(), std::nullopt);
            EXPECT_EQ(error.message(), L::text(QStringLiteral("error.unknown")));
        }
        // Checked in each round: a cached failure would also keep the next round from reaching the
        // server.
        EXPECT_EQ(service.cached(QStringLiteral("text")), std::nullopt);
    }

    server.transport->enqueue(FakeTransport::error(500, QStringLiteral("SERVER_BUSY")));
    EXPECT_THROW(waitFor(service.translate(QStringLiteral("text"))), ApiError);
    server.transport->enqueue(FakeTransport::ok(translated(QStringLiteral("t"))));
    EXPECT_EQ(waitFor(service.translate(QStringLiteral("text"))).translated, QStringLiteral("t"));
    // Three undecodable replies, one 500 and one success make five requests: no failure was served
    // from the cache, and none was retried on its own.
    EXPECT_EQ(server.bodies(translatePath).size(), 5);
}

TEST_F(TranslateServiceTest, RepeatsAreAnsweredFromTheCache)
{
    server.transport->enqueue(FakeTransport::ok(translated(QStringLiteral("你好世界"))));
    const Translation first = waitFor(service.translate(QStringLiteral("Hello World")));
    // Trimmed and lower-cased, this gives the same key as "Hello World".
    const Translation again = waitFor(service.translate(QStringLiteral(" \thello world\n")));
    EXPECT_EQ(again, first); // the first request's text, not this one's
    EXPECT_EQ(server.bodies(translatePath).size(), 1);

    server.transport->enqueue(FakeTransport::ok(translated(QStringLiteral("Hello World"))));
    waitFor(service.translate(QStringLiteral("Hello World"), TranslateService::english)); // one entry per target
    EXPECT_EQ(server.bodies(translatePath).size(), 2);
    // Both targets are asked again in another letter case: storing the English entry must not have
    // displaced the first one.
    EXPECT_FALSE(server.transport->reaches([&] { return service.translate(QStringLiteral("HELLO WORLD")); }));
    EXPECT_FALSE(server.transport->reaches(
        [&] { return service.translate(QStringLiteral("hello world"), TranslateService::english); }));
}

TEST_F(TranslateServiceTest, CachedFollowsTheCurrentTarget)
{
    server.transport->enqueue(FakeTransport::ok(translated(QStringLiteral("你好"))));
    const Translation result = waitFor(service.translate(QStringLiteral("Hello")));
    EXPECT_EQ(service.cached(QStringLiteral("HELLO ")), result);
    // cached() takes no target and builds its key from the provider's current answer, so the entry
    // stored under zh-TW is no longer found.
    stored = QStringLiteral("ko");
    EXPECT_EQ(service.cached(QStringLiteral("Hello")), std::nullopt);
    EXPECT_TRUE(server.transport->requests().size() == 1);
}

TEST_F(TranslateServiceTest, CapacityEvictsTheLeastRecentlyUsed)
{
    // Has its own provider and room for two entries, so the third distinct text forces an
    // eviction.
    TranslateService small(server.api, 2, [] { return std::optional<QString>(QStringLiteral("ja")); });
    for (const char* text : {"a", "b"}) {
        server.transport->enqueue(FakeTransport::ok(translated(QString::fromLatin1(text).toUpper())));
        waitFor(small.translate(QString::fromLatin1(text)));
    }
    // More than a check: this read marks "a" as recently used. The order of use becomes b, a, so
    // storing "c" evicts "b"; without the read "a" would go.
    EXPECT_TRUE(small.cached(QStringLiteral("a")));
    server.transport->enqueue(FakeTransport::ok(translated(QStringLiteral("C"))));
    waitFor(small.translate(QStringLiteral("c")));
    EXPECT_EQ(small.cached(QStringLiteral("b")), std::nullopt);
    EXPECT_TRUE(small.cached(QStringLiteral("c")));
    EXPECT_TRUE(small.cached(QStringLiteral("a")));
}

TEST_F(TranslateServiceTest, AReplyArrivingAfterClearIsNotStored)
{
    // The reply is held back until release() is called, which leaves the request pending while the
    // test clears the cache.
    FakeTransport::Release release = server.transport->hold(QStringLiteral("/api/v1/translate"),
                                                            FakeTransport::ok(translated(QStringLiteral("旧"))));
    QCoro::Task<Translation> inFlight = service.translate(QStringLiteral("old"));
    // Must come after the call and before release(). A QCoro task starts running when called, so
    // the request is already under way at this point.
    service.clearCache();
    release();
    EXPECT_EQ(waitFor(std::move(inFlight)).translated, QStringLiteral("旧")); // the caller still gets its answer
    EXPECT_EQ(service.cached(QStringLiteral("old")), std::nullopt);

    // A second reply is needed because the late one was not stored. The next check shows that only
    // requests from before the clearing are shut out.
    server.transport->enqueue(FakeTransport::ok(translated(QStringLiteral("新"))));
    EXPECT_EQ(waitFor(service.translate(QStringLiteral("old"))).translated, QStringLiteral("新"));
    EXPECT_EQ(service.cached(QStringLiteral("old"))->translated, QStringLiteral("新"));
}

TEST_F(TranslateServiceTest, AReplyOutlivingItsServiceStillReachesTheCaller)
{
    // Held by pointer so the test can destroy the service while its coroutine is still suspended.
    auto owned = std::make_unique<TranslateService>(server.api, 4, [] { return std::optional<QString>(); });
    FakeTransport::Release release = server.transport->hold(QStringLiteral("/api/v1/translate"),
                                                            FakeTransport::ok(translated(QStringLiteral("晚"))));
    QCoro::Task<Translation> inFlight = owned->translate(QStringLiteral("late"));
    owned.reset(); // the reply stores into the cache it holds, not into freed memory
    release();
    EXPECT_EQ(waitFor(std::move(inFlight)).translated, QStringLiteral("晚"));
}

// Only a missing provider, no value or an empty string lead to zh-CN. A single blank is not empty
// and is used as it is. The first case passes no callable at all, so the service has to check
// before calling.
TEST(TranslateServiceTarget, StoredNativeLanguageOrTheDefault)
{
    test::SignedInApi server;
    struct Case {
        const char* name;
        TranslateService::StoredNativeLanguage provider;
        QString expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"no provider", {}, QStringLiteral("zh-CN")},
             {"nothing stored", [] { return std::optional<QString>(); }, QStringLiteral("zh-CN")},
             {"empty text", [] { return std::optional<QString>(QString()); }, QStringLiteral("zh-CN")},
             {"blank text counts", [] { return std::optional<QString>(QStringLiteral(" ")); }, QStringLiteral(" ")},
             {"stored tag", [] { return std::optional<QString>(QStringLiteral("es-ES")); }, QStringLiteral("es-ES")},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TranslateService(server.api, 1, c.provider).targetLanguage(), c.expected);
    }
}

// The key is the target, a "|" and the normalised text. Only the text is case-folded, so zh-CN and
// zh-cn name different entries.
TEST(TranslateCache, KeyIsTheTargetAndTheLowerCasedTrimmedText)
{
    EXPECT_EQ(TranslateCache::key(QStringLiteral("\u3000 Hello World \n"), QStringLiteral("zh-CN")),
              QStringLiteral("zh-CN|hello world"));
    EXPECT_NE(TranslateCache::key(QStringLiteral("a"), QStringLiteral("zh-CN")),
              TranslateCache::key(QStringLiteral("a"), QStringLiteral("zh-cn")));
    // Trimming must cover the no-break space and lower-casing must cover letters beyond ASCII.
    EXPECT_EQ(TranslateCache::normalize(QStringLiteral(" ÉCOLE\u00A0")), QStringLiteral("école"));

    TranslateCache cache(2);
    cache.put(QStringLiteral("a"), Translation{QStringLiteral("a"), QStringLiteral("1"), std::nullopt});
    cache.put(QStringLiteral("b"), Translation{QStringLiteral("b"), QStringLiteral("2"), std::nullopt});
    // Putting an existing key replaces its value and makes it the most recent, so the order goes
    // from b, a to a, b and nothing is evicted at capacity 2.
    cache.put(QStringLiteral("a"), Translation{QStringLiteral("a"), QStringLiteral("3"), std::nullopt});
    EXPECT_EQ(cache.order(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(cache.get(QStringLiteral("a"))->translated, QStringLiteral("3"));
    cache.removeAll();
    EXPECT_EQ(cache.count(), 0);
    // Clearing drops the entries but leaves the limit in place.
    EXPECT_EQ(cache.capacity(), 2);
}

} // namespace
} // namespace vantrop
