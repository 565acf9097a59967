// Renders the Ask tab (the feed of entries or its empty state, the undo bar, the new-result notice, the input bar
// with its banner and notes, the entries' origin rows) into PNG contact sheets (build/snapshots/ask-tab-light.png and
// -dark.png), and checks what the tab offers and calls: the input bar's gestures, the origin row's toggle, the undo
// bar's owner, following the feed and the end of a user scroll.
#include "AskTestEntries.h"

#include "app/ask/AskEntry.h"
#include "app/ask/AskFeed.h"
#include "app/ask/ChangeAsk.h"
#include "app/ask/SidebarState.h"
#include "app/ui/Appearance.h"
#include "core/foundation/L.h"
#include "core/language/AskService.h"
#include "core/language/ExpressService.h"
#include "core/writing/WriteResult.h"
#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace vantrop {
namespace {

// Loads the tab in a small host whose actions merely append a name to a list, so a gesture can be
// compared with the exact calls it made while feed and state stay as the test set them. A test
// fills an AskFeed and a SidebarState, hands both to the fixture's show(), acts on the view
// through keys, mouse or control names, drains the event queue and then reads the calls, the state
// or the item geometry. Because the actions do nothing else, a test that needs an action's effect
// has to cause it itself. Feed and state are passed as pointers and must outlive the view.
const QString tabView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Ask
Item {
    id: root
    required property AskFeed feed
    required property SidebarState state
    property bool liveInput: true
    property int tall: 600
    property var calls: []
    readonly property alias tab: tabView
    function note(call) { root.calls = root.calls.concat([call]) }
    width: 440
    height: tall
    // The window's main actions, recording their calls.
    readonly property var actions: ({
        send: function() { root.note("send") },
        paste: function() { root.note("paste") },
        screenshotAvailable: true,
        screenshot: function() { root.note("screenshot") },
        escape: function() { root.note("escape") },
        pasted: function(before, after) { root.note("pasted " + before + "|" + after) },
        login: function() { root.note("login") },
        clear: function() { root.note("clear") },
        undoClear: function() { root.note("undoClear") }
    })
    AskTabView {
        id: tabView
        anchors.fill: parent
        feed: root.feed
        state: root.state
        actions: root.actions
        ask: null
        liveInput: root.liveInput
    }
}
)");

std::shared_ptr<AskEntry> translated(const QString& text, const QString& translation)
{
    // The phase is set to done last, once the translation is in place, so the feed shows a
    // finished card instead of one still waiting.
    auto entry = test::entry(text, AskCard::translation(), AskOrigin::pasted);
    entry->translationCard()->setTranslation(translation);
    entry->request()->setPhase(AskPhase::done());
    return entry;
}

// A grammar entry checked with one change ("has went" to "went").
std::shared_ptr<AskEntry> checked()
{
    // The result holds exactly one change, so 0 is its only valid change index; the anchor test at
    // the end asks about that index.
    auto grammar = test::entry(QStringLiteral("I has went home."), AskCard::grammar(), AskOrigin::grammarKey);
    WriteResult corrected;
    corrected.language = QStringLiteral("en");
    corrected.corrected = QStringLiteral("I went home.");
    WriteChange change;
    change.from = QStringLiteral("has went");
    change.to = QStringLiteral("went");
    change.kind = QStringLiteral("grammar");
    change.note = QStringLiteral("The simple past needs no helper verb.");
    corrected.changes = {change};
    corrected.sentenceCount = 1;
    grammar->grammarCard()->grammar()->showResult(corrected, grammar->text(), WriteMode::fix,
                                                  QStringLiteral("fix|general|x"), {}, false);
    grammar->request()->setPhase(AskPhase::done());
    return grammar;
}

