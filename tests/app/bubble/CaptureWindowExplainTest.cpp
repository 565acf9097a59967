// The capture window's explanation and notes tabs under openbox (scripts/with-desktop.sh), over a fake host with the
// real translate, write and grammar-notes clients on a scripted transport: what the page is loaded with, the bubble
// results it explains and what collapsing brings back, the page's requests, and the notes tab in both usage modes.
#include "app/bubble/CaptureWindowController.h"

#include "app/ask/SidebarState.h"
#include "app/bubble/ExplainText.h"
#include "app/cards/GrammarModel.h"
#include "app/notes/GrammarNotesModel.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/SidebarWindow.h"
#include "app/ui/UsageModeState.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "core/foundation/NotificationCenter.h"
#include "support/ViewChecks.h"
#include "tests/app/bubble/CaptureWindowFixture.h"
#include "tests/app/panel/PanelFixture.h"

#include <QQuickItem>

#include <algorithm>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::FakeTransport;

// Takes a capture into the explain and notes tabs and back to the bubble, checking what the page
// would be given, what is remembered for the way back and what the rest of the program is told.
// Answers go on the scripted transport before a window opens, because opening starts the window's
// work; settle then turns the event loop until the model shows the outcome. Tests on the first
// fixture read the controllers' state directly, while those on the second install a panel factory
// on the host and read the events that arrive inside a page. The usage mode is shared by the whole
// process, so the fixture sets it around each test.
const QString writePath = ApiClient::apiPrefix + QStringLiteral("/ai/write");
const QString translatePath = ApiClient::apiPrefix + QStringLiteral("/translate");
// The usual source has an application name and no host. The panel load then carries the name where
// a host would stand, so cases with this source expect "Editor" as the sourceHost.
const CaptureSource editor{CaptureKind::clipboard, QStringLiteral("Editor"), std::nullopt};

// Builds a capture that is already past its work: a text starts as Translated and an empty one as
// Input. Tests that want a check or a translation to run overwrite start with Translating.
CaptureRequest shown(const QString& text, std::optional<QString> context = std::nullopt, CaptureSource source = editor)
{
    CaptureRequest r;
    r.start = text.isEmpty() ? BubbleState::Input : BubbleState::Translated;
    r.text = text;
    r.source = std::move(source);
    r.context = std::move(context);
    return r;
}

class CaptureWindowExplainTest : public test::CaptureWindowFixture {
protected:
    // UsageModeState::shared() outlives the fixture, and a test may leave it on the work mode, as
    // the notes tab test does. Setting it here keeps the result of one test independent of those
    // run before it.
    CaptureWindowExplainTest() { UsageModeState::shared().set(UsageModes::learning); }
    // Runs after TearDown has destroyed the windows, so no open sidebar reacts to the mode going
    // back.
    ~CaptureWindowExplainTest() override { UsageModeState::shared().set(UsageModes::learning); }

    // A grammar capture of `draft` checked to `corrected` in `language`.
    CaptureWindowController& checked(const QString& draft, const QString& corrected, const char* language)
    {
        // Queued before open(), which calls startWork() and so sends the check before it returns.
        host.server.transport->enqueue(
            writePath, FakeTransport::ok(JSONValue::object({{QStringLiteral("language"), QString::fromLatin1(language)},
                                                            {QStringLiteral("corrected"), corrected}})));
        CaptureRequest request = shown(draft);
        // Translating is the state in which the window still has its work to do, and grammar turns
        // that work into a request to the write path instead of the translate path.
        request.start = BubbleState::Translating;
        request.grammar = true;
        CaptureWindowController& window = open(request);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void. After a timeout of five seconds the failure is recorded and the caller
        // goes on with a window without a result.
        EXPECT_TRUE(settle([&] { return window.model().grammar()->hasResult(); }));
        return window;
    }

    // The notes tab's first load finds the notes unreachable.
    void scriptNotes()
    {
        // One answer is queued for each path, which covers a single load, so a test that opens
        // several windows calls this again before each of them.
        for (const char* path : {"/grammar/points", "/writing/stats"}) {
            host.server.transport->enqueue(ApiClient::apiPrefix + QString::fromLatin1(path), FakeTransport::failure());
        }
    }

