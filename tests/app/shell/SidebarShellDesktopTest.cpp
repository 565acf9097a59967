// The delegate's sidebars over scripted services, with real capture windows in the desktop session: which window the
// main window is, one unpinned sidebar at a time, a bubble continued in the open sidebar, and the feed that stays
// while a sidebar shows it and empties when the last one closes.
#include "app/ask/AskEntry.h"
#include "app/ask/AskFeed.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/NetworkServices.h"
#include "core/api/Session.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeNotificationBus.h"
#include "support/FakeSecretStore.h"
#include "support/FakeTransport.h"

#include "ShellTestOptions.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeTransport;
using Mode = CaptureWindowController::Mode;

class SidebarShellDesktopTest : public ::testing::Test {
protected:
    void SetUp() override { L::setLanguage(L::englishTag); }

    // A delegate, signed in or not, whose requests all get an empty answer.
    void start(bool signedIn)
    {
        dir = std::make_unique<QTemporaryDir>();
        logins = 0;
        transport = std::make_shared<FakeTransport>();
        for (int i = 0; i < 50; ++i)
            transport->enqueue(FakeTransport::ok(JSONValue(JSONObject{})));
        AppDelegate::Options options =
            test::shellTestOptions(*dir, transport, std::make_shared<test::FakeNotificationBus>());
        auto secrets = std::make_shared<test::FakeSecretStore>();
        if (signedIn)
            secrets->item = Session{QStringLiteral("access"), QStringLiteral("refresh"),
                                    SessionUser{QUuid::createUuid(), QStringLiteral("reader@example.com"), std::nullopt,
                                                true, std::nullopt}}
                                .encode();
        options.secrets = secrets;
        delegate = std::make_unique<AppDelegate>(std::move(options));
        ASSERT_EQ(delegate->start(), std::nullopt);
        delegate->windows().showLogin = [this](std::optional<QString>) { ++logins; };
        test::drainEvents(20);
    }

    void stop()
    {
        delegate.reset();
        test::drainEvents(5);
    }

    // A bubble for the text (typed, so nothing is asked for), kept when pinned.
    CaptureWindowController* bubble(const QString& text, bool pinned = false, bool quick = false,
                                    std::optional<QString> context = std::nullopt)
    {
        CaptureRequest request;
        request.start = BubbleState::Input;
        request.text = text;
        request.source = CaptureSource::manual;
        request.quick = quick;
        request.context = std::move(context);
        delegate->capture().showCaptureWindow(request, QRectF(300, 300, 0, 18));
        CaptureWindowController* made = windows().back();
        made->model().setPinned(pinned);
        return made;
    }

    // The open capture windows, oldest first.
    QList<CaptureWindowController*> windows()
    {
        QList<CaptureWindowController*> open;
        for (CaptureWindowController* window : delegate->findChildren<CaptureWindowController*>())
            if (!window->isClosed())
                open.append(window);
        return open;
    }

    QList<CaptureWindowController*> sidebars()
    {
        QList<CaptureWindowController*> found;
        for (CaptureWindowController* window : windows())
            if (window->mode() == Mode::sidebar)
                found.append(window);
        return found;
    }

    QString log() const
    {
        QString text;
        const QDir logs(dir->filePath(QStringLiteral("logs")));
        for (const QString& name : logs.entryList(QDir::Files, QDir::Name)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<FakeTransport> transport;
    std::unique_ptr<AppDelegate> delegate;
    int logins = 0;
};

TEST_F(SidebarShellDesktopTest, TheMainWindowIsTheOpenSidebarElseAnUnpinnedBubbleElseANewSidebar)
{
    enum class Before { nothing, sidebar, bubbleWithText, quickBubble, pinnedBubble };
    struct Case {
        const char* name;
        bool signedIn;
        Before before;
        int windowsAfter;
        std::optional<MainTab> tab; // of the one sidebar afterwards; none: no sidebar
        bool sameWindow;            // the window that was there is the sidebar
        int logins;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"signed out", false, Before::nothing, 0, std::nullopt, false, 1},
             {"nothing open", true, Before::nothing, 1, MainTab::ask, false, 0},
             {"a sidebar open", true, Before::sidebar, 1, MainTab::ask, true, 0},
             {"an unpinned bubble with text", true, Before::bubbleWithText, 1, MainTab::explain, true, 0},
             {"a quick bubble", true, Before::quickBubble, 1, MainTab::ask, true, 0},
             {"only a pinned bubble", true, Before::pinnedBubble, 2, MainTab::ask, false, 0},
         }) {
        SCOPED_TRACE(c.name);
        start(c.signedIn);
        CaptureWindowController* there = nullptr;
        switch (c.before) {
        case Before::nothing:
            break;
        case Before::sidebar:
            delegate->capture().showMainWindow();
            there = windows().front();
            break;
        case Before::bubbleWithText:
            there = bubble(QStringLiteral("take off"));
            break;
        case Before::quickBubble:
            there = bubble(QString(), false, true);
            break;
        case Before::pinnedBubble:
            there = bubble(QStringLiteral("take off"), true);
            break;
        }
        delegate->capture().showMainWindow();
        test::drainEvents(10);
        EXPECT_EQ(windows().size(), c.windowsAfter);
        EXPECT_EQ(logins, c.logins);
        const QList<CaptureWindowController*> open = sidebars();
        ASSERT_EQ(open.size(), c.tab ? 1 : 0);
        if (c.tab) {
            EXPECT_EQ(open.front()->sidebarState().tab(), *c.tab);
            EXPECT_EQ(open.front() == there, c.sameWindow);
        }
        if (c.before == Before::pinnedBubble) {
            EXPECT_EQ(there->mode(), Mode::bubble) << "the pinned bubble stays";
        }
        stop();
    }
}

