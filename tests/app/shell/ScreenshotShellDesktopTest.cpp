// The delegate's screenshot and auto pop-up consent in the desktop session, over scripted services, in-memory
// captures and a scripted recogniser: a second press ends the session at any stage and the key works on; a result
// goes into the window that asked while it is open, else into a new bubble; the consent box decides the mode; the
// auto pop-up's expand reopens the writing box with the card's text.
#include "app/bubble/CaptureWindowController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/ScreenshotCoordinator.h"
#include "app/shell/StatusCoordinator.h"
#include "app/shell/WritingCoordinator.h"
#include "app/writebox/AutoPopConsent.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeFieldReader.h"
#include "support/FakeKeyboard.h"
#include "support/FakeNotificationBus.h"
#include "support/FakeTextRecognizer.h"
#include "support/FakeTransport.h"
#include "support/Spin.h"
#include "support/ViewChecks.h"

#include "ShellTestOptions.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;

// Plain white pictures of every screen, as the capture would hand them over.
QCoro::Task<std::vector<platform::ScreenFrame>> whiteScreens()
{
    // The task has nothing to await, so it needs no worker and no real screen grab. Each image
    // takes the size of its screen's geometry, so on a 1920 by 1080 geometry one image pixel
    // stands for one unit of that geometry.
    std::vector<platform::ScreenFrame> frames;
    for (QScreen* screen : QGuiApplication::screens()) {
        QImage image(screen->geometry().size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        frames.push_back({screen, image, 1});
    }
    co_return frames;
}

// Each test gets a fresh fixture, and with it a directory, fakes and a running delegate of its
// own. Tests press the key through the screenshot coordinator, wait in shownSession(), end the
// session with a result they made themselves, and read the outcome from captureWindows().
class ScreenshotShellDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the delegate is built, so the texts it shows and the ones the tests look up
        // through L::text come from the same language.
        L::setLanguage(L::englishTag);
        start();
    }

    // Kept apart from SetUp so that a test can drop the delegate, change a fake or the words
    // factory, and start another over the same directory. The options are read only here, so a
    // later change to a member such as words has no effect until start() runs again.
    void start()
    {
        AppDelegate::Options options = test::shellTestOptions(dir, std::make_shared<test::FakeTransport>(),
                                                              std::make_shared<test::FakeNotificationBus>());
        options.capture.clipboard = std::make_shared<test::FakeClipboard>();
        options.capture.keyboard = std::make_shared<test::FakeKeyboard>();
        options.capture.windows = std::make_shared<test::FakeDesktopWindows>();
        options.capture.fields = fields;
        options.capture.screenshot.captureScreens = [] { return whiteScreens(); };
        options.capture.screenshot.recognizer = recognizer;
        options.capture.words = words;
        delegate = std::make_unique<AppDelegate>(std::move(options));
        // start() answers an error or nothing, so nullopt is the success case.
        ASSERT_EQ(delegate->start(), std::nullopt);
        // Lets the work that the start has queued run before the test presses anything.
        test::drainEvents(20);
    }

    // The delegate goes while the directory and the fakes are still whole, so whatever it does on
    // its way out still finds them.
    void TearDown() override { delegate.reset(); }

    // A closed window can remain a child of the delegate for a while, so counting children alone
    // would report too many. The filter on isClosed() makes the count mean open windows.
    QList<CaptureWindowController*> captureWindows() const
    {
        QList<CaptureWindowController*> open;
        for (CaptureWindowController* window : delegate->findChildren<CaptureWindowController*>())
            if (!window->isClosed())
                open.append(window);
        return open;
    }

    // The session once its overlays show.
    ScreenshotSession* shownSession()
    {
        // A null answer means either that no session is running or that its overlays did not show
        // within 5 seconds; the callers assert on both alike.
        ScreenshotSession* session = delegate->capture().screenshots().screenshotSession();
        if (!session)
            return nullptr;
        // The overlays may be up before this is called, and then waiting for the signal alone
        // could run into the timeout. So the present state is read first and the signal covers the
        // case where they come later.
        bool shown = !session->overlays().empty();
        QObject::connect(session, &ScreenshotSession::shown, session, [&] { shown = true; });
        return test::spinUntil([&] { return shown; }, 5s) ? session : nullptr;
    }

    // A successful recognition as a session would report it: the text doubles as its own context,
    // and there is no notice and no retake.
    static ScreenshotResult wordsAt(const QString& text, QRectF anchor)
    {
        ScreenshotResult result;
        result.text = text;
        result.context = text;
        result.source = CaptureSource{CaptureKind::screen, QStringLiteral("Reader"), std::nullopt};
        result.anchor = anchor;
        result.canRetake = false;
        return result;
    }

    QTemporaryDir dir;
    std::shared_ptr<test::FakeTextRecognizer> recognizer = std::make_shared<test::FakeTextRecognizer>();
    std::shared_ptr<test::FakeFieldReader> fields = std::make_shared<test::FakeFieldReader>();
    std::function<std::unique_ptr<WordChecker>()> words; // none opens the system's dictionary
    std::unique_ptr<AppDelegate> delegate;
};