// One answered entry of each card family, oldest first.
void addEveryFamily(AskFeed& feed)
{
    // Seven entries come out of this function: four with content and three from the loop below.
    // That is why the scene using it asks for a height of 1400 instead of the default 600.
    feed.add(translated(QStringLiteral("再说一遍"), QStringLiteral("Say it again")));

    auto howToSay = test::entry(QStringLiteral("怎么说“改天再约”"), AskCard::howToSay(QStringLiteral("改天再约")));
    ExpressBest best;
    best.language = QStringLiteral("zh");
    best.best = QStringLiteral("Let's take a rain check.");
    best.note = QStringLiteral("Friendly and casual.");
    // The answer arrives in two steps: begin() brings the best wording for this question, then
    // applyMore() delivers the rest, here empty. The phase turns to done after both.
    howToSay->express()->begin(best, howToSay->text());
    howToSay->express()->applyMore(ExpressMore{});
    howToSay->request()->setPhase(AskPhase::done());
    feed.add(howToSay);

    auto answer = test::entry(QStringLiteral("What does 'touch base' mean?"), AskCard::answer());
    AskBest reply;
    reply.answer = QStringLiteral("To make brief contact with someone, often to check on progress.");
    reply.way = AskWay{QStringLiteral("Let's touch base next week."), QStringLiteral("work"), QString()};
    answer->answerCard()->setBest(reply);
    answer->request()->setPhase(AskPhase::done());
    feed.add(answer);

    feed.add(checked());

    // These three cards get no reply content; the card kind and the finished phase are all they
    // are given.
    for (const AskCard& card : {AskCard::choice(true), AskCard::offTopic(), AskCard::needsContext()}) {
        auto other = test::entry(QStringLiteral("Tell me about the weather and my meeting notes"), card);
        other->request()->setPhase(AskPhase::done());
        feed.add(other);
    }
}

class AskTabViewTest : public ::testing::Test {
protected:
    // Qt Quick keeps accessibility data up to date only while accessibility is active, and the
    // tests find controls by their accessible names, so this has to come before a view is built.
    void SetUp() override { QAccessible::setActive(true); }
    // The theme is shared by the whole process. Resetting it here, and not at the end of the
    // rendering test, also covers a test that an ASSERT left early, so a dark override can't leak
    // into the next test.
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }

    // Builds the host with the feed and state as its required properties; extra properties such as
    // "tall" come in through the map, which is taken by value so that the two inserts don't touch
    // the caller's copy. Declare feed and state before the returned view: locals are destroyed in
    // reverse order, so the view goes first and never holds dangling pointers.
    std::unique_ptr<QQuickView> show(AskFeed& feed, SidebarState& state, QVariantMap more = {})
    {
        more.insert(QStringLiteral("feed"), QVariant::fromValue(&feed));
        more.insert(QStringLiteral("state"), QVariant::fromValue(&state));
        auto view = views.show(tabView, more);
        // Lets queued work from loading finish, so callers start from a settled view.
        test::drainEvents();
        return view;
    }

    // The calls in the order they were made; empty when nothing was called since the list was last
    // reset.
    static QStringList calls(QQuickView& view) { return view.rootObject()->property("calls").toStringList(); }

    test::QuickViews views;
};

// One picture of the contact sheet. prepare fills a fresh feed and state before the view exists,
// so the scene is drawn as the tab's first appearance and not as a reaction to a change. liveInput
// and height go to the host as "liveInput" and "tall".
struct Scene {
    const char* caption;
    std::function<void(AskFeed&, SidebarState&)> prepare;
    bool liveInput = true;
    int height = 600;
};

// Too long for one line at the host's width of 440, so the origin row has something to cut off
// when closed and to unfold when open. The toggle test relies on that too.
const QString longQuestion = QStringLiteral(
    "Could you tell me whether it is more natural to say that the quarterly report has been postponed until next week, "
    "or that it was pushed back, when I write to a client I have never met?");