    // A capture of `text` translated to `translation`.
    CaptureWindowController& translated(const QString& text, const QString& translation)
    {
        host.server.transport->enqueue(translatePath, FakeTransport::ok(JSONValue::object(
                                                          {{QStringLiteral("translated"), translation},
                                                           {QStringLiteral("termType"), QStringLiteral("sentence")}})));
        CaptureRequest request = shown(text);
        request.start = BubbleState::Translating;
        CaptureWindowController& window = open(request);
        EXPECT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
        // The reference stays valid when more windows are opened: the fixture's vector holds
        // unique_ptrs, so its growth moves the pointers and not the controllers. It ends when
        // TearDown clears the vector.
        return window;
    }
};

// Opens one window for each case and reads the load it would hand to the page. The text is always
// sent, cut if need be. The context is sent only if it contains the text and fits the limit after
// its white space is collapsed; otherwise the text serves as its own context.
TEST_F(CaptureWindowExplainTest, ThePanelLoadIsTheTextCutToTheLimitWithAContextThatHoldsIt)
{
    // 500 units over the limit, so the expected sentence is the first 2000.
    const QString longText = QString(2500, QLatin1Char('a'));
    // A pair of surrogates across the limit is left out whole.
    const QString pairAtLimit = QString(1999, QLatin1Char('b')) + QStringLiteral("\U0001F600") + QStringLiteral("tail");
    // text, context and source go into the capture; sentence, loadContext and sourceHost are the
    // fields expected in the load.
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> context;
        CaptureSource source;
        QString sentence;
        QString loadContext;
        QString sourceHost;
    };
    // The context over the limit is 12 + 2000 = 2012 units long. It does contain the text, yet it
    // is dropped for its length and not cut, because a cut could remove the part that surrounds
    // the text.
    for (const Case& c : std::initializer_list<Case>{
             {"a context around the text, white space collapsed", QStringLiteral("Hello there"),
              QStringLiteral("  Well,\n  Hello there   friend "),
              CaptureSource{CaptureKind::clipboard, QStringLiteral("Browser"), QStringLiteral("example.org")},
              QStringLiteral("Hello there"), QStringLiteral("Well, Hello there friend"), QStringLiteral("example.org")},
             {"a context without the text", QStringLiteral("Hello there"), QStringLiteral("Something else"), editor,
              QStringLiteral("Hello there"), QStringLiteral("Hello there"), QStringLiteral("Editor")},
             {"no context, a manual source", QStringLiteral("Hello there"), std::nullopt, CaptureSource::manual,
              QStringLiteral("Hello there"), QStringLiteral("Hello there"), QString()},
             {"a context over the limit", QStringLiteral("Hello there"),
              QStringLiteral("Hello there ") + QString(2000, QLatin1Char('x')), editor, QStringLiteral("Hello there"),
              QStringLiteral("Hello there"), QStringLiteral("Editor")},
             {"a text over the limit", longText, std::nullopt, editor, longText.left(2000), longText.left(2000),
              QStringLiteral("Editor")},
             {"a surrogate pair at the limit", pairAtLimit, std::nullopt, editor, pairAtLimit.left(1999),
              pairAtLimit.left(1999), QStringLiteral("Editor")},
         }) {
        SCOPED_TRACE(c.name);
        CaptureWindowController& window = open(shown(c.text, c.context, c.source));
        const std::optional<PanelLoad> load = window.explainTab().currentPanelLoad();
        // Fatal, since the lines below dereference the optional.
        ASSERT_TRUE(load);
        EXPECT_EQ(load->sentence, c.sentence);
        EXPECT_EQ(load->context, c.loadContext);
        EXPECT_EQ(load->sourceHost, c.sourceHost);
        // A capture that was not explained from a bubble's result has no grammar part and no
        // follow-up to pass on.
        EXPECT_EQ(load->grammar, std::nullopt);
        EXPECT_EQ(load->followup, std::nullopt);
        window.close();
    }
    // Kept out of the table because the loop requires a load, while here the right answer is none.
    CaptureWindowController& empty = open(shown(QString()));
    EXPECT_EQ(empty.explainTab().currentPanelLoad(), std::nullopt) << "nothing to load for an empty text";
}

