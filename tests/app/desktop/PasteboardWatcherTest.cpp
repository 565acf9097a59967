// The watcher's polls over a fake clipboard and keyboard on a manual clock, with the real gesture machine.
#include "app/desktop/PasteboardWatcher.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeClipboard.h"
#include "support/FakeKeyboard.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::FakeClipboard;
using test::FakeKeyboard;

constexpr quint32 keyC = 8;

class PasteboardWatcherTest : public ::testing::Test {
protected:
    test::LogCapture log;
    test::ManualClock clock;
    FakeClipboard clipboard;
    FakeKeyboard keyboard;
    CopyGestures gestures{DoubleCopyDetector(30ms, 3000ms), GrammarKeyLoan(3000ms), 500ms};
    int fired = 0;
    bool active = false;
    std::vector<bool> borrows;
    bool borrowSucceeds = true;
    PasteboardWatcher watcher{clipboard, keyboard, gestures,
                              PasteboardWatcher::Hooks{[this] { ++fired; },
                                                       {},
                                                       [this](bool on) {
                                                           borrows.push_back(on);
                                                           return !on || borrowSucceeds;
                                                       },
                                                       [this] { return active; }},
                              clock.monotonic()};

    void SetUp() override { watcher.setWatching(true); }

    // One Ctrl+C of the user: C goes down and the application writes, then C comes up.
    void userCopies(bool ownWrite = false)
    {
        keyboard.command = true;
        keyboard.held.insert(keyC);
        if (ownWrite) {
            clipboard.setText(QStringLiteral("ours"));
            watcher.noteOwnWrite();
        } else {
            clipboard.give({{QStringLiteral("text/plain"), QByteArray("copied")}});
        }
        watcher.tick();
        clock.advance(80ms);
        keyboard.held.erase(keyC);
        watcher.tick();
        clock.advance(120ms);
    }
};

TEST_F(PasteboardWatcherTest, DoubleCopyFiresOnce)
{
    userCopies();
    EXPECT_EQ(fired, 0);
    userCopies();
    EXPECT_EQ(fired, 1);
}

TEST_F(PasteboardWatcherTest, OwnWritesAndCopiesInOurWindowsNeverFire)
{
    struct Case {
        const char* name;
        bool ownFirst;
        bool ownSecond;
        bool ourWindowActive;
    };
    for (const Case& c : {Case{"our write second", false, true, false}, Case{"our write first", true, false, false},
                          Case{"our window active", false, false, true}}) {
        SCOPED_TRACE(c.name);
        fired = 0;
        watcher.setWatching(false);
        watcher.setWatching(true);
        active = c.ourWindowActive;
        userCopies(c.ownFirst);
        userCopies(c.ownSecond);
        EXPECT_EQ(fired, 0);
    }
}

TEST_F(PasteboardWatcherTest, PollsFastOnlyWhileCtrlIsDownOrAGestureIsPending)
{
    EXPECT_EQ(watcher.interval(), PasteboardWatcher::idleInterval);
    watcher.tick();
    EXPECT_EQ(watcher.interval(), PasteboardWatcher::idleInterval);
    EXPECT_EQ(keyboard.keyQueries, 0); // idle polls ask nothing of the server but the modifiers
    keyboard.command = true;
    watcher.tick();
    EXPECT_EQ(watcher.interval(), PasteboardWatcher::fastInterval);
    EXPECT_EQ(keyboard.keyQueries, 1);
}

TEST_F(PasteboardWatcherTest, StoppedWatcherStartsOnlyAtTheIdleInterval)
{
    watcher.setWatching(false);
    watcher.schedulePoll(PasteboardWatcher::fastInterval);
    EXPECT_FALSE(watcher.isWatching());
    watcher.setWatching(true);
    EXPECT_TRUE(watcher.isWatching());
    EXPECT_EQ(watcher.interval(), PasteboardWatcher::idleInterval);
}

TEST_F(PasteboardWatcherTest, GrammarKeyIsLentAfterACopyAndReleasedOnStop)
{
    userCopies();
    ASSERT_EQ(borrows, std::vector<bool>{true});
    watcher.setWatching(false);
    EXPECT_EQ(borrows, (std::vector<bool>{true, false}));
}

TEST_F(PasteboardWatcherTest, TakenGrammarKeyIsLoggedOncePerRunOfFailures)
{
    borrowSucceeds = false;
    userCopies();
    clock.advance(4s);
    userCopies();
    EXPECT_EQ(log.lines(QStringLiteral("grammar.key")).size(), 1);
    borrowSucceeds = true;
    clock.advance(4s);
    userCopies(); // lent this time
    watcher.setWatching(false);
    watcher.setWatching(true);
    borrowSucceeds = false;
    clock.advance(4s);
    userCopies();
    EXPECT_EQ(log.lines(QStringLiteral("grammar.key")).size(), 2);
}

TEST(PasteboardWatcherEvents, IdlePollWaitsForAChange)
{
    FakeClipboard clipboard;
    FakeKeyboard keyboard;
    clipboard.notifies = true;
    keyboard.notifies = true;
    CopyGestures gestures{DoubleCopyDetector(30ms, 3000ms), GrammarKeyLoan(3000ms), 500ms};
    PasteboardWatcher watcher{clipboard, keyboard, gestures, {}};
    watcher.setWatching(true);
    EXPECT_TRUE(watcher.isParked());

    // Ctrl goes down: the poll wakes and turns fast.
    keyboard.command = true;
    keyboard.modifierHandler();
    test::drainEvents();
    EXPECT_FALSE(watcher.isParked());
    EXPECT_EQ(watcher.interval(), PasteboardWatcher::fastInterval);

    // Ctrl up, nothing pending: parked again after the next poll.
    keyboard.command = false;
    watcher.tick();
    EXPECT_TRUE(watcher.isParked());

    // A copy made with Ctrl held wakes it and reaches the gestures.
    keyboard.command = true;
    keyboard.held.insert(keyC);
    clipboard.give({{QStringLiteral("text/plain"), QByteArray("copied")}});
    test::drainEvents();
    EXPECT_TRUE(gestures.detector().first.has_value());

    watcher.setWatching(false);
    EXPECT_FALSE(watcher.isParked());
    clipboard.give({{QStringLiteral("text/plain"), QByteArray("later")}});
    test::drainEvents();
    EXPECT_FALSE(watcher.isWatching());
}

} // namespace
} // namespace vantrop
