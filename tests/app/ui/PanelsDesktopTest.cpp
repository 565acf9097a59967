// FloatingPanel, EscapeClosingWindow, Snack and DockPolicy as real X11 windows under openbox
// (scripts/with-desktop.sh), next to the helper application of the desktop session.
#include "app/ui/Appearance.h"
#include "app/ui/DockPolicy.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/Palette.h"
#include "app/ui/Screens.h"
#include "app/ui/Snack.h"
#include "app/ui/UiModule.h"
#include "platform/x11/ScreenCapture.h"
#include "platform/x11/X11Window.h"

#include "support/AsyncTestHelpers.h"
#include "support/Backdrop.h"

#include "support/DesktopHelper.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRasterWindow>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using namespace vantrop;
using namespace std::chrono_literals;
using test::Backdrop;
using test::screenPixels;

namespace {

// xprop and xdotool: what the window manager believes, and real pointer and key events through the X server.
QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}

quint32 activeWindow()
{
    // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x1a00007"
    const QByteArray out = run(u"xprop"_qs, {u"-root"_qs, u"_NET_ACTIVE_WINDOW"_qs});
    const qsizetype hash = out.indexOf('#');
    return hash < 0 ? 0 : out.mid(hash + 1).trimmed().toUInt(nullptr, 16);
}

QByteArray windowState(WId window)
{
    return run(u"xprop"_qs, {u"-id"_qs, QString::number(window), u"_NET_WM_STATE"_qs});
}

void click(QPoint global)
{
    run(u"xdotool"_qs,
        {u"mousemove"_qs, QString::number(global.x()), QString::number(global.y()), u"click"_qs, u"1"_qs});
}

void pressKey(const QString& key)
{
    run(u"xdotool"_qs, {u"key"_qs, key});
}

class PanelsDesktopTest : public ::testing::Test {
protected:
    PanelsDesktopTest() { prepareEngine(engine); }

    void SetUp() override
    {
        helper.show(QPoint(60, 60));
        helper.focus("line");
        ASSERT_TRUE(test::spinUntil([&] { return activeWindow() == helper.windowId(); }, 5s));
    }

    // A panel whose content takes clicks (so they do not start a move).
    std::unique_ptr<FloatingPanel> makePanel(QRect rect)
    {
        const QString path = dir.filePath(u"Panel.qml"_qs);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nRectangle { color: \"#dde6ff\"; MouseArea { anchors.fill: parent } }\n");
        file.close();
        auto panel = std::make_unique<FloatingPanel>(rect, &engine);
        panel->setSource(QUrl::fromLocalFile(path));
        return panel;
    }

    QPoint helperCentre() { return helper.window().center(); }

    test::DesktopHelper helper;
    QQmlEngine engine;
    QTemporaryDir dir;
};

TEST_F(PanelsDesktopTest, FloatingPanelTakesFocusOnlyWhenClicked)
{
    auto panel = makePanel(QRect(900, 200, 340, 120));
    int resigned = 0;
    panel->onResignKey = [&] { ++resigned; };
    panel->show();
    ASSERT_TRUE(test::spinUntil([&] { return panel->isExposed(); }, 5s));
    test::spinFor(300ms);
    EXPECT_EQ(activeWindow(), helper.windowId()) << "showing the panel moved the focus";
    EXPECT_FALSE(panel->isActive());

    const QByteArray state = windowState(panel->winId());
    EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << state.constData();
    EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_PAGER")) << state.constData();
    EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << state.constData();

    click(panel->geometry().center());
    ASSERT_TRUE(test::spinUntil([&] { return panel->isActive(); }, 5s));
    EXPECT_EQ(activeWindow(), quint32(panel->winId()));
    EXPECT_EQ(resigned, 0);

    click(helperCentre());
    ASSERT_TRUE(test::spinUntil([&] { return resigned == 1; }, 5s));
    EXPECT_FALSE(panel->isActive());
    EXPECT_TRUE(panel->isVisible()); // losing focus does not hide it
}

