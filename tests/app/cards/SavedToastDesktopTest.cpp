// The saved toast as a real X11 window under openbox (scripts/with-desktop.sh): on the monitor of the saved text,
// inside its usable area, and without taking the focus from the application the user works in.
#include "FakeCategoryHost.h"

#include "app/cards/SavedToastController.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/Screens.h"
#include "app/ui/UiModule.h"
#include "support/DesktopHelper.h"
#include "support/Spin.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QScreen>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

quint32 activeWindow()
{
    // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x1a00007"
    QProcess process;
    process.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    process.waitForFinished(10000);
    const QByteArray out = process.readAllStandardOutput();
    const qsizetype hash = out.indexOf('#');
    return hash < 0 ? 0 : out.mid(hash + 1).trimmed().toUInt(nullptr, 16);
}

// Where the X server shows the window (Qt's own geometry is relative to the window manager's frame).
QRect onScreen(WId window)
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    process.waitForFinished(10000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    auto value = [&out](const QString& label) {
        const qsizetype at = out.indexOf(label);
        return at < 0 ? -1 : out.mid(at + label.size()).section(u'\n', 0, 0).trimmed().toInt();
    };
    return QRect(value(QStringLiteral("Absolute upper-left X:")), value(QStringLiteral("Absolute upper-left Y:")),
                 value(QStringLiteral("Width:")), value(QStringLiteral("Height:")));
}

TEST(SavedToastDesktop, ShowsBesideTheTextOnItsMonitorWithoutTakingTheFocus)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    QScreen* right = screens[0]->geometry().x() > 0 ? screens[0] : screens[1];
    const QRectF usable = usableFrame(right);

    test::DesktopHelper helper;
    helper.show(QPoint(60, 60));
    helper.focus("line");
    ASSERT_TRUE(test::spinUntil([&] { return activeWindow() == helper.windowId(); }, 5s));

    QQmlEngine engine;
    prepareEngine(engine);
    test::FakeCategoryHost host;
    struct Case {
        const char* name;
        QRectF source;
        bool below;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"mid-screen: below the text", {usable.center().x(), usable.top() + 200, 120, 20}, true},
             {"at the bottom right corner: above it", {usable.right() - 30, usable.bottom() - 24, 30, 20}, false},
         }) {
        SCOPED_TRACE(c.name);
        SavedToastController toast(SavedEntry{QUuid::createUuid(), QStringLiteral("a word"), {}}, c.source, host,
                                   engine, {{}, [] { return true; }});
        toast.show();
        ASSERT_TRUE(test::spinUntil([&] { return toast.panel()->isExposed(); }, 5s));
        const QRect frame = onScreen(toast.panel()->winId());
        EXPECT_TRUE(usable.contains(QRectF(frame))) << frame.x() << "," << frame.y();
        if (c.below)
            EXPECT_EQ(frame.top(), int(c.source.bottom() + SavedToastController::gap));
        else
            EXPECT_EQ(frame.bottom() + 1, int(c.source.top() - SavedToastController::gap));
        EXPECT_EQ(activeWindow(), helper.windowId());
        toast.close();
    }
}

// A change of the screens (a new resolution, a new usable area) places an open toast again beside its text.
TEST(SavedToastDesktop, FollowsAChangeOfTheScreens)
{
    QQmlEngine engine;
    prepareEngine(engine);
    test::FakeCategoryHost host;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRectF usable = usableFrame(screen);
    const QRectF source(usable.center().x(), usable.top() + 200, 120, 20);
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a new resolution", [screen] { Q_EMIT screen->geometryChanged(screen->geometry()); }},
             {"a new usable area", [screen] { Q_EMIT screen->availableGeometryChanged(screen->availableGeometry()); }},
         }) {
        SCOPED_TRACE(c.name);
        SavedToastController toast(SavedEntry{QUuid::createUuid(), QStringLiteral("a word"), {}}, source, host, engine,
                                   {{}, [] { return true; }});
        toast.show();
        ASSERT_TRUE(test::spinUntil([&] { return toast.panel()->isExposed(); }, 5s));
        const WId id = toast.panel()->winId();
        ASSERT_TRUE(test::spinUntil([&] { return onScreen(id).size() == toast.panel()->size(); }, 3s));
        const QPoint placed = onScreen(id).topLeft();
        // Somewhere else, as the X server shows it: the window manager has done the move before the change.
        toast.panel()->setPosition(placed + QPoint(-150, 120));
        ASSERT_TRUE(test::spinUntil([&] { return onScreen(id).topLeft() != placed; }, 3s));
        c.change();
        EXPECT_TRUE(test::spinUntil([&] { return onScreen(id).topLeft() == placed; }, 3s))
            << onScreen(id).x() << "," << onScreen(id).y();
        toast.close();
    }
}

} // namespace
} // namespace vantrop
