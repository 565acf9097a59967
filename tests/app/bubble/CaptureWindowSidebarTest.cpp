// The capture window's sidebar mode with its real panel and sidebar window under openbox (scripts/with-desktop.sh),
// over a fake host: entering and leaving it, docking, the tabs and their hints, the focus retries, the keys and the
// gestures of the sidebar's content and toolbar.
#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/ui/DockPolicy.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/Screens.h"
#include "app/ui/SidebarWindow.h"
#include "core/api/ApiClient.h"
#include "core/foundation/L.h"
#include "support/Spin.h"
#include "support/e2e/X11Desktop.h"
#include "tests/app/bubble/CaptureWindowFixture.h"
#include "tests/app/bubble/FakeCaptureHost.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

// Gives an empty text the Input state and other text the Translated one, so a window opened
// straight from this request already counts its text as translated. A test that needs the
// translation fetched has to change the start state, as bubble() does.
CaptureRequest typed(const QString& text)
{
    CaptureRequest r;
    r.start = text.isEmpty() ? BubbleState::Input : BubbleState::Translated;
    r.text = text;
    r.source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Editor"), std::nullopt};
    return r;
}

// The frame a sidebar docked on `screen` has: the usable area's right edge, its whole height, 440 wide, below the
// session's tray where that panel (kept above, reserving nothing) covers the column.
QRect docked(QScreen* screen)
{
    // A QRectF's right edge is x plus width, so taking 440 from it gives the left edge without a
    // correction: a usable area from 0 to 1920 puts the sidebar at 1480, covering columns 1480 to
    // 1919.
    const QRectF usable = usableFrame(screen);
    QRect frame(qRound(usable.right()) - 440, qRound(usable.top()), 440, qRound(usable.height()));
    test::X11Desktop desktop;
    for (const auto& tray : desktop.windows(test::X11Desktop::Query::ofClass(QStringLiteral("trayer")))) {
        // Only a tray that overlaps the column and begins at or above its top pushes the sidebar
        // down. QRect::bottom() is the last covered row, hence the extra 1: a tray on rows 0 to 23
        // gives a top of 24. setTop() leaves the bottom edge in place, so the frame gets shorter
        // and does not slide off the screen.
        if (tray.geometry.intersects(frame) && tray.geometry.top() <= frame.top()) {
            frame.setTop(tray.geometry.bottom() + 1);
        }
    }
    return frame;
}

// Tests get to a sidebar in steps: bubble() brings a window to a settled translation, expand()
// docks it, and shown() waits for the window system to put it on screen. Geometry and focus are
// read after that wait, because both arrive asynchronously.
class CaptureWindowSidebarTest : public test::CaptureWindowFixture {
protected:
    // A bubble that shows the translation of its text (none for an empty one).
    CaptureWindowController& bubble(const QString& text = QStringLiteral("Hello there"),
                                    std::optional<QRectF> anchor = QRectF(300, 300, 120, 18))
    {
        // Nothing is translated for an empty text, so no reply is queued that would then stay
        // unused in the transport.
        if (text.isEmpty()) {
            return open(typed(text), anchor);
        }
        // The reply has to be in the transport before open(), which starts the translation.
        host.server.transport->enqueue(
            ApiClient::apiPrefix + QStringLiteral("/translate"),
            test::FakeTransport::ok(JSONValue::object({{QStringLiteral("translated"), QStringLiteral("Hallo")},
                                                       {QStringLiteral("termType"), QStringLiteral("phrase")}})));
        // typed() would mark the text as already translated; starting in Translating makes the
        // window fetch the queued reply instead.
        CaptureRequest request = typed(text);
        request.start = BubbleState::Translating;
        CaptureWindowController& window = open(request, anchor);
        // An ASSERT cannot be used in a function that returns a value, so a translation that never
        // arrives is recorded as a failure and the test still goes on with the window.
        EXPECT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
        return window;
    }

    // The notes tab's load finds the notes unreachable.
    void scriptNotes()
    {
        for (const char* path : {"/grammar/points", "/writing/stats"}) {
            host.server.transport->enqueue(ApiClient::apiPrefix + QString::fromLatin1(path),
                                           test::FakeTransport::failure());
        }
    }

