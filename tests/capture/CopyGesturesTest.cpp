/*
 * Drives CopyGestures, and then its two parts DoubleCopyDetector and GrammarKeyLoan alone, with
 * invented timestamps, so no test waits or reads a clock. Pasteboard writes and key polls go into
 * one machine in time order; a second copy in time fires, while a single copy starts a loan of the
 * grammar key that becomes active once C is seen released. The state carries over from step to
 * step, so a case depends on the order of its samples and on each script starting with a new
 * machine.
 */
#include "capture/CopyGestures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using TimePoint = CopyGestures::TimePoint;

// Counts from the epoch of the clock, a fixed origin, so that two calls with the same number
// compare equal and gaps are exact to the millisecond.
TimePoint at(int ms)
{
    return TimePoint{} + std::chrono::milliseconds(ms);
}

// One sample fed to the machine: a pasteboard write, a key poll or a press of the lent key, with what must follow.
struct Step {
    char op = 'w'; // 'w' write, 'k' keys polled, 'g' grammar key pressed
    int ms = 0;
    bool command = false;
    bool c = false;
    // The return value expected from the call made for this step, whichever of the three it is.
    bool fires = false;
    std::optional<std::string> missed; // after a write: the miss it records (absent: none)
    std::optional<bool> active;        // grammarKeyActive() after the step, when given
    bool ignored = false;
    // Passed on as the pasteboard's change count difference; 0 stands for a write that changed
    // nothing and must not count as a copy.
    int delta = 1;
    bool withoutWrite = false; // after a firing key poll: firedWithoutWrite

    // Like the other modifiers below, returns the step itself so that calls can be chained inside
    // the braced lists. The reference may point to a temporary, which is fine there because the
    // list copies the step before the temporary ends.
    Step& miss(const char* text)
    {
        missed = text;
        return *this;
    }
    Step& grammar(bool on)
    {
        active = on;
        return *this;
    }
    Step& ownWrite()
    {
        ignored = true;
        return *this;
    }
    Step& noWrite()
    {
        withoutWrite = true;
        return *this;
    }
};

// Modifier (⌘, Ctrl on Linux) and C states: D down, U up.
Step sample(char op, int ms, bool command, bool c, bool fires)
{
    // Fields not set here keep their defaults, and these are expectations too: a write without
    // miss() must record no miss, and a key poll without noWrite() must not report a firing
    // without a write.
    Step s;
    s.op = op;
    s.ms = ms;
    s.command = command;
    s.c = c;
    s.fires = fires;
    return s;
}
Step write(int ms, bool command, bool c, bool fires)
{
    return sample('w', ms, command, c, fires);
}
Step keys(int ms, bool command, bool c, bool fires = false)
{
    return sample('k', ms, command, c, fires);
}
Step grammarKey(int ms, bool fires)
{
    // The two key states are only fillers, as useGrammarKey() is given nothing but the time.
    return sample('g', ms, true, false, fires);
}
Step unchangedWrite(int ms, bool command, bool c)
{
    Step s = sample('w', ms, command, c, false);
    s.delta = 0;
    return s;
}

constexpr bool D = true;
constexpr bool U = false;

struct Case {
    const char* name;
    std::vector<Step> steps;
    int repeatDelayMs = 500;                      // surelyPressed 300 ms
    // Left empty, the detector's first copy is not checked when the script ends.
    std::optional<bool> firstKept = std::nullopt; // whether a first copy is remembered at the end
};