std::vector<Scene> scenes()
{
    return {
        {"empty feed", [](AskFeed&, SidebarState&) {}},
        {"one card of each family, answered", [](AskFeed& feed, SidebarState&) { addEveryFamily(feed); }, true, 1400},
        {"undo bar over the empty state",
         [](AskFeed& feed, SidebarState& state) {
             feed.add(translated(QStringLiteral("谢谢"), QStringLiteral("Thank you")));
             // The state passed to clear() marks the window that owns the undo bar. The scene is
             // shown with the same state; with another one the bar would be missing.
             feed.clear(&state);
         }},
        {"new-result notice",
         [](AskFeed& feed, SidebarState& state) {
             for (int i = 0; i < 6; ++i)
                 feed.add(
                     translated(QStringLiteral("第%1个问题").arg(i + 1), QStringLiteral("Question %1").arg(i + 1)));
             // Nobody scrolls in a still picture, so the flag that normally follows from a result
             // arriving out of view is set by hand.
             state.feedScroll()->setNewResult(true);
         }},
        {"signed out, a question waiting",
         [](AskFeed&, SidebarState& state) {
             state.setSignedOut(true);
             state.setPendingAsk(SidebarState::PendingAsk{QStringLiteral("How are you?"), AskOrigin::typed});
         }},
        {"follow-up limit note",
         [](AskFeed& feed, SidebarState& state) {
             feed.add(translated(QStringLiteral("你好"), QStringLiteral("Hello")));
             state.setInput(QStringLiteral("And in a letter?"));
             // The text given here equals the input's text, as in the input bar test's case for
             // used-up rounds, where the note is expected to show.
             state.setFollowsFull(QStringLiteral("And in a letter?"));
         }},
        {"long origin row, closed",
         [](AskFeed& feed, SidebarState&) { feed.add(test::entry(longQuestion, AskCard::answer())); }},
        {"long origin row, open",
         [](AskFeed& feed, SidebarState&) {
             auto entry = test::entry(longQuestion, AskCard::answer());
             // Opened before the entry joins the feed, so the row is already unfolded in the first
             // frame and no press is needed.
             entry->open()->setSourceOpen(true);
             feed.add(entry);
         }},
        {"redone and standalone entries",
         [](AskFeed& feed, SidebarState&) {
             // The trailing flags tell these two apart: the first entry sets the fourth argument,
             // the second leaves it false and sets the fifth.
             feed.add(test::entry(longQuestion, AskCard::grammar(), AskOrigin::pasted, true));
             feed.add(
                 test::entry(QStringLiteral("Is it formal enough?"), AskCard::answer(), AskOrigin::typed, false, true));
         }},
        {"still picture",
         [](AskFeed& feed, SidebarState& state) {
             for (int i = 0; i < 8; ++i)
                 feed.add(
                     translated(QStringLiteral("第%1个问题").arg(i + 1), QStringLiteral("Question %1").arg(i + 1)));
             state.setInput(QStringLiteral("A question being typed"));
         },
         false},
    };
}

// The pictures are meant for the eye and are not compared with a reference. The test itself
// asserts that the folder can be made, that the views load and that the sheets are saved.
TEST_F(AskTabViewTest, RendersEveryStateInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Set before the views of this round are built, so they take their colours from the right
        // theme from the start.
        Theme::shared().setOverride(appearance);
        QList<test::Shot> shots;
        for (const Scene& scene : scenes()) {
            // A new feed and state for each scene keep one scene's entries, undo bar or notice out
            // of the next picture.
            AskFeed feed;
            SidebarState state;
            scene.prepare(feed, state);
            auto view = show(feed, state,
                             {{QStringLiteral("liveInput"), scene.liveInput}, {QStringLiteral("tall"), scene.height}});
            ASSERT_TRUE(view);
            shots.append({QString::fromLatin1(scene.caption), view->grabWindow()});
        }
        const bool dark = isDark(appearance);
        // The sheet's own colours follow the theme: in dark mode a near-black ground with light
        // captions, in light mode a white ground with that same near-black for the captions.
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 5);
        const QString path =
            folder + (dark ? QStringLiteral("/ask-tab-dark.png") : QStringLiteral("/ask-tab-light.png"));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

