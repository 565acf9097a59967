// Screen capture against the desktop session's X server (two 1920x1080 monitors side by side).
#include "platform/x11/ScreenCapture.h"
#include "support/AsyncTestHelpers.h"
#include "support/DesktopHelper.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace vantrop::platform {
namespace {

using namespace std::chrono_literals;
using test::DesktopHelper;
using test::spinUntil;

const QRgb ourColour = qRgb(0x12, 0xE4, 0x56); // appears nowhere else on the desktop

// Pixels of the image (in global coordinates starting at `origin`) inside the rectangle that equal the colour.
qsizetype countColour(const QImage& image, QPoint origin, QRect global, QRgb colour)
{
    const QRect area = global.translated(-origin).intersected(image.rect());
    qsizetype n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        }
    }
    return n;
}

// What the first monitor shows now, through Qt's own grab (our windows included).
QImage shownNow()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(ScreenCaptureDesktop, OneFramePerMonitorWithoutOurWindows)
{
    DesktopHelper helper; // its window sits on the first monitor
    QWidget ours;
    ours.setGeometry(900, 300, 320, 200);
    QPalette palette = ours.palette();
    palette.setColor(QPalette::Window, QColor(ourColour));
    ours.setPalette(palette);
    ours.setAutoFillBackground(true);
    ours.show();
    const QRect ourRect(900, 300, 320, 200);
    ASSERT_TRUE(spinUntil(
        [&] {
            return countColour(shownNow(), {0, 0}, ourRect, ourColour) > 50000;
        },
        5s))
        << "our window never showed";
    const QRect helperRect = helper.window();
    const QImage before = shownNow();

    const std::vector<ScreenFrame> frames = waitFor(captureScreens(), 10s);

    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(frames.size(), std::size_t(screens.size()));
    ASSERT_EQ(frames.size(), 2u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].screen, screens[int(i)]);
        EXPECT_EQ(frames[i].scale, screens[int(i)]->devicePixelRatio());
        EXPECT_EQ(frames[i].image.size(), screens[int(i)]->geometry().size() * screens[int(i)]->devicePixelRatio());
        EXPECT_EQ(
            countColour(frames[i].image, screens[int(i)]->geometry().topLeft(), screens[int(i)]->geometry(), ourColour),
            0);
    }

    // The helper's window is in the picture as it was on screen.
    const QRect inside = helperRect.adjusted(4, 4, -4, -4);
    qsizetype same = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            same += (frames[0].image.pixel(x, y) & 0xFFFFFF) == (before.pixel(x, y) & 0xFFFFFF);
        }
    }
    EXPECT_GE(double(same), 0.95 * inside.width() * inside.height());

    // Our window is back.
    EXPECT_TRUE(ours.isVisible());
    EXPECT_TRUE(spinUntil([&] { return countColour(shownNow(), {0, 0}, ourRect, ourColour) > 50000; }, 5s));
}

} // namespace
} // namespace vantrop::platform
