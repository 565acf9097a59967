// The delegate's captures over scripted services and in-memory desktop fakes, with real bubble windows in the desktop
// session: a sign-in reaching the bubble that waits for it, the later bubble's window made ahead, and what a
// selection copy may read.
#include "app/ask/SidebarState.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/SessionCoordinator.h"
#include "app/shell/WritingCoordinator.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/UsageModeState.h"
#include "app/writebox/AutoPopController.h"
#include "app/writebox/WriteBoxController.h"
#include "capture/ClipboardCapture.h"
#include "core/account/AccountRequests.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/JsonFile.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeFieldReader.h"
#include "support/FakeGlobalHotkeys.h"
#include "support/FakeKeyboard.h"
#include "support/FakeNotificationBus.h"
#include "support/FakeSecretStore.h"
#include "support/FakeTransport.h"
#include "support/Spin.h"
#include "support/ViewChecks.h"

#include "ShellTestOptions.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::FakeTransport;

const QString translatePath = QStringLiteral("/api/v1/translate");

// A delegate without the desktop parts over scripted services and in-memory desktop fakes, its bubbles real windows.
class CaptureShellDesktopTest : public ::testing::Test {
protected:
    void SetUp() override { L::setLanguage(L::englishTag); }

    // A sign-in's reply; entries for a path go before any that match every path, as the first match answers.
    void allowSignIn()
    {
        transport->enqueue(QStringLiteral("/api/v1/auth/login"),
                           FakeTransport::ok(JSONValue::object(
                               {{QStringLiteral("accessToken"), "a1"}, {QStringLiteral("refreshToken"), "r1"}})));
    }

    // Signs in through the delegate (allowSignIn first), with replies for what the sign-in syncs.
    void signIn()
    {
        for (int i = 0; i < 20; ++i)
            transport->enqueue(FakeTransport::ok(JSONValue(JSONObject{})));
        test::waitFor(delegate->stores().account().login(QStringLiteral("reader@example.com"), QStringLiteral("pw")));
        delegate->session().didSignIn(QStringLiteral("auth.password"), ServerChoice::local,
                                      QStringLiteral("reader@example.com"));
        test::drainEvents(20);
    }

