// Renders the follow-up thread in each of its states into PNG contact sheets (build/snapshots/followup-light.png
// and -dark.png), and checks what the view offers and sends in them.
#include "app/cards/FollowupModel.h"
#include "app/ui/Appearance.h"
#include "core/foundation/Async.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace vantrop {
namespace {

// Puts a FollowupView in a window over a real FollowupModel whose hooks and actions are scripted,
// then presses controls and compares what came out. A Thread holds the context, the scripted
// answers, a log of calls and the model; a test prepares it first and shows it second. In this QML
// each signal of the view goes to the model, so a press travels from view to model to action and
// ends as a string in Thread::calls. Questions either take a scripted reply or stay pending on a
// shared gate, which is how the waiting states are held still.
const QString threadView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Cards
Rectangle {
    required property FollowupModel model
    property bool liveInput: true
    width: 340
    height: view.implicitHeight + 24
    color: Ui.Palette.card
    FollowupView {
        id: view
        x: 12; y: 12; width: 316
        model: parent.model
        liveInput: parent.liveInput
        onSubmitRequested: model.submit()
        onCopyRequested: line => model.copy(line)
        onReplaceRequested: line => model.replace(line)
        onCloseRequested: model.close()
        onCommandReturnRequested: model.commandReturn()
        onOrganizeRequested: model.organize()
        onStandaloneRequested: index => model.standalone(index)
    }
}
)");

// Answers each question from a list of replies in order; a question without a scripted reply waits for release().
class ScriptedAsk {
public:
    // Used up from the front, one per question. Tests assign a new list between questions, which
    // also drops whatever was left over.
    QList<FollowupReply> replies;
    // Filled before a reply is chosen, so a question that is still waiting is listed here too.
    QList<QString> asked;

    // The hooks keep the context pointer and this object's address, so both must outlive the model
    // that holds the hooks and must not move. Because the pointer is read at each call, a test can
    // reset the context later and the model sees it at its next sync().
    FollowupHooks hooks(std::optional<FollowupContext>* context)
    {
        FollowupHooks hooks;
        hooks.context = [context] { return *context; };
        hooks.ask = [this](FollowupContext, QList<FollowupTurn>, QString question) {
            asked.append(question);
            // An empty list is what makes a question wait: with one reply and two questions, the
            // first is answered and the second stays pending on the gate.
            if (!replies.isEmpty())
                return answer(replies.takeFirst());
            return wait(gate);
        };
        hooks.firstQuestion = [] { return std::optional<QString>(QStringLiteral("Does it sound natural now?")); };
        hooks.canReplace = [this] { return replaceable; };
        hooks.canOrganize = [] { return true; };
        return hooks;
    }

    // Ends the wait with a successful reply reading "late". It may run twice on one object: a test
    // calls it, and then Thread's destructor does.
    void release() { gate.setValue(FollowupReply{false, QStringLiteral("late"), {}, false, 0, 0, QString()}); }

    bool replaceable = true;

private:
    static QCoro::Task<FollowupReply> answer(FollowupReply reply) { co_return reply; }
    // Static and taking the gate by value, so the suspended coroutine keeps its own handle in its
    // frame and needs no pointer to the ScriptedAsk.
    static QCoro::Task<FollowupReply> wait(OneShot<FollowupReply> gate) { co_return co_await gate; }

    OneShot<FollowupReply> gate;
};

FollowupReply reply(QString answer, QStringList english = {}, bool rewrite = false, QString next = {})
{
    // The leading false marks a reply that succeeded; the "failed" state builds its reply by hand
    // with true in that place.
    return {false, std::move(answer), std::move(english), rewrite, 0, 0, std::move(next)};
}

// A model with its context, its scripted answers and its actions' calls.
struct Thread {
    // An optional, so that a test can empty it and see the view without a thread.
    std::optional<FollowupContext> context =
        FollowupContext{FollowupKinds::grammar, QStringLiteral("i has a apple"), QStringLiteral("I have an apple."),
                        QStringLiteral("general")};
    ScriptedAsk script;
    QStringList calls;
    // Declared last and therefore destroyed first, because its hooks and actions point into
    // context, script and calls.
    FollowupModel model;

