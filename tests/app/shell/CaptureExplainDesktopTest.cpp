// The explanation page end to end with the real `vantrop`: a word captured in the helper application, "Explain" in
// its bubble, and the sidebar's explain tab draws the page for it: the page's own requests reach the stand-in through
// the bridge, and what it draws is read back through AT-SPI.
#include "CaptureSession.h"

using namespace vantrop;
using namespace vantrop::test;
using namespace std::chrono_literals;

namespace {

class CaptureExplainDesktopTest : public CaptureSessionTest {};

TEST_F(CaptureExplainDesktopTest, AWordFromTheBubbleIsExplainedInTheSidebarsPage)
{
    signIn();
    // The page's accessible tree is built at once, as when a screen reader asks for it.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--force-renderer-accessibility");
    launch();
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    DesktopHelper helper;
    const QString word = QStringLiteral("indemnify");
    ASSERT_NO_FATAL_FAILURE(prepare(helper, QStringLiteral("they indemnify us"), 5, int(word.size())));
    pressHotkey('1');
    ASSERT_TRUE(standIn.waitForRequest(QStringLiteral("/translate"), {}, 10s)) << appLog().toStdString();
    const std::optional<AccessibleObject> explain = showing(L::text(QStringLiteral("tab.explain")), 10s);
    ASSERT_TRUE(explain) << dump();
    ASSERT_TRUE(explain->doDefaultAction());
    // The sidebar, on its explain tab.
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const X11Desktop::Window& window : appWindows())
                if (window.geometry.width() == 440)
                    return true;
            return false;
        },
        15s))
        << windowList();

    // The page asks for the explanation of the word through the bridge.
    ASSERT_TRUE(standIn.waitForRequest(QStringLiteral("/ai/explain"), {}, 20s))
        << appLog().toStdString() << standIn.logText().toStdString();
    const QList<JSONValue> explained = requests(QStringLiteral("/ai/explain"));
    ASSERT_FALSE(explained.isEmpty());
    EXPECT_EQ(bodyText(explained.front(), "term"), word) << standIn.logText().toStdString();

    // The page draws the stand-in's explanation in the sidebar's explain tab.
    EXPECT_TRUE(showing(QStringLiteral("Where the word comes from."), 20s)) << dump();
    // As root the program starts the engine without its sandbox on its own, and says so once.
    EXPECT_EQ(appLog().count("WARN panel.engine running as root"), geteuid() == 0 ? 1 : 0) << appLog().toStdString();
}

} // namespace
