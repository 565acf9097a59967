// The identity cache over the real desktop's windows: a process is forgotten once its windows are gone.
#include "app/desktop/AppIdentity.h"
#include "support/DesktopHelper.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantrop {
namespace {

using namespace std::chrono_literals;

TEST(AppIdentityDesktop, ForgetsAProcessWhoseWindowsClosed)
{
    const std::shared_ptr<platform::DesktopWindows> windows = platform::makeX11DesktopWindows();
    // With no data folders and no executable found, id and name can only come from the window
    // itself. Liveness is asked of the same desktop object.
    AppIdentities identities({[] { return QStringList(); },
                              [](const QString&) { return std::nullopt; },
                              {},
                              AppIdentities::windowsAliveIn(windows)});
    qint64 pid = 0;
    {
        // Leaving this block destroys the helper, so the checks that need its window must stay
        // inside.
        test::DesktopHelper helper({QStringLiteral("--class"), QStringLiteral("Identity-Helper")});
        pid = helper.pid();
        const quint32 window = helper.windowId();
        const auto app = windows->applicationOf(window);
        ASSERT_TRUE(app);
        const auto identity = identities.identify(*app);
        ASSERT_TRUE(identity);
        EXPECT_EQ(identity->id, QStringLiteral("identity-helper"));
        EXPECT_EQ(identity->name, QStringLiteral("Identity-Helper"));
        identities.prune();
        EXPECT_EQ(identities.cachedProcesses(), std::set<qint64>{pid});
    }
    // The window may take a moment to disappear, so prune() is repeated for up to three seconds;
    // the cache is read right after each pass.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            identities.prune();
            return identities.cachedProcesses().empty();
        },
        3s));
}

} // namespace
} // namespace vantrop