    // The hooks and actions capture addresses inside this object, so a Thread has to stay where it
    // was built. maxRounds is captured by value, as the hook is called after the constructor has
    // returned.
    explicit Thread(bool withActions = true, int maxRounds = 10)
    {
        FollowupHooks hooks = script.hooks(&context);
        hooks.maxRounds = [maxRounds](const FollowupContext&) { return maxRounds; };
        model.setHooks(hooks);
        if (withActions) {
            FollowupActions actions;
            // Logs the line untrimmed after the verb, so stray spaces added or lost on the way
            // show up in the comparison.
            actions.copy = [this](const QString& line) { calls.append(QStringLiteral("copy ") + line); };
            actions.replace = [this](const QString& line) { calls.append(QStringLiteral("replace ") + line); };
            actions.close = [this] { calls.append(QStringLiteral("close")); };
            actions.organize = [this] { calls.append(QStringLiteral("organize")); };
            actions.standalone = [this](int index) { calls.append(QStringLiteral("standalone %1").arg(index)); };
            model.setActions(actions);
        }
        // Comes after the hooks are set, since it is through them that the model reads its
        // context. A test that changes the context or the hooks afterwards calls sync() again.
        model.sync();
    }

    // The body runs before the members are destroyed, so a question still waiting gets its reply
    // while the model and the script exist.
    ~Thread() { script.release(); }

    // Sends and lets the scripted answer land.
    void ask(const QString& question, bool fromMain = false)
    {
        // Needs a scripted reply queued beforehand; without one the question would stay pending
        // and the wait below would fail.
        EXPECT_TRUE(model.send(question, fromMain));
        EXPECT_TRUE(test::runUntil([&] { return !model.current()->hasPending(); }));
    }
};

// prepare runs on a fresh Thread before its view is created, so each picture shows a view opened
// on a finished state rather than one that changed while visible.
struct State {
    const char* caption;
    bool liveInput;
    std::function<void(Thread&)> prepare;
};

std::vector<State> states()
{
    return {
        {"new thread, suggested first question", true, [](Thread&) {}},
        {"typed question", true, [](Thread& t) { t.model.setInput(QStringLiteral("Why \"an\" and not \"a\"?")); }},
        {"waiting, asked from the main input", true,
         [](Thread& t) {
             // One reply for two questions: the first is answered, the second finds the list empty
             // and stays pending for the picture.
             t.script.replies = {reply(QStringLiteral("\"Apple\" starts with a vowel sound, so it takes \"an\"."))};
             t.ask(QStringLiteral("Why \"an\"?"));
             // Calls send() directly because ask() would wait for an answer that is not coming.
             t.model.send(QStringLiteral("And why \"have\"?"), true);
         }},
        {"answered with English lines, organize", true,
         [](Thread& t) {
             // The reply has two English lines, is marked as a rewrite and names a next question,
             // so the line buttons and the new suggestion appear in one picture.
             t.script.replies = {
                 reply(QStringLiteral("Here are two more natural ways to say it:"),
                       {QStringLiteral("I've got an apple."), QStringLiteral("I have an apple with me.")}, true,
                       QStringLiteral("Which one is more casual?"))};
             t.ask(QStringLiteral("Can you make it sound more natural?"), true);
         }},
        {"failed", true,
         [](Thread& t) {
             t.script.replies = {reply(QStringLiteral("\"I\" takes \"have\"."))};
             t.ask(QStringLiteral("Why \"have\"?"));
             // Assigned only after the first answer has landed, so the failure appears below an
             // answered turn.
             t.script.replies = {FollowupReply{true, {}, {}, false, 0, 0, {}}};
             t.ask(QStringLiteral("What's the weather like?"));
         }},
        {"limit reached", true,
         [](Thread& t) {
             // Two answers use up the two rounds that the rendering test grants to this caption.
             t.script.replies = {reply(QStringLiteral("Yes, it does.")), reply(QStringLiteral("It is neutral."))};
             t.ask(QStringLiteral("Does it sound natural now?"));
             t.ask(QStringLiteral("Is it formal?"));
         }},
        {"inert copy of the input", false,
         [](Thread& t) {
             t.script.replies = {reply(QStringLiteral("It is fine for e-mail."))};
             t.ask(QStringLiteral("Can I use it in an e-mail?"));
         }},
    };
}