    // A null window gives false, so ASSERT_TRUE(shown(...)) ends the test before the pointer is
    // used. Being exposed is the sign waited for, since a window can count as visible before the
    // server has mapped it.
    bool shown(SidebarWindow* window)
    {
        return window && test::spinUntil([&] { return window->isExposed(); }, 5s);
    }
};

TEST_F(CaptureWindowSidebarTest, ExpandDocksAtTheRightEdgeOfTheBubblesMonitor)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Has to stop the test, because the second case takes screens.at(1).
    ASSERT_GE(screens.size(), 2) << "the desktop session has two monitors";
    struct Case {
        const char* name;
        int screen;
    };
    for (const Case& c : {Case{"a bubble on the first monitor", 0}, Case{"a bubble on the second monitor", 1}}) {
        SCOPED_TRACE(c.name);
        const QRectF usable = usableFrame(screens.at(c.screen));
        // Measured from the monitor's own usable area so that the bubble really lies on it: with a
        // left edge at 1920 the anchor starts at 2120.
        const QRectF anchor(usable.left() + 200, usable.top() + 300, 100, 18);
        CaptureWindowController& window = bubble(QString::fromLatin1(c.name), anchor);
        // The bubble is on screen before expanding, so finding the panel invisible below proves
        // that expand() hid it.
        ASSERT_TRUE(test::spinUntil([&] { return window.panel().isExposed(); }, 5s));
        window.expand(MainTab::ask);

        EXPECT_EQ(window.mode(), CaptureWindowController::Mode::sidebar);
        EXPECT_FALSE(window.panel().isVisible());
        EXPECT_EQ(window.sidebar().bubbleAnchor(), std::optional<QRectF>(anchor));
        EXPECT_EQ(window.sidebar().dockScreen(), screens.at(c.screen));
        ASSERT_TRUE(shown(window.sidebarWindow()));
        EXPECT_EQ(window.sidebarWindow()->geometry(), docked(screens.at(c.screen)));
        // In sidebar mode the window's current frame is the sidebar's and no longer that of the
        // hidden panel.
        EXPECT_EQ(window.currentFrame(), QRectF(docked(screens.at(c.screen))));
        EXPECT_EQ(window.sidebarState().tab(), MainTab::ask);
        EXPECT_TRUE(test::spinUntil([&] { return window.sidebarWindow()->isActive(); }, 5s))
            << "the sidebar did not take the focus";
        // Closing hides the sidebar but does not destroy it, so it can still be queried here. The
        // next case starts with a window of its own.
        window.close();
        EXPECT_FALSE(window.sidebarWindow()->isVisible());
    }
}

// A panel kept above every window across the top of the first monitor, reserving nothing: the sidebar docks below
// it, so its title's controls are not covered; one beside the sidebar's column leaves it at the top.
TEST_F(CaptureWindowSidebarTest, TheSidebarsTitleStaysClearOfAPanelKeptAboveThatReservesNothing)
{
    QScreen* screen = QGuiApplication::screens().first();
    const QRect usable = usableFrame(screen).toRect();
    struct Case {
        const char* name;
        QRect cover;
        int top; // the sidebar's top edge in the server's pixels
    };
    // Covers 40 rows, the last being top + 39, so bottom() + 1 is top + 40, the first row left for
    // the sidebar.
    const QRect across(usable.left(), usable.top(), usable.width(), 40);
    // Ends 600 pixels short of the right edge while the sidebar takes 440, which leaves a gap of
    // 160 between them.
    const QRect beside(usable.left(), usable.top(), usable.width() - 600, 40);
    // The expected tops are worked out before the test's panel exists. docked() looks for the
    // session's tray only and would not see this panel, so the first case states its top directly,
    // and the second takes the place the sidebar has without the panel.
    for (const Case& c : {Case{"across the top edge", across, across.bottom() + 1},
                          Case{"beside the sidebar's column", beside, docked(screen).top()}}) {
        SCOPED_TRACE(c.name);
        QWindow panel;
        // Without a frame the window manager adds no decorations, so the window's geometry can
        // match the cover exactly.
        panel.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        panel.setGeometry(c.cover);
        panel.show();
        test::X11Desktop desktop;
        // The server itself must report the panel mapped and in place before the sidebar docks, or
        // the docking could run while there is nothing to avoid.
        ASSERT_TRUE(test::spinUntil(
            [&] {
                const auto shownPanel = desktop.window(quint32(panel.winId()));
                return shownPanel && shownPanel->viewable && shownPanel->geometry == c.cover;
            },
            5s));

        CaptureWindowController& window =
            bubble(QStringLiteral("Hello there"), QRectF(usable.left() + 200, 300, 100, 18));
        window.expand(MainTab::ask);
        ASSERT_TRUE(shown(window.sidebarWindow()));
        // Asks the X server anew on each call, so the checks see where the window really is and
        // not the geometry Qt last requested. The result is empty while the server does not know
        // the window.
        const auto sidebar = [&] { return desktop.window(quint32(window.sidebarWindow()->winId())); };
        EXPECT_TRUE(test::spinUntil([&] { return sidebar() && sidebar()->geometry.top() == c.top; }, 3s))
            << "the sidebar's top is at " << (sidebar() ? sidebar()->geometry.top() : -1);
        // The EXPECT above does not end the test, so the result is checked again before it is
        // dereferenced.
        ASSERT_TRUE(sidebar());
        EXPECT_FALSE(sidebar()->geometry.intersects(c.cover)) << "the panel covers the sidebar's title";
        // Only the top edge gives way to the panel; the right and bottom edges stay on the usable
        // area's.
        EXPECT_EQ(sidebar()->geometry.right(), usable.right());
        EXPECT_EQ(sidebar()->geometry.bottom(), usable.bottom());
        window.close();
    }
}