    void start()
    {
        AppDelegate::Options options =
            test::shellTestOptions(dir, transport, std::make_shared<test::FakeNotificationBus>());
        options.capture.clipboard = clipboard;
        options.capture.keyboard = keyboard;
        options.capture.windows = windows;
        options.capture.fields = std::make_shared<test::FakeFieldReader>();
        delegate = std::make_unique<AppDelegate>(std::move(options));
        ASSERT_EQ(delegate->start(), std::nullopt);
        test::drainEvents(20);
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<test::FakeClipboard> clipboard = std::make_shared<test::FakeClipboard>();
    std::shared_ptr<test::FakeKeyboard> keyboard = std::make_shared<test::FakeKeyboard>();
    std::shared_ptr<test::FakeDesktopWindows> windows = std::make_shared<test::FakeDesktopWindows>();
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(CaptureShellDesktopTest, SigningInResumesTheBubbleThatWaitedForIt)
{
    clipboard->setText(QStringLiteral("The meeting is on Friday"));
    start();
    delegate->capture().captureClipboard(false);
    const QList<CaptureWindowController*> bubbles = delegate->findChildren<CaptureWindowController*>();
    ASSERT_EQ(bubbles.size(), 1);
    CaptureWindowController& bubble = *bubbles.front();
    ASSERT_EQ(bubble.model().state(), BubbleState::NeedLogin);
    bubble.model().gestures()->login();
    ASSERT_TRUE(bubble.awaitingLogin());

    transport->enqueue(QStringLiteral("/api/v1/auth/login"),
                       FakeTransport::ok(JSONValue::object(
                           {{QStringLiteral("accessToken"), "a1"}, {QStringLiteral("refreshToken"), "r1"}})));
    transport->enqueue(translatePath, FakeTransport::ok(JSONValue::object(
                                          {{QStringLiteral("translated"), QStringLiteral("Die Sitzung ist am Freitag")},
                                           {QStringLiteral("termType"), QStringLiteral("phrase")}})));
    for (int i = 0; i < 20; ++i) // what the sign-in syncs
        transport->enqueue(FakeTransport::ok(JSONValue(JSONObject{})));
    test::waitFor(delegate->stores().account().login(QStringLiteral("reader@example.com"), QStringLiteral("pw")));
    delegate->session().didSignIn(QStringLiteral("auth.password"), ServerChoice::local,
                                  QStringLiteral("reader@example.com"));

    EXPECT_FALSE(bubble.awaitingLogin());
    ASSERT_TRUE(test::runUntil([&] { return bubble.model().state() == BubbleState::Translated; }, 5s));
    EXPECT_EQ(bubble.model().answer()->translation(), QStringLiteral("Die Sitzung ist am Freitag"));
    EXPECT_EQ(transport->requests(translatePath).size(), 1);
}

// An open sidebar shows its sign-in banner as soon as the session goes, whether the user signed out or the session
// ended by itself, without waiting for a change of tab.
TEST_F(CaptureShellDesktopTest, TheOpenSidebarShowsTheSignInBannerAsSoonAsTheSessionGoes)
{
    struct Case {
        const char* name;
        std::function<void(AppDelegate&)> end;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"signed out", [](AppDelegate& d) { d.session().signOut(); }},
             {"the session ended", [](AppDelegate& d) { d.stores().account().signOut(); }},
         }) {
        SCOPED_TRACE(c.name);
        transport = std::make_shared<FakeTransport>(); // nothing left of the case before
        start();
        transport->enqueue(QStringLiteral("/api/v1/auth/login"),
                           FakeTransport::ok(JSONValue::object(
                               {{QStringLiteral("accessToken"), "a1"}, {QStringLiteral("refreshToken"), "r1"}})));
        for (int i = 0; i < 20; ++i) // what the sign-in syncs, and the sign-out's own request
            transport->enqueue(FakeTransport::ok(JSONValue(JSONObject{})));
        test::waitFor(delegate->stores().account().login(QStringLiteral("reader@example.com"), QStringLiteral("pw")));
        delegate->session().didSignIn(QStringLiteral("auth.password"), ServerChoice::local,
                                      QStringLiteral("reader@example.com"));
        test::drainEvents(20);
        delegate->capture().showMainWindow();
        test::drainEvents(20);
        const QList<CaptureWindowController*> windows = delegate->findChildren<CaptureWindowController*>();
        ASSERT_EQ(windows.size(), 1);
        CaptureWindowController& sidebar = *windows.front();
        ASSERT_EQ(sidebar.mode(), CaptureWindowController::Mode::sidebar);
        EXPECT_FALSE(sidebar.sidebarState().signedOut());

        c.end(*delegate);
        test::drainEvents(20);
        EXPECT_TRUE(sidebar.sidebarState().signedOut());
        delegate.reset();
        test::drainEvents(20);
    }
}

// The open bubble, the open writing box and the auto pop-up's card stop offering the saves as soon as the session
// goes, and offer them again after a sign-in.
TEST_F(CaptureShellDesktopTest, TheOpenBubbleWritingBoxAndCardOfferSavesOnlyWhileSignedIn)
{
    struct Case {
        const char* name;
        std::function<void(AppDelegate&)> end;
    };
    UsageModeState::shared().set(UsageModes::learning);
    for (const Case& c : std::initializer_list<Case>{
             {"signed out", [](AppDelegate& d) { d.session().signOut(); }},
             {"the session ended", [](AppDelegate& d) { d.stores().account().signOut(); }},
         }) {
        SCOPED_TRACE(c.name);
        transport = std::make_shared<FakeTransport>(); // nothing left of the case before
        clipboard->setText(QStringLiteral("The meeting is on Friday"));
        start();
        allowSignIn();
        allowSignIn();
        transport->enqueue(translatePath,
                           FakeTransport::ok(JSONValue::object(
                               {{QStringLiteral("translated"), QStringLiteral("Die Sitzung ist am Freitag")},
                                {QStringLiteral("termType"), QStringLiteral("phrase")}})));
        signIn();
        delegate->capture().captureClipboard(false);
        const QList<CaptureWindowController*> bubbles = delegate->findChildren<CaptureWindowController*>();
        ASSERT_EQ(bubbles.size(), 1);
        CaptureWindowController& bubble = *bubbles.front();
        ASSERT_TRUE(test::runUntil([&] { return bubble.model().state() == BubbleState::Translated; }, 5s));
        delegate->writing().openWriteBox(true);
        ASSERT_NE(delegate->writing().writeBox(), nullptr);
        const WriteBoxModel& box = delegate->writing().writeBox()->model();
        ASSERT_NE(delegate->writing().autoPop(), nullptr);
        const WriteBoxModel& card = delegate->writing().autoPop()->model();

        const auto offered = [&](const char* key) {
            QQuickItem* item = test::control(bubble.panel().rootObject(), L::text(QString::fromLatin1(key)));
            return item && item->isEnabled();
        };
        const auto expectSaves = [&](bool on) {
            test::drainEvents(20);
            EXPECT_EQ(offered("action.saveToLibrary"), on);
            EXPECT_EQ(offered("action.quickSave"), on);
            EXPECT_EQ(box.saving()->signedIn(), on);
            EXPECT_EQ(card.saving()->signedIn(), on);
        };
        expectSaves(true);
        c.end(*delegate);
        expectSaves(false);
        signIn();
        expectSaves(true);
        delegate.reset();
        test::drainEvents(20);
    }
}

