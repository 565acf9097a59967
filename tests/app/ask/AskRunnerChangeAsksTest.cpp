// The ask runner's questions about single grammar changes and their threads added to the grammar notes, over the
// real grammar-notes client on a scripted transport: the request, the stale-reply check, the limit and other
// failures, and the record id, saved turns and notice of an add.
#include "app/ask/AskEntry.h"
#include "app/ask/AskRunner.h"
#include "app/ask/ChangeAsk.h"
#include "app/ui/UsageModeState.h"
#include "app/write/WriteResultModel.h"
#include "core/api/ApiClient.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "core/foundation/NotificationCenter.h"
#include "support/AsyncTestHelpers.h"
#include "support/LogCapture.h"
#include "tests/app/ask/FakeAskHost.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeAskHost;
using test::FakeTransport;

QString text(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

QString apiPath(const char* path)
{
    // Scripted answers and recorded requests are looked up by path, so the prefix has to be the
    // one the client itself uses.
    return ApiClient::apiPrefix + QString::fromLatin1(path);
}

const QString askPath = apiPath("/ai/grammar-ask");
const QString distillPath = apiPath("/ai/grammar-distill");
const QString recordsPath = apiPath("/writing/records");

const QString draft = QStringLiteral("she go to school");

// Has two changes, so that a test can keep change 0 and still have change 1 as one that is not
// kept.
WriteResult schoolResult()
{
    WriteResult r;
    r.language = QStringLiteral("en");
    r.corrected = QStringLiteral("She goes to school");
    WriteChange first;
    first.from = QStringLiteral("she go");
    first.to = QStringLiteral("She goes");
    first.severity = QStringLiteral("error");
    WriteChange second;
    second.from = QStringLiteral("school");
    second.to = QStringLiteral("school");
    second.severity = QStringLiteral("error");
    r.changes = {first, second};
    return r;
}

// The pieces are joined into JSON without escaping, so answer must not contain quotes, and extra
// must begin with a comma. For example, answered("Yes.") gives {"answer":"Yes."}.
FakeTransport::Answer answered(const char* answer, const char* extra = "")
{
    return FakeTransport::ok(JSONParser::parse(QByteArray("{\"answer\":\"") + answer + "\"" + extra + "}"));
}

// For recording turns straight into a thread without a request. The focus and the round limit keep
// their defaults.
GrammarAskReply reply(const char* answer)
{
    GrammarAskReply r;
    r.answer = QString::fromUtf8(answer);
    return r;
}

// The runner reaches its scripted transport through the fake host, so a test enqueues or holds an
// answer for a path, calls the runner and runs the loop until a flag drops. Messages, sign-in
// requests and change notices are collected in members as they come.
class AskRunnerChangeAsksTest : public ::testing::Test {
public: // the arrangements of the case tables reach into the fixture
    AskRunnerChangeAsksTest()
    {
        // The usage mode is shared by the whole process, so it is set before each test and put
        // back afterwards; an add in the work mode would send nothing.
        UsageModeState::shared().set(QStringLiteral("learning"));
        WriteSaves::resetKeepHintForTests();
        runner.host = &host;
        runner.snack = [this](QString message) { snacks.append(message); };
        runner.login = [this] { ++logins; };
        entry = makeGrammarEntry();
        // A plain pointer to the thread of change 0, owned by the entry's side. It has to be
        // fetched again whenever the entry is replaced.
        thread = entry->changeAsk(0);
        notices = NotificationCenter::defaultCenter().addObserver(QStringLiteral("VantropGrammarNotesChanged"),
                                                                  NotificationCenter::Queue::posting,
                                                                  [this](const Notification&) { ++noticesSeen; });
    }
    ~AskRunnerChangeAsksTest() override
    {
        // The observer captures this, so it goes before the members do. The events are then
        // drained while the host and the runner still exist for any late reply.
        NotificationCenter::defaultCenter().removeObserver(notices);
        test::drainEvents();
        UsageModeState::shared().set(QStringLiteral("learning"));
    }

    // Puts the check result straight into the model and marks the request done, so no check has to
    // be scripted. The result is required: without one the runner sends no question.
    static AskRunner::Entry makeGrammarEntry()
    {
        AskEntry::Init init;
        init.text = draft;
        init.card = AskCard::grammar();
        AskRunner::Entry made = AskEntry::create(std::move(init));
        made->grammarCard()->grammar()->showResult(schoolResult(), draft, WriteMode::fix,
                                                   QStringLiteral("fix|general|") + draft, whitespaceEdges(draft),
                                                   false);
        made->request()->setPhase(AskPhase::done());
        return made;
    }

    FakeTransport& transport() { return *host.server.transport; }
    // Sends the thread's question and runs the loop until it is answered.
    void send(ChangeAsk* ask)
    {
        runner.sendChangeAsk(entry, ask);
        // The pending question ends with a failure as well as with an answer, so this also serves
        // the failing cases. If the runner refuses to send, the wait is over at once.
        test::runUntil([&] { return !ask->hasPending(); });
        test::drainEvents();
    }
    // Keeps change 0 (the record is then built and cached) and runs the loop until it is kept.
    void keepFirstChange()
    {
        // A keep uses two endpoints, and both answers have to be waiting before it starts.
        transport().enqueue(distillPath, FakeTransport::ok(JSONObject{}));
        transport().enqueue(recordsPath,
                            FakeTransport::ok(JSONParser::parse(R"({"points":[{"ordinal":1,"occurrences":1}]})")));
        runner.keep(entry, {0});
        test::runUntil([&] { return !entry->grammarCard()->grammar()->check()->saves()->keeping().contains(0); });
        test::drainEvents();
        // Drops what the keep itself may have said, so a test sees only the messages of its own
        // step.
        snacks.clear();
    }
    // A new entry whose change 0 was kept with one turn of its thread, and a second turn answered since.
    void freshKeptThread()
    {
        // Leaves two turns of which the keep has stored one, so exactly one turn, q2, is unsaved.
        // The thread pointer is renewed together with the entry.
        entry = makeGrammarEntry();
        thread = entry->changeAsk(0);
        thread->record(QStringLiteral("q1"), reply("a1"));
        keepFirstChange();
        thread->record(QStringLiteral("q2"), reply("a2"));
    }
    // Needs a record that is already cached, as it is after a keep or a question; the JSON is read
    // without a check.
    QString cachedRecordId() const
    {
        return JSONParser::parse(*entry->grammarCard()->record().json())
            .member(u"id")
            ->stringValue()
            .value_or(QString());
    }
    QString messagesPath(const QString& id) const
    {
        return apiPath("/writing/records/") + id + QStringLiteral("/messages");
    }
    void addToNotes(ChangeAsk* ask)
    {
        runner.addChangeAskToNotes(entry, ask);
        // The flag drops on success and on failure alike. An add that is refused never sets it,
        // and the wait then ends at once.
        test::runUntil([&] { return !ask->notes()->adding(); });
        test::drainEvents();
    }

    FakeAskHost host;
    AskRunner runner;
    AskRunner::Entry entry;
    ChangeAsk* thread = nullptr;
    QStringList snacks;
    int logins = 0; // the sign-in window opened
    test::LogCapture log;
    NotificationCenter::ObserverId notices = 0;
    int noticesSeen = 0;
};

// ---- questions ----

TEST_F(AskRunnerChangeAsksTest, AQuestionTravelsWithTheRecordAndTheThreadSoFar)
{
    ASSERT_NE(thread, nullptr);
    transport().enqueue(askPath, answered("Because the subject is third person.", R"(,"focus":[1,2],"roundsMax":3)"));
    thread->setInput(QStringLiteral("  why goes?  "));
    // Called directly and not through send, so the state before any reply can be seen: the
    // question is trimmed and pending, and the box is already empty.
    runner.sendChangeAsk(entry, thread);
    EXPECT_EQ(thread->pending(), QStringLiteral("why goes?"));
    EXPECT_TRUE(thread->input().isEmpty());
    test::runUntil([&] { return !thread->hasPending(); });

    ASSERT_EQ(transport().requests(askPath).size(), 1);
    const JSONValue body = transport().requests(askPath).first().json();
    EXPECT_EQ(body.member(u"question")->stringValue().value_or(QString()), QStringLiteral("why goes?"));
    // The request counts changes from one, so change 0 travels as 1.
    EXPECT_EQ(body.member(u"focus")->data(), QByteArray("[1]"));
    // The first round has no earlier turns to send along.
    EXPECT_EQ(body.member(u"thread")->arrayValue()->size(), 0u);
    const OptionalRef<JSONValue> record = body.member(u"record");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->member(u"draft")->stringValue().value_or(QString()), draft);
    EXPECT_EQ(record->member(u"output")->stringValue().value_or(QString()), QStringLiteral("She goes to school"));
    EXPECT_TRUE(entry->grammarCard()->record().json()); // built once and cached for the keep and the add
    ASSERT_EQ(thread->turnCount(), 1);
    EXPECT_EQ(thread->turns().first().answer.content, QStringLiteral("Because the subject is third person."));
    EXPECT_EQ(thread->turns().first().answer.focus, (QList<int>{1, 2}));
    // The limit comes from the reply and replaces the thread's initial one.
    EXPECT_EQ(thread->roundsMax(), 3);
    EXPECT_EQ(log.lines(QStringLiteral("ask.change")), QStringList{QStringLiteral("INFO ask.change round 1")});

    {
        SCOPED_TRACE("the second round sends the first turn and an empty box sends nothing");
        // Sending emptied the box and the thread already has a turn, so nothing goes out. Only a
        // thread without turns falls back to its default question.
        runner.sendChangeAsk(entry, thread);
        test::drainEvents();
        EXPECT_EQ(transport().requests(askPath).size(), 1);
        transport().enqueue(askPath, answered("Yes."));
        thread->setInput(QStringLiteral("always?"));
        send(thread);
        ASSERT_EQ(transport().requests(askPath).size(), 2);
        // One earlier turn makes two messages, the question and its answer.
        EXPECT_EQ(transport().requests(askPath).last().json().member(u"thread")->arrayValue()->size(), 2u);
        EXPECT_EQ(thread->turnCount(), 2);
        EXPECT_EQ(log.lines(QStringLiteral("ask.change")).last(), QStringLiteral("INFO ask.change round 2"));
    }
}

