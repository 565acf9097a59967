/*
 * Drives the follow-up question model through the real client over a scripted transport, from
 * send() to the turn, error or returned question that comes out. The fixture plays the owner: its
 * hooks read context and firstQuestion when called, and sync() lets the model choose the thread to
 * show from the current context. Replies are queued or held before a question is sent, then the
 * event loop runs until the model has dealt with them. Several table tests build a new model per
 * case, so that threads and input do not carry over, while the transport and session stay shared.
 */
#include "app/cards/FollowupModel.h"

#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/language/ResultFollowupClient.h"
#include "support/JSONMember.h"
#include "support/LogCapture.h"
#include "support/SignedInApi.h"
#include "support/Spin.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Readable test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vantrop {
namespace {

using test::FakeTransport;
using namespace std::chrono_literals;

// Replies are queued and requests counted under this path, so it has to equal the one the client
// asks for.
const QString followupPath = QStringLiteral("/api/v1/ai/result-followup");

// Expected texts are looked up by key, so a change of wording leaves the tests valid.
QString tr(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

// All four members are written even when empty: a missing next question travels as an empty
// string, not as an absent member.
JSONValue answerJSON(const QString& answer, const QString& next = {}, QStringList english = {}, bool rewrite = false)
{
    JSONArray lines;
    for (const QString& line : english)
        lines.push_back(JSONValue(line));
    return JSONValue::object({{"answer", JSONValue(answer)},
                              {"english", JSONValue(std::move(lines))},
                              {"rewrite", JSONValue(rewrite)},
                              {"nextQuestion", JSONValue(next)}});
}

// A bubble-like owner: a context it can change, the real result follow-up client over a scripted transport.
class FollowupModelTest : public ::testing::Test {
public:
    // sync() reads the context through the hooks, so they have to be set first. Without the sync
    // no thread would be shown and send() would refuse.
    void SetUp() override
    {
        model.setHooks(hooks());
        model.sync();
    }

    // The closures capture the fixture and read its members when called, so a test changes what
    // the model sees by assigning to context or firstQuestion. maxRounds, canOrganize and
    // canReplace stay unset; a test that needs them alters the returned copy and sets it again.
    FollowupHooks hooks()
    {
        FollowupHooks hooks;
        hooks.context = [this] { return context; };
        hooks.ask = [this](FollowupContext context, QList<FollowupTurn> turns, QString question) {
            return client.ask(std::move(context), std::move(turns), std::move(question));
        };
        hooks.onSent = [this] { ++sent; };
        hooks.firstQuestion = [this] { return firstQuestion; };
        return hooks;
    }

    // Runs the loop until the shown thread has no pending question.
    void settle()
    {
        // A failed ASSERT leaves just this helper, so after a timeout the calling test is marked
        // failed but runs on.
        ASSERT_TRUE(test::spinUntil(
            [this] {
                const auto thread = model.currentThread();
                // No shown thread counts as not settled: calling this while the thread is hidden
                // waits the full five seconds and fails.
                return thread && !thread->pending;
            },
            5s));
    }

    // Sends a question answered by `answer` and waits for the outcome.
    void ask(const QString& question, FakeTransport::Answer answer)
    {
        // The reply is queued before the question is sent, so the request finds it whenever the
        // loop gets to it.
        server.transport->enqueue(followupPath, std::move(answer));
        ASSERT_TRUE(model.send(question, false));
        settle();
    }

    int requestCount() const { return int(server.transport->requests(followupPath).size()); }

    // Declaration order matters here: the client is built from server.api, and the model comes
    // last so that it is destroyed before the client and the state its hooks refer to.
    test::SignedInApi server;
    ResultFollowupClient client{server.api};
    std::optional<FollowupContext> context =
        FollowupContext{FollowupKinds::grammar, QStringLiteral("i has a apple"), QStringLiteral("I have an apple"),
                        QStringLiteral("general")};
    std::optional<QString> firstQuestion = QStringLiteral("Does it sound natural now?");
    int sent = 0;
    FollowupModel model;
};

TEST_F(FollowupModelTest, AnswerBecomesATurnAndItsNextQuestionTheSuggestion)
{
    // The next question has blanks around it to show that it is trimmed before it is stored and
    // suggested.
    ask(QStringLiteral("Why \"an\"?"),
        FakeTransport::ok(answerJSON(QStringLiteral("Apple starts with a vowel sound."), QStringLiteral(" Why have? "),
                                     {QStringLiteral("I have an apple.")}, true)));
    ASSERT_TRUE(model.currentThread());
    const FollowupThread thread = *model.currentThread();
    ASSERT_EQ(thread.turns.size(), 1);
    // The two flags at the end are rewrite, taken from the reply, and fromMain, which is send()'s
    // second argument and false in ask().
    EXPECT_EQ(thread.turns[0], (FollowupTurn{QStringLiteral("Why \"an\"?"),
                                             QStringLiteral("Apple starts with a vowel sound."),
                                             {QStringLiteral("I have an apple.")},
                                             true,
                                             false}));
    EXPECT_EQ(thread.next, QStringLiteral("Why have?"));
    EXPECT_EQ(model.suggestion(), QStringLiteral("Why have?"));
    EXPECT_EQ(sent, 1);

    // The second question carries the first turn and the context.
    ask(QStringLiteral("And \"has\"?"), FakeTransport::ok(answerJSON(QStringLiteral("Use have with I."))));
    const JSONValue body = server.transport->requests(followupPath).last().json();
    EXPECT_EQ(test::member(body, "source").stringValue(), QStringLiteral("i has a apple"));
    EXPECT_EQ(test::member(body, "kind").stringValue(), QStringLiteral("grammar"));
    const JSONArray turns = test::member(body, "thread").arrayValue().value_or(JSONArray{});
    // The thread in the request holds the answered turn alone; the question being asked is not
    // among its turns.
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(test::member(turns.front(), "question").stringValue(), QStringLiteral("Why \"an\"?"));

    // An empty next question leaves no suggestion once there are turns.
    EXPECT_EQ(model.currentThread()->next, std::nullopt);
    EXPECT_EQ(model.suggestion(), std::nullopt);
    EXPECT_EQ(model.current()->turnCount(), 2);
    const QVariantList items = model.current()->turnItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].value<FollowupTurnItem>().english, QStringList{QStringLiteral("I have an apple.")});
    EXPECT_TRUE(items[0].value<FollowupTurnItem>().rewrite);
    EXPECT_EQ(items[1].value<FollowupTurnItem>().answer, QStringLiteral("Use have with I."));
}