TEST_F(CaptureWindowSidebarTest, OpenSidebarShowsTheExplanationForATextElseTheRememberedTab)
{
    struct Case {
        const char* name;
        const char* text;
        const char* stored;
        MainTab tab;
    };
    // The first row stores "ask" to show that a text outweighs the remembered tab. The others have
    // no text and use the stored name, whatever its case; "translate" names no current tab and
    // falls back to ask.
    for (const Case& c : std::initializer_list<Case>{
             {"a text", "Bonjour", "ask", MainTab::explain},
             {"no text, explain remembered", "", "explain", MainTab::explain},
             {"no text, Explain in capitals", "", "EXPLAIN", MainTab::explain},
             // The learning mode offers the notes tab.
             {"no text, notes remembered", "", "Notes", MainTab::notes},
             {"no text, the old default", "", "translate", MainTab::ask},
         }) {
        SCOPED_TRACE(c.name);
        host.settingsStore.update([&](AppSettings& s) { s.mainTab = QString::fromLatin1(c.stored); });
        host.remembered.clear();
        // Only this row loads the notes; elsewhere the scripted failures would be left over.
        if (c.tab == MainTab::notes) {
            scriptNotes();
        }
        // Built directly and not through the fixture's open(), so that openSidebar() is the first
        // thing asked of the window and no bubble comes before it.
        windows.push_back(std::make_unique<CaptureWindowController>(typed(QString::fromUtf8(c.text)), host,
                                                                    CaptureWindowSetup::standard()));
        CaptureWindowController& window = *windows.back();
        const QPointF point = usableFrame(QGuiApplication::screens().last()).center();
        window.openSidebar(point);
        EXPECT_EQ(window.sidebarState().tab(), c.tab);
        EXPECT_EQ(host.remembered, std::vector<MainTab>{c.tab});
        EXPECT_EQ(window.sidebar().dockScreen(), screenContaining(point));
        // There is no bubble to go back to, so the point becomes an anchor of no width and 18
        // high, with the point as its top left corner: (2880, 540) gives rows from 540 to 558.
        EXPECT_EQ(window.sidebar().bubbleAnchor(), std::optional<QRectF>(QRectF(point, QSizeF(0, 18))));
        window.close();
    }
}

