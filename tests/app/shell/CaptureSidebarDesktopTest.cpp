// The sidebar with the real `vantrop` in the desktop session: the tray's "open" docks it at the right edge of the
// monitor under the pointer, above other windows; a question typed with XTest is routed and answered and its card read
// back through AT-SPI; Ctrl+2 and Ctrl+1 switch the tabs; a clear is undone; a bubble's expand moves its result into
// the feed without asking again.
#include "CaptureSession.h"

#include "support/e2e/StatusNotifierHost.h"
#include "support/e2e/TrayMenu.h"

#include <QProcess>

using namespace vantrop;
using namespace vantrop::test;
using namespace std::chrono_literals;

namespace {

const QString question = QStringLiteral("What does break a leg mean?");
const QString answer = QStringLiteral("An answer to: What does break a leg mean?");
constexpr int sidebarWidth = 440;

// What xprop prints of a property of a window (0: the root window).
QByteArray property(quint32 window, const QString& name)
{
    QProcess xprop;
    QStringList arguments =
        window ? QStringList{QStringLiteral("-id"), QString::number(window)} : QStringList{QStringLiteral("-root")};
    arguments << name;
    xprop.start(QStringLiteral("xprop"), arguments);
    if (!xprop.waitForFinished(5000))
        return {};
    return xprop.readAllStandardOutput();
}

// The window manager's client windows from bottom to top.
QList<quint32> stackingOrder()
{
    QList<quint32> ids;
    const QByteArray text = property(0, QStringLiteral("_NET_CLIENT_LIST_STACKING"));
    for (const QByteArray& part : text.mid(text.indexOf('#') + 1).split(','))
        ids.append(part.trimmed().toUInt(nullptr, 16));
    return ids;
}

class CaptureSidebarDesktopTest : public CaptureSessionTest {
protected:
    // Signed in with the sidebar kept above other windows.
    void signInOnTop()
    {
        JSONObject more;
        more.setValue(JSONValue(true), QStringLiteral("sidebarOnTop"));
        signIn(QStringLiteral("zh"), more);
    }

    // vantrop's window that is as wide as the sidebar.
    std::optional<X11Desktop::Window> waitForSidebar(std::chrono::milliseconds limit = 15s)
    {
        std::optional<X11Desktop::Window> found;
        spinUntil(
            [&] {
                for (const X11Desktop::Window& window : appWindows())
                    if (window.geometry.width() == sidebarWidth) {
                        found = window;
                        return true;
                    }
                return false;
            },
            limit);
        return found;
    }

    // Chooses the tray menu's "open" as the user does, the pointer resting at `pointer` while the command runs.
    void chooseOpenFromTray(QPoint pointer)
    {
        const QString open = L::text(QStringLiteral("tray.open"));
        switch (sessionTray()) {
        case TrayKind::xembed: {
            ASSERT_TRUE(desktop.waitForTrayIcon(app->pid(), 15s));
            const std::optional<AccessibleObject> menu = openTrayMenu(desktop, events, app->pid());
            ASSERT_TRUE(menu);
            const std::optional<AccessibleObject> item =
                menu->find({QStringLiteral("menu item"), open, AccessibleObject::Query::Name::contains});
            ASSERT_TRUE(item) << menu->dump().toStdString();
            ASSERT_TRUE(item->enabled()) << menu->dump().toStdString();
            // The pointer leaves the menu for the other monitor; the keyboard picks the first entry (Up wraps to the
            // last one whatever was highlighted, Down wraps back to the first).
            desktop.moveTo(pointer);
            spinFor(200ms);
            keys.tap(DesktopKeys::up);
            keys.tap(DesktopKeys::down);
            keys.tap(DesktopKeys::returnKey);
            break;
        }
        case TrayKind::statusNotifier: {
            StatusNotifierHost host;
            const std::optional<StatusNotifierHost::Item> item = host.waitForItem(app->pid(), 15s);
            ASSERT_TRUE(item);
            const StatusNotifierHost::MenuEntry menu = host.menu(*item);
            const StatusNotifierHost::MenuEntry* entry = menu.find(open);
            ASSERT_TRUE(entry && entry->enabled) << menu.texts().join(u'|').toStdString();
            desktop.moveTo(pointer);
            ASSERT_TRUE(host.click(*item, *entry));
            break;
        }
        case TrayKind::none:
            GTEST_SKIP() << "no tray in this session";
        }
    }