// The visible text item showing exactly the text; null when none does.
QQuickItem* shownText(QQuickItem* item, const QString& text)
{
    // isVisible() already takes hidden parents into account, but opacity() is the item's own
    // value. Stopping at a fully transparent item therefore also rules out its children, which
    // would still report themselves as opaque.
    if (!item->isVisible() || item->opacity() == 0)
        return nullptr;
    // Other items, such as buttons or the input, may have a text property too, so the type is
    // checked as well. inherits() takes the class by name and also accepts types derived from it.
    if (item->property("text").toString() == text && item->inherits("QQuickText"))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = shownText(child, text))
            return found;
    }
    return nullptr;
}

// Searches depth first and returns the first match, or null. It walks the visual children, which
// is how a list's delegates are reached, and unlike shownText() it doesn't skip hidden items. The
// name is compared as Latin-1, so it should be plain ASCII.
QQuickItem* findNamed(QQuickItem* item, const char* name)
{
    if (item->objectName() == QLatin1String(name))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

TEST_F(AskTabViewTest, InputBarOffersWhatTheStateAllows)
{
    const QString send = L::text(QStringLiteral("ask.send"));
    const QString login = L::text(QStringLiteral("common.login"));
    const QString clear = L::text(QStringLiteral("ask.clear.tip"));
    const QString placeholder = L::text(QStringLiteral("ask.input.placeholder"));
    const QString limit = L::text(QStringLiteral("ask.follows.limit"));
    // The fields up to entries describe the situation; those from sendEnabled on are what the tab
    // must show for it.
    struct Case {
        const char* name;
        QString input;
        bool signedOut;
        bool pending;
        bool full;
        bool entries;
        bool sendEnabled;
        bool placeholderShown;
        bool banner;
        bool clearShown;
        bool limitShown;
    };
    // Blanks separate two rules: "  \n\t " is not empty, so the placeholder goes away, yet there
    // is nothing to send, so the button stays disabled. The sign-in banner is tried with each of
    // its causes alone, signed out and a waiting question. The clear button goes with having
    // entries, not with the input.
    for (const Case& c : std::initializer_list<Case>{
             {"empty", QString(), false, false, false, false, false, true, false, false, false},
             {"blanks and newlines", QStringLiteral("  \n\t "), false, false, false, false, false, false, false, false,
              false},
             {"a question, the feed has entries", QStringLiteral("why?"), false, false, false, true, true, false, false,
              true, false},
             {"signed out with an empty input", QString(), true, false, false, false, false, true, true, false, false},
             {"a question waiting for sign-in", QString(), false, true, false, false, false, true, true, false, false},
             {"follow-up rounds used up", QStringLiteral("and then?"), false, false, true, true, true, false, false,
              true, true},
         }) {
        SCOPED_TRACE(c.name);
        AskFeed feed;
        SidebarState state;
        if (c.entries)
            feed.add(translated(QStringLiteral("早"), QStringLiteral("Morning")));
        // The state is complete before the view is built, so the case checks the initial bindings
        // and not later updates.
        state.setInput(c.input);
        state.setSignedOut(c.signedOut);
        if (c.pending)
            state.setPendingAsk(SidebarState::PendingAsk{QStringLiteral("How are you?"), AskOrigin::typed});
        if (c.full)
            state.setFollowsFull(c.input);
        auto view = show(feed, state);
        ASSERT_TRUE(view);
        QQuickItem* root = view->rootObject();
        // The send button must be found in all cases, even when disabled; the banner's and the
        // clear button's absence is instead expressed by a null result below.
        QQuickItem* sendButton = test::control(root, send);
        ASSERT_TRUE(sendButton);
        EXPECT_EQ(sendButton->isEnabled(), c.sendEnabled);
        EXPECT_EQ(shownText(root, placeholder) != nullptr, c.placeholderShown);
        EXPECT_EQ(test::control(root, login) != nullptr, c.banner);
        EXPECT_EQ(test::control(root, clear) != nullptr, c.clearShown);
        EXPECT_EQ(shownText(root, limit) != nullptr, c.limitShown);
        // Runs per case because the set of controls differs: the login and clear buttons come and
        // go with the state.
        test::expectTabReachesEveryControl(*view, c.name);
    }
}

TEST_F(AskTabViewTest, ButtonsCallTheirActions)
{
    AskFeed feed;
    SidebarState state;
    // The entry, the text and the signed-out flag together bring all five buttons onto the screen
    // at once: clear needs an entry, send needs text and login needs the banner. One view can then
    // serve the whole loop, since a recorded "clear" or "send" removes nothing.
    feed.add(translated(QStringLiteral("早"), QStringLiteral("Morning")));
    state.setInput(QStringLiteral("why?"));
    state.setSignedOut(true);
    auto view = show(feed, state);
    ASSERT_TRUE(view);
    struct Case {
        const char* key;
        const char* call;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"ask.send", "send"},
             {"ask.paste", "paste"},
             {"ask.shot", "screenshot"},
             {"ask.clear.tip", "clear"},
             {"common.login", "login"},
         }) {
        SCOPED_TRACE(c.key);
        // Emptied before each press, so the comparison proves that the button made exactly one
        // call and that it was its own.
        view->rootObject()->setProperty("calls", QStringList());
        ASSERT_TRUE(test::press(view->rootObject(), L::text(QString::fromLatin1(c.key))));
        EXPECT_EQ(calls(*view), QStringList{QString::fromLatin1(c.call)});
    }
}

