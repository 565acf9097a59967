#include "core/foundation/Locked.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace vantrop {
namespace {

TEST(Locked, ThrowingBodyKeepsItsChangesAndFreesTheLock)
{
    Locked<std::vector<int>> locked;
    EXPECT_THROW(locked.withLock([](std::vector<int>& v) {
        v.push_back(1);
        throw std::runtime_error("body failed");
    }),
                 std::runtime_error);
    // The lock is free again (a held std::mutex would deadlock here) and the change made before the throw stays.
    EXPECT_EQ(locked.withLock([](std::vector<int>& v) {
        v.push_back(2);
        return v;
    }),
              (std::vector<int>{1, 2}));
}

TEST(Locked, SerialisesBodiesFromSeveralThreads)
{
    Locked<long> counter(0L);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&counter] {
            for (int i = 0; i < 20000; ++i) {
                counter.withLock([](long& value) { value = value + 1; });
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter.get(), 80000);
}

} // namespace
} // namespace vantrop
