// The real `vantrop` in the desktop session with the session's gnome-keyring locked at the start.
#include "CaptureSession.h"
#include "support/KeyringSession.h"

namespace vantrop {
namespace {

using namespace std::chrono_literals;

class LockedKeyringStart : public test::CaptureSessionTest {
protected:
    void TearDown() override
    {
        test::KeyringSession::unlockDefaultCollection();
        CaptureSessionTest::TearDown();
    }
};

// The keyring holds the session but is locked when vantrop starts after a login: it asks again without a prompt and,
// once the user has unlocked the keyring, is signed in with that session without a word: the start's sync round
// runs and the sign-in window that the signed-out start opened goes away.
TEST_F(LockedKeyringStart, TheSessionIsUsedOnceTheUserUnlocksTheKeyring)
{
    ASSERT_TRUE(test::KeyringSession::available());
    signIn();
    ASSERT_TRUE(test::KeyringSession::lockDefaultCollection());
    app = std::make_unique<test::AppProcess>(test::vantropProgram, QStringList{QStringLiteral("--login-item")}, home);
    app->setEnvironment(QStringLiteral("VANTROP_API_URL"), standIn.baseURL().toString());
    if (geteuid() == 0)
        app->setEnvironment(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    app->start();
    ASSERT_TRUE(test::spinUntil([&] { return appLog().contains("WARN session.load OSStatus -25308"); }, 20s))
        << appLog().toStdString() << app->standardError().toStdString();
    ASSERT_TRUE(test::spinUntil([&] { return !appWindows().empty(); }, 10s)) << windowList();

    // The stand-in's requests that carried a session.
    const auto authorized = [&] {
        qsizetype count = 0;
        for (const JSONValue& line : standIn.logLines())
            if (const OptionalRef<JSONValue> value = line.member(QLatin1StringView("authorization")))
                count += value->stringValue() && value->stringValue()->startsWith(u"Bearer");
        return count;
    };
    test::spinFor(3s);
    EXPECT_FALSE(appLog().contains("INFO sync.round")) << appLog().toStdString();
    const qsizetype before = authorized();
    ASSERT_TRUE(test::KeyringSession::unlockDefaultCollection());
    EXPECT_TRUE(test::spinUntil([&] { return appLog().contains("INFO sync.round start"); }, 8s))
        << appLog().toStdString();
    EXPECT_TRUE(test::spinUntil([&] { return authorized() > before; }, 5s)) << standIn.logText().toStdString();
    EXPECT_TRUE(test::spinUntil([&] { return appWindows().empty(); }, 5s)) << windowList();
}

} // namespace
} // namespace vantrop