// Expanding takes one of two routes. A result worth explaining replaces the model's text, turns
// this very window into the sidebar and stores the bubble's draft for the way back. In the other
// case the window asks the host to open the sidebar and leaves its own text, context and mode as
// they were.
TEST_F(CaptureWindowExplainTest, TheBubblesExpandExplainsAGrammarResultOrTheEnglishOfANativeText)
{
    // Three sentences: translated rather than rephrased.
    const QString native = QStringLiteral("会議は金曜日です。場所は三階です。時間は十時です。");
    struct Case {
        const char* name;
        bool grammar;         // a grammar check, else a translation
        QString draft;        // the captured text
        QString answer;       // its correction or translation
        const char* language; // of a grammar check
        bool explains;
        QString text;                   // the model's text once explained
        std::optional<QString> context; // its context
        // true stands for the grammar tab, false for the translation, and none means that there is
        // no bubble to go back to.
        std::optional<bool> returnTo;   // the tab collapsing returns to
        bool record;                    // a writing record goes with it
    };
    const QString apple = QStringLiteral("I have an apple");
    const QString meeting = QStringLiteral("The meeting moved to Friday");
    // The expected contexts are built with whatTheUserMeant from the explained English and the
    // captured draft, so the table does not repeat its wording. An English draft gets no such
    // context: in the first case only the corrected sentence is explained.
    const std::initializer_list<Case> cases{
        {"an English grammar result: its output, no context", true, QStringLiteral("i has a apple"), apple, "en", true,
         apple, std::nullopt, true, true},
        {"a grammar result of another language: what the user meant goes with it", true, QStringLiteral("我有一个苹果"),
         apple, "zh", true, apple, whatTheUserMeant(apple, QStringLiteral("我有一个苹果")), true, true},
        {"a native-language text translated: the English explained", false, native, meeting, "", true, meeting,
         whatTheUserMeant(meeting, native), false, false},
        {"an English text translated: the sidebar opens as it is", false, QStringLiteral("The meeting moved"),
         QStringLiteral("会議が移動しました"), "", false, QStringLiteral("The meeting moved"), std::nullopt,
         std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is shared by all the cases, so its lists are emptied to hold only what this
        // case's expand causes.
        host.sidebarsClosedFor.clear();
        host.openedInSidebar.clear();
        CaptureWindowController& window =
            c.grammar ? checked(c.draft, c.answer, c.language) : translated(c.draft, c.answer);
        // Read before expand(), which may replace the model's text. The stored way back is
        // compared with this earlier value.
        const QString draft = window.model().text();
        window.model().gestures()->expand();
        // Lets work that the gesture queued run before the state is read; otherwise a late change
        // of mode or a second call to the host would go unnoticed.
        test::drainEvents();
        EXPECT_EQ(window.model().text(), c.text);
        EXPECT_EQ(window.model().context(), c.context);
        EXPECT_EQ(window.sidebarState().returnTo(), c.returnTo);
        EXPECT_EQ(window.explainTab().explainRecord().has_value(), c.record);
        if (c.explains) {
            EXPECT_EQ(window.mode(), CaptureWindowController::Mode::sidebar);
            EXPECT_EQ(window.sidebarState().tab(), MainTab::explain);
            // Comparing the whole list also counts the calls: the host must have been told once,
            // with this window.
            EXPECT_EQ(host.sidebarsClosedFor, std::vector<CaptureWindowController*>{&window});
            EXPECT_TRUE(host.openedInSidebar.empty());
            // Guards the two dereferences below.
            ASSERT_TRUE(window.explainTab().grammarReturn());
            EXPECT_EQ(window.explainTab().grammarReturn()->draft, draft);
            EXPECT_EQ(window.explainTab().grammarReturn()->source, editor);
        } else {
            // Opening the sidebar is left to the host here, so the window must still be a bubble
            // and have nothing to return to.
            EXPECT_EQ(window.mode(), CaptureWindowController::Mode::bubble);
            EXPECT_EQ(host.openedInSidebar, std::vector<CaptureWindowController*>{&window});
            EXPECT_FALSE(window.explainTab().grammarReturn());
        }
        window.close();
    }
}

// The card's own explain button, pressed in the bubble, explains the whole result as the bubble's expand does.
TEST_F(CaptureWindowExplainTest, TheGrammarCardsExplainButtonExplainsTheWholeResult)
{
    // The button is looked up below by its aria label, so accessibility is switched on before the
    // window builds its items.
    QAccessible::setActive(true);
    const QString apple = QStringLiteral("I have an apple");
    CaptureWindowController& window = checked(QStringLiteral("i has a apple"), apple, "en");
    // Gives the card's items a turn of the event loop before the button is searched for.
    test::drainEvents();
    ASSERT_TRUE(test::press(window.panel().contentItem(), L::text(QStringLiteral("check.explain.aria"))));
    test::drainEvents();
    EXPECT_EQ(window.mode(), CaptureWindowController::Mode::sidebar);
    EXPECT_EQ(window.sidebarState().tab(), MainTab::explain);
    EXPECT_EQ(window.model().text(), apple);
    EXPECT_EQ(window.sidebarState().returnTo(), std::optional<bool>(true));
    EXPECT_TRUE(window.explainTab().explainRecord().has_value());
    window.close();
}

// A round trip: explaining puts the corrected sentence into the model and keeps the draft aside,
// and collapsing puts the draft back. The way back, its tab and the writing record must all be
// cleared with it, or a later collapse would return to a bubble that has already been restored.
TEST_F(CaptureWindowExplainTest, CollapsingAfterAnExplainedGrammarResultBringsTheBubblesCheckBack)
{
    CaptureWindowController& window = checked(QStringLiteral("i has a apple"), QStringLiteral("I have an apple"), "en");
    window.explainTab().explainGrammar(0, true);
    ASSERT_EQ(window.mode(), CaptureWindowController::Mode::sidebar);
    ASSERT_EQ(window.model().text(), QStringLiteral("I have an apple"));
    // Counted after the explanation, so that any difference below comes from the collapse alone.
    const qsizetype checks = host.server.transport->requests(writePath).size();

    window.sidebar().collapse();
    EXPECT_EQ(window.mode(), CaptureWindowController::Mode::bubble);
    EXPECT_EQ(window.model().text(), QStringLiteral("i has a apple"));
    EXPECT_EQ(window.model().tab(), BubbleTab::Grammar);
    EXPECT_FALSE(window.explainTab().grammarReturn());
    EXPECT_EQ(window.sidebarState().returnTo(), std::nullopt);
    EXPECT_EQ(window.explainTab().explainRecord(), std::nullopt);
    // A new check might be queued rather than sent at once. The events are drained first so that
    // such a request would show in the count.
    test::drainEvents();
    EXPECT_TRUE(window.model().grammar()->hasResult());
    EXPECT_EQ(host.server.transport->requests(writePath).size(), checks) << "the shown result answers the text";
    window.close();
}

// A new capture has nothing to do with the draft of the explained result. If the way back or the
// record survived the load, collapsing would bring back a foreign text, or a later save would
// store the old result under the new sentence.
TEST_F(CaptureWindowExplainTest, ANewCaptureInTheExplainTabForgetsTheBubbleItCameFrom)
{
    CaptureWindowController& window = checked(QStringLiteral("i has a apple"), QStringLiteral("I have an apple"), "en");
    window.explainTab().explainGrammar(0, true);
    // Shows that there is something to forget; without it the checks after load() could pass on a
    // window that never stored a way back.
    ASSERT_TRUE(window.explainTab().grammarReturn());
    window.load(shown(QStringLiteral("Another sentence")));
    EXPECT_FALSE(window.explainTab().grammarReturn());
    EXPECT_EQ(window.sidebarState().returnTo(), std::nullopt);
    EXPECT_EQ(window.explainTab().explainRecord(), std::nullopt);
    EXPECT_EQ(window.model().text(), QStringLiteral("Another sentence"));
    window.close();
}

// The window is told the name of each action the page sends and pins the bubble for questions, so
// that an answer being waited for does not vanish with it. The last case would fail if a question
// toggled the pin instead of setting it.
TEST_F(CaptureWindowExplainTest, AQuestionOfThePagePinsTheBubbleOnce)
{
    struct Case {
        const char* name;
        const char* action;
        bool pinnedBefore;
        bool pinnedAfter;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a grammar question pins", "qz:grammarAsk", false, true},
             {"a follow-up question pins", "qz:aiFollowup", false, true},
             {"a lookup does not", "qz:lookupEntry", false, false},
             {"a pinned bubble stays pinned", "qz:grammarAsk", true, true},
         }) {
        SCOPED_TRACE(c.name);
        CaptureWindowController& window = open(shown(QStringLiteral("Hello there")));
        window.model().setPinned(c.pinnedBefore);
        window.explainTab().requestSent(QString::fromLatin1(c.action));
        EXPECT_EQ(window.model().isPinned(), c.pinnedAfter);
        window.close();
    }
}