class FollowupViewTest : public ::testing::Test {
protected:
    // Switched on before any view exists, since the tests find their controls by accessible name.
    void SetUp() override { QAccessible::setActive(true); }
    // The theme is shared by the whole process. Clearing the override here, not at the end of the
    // test, also covers a test that an ASSERT leaves early.
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }

    // The view only gets a pointer to the model, so the Thread must outlive it; the tests declare
    // the thread first, and the view is then destroyed first. The model is passed as an initial
    // property because the QML marks it as required.
    std::unique_ptr<QQuickView> show(Thread& thread, bool liveInput = true)
    {
        auto view = views.show(threadView, {{QStringLiteral("model"), QVariant::fromValue(&thread.model)},
                                            {QStringLiteral("liveInput"), liveInput}});
        test::drainEvents();
        return view;
    }

    test::QuickViews views;
};

TEST_F(FollowupViewTest, RendersEveryStateInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Set before any view of this pass is created, so each is built in the right colours from
        // the start.
        Theme::shared().setOverride(appearance);
        QList<test::Shot> shots;
        for (const State& state : states()) {
            // The limit state is recognised by its caption and gets 2 rounds, the others 10.
            // Renaming the caption in states() without changing it here would leave two answers
            // short of the limit.
            Thread thread(true, QString::fromLatin1(state.caption) == QStringLiteral("limit reached") ? 2 : 10);
            state.prepare(thread);
            auto view = show(thread, state.liveInput);
            ASSERT_TRUE(view);
            test::drainEvents();
            shots.append({QString::fromLatin1(state.caption), view->grabWindow()});
        }
        const bool dark = isDark(appearance);
        // The sheet's background and caption colours swap with the appearance, so the captions
        // stay readable in both pictures.
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 4);
        const QString path =
            folder + (dark ? QStringLiteral("/followup-dark.png") : QStringLiteral("/followup-light.png"));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

TEST_F(FollowupViewTest, NothingShowsWithoutAThread)
{
    Thread thread;
    thread.context.reset();
    // The constructor has already synced with a context, so the model must be told to look again
    // after the reset.
    thread.model.sync();
    auto view = show(thread);
    ASSERT_TRUE(view);
    EXPECT_FALSE(test::control(view->rootObject(), L::text(QStringLiteral("followup.send"))));
    EXPECT_FALSE(test::control(view->rootObject(), L::text(QStringLiteral("followup.aria"))));
}

// The hint of the suggested question wraps in a card of 340 pixels and the box grows for it, in every pack.
TEST_F(FollowupViewTest, TheSuggestionsHintIsWholeInEveryLanguage)
{
    const QStringList suggestions{QStringLiteral("followup.default.tone"), QStringLiteral("followup.default.natural"),
                                  QStringLiteral("followup.default.subject")};
    for (const QString& tag : L::availableLanguages()) {
        L::setLanguage(tag);
        for (const QString& key : suggestions) {
            SCOPED_TRACE((tag + u' ' + key).toStdString());
            Thread thread;
            FollowupHooks hooks = thread.script.hooks(&thread.context);
            // The key is captured by value and the text is looked up when the hook is called, in
            // the language set above.
            hooks.firstQuestion = [key] { return std::optional<QString>(L::text(key)); };
            thread.model.setHooks(hooks);
            thread.model.sync();
            // Both the live input and the inert copy have to show the whole hint.
            for (const bool live : {true, false}) {
                auto view = show(thread, live);
                ASSERT_TRUE(view);
                // Built as the view is expected to build it, with the translated question inserted
                // into the translated hint, because the item is found by its exact text.
                const QString hint =
                    L::text(QStringLiteral("followup.default.hint"), {{QStringLiteral("question"), L::text(key)}});
                QQuickItem* text = test::shownText(view->rootObject(), hint);
                ASSERT_TRUE(text) << hint.toStdString();
                EXPECT_FALSE(test::isCut(text));
                const QQuickItem* box = text->parentItem();
                // Half a pixel is allowed for fractional layout: text ending at 40 passes in a box
                // 39.5 high and fails in one of 39.
                EXPECT_LE(text->y() + text->height(), box->height() + 0.5);
            }
        }
    }
    // The language is global, so later tests need the default back.
    L::setLanguage(std::nullopt);
}