TEST_F(FollowupModelTest, StatusLineShowsThinkingOverTheNoteUntilTheAnswer)
{
    model.setNote(QStringLiteral("Pinned"));
    EXPECT_EQ(model.statusLine(), (FollowupStatusLine{QStringLiteral("Pinned"), false}));

    // hold() keeps the reply back until the returned function is called, which leaves time to look
    // at the model while the question is pending.
    const auto release = server.transport->hold(followupPath, FakeTransport::ok(answerJSON(QStringLiteral("a"))));
    ASSERT_TRUE(model.send(QStringLiteral("q"), true));
    EXPECT_EQ(model.note(), std::nullopt);   // a send clears the note
    model.setNote(QStringLiteral("Pinned")); // as the bubble's onSent does
    EXPECT_EQ(model.statusLine(), (FollowupStatusLine{tr("followup.thinking"), false}));
    EXPECT_TRUE(model.current()->hasPending());
    EXPECT_TRUE(model.current()->pendingFromMain());
    EXPECT_EQ(model.current()->pendingText(), QStringLiteral("q"));
    EXPECT_FALSE(model.canSend());
    // The fixture's first question is set and there are no turns yet, so it is the pending
    // question that removes the suggestion.
    EXPECT_EQ(model.suggestion(), std::nullopt);

    release();
    settle();
    // The note was covered during the wait, not lost, so it shows again once the answer is in.
    EXPECT_EQ(model.statusLine(), (FollowupStatusLine{QStringLiteral("Pinned"), false}));
    EXPECT_TRUE(model.currentThread()->turns[0].fromMain);
    EXPECT_FALSE(model.current()->hasPending());
}

