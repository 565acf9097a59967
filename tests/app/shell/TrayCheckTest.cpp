#include "app/shell/TrayCheck.h"

#include "support/ManualSchedule.h"

#include <gtest/gtest.h>

using namespace vantrop;
using namespace std::chrono_literals;

namespace {

// The tray is looked for through the grace time; only a desktop that shows none by its end gets the window, once.
TEST(TrayCheck, OnlyATrayMissingThroughTheGraceTimeCountsAsMissing)
{
    struct Case {
        const char* name;
        int presentFromCheck; // the first check (0: at the start) that finds a tray; -1: none does
        int missing;
    };
    const int lastCheck = static_cast<int>(TrayCheck::grace / TrayCheck::every);
    const Case cases[] = {
        {"a tray at the start", 0, 0},
        {"a tray that comes up a second later", 2, 0},
        {"a tray at the last check", lastCheck, 0},
        {"no tray", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualSchedule timers;
        QObject context;
        int checks = 0, missing = 0;
        TrayCheck check({[&] { return c.presentFromCheck >= 0 && checks++ >= c.presentFromCheck; }, [&] { ++missing; }},
                        timers.schedule(), &context);
        check.start();
        check.start(); // a second start asks nothing more
        std::chrono::milliseconds waited{0};
        while (!timers.items->empty()) {
            waited += timers.items->front().delay;
            timers.runAll();
        }
        EXPECT_EQ(missing, c.missing);
        EXPECT_TRUE(check.finished());
        EXPECT_LE(waited, TrayCheck::grace);
    }
}

} // namespace