TEST_F(FollowupViewTest, ReturnSendsTheSuggestionAndTabTakesIt)
{
    Thread thread;
    thread.script.replies = {reply(QStringLiteral("Yes."))};
    auto view = show(thread);
    ASSERT_TRUE(view);
    QQuickItem* root = view->rootObject();
    // With a typed question Tab moves on (with an empty input it takes the suggestion, below).
    thread.model.setInput(QStringLiteral("typed"));
    test::expectTabReachesEveryControl(*view, "new thread");
    // Emptied again because Tab takes the suggestion only when nothing is typed.
    thread.model.setInput(QString());
    test::drainEvents();

    // Tab puts the suggestion into the empty input without sending it.
    ASSERT_TRUE(test::focusByName(root, L::text(QStringLiteral("followup.aria"))));
    QTest::keyClick(view.get(), Qt::Key_Tab);
    test::drainEvents();
    EXPECT_EQ(thread.model.input(), QStringLiteral("Does it sound natural now?"));
    EXPECT_TRUE(thread.script.asked.isEmpty());

    // Return sends it and empties the input.
    ASSERT_TRUE(test::focusByName(root, L::text(QStringLiteral("followup.aria"))));
    QTest::keyClick(view.get(), Qt::Key_Return);
    // A turn counts once its answer has landed, so this waits for the reply and not just for the
    // sending.
    ASSERT_TRUE(test::runUntil([&] { return thread.model.current()->turnCount() == 1; }));
    EXPECT_EQ(thread.script.asked, QStringList{QStringLiteral("Does it sound natural now?")});
    EXPECT_EQ(thread.model.input(), QString());
}

TEST_F(FollowupViewTest, LineButtonsPassTheLineAndReplaceFollowsCanReplace)
{
    const QString replace = L::text(QStringLiteral("check.replace"));
    for (const bool rewrite : {true, false}) {
        for (const bool replaceable : {true, false}) {
            SCOPED_TRACE(std::string(rewrite ? "rewrite" : "answer") + (replaceable ? ", replaceable" : ""));
            Thread thread;
            thread.script.replaceable = replaceable;
            // The spaces around the line are deliberate: they prove that it is passed on
            // unchanged. That is why "copy " followed by the line shows two spaces in the expected
            // log.
            thread.script.replies = {reply(QStringLiteral("Try:"), {QStringLiteral(" I've got an apple. ")}, rewrite)};
            thread.ask(QStringLiteral("More natural?"));
            auto view = show(thread);
            ASSERT_TRUE(view);
            QQuickItem* root = view->rootObject();
            EXPECT_TRUE(test::press(root, L::text(QStringLiteral("followup.copy.aria"))));
            // press() is expected to fail when there is no such button. Of the four combinations
            // only a rewrite in a replaceable place offers it, while copy is offered in each.
            EXPECT_EQ(test::press(root, replace), rewrite && replaceable);
            QStringList expected{QStringLiteral("copy  I've got an apple. ")};
            if (rewrite && replaceable)
                expected.append(QStringLiteral("replace  I've got an apple. "));
            EXPECT_EQ(thread.calls, expected);
        }
    }
}

TEST_F(FollowupViewTest, HandOverAndOrganizeFollowTheThread)
{
    const QString standalone = L::text(QStringLiteral("ask.follows.standalone"));
    const QString organize = L::text(QStringLiteral("followup.organize"));
    Thread thread;
    // Only the first question has a reply, so the next one stays pending until release().
    thread.script.replies = {reply(QStringLiteral("Because of the vowel."))};
    thread.ask(QStringLiteral("Why \"an\"?"), true);
    thread.model.send(QStringLiteral("And \"have\"?"), true); // waits
    auto view = show(thread);
    ASSERT_TRUE(view);
    QQuickItem* root = view->rootObject();
    EXPECT_FALSE(test::control(root, organize)); // nothing while a question is pending
    // The button remains in place while a question waits and is merely disabled, unlike organize,
    // which is absent.
    EXPECT_FALSE(test::control(root, L::text(QStringLiteral("followup.send")))->isEnabled());
    test::expectTabReachesEveryControl(*view, "waiting");

    // Both hand-over buttons: the turn's index, then the number of turns for the pending question.
    const QList<QQuickItem*> stops = test::tabStops(root);
    QList<QQuickItem*> handOvers;
    for (QQuickItem* item : stops) {
        if (test::accessibleName(item) == standalone)
            handOvers.append(item);
    }
    // One button belongs to the answered turn and one to the pending question. The size is
    // asserted because the checks below depend on both.
    ASSERT_EQ(handOvers.size(), 2);
    for (QQuickItem* item : handOvers)
        QMetaObject::invokeMethod(item, "clicked");
    // With one answered turn, its button passes 0 and the pending question's passes the turn
    // count, 1, which is the index it will have once answered.
    EXPECT_EQ(thread.calls, (QStringList{QStringLiteral("standalone 0"), QStringLiteral("standalone 1")}));

    // The late answer ends the pending state, and with it the reason for hiding organize.
    thread.script.release();
    ASSERT_TRUE(test::runUntil([&] { return !thread.model.current()->hasPending(); }));
    test::drainEvents();
    EXPECT_TRUE(test::press(root, organize));
    EXPECT_EQ(thread.calls.last(), QStringLiteral("organize"));
}

