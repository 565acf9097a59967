// Renders the sidebar's content (toolbar row and main window view) into PNG contact sheets
// (build/snapshots/sidebar-light.png and -dark.png) and checks what its controls say and call.
#include "app/ask/AskFeed.h"
#include "app/ask/SidebarState.h"
#include "app/bubble/CaptureViewModel.h"
#include "app/bubble/MainActions.h"
#include "app/bubble/SidebarToolbar.h"
#include "app/ui/Appearance.h"
#include "app/ui/UsageModeState.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"
#include "tests/app/panel/PanelPageHarness.h"

#include <QAccessible>
#include <QDir>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace vantrop {
namespace {

using test::Shot;

// Builds the sidebar's QML content over its models for each test, then drives it by pressing
// labelled controls, changing the models and grabbing the window. show() makes the models, lets
// the test alter them, loads the view with them as properties and drains pending events, so a test
// starts from a settled scene. Action callbacks only append their names to a list in the Sidebar,
// which lets presses be compared as strings. Appearance, usage mode and language are shared by the
// whole process: the fixture resets the first two after each test, and the language test puts back
// its own at its end.
const QString sidebarView = QStringLiteral("import Vantrop.Bubble\nSidebarView { width: 440; height: 420 }");

// The content over its models, every gesture recorded by name.
struct Sidebar {
    // The models stand before the view because members are destroyed in reverse order: the view
    // goes first, while the objects its properties point to still exist.
    std::unique_ptr<CaptureViewModel> model;
    std::unique_ptr<SidebarState> state;
    std::unique_ptr<AskFeed> feed;
    std::unique_ptr<SidebarToolbar> toolbar;
    std::unique_ptr<MainActionsObject> actions;
    std::unique_ptr<QQuickView> view;
    QStringList calls;

    QQuickItem* root() const { return view->rootObject(); }
};

class SidebarViewsTest : public ::testing::Test {
protected:
    // Qt keeps accessibility off until an assistive client attaches. Turning it on makes the
    // items' names and actions available without one.
    void SetUp() override { QAccessible::setActive(true); }
    void TearDown() override
    {
        // The reset is done here and not at the end of a test because a failed ASSERT leaves the
        // test body early, while TearDown still runs.
        Theme::shared().setOverride(std::nullopt);
        UsageModeState::shared().set(UsageModes::learning);
    }

    // Runs prepare after the models and actions exist but before the view is loaded, so the first
    // frame already has the state the test wants. Returns null when the view could not be loaded,
    // which callers must check before they use the result.
    std::unique_ptr<Sidebar> show(const std::function<void(Sidebar&)>& prepare = {})
    {
        // Lives on the heap because the callbacks below keep a reference to its calls list.
        // Returning the unique_ptr moves only the pointer, so that reference stays valid.
        auto sidebar = std::make_unique<Sidebar>();
        CaptureRequest request;
        request.start = BubbleState::Input;
        sidebar->model = std::make_unique<CaptureViewModel>(request);
        sidebar->state = std::make_unique<SidebarState>();
        sidebar->feed = std::make_unique<AskFeed>();
        QStringList& calls = sidebar->calls;
        // Makes a callback that appends one fixed name. The inner lambda keeps its own copy of the
        // name, since the parameter is gone by the time a press runs it.
        const auto record = [&calls](QString name) { return [&calls, name] { calls.append(name); }; };
        SidebarActions toolbarActions;
        toolbarActions.settings = record(u"settings"_qs);
        toolbarActions.collapse = record(u"collapse"_qs);
        toolbarActions.togglePin = record(u"togglePin"_qs);
        sidebar->toolbar = std::make_unique<SidebarToolbar>(sidebar->model.get(), sidebar->state.get(), toolbarActions);
        MainActions actions;
        // Pressing the explain tab records "selectTab explain" and nothing more: the callback
        // doesn't change the state's tab, so tests that need another tab shown call setTab()
        // themselves.
        actions.selectTab = [&calls](MainTab tab) { calls.append(u"selectTab "_qs + rawValue(tab)); };
        actions.paste = record(u"paste"_qs);
        actions.screenshot = record(u"screenshot"_qs);
        actions.load = record(u"load"_qs);
        sidebar->actions = std::make_unique<MainActionsObject>(actions);
        if (prepare)
            prepare(*sidebar);
        // The view receives plain pointers. The Sidebar goes on owning the models, so it has to be
        // kept for as long as the view is used.
        sidebar->view = views.show(sidebarView, {{u"viewModel"_qs, QVariant::fromValue(sidebar->model.get())},
                                                 {u"sidebarState"_qs, QVariant::fromValue(sidebar->state.get())},
                                                 {u"toolbar"_qs, QVariant::fromValue(sidebar->toolbar.get())},
                                                 {u"actions"_qs, QVariant::fromValue(sidebar->actions.get())},
                                                 {u"feed"_qs, QVariant::fromValue(sidebar->feed.get())}});
        if (!sidebar->view)
            return nullptr;
        // Runs what loading has queued before the caller looks for items or grabs the window.
        test::drainEvents();
        return sidebar;
    }

