// The sign-in, sign-out and usage-mode windows as the application delegate drives them, offscreen.
#include "SigninTestHost.h"

#include "app/signin/LoginWindowController.h"
#include "app/signin/SignOutWindowController.h"
#include "app/signin/UsageModeWindowController.h"
#include "app/ui/DockPolicy.h"
#include "app/ui/UiModule.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/ManualClock.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using Page = LoginModel::Page;
using test::StillHost;

// Drives the window controllers against a scripted host, with one QML engine, host, clock and
// close counter shared by the windows of a test. The controllers are locals of the test bodies and
// borrow these members, so they are destroyed before the fixture. A test usually presents a
// window, acts on its model or sends a key, drains the events so that queued work runs, and then
// checks the window, the host and the counter.
class SigninWindowsTest : public ::testing::Test {
protected:
    SigninWindowsTest()
    {
        // Qt wants the graphics API chosen before the first window is created. The software
        // renderer needs no graphics card, which suits an offscreen run.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        prepareEngine(engine);
    }

    // Every window made here reports its closing to the same counter, so a test with two windows
    // reads their sum.
    std::unique_ptr<LoginWindowController> loginWindow(const QString& lastEmail = {})
    {
        auto controller = std::make_unique<LoginWindowController>(
            host, lastEmail, &engine, LoginSetup{{QStringLiteral("google")}, clock.monotonic(), {}});
        controller->setHooks({[this] { ++closed; }});
        return controller;
    }

    // The window's size is its content's, and the user cannot change it.
    static void expectFitted(QQuickView& window)
    {
        // Implicit sizes can be fractions; rounding up, say 311.2 to 312, keeps the last part of
        // the content from being cut off.
        const QSize content(int(std::ceil(window.rootObject()->implicitWidth())),
                            int(std::ceil(window.rootObject()->implicitHeight())));
        EXPECT_EQ(window.size(), content);
        // Equal minimum and maximum sizes are what stop the user from resizing the window.
        EXPECT_EQ(window.minimumSize(), content);
        EXPECT_EQ(window.maximumSize(), content);
    }

    QQmlEngine engine;
    StillHost host;
    test::ManualClock clock;
    int closed = 0;
};

TEST_F(SigninWindowsTest, TheSignInWindowIsTitledAndSizedByItsPage)
{
    auto controller = loginWindow(QStringLiteral("ada@example.com"));
    QQuickView& window = controller->window();
    ASSERT_TRUE(window.rootObject());
    EXPECT_EQ(controller->model().fields()->email(), QStringLiteral("ada@example.com"));
    EXPECT_EQ(controller->model().server(), ServerChoice::prod);
    // type() is compared as a whole because Qt::Tool contains the Qt::Window bit, so testing that
    // bit alone would accept a tool panel too.
    EXPECT_EQ(window.type(), Qt::Window); // a top-level window, not a tool panel
    EXPECT_TRUE(window.flags() & Qt::WindowCloseButtonHint);
    controller->present();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(DockPolicy::shared().isTracked(&window));
    EXPECT_EQ(window.title(), L::text(QStringLiteral("login.title")));
    expectFitted(window);
    // Kept for the last check: after the walk through the pages, ResetCode must have another
    // height than Login, which shows that the window really was resized.
    const int loginHeight = window.height();

    for (const Page page : {Page::Reset, Page::Register, Page::ResetCode}) {
        controller->model().go(page);
        test::drainEvents();
        EXPECT_EQ(window.title(), LoginModel::pageTitle(page));
        expectFitted(window);
    }
    EXPECT_NE(window.height(), loginHeight);
}

TEST_F(SigninWindowsTest, EscapeClosesTheSignInWindowUnlessARequestRuns)
{
    auto controller = loginWindow(QStringLiteral("ada@example.com"));
    QQuickView& window = controller->window();
    controller->present();
    test::drainEvents();

    controller->model().fields()->setPassword(QStringLiteral("secret"));
    // The held login keeps the model busy for as long as the test needs.
    host.transport->hold(ApiClient::apiPrefix + QStringLiteral("/auth/login"), test::FakeTransport::ok());
    controller->model().submit();
    // Without a running request the Escape below would test the wrong case, so the test stops here
    // if there is none.
    ASSERT_TRUE(controller->model().status()->busy());
    QTest::keyClick(&window, Qt::Key_Escape);
    test::drainEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closed, 0);

    // The first window stays open and busy meanwhile, so the count of 1 below can come only from
    // this idle one.
    auto idle = loginWindow();
    idle->present();
    test::drainEvents();
    QTest::keyClick(&idle->window(), Qt::Key_Escape);
    test::drainEvents();
    EXPECT_FALSE(idle->window().isVisible());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(DockPolicy::shared().isTracked(&idle->window()));
}