// The view reports every press by its own signal and calls no gesture of its model: what a press does is its
// owner's.
TEST_F(FollowupViewTest, TheViewReportsItsPresses)
{
    // note() assigns a new array instead of pushing into the old one, since a QML var property
    // only notices being reassigned. The order of the presses is kept, so the test can compare the
    // whole sequence.
    const QString reportingView = QStringLiteral(R"(import QtQuick
import Vantrop.Cards
Item {
    id: root
    required property FollowupModel model
    property var calls: []
    function note(call) { root.calls = root.calls.concat([call]) }
    width: 340
    height: view.implicitHeight
    FollowupView {
        id: view
        width: 340
        model: root.model
        onSubmitRequested: root.note("submit")
        onCopyRequested: line => root.note("copy " + line)
        onReplaceRequested: line => root.note("replace " + line)
        onCloseRequested: root.note("close")
        onCommandReturnRequested: root.note("commandReturn")
        onOrganizeRequested: root.note("organize")
        onStandaloneRequested: index => root.note("standalone " + index)
    }
}
)");
    Thread thread;
    // These replace the actions set by Thread and add commandReturn. Each would leave a trace in
    // thread.calls, so an empty log at the end shows that no press reached the model's actions.
    FollowupActions actions;
    actions.copy = [&](const QString&) { thread.calls.append(QStringLiteral("copy")); };
    actions.replace = [&](const QString&) { thread.calls.append(QStringLiteral("replace")); };
    actions.close = [&] { thread.calls.append(QStringLiteral("close")); };
    actions.commandReturn = [&] { thread.calls.append(QStringLiteral("commandReturn")); };
    actions.organize = [&] { thread.calls.append(QStringLiteral("organize")); };
    actions.standalone = [&](int) { thread.calls.append(QStringLiteral("standalone")); };
    thread.model.setActions(actions);
    thread.script.replies = {reply(QStringLiteral("Try:"), {QStringLiteral("I've got an apple.")}, true)};
    thread.ask(QStringLiteral("More natural?"), true);
    // Typed text enables sending and also serves as evidence: had a press submitted it, the input
    // and the list of asked questions would have changed.
    thread.model.setInput(QStringLiteral("typed"));
    auto view = views.show(reportingView, {{QStringLiteral("model"), QVariant::fromValue(&thread.model)}});
    ASSERT_TRUE(view);
    test::drainEvents();
    QQuickItem* root = view->rootObject();
    const QString standalone = L::text(QStringLiteral("ask.follows.standalone"));

    // The buttons, then Return, Escape and Ctrl+Return in the input.
    for (const QString& key :
         {QStringLiteral("ask.follows.standalone"), QStringLiteral("followup.copy.aria"),
          QStringLiteral("check.replace"), QStringLiteral("followup.organize"), QStringLiteral("followup.send")})
        EXPECT_TRUE(test::press(root, L::text(key))) << key.toStdString();
    // In this order the keys should report submit, close and commandReturn.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Escape, Qt::NoModifier},
          std::pair{Qt::Key_Return, Qt::ControlModifier}}) {
        // Focus is taken again for every key, because a button press or the previous key may have
        // moved it.
        ASSERT_TRUE(test::focusByName(root, L::text(QStringLiteral("followup.aria"))));
        QTest::keyClick(view.get(), key, modifiers);
        test::drainEvents();
    }
    // The hand-over button of a question still waiting passes the number of turns.
    ASSERT_TRUE(thread.model.send(QStringLiteral("And \"have\"?"), true));
    test::drainEvents();
    QList<QQuickItem*> handOvers;
    for (QQuickItem* item : test::tabStops(root)) {
        if (test::accessibleName(item) == standalone)
            handOvers.append(item);
    }
    ASSERT_EQ(handOvers.size(), 2);
    QMetaObject::invokeMethod(handOvers.last(), "clicked");

    // Five entries come from the buttons, three from the keys and one from the last hand-over.
    // "submit" appears twice, once for the send button and once for Return.
    EXPECT_EQ(root->property("calls").toStringList(),
              (QStringList{QStringLiteral("standalone 0"), QStringLiteral("copy I've got an apple."),
                           QStringLiteral("replace I've got an apple."), QStringLiteral("organize"),
                           QStringLiteral("submit"), QStringLiteral("submit"), QStringLiteral("close"),
                           QStringLiteral("commandReturn"), QStringLiteral("standalone 1")}));
    EXPECT_TRUE(thread.calls.isEmpty()) << thread.calls.join(u' ').toStdString();
    EXPECT_EQ(thread.model.input(), QStringLiteral("typed")); // nothing was submitted
    // Both entries were sent by the test through the model, none by the view.
    EXPECT_EQ(thread.script.asked, (QStringList{QStringLiteral("More natural?"), QStringLiteral("And \"have\"?")}));
}

