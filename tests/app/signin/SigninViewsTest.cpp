// Renders every page of the sign-in window, the sign-out box and the usage-mode window into PNG contact sheets
// (build/snapshots/signin-light.png and -dark.png) for people to look at, and walks each of them with the Tab key.
#include "SigninTestHost.h"

#include "app/signin/LoginModel.h"
#include "app/signin/SignOutModel.h"
#include "app/signin/UsageModeModel.h"
#include "app/ui/Appearance.h"
#include "core/account/DesktopSignIn.h"
#include "core/api/ApiClient.h"
#include "core/api/InMemorySessionStore.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeTransport.h"
#include "support/ManualClock.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QAccessible>
#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::expectTabReachesEveryControl;
using test::FakeTransport;
using test::focusByName;
using test::press;
using test::sheet;
using test::Shot;
using test::StillHost;
using Page = LoginModel::Page;

// Each of these QML sources is loaded by views.show with a property named model, which points to a
// C++ model owned by the running test. The tests declare the host and clock first, then the model,
// then the view. Locals are destroyed in reverse, so the view handle goes before the model it was
// given, and the model before the host and clock it uses. Keep that order when adding a window.
const QString loginView = QStringLiteral("import Vantrop.Signin\nLoginView {}");
const QString signOutView = QStringLiteral("import Vantrop.Signin\nSignOutView {}");
const QString usageView = QStringLiteral("import Vantrop.Signin\nUsageModeView {}");

// One state of a window for the sheet: its caption and how the model is brought there.
struct LoginState {
    // Serves twice: after the page title under the picture, and as the label handed to the Tab
    // check.
    const char* caption;
    // Passed on in LoginSetup as the browser sign-ins on offer; an empty list gives the page
    // without them.
    QStringList providers;
    // Runs once the view is already showing, so the QML has to follow the model's changes instead
    // of starting in the final state.
    std::function<void(LoginModel&, StillHost&, test::ManualClock&)> prepare;
    const char* focused = nullptr; // the key of the control given the keyboard focus, as a Tab press would
};

// Builds a new list per call, so the picture test and the Tab test walk the same states. The
// lambdas capture email by value because they run after this function has returned and its locals
// are gone.
std::vector<LoginState> loginStates()
{
    const QStringList both{QStringLiteral("apple"), QStringLiteral("google")};
    const QString email = QStringLiteral("ada@example.com");
    return {
        {"login", both, [](LoginModel&, StillHost&, test::ManualClock&) {}},
        {"login, no password set",
         {QStringLiteral("google")},
         [email](LoginModel& m, StillHost& host, test::ManualClock&) {
             m.fields()->setEmail(email);
             m.fields()->setPassword(QStringLiteral("secret"));
             // The answer is queued before the submission, since waitFor returns only when the
             // task has ended and nothing could be scripted in between.
             host.transport->enqueue(FakeTransport::error(400, QStringLiteral("PASSWORD_NOT_SET")));
             waitFor(m.submitTask());
         }},
        {"login, signing in", both,
         [email](LoginModel& m, StillHost& host, test::ManualClock&) {
             m.fields()->setEmail(email);
             m.fields()->setPassword(QStringLiteral("secret"));
             // The login request is held, so it stays under way while the picture is taken. That
             // is why submit() is used here: waiting for submitTask() would wait for the very
             // answer being held back.
             host.transport->hold(ApiClient::apiPrefix + QStringLiteral("/auth/login"), FakeTransport::ok());
             m.submit();
         }},
        {"login, waiting for the browser", both,
         [](LoginModel& m, StillHost&, test::ManualClock&) {
             // The host's browser function returns at once and nobody completes the sign-in, so
             // the model stays waiting. Draining the events lets the started task get as far as
             // that wait.
             m.signInWithGoogle();
             test::drainEvents();
         }},
        {"no browser sign-in, Tab",
         {},
         [email](LoginModel& m, StillHost&, test::ManualClock&) { m.fields()->setEmail(email); },
         "common.login"},
        {"register", both,
         [email](LoginModel& m, StillHost&, test::ManualClock&) {
             m.createAccount();
             m.fields()->setEmail(email);
         }},
        {"register code, counting down", both,
         [email](LoginModel& m, StillHost& host, test::ManualClock& clock) {
             m.go(Page::Register);
             m.fields()->setEmail(email);
             // The server's answer carries the wait before a new code may be asked for, here 60
             // seconds.
             host.transport->enqueue(FakeTransport::ok(JSONValue::object({{u"resendAfterSeconds"_qs, qint64(60)}})));
             waitFor(m.submitTask());
             // The manual clock moves only when told to, so the picture does not depend on how
             // fast the test runs. After 800 ms of the 60 s, 59.2 s are left, and refreshCountdown
             // makes the model read the clock again.
             clock.advance(800ms);
             m.refreshCountdown();
         }},
        {"reset, Tab on Back", both,
         [email](LoginModel& m, StillHost&, test::ManualClock&) {
             m.fields()->setEmail(email);
             m.showReset();
         },
         "auth.back"},
        {"reset code, weak password", both,
         [email](LoginModel& m, StillHost& host, test::ManualClock&) {
             m.go(Page::Reset);
             m.fields()->setEmail(email);
             // Zero seconds leaves nothing to count down, unlike the register state above.
             host.transport->enqueue(FakeTransport::ok(JSONValue::object({{u"resendAfterSeconds"_qs, qint64(0)}})));
             waitFor(m.submitTask());
             m.fields()->setCode(QStringLiteral("123456"));
             m.fields()->setNewPassword(QStringLiteral("short"));
             // The one queued answer went to the first submission, which asked for the code. This
             // second one sends the code with a five-letter password, and no answer is scripted
             // for it.
             waitFor(m.submitTask());
         }},
    };
}