// A failed question adds no turn and goes back into the box, unless new text was typed there
// meanwhile. The server's round limit is treated differently: it lowers roundsMax and leaves the
// box empty, with neither a failure nor a warning.
TEST_F(AskRunnerChangeAsksTest, FailuresOfAQuestion)
{
    struct Case {
        const char* name;
        FakeTransport::Answer answer;
        QString typedMeanwhile;
        // None means that no particular text is checked. The absence of a failure is asserted only
        // where nothing was typed meanwhile.
        std::optional<QString> failure;
        int roundsMax; // -1: unchanged
        QString input;
        bool warned;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the server's round limit",
              FakeTransport::error(429, QStringLiteral("FOLLOWUP_LIMIT"), "Limit"),
              {},
              std::nullopt,
              2,
              QString(),
              false},
             {"a refusal with a message",
              FakeTransport::error(400, QStringLiteral("BAD"), "Not now"),
              {},
              QStringLiteral("Not now"),
              -1,
              QStringLiteral("and then?"),
              true},
             {"a refusal without a message",
              FakeTransport::error(400, QStringLiteral("BAD")),
              {},
              text("error.unknown"),
              -1,
              QStringLiteral("and then?"),
              true},
             {"text typed meanwhile stays", FakeTransport::failure(), QStringLiteral("new text"), std::nullopt, -1,
              QStringLiteral("new text"), true},
         }) {
        SCOPED_TRACE(c.name);
        entry = makeGrammarEntry();
        ChangeAsk* ask = entry->changeAsk(1);
        // Two turns are in place before the question, so the server's limit brings roundsMax to 2
        // and every case must still have two turns at the end.
        ask->record(QStringLiteral("q1"), reply("a1"));
        ask->record(QStringLiteral("q2"), reply("a2"));
        // The log runs on through all cases, so each one compares with the count it started from.
        const qsizetype warningsBefore = log.lines(QStringLiteral("ask.change.failed")).size();
        transport().enqueue(askPath, c.answer);
        ask->setInput(QStringLiteral("and then?"));
        runner.sendChangeAsk(entry, ask);
        if (!c.typedMeanwhile.isEmpty()) {
            ask->setInput(c.typedMeanwhile);
        }
        test::runUntil([&] { return !ask->hasPending(); });
        test::drainEvents();
        if (c.failure) {
            EXPECT_EQ(ask->failure(), c.failure);
        } else if (c.typedMeanwhile.isEmpty()) {
            EXPECT_FALSE(ask->hasFailure());
        }
        EXPECT_EQ(ask->roundsMax(), c.roundsMax < 0 ? ChangeAsk::initialRoundsMax : c.roundsMax);
        EXPECT_EQ(ask->input(), c.input);
        EXPECT_EQ(ask->turnCount(), 2);
        const QStringList warnings = log.lines(QStringLiteral("ask.change.failed"));
        EXPECT_EQ(warnings.size(), warningsBefore + (c.warned ? 1 : 0));
        if (c.warned) {
            // The warning names the kind of error only and carries neither the question nor the
            // server's message.
            EXPECT_EQ(warnings.last(), QStringLiteral("WARN ask.change.failed ApiError"));
        }
    }
}