TEST(CopyGestures, ScriptedSamples)
{
    // The gaps sit on both sides of each limit. With C held and a 500 ms repeat delay, 100 ms is a
    // second press, but 40 ms is a duplicate and 350 ms auto-repeat. With the modifier up from 150
    // ms, a write at 350 ms still fires, while a poll at 460 ms, 310 ms after the release, forgets
    // the first copy. A press seen at 200 ms without a write fires at the 550 ms poll, not yet at
    // 400 ms.
    const std::vector<Case> cases = {
        {"two copies 0.2 s apart, C released between",
         {write(0, D, D, false), keys(100, D, U), write(200, D, D, true)}},
        {"C never released: 0.1 s apart is a second press", {write(0, D, D, false), write(100, D, D, true)}},
        {"C never released: 0.04 s apart is a duplicate of the same press",
         {write(0, D, D, false), write(40, D, D, false).miss("C held")}},
        {"C never released: 0.35 s apart is auto-repeat",
         {write(0, D, D, false), write(350, D, D, false).miss("C held")}},
        {"a shorter key-repeat delay makes 0.2 s auto-repeat",
         {write(0, D, D, false), write(200, D, D, false).miss("C held")},
         250},
        {"below the minimum gap never completes, even after C was released",
         {write(0, D, D, false), keys(10, D, U), write(20, D, D, false), write(25, D, D, false)}},
        {"a second write 3.5 s later starts a new sequence",
         {write(0, D, D, false), keys(100, D, U), write(3500, D, D, false), keys(3600, D, U), write(3700, D, D, true)}},
        {"modifier released 0.2 s before the late second write",
         {write(0, D, D, false), keys(100, D, U), keys(150, U, U), keys(300, U, U), write(350, U, U, true)}},
        {"modifier kept up longer than the grace forgets the sequence",
         {write(0, D, D, false), keys(100, D, U), keys(150, U, U), keys(460, U, U), write(500, U, U, false)},
         500,
         false},
        {"modifier up with C never released records the miss",
         {write(0, D, D, false), keys(300, U, D), write(400, U, D, false).miss("⌘ up")},
         500,
         false},
        {"second press seen by the keys, its write 0.1 s later",
         {write(0, D, D, false), keys(100, D, U), keys(200, D, D), write(300, D, D, true)}},
        {"second press whose write never comes fires from the keys after 0.35 s",
         {write(0, D, D, false), keys(100, D, U), keys(200, D, D), keys(400, D, D), keys(550, D, D, true).noWrite()}},
        {"after a completion further copies wait for the modifier's release",
         {write(0, D, D, false), keys(100, D, U), write(200, D, D, true), keys(300, D, U), write(400, D, D, false),
          keys(450, D, U), write(500, D, D, false), keys(600, U, U), write(700, D, D, false), keys(800, D, U),
          write(900, D, D, true)}},
        {"one miss per first copy",
         {write(0, D, D, false), write(350, D, D, false).miss("C held"), write(400, D, D, false)}},
        {"the application's own writes never start a sequence",
         {write(0, D, D, false).ownWrite(), keys(100, D, U), write(200, D, D, false), keys(300, D, U),
          write(400, D, D, true)}},
        {"a write with no change is not a copy",
         {write(0, D, D, false), keys(100, D, U), unchangedWrite(200, D, D), keys(300, D, U), write(400, D, D, true)}},
        {"grammar key lent after a copy, used once",
         {write(0, D, D, false).grammar(false), keys(100, D, U).grammar(true), grammarKey(200, true).grammar(true),
          grammarKey(300, false), keys(5100, D, U).grammar(true), keys(5200, D, U).grammar(false)}},
        {"an unused loan ends after 3 s",
         {write(0, D, D, false), keys(100, D, U).grammar(true), keys(2900, D, U).grammar(true),
          keys(3000, D, U).grammar(false), grammarKey(3100, false)}},
        {"releasing the modifier ends the loan",
         {write(0, D, D, false), keys(100, D, U).grammar(true), keys(200, U, U).grammar(false),
          grammarKey(250, false)}},
        {"an ignored write with the modifier up ends the loan",
         {write(0, D, D, false), keys(100, D, U).grammar(true), write(200, U, U, false).ownWrite().grammar(false)}},
        {"a completed double copy ends the loan",
         {write(0, D, D, false), keys(100, D, U).grammar(true), write(200, D, D, true).grammar(false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case, since a first copy, a loan or a hold left by one script
        // would change the outcome of the next.
        CopyGestures gestures(DoubleCopyDetector(), GrammarKeyLoan(), std::chrono::milliseconds(c.repeatDelayMs));
        for (const Step& s : c.steps) {
            SCOPED_TRACE(std::string(1, s.op) + " at " + std::to_string(s.ms) + " ms");
            bool fired = false;
            switch (s.op) {
            case 'w':
                fired = gestures.pasteboardChanged(s.delta, s.command, s.c, s.ignored, at(s.ms));
                // Checked after every write, so a miss must not linger: in the case with one miss
                // per first copy, the write at 350 ms reports "C held" and the one at 400 ms must
                // report nothing.
                EXPECT_EQ(gestures.missed().has_value(), s.missed.has_value());
                // EXPECT_EQ above does not stop the test, so both optionals are tested again
                // before they are dereferenced.
                if (s.missed && gestures.missed()) {
                    EXPECT_EQ(gestures.missed()->toStdString(), *s.missed);
                }
                break;
            case 'k':
                fired = gestures.keysPolled(s.command, s.c, at(s.ms));
                // Also checked on polls that do not fire, where it has to be false.
                EXPECT_EQ(gestures.firedWithoutWrite(), s.withoutWrite);
                break;
            case 'g':
                fired = gestures.useGrammarKey(at(s.ms));
                break;
            }
            EXPECT_EQ(fired, s.fires);
            // Read after the step has been applied. In the case where the key is used once, it
            // stays active after the use at 200 ms and until 5100 ms, and is gone at 5200 ms, 5 s
            // after the use.
            if (s.active) {
                EXPECT_EQ(gestures.grammarKeyActive(), *s.active);
            }
        }
        if (c.firstKept) {
            EXPECT_EQ(gestures.detector().first.has_value(), *c.firstKept);
        }
    }
}

TEST(CopyGestures, DuplicateWriteLeavesLoanAndCAlone)
{
    CopyGestures gestures(DoubleCopyDetector(), GrammarKeyLoan(), 500ms);
    ASSERT_FALSE(gestures.pasteboardChanged(1, true, true, false, at(0)));
    // The loan starts with the first copy itself, before C is released; only its active state
    // waits for the release.
    ASSERT_EQ(gestures.loan().since, at(0));
    // A second write 20 ms later with C never released returns before the tail: the loan keeps its start.
    EXPECT_FALSE(gestures.pasteboardChanged(1, true, false, false, at(20)));
    EXPECT_EQ(gestures.loan().since, at(0));
    // The write at 20 ms did pass C as up, but a duplicate returns before that reading is noted.
    // Only a later sample could make the key active.
    EXPECT_FALSE(gestures.grammarKeyActive()); // C still not seen released
}

// isPending() is true for any of three reasons: a first copy waiting for its second, a running
// loan, or a hold after a completed double copy. The times are chosen so that the reasons end one
// by one.
TEST(CopyGestures, PendingWhileArmedLentOrHeld)
{
    CopyGestures gestures(DoubleCopyDetector(), GrammarKeyLoan(), 500ms);
    EXPECT_FALSE(gestures.isPending(at(0)));
    gestures.pasteboardChanged(1, true, true, false, at(0));
    EXPECT_TRUE(gestures.isPending(at(100)));
    gestures.keysPolled(false, false, at(200)); // modifier up: loan ends, first copy kept within the grace
    EXPECT_TRUE(gestures.isPending(at(200)));
    gestures.keysPolled(false, false, at(600)); // up for 0.4 s: the sequence is forgotten
    EXPECT_FALSE(gestures.isPending(at(600)));

    // Starts over on the same machine after the forgotten sequence: copy at 1000 ms, C up at 1100
    // ms, second copy at 1200 ms.
    gestures.pasteboardChanged(1, true, true, false, at(1000));
    gestures.keysPolled(true, false, at(1100));
    EXPECT_TRUE(gestures.pasteboardChanged(1, true, true, false, at(1200)));
    EXPECT_TRUE(gestures.held());
    // This is 7.8 s after the completion, beyond the 3 s limits of the first copy and of an unused
    // loan, so only the hold can keep it pending.
    EXPECT_TRUE(gestures.isPending(at(9000))); // held until the modifier is released
    // Clears the hold at once, without any poll that shows the modifier up.
    gestures.reset();
    EXPECT_FALSE(gestures.held());
    EXPECT_FALSE(gestures.isPending(at(9000)));
}

TEST(CopyGestures, DropGrammarKeyEndsTheLoan)
{
    CopyGestures gestures(DoubleCopyDetector(), GrammarKeyLoan(), 500ms);
    gestures.pasteboardChanged(1, true, true, false, at(0));
    // C has to be seen up first, or the key would be inactive anyway and the check after the drop
    // would prove nothing.
    gestures.keysPolled(true, false, at(100));
    ASSERT_TRUE(gestures.grammarKeyActive());
    gestures.dropGrammarKey();
    EXPECT_FALSE(gestures.grammarKeyActive());
    // At 150 ms an unused loan would still have most of its 3 s left, so the refusal comes from
    // the drop and not from expiry.
    EXPECT_FALSE(gestures.useGrammarKey(at(150)));
}

// The detector by itself knows only times and flags, not whether C is held. So it accepts a gap of
// 40 ms that CopyGestures turns down as a duplicate while C stays down.
TEST(DoubleCopyDetector, StandAloneRule)
{
    struct Write {
        int ms;
        int delta;
        bool isCopy;
        bool ignored;
        bool fires;
    };
    struct Case {
        const char* name;
        std::vector<Write> writes;
    };
    // In the case below the minimum, the write at 40 ms fires because it is measured from 0; had
    // the write at 20 ms become the first, the gap would be only 20 ms. In the last case the
    // ignored write and the one with delta 0 are not copies either, yet the first survives, so
    // those two checks take precedence over the rule that a non-copy forgets it.
    const std::vector<Case> cases = {
        {"gap within the bounds", {{0, 1, true, false, false}, {500, 1, true, false, true}}},
        {"gap below the minimum keeps the first",
         {{0, 1, true, false, false}, {20, 1, true, false, false}, {40, 1, true, false, true}}},
        {"gap above the maximum becomes the new first",
         {{0, 1, true, false, false}, {3001, 1, true, false, false}, {3100, 1, true, false, true}}},
        {"exactly the maximum still counts", {{0, 1, true, false, false}, {3000, 1, true, false, true}}},
        {"a write that is not a copy forgets the first",
         {{0, 1, true, false, false}, {100, 1, false, false, false}, {200, 1, true, false, false}}},
        {"ignored writes and no change leave the first alone",
         {{0, 1, true, false, false},
          {100, 1, false, true, false},
          {150, 0, false, false, false},
          {200, 1, true, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleCopyDetector detector;
        for (const Write& w : c.writes) {
            SCOPED_TRACE(w.ms);
            EXPECT_EQ(detector.registerWrite(w.delta, w.isCopy, w.ignored, at(w.ms)), w.fires);
        }
    }
}

TEST(DoubleCopyDetector, PendingFirstExpiresAfterMaxGap)
{
    DoubleCopyDetector detector;
    detector.registerWrite(1, true, false, at(0));
    // The limit is inclusive: at exactly 3000 ms the first copy is still returned with its own
    // time, and one millisecond later it no longer counts.
    EXPECT_EQ(detector.pendingFirst(at(3000)), at(0));
    EXPECT_FALSE(detector.isPending(at(3001)));
}

// One loan goes through its whole life here, so each line relies on the state left by those before
// it. update() returns true only when it starts a loan that was not running.
TEST(GrammarKeyLoan, StartsOnceExpiresAndIsUsedOnce)
{
    GrammarKeyLoan loan;
    EXPECT_FALSE(loan.isExpired(true, at(0)));       // none running
    EXPECT_TRUE(loan.update(true, true, at(0)));     // starts
    EXPECT_FALSE(loan.update(true, true, at(1000))); // restarts, was running
    EXPECT_FALSE(loan.isActive());                   // C not released yet
    loan.noteC(false);
    EXPECT_TRUE(loan.isActive());
    EXPECT_FALSE(loan.isExpired(true, at(3999))); // 3 s from the restart at 1 s
    // The loan's limit is exclusive, unlike the detector's: it has expired at exactly 3 s.
    // isExpired() only answers and ends nothing, which is why the loan can still be used below
    // with an earlier time.
    EXPECT_TRUE(loan.isExpired(true, at(4000)));
    EXPECT_TRUE(loan.isExpired(false, at(1001))); // modifier up
    // Use moves the start to 2000 ms and switches to the longer limit of 5 s, so the end becomes
    // 7000 ms instead of 4000 ms.
    EXPECT_TRUE(loan.use(at(2000)));
    EXPECT_FALSE(loan.use(at(2100)));
    EXPECT_FALSE(loan.update(true, true, at(2200))); // used: a new copy changes nothing
    EXPECT_EQ(loan.since, at(2000));
    EXPECT_FALSE(loan.isExpired(true, at(6999))); // 5 s after use
    EXPECT_TRUE(loan.isExpired(true, at(7000)));
    EXPECT_FALSE(loan.update(false, false, at(7100))); // modifier up ends it
    EXPECT_FALSE(loan.isRunning());
    // The mark of use goes with the loan, so that it does not carry over into the next one.
    EXPECT_FALSE(loan.fired);
}

} // namespace
} // namespace vantrop