    // Types the question into the focused ask input and sends it with Return.
    void ask(const QString& text)
    {
        keys.type(text);
        keys.tap(DesktopKeys::returnKey);
        captured << text;
    }

    void pressControl(quint32 keysym)
    {
        keys.press(DesktopKeys::controlL);
        keys.tap(keysym);
        keys.release(DesktopKeys::controlL);
    }

    // Whether an object whose name or text holds the text is showing now.
    bool isShowing(const QString& text) { return showing(text, 300ms).has_value(); }

    // The line number of the first request to the path in the stand-in's log, -1 without one.
    int firstRequestLine(const QString& path)
    {
        const QList<JSONValue> lines = standIn.logLines();
        for (int i = 0; i < lines.size(); ++i) {
            const OptionalRef<JSONValue> logged = lines[i].member(QLatin1StringView("path"));
            if (logged && logged->stringValue() && logged->stringValue()->endsWith(path))
                return i;
        }
        return -1;
    }

    AccessibleEvents events;
};

TEST_F(CaptureSidebarDesktopTest, TrayOpenDocksTheSidebarAtTheRightOfThePointersMonitorAboveOtherWindows)
{
    signInOnTop();
    launch(); // a login item: no window at start, the tray opens the first one
    ASSERT_TRUE(appWindows().empty()) << windowList();

    ASSERT_NO_FATAL_FAILURE(chooseOpenFromTray(secondMonitor.center()));
    if (IsSkipped())
        return; // no tray in this session
    const std::optional<X11Desktop::Window> sidebar = waitForSidebar();
    ASSERT_TRUE(sidebar) << windowList() << appLog().toStdString();
    // Docked to the right edge of the second monitor (the tray's panel is on the first), as high as the monitor.
    EXPECT_TRUE(secondMonitor.contains(sidebar->geometry.center())) << windowList();
    EXPECT_NEAR(sidebar->geometry.right(), secondMonitor.right(), 12) << windowList();
    EXPECT_GE(sidebar->geometry.height(), secondMonitor.height() - 60) << windowList();
    // Above other windows and on every desktop.
    const QByteArray state = property(sidebar->id, QStringLiteral("_NET_WM_STATE"));
    EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << state.constData();
    EXPECT_TRUE(state.contains("_NET_WM_STATE_STICKY") ||
                property(sidebar->id, QStringLiteral("_NET_WM_DESKTOP")).contains("4294967295"))
        << state.constData();
    // A window of another application opened over it afterwards stays under it.
    DesktopHelper helper;
    helper.show(QPoint(secondMonitor.right() - 300, 300));
    ASSERT_TRUE(spinUntil([&] { return stackingOrder().contains(helper.windowId()); }, 5s));
    spinFor(300ms);
    const QList<quint32> stack = stackingOrder();
    EXPECT_LT(stack.indexOf(helper.windowId()), stack.indexOf(sidebar->id)) << windowList();

    // Opening again brings the same sidebar forward: still one.
    ASSERT_NO_FATAL_FAILURE(chooseOpenFromTray(firstMonitor.center()));
    if (IsSkipped())
        return; // no tray in this session
    spinFor(1s);
    int sidebars = 0;
    for (const X11Desktop::Window& window : appWindows())
        sidebars += window.geometry.width() == sidebarWidth ? 1 : 0;
    EXPECT_EQ(sidebars, 1) << windowList();
}

TEST_F(CaptureSidebarDesktopTest, ATypedQuestionIsRoutedThenAnsweredAndTheTabsSwitchWithControlDigits)
{
    signIn();
    desktop.moveTo(firstMonitor.center());
    launch(QStringList{}); // signed in: the sidebar opens at start, its input focused
    const std::optional<X11Desktop::Window> sidebar = waitForSidebar();
    ASSERT_TRUE(sidebar) << windowList() << appLog().toStdString();
    EXPECT_TRUE(firstMonitor.contains(sidebar->geometry.center())) << windowList();
    ASSERT_TRUE(spinUntil([&] { return desktop.focusedWindow() && desktop.focusedWindow()->id == sidebar->id; }, 5s))
        << windowList();
    spinFor(300ms);

    ask(question);
    ASSERT_TRUE(standIn.waitForRequest(QStringLiteral("/ai/route"), {}, 10s))
        << standIn.logText().toStdString() << dump() << appLog().toStdString();
    ASSERT_TRUE(standIn.waitForRequest(QStringLiteral("/ai/ask"), {}, 10s)) << standIn.logText().toStdString();
    EXPECT_EQ(bodyText(requests(QStringLiteral("/ai/route")).front(), "text"), question);
    EXPECT_LT(firstRequestLine(QStringLiteral("/ai/route")), firstRequestLine(QStringLiteral("/ai/ask")));
    EXPECT_TRUE(showing(answer, 10s)) << dump();

    // Ctrl+2: the explanation tab, with nothing to explain for a window without a capture; Ctrl+1: back to the feed.
    pressControl('2');
    EXPECT_TRUE(showing(L::text(QStringLiteral("side.empty")), 5s)) << dump();
    EXPECT_TRUE(spinUntil([&] { return !isShowing(answer); }, 5s)) << dump();
    pressControl('1');
    EXPECT_TRUE(showing(answer, 5s)) << dump();
    EXPECT_FALSE(isShowing(L::text(QStringLiteral("side.empty")))) << dump();
}

TEST_F(CaptureSidebarDesktopTest, AClearedFeedComesBackWithItsUndo)
{
    signIn();
    desktop.moveTo(firstMonitor.center());
    launch(QStringList{});
    const std::optional<X11Desktop::Window> sidebar = waitForSidebar();
    ASSERT_TRUE(sidebar) << windowList() << appLog().toStdString();
    ASSERT_TRUE(spinUntil([&] { return desktop.focusedWindow() && desktop.focusedWindow()->id == sidebar->id; }, 5s));
    spinFor(300ms);
    ask(question);
    ASSERT_TRUE(showing(answer, 15s)) << dump() << standIn.logText().toStdString();

    spinFor(1s); // the answer's second part
    const qsizetype asked = requests(QStringLiteral("/ai/ask")).size();
    const std::optional<AccessibleObject> clear = showing(L::text(QStringLiteral("ask.clear.tip")), 5s);
    ASSERT_TRUE(clear) << dump();
    ASSERT_TRUE(clear->doDefaultAction());
    EXPECT_TRUE(spinUntil([&] { return !isShowing(answer); }, 5s)) << dump();
    EXPECT_TRUE(spinUntil([&] { return appLog().contains("INFO ask.cleared button 1"); }, 3s))
        << appLog().toStdString();
    const std::optional<AccessibleObject> undo = showing(L::text(QStringLiteral("ask.clear.undo")), 3s);
    ASSERT_TRUE(undo) << dump();
    ASSERT_TRUE(undo->doDefaultAction());
    EXPECT_TRUE(showing(answer, 3s)) << dump();
    // The entry came back as it was: nothing was asked again.
    EXPECT_EQ(requests(QStringLiteral("/ai/ask")).size(), asked) << standIn.logText().toStdString();
}

TEST_F(CaptureSidebarDesktopTest, ABubblesExpandMovesItsResultIntoTheFeedWithoutAskingAgain)
{
    signIn();
    launch();
    DesktopHelper helper;
    const QString text = QStringLiteral("good morning");
    ASSERT_NO_FATAL_FAILURE(prepare(helper, text, 0, int(text.size())));
    pressHotkey('1');
    ASSERT_TRUE(standIn.waitForRequest(QStringLiteral("/translate"), {}, 10s)) << appLog().toStdString();
    // The bubble's translation, as the screen reader reads it.
    QString translation;
    ASSERT_TRUE(spinUntil(
        [&] {
            const std::optional<AccessibleObject> tree = AccessibleTree::application(app->pid());
            const std::optional<AccessibleObject> shown =
                tree ? tree->find({QStringLiteral("text"), L::text(QStringLiteral("bubble.translation.aria"))})
                     : std::nullopt;
            translation = shown ? shown->text().trimmed() : QString();
            return translation.startsWith(QStringLiteral("[stand-in]"));
        },
        10s))
        << dump();

    const std::optional<AccessibleObject> expand = showing(L::text(QStringLiteral("bubble.expand")), 5s);
    ASSERT_TRUE(expand) << dump();
    ASSERT_TRUE(expand->doDefaultAction());
    const std::optional<X11Desktop::Window> sidebar = waitForSidebar();
    ASSERT_TRUE(sidebar) << windowList() << appLog().toStdString();
    // The feed shows the bubble's result; the translation was not asked for again and nothing was routed.
    EXPECT_TRUE(showing(translation, 5s)) << dump();
    EXPECT_EQ(requests(QStringLiteral("/translate")).size(), 1u) << standIn.logText().toStdString();
    EXPECT_TRUE(requests(QStringLiteral("/ai/route")).isEmpty()) << standIn.logText().toStdString();
}

} // namespace