// Two conditions must hold before the notes are told: the action writes a record, and the reply
// says ok. A saved mark has only the second, and a refused record only the first.
TEST_F(CaptureWindowExplainTest, OnlyASavedWritingRecordTellsTheNotes)
{
    int posted = 0;
    // Delivered on the posting queue, so the count can be compared right after requestDone without
    // turning the event loop.
    const auto observer = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(grammarNotesChanged),
                                                                          NotificationCenter::Queue::posting,
                                                                          [&posted](const Notification&) { ++posted; });
    const JSONValue ok = JSONValue::object({{QStringLiteral("ok"), true}});
    const JSONValue failed =
        JSONValue::object({{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("no")}});
    struct Case {
        const char* name;
        const char* action;
        JSONValue reply;
        int posted;
    };
    CaptureWindowController& window = open(shown(QStringLiteral("Hello there")));
    // The empty reply stands for an answer of unexpected shape: a missing ok counts as not saved,
    // just as ok set to false does.
    for (const Case& c : std::initializer_list<Case>{
             {"a record saved", "qz:writingSave", ok, 1},
             {"a record extended", "qz:writingAppend", ok, 1},
             {"a record not saved", "qz:writingSave", failed, 0},
             {"a reply without ok", "qz:writingSave", JSONValue::object({}), 0},
             {"another action", "qz:saveMarks", ok, 0},
         }) {
        SCOPED_TRACE(c.name);
        // One window and one observer serve the whole table, so the count starts again for each
        // case.
        posted = 0;
        window.explainTab().requestDone(QString::fromLatin1(c.action), c.reply);
        EXPECT_EQ(posted, c.posted);
    }
    // The observer writes to a local variable through a reference, and the default centre outlives
    // this test. Left in place, it would write to a dead stack frame at the next post.
    NotificationCenter::defaultCenter().removeObserver(observer);
    window.close();
}