// The dictionary that joins words a line break cut is read on a thread of its own: the first press shows the
// overlays while it is still being read, and the words picked afterwards are still joined by it.
TEST_F(ScreenshotShellDesktopTest, TheOverlaysShowWhileTheDictionaryIsStillOpening)
{
    struct Dictionary final : WordChecker {
        bool isWord(const QString& text) const override { return text == QStringLiteral("meeting"); }
    };
    // The test holds the dictionary back with this promise. The words factory is a std::function,
    // whose target must be copyable, so the lambda takes a shared_future; a plain future can only
    // be moved.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> openedOnMain = false;
    // The delegate from SetUp was built without a words factory. It is destroyed before the next
    // one starts, so two delegates never run over the same directory.
    delegate.reset();
    words = [&openedOnMain, mainThread, released]() -> std::unique_ptr<WordChecker> {
        openedOnMain = std::this_thread::get_id() == mainThread;
        // The wait has a limit so that a dictionary opened on the main thread fails the check
        // below instead of hanging: start() would block for 2 seconds, then go on with
        // openedOnMain set.
        released.wait_for(2s);
        return std::make_unique<Dictionary>();
    };
    start();

    delegate->capture().screenshots().startScreenshot(0, nullptr);
    ScreenshotSession* session = shownSession();
    ASSERT_TRUE(session);
    EXPECT_FALSE(openedOnMain);
    // Released only after the overlays were seen. Released earlier, the test could not tell
    // overlays that show during the read from overlays that waited for it.
    release.set_value();
    EXPECT_TRUE(delegate->words() && delegate->words()->isWord(QStringLiteral("meeting")));
    // Ending with nullopt gives no result. The coordinator may let go of the session a little
    // later, hence the wait.
    session->end(std::nullopt);
    EXPECT_TRUE(test::spinUntil([&] { return !delegate->capture().screenshots().screenshotSession(); }, 5s));
}

TEST_F(ScreenshotShellDesktopTest, ASecondPressEndsTheSessionAtAnyStageAndTheKeyWorksOn)
{
    struct Case {
        const char* name;
        bool overlaysFirst; // the second press comes once the overlays show, else before the capture ran
    };
    for (const Case& c : {Case{"while the overlays show", true}, Case{"before the capture", false}}) {
        SCOPED_TRACE(c.name);
        delegate->capture().screenshots().startScreenshot(0, nullptr);
        // A QPointer turns null when the session is destroyed, which lets the wait below check
        // that the object is gone as well as the coordinator's pointer to it.
        QPointer<ScreenshotSession> session = delegate->capture().screenshots().screenshotSession();
        ASSERT_TRUE(session);
        if (c.overlaysFirst) {
            ASSERT_TRUE(shownSession());
        }
        // In the second case no events are processed between the two presses, so this one meets a
        // session that has not shown anything yet.
        delegate->capture().screenshots().startScreenshot(0, nullptr);
        // The second press must close the session within the call itself; only the clean-up after
        // it is given time.
        EXPECT_TRUE(session->isClosed());
        ASSERT_TRUE(
            test::spinUntil([&] { return !delegate->capture().screenshots().screenshotSession() && !session; }, 5s));
        EXPECT_TRUE(captureWindows().isEmpty());
    }
    // The key starts a new session after both.
    delegate->capture().screenshots().startScreenshot(0, nullptr);
    ScreenshotSession* again = shownSession();
    ASSERT_TRUE(again);
    again->end(std::nullopt);
    EXPECT_TRUE(test::spinUntil([&] { return !delegate->capture().screenshots().screenshotSession(); }, 5s));
}