TEST_F(SigninWindowsTest, ShowResetOpensTheResetPageUnlessBusy)
{
    auto controller = loginWindow();
    LoginModel& model = controller->model();
    // present() is not called: showReset has to bring up the window itself, besides setting the
    // page and the e-mail.
    controller->showReset(QStringLiteral("bea@example.com"));
    EXPECT_EQ(model.page(), Page::Reset);
    EXPECT_EQ(model.fields()->email(), QStringLiteral("bea@example.com"));
    EXPECT_TRUE(controller->window().isVisible());
    // Back from a reset opened for an e-mail closes the window.
    model.back();
    test::drainEvents();
    EXPECT_FALSE(controller->window().isVisible());
    EXPECT_EQ(closed, 1);

    auto busy = loginWindow(QStringLiteral("ada@example.com"));
    busy->model().fields()->setPassword(QStringLiteral("secret"));
    host.transport->hold(ApiClient::apiPrefix + QStringLiteral("/auth/login"), test::FakeTransport::ok());
    busy->model().submit();
    // While the login runs, the page and the typed e-mail must survive this call, yet the window,
    // not presented before, is shown all the same.
    busy->showReset(QStringLiteral("bea@example.com"));
    EXPECT_EQ(busy->model().page(), Page::Login);
    EXPECT_EQ(busy->model().fields()->email(), QStringLiteral("ada@example.com"));
    EXPECT_TRUE(busy->window().isVisible());
}

TEST_F(SigninWindowsTest, ClosingTheSignInWindowCancelsTheBrowserSignIn)
{
    auto controller = loginWindow();
    LoginModel& model = controller->model();
    controller->present();
    model.signInWithGoogle();
    test::drainEvents();
    ASSERT_TRUE(model.status()->waitingForBrowser());
    controller->window().close();
    // Cancelling may take several turns of the event loop. The limit of 100 turns makes a sign-in
    // that does not end fail the next check instead of hanging the run.
    for (int i = 0; i < 100 && model.status()->busy(); ++i)
        test::drainEvents();
    EXPECT_FALSE(model.status()->busy());
    // A sign-in ended by closing the window is not reported to the user as an error.
    EXPECT_FALSE(model.status()->hasError());
    EXPECT_EQ(closed, 1);
}

