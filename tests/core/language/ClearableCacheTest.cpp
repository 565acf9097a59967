/*
 * Checks that a clear also voids answers still on their way: a handle from pending can store only
 * if no clear has happened since it was taken.
 */
#include "core/language/ClearableCache.h"

#include "core/language/LRU.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

TEST(ClearableCache, AClearVoidsOnlyTheAnswersAskedForBeforeIt)
{
    ClearableCache<LRU<int>> cache(LRU<int>(10));
    const auto before = cache.pending();
    cache.clear();
    const auto after = cache.pending();

    // Both puts run after the clear, so only the moment each handle was taken tells them apart.
    before.put(QStringLiteral("a"), 1);
    after.put(QStringLiteral("b"), 2);
    EXPECT_EQ(cache.get(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(cache.get(QStringLiteral("b")), 2);
    cache.clear();
    EXPECT_EQ(cache.get(QStringLiteral("b")), std::nullopt);

    const auto refill = cache.pending(); // the capacity stays: ten answers fit again
    for (int i = 0; i < 10; ++i)
        refill.put(QString::number(i), i);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(cache.get(QString::number(i)), i);
}

} // namespace
} // namespace vantrop
