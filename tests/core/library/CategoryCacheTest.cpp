/*
 * Checks how long category rows are reused before they are fetched again. A manual clock drives
 * the age and a fake transport counts the fetches, so no test waits for real time. Rows younger
 * than 300 seconds are returned without a request unless the caller forces one or the cache was
 * invalidated. A fetch that fails, or that was already under way at an invalidation, leaves the
 * cache as it was.
 */
#include "core/library/CategoryCache.h"

#include "core/api/ApiError.h"

#include "support/AsyncTestHelpers.h"
#include "support/ManualClock.h"
#include "support/SignedInApi.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::FakeTransport;

const QString categoriesPath = QStringLiteral("/api/v1/categories");

// The id is new on each call, so tests tell replies apart by name.
JSONValue oneCategory(const char* name)
{
    return JSONArray{JSONValue::object(
        {{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)}, {QStringLiteral("name"), name}})};
}

class CategoryCacheTest : public ::testing::Test {
protected:
    qsizetype fetches() const { return server.transport->requests(categoriesPath).size(); }
    QString firstName() { return waitFor(cache.rows()).value(0).name; }

    // Clock and server come before the cache, which is built from both. The fixed start keeps
    // results independent of the real time.
    test::ManualClock clock{std::chrono::system_clock::time_point(std::chrono::hours(480000))};
    test::SignedInApi server;
    CategoryCache cache{server.api, clock.wall()};
};

TEST_F(CategoryCacheTest, ReusesRowsForLessThan300Seconds)
{
    server.transport->enqueue(FakeTransport::ok(oneCategory("first")));
    EXPECT_EQ(firstName(), QStringLiteral("first"));
    clock.advance(299s);
    EXPECT_EQ(firstName(), QStringLiteral("first"));
    EXPECT_EQ(fetches(), 1);

    // 299 + 1 = 300 seconds, and rows must be younger than that to be reused, so this read needs a
    // reply queued.
    clock.advance(1s);
    server.transport->enqueue(FakeTransport::ok(oneCategory("second")));
    EXPECT_EQ(firstName(), QStringLiteral("second"));
    EXPECT_EQ(fetches(), 2);

    clock.setWall(clock.wallNow() - std::chrono::hours(1)); // a clock that went back counts as younger
    EXPECT_EQ(firstName(), QStringLiteral("second"));
    EXPECT_EQ(fetches(), 2);
}

TEST_F(CategoryCacheTest, ForceAndInvalidateFetchAgain)
{
    server.transport->enqueue(FakeTransport::ok(oneCategory("a")));
    // The replies are used in order: "a" by the first read, "b" by the forced one, and the object
    // after invalidation.
    server.transport->enqueue(FakeTransport::ok(oneCategory("b")));
    server.transport->enqueue(FakeTransport::ok(JSONValue::object({})));
    waitFor(cache.rows());
    EXPECT_EQ(waitFor(cache.rows(true)).value(0).name, QStringLiteral("b"));
    cache.invalidate();
    // No value means nothing is cached, while the empty list below is a cached answer.
    EXPECT_EQ(cache.cachedRows(), std::nullopt);
    EXPECT_TRUE(waitFor(cache.rows()).isEmpty()); // a reply of the wrong shape is an empty list, cached
    EXPECT_EQ(cache.cachedRows(), QList<CategoryRow>());
    EXPECT_EQ(fetches(), 3);
}

TEST_F(CategoryCacheTest, FailedFetchKeepsTheLastGoodRows)
{
    server.transport->enqueue(FakeTransport::ok(oneCategory("kept")));
    waitFor(cache.rows());
    clock.advance(100s);
    server.transport->enqueue(FakeTransport::error(500, QStringLiteral("DOWN")));
    EXPECT_THROW(waitFor(cache.rows(true)), ApiError);
    // 100 + 199 = 299 seconds after the good fetch, still within the limit. The two requests are
    // that fetch and the failed one.
    clock.advance(199s);
    EXPECT_EQ(firstName(), QStringLiteral("kept"));
    EXPECT_EQ(fetches(), 2);
}

// A fetch for the account that signed out must not fill the cache of the next one.
TEST_F(CategoryCacheTest, FetchUnderWayAtInvalidateStoresNothing)
{
    const FakeTransport::Release release =
        server.transport->hold(categoriesPath, FakeTransport::ok(oneCategory("old")));
    QCoro::Task<QList<CategoryRow>> fetching = cache.rows();
    // The fetch already runs when the cache is invalidated, so its reply arrives afterwards. The
    // caller still receives the rows, but they are not stored.
    cache.invalidate();
    release();
    EXPECT_EQ(waitFor(std::move(fetching)).value(0).name, QStringLiteral("old"));
    EXPECT_EQ(cache.cachedRows(), std::nullopt);

    // The next read has to ask the server again, which proves the old rows were not kept.
    server.transport->enqueue(FakeTransport::ok(oneCategory("new")));
    EXPECT_EQ(firstName(), QStringLiteral("new"));
}

} // namespace
} // namespace vantrop
