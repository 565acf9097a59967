// The keyboard's auto-repeat delay as the desktop session's X server holds it, set with xset.
#include "platform/x11/Keyboard.h"

#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace vantrop::platform {
namespace {

using namespace std::chrono_literals;

// An empty list leaves "xset r rate" bare, which restores the server's defaults.
void setRepeat(const QStringList& arguments)
{
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xset"), QStringList{QStringLiteral("r"), QStringLiteral("rate")} + arguments),
        0);
}

// One keyboard object serves the three cases, so a delay read once and kept would fail from the
// second case on.
TEST(X11KeyboardDesktop, ReadsTheServersRepeatDelayEachTime)
{
    const auto restore = qScopeGuard([] { setRepeat({}); }); // the defaults
    const auto keyboard = makeX11Keyboard();
    struct Case {
        const char* name;
        int delayMs;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a short delay", 250},
             {"a long delay", 1200},
             {"an uneven delay", 437},
         }) {
        SCOPED_TRACE(c.name);
        // The second number is the repeats per second, which repeatDelay must not mix up with the
        // delay.
        setRepeat({QString::number(c.delayMs), QStringLiteral("25")});
        EXPECT_EQ(keyboard->repeatDelay(), std::chrono::milliseconds(c.delayMs));
    }
}

} // namespace
} // namespace vantrop::platform