TEST_F(PanelsDesktopTest, AScreenCaptureGivesTheFocusBackWithoutResigning)
{
    auto panel = makePanel(QRect(900, 200, 340, 120));
    int resigned = 0;
    panel->onResignKey = [&] { ++resigned; };
    panel->show();
    ASSERT_TRUE(test::spinUntil([&] { return panel->isExposed(); }, 5s));
    click(panel->geometry().center());
    ASSERT_TRUE(test::spinUntil([&] { return panel->isActive(); }, 5s));

    const std::vector<platform::ScreenFrame> frames = test::waitFor(platform::captureScreens(), 10s);
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_TRUE(test::spinUntil([&] { return panel->isActive(); }, 5s)) << "the panel did not get the focus back";
    EXPECT_EQ(activeWindow(), quint32(panel->winId()));
    test::spinFor(200ms);
    EXPECT_EQ(resigned, 0);

    click(helperCentre()); // the user's own change of focus still counts
    EXPECT_TRUE(test::spinUntil([&] { return resigned == 1; }, 5s));
}

TEST_F(PanelsDesktopTest, EscapeAndCloseGoToTheOwner)
{
    auto panel = makePanel(QRect(900, 200, 340, 120));
    int escapes = 0;
    panel->onEscape = [&] { ++escapes; };
    panel->show();
    ASSERT_TRUE(test::spinUntil([&] { return panel->isExposed(); }, 5s));
    click(panel->geometry().center());
    ASSERT_TRUE(test::spinUntil([&] { return panel->isActive(); }, 5s));

    pressKey(u"Escape"_qs);
    ASSERT_TRUE(test::spinUntil([&] { return escapes == 1; }, 5s));
    panel->close(); // the Close command
    EXPECT_EQ(escapes, 2);
    EXPECT_TRUE(panel->isVisible());

    // Without an owner's action Escape closes the panel, which stays alive for the next show.
    panel->onEscape = nullptr;
    pressKey(u"Escape"_qs);
    ASSERT_TRUE(test::spinUntil([&] { return !panel->isVisible(); }, 5s));
    EXPECT_EQ(escapes, 2);
}

// An owner that refuses to let a window close while `refuse` is set.
class CloseGuard : public QObject {
public:
    bool refuse = true;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !refuse)
            return false;
        event->ignore();
        return true;
    }
};

TEST_F(PanelsDesktopTest, EscapeClosingWindowAsksItsOwner)
{
    EscapeClosingWindow window(&engine);
    window.setGeometry(QRect(900, 400, 360, 240));
    CloseGuard guard;
    window.installEventFilter(&guard);
    window.show();
    window.requestActivate();
    ASSERT_TRUE(test::spinUntil([&] { return window.isActive(); }, 5s));

    pressKey(u"Escape"_qs);
    test::spinFor(300ms);
    EXPECT_TRUE(window.isVisible()); // the owner refused

    guard.refuse = false;
    pressKey(u"Escape"_qs);
    EXPECT_TRUE(test::spinUntil([&] { return !window.isVisible(); }, 5s));
}

// A plain window that counts the clicks it receives.
class ClickTarget : public QRasterWindow {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void paintEvent(QPaintEvent*) override {}
};

TEST_F(PanelsDesktopTest, SnackTakesNoFocusAndLetsClicksThrough)
{
    ClickTarget below;
    below.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    below.setProperty("_q_showWithoutActivating", true);
    below.setGeometry(QRect(700, 500, 400, 200));
    below.show();
    ASSERT_TRUE(test::spinUntil([&] { return below.isExposed(); }, 5s));
    test::spinFor(200ms);
    ASSERT_EQ(activeWindow(), helper.windowId());

    Snack snack(engine);
    snack.show(u"Saved to your library"_qs, QRectF(850, 540, 100, 20));
    ASSERT_TRUE(snack.panel());
    ASSERT_TRUE(test::spinUntil([&] { return snack.panel()->isExposed(); }, 5s));
    const QRect pill = snack.panel()->geometry();
    EXPECT_EQ(pill.top(), 568); // 8 below the anchor
    EXPECT_TRUE(QRect(700, 500, 400, 200).contains(pill.center()));
    // openbox composites nothing: the pill's window is cut to its capsule (12 inside for the shadow).
    ASSERT_FALSE(platform::X11Window::compositing());
    const QRegion mask = snack.panel()->mask();
    EXPECT_TRUE(mask.contains(QPoint(pill.width() / 2, pill.height() / 2)));
    EXPECT_FALSE(mask.contains(QPoint(13, 13)));              // a corner of the capsule's bounds
    EXPECT_FALSE(mask.contains(QPoint(pill.width() / 2, 4))); // the shadow margin
    test::spinFor(300ms);
    EXPECT_EQ(activeWindow(), helper.windowId()) << "the snack took the focus";

    click(pill.center());
    EXPECT_TRUE(test::spinUntil([&] { return below.presses == 1; }, 5s)) << "the click did not reach the window below";
    EXPECT_NE(activeWindow(), quint32(snack.panel()->winId()));

    snack.hide();
    EXPECT_EQ(snack.panel(), nullptr);
}