    // Belongs to the fixture, so it outlives the Sidebars that the tests hold as locals.
    test::QuickViews views;
};

// One picture of the contact sheet: its caption, and the change that brings a fresh Sidebar into
// the pictured state.
struct Look {
    const char* caption;
    std::function<void(Sidebar&)> prepare;
};

// Each look gets its own Sidebar, so tabs and texts don't carry over from one to the next. The
// usage mode is shared and does carry over, which makes the order of the last two looks matter.
std::vector<Look> looks()
{
    return {
        {"explain: the page is missing",
         [](Sidebar& s) {
             s.state->setTab(MainTab::explain);
             s.state->explainPage()->setPanel(SidebarPanelState::failed(L::text(u"panel.missing"_qs)));
         }},
        {"explain: nothing to explain", [](Sidebar& s) { s.state->setTab(MainTab::explain); }},
        {"ask, pinned", [](Sidebar& s) { s.model->setPinned(true); }},
        {"explain: a captured text, clipped",
         [](Sidebar& s) {
             s.state->setTab(MainTab::explain);
             // Forty letters without a space leave no word boundary to wrap at, and the long
             // window name below competes for the header's room.
             s.model->setText(QString(40, QLatin1Char('w')) + u" a long captured sentence to explain"_qs);
             s.model->header()->setSource(
                 CaptureSource{CaptureKind::clipboard, u"A very long application window name"_qs, std::nullopt});
             // The note is set by hand to have it in the picture. The text above has 76
             // characters, far below the 2000 that the note mentions.
             s.state->explainPage()->setNote(L::text(u"side.clipped"_qs, {{u"max"_qs, u"2000"_qs}}));
         }},
        {"work mode: two tabs", [](Sidebar&) { UsageModeState::shared().set(UsageModes::work); }},
        {"notes chosen, no model yet",
         [](Sidebar& s) {
             // The look before this one left the shared mode at work, which doesn't offer the
             // notes tab, so learning comes back before the tab is chosen. As the last look, this
             // also leaves learning mode on for the pass in the next appearance.
             UsageModeState::shared().set(UsageModes::learning);
             s.state->setTab(MainTab::notes);
         }},
    };
}

// Shared by both rendering tests so that their sheets match. The callers pair it with a
// contrasting colour, and in the light pass that is the same dark tone this returns for the dark
// one.
QColor sheetColor(bool dark)
{
    return dark ? QColor(0x16, 0x1a, 0x21) : QColor(0xe9, 0xec, 0xf1);
}

TEST_F(SidebarViewsTest, RendersTheToolbarAndTabsInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    // Saving an image doesn't create directories, so the folder must exist first. mkpath() also
    // succeeds when it is already there.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Set before this pass makes its views, so each one is loaded in the appearance it is
        // pictured in.
        Theme::shared().setOverride(appearance);
        QList<Shot> shots;
        for (const Look& look : looks()) {
            SCOPED_TRACE(look.caption);
            std::unique_ptr<Sidebar> sidebar = show(look.prepare);
            ASSERT_TRUE(sidebar);
            // The grabbed image stands on its own, so it can stay in the list after the sidebar is
            // destroyed at the end of this round.
            shots.append({QString::fromLatin1(look.caption), sidebar->view->grabWindow()});
        }
        const bool dark = isDark(appearance);
        const QImage picture =
            test::sheet(shots, sheetColor(dark), dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 3);
        const QString path = folder + (dark ? u"/sidebar-dark.png"_qs : u"/sidebar-light.png"_qs);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

// Pictures the explanation tab with a live page in it. The page loads in its own harness, which
// lends its web view to the sidebar for the grab and gets it back afterwards.
TEST_F(SidebarViewsTest, RendersTheExplanationTabWithItsPageInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const bool dark : {false, true}) {
        Theme::shared().setOverride(dark ? Appearance::dark : Appearance::light);
        QList<Shot> shots;
        for (const bool grammar : {false, true}) {
            SCOPED_TRACE(grammar ? "a grammar result" : "a sentence");
            // Declared before the sidebar so that it is destroyed after it: the web view shown in
            // the sidebar comes from this harness.
            test::PanelPageHarness page;
            ASSERT_TRUE(page.panel);
            const PanelLoad load = grammar ? test::grammarLoad() : test::sentenceLoad();
            page.panel->load(load, test::PanelPageHarness::settings(), dark);
            std::unique_ptr<Sidebar> sidebar = show([&](Sidebar& s) {
                s.state->setTab(MainTab::explain);
                s.state->explainPage()->setPanel(SidebarPanelState::panel());
                s.model->setText(load.sentence);
                s.model->header()->setSource(
                    CaptureSource{CaptureKind::clipboard, u"Browser"_qs, QStringLiteral("example.com")});
            });
            ASSERT_TRUE(sidebar);
            // The view is written as 440 by 420. Root item and window are both made 640 high, so
            // that more of the page fits into the picture.
            sidebar->root()->setHeight(640);
            sidebar->view->resize(440, 640);
            sidebar->root()->setProperty("webView", QVariant::fromValue(page.panel->webView()));
            // Waits for elements of the expected result, not just for the page to load. A sentence
            // needs both its translation and its meaning part, so a half-filled page isn't
            // pictured.
            ASSERT_TRUE(page.waitUntil(grammar ? u"root.querySelector('.qz-change')"_qs
                                               : u"root.querySelector('[data-part=translation]') && "
                                                 u"root.querySelector('[data-dimension=meaning]')"_qs));
            // The condition never holds, so this simply keeps the event loop running for the full
            // 300 ms.
            test::runUntil([] { return false; }, std::chrono::milliseconds(300)); // the frame after the last change
            shots.append({QString::fromLatin1(grammar ? "explain: a grammar result" : "explain: a sentence"),
                          sidebar->view->grabWindow()});
            // The sidebar lets go of the borrowed web view before it is destroyed. The null is
            // typed so that the variant still holds a QQuickItem pointer, as it did when the view
            // was set.
            sidebar->root()->setProperty("webView", QVariant::fromValue<QQuickItem*>(nullptr));
        }
        const QImage picture =
            test::sheet(shots, sheetColor(dark), dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 2);
        const QString path = folder + (dark ? u"/sidebar-page-dark.png"_qs : u"/sidebar-page-light.png"_qs);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

TEST_F(SidebarViewsTest, EachControlCallsItsAction)
{
    struct Case {
        // A translation key and not the label itself: the press looks the control up by the key's
        // text in the current language.
        const char* control;
        QStringList calls;
        MainTab tab = MainTab::ask; // the tab shown
    };
    // The ask case runs with the ask tab already shown, so pressing the current tab must still
    // report a selection. Paste is the one case that needs the explanation tab.
    for (const Case& c : std::initializer_list<Case>{
             {"side.settings", {u"settings"_qs}},
             {"side.collapse", {u"collapse"_qs}},
             {"bubble.pin", {u"togglePin"_qs}},
             {"tab.explain", {u"selectTab explain"_qs}},
             {"tab.ask", {u"selectTab ask"_qs}},
             {"tab.notes.full", {u"selectTab notes"_qs}},
             {"side.paste.aria", {u"paste"_qs}, MainTab::explain},
         }) {
        SCOPED_TRACE(c.control);
        std::unique_ptr<Sidebar> sidebar = show([&](Sidebar& s) { s.state->setTab(c.tab); });
        ASSERT_TRUE(sidebar);
        ASSERT_TRUE(test::press(sidebar->root(), L::text(QString::fromLatin1(c.control))));
        test::drainEvents();
        // Compares the whole list, so a press that fires twice or sets off a second action fails
        // too.
        EXPECT_EQ(sidebar->calls, c.calls);
    }
}

TEST_F(SidebarViewsTest, OnlyTheShownTabIsMarkedSelected)
{
    struct Case {
        const char* name;
        std::optional<MainTab> set; // none: the state as it starts
        bool askSelected;
    };
    for (const Case& c : {Case{"a new state", std::nullopt, true}, Case{"explain", MainTab::explain, false},
                          Case{"back to ask", MainTab::ask, true}}) {
        SCOPED_TRACE(c.name);
        // The last case starts on the explanation tab. Without this, going "back to ask" would set
        // the tab that is already chosen and change nothing.
        std::unique_ptr<Sidebar> sidebar = show([&](Sidebar& s) {
            if (c.set && *c.set == MainTab::ask)
                s.state->setTab(MainTab::explain);
        });
        ASSERT_TRUE(sidebar);
        // Set after the view is loaded, so the marks have to follow a live change and not just the
        // state at loading.
        if (c.set)
            sidebar->state->setTab(*c.set);
        test::drainEvents();
        QQuickItem* ask = test::control(sidebar->root(), L::text(u"tab.ask"_qs));
        QQuickItem* explain = test::control(sidebar->root(), L::text(u"tab.explain"_qs));
        ASSERT_TRUE(ask && explain);
        EXPECT_EQ(ask->property("selected").toBool(), c.askSelected);
        EXPECT_EQ(explain->property("selected").toBool(), !c.askSelected);
    }
}

TEST_F(SidebarViewsTest, TheExplanationTabSaysWhyThereIsNoPage)
{
    std::unique_ptr<Sidebar> sidebar = show([](Sidebar& s) { s.state->setTab(MainTab::explain); });
    ASSERT_TRUE(sidebar);
    // Looks for a visible item whose whole text equals the given one. isVisible() also takes
    // hidden parents into account, so text on a hidden page doesn't count. An item without a text
    // property reads as an empty string and can't match a real label.
    const auto shown = [&](const QString& text) {
        QQuickItem* found = nullptr;
        for (QQuickItem* item : sidebar->root()->findChildren<QQuickItem*>())
            if (item->isVisible() && item->property("text").toString() == text)
                found = item;
        return found != nullptr;
    };
    EXPECT_TRUE(shown(L::text(u"side.empty"_qs)));
    EXPECT_TRUE(shown(L::text(u"side.empty.hint"_qs)));
    // The failure arrives while the tab is open: its message must appear, and the hint for the
    // empty page must go.
    sidebar->state->explainPage()->setPanel(SidebarPanelState::failed(L::text(u"panel.missing"_qs)));
    test::drainEvents();
    EXPECT_TRUE(shown(L::text(u"panel.missing"_qs)));
    EXPECT_FALSE(shown(L::text(u"side.empty.hint"_qs)));
    // The selected tab is marked so for assistive technologies.
    QQuickItem* explain = test::control(sidebar->root(), L::text(u"tab.explain"_qs));
    ASSERT_TRUE(explain);
    EXPECT_TRUE(explain->property("selected").toBool());
    test::expectTabReachesEveryControl(*sidebar->view, "explain");
}

// The explanation tab's source label takes the room its header leaves beside the source buttons, in every language.
TEST_F(SidebarViewsTest, TheSourceLabelIsWholeInEveryLanguage)
{
    // One source without a window name and two with one, since the name adds to the label's
    // length.
    const CaptureSource sources[] = {
        CaptureSource::manual,
        CaptureSource{CaptureKind::clipboard, u"Text Editor"_qs, std::nullopt},
        CaptureSource{CaptureKind::screen, u"Document Viewer"_qs, std::nullopt},
    };
    for (const QString& tag : L::availableLanguages()) {
        // Set before the view is made and before the label is read below, so both are in the same
        // language.
        L::setLanguage(tag);
        for (const CaptureSource& source : sources) {
            std::unique_ptr<Sidebar> sidebar = show([&](Sidebar& s) {
                s.state->setTab(MainTab::explain);
                s.model->setText(u"The meeting moved."_qs);
                s.model->header()->setSource(source);
            });
            ASSERT_TRUE(sidebar);
            // Taken from the header model and not spelled out here, so the test needs no list of
            // translations.
            const QString label = sidebar->model->header()->sourceLabelText();
            SCOPED_TRACE((tag + u' ' + label).toStdString());
            QQuickItem* text = test::shownText(sidebar->root(), label);
            ASSERT_TRUE(text);
            EXPECT_FALSE(test::isCut(text));
        }
    }
    L::setLanguage(std::nullopt);
}

TEST_F(SidebarViewsTest, TheNotesTabIsOfferedInTheLearningModeOnly)
{
    struct Case {
        QString mode;
        bool notes;
        // Three tabs take a third each, two take half: in a bar 440 wide that would be about 147
        // against 220.
        qreal share; // of the bar's width each tab takes
    };
    for (const Case& c : {Case{UsageModes::learning, true, 1.0 / 3}, Case{UsageModes::work, false, 0.5}}) {
        SCOPED_TRACE(c.mode.toStdString());
        UsageModeState::shared().set(c.mode);
        std::unique_ptr<Sidebar> sidebar = show();
        ASSERT_TRUE(sidebar);
        QQuickItem* ask = test::control(sidebar->root(), L::text(u"tab.ask"_qs));
        ASSERT_TRUE(ask);
        EXPECT_EQ(test::control(sidebar->root(), L::text(u"tab.notes.full"_qs)) != nullptr, c.notes);
        // The tolerance of 0.01 leaves room for rounding: 147 of 440 is 0.334, well within it,
        // while a half would miss a third by 0.17.
        EXPECT_NEAR(ask->width() / ask->parentItem()->width(), c.share, 0.01);
    }
}

TEST_F(SidebarViewsTest, AFocusRequestFocusesTheExplainInputOnlyWhileItIsShownAndEmpty)
{
    struct Case {
        const char* name;
        MainTab tab;
        const char* text;
        bool focused;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"explain, empty", MainTab::explain, "", true},
             {"explain with a text", MainTab::explain, "Hello", false},
             {"another tab", MainTab::ask, "", false},
         }) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Sidebar> sidebar = show([&](Sidebar& s) {
            s.state->setTab(c.tab);
            s.model->setText(QString::fromLatin1(c.text));
        });
        ASSERT_TRUE(sidebar);
        sidebar->view->requestActivate();
        // Asks for focus at the root first, so the request below is made from the same starting
        // point in each case.
        sidebar->root()->forceActiveFocus();
        sidebar->state->requestFocus();
        test::drainEvents();
        // Behind another tab the input is hidden, so not found at all.
        QQuickItem* input = test::control(sidebar->root(), L::text(u"side.input.aria"_qs));
        EXPECT_EQ(input != nullptr, c.tab == MainTab::explain);
        // A missing input counts as not focused. That is how the case with another tab passes,
        // without touching a null pointer.
        EXPECT_EQ(input && input->hasActiveFocus(), c.focused);
    }
}

