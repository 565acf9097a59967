// A bubble of the delegate that waits for the sign-in, over scripted services in the desktop session: the sign-in
// reaches it and the translation that waited starts.
#include "app/bubble/CaptureWindowController.h"
#include "app/shell/AppDelegate.h"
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

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::FakeTransport;

// Used both to script the reply and to count the requests at the end, so the two cannot drift
// apart.
const QString translatePath = QStringLiteral("/api/v1/translate");

TEST(CaptureSignInDesktop, SigningInResumesTheBubbleThatWaitedForIt)
{
    L::setLanguage(L::englishTag);
    // Declared before the delegate: locals are destroyed in reverse order, so the directory
    // outlives the delegate that uses it as its data root.
    QTemporaryDir dir;
    JSONObject settings;
    settings.setValue(JSONValue(true), QStringLiteral("firstRunDone"));
    // Written before the delegate is constructed, into the directory it then gets as its data
    // root.
    ASSERT_NO_THROW(JsonFile::write(JSONValue(settings), dir.filePath(QStringLiteral("settings.json"))));
    // The test keeps its own shared pointer, because the replies are scripted only after the
    // options have been moved into the delegate.
    auto transport = std::make_shared<FakeTransport>();
    auto clipboard = std::make_shared<test::FakeClipboard>();
    clipboard->setText(QStringLiteral("The meeting is on Friday"));
    AppDelegate::Options options;
    options.arguments = {QStringLiteral("vantrop")};
    options.dataRoot = dir.path();
    options.transport = transport;
    options.secrets = std::make_shared<test::FakeSecretStore>(); // signed out
    options.notices = std::make_shared<test::FakeNotificationBus>();
    options.userDefaultsFile = dir.filePath(QStringLiteral("flags.conf"));
    options.desktop = false;
    options.capture.hotkeys = [](platform::GlobalHotkeys::PressHandler handler) {
        return std::unique_ptr<platform::GlobalHotkeys>(std::make_unique<test::FakeGlobalHotkeys>(std::move(handler)));
    };
    options.capture.clipboard = clipboard;
    options.capture.keyboard = std::make_shared<test::FakeKeyboard>();
    options.capture.windows = std::make_shared<test::FakeDesktopWindows>();
    options.capture.fields = std::make_shared<test::FakeFieldReader>();
    AppDelegate delegate(std::move(options));
    ASSERT_EQ(delegate.start(), std::nullopt);
    test::drainEvents(20);

    delegate.captureClipboard(false);
    const QList<CaptureWindowController*> bubbles = delegate.findChildren<CaptureWindowController*>();
    // Must stop the test on failure, since front() on an empty list is undefined.
    ASSERT_EQ(bubbles.size(), 1);
    CaptureWindowController& bubble = *bubbles.front();
    // Reached before any reply is scripted, so the state cannot come from a translation answer.
    ASSERT_EQ(bubble.model().state(), BubbleState::NeedLogin);
    bubble.model().login();
    ASSERT_TRUE(bubble.awaitingLogin());

    // The first matching entry answers, so the two replies with a path go in before the catch-all
    // ones. Behind them, the login would get an empty object without tokens.
    transport->enqueue(QStringLiteral("/api/v1/auth/login"),
                       FakeTransport::ok(JSONValue::object(
                           {{QStringLiteral("accessToken"), "a1"}, {QStringLiteral("refreshToken"), "r1"}})));
    transport->enqueue(translatePath, FakeTransport::ok(JSONValue::object(
                                          {{QStringLiteral("translated"), QStringLiteral("Die Sitzung ist am Freitag")},
                                           {QStringLiteral("termType"), QStringLiteral("phrase")}})));
    // The test does not check how many of these twenty are used.
    for (int i = 0; i < 20; ++i) // what the sign-in syncs
        transport->enqueue(FakeTransport::ok(JSONValue(JSONObject{})));
    test::waitFor(delegate.api().login(QStringLiteral("reader@example.com"), QStringLiteral("pw")));
    // The login above only runs the request; this separate call tells the delegate about it, and
    // so has to come second.
    delegate.didSignIn(QStringLiteral("auth.password"), ServerChoice::local, QStringLiteral("reader@example.com"));

    // No events are processed in between by the test, so the flag has to be cleared before
    // didSignIn returns. The translation may take longer and is polled for up to 5 seconds.
    EXPECT_FALSE(bubble.awaitingLogin());
    ASSERT_TRUE(test::runUntil([&] { return bubble.model().state() == BubbleState::Translated; }, 5s));
    EXPECT_EQ(bubble.model().translation(), QStringLiteral("Die Sitzung ist am Freitag"));
    // Exactly one: the waiting capture is translated once, not repeated.
    EXPECT_EQ(transport->requests(translatePath).size(), 1);
}

} // namespace
} // namespace vantrop
