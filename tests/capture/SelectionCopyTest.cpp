/*
 * Drives a selection copy through fake keys and a manual clock: wait for held keys to be released,
 * note the counter, post the copy keystroke, poll for a counter change, pause once more and read
 * the count. The fake records calls and sleeps, from which the first test works out how long each
 * stage polled. The other tests cover restore(), which puts the earlier contents back at most once
 * and refuses when something newer was written or nothing was saved.
 */
#include "capture/SelectionCopy.h"

#include "support/AsyncTestHelpers.h"
#include "support/FakeSelectionKeys.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using Duration = std::chrono::steady_clock::duration;

struct Case {
    const char* name;
    // No value means the keys are never released.
    std::optional<Duration> heldUntil;
    bool postSucceeds;
    // No value means it never answers.
    std::optional<Duration> writeAfterPost; // when the application answers the keystroke
    std::vector<Duration> laterWrites;      // further writes, from the start
    CopyOutcome outcome;
    int postCalls;
    int keyPolls;     // sleeps while waiting for the keys
    int changePolls;  // sleeps while waiting for the change
    qint64 count;     // count() of the result
    Duration elapsed; // time the copy took
};

TEST(SelectionCopy, WaitsPostsAndPolls)
{
    // Polls are 15 ms apart and the settle pause is 30 ms. Keys held until 40 ms are seen released
    // after the third poll, at 45 ms, and the pause makes 75 ms. Giving up takes 67 polls (1005
    // ms) for the keys and 34 (510 ms) for the counter. A write at 20 ms falls inside the pause,
    // so the count is 9 instead of 8.
    const std::vector<Case> cases = {
        {"keys never released", std::nullopt, true, 0ms, {}, CopyOutcome::keysHeld, 0, 67, 0, 0, 1005ms},
        {"keys released after three polls", 40ms, true, 0ms, {}, CopyOutcome::copied, 1, 3, 0, 8, 75ms},
        {"keystroke not posted", 0ms, false, 0ms, {}, CopyOutcome::unchanged, 1, 0, 0, 0, 0ms},
        {"counter changes at once: one settle pause", 0ms, true, 0ms, {}, CopyOutcome::copied, 1, 0, 0, 8, 30ms},
        {"the count is read after the settle pause", 0ms, true, 0ms, {20ms}, CopyOutcome::copied, 1, 0, 0, 9, 30ms},
        {"counter changes after a few polls", 0ms, true, 40ms, {}, CopyOutcome::copied, 1, 0, 3, 8, 75ms},
        {"counter never changes", 0ms, true, std::nullopt, {}, CopyOutcome::unchanged, 1, 0, 34, 0, 510ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualClock clock;
        auto keys = std::make_shared<test::FakeSelectionKeys>(clock);
        keys->heldUntil = c.heldUntil;
        keys->postSucceeds = c.postSucceeds;
        keys->writeAfterPost = c.writeAfterPost;
        keys->writesAt = c.laterWrites;

        SelectionCopy copy = waitFor(SelectionCopy::copy(keys));

        EXPECT_EQ(copy.outcome(), c.outcome);
        EXPECT_EQ(copy.didCopy(), c.outcome == CopyOutcome::copied);
        EXPECT_EQ(keys->postCalls, c.postCalls);
        EXPECT_EQ(copy.count(), c.count);
        EXPECT_EQ(keys->elapsed(), c.elapsed);
        const size_t sleeps = keys->sleeps.size();
        const size_t settles = c.outcome == CopyOutcome::copied ? 1 : 0;
        // Without a value here, every sleep counts as a wait for the keys. What remains, less the
        // settle pause, was spent waiting for the change: 4 - 0 - 1 = 3 in the row with a 40 ms
        // answer.
        const size_t keyPolls = keys->sleepsBeforePost.value_or(sleeps);
        const size_t changePolls = sleeps - keyPolls - settles;
        if (settles) {
            EXPECT_EQ(keys->sleeps.back(), SelectionCopy::settleDelay);
        }
        EXPECT_EQ(keyPolls, size_t(c.keyPolls));
        EXPECT_EQ(changePolls, size_t(c.changePolls));
        if (c.outcome == CopyOutcome::keysHeld) {
            EXPECT_EQ(keys->snapshotCalls, 0); // the pasteboard is never read
            EXPECT_EQ(keys->changeCountCalls, 0);
        }
        if (!c.postSucceeds) {
            EXPECT_EQ(keys->changeCountCalls, 1); // only the count before posting
        }
        EXPECT_EQ(copy.hasSaved(), c.outcome == CopyOutcome::copied);
        // The write at 20 ms does not block this, because the count read after the pause already
        // includes it.
        EXPECT_EQ(copy.restore(), c.outcome == CopyOutcome::copied);
    }
}

TEST(SelectionCopy, RestoresAtMostOnceAndNeverOverANewerWrite)
{
    struct RestoreCase {
        const char* name;
        bool snapshotTaken;
        bool newerWrite;
        bool restores;
    };
    for (const RestoreCase& c : std::initializer_list<RestoreCase>{
             {"saved and untouched", true, false, true},
             {"nothing saved (concealed or empty pasteboard)", false, false, false},
             {"another write after the copy", true, true, false},
         }) {
        SCOPED_TRACE(c.name);
        test::ManualClock clock;
        auto keys = std::make_shared<test::FakeSelectionKeys>(clock);
        keys->writeAfterPost = 0ms;
        if (!c.snapshotTaken) {
            // The copy still succeeds without a snapshot; there is just nothing to put back.
            keys->snapshotValue.reset();
        }
        SelectionCopy copy = waitFor(SelectionCopy::copy(keys));
        ASSERT_TRUE(copy.didCopy());
        if (c.newerWrite) {
            // Added once the copy is done, so count() does not include it and restore() must leave
            // the clipboard alone.
            keys->writesAt.push_back(keys->elapsed());
        }
        EXPECT_EQ(copy.restore(), c.restores);
        EXPECT_FALSE(copy.restore()); // never twice
        ASSERT_EQ(keys->restoredValues.size(), c.restores ? 1u : 0u);
        if (c.restores) {
            // the snapshot of before the keystroke, not the copied selection
            EXPECT_EQ(keys->restoredValues[0], test::FakeSelectionKeys::textSnapshot("previous clipboard"));
        }
    }
}

TEST(SelectionCopy, OutcomeOnlyResultNeverRestores)
{
    // Built without keys, so there is no snapshot or count behind it.
    SelectionCopy copy(CopyOutcome::noTarget);
    EXPECT_FALSE(copy.didCopy());
    EXPECT_FALSE(copy.restore());
    EXPECT_EQ(copy.count(), 0);
    EXPECT_EQ(rawValue(CopyOutcome::noPermission), QStringLiteral("noPermission"));
}

} // namespace
} // namespace vantrop
