// The desktop session itself: what the other desktop tests take for granted.
#include "support/DesktopHelper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <gtest/gtest.h>

namespace vantrop::test {
namespace {

using namespace std::chrono_literals;

TEST(DesktopSession, TwoMonitorsSideBySide)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0]->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(screens[1]->geometry(), QRect(1920, 0, 1920, 1080));
}

TEST(DesktopSession, HelperTakesCommandsOnEitherMonitor)
{
    DesktopHelper helper;
    const QString text = QStringLiteral("caf\u00e9 \U0001F600 done");
    helper.setText("line", text);
    EXPECT_EQ(helper.text("line"), text);
    // The helper counts UTF-16 units: "café" and the space fill 0 to 4, and the emoji is a
    // surrogate pair at 5 and 6, so this selects exactly that one character.
    helper.select("line", 5, 2);
    EXPECT_EQ(helper.selection("line"), std::make_pair(5, 2));

    helper.show(QPoint(2100, 200));
    // The helper replies before the window manager has necessarily moved the window, so its
    // position is polled. The requested x of 2100 lies on the second monitor, which starts at
    // 1920.
    ASSERT_TRUE(spinUntil([&] { return helper.window().x() >= 1920; }, 2s)) << helper.window().x();
    EXPECT_GE(helper.geometry("line").x(), 1920);
}

TEST(DesktopSession, ClipboardTravelsBetweenHelperAndTests)
{
    DesktopHelper helper;
    helper.ownClipboard({{QStringLiteral("text/plain"), QByteArray("from helper")},
                         {QStringLiteral("text/html"), QByteArray("<b>from helper</b>")}});
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(spinUntil([&] { return clipboard->text() == QStringLiteral("from helper"); }, 2s));
    EXPECT_TRUE(clipboard->mimeData()->hasFormat(QStringLiteral("text/html")));

    clipboard->setText(QStringLiteral("from tests"));
    // On X11 the clipboard's owner hands out the data on request, so this process has to serve the
    // helper while it waits for the helper's reply.
    EXPECT_EQ(helper.clipboardData(QStringLiteral("text/plain")), QByteArray("from tests"));
}

} // namespace
} // namespace vantrop::test