TEST_F(CaptureWindowSidebarTest, SelectingATabPreparesIt)
{
    host.hints = MainHints{QStringLiteral("Shift+Ctrl+1"), std::nullopt};
    struct Case {
        const char* name;
        const char* text;
        MainTab tab;
        bool signedIn;
        std::optional<SidebarPanelState> panel; // none: the tab does not touch it
    };
    // The explanation page is missing in this setup, so the row with a text ends in the failed
    // state, while the row without one stays empty and reports no failure.
    for (const Case& c : std::initializer_list<Case>{
             {"ask, signed in", "Hi", MainTab::ask, true, std::nullopt},
             {"ask, signed out", "Hi", MainTab::ask, false, std::nullopt},
             {"explain with a text: the page is missing", "Hi", MainTab::explain, true,
              SidebarPanelState::failed(L::text(QStringLiteral("panel.missing")))},
             {"explain without a text", "", MainTab::explain, true, SidebarPanelState::empty()},
         }) {
        SCOPED_TRACE(c.name);
        // The session is set before expand(), because preparing the ask tab is what reads whether
        // the user is signed in.
        if (c.signedIn) {
            host.server.sessions->save(Session{QStringLiteral("access-1"), QStringLiteral("refresh-1"), SessionUser{}});
        } else {
            host.server.sessions->clear();
        }
        // The text opens as already translated, so these cases need no scripted reply.
        CaptureWindowController& window = open(typed(QString::fromLatin1(c.text)));
        window.expand(c.tab);
        EXPECT_EQ(window.sidebarState().tab(), c.tab);
        if (c.tab == MainTab::ask) {
            EXPECT_EQ(window.sidebarState().hints(), host.hints);
            EXPECT_EQ(window.sidebarState().signedOut(), !c.signedIn);
        }
        if (c.panel) {
            EXPECT_EQ(window.sidebarState().explainPage()->panel(), *c.panel);
        }
        window.close();
    }
}

TEST_F(CaptureWindowSidebarTest, TheUserChoosesOnlyAnotherOfferedTabOfAnOpenSidebar)
{
    CaptureWindowController& window = bubble();
    // The window is still a bubble here, so the choice must be ignored and nothing remembered.
    window.sidebar().userSelectedTab(MainTab::explain);
    EXPECT_TRUE(host.remembered.empty()) << "a bubble has no tabs to choose";

    window.expand(MainTab::ask);
    // Drops whatever expanding recorded, so that only the user's own choices are counted.
    host.remembered.clear();
    scriptNotes();
    struct Case {
        const char* name;
        int key;
        std::vector<MainTab> remembered;
        MainTab shown;
    };
    // The rows share one window and depend on their order: the second expects no change only
    // because the first left explain showing.
    for (const Case& c : std::initializer_list<Case>{
             {"Ctrl+2: explain", 2, {MainTab::explain}, MainTab::explain},
             {"Ctrl+2 again: already shown", 2, {}, MainTab::explain},
             {"Ctrl+3: the notes of the learning mode", 3, {MainTab::notes}, MainTab::notes},
             {"Ctrl+1: ask", 1, {MainTab::ask}, MainTab::ask},
         }) {
        SCOPED_TRACE(c.name);
        host.remembered.clear();
        // Calls the window's key handler directly with the digit, so the test does not depend on
        // keyboard focus.
        window.sidebarWindow()->onTabKey(c.key);
        EXPECT_EQ(host.remembered, c.remembered);
        EXPECT_EQ(window.sidebarState().tab(), c.shown);
    }

    window.sidebar().collapse();
    host.remembered.clear();
    window.sidebar().userSelectedTab(MainTab::explain);
    EXPECT_TRUE(host.remembered.empty()) << "a collapsed sidebar";
    window.close();
    window.sidebar().userSelectedTab(MainTab::explain);
    EXPECT_TRUE(host.remembered.empty()) << "a closed window";
}

TEST_F(CaptureWindowSidebarTest, OnTopFollowsTheSettingAndTheDockPolicyTracksOnlyANormalSidebar)
{
    for (const bool onTop : {true, false}) {
        SCOPED_TRACE(onTop ? "on top" : "normal");
        // Set before the window is made, and each value gets a new window.
        host.settingsStore.update([&](AppSettings& s) { s.sidebarOnTop = onTop; });
        CaptureWindowController& window = bubble();
        window.expand(MainTab::ask);
        ASSERT_TRUE(shown(window.sidebarWindow()));
        EXPECT_EQ(window.sidebarWindow()->onTop(), onTop);
        // Tracking is the opposite of staying on top: a sidebar above all windows is left out of
        // the dock policy.
        EXPECT_EQ(DockPolicy::shared().isTracked(window.sidebarWindow()), !onTop);
        window.sidebar().collapse();
        // The normal sidebar is the telling case: it was tracked a moment ago, and collapsing must
        // end that. The one on top was never tracked.
        EXPECT_FALSE(DockPolicy::shared().isTracked(window.sidebarWindow()));
        window.close();
    }
}