// A window taking the sidebar closes the other unpinned sidebar as a hand-over: the feed stays. When the last sidebar
// closes by itself the feed empties and says how many entries went.
TEST_F(SidebarShellDesktopTest, TheFeedStaysThroughAHandOverAndEmptiesWithTheLastSidebar)
{
    start(true);
    delegate->capture().showMainWindow();
    QPointer<CaptureWindowController> first = windows().front();
    ASSERT_EQ(first->mode(), Mode::sidebar);
    AskFeed& feed = delegate->services().askFeed();
    feed.add(AskEntry::create({.text = QStringLiteral("one")}));
    feed.add(AskEntry::create({.text = QStringLiteral("two")}));

    // The bubble about to take the sidebar (its maximize) first closes the other sidebar, the only one open.
    CaptureWindowController* second = bubble(QStringLiteral("take off"));
    delegate->capture().closeOtherSidebars(*second);
    test::drainEvents(10);
    EXPECT_TRUE(!first || first->isClosed());
    EXPECT_EQ(feed.count(), 2) << "a hand-over keeps the feed";
    second->expand(MainTab::ask);
    // A pinned sidebar is never closed for another.
    CaptureWindowController* pinned = bubble(QStringLiteral("kept"), true);
    pinned->expand(MainTab::ask);
    delegate->capture().closeOtherSidebars(*second);
    test::drainEvents(10);
    EXPECT_EQ(sidebars(), (QList<CaptureWindowController*>{second, pinned}));

    second->close();
    test::drainEvents(10);
    EXPECT_EQ(feed.count(), 2) << "another sidebar still shows the feed";
    pinned->close();
    test::drainEvents(10);
    EXPECT_EQ(feed.count(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("INFO ask.cleared closed 2"))) << log().toStdString();
    stop();
}

// A bubble continued in the open sidebar hands over its text with its context when the context holds the text, else
// the text itself as the context, and closes; without an open unpinned sidebar it becomes the sidebar itself.
TEST_F(SidebarShellDesktopTest, ABubbleContinuesInTheOpenSidebar)
{
    struct Case {
        const char* name;
        bool sidebarOpen;
        std::optional<QString> context;
        QString handedContext;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a context that holds the text", true, QStringLiteral("the plane will take  off soon"),
              QStringLiteral("the plane will take off soon")},
             {"a context without the text", true, QStringLiteral("landing gear"), QStringLiteral("take off")},
             {"no context", true, std::nullopt, QStringLiteral("take off")},
             {"no sidebar open", false, std::nullopt, QString()},
         }) {
        SCOPED_TRACE(c.name);
        start(true);
        CaptureWindowController* sidebar = nullptr;
        if (c.sidebarOpen) {
            delegate->capture().showMainWindow();
            sidebar = windows().front();
        }
        CaptureWindowController* window = bubble(QStringLiteral("take off"), false, false, c.context);
        delegate->capture().openInSidebar(*window);
        test::drainEvents(10);
        if (sidebar) {
            EXPECT_EQ(windows(), QList<CaptureWindowController*>{sidebar});
            EXPECT_EQ(sidebar->model().text(), QStringLiteral("take off"));
            EXPECT_EQ(sidebar->model().context(), c.handedContext);
        } else {
            EXPECT_EQ(windows(), QList<CaptureWindowController*>{window});
            EXPECT_EQ(window->mode(), Mode::sidebar);
            EXPECT_EQ(window->sidebarState().tab(), MainTab::explain);
        }
        stop();
    }
}

// The auto pop-up's analyse action: the text goes to the open unpinned sidebar, else to a new sidebar; signed out only
// the sign-in window opens.
TEST_F(SidebarShellDesktopTest, AnAnalysedTextGoesToTheOpenSidebarElseANewOne)
{
    struct Case {
        const char* name;
        bool signedIn;
        bool sidebarOpen;
        int windowsAfter;
        int logins;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"signed out", false, false, 0, 1},
             {"a sidebar open", true, true, 1, 0},
             {"no sidebar open", true, false, 1, 0},
         }) {
        SCOPED_TRACE(c.name);
        start(c.signedIn);
        CaptureWindowController* open = nullptr;
        if (c.sidebarOpen) {
            delegate->capture().showMainWindow();
            open = windows().front();
        }
        delegate->capture().analyzeInSidebar(QStringLiteral("I has a apple"), QStringLiteral("Editor"));
        test::drainEvents(10);
        EXPECT_EQ(windows().size(), c.windowsAfter);
        EXPECT_EQ(logins, c.logins);
        if (c.signedIn) {
            const QList<CaptureWindowController*> shown = sidebars();
            ASSERT_EQ(shown.size(), 1);
            if (open) {
                EXPECT_EQ(shown.front(), open);
            }
            EXPECT_EQ(shown.front()->model().text(), QStringLiteral("I has a apple"));
            EXPECT_EQ(shown.front()->model().header()->source().app, QStringLiteral("Editor"));
        }
        stop();
    }
}

} // namespace
} // namespace vantrop