// Covers both ways the mode acts: on a window opened in that mode, and on a sidebar that already
// shows the notes when the mode changes.
TEST_F(CaptureWindowExplainTest, TheNotesTabBelongsToTheLearningMode)
{
    struct Case {
        const char* name;
        QString mode;
        MainTab shown;
        bool model;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"learning: the notes with their model", UsageModes::learning, MainTab::notes, true},
             {"work: the Ask tab instead", UsageModes::work, MainTab::ask, false},
         }) {
        SCOPED_TRACE(c.name);
        // Set before the window opens, so the sidebar is built in this mode from the start.
        UsageModeState::shared().set(c.mode);
        host.remembered.clear();
        scriptNotes();
        CaptureWindowController& window = open(shown(QString()));
        window.expand(MainTab::ask);
        // The sidebar starts on Ask and the same key is pressed in both modes. Learning moves to
        // the notes and creates their model; work ends on Ask and creates none.
        window.sidebarWindow()->onTabKey(3);
        EXPECT_EQ(window.sidebarState().tab(), c.shown);
        EXPECT_EQ(window.explainTab().notesModel() != nullptr, c.model);
        window.close();
    }

    // The table ended in the work mode, in which the notes tab could not be opened for the second
    // half.
    UsageModeState::shared().set(UsageModes::learning);
    scriptNotes();
    CaptureWindowController& window = open(shown(QString()));
    window.expand(MainTab::notes);
    ASSERT_EQ(window.sidebarState().tab(), MainTab::notes);
    UsageModeState::shared().set(UsageModes::work);
    // The sidebar may follow the change of mode through the event loop, so the tab is waited for
    // and not read at once.
    EXPECT_TRUE(settle([&] { return window.sidebarState().tab() == MainTab::ask; }))
        << "the work mode takes the notes tab away from an open sidebar";
    window.close();
}

