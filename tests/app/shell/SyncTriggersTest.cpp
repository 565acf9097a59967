/*
 * Runs one SyncTriggers through a script of session events and compares what its handler has
 * received after each step. The steps share the triggers object, the fired list and the sleep
 * state, so their order matters and a new step changes the expected lists after it.
 */
#include "app/shell/SyncTriggers.h"

#include "support/FakeSessionEvents.h"

#include <gtest/gtest.h>

using namespace vantrop;

namespace {

TEST(SyncTriggers, SessionEventsBecomeTriggers)
{
    auto owned = std::make_unique<test::FakeSessionEvents>();
    // Taken before the move, which leaves owned null; the steps emit their events through this
    // pointer.
    test::FakeSessionEvents* events = owned.get();
    SyncTriggers triggers(std::move(owned));
    QList<SyncTrigger> fired;
    struct Step {
        const char* name;
        std::function<void()> event;
        QList<SyncTrigger> fired; // everything fired so far
        bool asleep;
    };
    const Step steps[] = {
        {"before start nothing fires", [&] { Q_EMIT events->woke(); }, {}, false},
        {"start", [&] { triggers.start([&](SyncTrigger t) { fired.append(t); }); }, {}, false},
        {"resume", [&] { Q_EMIT events->woke(); }, {SyncTrigger::wake}, false},
        {"screens asleep: no trigger",
         [&] { Q_EMIT events->screenSaverActiveChanged(true); },
         {SyncTrigger::wake},
         true},
        {"screens awake",
         [&] { Q_EMIT events->screenSaverActiveChanged(false); },
         {SyncTrigger::wake, SyncTrigger::wake},
         false},
        {"activation",
         [&] { triggers.onActivate(); },
         {SyncTrigger::wake, SyncTrigger::wake, SyncTrigger::activate},
         false},
        {"a second start replaces the handler only",
         [&] {
             // Wake is mapped to manual here, so one manual at the end of the list proves both
             // that the old handler is gone and that the event arrived once.
             triggers.start([&](SyncTrigger t) { fired.append(t == SyncTrigger::wake ? SyncTrigger::manual : t); });
             Q_EMIT events->woke(); // one connection: one call
         },
         {SyncTrigger::wake, SyncTrigger::wake, SyncTrigger::activate, SyncTrigger::manual},
         false},
        {"stopped",
         [&] {
             triggers.stop();
             Q_EMIT events->woke();
             // Still expected awake afterwards: stop ends the tracking of the screens as well as
             // the triggers.
             Q_EMIT events->screenSaverActiveChanged(true);
         },
         {SyncTrigger::wake, SyncTrigger::wake, SyncTrigger::activate, SyncTrigger::manual},
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.event();
        EXPECT_EQ(fired, step.fired);
        EXPECT_EQ(triggers.screensAsleep(), step.asleep);
    }
}

} // namespace