// Each case prepares one reason for refusal on a new model. Whatever the reason, a refused send()
// must leave threads, signals, the sent counter and the number of requests as they were.
TEST_F(FollowupModelTest, RefusedSendsChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(FollowupModelTest&, FollowupModel&)> arrange;
        QString question;
    };
    // Kept outside the loop because the first question must still be unanswered when the second is
    // tried. They are released after the loop, when that case's model no longer exists.
    std::vector<FakeTransport::Release> held;
    const std::initializer_list<Case> cases = {
        {"empty question", [](FollowupModelTest&, FollowupModel&) {}, QString()},
        {"no ask",
         [](FollowupModelTest& t, FollowupModel& m) {
             FollowupHooks hooks = t.hooks();
             // An empty function stands for an owner that cannot ask.
             hooks.ask = nullptr;
             m.setHooks(hooks);
         },
         QStringLiteral("q")},
        {"no context", [](FollowupModelTest& t, FollowupModel&) { t.context.reset(); }, QStringLiteral("q")},
        {"no shown thread",
         [](FollowupModelTest& t, FollowupModel& m) {
             // Syncing without a context hides the thread. Putting the context back without
             // another sync leaves send() with a context but no thread to hold the question.
             const auto saved = t.context;
             t.context.reset();
             m.sync();
             t.context = saved;
         },
         QStringLiteral("q")},
        {"pending question",
         [&held](FollowupModelTest& t, FollowupModel& m) {
             held.push_back(t.server.transport->hold(followupPath, FakeTransport::ok(answerJSON(QStringLiteral("a")))));
             const int before = t.requestCount();
             ASSERT_TRUE(m.send(QStringLiteral("first"), false));
             // The number of requests is noted after this step, so the first question's request
             // must be out by then; otherwise it would be taken for one made by the refused send.
             ASSERT_TRUE(test::spinUntil([&] { return t.requestCount() > before; }, 5s));
         },
         QStringLiteral("q")},
        {"limit of rounds",
         [](FollowupModelTest& t, FollowupModel& m) {
             FollowupHooks hooks = t.hooks();
             // With a limit of one, the single answered question below already uses it up.
             hooks.maxRounds = [](const FollowupContext&) { return 1; };
             m.setHooks(hooks);
             t.server.transport->enqueue(followupPath, FakeTransport::ok(answerJSON(QStringLiteral("a"))));
             ASSERT_TRUE(m.send(QStringLiteral("first"), false));
             ASSERT_TRUE(test::spinUntil([&] { return m.current()->turnCount() == 1; }, 5s));
         },
         QStringLiteral("q")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "no context" case empties the fixture's context, so it is set anew for every case.
        context = FollowupContext{FollowupKinds::grammar, QStringLiteral("src"), QStringLiteral("res"),
                                  QStringLiteral("general")};
        FollowupModel local;
        local.setHooks(hooks());
        local.sync();
        c.arrange(*this, local);
        // These values are taken after arrange, which may itself add threads, requests and sent
        // questions.
        const auto threads = local.threads();
        const int requests = requestCount();
        const int sentBefore = sent;
        QSignalSpy changes(&local, &FollowupModel::threadsChanged);
        EXPECT_FALSE(local.send(c.question, false));
        EXPECT_EQ(local.threads(), threads);
        EXPECT_EQ(changes.count(), 0);
        EXPECT_EQ(sent, sentBefore);
        // The loop runs for a moment so that a request started late would be counted as well.
        test::spinFor(20ms);
        EXPECT_EQ(requestCount(), requests);
    }
    for (const FakeTransport::Release& release : held)
        release();
    test::spinFor(20ms);
}

// An off-topic answer and a failure add no turn, and the limit goes by turns. With a limit of 3,
// five questions are sent before it is reached: the two that do not count and three answered ones.
TEST_F(FollowupModelTest, LimitCountsAnsweredQuestionsOnly)
{
    struct Case {
        const char* name;
        std::function<int(const FollowupContext&)> maxRounds;
        QString limitKey;
        int limit;
    };
    // Without a maxRounds hook the limit is 10 and the text comes from the model's own key; the
    // second case replaces both.
    for (const Case& c : std::initializer_list<Case>{
             {"default", nullptr, QString(), 10},
             {"owner's limit and key", [](const FollowupContext&) { return 3; }, QStringLiteral("ask.followup.limit"),
              3},
         }) {
        SCOPED_TRACE(c.name);
        FollowupModel local;
        FollowupHooks hooks = this->hooks();
        hooks.maxRounds = c.maxRounds;
        local.setHooks(hooks);
        if (!c.limitKey.isEmpty())
            local.setLimitKey(c.limitKey);
        local.sync();
        const auto send = [&](const QString& question, FakeTransport::Answer answer) {
            server.transport->enqueue(followupPath, std::move(answer));
            EXPECT_TRUE(local.send(question, false));
            EXPECT_TRUE(test::spinUntil([&] { return !local.currentThread()->pending; }, 5s));
        };
        // Neither an off-topic answer nor a failure counts.
        send(QStringLiteral("off"), FakeTransport::ok(JSONValue::object({{"offTopic", JSONValue(true)}})));
        send(QStringLiteral("broken"), FakeTransport::error(500, QStringLiteral("INTERNAL"), QStringLiteral("down")));
        for (int i = 0; i < c.limit; ++i) {
            // Checked before each question, so with a limit of 3 it must be false at 0, 1 and 2
            // turns and turn true after the third.
            EXPECT_FALSE(local.limitReached());
            send(QStringLiteral("q%1").arg(i), FakeTransport::ok(answerJSON(QStringLiteral("a"), QStringLiteral("n"))));
        }
        EXPECT_EQ(local.currentThread()->turns.size(), c.limit);
        EXPECT_TRUE(local.limitReached());
        EXPECT_FALSE(local.send(QStringLiteral("one more"), false));
        // Every counted answer brought the next question "n", so it is the limit that removes the
        // suggestion, not the lack of one.
        EXPECT_EQ(local.suggestion(), std::nullopt);
        // Typed text would normally be enough to send, which leaves the limit as the reason for
        // canSend() being false.
        local.setInput(QStringLiteral("typed"));
        EXPECT_FALSE(local.canSend());
        const QString key = c.limitKey.isEmpty() ? QStringLiteral("followup.limit") : c.limitKey;
        EXPECT_EQ(local.statusLine(),
                  (FollowupStatusLine{L::text(key, {{QStringLiteral("max"), QString::number(c.limit)}}), false}));
    }
}

