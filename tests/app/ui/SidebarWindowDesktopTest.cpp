// SidebarWindow as a real X11 window under openbox (scripts/with-desktop.sh): what the window manager is told and
// offers, and the keys a user presses reaching the window's closures ahead of a focused text field.
#include "app/ui/SidebarWindow.h"
#include "app/ui/UiModule.h"

#include "support/DesktopKeys.h"
#include "support/Spin.h"

#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace vantrop;
using namespace std::chrono_literals;
using test::DesktopKeys;

namespace {

// Asks xprop, a separate X client, so the answer is what the X server holds for the window and not
// what Qt believes about it. The wait blocks this thread for up to ten seconds. If xprop cannot be
// started the result is empty, and a contains check on it is then false whatever the window's
// state is.
QByteArray property(WId window, const QString& name)
{
    QProcess process;
    process.start(u"xprop"_qs, {u"-id"_qs, QString::number(window), name});
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}

// The window with a text field that has the focus, as the sidebar's input has, and an item that takes Escape
// while `takesEscape` is set on it.
class SidebarWindowDesktopTest : public ::testing::Test {
protected:
    // The engine is prepared before a window is built on it, and the content is on disk before
    // setSource names it. A failed ASSERT here makes gtest skip the test body, so the tests can
    // use the window and its root object without checking them again.
    void SetUp() override
    {
        prepareEngine(engine);
        const QString path = dir.filePath(u"Content.qml"_qs);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\n"
                   "Rectangle {\n"
                   "    property bool takesEscape: false\n"
                   "    color: \"#f6f7f9\"\n"
                   "    TextInput {\n"
                   "        objectName: \"input\"; width: 200; height: 30; focus: true\n"
                   "        Keys.onEscapePressed: (event) => { event.accepted = parent.takesEscape }\n"
                   "    }\n"
                   "}\n");
        // Closing flushes what QFile has buffered, so the engine reads the whole document.
        file.close();
        window = std::make_unique<SidebarWindow>(&engine);
        window->setSource(QUrl::fromLocalFile(path));
        // The root object is expected at once, without running the event loop.
        ASSERT_TRUE(window->rootObject());
        window->setGeometry(QRect(1400, 40, SidebarWindow::initialWidth, 700));
    }

    // Showing and activating are only requests to the window manager, so this waits until Qt
    // reports the window active; keys sent earlier could go to another window. A failed ASSERT in
    // a helper ends only the helper, and the calling test goes on with the failure recorded.
    void showActive()
    {
        window->show();
        window->requestActivate();
        ASSERT_TRUE(test::spinUntil([&] { return window->isActive(); }, 5s));
        // Gives events that follow the activation a little longer to be handled before keys or
        // property queries come.
        test::spinFor(100ms);
    }

    // Members are destroyed in reverse order, so the window goes first, while the engine it was
    // given and the directory of its QML file still exist.
    QQmlEngine engine;
    QTemporaryDir dir;
    std::unique_ptr<SidebarWindow> window;
};

