#include "core/library/SyncRounds.h"

#include "support/AsyncTestHelpers.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>

namespace vantrop {
namespace {

using namespace std::chrono_literals;

// Rounds that wait until the test lets them end.
struct Rounds {
    QList<SyncTrigger> started;
    std::deque<OneShot<>> gates;
    bool failNext = false;

    void releaseOne()
    {
        ASSERT_FALSE(gates.empty());
        OneShot<> gate = gates.front();
        gates.pop_front();
        gate.setValue();
        test::drainEvents();
    }
};

QCoro::Task<> heldRound(std::shared_ptr<Rounds> rounds, SyncTrigger trigger)
{
    rounds->started.append(trigger);
    OneShot<> gate;
    rounds->gates.push_back(gate);
    co_await gate;
    if (std::exchange(rounds->failNext, false))
        throw std::runtime_error("round failed");
}

// Starts a caller and notes when it returns.
QCoro::Task<> call(SyncRounds& sync, SyncTrigger trigger, bool* returned)
{
    co_await sync.run(trigger);
    *returned = true;
}

class SyncRoundsTest : public ::testing::Test {
protected:
    test::ManualClock clock;
    std::shared_ptr<Rounds> rounds = std::make_shared<Rounds>();
    SyncRounds sync{clock.monotonic(), [rounds = rounds](SyncTrigger t) { return heldRound(rounds, t); }};
};

TEST_F(SyncRoundsTest, TriggersDuringARoundCollapseIntoOneMore)
{
    bool first = false, second = false, third = false, fourth = false;
    call(sync, SyncTrigger::start, &first);
    test::drainEvents();
    EXPECT_TRUE(sync.isRunning());
    call(sync, SyncTrigger::wake, &second);
    call(sync, SyncTrigger::network, &third);
    call(sync, SyncTrigger::manual, &fourth);
    EXPECT_EQ(rounds->started, QList<SyncTrigger>{SyncTrigger::start});

    rounds->releaseOne();
    EXPECT_EQ(rounds->started, (QList<SyncTrigger>{SyncTrigger::start, SyncTrigger::manual}));
    EXPECT_FALSE(first || second || third || fourth);

    rounds->releaseOne();
    EXPECT_TRUE(first && second && third && fourth);
    EXPECT_FALSE(sync.isRunning());
    EXPECT_EQ(rounds->started.size(), 2);
}

TEST_F(SyncRoundsTest, ATriggerDuringTheExtraRoundLeadsToAThird)
{
    bool done = false, ignored = false;
    call(sync, SyncTrigger::start, &done);
    test::drainEvents();
    call(sync, SyncTrigger::login, &ignored);
    rounds->releaseOne();
    call(sync, SyncTrigger::manual, &ignored);
    rounds->releaseOne();
    EXPECT_FALSE(done);
    rounds->releaseOne();
    EXPECT_TRUE(done);
    EXPECT_EQ(rounds->started, (QList<SyncTrigger>{SyncTrigger::start, SyncTrigger::login, SyncTrigger::manual}));
}

TEST_F(SyncRoundsTest, RunIfDueMeasuresFromTheLastStart)
{
    bool due = false;
    auto runIfDue = [&](SyncTrigger trigger, std::chrono::seconds interval) {
        QCoro::Task<bool> task = sync.runIfDue(trigger, interval);
        test::drainEvents();
        while (!rounds->gates.empty())
            rounds->releaseOne();
        return waitFor(std::move(task));
    };
    EXPECT_TRUE(runIfDue(SyncTrigger::periodic, SyncSchedule::periodicInterval)); // nothing ran before
    const auto firstStart = sync.lastStart();
    EXPECT_EQ(firstStart, clock.now());

    clock.advance(899s);
    EXPECT_FALSE(runIfDue(SyncTrigger::periodic, SyncSchedule::periodicInterval));
    EXPECT_EQ(rounds->started.size(), 1);
    clock.advance(1s);
    EXPECT_TRUE(runIfDue(SyncTrigger::periodic, SyncSchedule::periodicInterval));
    EXPECT_EQ(rounds->started.size(), 2);

    // While a round runs: false at once, and no extra round.
    call(sync, SyncTrigger::manual, &due);
    test::drainEvents();
    clock.advance(1h);
    EXPECT_FALSE(waitFor(sync.runIfDue(SyncTrigger::activate, SyncSchedule::minInterval)));
    rounds->releaseOne();
    EXPECT_TRUE(due);
    EXPECT_EQ(rounds->started.size(), 3);
}

TEST_F(SyncRoundsTest, LastStartIsTheStartOfTheLastRound)
{
    bool done = false, ignored = false;
    call(sync, SyncTrigger::start, &done);
    test::drainEvents();
    call(sync, SyncTrigger::manual, &ignored);
    clock.advance(5s);
    rounds->releaseOne();
    rounds->releaseOne();
    EXPECT_TRUE(done);
    EXPECT_EQ(sync.lastStart(), clock.now());
}

TEST_F(SyncRoundsTest, AFailingRoundEndsItsSeriesCleanly)
{
    bool done = false;
    rounds->failNext = true;
    call(sync, SyncTrigger::start, &done);
    test::drainEvents();
    rounds->releaseOne();
    EXPECT_TRUE(done);
    EXPECT_FALSE(sync.isRunning());
    done = false;
    call(sync, SyncTrigger::manual, &done);
    test::drainEvents();
    EXPECT_TRUE(sync.isRunning());
    rounds->releaseOne();
    EXPECT_TRUE(done);
}

TEST(SyncSchedule, IsDueAndTriggers)
{
    const SyncSchedule::Clock::time_point now{std::chrono::hours(10)};
    EXPECT_TRUE(SyncSchedule::isDue(std::nullopt, now, 30s));
    EXPECT_TRUE(SyncSchedule::isDue(now - 30s, now, SyncSchedule::minInterval));
    EXPECT_FALSE(SyncSchedule::isDue(now - 29900ms, now, SyncSchedule::minInterval));

    for (const SyncTrigger trigger : allCases<SyncTrigger>())
        EXPECT_EQ(fromRaw<SyncTrigger>(rawValue(trigger)), trigger);
    EXPECT_EQ(rawValue(SyncTrigger::periodic), QStringLiteral("periodic"));
    for (const char* text : {"Manual", "START", "", "later"})
        EXPECT_EQ(fromRaw<SyncTrigger>(QString::fromUtf8(text)), std::nullopt) << text;
}

} // namespace
} // namespace vantrop