// A plain window of one colour, for pixels to be read against.

// A compositing manager for the length of a test (xcompmgr, from scripts/setup.sh; no shadows of its own).
class Compositor {
public:
    Compositor()
    {
        m_process.start(u"xcompmgr"_qs, {});
        m_process.waitForStarted(5000);
    }
    ~Compositor()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
        test::spinUntil([] { return !platform::X11Window::compositing(); }, 5s);
    }

private:
    QProcess m_process;
};

// What the X server shows in `rect` (global coordinates on the first monitor).

// The signed distance of `point` from the outline of a capsule filling `rect`: negative inside.
double capsuleDistance(QRectF rect, QPointF point)
{
    const double r = rect.height() / 2;
    const double cx = std::clamp(point.x(), rect.left() + r, rect.right() - r);
    return std::hypot(point.x() - cx, point.y() - (rect.top() + r)) - r;
}

struct SnackOnBackdrop {
    QImage pixels; // the snack's window as the screen shows it
    QRect pill;    // the capsule within it
    QByteArray windowInfo;
};

// Shows a snack in `appearance` over a backdrop of `colour` and reads back its window from the screen.
SnackOnBackdrop showSnack(QQmlEngine& engine, Appearance appearance, QColor colour)
{
    Theme::shared().setOverride(appearance);
    Theme::shared().setReduceMotion(true); // shown at full opacity at once
    Backdrop backdrop(colour);
    backdrop.setGeometry(QRect(600, 450, 600, 250));
    backdrop.show();
    test::spinUntil([&] { return backdrop.isExposed(); }, 5s);
    Snack snack(engine);
    snack.show(u"Saved to your library"_qs, QRectF(850, 500, 100, 20));
    SnackOnBackdrop result;
    if (!snack.panel() || !test::spinUntil([&] { return snack.panel()->isExposed(); }, 5s))
        return result;
    test::spinFor(400ms);
    const QRect frame = snack.panel()->geometry();
    result.pixels = screenPixels(frame);
    result.pill = QRect(QPoint(0, 0), frame.size()).marginsRemoved(QMargins(12, 12, 12, 12));
    result.windowInfo = run(u"xwininfo"_qs, {u"-id"_qs, QString::number(snack.panel()->winId())});
    snack.hide();
    Theme::shared().setReduceMotion(false);
    Theme::shared().setOverride(std::nullopt);
    return result;
}

// Without a compositor the window is cut to the capsule by a one-bit mask: every pixel along the cut is the
// pill's own colour or the backdrop's (no anti-aliased edge blended with the black of an undrawn window, no
// shadow), and outside the capsule the backdrop shows untouched.
TEST_F(PanelsDesktopTest, SnackRimIsCleanWithoutACompositor)
{
    ASSERT_FALSE(platform::X11Window::compositing());
    const QColor backdrop(180, 190, 200);
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(isDark(appearance) ? "dark" : "light");
        const SnackOnBackdrop shown = showSnack(engine, appearance, backdrop);
        ASSERT_FALSE(shown.pixels.isNull());
        const QColor body = Palette::card.resolve(appearance);
        const QColor border = Palette::border.resolve(appearance);
        const auto channels = [](QColor c) { return std::array<int, 3>{c.red(), c.green(), c.blue()}; };
        int rim = 0;
        for (int y = 0; y < shown.pixels.height(); ++y) {
            for (int x = 0; x < shown.pixels.width(); ++x) {
                const double d = capsuleDistance(shown.pill, QPointF(x + 0.5, y + 0.5));
                if (d < -1.5)
                    continue; // the inside: the label
                const QColor pixel = shown.pixels.pixelColor(x, y);
                const auto p = channels(pixel);
                if (d > 1.5) {
                    for (int i = 0; i < 3; ++i)
                        ASSERT_NEAR(p[i], channels(backdrop)[i], 2)
                            << "outside the capsule at " << x << "," << y << ": " << pixel.name().toStdString();
                    continue;
                }
                ++rim;
                for (int i = 0; i < 3; ++i) {
                    const int low = std::min({channels(body)[i], channels(border)[i], channels(backdrop)[i]});
                    const int high = std::max({channels(body)[i], channels(border)[i], channels(backdrop)[i]});
                    ASSERT_TRUE(p[i] >= low - 3 && p[i] <= high + 3)
                        << "the rim at " << x << "," << y << " is " << pixel.name().toStdString();
                }
            }
        }
        EXPECT_GT(rim, 2 * shown.pill.width());
    }
}