TEST_F(SidebarWindowDesktopTest, StartsAsATitledWindowOfItsOwnSize)
{
    // A second window is needed here, because SetUp has already given the fixture's window another
    // geometry.
    SidebarWindow fresh(&engine);
    EXPECT_EQ(fresh.title(), u"Vantrop"_qs);
    EXPECT_EQ(fresh.size(), QSize(440, 600));
    EXPECT_FALSE(fresh.flags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(fresh.onTop());
}

TEST_F(SidebarWindowDesktopTest, TheWindowManagerOffersOnlyClosing)
{
    showActive();
    // flags 1 (functions given), functions 32 (close only).
    EXPECT_TRUE(property(window->winId(), u"_MOTIF_WM_HINTS"_qs).contains("= 0x1, 0x20,"))
        << property(window->winId(), u"_MOTIF_WM_HINTS"_qs).constData();
    // What openbox then offers (it keeps minimising, which the Motif functions cannot take away from it).
    const QByteArray allowed = property(window->winId(), u"_NET_WM_ALLOWED_ACTIONS"_qs);
    // Prints the whole property with any failure below, as a bare false from contains would not
    // show what openbox answered.
    SCOPED_TRACE(allowed.constData());
    EXPECT_TRUE(allowed.contains("_NET_WM_ACTION_CLOSE"));
    for (const char* refused : {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ"}) {
        EXPECT_FALSE(allowed.contains(refused)) << refused;
    }
    // A change of the stacking rewrites Qt's hints; ours stay.
    window->setOnTop(true);
    // On and off again leaves the window as it was but makes Qt write its hints twice.
    window->setOnTop(false);
    // The expected answer is the same before and after, so there is no change to wait for, only a
    // pause in which a wrong one could arrive.
    test::spinFor(200ms);
    EXPECT_FALSE(property(window->winId(), u"_NET_WM_ALLOWED_ACTIONS"_qs).contains("_NET_WM_ACTION_MOVE"));
}

// The two cases take different routes. Before mapping, a client writes its wanted state on the
// window itself; once the window is mapped, it has to ask the window manager to change it.
TEST_F(SidebarWindowDesktopTest, OnTopIsAboveAndOnEveryDesktopBothBeforeAndAfterMapping)
{
    struct Case {
        const char* name;
        bool mappedFirst;
    };
    for (const Case& c : {Case{"set while hidden", false}, Case{"set while shown", true}}) {
        SCOPED_TRACE(c.name);
        // In the second pass this unmaps the window that the first pass left shown.
        window->hide();
        test::spinFor(100ms);
        // Each pass calls showActive exactly once; mappedFirst only decides on which side of
        // setOnTop it falls.
        if (c.mappedFirst)
            showActive();
        window->setOnTop(true);
        if (!c.mappedFirst)
            showActive();
        // The window manager may report a window on all desktops as sticky or as desktop
        // 4294967295, which is 0xFFFFFFFF, so either counts. It is polled because the change
        // arrives some time after setOnTop returns.
        const auto onTop = [&] {
            const QByteArray state = property(window->winId(), u"_NET_WM_STATE"_qs);
            const QByteArray desktop = property(window->winId(), u"_NET_WM_DESKTOP"_qs);
            return state.contains("_NET_WM_STATE_ABOVE") &&
                   (state.contains("_NET_WM_STATE_STICKY") || desktop.contains("4294967295"));
        };
        EXPECT_TRUE(test::spinUntil(onTop, 3s)) << property(window->winId(), u"_NET_WM_STATE"_qs).constData()
                                                << property(window->winId(), u"_NET_WM_DESKTOP"_qs).constData();

        // Switching off must clear all three signs, or the next case would start from a window
        // that is still on top.
        window->setOnTop(false);
        EXPECT_TRUE(test::spinUntil(
            [&] {
                const QByteArray state = property(window->winId(), u"_NET_WM_STATE"_qs);
                return !state.contains("_NET_WM_STATE_ABOVE") && !state.contains("_NET_WM_STATE_STICKY") &&
                       !property(window->winId(), u"_NET_WM_DESKTOP"_qs).contains("4294967295");
            },
            3s))
            << property(window->winId(), u"_NET_WM_STATE"_qs).constData();
    }
}

TEST_F(SidebarWindowDesktopTest, CtrlWithOneToThreeReachesTheTabKeyAheadOfTheFocusedField)
{
    std::vector<int> numbers;
    window->onTabKey = [&](int number) { numbers.push_back(number); };
    showActive();
    auto* input = window->rootObject()->findChild<QQuickItem*>(u"input"_qs);
    ASSERT_TRUE(input);
    // The test means something only if the field would otherwise get the keys, so its focus is a
    // precondition.
    ASSERT_TRUE(test::spinUntil([&] { return input->hasActiveFocus(); }, 3s));

    // These are X keysyms. The digits need no constant, since the keysym of such a character
    // equals its code and '1' can be passed as it is.
    constexpr quint32 altL = 0xffe9;
    constexpr quint32 superL = 0xffeb;
    constexpr quint32 kp1 = 0xffb1;
    constexpr quint32 kp3 = 0xffb3;
    // The number is the argument onTabKey must receive, or nullopt when it must not be called.
    struct Case {
        const char* name;
        std::vector<quint32> held;
        quint32 key;
        bool numLock;
        std::optional<int> number;
    };
    // Besides the accepted combinations, the table holds near misses: a digit out of range, an
    // extra modifier, the wrong modifier and none at all.
    const std::vector<Case> cases{
        {"Ctrl+1", {DesktopKeys::controlL}, '1', false, 1},
        {"Ctrl+2", {DesktopKeys::controlL}, '2', false, 2},
        {"Ctrl+3", {DesktopKeys::controlL}, '3', false, 3},
        {"Ctrl+keypad 1", {DesktopKeys::controlL}, kp1, true, 1},
        {"Ctrl+keypad 3", {DesktopKeys::controlL}, kp3, true, 3},
        {"Ctrl+4", {DesktopKeys::controlL}, '4', false, std::nullopt},
        {"Ctrl+Alt+1", {DesktopKeys::controlL, altL}, '1', false, std::nullopt},
        {"Ctrl+Shift+2", {DesktopKeys::controlL, DesktopKeys::shiftL}, '2', false, std::nullopt},
        {"Super+3", {superL}, '3', false, std::nullopt},
        {"Ctrl+Super+3", {DesktopKeys::controlL, superL}, '3', false, std::nullopt},
        {"1 alone", {}, '1', false, std::nullopt},
    };
    DesktopKeys keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        numbers.clear();
        // Keypad keys give digits only under Num Lock. The key toggles, so a second tap after the
        // case puts the lock back for the cases that follow.
        if (c.numLock)
            keys.tap(DesktopKeys::numLock);
        for (const quint32 held : c.held)
            keys.press(held);
        keys.tap(c.key);
        // Everything held is released again, last pressed first; a modifier left down would change
        // the next case.
        for (auto it = c.held.rbegin(); it != c.held.rend(); ++it)
            keys.release(*it);
        if (c.numLock)
            keys.tap(DesktopKeys::numLock);
        if (c.number) {
            // An expected call ends the wait as soon as it comes, while an absent one can only be
            // shown by waiting a fixed time. Comparing the whole list also catches a key that is
            // reported twice.
            EXPECT_TRUE(test::spinUntil([&] { return !numbers.empty(); }, 3s));
            EXPECT_EQ(numbers, std::vector<int>{*c.number});
        } else {
            test::spinFor(200ms);
            EXPECT_TRUE(numbers.empty());
        }
    }
    // The field kept the focus throughout: the keys that were taken never moved it.
    EXPECT_TRUE(input->hasActiveFocus());
}

TEST_F(SidebarWindowDesktopTest, EscapeNoItemTakesReachesOnEscape)
{
    int escapes = 0;
    window->onEscape = [&] { ++escapes; };
    showActive();
    DesktopKeys keys;
    // The field's handler sets accepted to false here, so the key is passed on and ends at the
    // window.
    keys.tap(DesktopKeys::escape);
    EXPECT_TRUE(test::spinUntil([&] { return escapes == 1; }, 3s));

    window->rootObject()->setProperty("takesEscape", true);
    // Now the handler accepts the key, and the count has to stay at 1.
    keys.tap(DesktopKeys::escape);
    test::spinFor(200ms);
    EXPECT_EQ(escapes, 1) << "an item that took Escape";

    // Without onEscape the window stays as it is.
    window->rootObject()->setProperty("takesEscape", false);
    window->onEscape = nullptr;
    keys.tap(DesktopKeys::escape);
    test::spinFor(200ms);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SidebarWindowDesktopTest, ClosingRunsOnCloseAndTheWindowShowsAgain)
{
    int closes = 0;
    window->onClose = [&] { ++closes; };
    showActive();
    window->close();
    // The count is checked without running the event loop, so onClose has to run inside close.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window->isVisible());
    showActive();
    // Being active does not yet mean being exposed, so the second check waits for it.
    EXPECT_TRUE(window->isExposed() || test::spinUntil([&] { return window->isExposed(); }, 3s));
}

} // namespace