// The same over a real panel on the recording page of tests/app/panel/fixture, its requests answered {"ok":true}.
class CaptureWindowPanelTest : public CaptureWindowExplainTest {
protected:
    // The factory is installed before any window opens, so a window of these tests that asks the
    // host for a panel gets this one. It uses the fixture's engine, which outlives the windows
    // destroyed in TearDown.
    CaptureWindowPanelTest()
    {
        host.makePanel = [this]() -> std::unique_ptr<PanelView> {
            // Ignores the request, so whatever the page asks for is answered without a scripted
            // transport reply.
            PanelView::Dispatch dispatch = [](JSONValue) { return answer(); };
            return PanelView::create(std::move(dispatch), engine, test::panelFixture("page"));
        };
    }

    static QCoro::Task<JSONValue> answer() { co_return JSONValue::object({{QStringLiteral("ok"), true}}); }
    // A reply with data, in the shape of a translated word, for a page that needs a translation
    // before it can go on.
    static QCoro::Task<JSONValue> translation()
    {
        co_return JSONValue::object(
            {{QStringLiteral("ok"), true},
             {QStringLiteral("data"), JSONValue::object({{QStringLiteral("translated"), QStringLiteral("赔偿")},
                                                         {QStringLiteral("termType"), QStringLiteral("word")}})}});
    }

    // Evaluation is asynchronous, so this turns the event loop for up to 20 seconds, well over the
    // 5 of settle(), to leave time for the web engine to start. An empty optional means that no
    // answer came.
    std::optional<QVariant> js(CaptureWindowController& window, const QString& script)
    {
        return test::waitFor(window.panelView()->evaluate(script), 20s);
    }
    // The page took events: it said it is ready.
    void ready(CaptureWindowController& window)
    {
        // A fatal failure here only leaves this function. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that their test stops too.
        ASSERT_TRUE(window.panelView());
        ASSERT_TRUE(settle([&] {
            // Asked repeatedly, because the script may run before the page has loaded. Both names
            // must exist before the ready message below can be posted to anyone.
            const std::optional<QVariant> ok = js(window, QStringLiteral("typeof window.__post === 'function' && "
                                                                         "!!window.__bridge"));
            return ok && ok->toBool();
        }));
        js(window, QStringLiteral("window.__post(JSON.stringify({host: 'ready'}))"));
    }
    // The events of one name the page received, as JSON texts of their data.
    QStringList events(CaptureWindowController& window, const char* name)
    {
        // Events just raised by the controllers may still be queued, so they are passed on before
        // the page is asked what it received.
        test::drainEvents();
        // The data is encoded twice. The outer list is parsed below, and each item remains a JSON
        // text, so tests can compare a missing value as "null" and a list as "[1,3]".
        const std::optional<QVariant> value =
            js(window, QStringLiteral("JSON.stringify(window.__events.filter(e => e[0] === '%1').map(e => "
                                      "JSON.stringify(e[1])))")
                           .arg(QLatin1String(name)));
        if (!value) {
            // Recorded here because the empty list returned next looks the same as a page that
            // received no events.
            ADD_FAILURE() << "the page did not answer";
            return {};
        }
        QStringList list;
        const JSONValue parsed = JSONParser::parse(value->toString());
        if (const auto items = parsed.arrayValue()) {
            for (const JSONValue& item : *items) {
                list.append(item.stringValue().value_or(QString()));
            }
        }
        return list;
    }
};