// A follow-up request that fails before reaching the server.
QCoro::Task<FollowupReply> failWith(std::exception_ptr error)
{
    // The co_return below makes this function a coroutine, so the exception is kept in the task
    // and comes out where the model awaits it, not where it calls the ask hook. Without that line
    // the error would be thrown straight out of the call.
    std::rethrow_exception(error);
    co_return FollowupReply{};
}

TEST_F(FollowupModelTest, FailuresSetTheErrorAndReturnTheQuestion)
{
    // Tells how a case fails: through the scripted reply, by clearing the session, or by an ask
    // hook that throws. The answer member is filled for the first way and thrown for the last, so
    // each is read under its own way alone.
    enum class Way { reply, signedOut, thrown };
    struct Case {
        const char* name;
        Way way;
        std::function<FakeTransport::Answer()> answer;
        std::exception_ptr thrown;
        std::function<QString()> error;
        bool logged = false;
    };
    // The shown error is the most specific text there is: the server's message as it stands, else
    // the text for its code, else the general failure text. Off-topic replies and a missing
    // session have texts of their own.
    const std::initializer_list<Case> cases = {
        {"off topic", Way::reply,
         [] {
             return FakeTransport::ok(JSONValue::object({{"offTopic", JSONValue(true)}}));
         },
         nullptr, [] { return tr("followup.offTopic"); }},
        {"server message", Way::reply,
         [] { return FakeTransport::error(400, QStringLiteral("BAD"), QStringLiteral("Too long")); }, nullptr,
         [] { return QStringLiteral("Too long"); }},
        {"server code without message", Way::reply,
         [] { return FakeTransport::error(500, QStringLiteral("INTERNAL")); }, nullptr,
         [] { return L::errorText(QStringLiteral("INTERNAL")); }},
        {"no session", Way::signedOut, nullptr, nullptr, [] { return tr("app.needLogin"); }},
        {"api error with an empty message", Way::thrown, nullptr, std::make_exception_ptr(ApiError(QString(), 500)),
         [] { return tr("followup.failed"); }},
        {"local fault", Way::thrown, nullptr,
         std::make_exception_ptr(CoreError::invalidOperation(QStringLiteral("local fault"))),
         [] { return tr("followup.failed"); }, true},
        {"cancellation", Way::thrown, nullptr, std::make_exception_ptr(CancellationError()),
         [] { return tr("followup.failed"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per case keeps one case's log lines out of the next case's count.
        test::LogCapture log;
        FollowupModel local;
        local.setHooks(hooks());
        local.sync();
        // A first answer with a suggestion, which the failure clears.
        server.transport->enqueue(followupPath,
                                  FakeTransport::ok(answerJSON(QStringLiteral("a"), QStringLiteral("n"))));
        ASSERT_TRUE(local.send(QStringLiteral("first"), false));
        ASSERT_TRUE(test::spinUntil([&] { return local.current()->turnCount() == 1; }, 5s));
        if (c.way == Way::reply)
            server.transport->enqueue(followupPath, c.answer());
        if (c.way == Way::signedOut)
            server.sessions->clear();
        if (c.way == Way::thrown) {
            // The hooks are swapped after the first answer. The threads survive that, so the
            // failure lands in the thread that already has a turn.
            FollowupHooks failing = hooks();
            failing.ask = [error = c.thrown](FollowupContext, QList<FollowupTurn>, QString) { return failWith(error); };
            local.setHooks(failing);
        }
        ASSERT_TRUE(local.send(QStringLiteral("second"), false));
        ASSERT_TRUE(test::spinUntil([&] { return !local.currentThread()->pending; }, 5s));

        const FollowupThread thread = *local.currentThread();
        // A failed question does not become a turn; the answered one stays.
        EXPECT_EQ(thread.turns.size(), 1);
        EXPECT_EQ(thread.error, c.error());
        EXPECT_EQ(thread.next, std::nullopt);
        EXPECT_EQ(local.statusLine(), (FollowupStatusLine{c.error(), true}));
        // The input was empty when the failure came, so the question goes back there and can be
        // sent again.
        EXPECT_EQ(local.input(), QStringLiteral("second"));
        // The failure cleared the next question, and the owner's first question is not offered
        // again once a thread has turns.
        EXPECT_EQ(local.suggestion(), std::nullopt);
        // Only faults that are neither the server's nor the session's are logged, and never the question.
        EXPECT_EQ(log.lines(QStringLiteral("followup.result")).size(), c.logged ? 1 : 0);
        EXPECT_FALSE(log.text().contains(QStringLiteral("second")));

        // A later success clears the error.
        server.sessions->save(Session{QStringLiteral("access-1"), QStringLiteral("refresh-1"), SessionUser{}});
        // Together with the saved session this undoes what the case broke: the session is shared
        // with the following cases, and the throwing hook would fail the retry.
        local.setHooks(hooks());
        server.transport->enqueue(followupPath, FakeTransport::ok(answerJSON(QStringLiteral("b"))));
        // Sends the question that the failure put back, and the input is emptied because the send
        // is accepted.
        local.submit();
        EXPECT_EQ(local.input(), QString());
        ASSERT_TRUE(test::spinUntil([&] { return local.current()->turnCount() == 2; }, 5s));
        EXPECT_EQ(local.currentThread()->error, std::nullopt);
    }
}

TEST_F(FollowupModelTest, FailureKeepsWhatTheUserTypedMeanwhile)
{
    const auto release = server.transport->hold(
        followupPath, FakeTransport::error(500, QStringLiteral("INTERNAL"), QStringLiteral("down")));
    ASSERT_TRUE(model.send(QStringLiteral("q"), false));
    // A failed question is put back into an empty input alone. Text typed during the wait wins,
    // and the question is not restored over it.
    model.setInput(QStringLiteral("typing"));
    release();
    settle();
    EXPECT_EQ(model.input(), QStringLiteral("typing"));
    EXPECT_EQ(model.currentThread()->error, QStringLiteral("down"));
}

TEST_F(FollowupModelTest, ReplacedThreadTakesNoLateAnswer)
{
    struct Case {
        const char* name;
        FakeTransport::Answer answer;
        QString restoredInput;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"answer", FakeTransport::ok(answerJSON(QStringLiteral("late"), QStringLiteral("n"))), QString()},
             {"failure", FakeTransport::error(500, QStringLiteral("INTERNAL"), QStringLiteral("down")),
              QStringLiteral("old question")},
         }) {
        SCOPED_TRACE(c.name);
        // Both cases use the fixture's model, so the case name in the source text gives each a
        // thread of its own.
        context->source = QStringLiteral("old text ") + QString::fromLatin1(c.name);
        model.sync();
        const auto release = server.transport->hold(followupPath, c.answer);
        ASSERT_TRUE(model.send(QStringLiteral("old question"), false));
        context->source = QStringLiteral("new text ") + QString::fromLatin1(c.name);
        model.sync();
        // A thread with nothing but its source set. Comparing whole threads shows that no turn,
        // error, next question or pending state came over from the old one.
        FollowupThread fresh;
        fresh.source = context->source;
        EXPECT_EQ(model.currentThread(), fresh);
        release();
        test::spinUntil([&] { return server.transport->pending() == 0; }, 5s);
        // The transport being done does not mean that the model has handled the reply, so the loop
        // gets a little more time before the checks.
        test::spinFor(20ms);
        EXPECT_EQ(model.currentThread(), fresh);
        // An answer for the old text is dropped, but a failure still gives the user's question
        // back, although the thread it was asked in is no longer shown.
        EXPECT_EQ(model.input(), c.restoredInput);
        // The input belongs to the model and not to a thread, so a restored question would
        // otherwise reach the next case.
        model.setInput(QString());
    }
}

// An owner that has not synced since its source text changed still gets the answer into the shown thread, and the
// thread does not stay waiting.
TEST_F(FollowupModelTest, SendBeforeSyncFinishesInTheShownThread)
{
    context->source = QStringLiteral("a newer text");
    // If the answer were matched to the newer source, the shown thread would stay pending and the
    // wait inside ask() would time out.
    ask(QStringLiteral("q"), FakeTransport::ok(answerJSON(QStringLiteral("a"))));
    // The thread keeps the source it was made for; moving to another one is left to sync().
    EXPECT_EQ(model.currentThread()->source, QStringLiteral("i has a apple"));
    EXPECT_EQ(model.current()->turnCount(), 1);
    EXPECT_FALSE(model.current()->hasPending());
    model.sync(); // the new text gets its own thread
    EXPECT_EQ(model.current()->turnCount(), 0);
}

TEST_F(FollowupModelTest, SyncHidesAndBringsBackThreadsByKindAndSource)
{
    ask(QStringLiteral("q"), FakeTransport::ok(answerJSON(QStringLiteral("a"))));
    model.setNote(QStringLiteral("note"));

    // Without a context the thread is hidden, not deleted: its turn is found again further down.
    context.reset();
    model.sync();
    EXPECT_EQ(model.shownKind(), std::nullopt);
    EXPECT_EQ(model.currentThread(), std::nullopt);
    EXPECT_EQ(model.statusLine(), std::nullopt);
    EXPECT_EQ(model.note(), QStringLiteral("note")); // stays while nothing is shown
    EXPECT_FALSE(model.limitReached());

    // Another kind gets its own thread.
    context = FollowupContext{FollowupKinds::translate, QStringLiteral("谢谢"), QStringLiteral("Thanks"),
                              QStringLiteral("general")};
    model.sync();
    EXPECT_EQ(model.shownKind(), FollowupKinds::translate);
    EXPECT_EQ(model.note(), std::nullopt);
    EXPECT_EQ(model.currentThread()->turns.size(), 0);

    // Back to the first kind with the same source: the same turns.
    model.setNote(QStringLiteral("again"));
    // The last two fields differ from the first context on purpose. Kind and source alone decide
    // which thread is shown, so the earlier turn comes back.
    context = FollowupContext{FollowupKinds::grammar, QStringLiteral("i has a apple"), QStringLiteral("other"),
                              QStringLiteral("email")};
    model.sync();
    EXPECT_EQ(model.currentThread()->turns.size(), 1);
    // Changing the shown kind clears the note, also on the way back to a thread that was shown
    // before.
    EXPECT_EQ(model.note(), std::nullopt);
    EXPECT_EQ(model.threads().size(), 2);

    // Syncing the shown kind again keeps the note.
    model.setNote(QStringLiteral("kept"));
    model.sync();
    EXPECT_EQ(model.note(), QStringLiteral("kept"));
}

TEST_F(FollowupModelTest, TakeTurnByIndex)
{
    ask(QStringLiteral("q0"), FakeTransport::ok(answerJSON(QStringLiteral("a0"))));
    ask(QStringLiteral("q1"), FakeTransport::ok(answerJSON(QStringLiteral("a1"), QStringLiteral("next?"))));
    // Valid indexes are 0 and 1 for the two turns, and 2 just while a question is pending. The
    // others give nothing and change nothing.
    EXPECT_EQ(model.takeTurn(-1), std::nullopt);
    EXPECT_EQ(model.takeTurn(2), std::nullopt); // nothing pending
    EXPECT_EQ(model.takeTurn(3), std::nullopt);
    EXPECT_EQ(model.currentThread()->turns.size(), 2);

    EXPECT_EQ(model.takeTurn(0), QStringLiteral("q0"));
    EXPECT_EQ(model.currentThread()->turns.size(), 1);
    EXPECT_EQ(model.currentThread()->turns[0].question, QStringLiteral("q1"));
    // The next question came with the newer answer, yet taking the older turn clears it too.
    EXPECT_EQ(model.currentThread()->next, std::nullopt);

    // The pending question is taken at the index equal to the number of turns; its answer then lands nowhere.
    const auto release = server.transport->hold(followupPath, FakeTransport::ok(answerJSON(QStringLiteral("late"))));
    ASSERT_TRUE(model.send(QStringLiteral("pending"), true));
    EXPECT_EQ(model.takeTurn(1), QStringLiteral("pending"));
    EXPECT_FALSE(model.current()->hasPending());
    EXPECT_FALSE(model.current()->pendingFromMain());
    release();
    test::spinUntil([&] { return server.transport->pending() == 0; }, 5s);
    test::spinFor(20ms);
    EXPECT_EQ(model.currentThread()->turns.size(), 1);
    EXPECT_EQ(model.input(), QString());

    // Its failure restores nothing either.
    const auto failing =
        server.transport->hold(followupPath, FakeTransport::error(500, QStringLiteral("X"), QStringLiteral("m")));
    // One turn is left, so the pending question is again at index 1.
    ASSERT_TRUE(model.send(QStringLiteral("pending 2"), false));
    EXPECT_EQ(model.takeTurn(1), QStringLiteral("pending 2"));
    failing();
    test::spinUntil([&] { return server.transport->pending() == 0; }, 5s);
    test::spinFor(20ms);
    // The input is empty, which is where a failed question normally returns. Taking the question
    // has already handed it to the caller, so restoring it would give it back twice.
    EXPECT_EQ(model.input(), QString());
    EXPECT_EQ(model.currentThread()->error, std::nullopt);
}

TEST_F(FollowupModelTest, SuggestionQuestionTextAndAcceptSuggestion)
{
    struct Case {
        const char* name;
        std::optional<QString> firstQuestion;
        QString input;
        std::optional<QString> suggestion;
        QString questionText;
        bool accepts;
        QString inputAfterAccept;
        bool canSend;
    };
    const QString first = QStringLiteral("Is it natural?");
    // The question is the trimmed input or, when that is blank, the trimmed suggestion, and
    // sending is possible when one of them has text. Accepting is stricter: it fills just a truly
    // empty input, so three blanks stay as they are although the suggestion could be sent.
    for (const Case& c : std::initializer_list<Case>{
             {"empty input with a suggestion", QStringLiteral("  Is it natural?\n"), QString(), first, first, true,
              first, true},
             {"blank input", first, QStringLiteral("   "), first, first, false, QStringLiteral("   "), true},
             {"typed input", first, QStringLiteral("  why?  "), first, QStringLiteral("why?"), false,
              QStringLiteral("  why?  "), true},
             {"no first question", std::nullopt, QString(), std::nullopt, QString(), false, QString(), false},
             {"blank first question", QStringLiteral(" \n "), QString(), std::nullopt, QString(), false, QString(),
              false},
         }) {
        SCOPED_TRACE(c.name);
        // The new first question takes effect without a sync().
        firstQuestion = c.firstQuestion;
        model.setInput(c.input);
        EXPECT_EQ(model.suggestion(), c.suggestion);
        EXPECT_EQ(model.questionText(), c.questionText);
        EXPECT_EQ(model.canSend(), c.canSend);
        // Accepting changes the input, so the values that depend on it are checked before this
        // call.
        EXPECT_EQ(model.acceptSuggestion(), c.accepts);
        EXPECT_EQ(model.input(), c.inputAfterAccept);
    }
}

TEST_F(FollowupModelTest, SubmitSendsTheSuggestionAndKeepsInputWhenRefused)
{
    const auto release = server.transport->hold(followupPath, FakeTransport::ok(answerJSON(QStringLiteral("a"))));
    model.submit(); // empty input: the first question goes
    EXPECT_EQ(model.current()->pendingText(), *firstQuestion);
    EXPECT_FALSE(model.current()->pendingFromMain());

    model.setInput(QStringLiteral("while waiting"));
    // The first question is still pending, so both attempts are refused, and a refused submit must
    // not lose the typed text.
    model.submit();
    model.commandReturn(); // without the action it submits
    EXPECT_EQ(model.input(), QStringLiteral("while waiting"));
    release();
    settle();
    // Three attempts to submit, one request: the refused ones are not queued for later either.
    EXPECT_EQ(requestCount(), 1);
    EXPECT_EQ(model.currentThread()->turns.size(), 1);
}

TEST_F(FollowupModelTest, ViewGesturesAndOrganizeRow)
{
    QStringList calls;
    bool canOrganize = true;
    FollowupHooks hooks = this->hooks();
    // The hook records that it was asked, which lets the test check that the model settles the
    // cheaper conditions first. The flag is captured by reference, so later changes to it count at
    // the next question.
    hooks.canOrganize = [&] {
        calls.append(QStringLiteral("canOrganize"));
        return canOrganize;
    };
    hooks.canReplace = [] { return true; };
    model.setHooks(hooks);
    EXPECT_FALSE(model.current()->showsOrganize()); // no action
    FollowupActions actions;
    actions.copy = [&](const QString& line) { calls.append(QStringLiteral("copy ") + line); };
    actions.replace = [&](const QString& line) { calls.append(QStringLiteral("replace ") + line); };
    actions.organize = [&] { calls.append(QStringLiteral("organize")); };
    actions.commandReturn = [&] { calls.append(QStringLiteral("commandReturn")); };
    model.setActions(actions);
    EXPECT_FALSE(model.current()->showsStandalone());
    // Empties the log so that the check below covers just the following call.
    calls.clear();
    EXPECT_FALSE(model.current()->showsOrganize()); // no turns: canOrganize is not asked
    EXPECT_TRUE(calls.isEmpty());

    // An answer with an English line but no text still becomes a turn, yet it gives nothing to
    // organize.
    ask(QStringLiteral("empty"), FakeTransport::ok(answerJSON(QString(), {}, {QStringLiteral("Line")})));
    calls.clear();
    EXPECT_FALSE(model.current()->showsOrganize()); // every answer empty
    EXPECT_TRUE(calls.isEmpty());

    // One answer with text is enough, even beside the empty one.
    ask(QStringLiteral("full"), FakeTransport::ok(answerJSON(QStringLiteral("An answer"))));
    EXPECT_TRUE(model.current()->showsOrganize());
    canOrganize = false;
    EXPECT_FALSE(model.current()->showsOrganize());
    canOrganize = true;
    const auto release = server.transport->hold(followupPath, FakeTransport::ok(answerJSON(QStringLiteral("a"))));
    ASSERT_TRUE(model.send(QStringLiteral("pending"), false));
    // The hook would allow it, but the row stays hidden while a question is pending.
    EXPECT_FALSE(model.current()->showsOrganize());
    release();
    settle();

    calls.clear();
    // The line reaches the action with its blanks, untrimmed.
    model.copy(QStringLiteral(" I have an apple. "));
    model.replace(QStringLiteral("I have an apple."));
    model.organize();
    // With the action set, this gesture goes to the owner and does not submit as it does without
    // one.
    model.commandReturn();
    model.standalone(1); // no action: nothing
    model.close();
    // No canOrganize entry appears: organize() passes the gesture on without asking the hook
    // again.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("copy  I have an apple. "), QStringLiteral("replace I have an apple."),
                                  QStringLiteral("organize"), QStringLiteral("commandReturn")}));
    EXPECT_TRUE(model.current()->canReplace());
}