class SigninViewsTest : public ::testing::Test {
protected:
    // Controls publish their accessible names once an assistive technology could read them.
    void SetUp() override { QAccessible::setActive(true); }
    // The override sits in a Theme shared by the whole process. Clearing it here also covers a
    // test that a failed ASSERT has left early.
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }

    test::QuickViews views;
};

TEST_F(SigninViewsTest, RendersEveryWindowInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    // mkpath also succeeds when the folder is already there, so repeated runs pass.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Set before the first view of the round is created, so that every window is drawn in this
        // appearance.
        Theme::shared().setOverride(appearance);
        QList<Shot> shots;
        for (const LoginState& state : loginStates()) {
            // A new host, clock and model for each state keep queued answers, held requests and
            // moved time from reaching the next one.
            StillHost host;
            test::ManualClock clock;
            LoginModel model(
                host, QString(), ServerChoice::prod, [] {}, LoginSetup{state.providers, clock.monotonic(), {}});
            auto view = views.show(loginView, {{QStringLiteral("model"), QVariant::fromValue(&model)}});
            ASSERT_TRUE(view);
            state.prepare(model, host, clock);
            test::drainEvents();
            // Controls are found by their accessible name, so the key is first translated into the
            // current language. A control that is not found fails the test but still lets the
            // sheet be written.
            if (state.focused) {
                EXPECT_TRUE(focusByName(view->rootObject(), L::text(QString::fromLatin1(state.focused))));
            }
            // The states change pages, and with them the content's implicit size, so the window is
            // resized after prepare and before the grab.
            view->resize(int(view->rootObject()->implicitWidth()), int(view->rootObject()->implicitHeight()));
            shots.append(
                {model.title() + QStringLiteral(" — ") + QString::fromLatin1(state.caption), view->grabWindow()});
            // The browser state still has a sign-in under way. It is cancelled and the events
            // drained while the model and host exist.
            model.cancelBrowser();
            test::drainEvents();
        }

        struct BoxState {
            const char* caption;
            SignOut::Step step;
            bool syncing;
        };
        StillHost host;
        for (const BoxState& state :
             std::initializer_list<BoxState>{{"sign-out box", SignOut::step(3, false, false), false},
                                             {"sign-out box, sync failed", SignOut::step(1, false, true), false},
                                             {"sign-out box, offline", SignOut::step(2, true, false), false},
                                             {"sign-out box, syncing", SignOut::step(3, false, false), true}}) {
            std::unique_ptr<SignOutModel> box = SignOutModel::make(state.step, host);
            auto view = views.show(signOutView, {{QStringLiteral("model"), QVariant::fromValue(box.get())}});
            ASSERT_TRUE(view);
            // syncFirst ends up waiting on the host's syncGate, which this test does not open, so
            // the box is still syncing when grabbed.
            if (state.syncing)
                box->syncFirst();
            test::drainEvents();
            view->resize(int(view->rootObject()->implicitWidth()), int(view->rootObject()->implicitHeight()));
            shots.append({QString::fromLatin1(state.caption), view->grabWindow()});
        }

        UsageModeModel usage([](const QString&) {});
        auto usageWindow = views.show(usageView, {{QStringLiteral("model"), QVariant::fromValue(&usage)}});
        ASSERT_TRUE(usageWindow);
        test::drainEvents();
        shots.append({QStringLiteral("usage mode"), usageWindow->grabWindow()});

        const bool dark = isDark(appearance);
        // The two colours swap roles: the near-black that comes first in dark comes second in
        // light.
        const QImage picture = sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                     dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 4);
        const QString path = folder + (dark ? u"/signin-dark.png"_qs : u"/signin-light.png"_qs);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