// Follows one page through a change of tab, a new capture and a text that is too long. The page
// keeps all its events, so the count of loads is a running total: still 1 after coming back to the
// tab and 2 after the second text.
TEST_F(CaptureWindowPanelTest, TheExplainTabLoadsThePageOnceForEachText)
{
    CaptureWindowController& window = open(shown(QStringLiteral("Hello there")));
    window.expand(MainTab::explain);
    ASSERT_NO_FATAL_FAILURE(ready(window));
    EXPECT_EQ(host.panelsMade, 1);
    EXPECT_EQ(window.sidebarState().explainPage()->panel(), SidebarPanelState::panel());
    EXPECT_EQ(window.explainTab().panelShows(), window.explainTab().currentPanelLoad());
    ASSERT_TRUE(settle([&] { return events(window, "load").size() == 1; }));
    EXPECT_TRUE(events(window, "load").front().contains(QStringLiteral("\"Hello there\"")));
    QQuickItem* web = window.panelView()->webView();
    EXPECT_EQ(web->window(), window.sidebarWindow()) << "the web view is placed in the sidebar";
    EXPECT_TRUE(web->isVisible());

    window.sidebar().userSelectedTab(MainTab::ask);
    test::drainEvents();
    EXPECT_FALSE(web->isVisible()) << "hidden behind another tab";
    window.sidebar().userSelectedTab(MainTab::explain);
    test::drainEvents();
    EXPECT_TRUE(web->isVisible());
    EXPECT_EQ(events(window, "load").size(), 1) << "the same text is not loaded again";

    window.load(shown(QStringLiteral("Another sentence")));
    ASSERT_TRUE(settle([&] { return events(window, "load").size() == 2; }));
    EXPECT_TRUE(events(window, "load").back().contains(QStringLiteral("Another sentence")));
    EXPECT_EQ(host.panelsMade, 1) << "one panel for the window's life";

    // 100 units over the limit of 2000. Loading the edited text from the sidebar leaves a note
    // that names the limit, so the user knows that the page explains only part of it.
    window.model().setText(QString(2100, QLatin1Char('z')));
    window.sidebar().loadFromSidebar();
    EXPECT_EQ(window.sidebarState().explainPage()->note(),
              std::optional<QString>(
                  L::text(QStringLiteral("side.clipped"), {{QStringLiteral("max"), QStringLiteral("2000")}})));
    window.close();
}

// Watches both sides of the panel: the callbacks the view raises towards its owner and the events
// that reach the page.
TEST_F(CaptureWindowPanelTest, ThePageHearsOfPinsHighlightsAndSignIns)
{
    CaptureWindowController& window = checked(QStringLiteral("i has a apple"), QStringLiteral("I have an apple"), "en");
    QList<int> corrections;
    QStringList toasts;
    // Called before the page is ready. Its highlight is still expected in the page's events at the
    // end, so an event raised this early has to be held until then.
    window.explainTab().explainGrammar(2, false);
    ASSERT_TRUE(window.panelView());
    window.panelView()->onFocusCorrection = [&](int number) { corrections.append(number); };
    window.panelView()->onToast = [&](const QString& text) { toasts.append(text); };
    ASSERT_NO_FATAL_FAILURE(ready(window));

    // The page already explains this result: a question about changes only moves the highlight.
    window.explainTab().askAboutChanges({0, 2});
    // askAboutChanges counts changes from 0 and the page counts them from 1, so {0, 2} becomes 1
    // and 3. The 2 given to explainGrammar is missing here because the callback was set after that
    // call.
    EXPECT_EQ(corrections, (QList<int>{1, 3}));
    EXPECT_EQ(window.model().text(), QStringLiteral("I have an apple"));

    window.explainTab().requestSent(QStringLiteral("qz:grammarAsk"));
    window.explainTab().requestSent(QStringLiteral("qz:aiFollowup"));
    EXPECT_EQ(toasts, QStringList{L::text(QStringLiteral("bubble.autoPinned"))}) << "only the first question pins";

    window.signedIn();
    ASSERT_TRUE(settle([&] { return !events(window, "loggedIn").isEmpty(); }));
    // The sign-in event has no data, which the page's stringify turns into null.
    EXPECT_EQ(events(window, "loggedIn"), QStringList{QStringLiteral("null")});
    // The number given to explainGrammar arrives unchanged, followed by the two changes asked
    // about together as one event.
    EXPECT_EQ(events(window, "grammarFocus"), (QStringList{QStringLiteral("2"), QStringLiteral("[1,3]")}));
    // The expected text is encoded as JSON, quotes included, because events() leaves each item
    // encoded.
    EXPECT_EQ(events(window, "toast"), QStringList{JSONValue(L::text(QStringLiteral("bubble.autoPinned"))).text()});
    window.close();
}

