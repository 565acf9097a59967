/*
 * Checks that an append leaves at most fifty entries and hands back those it dropped.
 */
#include "core/language/AskLog.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

TEST(AskLog, KeepsTheNewestFiftyEntries)
{
    AskLog<int> log;
    for (int i = 1; i <= 50; ++i)
        EXPECT_TRUE(log.append(i).isEmpty());
    EXPECT_EQ(log.append(51), QList<int>{1});
    ASSERT_EQ(log.entries.size(), 50);
    EXPECT_EQ(log.entries.first(), 2);
    EXPECT_EQ(log.entries.last(), 51);

    // Of 2 to 51, the 25 even numbers go and the 25 odd ones from 3 stay.
    log.removeAll([](int id) { return id % 2 == 0; });
    EXPECT_EQ(log.entries.size(), 25);
    EXPECT_EQ(log.entries.first(), 3);

    log.clear();
    EXPECT_TRUE(log.entries.isEmpty());
}

TEST(AskLog, AppendReturnsEveryEntryBeyondTheCapacityOldestFirst)
{
    AskLog<int> log;
    // Writing to the list directly bypasses the limit. The next append makes 53 entries, so three
    // have to go at once.
    log.entries = QList<int>{1, 2, 3};
    for (int i = 4; i <= 52; ++i)
        log.entries.append(i); // 52 entries, as a log restored from elsewhere might hold
    EXPECT_EQ(log.append(53), (QList<int>{1, 2, 3}));
    EXPECT_EQ(log.entries.size(), 50);
}

} // namespace
} // namespace vantrop
