// The delegate's web panels in the desktop session: a capture window's explain tab over the installed page and the
// one bridge, and the page following the appearance and the settings the delegate sends it without a reload.
#include "app/bubble/CaptureWindowController.h"
#include "app/panel/PanelView.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/SessionCoordinator.h"
#include "app/ui/Appearance.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeFieldReader.h"
#include "support/FakeKeyboard.h"
#include "support/FakeNotificationBus.h"
#include "support/FakeTransport.h"

#include "ShellTestOptions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::FakeTransport;

class PanelShellDesktopTest : public ::testing::Test {
protected:
    void SetUp() override { L::setLanguage(L::englishTag); }
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }

    // A started delegate with one capture window of `text` in its sidebar's explain tab; null when that failed.
    CaptureWindowController* explainWindow(const QString& text)
    {
        AppDelegate::Options options =
            test::shellTestOptions(dir, transport, std::make_shared<test::FakeNotificationBus>());
        options.capture.clipboard = clipboard;
        options.capture.keyboard = std::make_shared<test::FakeKeyboard>();
        options.capture.windows = std::make_shared<test::FakeDesktopWindows>();
        options.capture.fields = std::make_shared<test::FakeFieldReader>();
        delegate = std::make_unique<AppDelegate>(std::move(options));
        if (delegate->start())
            return nullptr;
        clipboard->setText(text);
        delegate->capture().captureClipboard(false);
        const QList<CaptureWindowController*> windows = delegate->findChildren<CaptureWindowController*>();
        if (windows.size() != 1)
            return nullptr;
        windows.front()->expand(MainTab::explain);
        return windows.front();
    }

    // The script's value in the page, as text ("" on any error).
    static QString page(PanelView& panel, const QString& script)
    {
        const std::optional<QVariant> value = test::waitFor(panel.evaluate(script), 20s);
        return value ? value->toString() : QString();
    }

    static bool pageUntil(PanelView& panel, const QString& script, const QString& wanted)
    {
        return test::runUntil([&] { return page(panel, script) == wanted; }, 20s);
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<test::FakeClipboard> clipboard = std::make_shared<test::FakeClipboard>();
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(PanelShellDesktopTest, ThePageFollowsTheAppearanceAndTheUsageModeWithoutAReload)
{
    Theme::shared().setOverride(Appearance::light);
    CaptureWindowController* window = explainWindow(QStringLiteral("indemnify"));
    ASSERT_TRUE(window);
    PanelView* panel = window->panelView();
    ASSERT_TRUE(panel) << "the installed page was not found";
    const QString theme = QStringLiteral("document.getElementById('host').dataset.theme");
    const QString buttons = QStringLiteral("String(document.getElementById('host').shadowRoot.querySelectorAll("
                                           "'button').length)");
    // The page of the capture, drawn from its load; a mark that a reload would lose.
    ASSERT_TRUE(pageUntil(*panel,
                          QStringLiteral("String(!!document.getElementById('host').shadowRoot.querySelector("
                                         "'.qz-panel .qz-pbody'))"),
                          QStringLiteral("true")));
    ASSERT_EQ(page(*panel, QStringLiteral("window.__shellMark = 'kept'")), QStringLiteral("kept"));
    EXPECT_TRUE(pageUntil(*panel, theme, QStringLiteral("light")));

    Theme::shared().setOverride(Appearance::dark);
    EXPECT_TRUE(pageUntil(*panel, theme, QStringLiteral("dark")));
    Theme::shared().setOverride(Appearance::light);
    EXPECT_TRUE(pageUntil(*panel, theme, QStringLiteral("light")));

    // The work mode keeps no library: the page's save controls go.
    const int learning = page(*panel, buttons).toInt();
    test::waitFor(delegate->setUsageMode(QStringLiteral("work")));
    EXPECT_TRUE(test::runUntil([&] { return page(*panel, buttons).toInt() < learning; }, 20s))
        << learning << " buttons in the learning mode";
    EXPECT_EQ(page(*panel, QStringLiteral("window.__shellMark")), QStringLiteral("kept")) << "the page was reloaded";
}

TEST_F(PanelShellDesktopTest, SignOutClearsWhatThePageStored)
{
    CaptureWindowController* window = explainWindow(QStringLiteral("indemnify"));
    ASSERT_TRUE(window);
    PanelView* panel = window->panelView();
    ASSERT_TRUE(panel);
    const QString stored = QStringLiteral("String(localStorage.getItem('shell.test'))");
    ASSERT_TRUE(
        pageUntil(*panel, QStringLiteral("localStorage.setItem('shell.test', 'kept'), 'set'"), QStringLiteral("set")));
    ASSERT_EQ(page(*panel, stored), QStringLiteral("kept"));
    delegate->session().signOut();
    EXPECT_TRUE(pageUntil(*panel, stored, QStringLiteral("null")));
}

} // namespace
} // namespace vantrop