TEST_F(AskRunnerChangeAsksTest, AFailureIsClearedByTheNextQuestion)
{
    transport().enqueue(askPath, FakeTransport::error(400, QStringLiteral("BAD"), "Not now"));
    send(thread);
    ASSERT_TRUE(thread->hasFailure());
    // Nothing is typed in between: the failed question is back in the box, and this send takes it
    // from there.
    transport().enqueue(askPath, answered("Fine."));
    send(thread);
    EXPECT_FALSE(thread->hasFailure());
    EXPECT_EQ(thread->turnCount(), 1);
    // The first question went with an empty box: the default question was asked and came back with the failure.
    EXPECT_EQ(thread->turns().first().question.content, thread->defaultQuestion());
}

TEST_F(AskRunnerChangeAsksTest, AReplyAfterTheThreadsWereResetIsDropped)
{
    // Keeps the reply back until release is called, so the reset can happen while the request is
    // under way.
    const FakeTransport::Release release = transport().hold(askPath, answered("late"));
    runner.sendChangeAsk(entry, thread);
    test::drainEvents();
    // The reset may delete the thread, and this pointer then turns null instead of dangling.
    const QPointer<ChangeAsk> old(thread);
    entry->resetResults();
    release();
    test::drainEvents();
    // The late reply must not bring a thread back into being either.
    EXPECT_TRUE(entry->grammarCard()->changeAsks()->asks().isEmpty());
    if (old) {
        EXPECT_EQ(old->turnCount(), 0);
    }
}

