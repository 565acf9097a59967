// Renders every onboarding step and every stage of the screen-capture guide into PNG contact sheets
// (build/snapshots/onboarding-light.png and -dark.png), walks each with the Tab key, and checks the windows' own
// rules: skipping the language choice by closing, the finish, Return and Escape, the guide's once-a-second check.
#include "OnboardingTestHost.h"

#include "app/onboarding/OnboardingController.h"
#include "app/onboarding/PermissionGuideController.h"
#include "app/ui/Appearance.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vantrop {
namespace {

using Step = OnboardingModel::Step;
using Stage = GuideModel::Stage;
using Kind = platform::HotkeyCenter::Kind;
using test::Shot;

struct StepState {
    const char* caption;
    Step step;
    std::function<void(test::OnboardingTestHost&, test::FakeSystem&)> prepare;
};

std::vector<StepState> stepStates()
{
    return {
        {"language", Step::Language, [](auto&, auto&) {}},
        {"welcome", Step::Welcome, [](auto&, auto&) {}},
        {"permissions, nothing granted", Step::Permissions,
         [](test::OnboardingTestHost& host, test::FakeSystem& system) {
             system.capture = false;
             host.problems[Kind::clipboard] = u"taken"_qs;
         }},
        {"permissions, signed in, all granted", Step::Permissions,
         [](test::OnboardingTestHost& host, test::FakeSystem& system) {
             host.signedIn = true;
             system.accessibility = true;
             system.notifications = true;
         }},
        {"sign-in", Step::Login, [](test::OnboardingTestHost& host, auto&) { host.email = u"ada@example.com"_qs; }},
    };
}

class OnboardingViewsTest : public ::testing::Test {
protected:
    void SetUp() override { QAccessible::setActive(true); }
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }

    std::unique_ptr<OnboardingController> open(test::OnboardingTestHost& host, test::FakeSystem& system, Step step)
    {
        host.defaults.setInt(u"onboardingResumeStep"_qs, int(step));
        auto controller = std::make_unique<OnboardingController>(host, true, views.engine(), system.system());
        controller->show();
        test::drainEvents();
        return controller;
    }

    test::QuickViews views;
};

TEST_F(OnboardingViewsTest, RendersEveryStepAndTheGuideInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        QList<Shot> shots;
        for (const StepState& state : stepStates()) {
            test::OnboardingTestHost host;
            test::FakeSystem system;
            state.prepare(host, system);
            auto controller = open(host, system, state.step);
            ASSERT_EQ(controller->model().step(), state.step);
            shots.append({QString::fromLatin1(state.caption), controller->window().grabWindow()});
        }
        for (const Stage stage : {Stage::Needed, Stage::Waiting, Stage::Granted}) {
            test::OnboardingTestHost host;
            bool granted = false;
            PermissionGuideController guide(views.engine(), host.defaults, {{}, [&] { return granted; }, [] {}, [] {}});
            guide.show();
            if (stage != Stage::Needed)
                guide.openSettings();
            granted = stage == Stage::Granted;
            guide.checkAccess();
            test::drainEvents();
            ASSERT_EQ(guide.model().stage(), stage);
            const char* names[] = {"guide, needed", "guide, waiting", "guide, granted"};
            shots.append({QString::fromLatin1(names[int(stage)]), guide.window().grabWindow()});
        }
        const bool dark = isDark(appearance);
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 4);
        const QString path = folder + (dark ? u"/onboarding-dark.png"_qs : u"/onboarding-light.png"_qs);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

TEST_F(OnboardingViewsTest, TabReachesEveryControlWithItsName)
{
    for (const StepState& state : stepStates()) {
        test::OnboardingTestHost host;
        test::FakeSystem system;
        state.prepare(host, system);
        auto controller = open(host, system, state.step);
        test::expectTabReachesEveryControl(controller->window(), state.caption);
    }
    test::OnboardingTestHost host;
    PermissionGuideController guide(views.engine(), host.defaults, {{}, [] { return false; }, [] {}, [] {}});
    guide.show();
    test::drainEvents();
    test::expectTabReachesEveryControl(guide.window(), "guide");
}