TEST_F(AskTabViewTest, InputKeysAndPastesReachTheWindow)
{
    // Set once for the loop; both paste cases read this text.
    QGuiApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
    struct Case {
        const char* name;
        QString typed;
        std::function<void(QQuickView&)> gesture;
        QStringList calls;
        QString input;
    };
    // Makes a gesture for the table. Key and modifiers are captured by value because the inner
    // function runs long after this call has returned.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](QQuickView& view) { QTest::keyClick(&view, k, m); };
    };
    // The input column holds the text after the gesture. "hi" remains after Return because the
    // recording send action doesn't empty the input. Shift+Return makes no call and just adds the
    // line break. For a paste the call names the text before and after: "see " plus the clipboard
    // gives "pasted see |see from the clipboard".
    for (const Case& c : std::initializer_list<Case>{
             {"Return sends",
              QStringLiteral("hi"),
              key(Qt::Key_Return),
              {QStringLiteral("send")},
              QStringLiteral("hi")},
             {"keypad Enter sends",
              QStringLiteral("hi"),
              key(Qt::Key_Enter, Qt::KeypadModifier),
              {QStringLiteral("send")},
              QStringLiteral("hi")},
             {"Ctrl+Return sends",
              QStringLiteral("hi"),
              key(Qt::Key_Return, Qt::ControlModifier),
              {QStringLiteral("send")},
              QStringLiteral("hi")},
             {"Shift+Return breaks the line",
              QStringLiteral("hi"),
              key(Qt::Key_Return, Qt::ShiftModifier),
              {},
              QStringLiteral("hi\n")},
             {"Escape collapses",
              QStringLiteral("hi"),
              key(Qt::Key_Escape),
              {QStringLiteral("escape")},
              QStringLiteral("hi")},
             {"a paste into an empty input",
              QString(),
              key(Qt::Key_V, Qt::ControlModifier),
              {QStringLiteral("pasted |from the clipboard")},
              QStringLiteral("from the clipboard")},
             {"a paste after typed text",
              QStringLiteral("see "),
              key(Qt::Key_V, Qt::ControlModifier),
              {QStringLiteral("pasted see |see from the clipboard")},
              QStringLiteral("see from the clipboard")},
         }) {
        SCOPED_TRACE(c.name);
        AskFeed feed;
        SidebarState state;
        auto view = show(feed, state);
        ASSERT_TRUE(view);
        // Key events go to the window's focused item, so the window is activated and the input
        // focused before typing.
        view->requestActivate();
        ASSERT_TRUE(test::focusByName(view->rootObject(), L::text(QStringLiteral("ask.input.aria"))));
        // Typed as real keys, which leaves the cursor at the end for the gesture that follows.
        // toLatin1() yields 0 for characters outside Latin-1, so new cases must keep to that
        // range.
        for (const QChar ch : c.typed)
            QTest::keyClick(view.get(), ch.toLatin1());
        test::drainEvents();
        // Drops whatever was recorded while typing, so the list holds the gesture's calls alone.
        view->rootObject()->setProperty("calls", QStringList());
        c.gesture(*view);
        test::drainEvents();
        EXPECT_EQ(calls(*view), c.calls);
        EXPECT_EQ(state.input(), c.input);
    }
}