// With a compositor the window is translucent (a 32-bit visual) and the pill casts the card shadow's light colour
// (#141A28 at 10 %) 8 down, blurred over 12: below the pill it darkens a white backdrop by at most 10 % of the
// colour's distance from white, falls off steadily and is gone before the window's edge, in both appearances.
TEST_F(PanelsDesktopTest, SnackShadowIsSoftWithACompositor)
{
    Compositor compositor;
    ASSERT_TRUE(test::spinUntil([] { return platform::X11Window::compositing(); }, 5s)) << "xcompmgr did not start";
    const QColor white(255, 255, 255);
    const double deepest = 0.1 * (255 - 0x1A); // green: the light shadow colour is #141A28
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(isDark(appearance) ? "dark" : "light");
        const SnackOnBackdrop shown = showSnack(engine, appearance, white);
        ASSERT_FALSE(shown.pixels.isNull());
        EXPECT_TRUE(shown.windowInfo.contains("Depth: 32")) << shown.windowInfo.constData();

        const int x = shown.pill.center().x();
        std::vector<int> below; // how much darker than the backdrop each row under the pill is
        for (int y = shown.pill.bottom() + 1; y < shown.pixels.height(); ++y)
            below.push_back(255 - shown.pixels.pixelColor(x, y).green());
        ASSERT_EQ(below.size(), 12u);
        std::string profile;
        for (const int d : below)
            profile += std::to_string(d) + " ";
        SCOPED_TRACE("darker than the backdrop, row by row down from the pill: " + profile);
        EXPECT_GE(below.front(), 10) << "no shadow under the pill";
        EXPECT_LE(*std::max_element(below.begin(), below.end()), deepest + 1.5) << "too dark";
        EXPECT_EQ(
            std::adjacent_find(below.begin(), below.end(), [](int above, int under) { return under > above + 1; }),
            below.end())
            << "the shadow darkens away from the pill";
        EXPECT_LE(below.back(), 5) << "the shadow ends in a band at the window's edge";
        const int side = 255 - shown.pixels.pixelColor(0, shown.pill.center().y()).green();
        EXPECT_LE(side, 2) << "the shadow reaches the window's side";
    }
}

TEST_F(PanelsDesktopTest, SnackHoldsTwoPointSixSecondsAndRestartsWithEveryMessage)
{
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> scheduled;
    Snack snack(engine, [&](std::chrono::milliseconds delay, QObject*, std::function<void()> work) {
        scheduled.emplace_back(delay, std::move(work));
    });
    snack.show(u"first"_qs, QRectF(400, 300, 80, 20));
    QPointer<QQuickView> first = snack.panel();
    snack.show(u"second"_qs, QRectF(400, 300, 80, 20));
    QPointer<QQuickView> second = snack.panel();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].first, Snack::holdTime);
    EXPECT_FALSE(first->isVisible()); // the first pill went at once, without a fade
    scheduled[0].second();            // its stale hide leaves the second alone
    EXPECT_EQ(snack.panel(), second.data());
    EXPECT_TRUE(second->isVisible());
    scheduled[1].second(); // the second one's own hide fades it out
    EXPECT_EQ(snack.panel(), nullptr);
    EXPECT_TRUE(test::spinUntil([&] { return !second; }, 5s));
}