TEST_F(CaptureWindowSidebarTest, CollapseReturnsToTheBubblesPlaceAndSettlesForASecond)
{
    const QRectF anchor(500, 400, 120, 18);
    CaptureWindowController& window = bubble(QStringLiteral("Collapse me"), anchor);
    ASSERT_TRUE(test::spinUntil([&] { return window.panel().isExposed(); }, 5s));
    test::spinFor(200ms); // the translation laid out
    // Taken once the layout has come to rest, since the collapsed bubble is compared with exactly
    // this frame.
    const QRect bubbleFrame = window.panel().geometry();
    window.expand(MainTab::ask);
    ASSERT_TRUE(shown(window.sidebarWindow()));
    ASSERT_TRUE(window.sidebarWindow()->onEscape);
    window.sidebarWindow()->onEscape(); // Escape in the sidebar

    EXPECT_EQ(window.mode(), CaptureWindowController::Mode::bubble);
    EXPECT_FALSE(window.sidebarWindow()->isVisible());
    EXPECT_TRUE(window.panel().isVisible());
    EXPECT_EQ(window.bubble().anchor(), std::optional<QRectF>(anchor));
    // The window manager applies the geometry later, so the frame is waited for.
    EXPECT_TRUE(test::spinUntil([&] { return window.panel().geometry() == bubbleFrame; }, 3s));
    // An exact comparison works because the fixture's clock moves only when the test advances it.
    EXPECT_EQ(window.bubble().settlingUntil(), clock.now() + 1s);
    // The one request is the translation made by bubble(); a second would mean that collapsing had
    // translated the text again.
    EXPECT_EQ(host.server.transport->requests().size(), 1u) << "the shown translation stays";

    ASSERT_TRUE(clicks && clicks->started()) << "outside clicks are watched again";
    // Far from the bubble, which is anchored at (500, 400), so the settling period alone can keep
    // the window open.
    clicks->press(QPoint(5, 5));
    EXPECT_FALSE(window.isClosed()) << "a click within the settling second";
    // The end of the period is exclusive: a click at exactly one second already closes the window.
    clock.advance(1s);
    clicks->press(QPoint(5, 5));
    EXPECT_TRUE(window.isClosed());
}

TEST_F(CaptureWindowSidebarTest, AFreeBubbleComesBackWhereItStood)
{
    CaptureWindowController& window = bubble(QStringLiteral("Free"), std::nullopt);
    ASSERT_TRUE(test::spinUntil([&] { return window.panel().isExposed(); }, 5s));
    window.setAnchor(std::nullopt); // the user moved it
    // Read before expand() hides the panel. Without an anchor, this frame is what the sidebar
    // remembers in its place.
    const QRectF frame(window.panel().geometry());
    window.expand(MainTab::ask);
    EXPECT_EQ(window.sidebar().bubbleAnchor(), std::optional<QRectF>(frame));
    window.sidebar().collapse();
    // The bubble comes back with its old frame as its anchor, although it had none before
    // expanding.
    EXPECT_EQ(window.bubble().anchor(), std::optional<QRectF>(frame));
    window.close();
}

TEST_F(CaptureWindowSidebarTest, TheCloseButtonClosesTheWholeWindowOnce)
{
    CaptureWindowController& window = bubble();
    window.expand(MainTab::ask);
    ASSERT_TRUE(shown(window.sidebarWindow()));
    // Closes the Qt window as its close button would, and the whole capture window must follow.
    // The single entry in host.closed shows that the host is told once, although the close began
    // in the sidebar.
    window.sidebarWindow()->close();
    EXPECT_TRUE(window.isClosed());
    EXPECT_EQ(host.closed, std::vector<CaptureWindowController*>{&window});
    EXPECT_FALSE(DockPolicy::shared().isTracked(window.sidebarWindow()));
}