TEST_F(FollowupModelTest, ViewDataAnnouncesOnlyRealChanges)
{
    QSignalSpy view(model.current(), &FollowupThreadState::viewChanged);
    // This and the next two calls leave the view data as it was, so no signal may come from any of
    // them.
    model.setInputHeight(44);
    model.sync();
    model.setInput(QStringLiteral("why?")); // canSend stays true: the suggestion was sendable already
    EXPECT_EQ(view.count(), 0);
    model.setNote(QStringLiteral("note"));
    EXPECT_EQ(view.count(), 1);
    EXPECT_TRUE(model.current()->hasStatus());
    EXPECT_EQ(model.current()->statusText(), QStringLiteral("note"));
    EXPECT_FALSE(model.current()->statusIsError());

    // An owner's closure that answers differently now is picked up by the next sync.
    model.setInput(QString());
    // Emptying the input may announce a change of its own, so the count is taken after it.
    const int before = view.count();
    firstQuestion.reset();
    model.sync();
    // Both the suggestion and the ability to send change, and they are announced by a single
    // signal.
    EXPECT_EQ(view.count(), before + 1);
    EXPECT_FALSE(model.canSend());
    EXPECT_EQ(model.current()->suggestionText(), QString());
}

TEST_F(FollowupModelTest, ModelGoneBeforeTheAnswerIsSafe)
{
    auto local = std::make_unique<FollowupModel>();
    local->setHooks(hooks());
    local->sync();
    const auto release = server.transport->hold(followupPath, FakeTransport::ok(answerJSON(QStringLiteral("a"))));
    ASSERT_TRUE(local->send(QStringLiteral("q"), false));
    // Gives the request time to go out, so that the reply arrives for a question that was really
    // asked.
    test::spinFor(20ms);
    // The model goes while its question is still unanswered. The reply released next must not
    // touch it, and running on to the end is the main thing tested here.
    local.reset();
    release();
    test::spinUntil([&] { return server.transport->pending() == 0; }, 5s);
    test::spinFor(20ms);
    EXPECT_EQ(requestCount(), 1);
}

} // namespace
} // namespace vantrop