TEST_F(PanelsDesktopTest, SnackFadesOnlyWithMotion)
{
    std::vector<std::function<void()>> scheduled;
    Snack snack(engine, [&](std::chrono::milliseconds, QObject*, std::function<void()> work) {
        scheduled.push_back(std::move(work));
    });
    snack.show(u"moving"_qs, QRectF(400, 300, 80, 20));
    EXPECT_LT(snack.panel()->opacity(), 1); // fading in

    Theme::shared().setReduceMotion(true);
    snack.show(u"still"_qs, QRectF(400, 300, 80, 20));
    QPointer<QQuickView> still = snack.panel();
    EXPECT_EQ(still->opacity(), 1);
    scheduled.back()();
    EXPECT_EQ(snack.panel(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(still); // gone at once, without a fade-out
    Theme::shared().setReduceMotion(false);
}

TEST_F(PanelsDesktopTest, DockPolicyFollowsTrackedWindows)
{
    QList<ActivationPolicy> applied;
    DockPolicy policy([&](ActivationPolicy p) { applied.append(p); });
    auto one = makePanel(QRect(900, 200, 200, 100));
    auto two = makePanel(QRect(900, 400, 200, 100));

    policy.show(one.get());
    policy.show(one.get()); // tracked once
    EXPECT_EQ(policy.trackedCount(), 1);
    EXPECT_EQ(policy.policy(), ActivationPolicy::regular); // at once
    policy.show(two.get());
    one->show();
    two->show();
    ASSERT_TRUE(test::spinUntil([&] { return one->isExposed() && two->isExposed(); }, 5s));

    one->close(); // closing forgets it on a later turn; one window is left
    test::spinFor(100ms);
    EXPECT_FALSE(policy.isTracked(one.get()));
    EXPECT_EQ(policy.policy(), ActivationPolicy::regular);

    // A forget followed at once by a show of another window stays regular.
    auto three = makePanel(QRect(900, 600, 200, 100));
    policy.forget(two.get());
    policy.show(three.get());
    test::spinFor(50ms);
    EXPECT_EQ(policy.policy(), ActivationPolicy::regular);

    policy.forget(three.get());
    EXPECT_EQ(policy.policy(), ActivationPolicy::regular); // only on the next turn
    test::spinFor(50ms);
    EXPECT_EQ(policy.policy(), ActivationPolicy::accessory);
    policy.forget(three.get()); // untracked: nothing changes
    test::spinFor(50ms);
    EXPECT_EQ(applied, (QList<ActivationPolicy>{ActivationPolicy::regular, ActivationPolicy::accessory}));

    // A destroyed window is forgotten too.
    policy.show(two.get());
    two.reset();
    test::spinFor(50ms);
    EXPECT_EQ(policy.trackedCount(), 0);
    EXPECT_EQ(policy.policy(), ActivationPolicy::accessory);
}

TEST_F(PanelsDesktopTest, ScreenHelpersSeeBothMonitors)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    QScreen* right = screens[0]->geometry().x() == 1920 ? screens[0] : screens[1];
    QScreen* left = right == screens[0] ? screens[1] : screens[0];
    struct Case {
        const char* name;
        QPointF point;
        QScreen* screen;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"inside the right one", {2500, 500}, right},
             {"the right one's first column", {1920, 500}, right},
             {"the left one's last column", {1919.5, 500}, left},
             {"the left one's top left corner", {0, 0}, left},
             {"the right one's last pixel", {3839.5, 1079.5}, right},
             {"past the right edge: on no screen", {3840, 500}, QGuiApplication::primaryScreen()},
             {"below the bottom edge: on no screen", {100, 1080}, QGuiApplication::primaryScreen()},
             {"on no screen", {-50, -50}, QGuiApplication::primaryScreen()},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screenContaining(c.point), c.screen);
    }
    EXPECT_TRUE(right->geometry().contains(usableFrame(right).toRect()));

    run(u"xdotool"_qs, {u"mousemove"_qs, u"100"_qs, u"700"_qs});
    EXPECT_EQ(pointerInTopLeft(), QRectF(100, 700, 0, 18));
    EXPECT_EQ(flipRect(QRectF(100, 200, 30, 40)), QRectF(100, 840, 30, 40)); // the first screen is 1080 high
}

} // namespace