// Creates the panel without the recording page of the fixture, so the built page runs and its own
// script decides what to ask.
TEST_F(CaptureWindowPanelTest, TheRealPageAsksForTheExplanationOfTheText)
{
    std::vector<QString> asked; // the request types the page sent
    host.makePanel = [this, &asked]() -> std::unique_ptr<PanelView> {
        PanelView::Dispatch dispatch = [&asked](JSONValue request) {
            // A request without a type is recorded as an empty string, so the member is not
            // dereferenced when it is absent.
            asked.push_back(request.member(u"type") ? request.member(u"type")->stringValue().value_or(QString())
                                                    : QString());
            // Only the translation gets a reply with data; the other requests are answered with a
            // bare ok.
            return asked.back() == u"qz:translate" ? translation() : answer();
        };
        return PanelView::create(std::move(dispatch), engine);
    };
    CaptureWindowController& window = open(shown(QStringLiteral("indemnify")));
    window.expand(MainTab::explain);
    ASSERT_TRUE(window.panelView()) << "the page is built into share/vantrop/panel";
    // The page may send other requests first, so the test waits for the explanation to appear
    // anywhere in the list and prints the list if it never does.
    EXPECT_TRUE(settle([&] {
        return std::find(asked.begin(), asked.end(), QStringLiteral("qz:aiExplain")) != asked.end();
    })) << "asked: "
        << QStringList(asked.begin(), asked.end()).join(u' ').toStdString();
    window.close();
}

// Calls the view's callbacks directly, which tests their connection to the window without waiting
// for a page. The outcome is read right after the call, so each of these requests has to take
// effect before it returns.
TEST_F(CaptureWindowPanelTest, ThePagesOwnRequestsReachTheWindow)
{
    struct Case {
        const char* name;
        std::function<void(PanelView&)> request;
        std::function<bool(CaptureWindowController&, test::FakeCaptureHost&)> done;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"sign in", [](PanelView&p) { p.onLoginRequested(); },
              [](CaptureWindowController&w, test::FakeCaptureHost&h) {
                  return h.loginWindows.size() == 1 && w.awaitingLogin();
              }},
             {"a question", [](PanelView&p) { p.onRequestSent(QStringLiteral("qz:aiFollowup")); },
              [](CaptureWindowController&w, test::FakeCaptureHost&) { return w.model().isPinned(); }},
             {"close", [](PanelView&p) { p.onCloseRequested(); },
              [](CaptureWindowController&w, test::FakeCaptureHost&) { return w.isClosed(); }},
         }) {
        SCOPED_TRACE(c.name);
        // The sign-in case counts exactly one window, so the list starts empty for each case.
        host.loginWindows.clear();
        CaptureWindowController& window = open(shown(QStringLiteral("Hello there")));
        window.expand(MainTab::explain);
        ASSERT_TRUE(window.panelView());
        c.request(*window.panelView());
        EXPECT_TRUE(c.done(window, host));
        // In the last case the page has already closed the window, so close() runs a second time
        // there.
        window.close();
    }
}

} // namespace
} // namespace vantrop