// Takes the same login states but ignores their focused key, because the check moves the focus
// itself. The appearance is not overridden here.
TEST_F(SigninViewsTest, TabReachesEveryControlWithItsName)
{
    for (const LoginState& state : loginStates()) {
        StillHost host;
        test::ManualClock clock;
        LoginModel model(
            host, QString(), ServerChoice::prod, [] {}, LoginSetup{state.providers, clock.monotonic(), {}});
        auto view = views.show(loginView, {{QStringLiteral("model"), QVariant::fromValue(&model)}});
        ASSERT_TRUE(view);
        state.prepare(model, host, clock);
        test::drainEvents();
        expectTabReachesEveryControl(*view, state.caption);
        model.cancelBrowser();
        test::drainEvents();
    }

    StillHost host;
    for (const SignOut::Step& step : {SignOut::step(3, false, false), SignOut::step(2, true, false)}) {
        std::unique_ptr<SignOutModel> box = SignOutModel::make(step, host);
        auto view = views.show(signOutView, {{QStringLiteral("model"), QVariant::fromValue(box.get())}});
        ASSERT_TRUE(view);
        expectTabReachesEveryControl(*view, "sign-out box");
    }

    UsageModeModel usage([](const QString&) {});
    auto view = views.show(usageView, {{QStringLiteral("model"), QVariant::fromValue(&usage)}});
    ASSERT_TRUE(view);
    expectTabReachesEveryControl(*view, "usage mode");
}

TEST_F(SigninViewsTest, ControlsForwardToTheModel)
{
    StillHost host;
    test::ManualClock clock;
    // Declared before the model, whose URL callback appends to it by reference.
    QList<QUrl> opened;
    LoginModel model(
        host, QString(), ServerChoice::prod, [] {},
        LoginSetup{{QStringLiteral("google")}, clock.monotonic(), [&](const QUrl& url) { opened.append(url); }});
    auto view = views.show(loginView, {{QStringLiteral("model"), QVariant::fromValue(&model)}});
    ASSERT_TRUE(view);
    struct Case {
        const char* control;
        Page after;
    };
    // The cases form one walk, each starting on the page the last one left: the two links stay on
    // Login, then Reset, Login, Register and Login again. Reordering them would press controls
    // that are not on the current page.
    for (const Case& c : std::initializer_list<Case>{{"auth.register.terms", Page::Login},
                                                     {"auth.register.privacy", Page::Login},
                                                     {"auth.forgot", Page::Reset},
                                                     {"auth.back", Page::Login},
                                                     {"auth.login.register", Page::Register},
                                                     {"auth.register.signIn", Page::Login}}) {
        SCOPED_TRACE(c.control);
        test::drainEvents();
        ASSERT_TRUE(press(view->rootObject(), L::text(QString::fromLatin1(c.control))));
        test::drainEvents();
        EXPECT_EQ(model.page(), c.after);
    }
    // Checked with ASSERT because the next lines index the list. Exactly two also shows that the
    // four page changes opened no address.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].path().endsWith(QStringLiteral("/terms")));
    EXPECT_TRUE(opened[1].path().endsWith(QStringLiteral("/privacy")));
}

} // namespace
} // namespace vantrop