TEST_F(AskRunnerChangeAsksTest, QuestionsThatCannotBeSentChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void(AskRunnerChangeAsksTest&)> arrange;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"without a host", [](AskRunnerChangeAsksTest& t) { t.runner.host = nullptr; }},
             {"at the round limit",
              [](AskRunnerChangeAsksTest& t) {
                  GrammarAskReply limited = reply("a");
                  // With one recorded turn and a limit of 1 the thread is full, so even typed text
                  // cannot be sent.
                  limited.roundsMax = 1;
                  t.thread->record(QStringLiteral("q"), limited);
                  t.thread->setInput(QStringLiteral("more?"));
              }},
             {"while one is pending", [](AskRunnerChangeAsksTest& t) { t.thread->setPending(QStringLiteral("q")); }},
             {"without a check result",
              [](AskRunnerChangeAsksTest& t) { t.entry->grammarCard()->grammar()->check()->reset(); }},
         }) {
        SCOPED_TRACE(c.name);
        entry = makeGrammarEntry();
        thread = entry->changeAsk(0);
        // An earlier case takes the host away, so it is put back before each arrangement.
        runner.host = &host;
        thread->setInput(QStringLiteral("typed"));
        c.arrange(*this);
        // Read after the arrangement, since some cases change the input or the pending question
        // themselves. A refused send has to leave both exactly so.
        const QString input = thread->input();
        const std::optional<QString> pending = thread->pending();
        runner.sendChangeAsk(entry, thread);
        test::drainEvents();
        EXPECT_TRUE(transport().requests(askPath).isEmpty());
        EXPECT_EQ(thread->input(), input);
        EXPECT_EQ(thread->pending(), pending);
    }
}

// ---- adding to the notes ----