TEST_F(ScreenshotShellDesktopTest, TheWordsGoToTheWindowThatAskedWhileItIsOpenElseToANewBubble)
{
    const QRectF anchor(300, 200, 120, 30);
    struct Case {
        const char* name;
        bool closeOrigin;
        int windows;
    };
    // Both cases end with one open window, for different reasons: either the asking window took
    // the words, or it is closed, no longer counted, and a new bubble stands in its place.
    for (const Case& c : {Case{"the asking window is open", false, 1}, Case{"the asking window closed", true, 1}}) {
        SCOPED_TRACE(c.name);
        CaptureRequest typing;
        typing.start = BubbleState::Input;
        typing.source = CaptureSource::manual;
        delegate->capture().showCaptureWindow(typing, QRectF(100, 100, 0, 18));
        ASSERT_EQ(captureWindows().size(), 1);
        QPointer<CaptureWindowController> origin = captureWindows().front();
        origin->model().setPinned(true); // a pinned window survives the screenshot's start

        delegate->capture().screenshots().startScreenshot(0, origin);
        ScreenshotSession* session = shownSession();
        ASSERT_TRUE(session);
        // Closed after the session started with this window as its origin and before the result
        // arrives, so the origin's state at the end of the session decides, not the one at the
        // start.
        if (c.closeOrigin)
            origin->close();
        session->end(wordsAt(QStringLiteral("take off"), anchor));
        ASSERT_TRUE(test::spinUntil([&] { return !delegate->capture().screenshots().screenshotSession(); }, 5s));
        test::drainEvents(20);

        const QList<CaptureWindowController*> open = captureWindows();
        ASSERT_EQ(open.size(), c.windows);
        CaptureWindowController* shown = open.back();
        // With the origin open both sides are true. With it closed, the pointer is null or names a
        // closed window, while shown is an open one, so both sides are false.
        EXPECT_EQ(shown == origin.data(), !c.closeOrigin);
        EXPECT_EQ(shown->model().text(), QStringLiteral("take off"));
        EXPECT_EQ(shown->model().header()->source().kind, CaptureKind::screen);
        // The next case asserts exactly one window after opening its own, so none may stay open
        // from this one.
        for (CaptureWindowController* window : open)
            window->close();
        test::drainEvents(20);
    }
}

// A result that carries a notice and no text still opens a window, in the Notice state and with
// its text left empty. No origin was given, so the window is a new one.
TEST_F(ScreenshotShellDesktopTest, ANoticeOffersTheRetakeAndNoTranslation)
{
    delegate->capture().screenshots().startScreenshot(0, nullptr);
    ScreenshotSession* session = shownSession();
    ASSERT_TRUE(session);
    ScreenshotResult notice;
    notice.notice = L::text(QStringLiteral("shot.noText"));
    notice.source = CaptureSource{CaptureKind::screen, std::nullopt, std::nullopt};
    notice.anchor = QRectF(50, 60, 200, 100);
    notice.canRetake = true;
    session->end(notice);
    ASSERT_TRUE(test::spinUntil([&] { return captureWindows().size() == 1; }, 5s));
    const CaptureViewModel& model = captureWindows().front()->model();
    EXPECT_EQ(model.state(), BubbleState::Notice);
    EXPECT_TRUE(model.text().isEmpty());
}

// The tray's recent save opens it in a bubble; its grammar check asks for the sign-in first.
TEST_F(ScreenshotShellDesktopTest, TheMenusRecentSaveAndGrammarCheckOpenBubbles)
{
    const StatusMenuState state = delegate->status().statusMenuState();
    EXPECT_TRUE(state.canOpenRecent);
    EXPECT_TRUE(state.canGrammar);

    delegate->status().runStatusCommand(
        StatusCommand::openRecent(QStringLiteral("take off"), QStringLiteral("phrase")));
    ASSERT_TRUE(test::spinUntil([&] { return captureWindows().size() == 1; }, 5s));
    EXPECT_EQ(captureWindows().front()->model().text(), QStringLiteral("take off"));
    EXPECT_EQ(captureWindows().front()->model().header()->source().kind, CaptureKind::recent);
    captureWindows().front()->close();
    test::drainEvents(20);

    delegate->status().runStatusCommand(StatusCommand::simple(StatusCommand::Kind::grammar)); // signed out
    // That no bubble appears cannot be waited for as a condition, so the events get a fixed time
    // to run before the check.
    test::drainEvents(20);
    EXPECT_TRUE(captureWindows().isEmpty());
}