TEST_F(OnboardingViewsTest, TheWelcomeNamesTheUsersSelectionAndScreenshotKeys)
{
    struct Case {
        const char* name;
        const char* clipboard; // as stored
        const char* screenshot;
        const char* clipboardShown;
        const char* screenshotShown;
    };
    const Case cases[] = {
        {"the keys as they come", "⇧⌘C", "⇧⌘1", "Ctrl+Shift+C", "Ctrl+Shift+1"},
        {"keys the user changed", "⌥⌘T", "⌃⇧S", "Ctrl+Alt+T", "Super+Shift+S"},
        {"a stored key that does not read back", "someday", "⇧⌘1", "someday", "Ctrl+Shift+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::OnboardingTestHost host;
        host.hotkeys[Kind::clipboard] = QString::fromUtf8(c.clipboard);
        host.hotkeys[Kind::screenshot] = QString::fromUtf8(c.screenshot);
        test::FakeSystem system;
        auto controller = open(host, system, Step::Welcome);
        const QString body =
            L::text(u"onboarding.welcome.body"_qs, {{u"clipboard"_qs, QString::fromUtf8(c.clipboardShown)},
                                                    {u"hotkey"_qs, QString::fromUtf8(c.screenshotShown)}});
        ASSERT_TRUE(body.contains(QString::fromUtf8(c.clipboardShown)));
        EXPECT_TRUE(test::shownText(controller->window().contentItem(), body)) << body.toStdString();
    }
}

TEST_F(OnboardingViewsTest, ClosingSkipsTheLanguageChoiceOnlyOnTheLanguageStep)
{
    struct Case {
        const char* name;
        Step step;
        int skips;
    };
    const Case cases[] = {
        {"language step", Step::Language, 1},
        {"welcome step", Step::Welcome, 0},
        {"sign-in step", Step::Login, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::OnboardingTestHost host;
        test::FakeSystem system;
        auto controller = open(host, system, c.step);
        int closes = 0;
        controller->setHooks({[&] { ++closes; }});
        controller->close();
        test::drainEvents();
        EXPECT_EQ(host.skips, c.skips);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(host.firstRunHints, 0);
    }
}

TEST_F(OnboardingViewsTest, KeysDriveTheStepsAndFinishCloses)
{
    test::OnboardingTestHost host;
    test::FakeSystem system;
    host.signedIn = true;
    auto controller = open(host, system, Step::Welcome);
    int closes = 0;
    controller->setHooks({[&] { ++closes; }});
    QQuickView& window = controller->window();
    window.requestActivate();
    test::drainEvents();

    QTest::keyClick(&window, Qt::Key_Return);
    test::drainEvents();
    EXPECT_EQ(controller->model().step(), Step::Permissions);
    EXPECT_TRUE(test::press(window.rootObject(), L::text(u"onboarding.done"_qs)));
    test::drainEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(host.firstRunHints, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(host.skips, 0);
}

TEST_F(OnboardingViewsTest, SignInStepKeepsTheWindowOnEscapeAndFinishesWhenSignedIn)
{
    test::OnboardingTestHost host;
    test::FakeSystem system;
    host.email = u"ada@example.com"_qs;
    auto controller = open(host, system, Step::Login);
    QQuickView& window = controller->window();
    window.requestActivate();
    test::drainEvents();
    // The sign-in pages are the real ones, prefilled with the last e-mail.
    auto* pages = qobject_cast<LoginModel*>(controller->model().signIn());
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->fields()->email(), u"ada@example.com"_qs);
    EXPECT_GE(test::tabStops(window.rootObject()).size(), 3);
    QTest::keyClick(&window, Qt::Key_Escape);
    test::drainEvents();
    EXPECT_TRUE(window.isVisible());

    host.signInDone();
    test::drainEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(host.firstRunHints, 1);
}

TEST_F(OnboardingViewsTest, HeightFollowsTheStep)
{
    test::OnboardingTestHost host;
    test::FakeSystem system;
    auto controller = open(host, system, Step::Welcome);
    const int welcome = controller->window().height();
    controller->model().next();
    test::drainEvents();
    const int permissions = controller->window().height();
    EXPECT_GT(permissions, welcome);
    EXPECT_EQ(controller->window().width(), 440);
    EXPECT_EQ(permissions, int(std::ceil(controller->window().rootObject()->implicitHeight())));
}

TEST_F(OnboardingViewsTest, GuideChecksOnceASecondUntilGranted)
{
    test::OnboardingTestHost host;
    bool granted = false;
    int opened = 0;
    int closes = 0;
    PermissionGuideController guide(views.engine(), host.defaults,
                                    {[&] { ++closes; }, [&] { return granted; }, [&] { ++opened; }, [] {}});
    guide.show();
    EXPECT_EQ(guide.model().stage(), Stage::Needed);
    EXPECT_FALSE(guide.isPolling());

    guide.openSettings();
    guide.openSettings();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(guide.model().stage(), Stage::Waiting);
    EXPECT_TRUE(guide.isPolling());
    EXPECT_EQ(guide.findChildren<QTimer*>().size(), 0); // the one check timer is a member, restarted

    granted = true;
    QElapsedTimer timer;
    timer.start();
    while (guide.model().stage() != Stage::Granted && timer.elapsed() < 3000)
        test::drainEvents(1);
    EXPECT_EQ(guide.model().stage(), Stage::Granted);
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_FALSE(guide.isPolling());

    // Stages move only forward.
    granted = false;
    guide.checkAccess();
    EXPECT_EQ(guide.model().stage(), Stage::Granted);
    guide.close();
    test::drainEvents();
    EXPECT_EQ(closes, 1);
}

TEST_F(OnboardingViewsTest, GuideOpensGrantedWhenCaptureWorksAndClosingStopsTheCheck)
{
    test::OnboardingTestHost host;
    PermissionGuideController granted(views.engine(), host.defaults, {{}, [] { return true; }, [] {}, [] {}});
    granted.show();
    EXPECT_EQ(granted.model().stage(), Stage::Granted);

    PermissionGuideController waiting(views.engine(), host.defaults, {{}, [] { return false; }, [] {}, [] {}});
    waiting.show();
    waiting.openSettings();
    EXPECT_TRUE(waiting.isPolling());
    EXPECT_TRUE(test::press(waiting.window().rootObject(), L::text(u"permission.later"_qs)));
    test::drainEvents();
    EXPECT_FALSE(waiting.window().isVisible());
    EXPECT_FALSE(waiting.isPolling());
}

} // namespace
} // namespace vantrop