TEST_F(SidebarViewsTest, TheHostShowsTheWebViewOnlyOverAShownPage)
{
    struct Case {
        const char* name;
        MainTab tab;
        SidebarPanelState panel;
        bool visible;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the explain tab with its page", MainTab::explain, SidebarPanelState::panel(), true},
             {"the page while another tab is shown", MainTab::ask, SidebarPanelState::panel(), false},
             {"nothing to explain", MainTab::explain, SidebarPanelState::empty(), false},
             {"the page failed", MainTab::explain, SidebarPanelState::failed(u"no"_qs), false},
         }) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Sidebar> sidebar = show([&](Sidebar& s) {
            s.state->setTab(c.tab);
            s.state->explainPage()->setPanel(c.panel);
        });
        ASSERT_TRUE(sidebar);
        // A plain item is enough here, as the checks cover just its parent, size and visibility
        // and no page has to load.
        QQuickItem web;
        sidebar->root()->setProperty("webView", QVariant::fromValue(&web));
        test::drainEvents();
        EXPECT_EQ(web.isVisible(), c.visible);
        ASSERT_TRUE(web.parentItem());
        // Holds in the hidden cases too: the item is placed and sized even while it isn't shown.
        EXPECT_GT(web.width(), 0) << "the web view fills the page area";
        // Switching tabs only hides it: it stays where it was placed.
        QQuickItem* host = web.parentItem();
        sidebar->state->setTab(c.tab == MainTab::ask ? MainTab::explain : MainTab::ask);
        test::drainEvents();
        EXPECT_EQ(web.parentItem(), host);
        // After the switch only the second case shows the item: it started on ask with a page
        // ready and is now on the explanation tab. The first case has moved away to ask, and the
        // other two have no page to show.
        EXPECT_EQ(web.isVisible(), c.tab == MainTab::ask && c.panel == SidebarPanelState::panel());
        // The item is a local that ends with this round, before the sidebar does. Both the
        // property and the parent are cleared so that the scene keeps no pointer to it.
        sidebar->root()->setProperty("webView", QVariant::fromValue<QQuickItem*>(nullptr));
        web.setParentItem(nullptr);
    }
}

} // namespace
} // namespace vantrop
