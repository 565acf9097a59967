// The saved toast as a real X11 window under openbox (scripts/with-desktop.sh): on the monitor of the saved text,
// inside its usable area, and without taking the focus from the application the user works in.
#include "FakeCategoryHost.h"

#include "app/cards/SavedToastController.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/Screens.h"
#include "app/ui/UiModule.h"
#include "core/foundation/L.h"
#include "support/DesktopHelper.h"
#include "support/DesktopPointer.h"
#include "support/ManualSchedule.h"
#include "support/Spin.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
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

// The toast's control whose label is `text`, searched through the view's items.
QQuickItem* control(QQuickItem* item, const QString& text)
{
    if (!item)
        return nullptr;
    if (item->property("text").toString() == text && item->inherits("QQuickAbstractButton"))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = control(child, text))
            return found;
    return nullptr;
}

// The item's centre on screen, from where the X server shows its window.
QPoint centreOf(QQuickItem& item)
{
    return onScreen(item.window()->winId()).topLeft() +
           item.mapToScene(QPointF(item.width() / 2, item.height() / 2)).toPoint();
}

// A press on "Change" the moment the pointer reaches it opens the picker, whether the toast is still held or already
// fading out (or still fading in), and never lands in the application under the toast.
TEST(SavedToastDesktop, APressOnAControlActsOnItAndNeverReachesTheWindowBelow)
{
    QQmlEngine engine;
    prepareEngine(engine);
    test::FakeCategoryHost host;
    const QString change = L::text(QStringLiteral("categories.toast.change"));
    const QRectF source(700, 300, 40, 20);
    // Where "Change" stands on screen for this source.
    QPoint target;
    {
        SavedToastController toast(SavedEntry{QUuid::createUuid(), QStringLiteral("a word"), {}}, source, host, engine,
                                   {{}, [] { return true; }});
        toast.show();
        ASSERT_TRUE(test::spinUntil([&] { return toast.panel()->isExposed(); }, 5s));
        QQuickItem* button = control(toast.panel()->rootObject(), change);
        ASSERT_TRUE(button);
        target = centreOf(*button);
        toast.close();
    }
    // The helper's line right under it.
    test::DesktopHelper helper;
    helper.setText("line", QStringLiteral("a line of text long enough to lie under the whole saved toast"));
    helper.show(QPoint(60, 60));
    helper.focus("line");
    ASSERT_TRUE(test::spinUntil([&] { return activeWindow() == helper.windowId(); }, 5s));
    // Moved until the middle of its line is there (the window manager's frame shifts where a move lands).
    QPoint at(60, 60);
    for (int attempt = 0; attempt < 3 && helper.geometry("line").center() != target; ++attempt) {
        const QPoint before = helper.geometry("line").center();
        at += target - before;
        helper.show(at);
        test::spinUntil([&] { return helper.geometry("line").center() != before; }, 2s);
    }
    ASSERT_TRUE(helper.geometry("line").contains(target))
        << helper.geometry("line").x() << "," << helper.geometry("line").y() << " window " << helper.window().x() << ","
        << helper.window().y() << " target " << target.x() << "," << target.y();
    helper.focus("line");
    helper.select("line", 0, 0);
    ASSERT_TRUE(test::spinUntil([&] { return activeWindow() == helper.windowId(); }, 5s));
    const QRect line = helper.geometry("line");

    enum class When { appearing, held, fading };
    struct Case {
        const char* name;
        When when;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"fading in", When::appearing}, {"held", When::held}, {"fading out", When::fading}}) {
        SCOPED_TRACE(c.name);
        test::ManualSchedule holds;
        SavedToastController toast(SavedEntry{QUuid::createUuid(), QStringLiteral("a word"), {}}, source, host, engine,
                                   {holds.schedule(), [] { return false; }});
        bool closed = false;
        toast.setOnClose([&] { closed = true; });
        test::DesktopPointer pointer;
        pointer.moveTo(QPoint(line.left() + 4, line.bottom() + 200)); // away from the toast
        toast.show();
        ASSERT_TRUE(test::spinUntil(
            [&] { return toast.panel()->isExposed() && (c.when == When::appearing || toast.panel()->opacity() == 1); },
            5s));
        QQuickItem* button = control(toast.panel()->rootObject(), change);
        ASSERT_TRUE(button);
        ASSERT_EQ(centreOf(*button), target);
        if (c.when == When::fading) {
            holds.runAll(); // the hold ends with the pointer outside: the fade begins
            ASSERT_TRUE(toast.fading());
        }
        pointer.moveTo(target);
        pointer.press();
        pointer.release();
        EXPECT_TRUE(test::spinUntil([&] { return toast.model().mode() == SavedToastModel::Mode::Picker; }, 5s));
        test::spinFor(400ms); // longer than the fade
        EXPECT_FALSE(closed);
        EXPECT_TRUE(toast.panel()->isVisible());
        EXPECT_EQ(toast.panel()->opacity(), 1);
        EXPECT_EQ(helper.selection("line"), std::make_pair(0, 0)) << "the press reached the application below";
        toast.close();
        helper.focus("line");
        helper.select("line", 0, 0);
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