TEST_F(CaptureWindowSidebarTest, TheSidebarIsFittedToItsScreenAgainHalfASecondAfterShowing)
{
    CaptureWindowController& window = bubble();
    window.expand(MainTab::ask);
    ASSERT_TRUE(shown(window.sidebarWindow()));
    QScreen* screen = window.sidebar().dockScreen();
    window.sidebarWindow()->setGeometry(QRect(10, 10, 300, 300)); // the window manager had other ideas
    // The narrower width is the sign that the move took effect; the exact position is up to the
    // window manager.
    ASSERT_TRUE(test::spinUntil([&] { return window.sidebarWindow()->geometry().width() < 440; }, 3s));
    // Stops one millisecond short of the delay, then lets real events run for 100 ms so that a
    // refit made too early would show up. The last millisecond makes 500 and triggers it.
    advance(499ms);
    test::spinFor(100ms);
    EXPECT_LT(window.sidebarWindow()->geometry().width(), 440);
    advance(1ms);
    EXPECT_TRUE(test::spinUntil([&] { return window.sidebarWindow()->geometry() == docked(screen); }, 3s));
    window.close();
}

// The sidebar goes back to its edge whenever the screens change (a monitor's resolution or usable area, not only a
// monitor added or removed) and when the application is activated again.
TEST_F(CaptureWindowSidebarTest, TheSidebarIsDockedAgainWhenAScreenChangesOrTheApplicationIsActivated)
{
    struct Case {
        const char* name;
        std::function<void(QScreen*)> change;
    };
    // The signals are emitted by hand with the current values. Nothing about the screen really
    // changes, so the sidebar can only be reacting to the signal itself.
    for (const Case& c : std::initializer_list<Case>{
             {"a new resolution", [](QScreen* s) { Q_EMIT s->geometryChanged(s->geometry()); }},
             {"a new usable area", [](QScreen* s) { Q_EMIT s->availableGeometryChanged(s->availableGeometry()); }},
             {"activated again", [](QScreen*) { Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive); }},
         }) {
        SCOPED_TRACE(c.name);
        CaptureWindowController& window = bubble();
        window.expand(MainTab::ask);
        ASSERT_TRUE(shown(window.sidebarWindow()));
        // Uses up the refit that follows showing. Left pending, it could move the sidebar back and
        // hide a signal that does nothing.
        advance(500ms);
        QScreen* screen = window.sidebar().dockScreen();
        ASSERT_TRUE(test::spinUntil([&] { return window.sidebarWindow()->geometry() == docked(screen); }, 3s));
        window.sidebarWindow()->setGeometry(QRect(10, 10, 300, 300)); // moved off its edge
        ASSERT_TRUE(test::spinUntil([&] { return window.sidebarWindow()->geometry().width() < 440; }, 3s));
        c.change(screen);
        EXPECT_TRUE(test::spinUntil([&] { return window.sidebarWindow()->geometry() == docked(screen); }, 3s))
            << "at " << window.sidebarWindow()->geometry().x() << "," << window.sidebarWindow()->geometry().y();
        window.close();
        // Lets events left by the closed window run before the next case opens its own.
        test::drainEvents();
    }
}

TEST_F(CaptureWindowSidebarTest, TheAskInputIsFocusedOnceItIsThereWithinTwelveTries)
{
    struct Case {
        const char* name;
        int readyAfter; // tries before the input is there
        bool focused;
    };
    // The first try and twelve more, 40 ms apart: an input there after the eleventh is found by the twelfth.
    for (const Case& c : {Case{"at once", 0, true}, Case{"after five tries", 5, true},
                          Case{"after the eleventh try", 11, true}, Case{"too late", 12, false}}) {
        SCOPED_TRACE(c.name);
        CaptureWindowController& window = bubble();
        // Starts on another tab, because choosing the tab already shown is ignored and would start
        // no tries.
        window.expand(MainTab::explain);
        ASSERT_TRUE(shown(window.sidebarWindow()));
        // Stands in for the ask input. The content item is its parent and owns it, so the test
        // does not delete it.
        QQuickItem* input = new QQuickItem(window.sidebarWindow()->contentItem());
        input->setFlag(QQuickItem::ItemIsFocusScope, false);
        input->setActiveFocusOnTab(true);
        // Takes away an input the page may have registered, which the first try would otherwise
        // find.
        window.sidebarState().setInputView(nullptr);
        window.sidebar().userSelectedTab(MainTab::ask); // focuses with 12 tries
        // Each step spends one try. For 11 the clock reaches 440 ms, the input appears, and the
        // step below makes the twelfth try at 480 ms. For 12 that last try is already spent at 480
        // ms, so the step to 520 ms finds nothing left to focus it.
        for (int i = 0; i < c.readyAfter; ++i) {
            advance(40ms);
        }
        // Even in the "at once" case the input comes after the immediate try, so the first delayed
        // one focuses it.
        window.sidebarState().setInputView(input);
        advance(40ms);
        EXPECT_EQ(input->hasActiveFocus(), c.focused);
        window.close();
    }
}