TEST_F(AskRunnerChangeAsksTest, AddingSendsTheUnsavedTurnsUnderTheKeptRecord)
{
    // Turn by turn: the keep stores q1, the add sends q2 and q3 as four messages, and q4 comes
    // while that add is under way. Afterwards three turns are saved and q4's two messages are not.
    thread->record(QStringLiteral("q1"), reply("a1"));
    keepFirstChange();
    const QString id = entry->grammarCard()->changeAsks()->recordIds().value(0);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(thread->notes()->savedTurns(), 1); // the keep stored the first turn with the record

    thread->record(QStringLiteral("q2"), reply("a2"));
    thread->record(QStringLiteral("q3"), reply("a3"));
    // Held back so that q4 can be recorded between the request and its reply.
    const FakeTransport::Release release = transport().hold(messagesPath(id), FakeTransport::ok(JSONObject{}));
    runner.addChangeAskToNotes(entry, thread);
    EXPECT_TRUE(thread->notes()->adding());
    test::drainEvents();
    // A question answered while the add is in flight stays unsaved.
    thread->record(QStringLiteral("q4"), reply("a4"));
    release();
    test::runUntil([&] { return !thread->notes()->adding(); });
    test::drainEvents();

    const QList<FakeTransport::Recorded> sent = transport().requests(messagesPath(id));
    ASSERT_EQ(sent.size(), 1);
    const JSONValue body = sent.first().json();
    const OptionalRef<JSONArray> messages = body.member(u"messages")->arrayValue();
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->size(), 4u);
    EXPECT_EQ(messages->front().member(u"content")->stringValue().value_or(QString()), QStringLiteral("q2"));
    // Counts the turns that were sent, not those present when the reply came. Otherwise q4 would
    // pass for saved and never be sent.
    EXPECT_EQ(thread->notes()->savedTurns(), 3);
    EXPECT_TRUE(thread->notes()->added());
    EXPECT_EQ(noticesSeen, 1);
    EXPECT_EQ(thread->unsavedMessages().size(), 2);
    EXPECT_TRUE(snacks.isEmpty());

    {
        SCOPED_TRACE("the next question clears added");
        transport().enqueue(askPath, answered("a5"));
        thread->setInput(QStringLiteral("q5"));
        runner.sendChangeAsk(entry, thread);
        // Cleared as soon as the question is sent, before its answer is there.
        EXPECT_FALSE(thread->notes()->added());
        test::runUntil([&] { return !thread->hasPending(); });
    }
}

TEST_F(AskRunnerChangeAsksTest, WithoutARecordIdTheCachedRecordsIdIsUsed)
{
    freshKeptThread();
    // With the id of change 0 gone, the runner has to fall back on the one inside the cached
    // record. The messages then still go to the record made by the keep.
    entry->grammarCard()->changeAsks()->removeRecordId(0);
    const QString id = cachedRecordId();
    transport().enqueue(messagesPath(id), FakeTransport::ok(JSONObject{}));
    addToNotes(thread);
    EXPECT_EQ(transport().requests(messagesPath(id)).size(), 1);
    EXPECT_EQ(thread->notes()->savedTurns(), 2);
}

TEST_F(AskRunnerChangeAsksTest, AddsThatCannotBeMadeSendNothing)
{
    struct Case {
        const char* name;
        std::function<void(AskRunnerChangeAsksTest&)> arrange;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"in the work usage mode",
              [](AskRunnerChangeAsksTest&) { UsageModeState::shared().set(QStringLiteral("work")); }},
             {"for a change that is not kept",
              [](AskRunnerChangeAsksTest& t) {
                  // This thread has an unsaved turn, so only the missing keep can stop the add.
                  t.thread = t.entry->changeAsk(1);
                  t.thread->record(QStringLiteral("q"), reply("a"));
              }},
             {"while a question is pending",
              [](AskRunnerChangeAsksTest& t) { t.thread->setPending(QStringLiteral("q")); }},
             {"while an add is in flight", [](AskRunnerChangeAsksTest& t) { t.thread->notes()->setAdding(true); }},
             {"with no unsaved turns", [](AskRunnerChangeAsksTest& t) { t.thread->notes()->setSavedTurns(2); }},
         }) {
        SCOPED_TRACE(c.name);
        freshKeptThread();
        // Taken after the setup, whose keep sends requests of its own, and counted over all paths
        // so that no request can slip by.
        const qsizetype before = transport().requests().size();
        c.arrange(*this);
        runner.addChangeAskToNotes(entry, thread);
        test::drainEvents();
        EXPECT_EQ(transport().requests().size(), before);
        EXPECT_FALSE(thread->notes()->added());
        EXPECT_TRUE(snacks.isEmpty());
        // Back to learning, so that the next case's setup does not run in the work mode.
        UsageModeState::shared().set(QStringLiteral("learning"));
    }
}