TEST_F(AskTabViewTest, FocusRequestPutsTheFocusIntoTheInput)
{
    AskFeed feed;
    SidebarState state;
    feed.add(translated(QStringLiteral("早"), QStringLiteral("Morning")));
    auto view = show(feed, state);
    ASSERT_TRUE(view);
    view->requestActivate();
    // The focus is first put elsewhere; otherwise the input might already have it and the request
    // would prove nothing.
    ASSERT_TRUE(test::focusByName(view->rootObject(), L::text(QStringLiteral("ask.send"))));
    state.requestFocus();
    test::drainEvents();
    ASSERT_TRUE(view->activeFocusItem());
    EXPECT_EQ(test::accessibleName(view->activeFocusItem()), L::text(QStringLiteral("ask.input.aria")));
    EXPECT_EQ(state.inputView(), view->activeFocusItem()) << "the live input is the state's input view";
}

// A drop inserts text without a paste key: it is reported as a paste, so that sending it unchanged counts as pasted.
TEST_F(AskTabViewTest, DroppedTextCountsAsAPaste)
{
    struct Case {
        const char* name;
        QString typed;
        QString expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"into an empty input", QString(), QStringLiteral("pasted |dropped words")},
             {"after typed text", QStringLiteral("see "), QStringLiteral("pasted see |see dropped words")},
         }) {
        SCOPED_TRACE(c.name);
        AskFeed feed;
        SidebarState state;
        // The starting text is set through the state here, since a drop needs neither keys nor
        // focus.
        state.setInput(c.typed);
        auto view = show(feed, state);
        ASSERT_TRUE(view);
        QQuickItem* field = test::control(view->rootObject(), L::text(QStringLiteral("ask.input.aria")));
        ASSERT_TRUE(field);
        // At the end of the text: below its last line.
        const QPoint at = field->mapToScene(QPointF(field->width() - 12, field->height() - 6)).toPoint();
        // The drag events carry just a pointer to this data, so it has to live until the drop has
        // been handled.
        QMimeData data;
        data.setText(QStringLiteral("dropped words"));
        view->rootObject()->setProperty("calls", QStringList());
        // Enter and move come first because Qt Quick hands a drop to the item that accepted the
        // drag before it. A lone drop event would reach nobody.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &drop);
        test::drainEvents();
        // Exactly one call for the whole sequence: entering and moving must not report anything.
        EXPECT_EQ(calls(*view), QStringList{c.expected});
        EXPECT_EQ(state.input(), c.typed + QStringLiteral("dropped words"));
    }
}