TEST_F(CaptureWindowSidebarTest, TheContentsGesturesReachTheWindowAndTheHost)
{
    CaptureWindowController& window = bubble();
    window.expand(MainTab::ask);
    ASSERT_TRUE(shown(window.sidebarWindow()));
    // The content's callbacks are called directly, which tests their wiring to the window and the
    // host without pointer input. The steps below build on each other within one window.
    const MainActions actions = window.sidebar().mainActions();

    // A screenshot asked for here comes back into this window.
    ASSERT_TRUE(actions.screenshot);
    actions.screenshot();
    ASSERT_EQ(host.screenshots.size(), 1u);
    EXPECT_EQ(host.screenshots.front(), (std::pair<int, CaptureWindowController*>{150, &window}));

    actions.pasted(QString(), QStringLiteral("pasted question"));
    EXPECT_EQ(window.sidebarState().inputSource().pasted, std::optional<QString>(QStringLiteral("pasted question")));

    actions.login();
    EXPECT_EQ(host.loginWindows.size(), 1u);
    EXPECT_TRUE(window.awaitingLogin());

    // Has to come before the paste below, whose effect depends on the tab being shown.
    actions.selectTab(MainTab::explain);
    EXPECT_EQ(window.sidebarState().tab(), MainTab::explain);

    // The clipboard's text on the explanation tab becomes the capture shown there.
    host.clipboardRequest = typed(QStringLiteral("From the clipboard"));
    // Replaces the bubble's original text in the model and prepares the explanation again, which
    // fails here because the page is missing.
    actions.paste();
    EXPECT_EQ(window.model().text(), QStringLiteral("From the clipboard"));
    EXPECT_EQ(window.sidebarState().explainPage()->panel(),
              SidebarPanelState::failed(L::text(QStringLiteral("panel.missing"))));

    actions.escape();
    EXPECT_EQ(window.mode(), CaptureWindowController::Mode::bubble);
    window.close();
}

TEST_F(CaptureWindowSidebarTest, TheToolbarsButtonsAndTooltips)
{
    CaptureWindowController& window = bubble();
    window.expand(MainTab::ask);
    const SidebarActions actions = window.sidebar().sidebarActions();
    EXPECT_FALSE(actions.settingsUnavailable);
    actions.settings();
    EXPECT_EQ(host.settingsShown, 1);
    // Pins the window before the toolbar exists, so the toolbar has to read its first state from
    // the model.
    actions.togglePin();
    EXPECT_TRUE(window.model().isPinned());

    // Works on the window's own model and sidebar state, so changes made through either show in
    // its tips without the toolbar being rebuilt.
    SidebarToolbar toolbar(&window.model(), &window.sidebarState(), actions);
    EXPECT_TRUE(toolbar.pinned());
    EXPECT_EQ(toolbar.pinTipKey(), QStringLiteral("bubble.unpin"));
    toolbar.togglePin();
    EXPECT_FALSE(toolbar.pinned());
    EXPECT_EQ(toolbar.pinTipKey(), QStringLiteral("bubble.pin.tip"));

    struct Case {
        std::optional<bool> returnTo;
        const char* key;
    };
    // No value means a plain collapse, true a return to grammar and false a return to translation.
    // The last row clears the value again to show that the tip does not stick to an earlier return
    // target.
    for (const Case& c : {Case{std::nullopt, "side.collapse.tip"}, Case{true, "side.restoreToGrammar.tip"},
                          Case{false, "side.restoreToTranslate.tip"}, Case{std::nullopt, "side.collapse.tip"}}) {
        SCOPED_TRACE(c.key);
        window.sidebarState().setReturnTo(c.returnTo);
        EXPECT_EQ(toolbar.collapseTipKey(), QString::fromLatin1(c.key));
    }

    // The toolbar's button ends in the same bubble mode as Escape does.
    toolbar.collapse();
    EXPECT_EQ(window.mode(), CaptureWindowController::Mode::bubble);
    window.close();
}

} // namespace
} // namespace vantrop