TEST_F(SigninWindowsTest, TheSignOutBoxClosesWhenItEnds)
{
    struct Case {
        const char* name;
        std::function<void(SignOutWindowController&)> act;
        // The answers expected through setOnDone, in order. A list tells {false}, called once with
        // "not signed out", from {}, not called at all.
        QList<bool> done;
        int signOuts;
    };
    // Staying and Escape both answer false, while closing the window answers nothing; in all four
    // cases the model still ends up finished and the window closes exactly once.
    for (const Case& c : std::initializer_list<Case>{
             {"stay", [](SignOutWindowController& w) { w.model().stay(); }, {false}, 0},
             {"sign out anyway", [](SignOutWindowController& w) { w.model().signOutAnyway(); }, {true}, 1},
             {"Escape", [](SignOutWindowController& w) { QTest::keyClick(&w.window(), Qt::Key_Escape); }, {false}, 0},
             {"close button", [](SignOutWindowController& w) { w.window().close(); }, {}, 0}}) {
        SCOPED_TRACE(c.name);
        // The host and the counter outlive one case, so both counts start again from zero.
        host.signOuts = 0;
        closed = 0;
        QList<bool> done;
        auto controller = std::make_unique<SignOutWindowController>(
            SignOutModel::make(SignOut::step(2, false, false), host), &engine);
        controller->model().setOnDone([&](bool signedOut) {
            // The owner hears of the end while the window is still open.
            EXPECT_TRUE(controller->window().isVisible());
            done.append(signedOut);
        });
        controller->setHooks({[this] { ++closed; }});
        EXPECT_EQ(controller->window().title(), QStringLiteral("Vantrop"));
        EXPECT_EQ(controller->window().width(), 420);
        controller->present();
        test::drainEvents();
        c.act(*controller);
        test::drainEvents();
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(host.signOuts, c.signOuts);
        EXPECT_FALSE(controller->window().isVisible());
        EXPECT_TRUE(controller->model().finished());
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(SigninWindowsTest, ASyncThatEndsAfterTheBoxClosedIsDropped)
{
    auto controller =
        std::make_unique<SignOutWindowController>(SignOutModel::make(SignOut::step(2, false, false), host), &engine);
    int done = 0;
    controller->model().setOnDone([&](bool) { ++done; });
    controller->present();
    // The sync now waits at the host's gate; draining the events makes sure it got there before
    // the window closes.
    controller->model().syncFirst();
    test::drainEvents();
    controller->window().close();
    // The answer is the one that would sign the user out, so if it were still acted on, the counts
    // below would not stay at zero.
    host.syncStep = SignOut::Step::signOut();
    host.syncGate.setValue();
    test::drainEvents();
    EXPECT_FALSE(controller->model().syncing());
    EXPECT_EQ(host.signOuts, 0);
    EXPECT_EQ(done, 0);
}

TEST_F(SigninWindowsTest, AUsageModeCardRecordsTheChoiceThenCloses)
{
    QStringList order;
    // The callback is written before the controller exists, so it reaches it through this pointer,
    // which is set before any key is pressed.
    UsageModeWindowController* seen = nullptr;
    auto controller = std::make_unique<UsageModeWindowController>(
        [&](const QString& mode) {
            // Reading chosen() inside the callback shows that the choice is already stored when
            // the owner hears of it.
            order.append(u"choose "_qs + mode + u" chosen="_qs + seen->chosen().value_or(QString()));
        },
        &engine);
    seen = controller.get();
    controller->setHooks({[&] { order.append(u"close"_qs); }});
    EXPECT_EQ(controller->window().title(), QStringLiteral("Vantrop"));
    EXPECT_EQ(controller->window().width(), 400);
    controller->present();
    test::drainEvents();
    // The work card has the focus first; Space presses it.
    QTest::keyClick(&controller->window(), Qt::Key_Space);
    test::drainEvents();
    EXPECT_EQ(order, (QStringList{u"choose work chosen=work"_qs, u"close"_qs}));
    EXPECT_FALSE(controller->window().isVisible());

    order.clear();
    // Closing without a choice reports only the close and leaves chosen() empty.
    auto closedByButton =
        std::make_unique<UsageModeWindowController>([&](const QString& mode) { order.append(mode); }, &engine);
    closedByButton->setHooks({[&] { order.append(u"close"_qs); }});
    closedByButton->present();
    closedByButton->window().close();
    test::drainEvents();
    EXPECT_EQ(order, QStringList{u"close"_qs});
    EXPECT_FALSE(closedByButton->chosen());
}

TEST_F(SigninWindowsTest, WindowsFollowASwitchOfTheInterfaceLanguage)
{
    auto controller = loginWindow();
    auto box = SignOutModel::make(SignOut::step(2, false, false), host);
    const QString englishTitle = controller->window().title();
    const QString englishBox = box->titleText();
    int boxChanges = 0;
    QObject::connect(box.get(), &SignOutModel::textsChanged, [&] { ++boxChanges; });

    // The language is shared by the process, so the pseudo language is allowed, used, and then
    // taken back in reverse order at the end.
    L::setAllowPseudo(true);
    L::setLanguage(L::pseudoTag);
    // The title may follow only after some events have run, so the test polls until it differs or
    // the wait times out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->window().title() != englishTitle; }));
    EXPECT_EQ(controller->window().title(), L::text(QStringLiteral("login.title")));
    // At least one signal is required, not exactly one, as a switch may announce itself more than
    // once.
    EXPECT_GE(boxChanges, 1);
    EXPECT_NE(box->titleText(), englishBox);

    L::setLanguage(L::englishTag);
    L::setAllowPseudo(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller->window().title() == englishTitle; }));
}

} // namespace
} // namespace vantrop