TEST_F(AskTabViewTest, OriginRowOpensAndClosesTheWholeQuestion)
{
    AskFeed feed;
    SidebarState state;
    auto entry = test::entry(longQuestion, AskCard::answer(), AskOrigin::screenshot);
    feed.add(entry);
    auto view = show(feed, state);
    ASSERT_TRUE(view);
    // The row's accessible name holds the origin and the full question even while the row is
    // closed and the visible text is cut, so the same name finds it in both states.
    const QString name = L::text(QStringLiteral("ask.origin.screenshot")) + QStringLiteral(": ") + longQuestion;
    QQuickItem* row = test::control(view->rootObject(), name);
    ASSERT_TRUE(row);
    // Measured instead of assumed, so the test doesn't depend on font size. The open row must
    // exceed it by half, which a second line brings about, and closing must return to exactly this
    // height.
    const qreal closed = row->height();
    ASSERT_TRUE(test::press(view->rootObject(), name));
    test::drainEvents();
    EXPECT_TRUE(entry->open()->sourceOpen());
    EXPECT_GT(row->height(), closed * 1.5) << "the whole question on several lines";
    ASSERT_TRUE(test::press(view->rootObject(), name));
    test::drainEvents();
    EXPECT_FALSE(entry->open()->sourceOpen());
    EXPECT_EQ(row->height(), closed);
}

TEST_F(AskTabViewTest, UndoBarOnlyInTheWindowThatCleared)
{
    AskFeed feed;
    // Two windows share one feed but have a state each. The feed remembers which state cleared it,
    // and the bar shows just there.
    SidebarState cleared;
    SidebarState other;
    feed.add(translated(QStringLiteral("早"), QStringLiteral("Morning")));
    feed.clear(&cleared);
    const QString undo = L::text(QStringLiteral("ask.clear.undo"));
    auto mine = show(feed, cleared);
    auto theirs = show(feed, other);
    ASSERT_TRUE(mine && theirs);
    EXPECT_FALSE(test::control(theirs->rootObject(), undo));
    ASSERT_TRUE(test::press(mine->rootObject(), undo));
    EXPECT_EQ(calls(*mine), QStringList{QStringLiteral("undoClear")});
    // The press was merely recorded, so the test restores the entries itself. The bar then goes
    // away and the clear button returns with the entry.
    feed.undoClear();
    test::drainEvents();
    EXPECT_FALSE(test::control(mine->rootObject(), undo));
    EXPECT_TRUE(test::control(mine->rootObject(), L::text(QStringLiteral("ask.clear.tip"))));
}

// The distance between the visible bottom and the end of the list.
qreal distanceFromEnd(QQuickItem* list)
{
    // The list's content may start at a value other than 0, so originY must be counted in. With
    // originY -100, contentHeight 1000, contentY 480 and height 420 the result is -100 + 1000 -
    // 480 - 420 = 0: the list is at its end.
    return list->property("originY").toReal() + list->property("contentHeight").toReal() -
           list->property("contentY").toReal() - list->height();
}