// Once a bubble is on screen the next one's window is made while the user reads it: the later capture shows its
// own text and answer in a window that was there before the capture, and nothing of the first one.
TEST_F(CaptureShellDesktopTest, ALaterBubbleFindsItsWindowAlreadyBuilt)
{
    clipboard->setText(QStringLiteral("The meeting is on Friday"));
    start();
    allowSignIn();
    const auto answer = [&](const char* text) {
        transport->enqueue(translatePath, FakeTransport::ok(JSONValue::object(
                                              {{QStringLiteral("translated"), QString::fromUtf8(text)},
                                               {QStringLiteral("termType"), QStringLiteral("phrase")}})));
    };
    answer("Die Sitzung ist am Freitag");
    answer("Montag");
    signIn();
    delegate->capture().captureClipboard(false);
    QList<CaptureWindowController*> windows = delegate->findChildren<CaptureWindowController*>();
    ASSERT_EQ(windows.size(), 1);
    QPointer<CaptureWindowController> first = windows.front();
    ASSERT_TRUE(test::runUntil([&] { return first->model().state() == BubbleState::Translated; }, 5s));
    first->model().gestures()->selectTab(Bubble::Tab::Grammar);
    test::spinFor(1s); // its first frame, then the quiet turn after it

    const QWindowList before = QGuiApplication::allWindows();
    clipboard->setText(QStringLiteral("Monday"));
    delegate->capture().captureClipboard(false);
    CaptureWindowController* next = nullptr;
    for (CaptureWindowController* window : delegate->findChildren<CaptureWindowController*>())
        if (window != first.data() && !window->isClosed())
            next = window;
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(first.isNull() || first->isClosed());
    EXPECT_TRUE(before.contains(&next->panel()));
    EXPECT_EQ(next->model().tab(), BubbleTab::Translate);
    ASSERT_TRUE(test::runUntil([&] { return next->model().state() == BubbleState::Translated; }, 5s));
    EXPECT_EQ(next->model().text(), QStringLiteral("Monday"));
    EXPECT_EQ(next->model().answer()->translation(), QStringLiteral("Montag"));
    delegate.reset();
    test::drainEvents(20);
}

// The selection copy of a text the other application marks as concealed: its text is never read, and the clipboard
// gets back what it held.
TEST_F(CaptureShellDesktopTest, AConcealedSelectionCopyIsNeverRead)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> marks;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"concealed", {{ClipboardCapture::concealedType, QByteArray()}}},
             {"transient", {{ClipboardCapture::transientType, QByteArray()}}},
             {"a password manager's secret", {{ClipboardCapture::passwordManagerHintType, "secret"}}},
         }) {
        SCOPED_TRACE(c.name);
        windows->apps[7] = {QStringLiteral("Vault"), QStringLiteral("vault"), 4242, 7};
        windows->active = 7;
        clipboard->give({{QStringLiteral("text/plain"), "what the clipboard held"}});
        keyboard->onPost = [&](quint32, quint32) {
            QList<std::pair<QString, QByteArray>> copied{{QStringLiteral("text/plain"), "hunter2"}};
            copied.append(c.marks);
            clipboard->dataReads.clear();
            clipboard->give(copied);
        };
        start();
        test::waitFor(delegate->capture().captureSelection());
        ASSERT_EQ(keyboard->posted.size(), 1u);
        EXPECT_FALSE(clipboard->dataReads.contains(QStringLiteral("text/plain")))
            << clipboard->dataReads.join(u' ').toStdString();
        EXPECT_EQ(clipboard->text(), QStringLiteral("what the clipboard held"));
        delegate.reset();
        keyboard->posted.clear();
    }
}

} // namespace
} // namespace vantrop
