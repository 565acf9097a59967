// Whether the web engine gets its sandbox, goes without it, or is not started at all: the engine ends the process
// when it cannot have the sandbox it expects, so each way out is chosen before it starts. The root way end to end is
// in tests/app/shell (the real program as root).
#include "app/panel/PanelSandbox.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

TEST(PanelSandbox, TheEngineStartsOnlyWhereItsSandboxIsSettled)
{
    enum class Namespaces { yes, no };
    struct Case {
        const char* name;
        bool root;
        bool disableSet;
        const char* flags;
        bool setuidHelper;
        Namespaces namespaces;
        PanelSandbox expected;
        bool namespacesAsked;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a user with namespaces", false, false, "", false, Namespaces::yes, PanelSandbox::kept, true},
             {"a user without namespaces", false, false, "--disable-gpu", false, Namespaces::no,
              PanelSandbox::unavailable, true},
             {"a user without namespaces, the setuid helper named", false, false, "", true, Namespaces::no,
              PanelSandbox::kept, false},
             {"a user who turned it off", false, true, "", false, Namespaces::no, PanelSandbox::offAsAsked, false},
             {"a user's flags turn it off", false, false, "--disable-gpu --no-sandbox", false, Namespaces::no,
              PanelSandbox::offAsAsked, false},
             {"a flag that only starts alike", false, false, "--no-sandboxing", false, Namespaces::no,
              PanelSandbox::unavailable, true},
             {"root", true, false, "", false, Namespaces::yes, PanelSandbox::offForRoot, false},
             {"root, already turned off", true, true, "--no-sandbox", false, Namespaces::yes, PanelSandbox::offForRoot,
              false},
         }) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        PanelSandboxFacts facts;
        facts.root = c.root;
        facts.disableSandboxSet = c.disableSet;
        facts.chromiumFlags = c.flags;
        facts.setuidHelper = c.setuidHelper;
        facts.userNamespaces = [&] {
            asked = true;
            return c.namespaces == Namespaces::yes;
        };
        EXPECT_EQ(choosePanelSandbox(facts), c.expected);
        EXPECT_EQ(asked, c.namespacesAsked);
    }
}

} // namespace
} // namespace vantrop