TEST_F(ScreenshotShellDesktopTest, ExpandingACardReopensTheWritingBoxWithItsText)
{
    const platform::RunningApplication editor{QStringLiteral("Gedit"), QStringLiteral("gedit"), 4242, 7};
    for (const bool openBefore : {false, true}) {
        SCOPED_TRACE(openBefore ? "the box was open" : "the box was closed");
        if (openBefore) {
            delegate->writing().openWriteBox(true);
            ASSERT_TRUE(delegate->writing().writeBoxIsOpen());
            // Different text is put in first, so a box that was merely brought forward with its
            // old contents would fail the text check below.
            delegate->writing().writeBox()->model().setText(QStringLiteral("something else"));
        }
        delegate->writing().expandIntoWriteBox(QStringLiteral("i has a apple."), editor, QPointF(400, 300));
        EXPECT_TRUE(delegate->writing().writeBoxIsOpen());
        EXPECT_EQ(delegate->writing().writeBox()->model().text(), QStringLiteral("i has a apple."));
        EXPECT_FALSE(delegate->writing().writeBox()->model().targetName().isEmpty());
        delegate->writing().writeBox()->close();
        EXPECT_FALSE(delegate->writing().writeBoxIsOpen());
    }
}

// The consent box: what each answer leaves in the settings and what the call returns.
TEST_F(ScreenshotShellDesktopTest, TheConsentBoxDecidesTheAutoPopMode)
{
    enum class Answer { none, agree, cancel };
    // asked goes into the call and on is what it must return; stored and agreedAfter are the
    // settings afterwards. Cancelling a request for all returns false and leaves off and no
    // consent.
    struct Case {
        const char* name;
        bool agreedBefore;
        AutoPopMode asked;
        Answer answer; // none: no box may show
        bool on;
        AutoPopMode stored;
        bool agreedAfter;
    };
    // The list's type is spelled out because a range-for cannot deduce one from nested braces.
    for (const Case& c : std::initializer_list<Case>{
             {"off never asks", false, AutoPopMode::off, Answer::none, false, AutoPopMode::off, false},
             {"cancel changes nothing", false, AutoPopMode::all, Answer::cancel, false, AutoPopMode::off, false},
             {"agree stores the consent and the mode", false, AutoPopMode::all, Answer::agree, true, AutoPopMode::all,
              true},
             {"a consent given earlier is not asked again", true, AutoPopMode::chosen, Answer::none, true,
              AutoPopMode::chosen, true},
         }) {
        SCOPED_TRACE(c.name);
        // All rows share one delegate and its settings. The agree row leaves all and a stored
        // consent behind, so each row first sets the mode to off and the consent to its own
        // starting value; the last row then shows that its call alone turned off into chosen.
        delegate->stores().settings().update([&](AppSettings& settings) {
            settings.autoPop = AutoPopMode::off;
            settings.autoPopAgreed = c.agreedBefore;
        });
        // Empty until the call has answered, which keeps a pending call apart from one that
        // returned false.
        std::optional<bool> on;
        // The coroutine takes its values as parameters, not captures: parameters are copied into
        // its frame, while captures stay in the lambda object and are lost if that goes first.
        auto run = [](AppDelegate* delegate, AutoPopMode mode, std::optional<bool>* on) -> QCoro::Task<> {
            *on = co_await delegate->writing().confirmAutoPop(mode);
        };
        spawnOnMain(run(delegate.get(), c.asked, &on));
        if (c.answer == Answer::none) {
            EXPECT_EQ(delegate->writing().autoPopConsent(), nullptr);
        } else {
            ASSERT_TRUE(test::spinUntil(
                [&] {
                    // The box may exist before its window is visible, so both are awaited before
                    // anything in it is pressed.
                    return delegate->writing().autoPopConsent() &&
                           delegate->writing().autoPopConsent()->window().isVisible();
                },
                5s));
            QQuickItem* root = delegate->writing().autoPopConsent()->window().rootObject();
            ASSERT_TRUE(root);
            EXPECT_TRUE(test::shownText(root, L::text(QStringLiteral("writeBox.auto.title"))));
            EXPECT_TRUE(test::shownText(root, L::text(QStringLiteral("writeBox.auto.consent.accessibility"))));
            const QString label = L::text(c.answer == Answer::agree ? QStringLiteral("writeBox.auto.consent.agree")
                                                                    : QStringLiteral("common.cancel"));
            ASSERT_TRUE(test::press(root, label));
        }
        ASSERT_TRUE(test::spinUntil([&] { return on.has_value(); }, 5s));
        EXPECT_EQ(*on, c.on);
        const AppSettings settings = delegate->stores().settings().settings();
        EXPECT_EQ(settings.autoPop, c.stored);
        EXPECT_EQ(settings.autoPopAgreed, c.agreedAfter);
        // The call can return before the box is released, so its disappearance is waited for; the
        // next row relies on finding none.
        EXPECT_TRUE(test::spinUntil([&] { return delegate->writing().autoPopConsent() == nullptr; }, 5s));
    }
}

} // namespace
} // namespace vantrop