TEST_F(FollowupViewTest, TheConversationScrollsToItsEndWhenATurnComesNotWhenAQuestionWaits)
{
    Thread thread;
    for (int i = 0; i < 3; ++i) {
        // Three wrapped answers make the conversation taller than the 120 pixels that the view
        // below allows it, so there is something to scroll.
        thread.script.replies = {
            reply(QStringLiteral("A fairly long answer that wraps onto a second line at this width."))};
        thread.ask(QStringLiteral("Question %1?").arg(i));
    }
    auto view = views.show(QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Cards
Rectangle {
    required property FollowupModel model
    width: 340
    height: view.implicitHeight + 24
    color: Ui.Palette.card
    FollowupView { id: view; x: 12; y: 12; width: 316; model: parent.model; maxHeight: 120 }
}
)"),
                           {{QStringLiteral("model"), QVariant::fromValue(&thread.model)}});
    ASSERT_TRUE(view);
    // Found by its object name, as the scrolling area is internal to the view; renaming it there
    // breaks this test.
    auto* conversation = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("conversation"));
    ASSERT_TRUE(conversation);
    // The end is the content height less the visible height. With 300 of content in 120 visible it
    // lies at 180, and a position of 179.5 still counts.
    const auto atEnd = [&] {
        const qreal end = conversation->property("contentHeight").toReal() - conversation->height();
        return std::abs(conversation->property("contentY").toReal() - end) < 1;
    };
    EXPECT_LE(conversation->height(), 120);
    EXPECT_TRUE(test::runUntil(atEnd));
    // Guards the check before it: content that fitted would have its end at 0 and pass without any
    // scrolling.
    EXPECT_GT(conversation->property("contentY").toReal(), 0);

    // A waiting question leaves the position alone; its answer scrolls to the end.
    conversation->setProperty("contentY", 0);
    ASSERT_TRUE(thread.model.send(QStringLiteral("One more?"), false));
    test::drainEvents();
    EXPECT_EQ(conversation->property("contentY").toReal(), 0);
    thread.script.release();
    // Three turns from the loop and the released one make four. Only then is the position expected
    // to move to the end again.
    ASSERT_TRUE(test::runUntil([&] { return thread.model.current()->turnCount() == 4; }));
    EXPECT_TRUE(test::runUntil(atEnd));
}

TEST_F(FollowupViewTest, AtTheLimitTheInputAndSendAreDisabled)
{
    // With a limit of one round, the single answered question already reaches it.
    Thread thread(true, 1);
    thread.script.replies = {reply(QStringLiteral("Yes."))};
    thread.ask(QStringLiteral("Natural?"));
    auto view = show(thread);
    ASSERT_TRUE(view);
    QQuickItem* root = view->rootObject();
    // The input has to be found first: at the limit it is still shown, only disabled.
    QQuickItem* input = test::control(root, L::text(QStringLiteral("followup.aria")));
    ASSERT_TRUE(input);
    EXPECT_FALSE(input->isEnabled());
    EXPECT_FALSE(test::control(root, L::text(QStringLiteral("followup.send")))->isEnabled());
    // The status names the limit itself, here "1", so it must follow the maxRounds hook.
    EXPECT_EQ(thread.model.current()->statusText(),
              L::text(QStringLiteral("followup.limit"), {{QStringLiteral("max"), QStringLiteral("1")}}));
}

} // namespace
} // namespace vantrop