TEST_F(AskRunnerChangeAsksTest, AKeptChangeWithoutAnyRecordSendsNothing)
{
    freshKeptThread();
    // One of two sources of a record id. The cached record, which would be the fallback, is
    // emptied next, so the add has nothing to file the turns under.
    entry->grammarCard()->changeAsks()->removeRecordId(0);
    // A new result of the same check: the cached record belongs to the old one and the new one has none yet.
    entry->grammarCard()->record() = GrammarRecordCache();
    const qsizetype before = transport().requests().size();
    runner.addChangeAskToNotes(entry, thread);
    test::drainEvents();
    EXPECT_EQ(transport().requests().size(), before);
    // Giving up must not leave the flag set, because a thread that is adding refuses every further
    // add.
    EXPECT_FALSE(thread->notes()->adding());
}

TEST_F(AskRunnerChangeAsksTest, AFailedAddSaysWhyAndCanBeTriedAgain)
{
    struct Case {
        const char* name;
        std::optional<FakeTransport::Answer> answer; // none: the session is gone
        QString message;
        int logins;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"offline", FakeTransport::failure(), text("check.keep.offline"), 0},
             {"refused", FakeTransport::error(400, QStringLiteral("BAD"), "No"), text("check.keep.failed"), 0},
             {"without a session", std::nullopt, text("app.needLogin"), 1},
         }) {
        SCOPED_TRACE(c.name);
        freshKeptThread();
        logins = 0;
        const QString id = entry->grammarCard()->changeAsks()->recordIds().value(0);
        // Kept so that the case without a session can sign in again before its second try.
        const std::optional<Session> session = host.server.sessions->load();
        if (c.answer)
            transport().enqueue(messagesPath(id), *c.answer);
        else
            host.server.sessions->clear();
        addToNotes(thread);
        EXPECT_EQ(snacks, QStringList{c.message});
        EXPECT_EQ(logins, c.logins);
        EXPECT_FALSE(thread->notes()->added());
        // Only q1 counts as saved after the failure, so the second try sends q2 again and brings
        // the count to 2.
        EXPECT_EQ(thread->notes()->savedTurns(), 1);
        snacks.clear();
        host.server.sessions->save(*session);
        transport().enqueue(messagesPath(id), FakeTransport::ok(JSONObject{}));
        addToNotes(thread);
        EXPECT_TRUE(thread->notes()->added());
        EXPECT_EQ(thread->notes()->savedTurns(), 2);
    }
}

// A reset drops the threads while their add is under way. A late success then changes no thread
// and posts no notice, whereas a late failure still shows its message, because the turns did not
// reach the notes.
TEST_F(AskRunnerChangeAsksTest, AnAddThatEndsAfterAResetChangesNoThreadButStillReportsAFailure)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "succeeding");
        freshKeptThread();
        // The counter carries over from one round of the loop to the next, so it is compared and
        // not expected to be zero.
        const int seenBefore = noticesSeen;
        const FakeTransport::Release release =
            transport().hold(messagesPath(entry->grammarCard()->changeAsks()->recordIds().value(0)),
                             fails ? FakeTransport::failure() : FakeTransport::ok(JSONObject{}));
        const QPointer<ChangeAsk> old(thread);
        runner.addChangeAskToNotes(entry, thread);
        test::drainEvents();
        // Comes after the request has gone out and after the record id was read for the path
        // above, since the reset discards the threads' state.
        entry->grammarCard()->changeAsks()->reset();
        release();
        test::drainEvents();
        EXPECT_EQ(noticesSeen, seenBefore);
        EXPECT_EQ(snacks, fails ? QStringList{text("check.keep.offline")} : QStringList{});
        if (old) {
            EXPECT_FALSE(old->notes()->added());
            // If the old thread still exists, it must not be left looking busy.
            EXPECT_FALSE(old->notes()->adding());
        }
        snacks.clear();
    }
}

} // namespace
} // namespace vantrop