TEST_F(AskTabViewTest, FollowsTheFeedUntilTheUserScrollsAway)
{
    AskFeed feed;
    SidebarState state;
    for (int i = 0; i < 12; ++i)
        feed.add(translated(QStringLiteral("第%1个问题").arg(i + 1), QStringLiteral("Question %1").arg(i + 1)));
    auto view = show(feed, state, {{QStringLiteral("tall"), 420}});
    ASSERT_TRUE(view);
    QQuickItem* list = findNamed(view->rootObject(), "feedList");
    ASSERT_TRUE(list);
    // Makes sure there is room to scroll; with a short list the drag below couldn't leave the end.
    ASSERT_GT(list->property("contentHeight").toReal(), list->height() * 2);
    EXPECT_LT(distanceFromEnd(list), 1) << "shown at its end";

    feed.add(translated(QStringLiteral("新的"), QStringLiteral("A new one")));
    // Grabbing the window forces a layout and a frame, which positions the new entry; draining
    // then delivers what that queued.
    view->grabWindow();
    test::drainEvents();
    EXPECT_LT(distanceFromEnd(list), 1) << "a new entry is followed";
    EXPECT_FALSE(state.feedScroll()->newResult());

    // The user drags the list down (towards its start), holds still and lets go: the end of the drag decides.
    QPoint at(200, 60);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, at);
    // Fifteen steps of 20 move the pointer from y 60 to 360, inside the window's height of 420,
    // and pull the list 300 or a little less away from its end.
    for (int step = 0; step < 15; ++step) {
        at += QPoint(0, 20);
        QTest::mouseMove(view.get(), at, 16);
    }
    // The wait of 300 ms before the release lets the drag's speed fade, so the list doesn't flick
    // on and shift the position measured below.
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, at, 300);
    // The end of the movement is reported through the event loop, so the test waits for it, for at
    // most two seconds, before it reads the position.
    ASSERT_TRUE(test::runUntil([&] { return !state.feedScroll()->stick(); }, std::chrono::seconds(2)));
    const qreal position = list->property("contentY").toReal();
    feed.add(translated(QStringLiteral("又一个"), QStringLiteral("Another one")));
    view->grabWindow();
    test::drainEvents();
    EXPECT_TRUE(state.feedScroll()->newResult());
    EXPECT_EQ(list->property("contentY").toReal(), position) << "the list stays where the user left it";
    const QString notice = L::text(QStringLiteral("ask.newResult"));
    ASSERT_TRUE(test::press(view->rootObject(), notice));
    view->grabWindow();
    test::drainEvents();
    EXPECT_TRUE(state.feedScroll()->stick());
    EXPECT_FALSE(state.feedScroll()->newResult());
    EXPECT_LT(distanceFromEnd(list), 1);
    EXPECT_FALSE(test::control(view->rootObject(), notice));

    // A scroll target: an entry aligned at the bottom.
    state.feedScroll()->setStick(false);
    // The oldest entry is at the very top, so aligning its bottom with the visible bottom would
    // need space above it. The list stops at its start instead, which is what the position check
    // expects. The target is used up once reached.
    state.feedScroll()->setScrollTarget(feed.entries().front()->idText());
    view->grabWindow();
    test::drainEvents();
    EXPECT_FALSE(state.feedScroll()->scrollTarget());
    EXPECT_EQ(list->property("contentY").toReal(), list->property("originY").toReal())
        << "the first entry's bottom at the visible bottom: the start of the list";
}

// A change question's box deep in the feed: a scroll target naming its anchor centres it.
TEST_F(AskTabViewTest, ScrollTargetCentresAnAnchorInsideAnEntry)
{
    AskFeed feed;
    SidebarState state;
    // Three entries before and six after the change question leave room on both sides, so the box
    // can be centred without the list stopping at its start or end.
    for (int i = 0; i < 3; ++i)
        feed.add(translated(QStringLiteral("第%1个问题").arg(i + 1), QStringLiteral("Question %1").arg(i + 1)));
    auto grammar = checked();
    // Creates the question about the first change before the entry is added; without it there
    // would be no box to scroll to.
    ASSERT_TRUE(grammar->changeAsk(0));
    feed.add(grammar);
    for (int i = 0; i < 6; ++i)
        feed.add(translated(QStringLiteral("后来的"), QStringLiteral("Later %1").arg(i + 1)));
    auto view = show(feed, state, {{QStringLiteral("tall"), 420}});
    ASSERT_TRUE(view);
    QQuickItem* list = findNamed(view->rootObject(), "feedList");
    ASSERT_TRUE(list);
    // The anchor is built from the entry's id and the change's index. The box carries the same
    // string as its object name, which is how it is found below.
    const QString anchor = ChangeAsk::anchorId(grammar->id(), 0);
    state.feedScroll()->setStick(false);
    state.feedScroll()->setScrollTarget(anchor);
    view->grabWindow();
    test::drainEvents();
    EXPECT_FALSE(state.feedScroll()->scrollTarget());
    QQuickItem* box = findNamed(view->rootObject(), anchor.toUtf8().constData());
    ASSERT_TRUE(box) << "the box's entry is shown";
    // Mapped to the list itself and not to its scrolled content, so the value is a position in the
    // visible area. It may differ from the middle by up to 2 to allow for rounding.
    const qreal middle = box->mapToItem(list, QPointF(0, box->height() / 2)).y();
    EXPECT_NEAR(middle, list->height() / 2, 2);
}

} // namespace
} // namespace vantrop
