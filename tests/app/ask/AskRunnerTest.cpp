// The ask runner over the real language services on a scripted transport: routing on the device and through the
// router, card runs and their failures, redoing, grammar modes and scenes, each request chain, hand-over from a bubble
// and resumption after sign-in.
#include "app/ask/AskRunner.h"
#include "app/ask/AskEntry.h"
#include "app/ui/UsageModeState.h"
#include "app/write/WriteResultModel.h"
#include "core/api/ApiClient.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/L.h"
#include "core/foundation/RawEnum.h"
#include "support/AsyncTestHelpers.h"
#include "support/LogCapture.h"
#include "tests/app/ask/FakeAskHost.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeTransport;

// Prefixes the path as the client does, so the result can be compared with a recorded request's
// path() and used as the key for scripted replies. The argument is read as Latin-1, so only plain
// ASCII paths belong here.
QString apiPath(const char* path)
{
    return ApiClient::apiPrefix + QString::fromLatin1(path);
}

const QString routePath = apiPath("/ai/route");
const QString translatePath = apiPath("/translate");
const QString expressPath = apiPath("/ai/express");
const QString askPath = apiPath("/ai/ask");
const QString writePath = apiPath("/ai/write");
const QString followupPath = apiPath("/ai/followup");
const QString resultFollowupPath = apiPath("/ai/result-followup");

// Japanese, to match the native language "ja" that the fixture gives the runner. Tests rely on
// that match: this text is taken as the user's own language, so it leads to how-to-say, to a
// translation into English, or to the natural grammar mode.
const QString nativeText = QStringLiteral("会議は金曜日に変更になりました");

// Builds the router's reply. Without a subject the member is left out altogether, which differs
// from a blank one: routed("how_to_say", "  ") still sends the two spaces, so a test can see how
// the runner treats them.
FakeTransport::Answer routed(const char* kind, std::optional<QString> subject = std::nullopt, bool follows = false)
{
    JSONObject data{{QStringLiteral("kind"), QString::fromLatin1(kind)}, {QStringLiteral("follows"), follows}};
    if (subject)
        data[QStringLiteral("subject")] = *subject;
    return FakeTransport::ok(JSONValue(data));
}

FakeTransport::Answer translated(const QString& text)
{
    return FakeTransport::ok(JSONValue::object(
        {{QStringLiteral("translated"), text}, {QStringLiteral("termType"), QStringLiteral("sentence")}}));
}

// The first of the two how-to-say stages; expressMore builds the second. Both go to the same path,
// so only the order in which a test queues them decides which request gets which reply.
FakeTransport::Answer expressBest(const QString& phrasing)
{
    return FakeTransport::ok(JSONValue::object({{QStringLiteral("language"), QStringLiteral("ja")},
                                                {QStringLiteral("best"), phrasing},
                                                {QStringLiteral("termType"), QStringLiteral("sentence")}}));
}

// The second how-to-say stage, with exactly one alternative. Tests that need a run without further
// ways use a failing reply instead.
FakeTransport::Answer expressMore(const QString& alternative)
{
    const JSONArray alternatives{JSONValue::object({{QStringLiteral("english"), alternative}})};
    return FakeTransport::ok(JSONValue::object(
        {{QStringLiteral("alternatives"), alternatives}, {QStringLiteral("tip"), QStringLiteral("t")}}));
}

// The first answer stage. It carries one way of its own, which counts ahead of the ways from
// askMore. With offTopic set, the runner is expected to drop both the answer and the way and turn
// the card.
FakeTransport::Answer askBest(const QString& answer, const QString& way, bool offTopic = false)
{
    return FakeTransport::ok(
        JSONValue::object({{QStringLiteral("offTopic"), offTopic},
                           {QStringLiteral("answer"), answer},
                           {QStringLiteral("way"), JSONValue::object({{QStringLiteral("english"), way}})}}));
}

// The second answer stage. An empty list gives a successful reply with no ways, which is not the
// same as a stage that failed; tests that only care about the first stage use it so that the chain
// can still finish.
FakeTransport::Answer askMore(const QStringList& ways)
{
    JSONArray items;
    for (const QString& way : ways)
        items.push_back(JSONValue::object({{QStringLiteral("english"), way}}));
    return FakeTransport::ok(JSONValue::object({{QStringLiteral("ways"), items}}));
}

// Builds the grammar check's reply. The default meaning matters: for English text the runner asks
// for a translated meaning as well, and "a meaning" is what remains on the card when that
// translation fails, so a test can tell the two sources apart.
FakeTransport::Answer corrected(const QString& text, const char* language = "en",
                                const QString& meaning = QStringLiteral("a meaning"))
{
    return FakeTransport::ok(JSONValue::object({{QStringLiteral("language"), QString::fromLatin1(language)},
                                                {QStringLiteral("corrected"), text},
                                                {QStringLiteral("meaning"), meaning}}));
}

QString localized(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

// Shared set-up: a runner wired to a fake host whose server has a scripted transport and a session
// store. The host is declared before the runner, so it is destroyed after it and the runner's host
// pointer stays valid for the runner's whole life. Tests start signed in and clear the session
// themselves where they need the signed-out paths.
class AskRunnerTest : public ::testing::Test {
protected:
    AskRunnerTest()
    {
        runner.host = &host;
        // Fixed here so that the choice between native and foreign text does not depend on the
        // settings of the machine that runs the tests.
        runner.nativeLanguage = [] { return std::optional<QString>(QStringLiteral("ja")); };
        // Every target application counts as running by default; the test of the replace offer
        // puts in its own function to let the target quit.
        runner.isTerminated = [](const platform::RunningApplication&) { return false; };
    }
    // The body of a destructor runs before the members are destroyed, so callbacks still queued in
    // the event loop run here while the runner, host and log exist, and do not spill over into the
    // next test.
    ~AskRunnerTest() override { test::drainEvents(); }

    FakeTransport& transport() { return *host.server.transport; }
    QList<FakeTransport::Recorded> requests(const QString& path) const { return host.server.transport->requests(path); }
    // A text member of the last request's body to the path.
    QString lastSent(const QString& path, const char* member) const
    {
        const QList<FakeTransport::Recorded> sent = requests(path);
        if (sent.isEmpty())
            return QString();
        const JSONValue body = sent.last().json();
        const OptionalRef<JSONValue> value = body.member(QString::fromLatin1(member));
        return value ? value->stringValue().value_or(QString()) : QString();
    }

    // Creates and configures an entry but does not run it: the test must still call route() or
    // start(). Until then seq() is 0, and the phase is already routing for an entry without a card
    // and working for one with a translation card, so the phase alone does not show that a request
    // is under way.
    AskRunner::Entry entry(const QString& text, AskOrigin origin = AskOrigin::typed,
                           std::optional<AskCard> card = std::nullopt)
    {
        AskRunner::Entry made = AskEntry::create(
            {text, origin, CaptureSource::manual, std::nullopt, std::nullopt, false, std::move(card), false});
        runner.configure(made);
        return made;
    }

    // Runs the loop until the entry leaves routing and working.
    static bool settled(const AskRunner::Entry& e)
    {
        return test::runUntil([&] {
            return e->request()->phase() != AskPhase::routing() && e->request()->phase() != AskPhase::working();
        });
    }

    test::FakeAskHost host;
    AskRunner runner;
    test::LogCapture log;
};

// Origins other than typed are routed without asking the router, and so are typed texts over the
// length limit. Each case queues the replies its card's run will use, routes, and then looks at
// the requests added since the case began.
TEST_F(AskRunnerTest, RoutesOnTheDeviceByOrigin)
{
    struct Case {
        const char* name;
        QString text;
        AskOrigin origin;
        AskCard card;
        QString path; // the request of the card's run; empty for none
    };
    for (const Case& c : std::initializer_list<Case>{
             {"pasted English", QStringLiteral("The meeting moved to Friday"), AskOrigin::pasted,
              AskCard::translation(), translatePath},
             {"pasted native", nativeText, AskOrigin::pasted, AskCard::howToSay(nativeText), expressPath},
             {"paste button", QStringLiteral("a button paste"), AskOrigin::pasteButton, AskCard::translation(),
              translatePath},
             {"screenshot", QStringLiteral("text on screen"), AskOrigin::screenshot, AskCard::translation(),
              translatePath},
             {"copied", QStringLiteral("copied words"), AskOrigin::copied, AskCard::translation(), translatePath},
             {"grammar key", QStringLiteral("she go home"), AskOrigin::grammarKey, AskCard::grammar(), writePath},
             {"typed, 501 units", QStringLiteral(" ") + QString(501, u'q') + QStringLiteral("\n"), AskOrigin::typed,
              AskCard::choice(true), QString()},
         }) {
        SCOPED_TRACE(c.name);
        // The transport keeps its record through the whole loop, so the case remembers where its
        // own requests begin and takes only the part after that index.
        const qsizetype before = transport().requests().size();
        if (c.path == translatePath)
            transport().enqueue(c.path, translated(QStringLiteral("übersetzt")));
        if (c.path == expressPath) {
            // The chain sends the request for its second stage ahead of the one for the first, and
            // replies on one path are handed out in queue order. The alternatives are therefore
            // queued before the best phrasing; swapped, each stage would receive the other's body.
            // The same order holds for the answer card throughout these tests.
            transport().enqueue(c.path, expressMore(QStringLiteral("Another way")));
            transport().enqueue(c.path, expressBest(QStringLiteral("The meeting moved to Friday.")));
        }
        if (c.path == writePath) {
            transport().enqueue(c.path, corrected(QStringLiteral("She goes home.")));
            // A grammar run on English text makes two requests: the check itself and a translation
            // of the text that serves as its meaning. Both need a reply.
            transport().enqueue(translatePath, translated(QStringLiteral("彼女は家に帰る")));
        }
        const AskRunner::Entry e = entry(c.text, c.origin);
        runner.route(e);
        // Read before the event loop runs: routing on the device sets the card within route()
        // itself.
        EXPECT_EQ(e->card(), c.card);
        ASSERT_TRUE(settled(e));
        // settled() may return while a second stage or a meaning is still on its way. Draining
        // lets it land now, so it cannot take a reply or add a request in the next case.
        test::drainEvents();
        EXPECT_EQ(e->request()->phase(), AskPhase::done());
        const QList<FakeTransport::Recorded> sent = transport().requests().mid(before);
        EXPECT_TRUE(requests(routePath).isEmpty());
        if (c.path.isEmpty())
            EXPECT_TRUE(sent.isEmpty());
        else
            EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                                    [&](const FakeTransport::Recorded& request) { return request.path() == c.path; }));
    }
    // Each queued reply was used: one for each of the four translations, two for how-to-say and
    // two for grammar, eight in total. A leftover would mean that a run skipped one of its
    // requests.
    EXPECT_EQ(transport().pending(), 0);
}

// Each router decision is mapped to a card, and the card then runs its own chain. The cards for
// unclear, off-topic and context-lacking questions finish without a further request. A router that
// fails leads to the same choice card as "unclear", and only the log line tells the two apart.
TEST_F(AskRunnerTest, RoutesThroughTheRouterByDecision)
{
    struct Case {
        const char* name;
        FakeTransport::Answer reply;
        AskCard card;
        QString logged;
        QString path; // the card's request; empty for none
    };
    const QString question = QStringLiteral("  how do I say I am late  ");
    for (const Case& c : std::initializer_list<Case>{
             {"how to say with a subject", routed("how_to_say", QStringLiteral(" I am late ")),
              AskCard::howToSay(QStringLiteral("I am late")), QStringLiteral("howToSay"), expressPath},
             {"how to say, blank subject", routed("how_to_say", QStringLiteral("  ")),
              AskCard::howToSay(QStringLiteral("how do I say I am late")), QStringLiteral("howToSay"), expressPath},
             {"ask", routed("ask"), AskCard::answer(), QStringLiteral("answer"), askPath},
             {"check", routed("check"), AskCard::grammar(), QStringLiteral("grammar"), writePath},
             {"translate", routed("translate"), AskCard::translation(), QStringLiteral("translation"), translatePath},
             {"unclear", routed("unclear"), AskCard::choice(false), QStringLiteral("choice"), QString()},
             {"off topic", routed("off_topic"), AskCard::offTopic(), QStringLiteral("offTopic"), QString()},
             {"needs context", routed("needs_context"), AskCard::needsContext(), QStringLiteral("needsContext"),
              QString()},
             {"router failure", FakeTransport::error(500, QStringLiteral("BOOM"), QStringLiteral("broken")),
              AskCard::choice(false), QStringLiteral("failed"), QString()},
         }) {
        SCOPED_TRACE(c.name);
        // The question is the same in each case, so without this a result kept from an earlier
        // case could answer a later one and leave that case's scripted reply unused.
        host.clearCaches();
        transport().enqueue(routePath, c.reply);
        if (c.path == expressPath) {
            transport().enqueue(c.path, expressMore(QStringLiteral("Sorry I'm late")));
            transport().enqueue(c.path, expressBest(QStringLiteral("I'm running late.")));
        } else if (c.path == askPath) {
            transport().enqueue(c.path, askMore({QStringLiteral("Running behind")}));
            transport().enqueue(c.path, askBest(QStringLiteral("Say it so."), QStringLiteral("I'm late")));
        } else if (c.path == writePath) {
            transport().enqueue(c.path, corrected(QStringLiteral("How do I say I am late?")));
            transport().enqueue(translatePath, translated(QStringLiteral("遅れます")));
        } else if (c.path == translatePath) {
            transport().enqueue(c.path, translated(QStringLiteral("遅れます")));
        }
        const qsizetype routes = requests(routePath).size();
        // Like the request record, the log grows over the loop; the count taken here lets the
        // check below see only the lines written by this case.
        const qsizetype logged = log.lines(QStringLiteral("ask.route")).size();
        const AskRunner::Entry e = entry(question);
        runner.route(e);
        // Unlike routing on the device, the router's decision comes later: straight after route()
        // the entry has no card yet and waits in the routing phase.
        EXPECT_EQ(e->request()->phase(), AskPhase::routing());
        EXPECT_EQ(e->card(), std::nullopt);
        ASSERT_TRUE(test::runUntil([&] { return e->card().has_value(); }));
        ASSERT_TRUE(settled(e));
        test::drainEvents();
        EXPECT_EQ(e->card(), c.card);
        EXPECT_EQ(e->request()->phase(), AskPhase::done());
        EXPECT_EQ(requests(routePath).size(), routes + 1);
        // Exactly one line per routing, holding the name of the chosen card, or "failed" when the
        // router gave no decision. The question itself is not part of the line.
        EXPECT_EQ(log.lines(QStringLiteral("ask.route")).mid(logged),
                  QStringList{QStringLiteral("INFO ask.route ") + c.logged});
        EXPECT_EQ(transport().pending(), 0);
    }
    // The router gets the question trimmed, a new lower-case action id with each request.
    const QList<FakeTransport::Recorded> sent = requests(routePath);
    EXPECT_EQ(sent.first().json().member(QStringLiteral("text"))->stringValue().value_or(QString()),
              QStringLiteral("how do I say I am late"));
    const QByteArray action = sent.first().header("X-QZ-Action").value_or(QByteArray());
    // The length of a UUID in text form without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(action.size(), 36);
    EXPECT_EQ(action, action.toLower());
    EXPECT_NE(sent.last().header("X-QZ-Action"), sent.first().header("X-QZ-Action"));
}

// The limit is 500 UTF-16 units of the trimmed text, inclusive. The second case is 505 units long
// as typed, 3 before and 2 after the 500 letters, and still reaches the router; 501 units do not.
TEST_F(AskRunnerTest, TypedQuestionsUpTo500UnitsReachTheRouter)
{
    struct Case {
        const char* name;
        QString text;
        bool routed;
    };
    // One character outside the basic plane, which QString stores as two units. 250 of them and
    // one letter are only 251 characters but 501 units, which shows that units are counted and not
    // characters.
    const QString pair = QStringLiteral("\U0001F600");
    for (const Case& c : std::initializer_list<Case>{
             {"500 units", QString(500, u'q'), true},
             {"500 units inside white space", QStringLiteral("\n  ") + QString(500, u'q') + QStringLiteral("  "), true},
             {"501 units", QString(501, u'q'), false},
             {"250 pairs and one unit", pair.repeated(250) + u'q', false},
         }) {
        SCOPED_TRACE(c.name);
        if (c.routed)
            transport().enqueue(routePath, routed("unclear"));
        const qsizetype before = requests(routePath).size();
        const AskRunner::Entry e = entry(c.text);
        runner.route(e);
        ASSERT_TRUE(settled(e));
        test::drainEvents();
        EXPECT_EQ(requests(routePath).size(), before + (c.routed ? 1 : 0));
        // The flag on the choice card tells why it is shown: true for a text too long for the
        // router, false for a question the router found unclear.
        EXPECT_EQ(e->card(), AskCard::choice(!c.routed));
    }
}

// Signed out, a run that needs the server stops at once and waits for sign-in, while the cards
// that need no request finish as usual. All of it is decided within route(), so the phases are
// read without running the event loop.
TEST_F(AskRunnerTest, SignedOutRoutingAndStarting)
{
    host.server.sessions->clear();
    struct Case {
        const char* name;
        std::optional<AskCard> card;
        AskPhase phase;
        // The number shows how far route() came. Without a card it stops before any run has begun
        // and stays at 0; with a card it starts the run first, so the number is 1 even for the
        // translation, which then waits for sign-in.
        int seq; // after route
    };
    for (const Case& c : std::initializer_list<Case>{
             {"no card", std::nullopt, AskPhase::needLogin(), 0},
             {"translation", AskCard::translation(), AskPhase::needLogin(), 1},
             {"choice", AskCard::choice(false), AskPhase::done(), 1},
             {"off topic", AskCard::offTopic(), AskPhase::done(), 1},
             {"needs context", AskCard::needsContext(), AskPhase::done(), 1},
         }) {
        SCOPED_TRACE(c.name);
        const AskRunner::Entry e = entry(QStringLiteral("what is this"), AskOrigin::typed, c.card);
        runner.route(e);
        EXPECT_EQ(e->request()->phase(), c.phase);
        EXPECT_EQ(e->request()->seq(), c.seq);
        EXPECT_EQ(e->card(), c.card);
    }
    // Gives a wrongly queued request the chance to go out before the record is checked; without it
    // the check could pass too early.
    test::drainEvents();
    EXPECT_TRUE(transport().requests().isEmpty());
}

// The session is present when route() looks and gone when the request is due, which only works
// because sending is left to the event loop. The outcome must be needLogin and not the choice card
// that other router failures give, since the question can still be routed after sign-in.
TEST_F(AskRunnerTest, RouterNeedingASessionAsksForSignIn)
{
    const AskRunner::Entry e = entry(QStringLiteral("what does it mean"));
    runner.route(e);
    // The session ends before the routing request goes out.
    host.server.sessions->clear();
    ASSERT_TRUE(settled(e));
    EXPECT_EQ(e->request()->phase(), AskPhase::needLogin());
    EXPECT_EQ(e->card(), std::nullopt);
    EXPECT_TRUE(log.lines(QStringLiteral("ask.route")).isEmpty());
}

// The entry is started as a translation while its routing request is still unanswered. The new run
// makes the router's decision stale: it may neither replace the card nor start the answer chain it
// asks for, and it is dropped before the log line is written.
TEST_F(AskRunnerTest, ALateRouterOutcomeChangesNothing)
{
    // Held replies are delivered only when the returned function is called, so the test decides
    // when the router answers, here after the translation has finished.
    const FakeTransport::Release release = transport().hold(routePath, routed("ask"));
    transport().enqueue(translatePath, translated(QStringLiteral("何")));
    const AskRunner::Entry e = entry(QStringLiteral("what is this"));
    runner.route(e);
    // Waits until the routing request is really out. Started any sooner, the entry might never
    // have sent it, and there would be no late reply to test.
    ASSERT_TRUE(test::runUntil([&] { return requests(routePath).size() == 1; }));
    runner.start(e, AskCard::translation());
    ASSERT_TRUE(settled(e));
    release();
    test::drainEvents();
    EXPECT_EQ(e->card(), AskCard::translation());
    EXPECT_EQ(e->translationCard()->translation(), QStringLiteral("何"));
    EXPECT_TRUE(requests(askPath).isEmpty());
    EXPECT_TRUE(log.lines(QStringLiteral("ask.route")).isEmpty());
}

// When the router says that a question follows on from an earlier entry, the runner sets no card
// and hands both entries to the follows callback. The kind in the same reply, "ask" here, is then
// not acted on.
TEST_F(AskRunnerTest, FollowingOnSendsThePreviousAnswerAndCallsFollows)
{
    // An answered entry with four ways: the previous answer keeps the answer and two of them.
    transport().enqueue(
        askPath, askMore({QStringLiteral("Second way"), QStringLiteral("Third way"), QStringLiteral("Fourth way")}));
    transport().enqueue(askPath, askBest(QStringLiteral("Use this."), QStringLiteral("First way")));
    const AskRunner::Entry earlier = entry(QStringLiteral("how do I greet"), AskOrigin::typed, AskCard::answer());
    runner.route(earlier);
    // The previous answer needs the ways of the second stage. Waiting only for the done phase
    // could go on with the first stage alone, and "Second way" would be missing from the request.
    ASSERT_TRUE(test::runUntil([&] { return earlier->answerCard()->more().has_value(); }));

    std::vector<std::pair<AskRunner::Entry, AskRunner::Entry>> followed;
    runner.follows = [&](AskRunner::Entry next, AskRunner::Entry previous) { followed.emplace_back(next, previous); };
    transport().enqueue(routePath, routed("ask", std::nullopt, true));
    const AskRunner::Entry next = entry(QStringLiteral("and more formally?"));
    // Must be set before route(), as the request's "previous" member is built from this link.
    next->setFollowsOn(earlier);
    runner.route(next);
    ASSERT_TRUE(settled(next));
    EXPECT_EQ(next->request()->phase(), AskPhase::done());
    EXPECT_EQ(next->card(), std::nullopt);
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed.front().first, next);
    EXPECT_EQ(followed.front().second, earlier);
    // The value is copied within this one expression because the list and the parsed body are
    // temporaries that end with it; a reference kept from member() would dangle.
    const JSONValue previous = *requests(routePath).last().json().member(QStringLiteral("previous"));
    EXPECT_EQ(previous.member(QStringLiteral("kind"))->stringValue().value_or(QString()), QStringLiteral("ask"));
    // The answer comes first, followed by the way of the first stage and one of the second. "Third
    // way" and "Fourth way" are cut off, as two ways is the limit.
    EXPECT_EQ(previous.member(QStringLiteral("result"))->stringValue().value_or(QString()),
              QStringLiteral("Use this.\nFirst way\nSecond way"));
    EXPECT_EQ(log.lines(QStringLiteral("ask.route")), QStringList{QStringLiteral("INFO ask.route follows")});
}

// A failed run shows the server's message if there is one and a general text if it is empty. A
// session that the server no longer accepts is not treated as a failure: the entry waits for
// sign-in and no warning is logged.
TEST_F(AskRunnerTest, FailuresSetThePhase)
{
    struct Case {
        const char* name;
        FakeTransport::Answer reply;
        AskPhase phase;
        QString logged; // the WARN line's message; empty for none
    };
    for (const Case& c : std::initializer_list<Case>{
             {"server message", FakeTransport::error(500, QStringLiteral("BUSY"), QStringLiteral("Try later")),
              AskPhase::failed(QStringLiteral("Try later")), QStringLiteral("ApiError")},
             {"empty message", FakeTransport::error(500, QStringLiteral("BUSY"), QString()),
              AskPhase::failed(localized("error.unknown")), QStringLiteral("ApiError")},
             {"signed out by the server", FakeTransport::reply(401, "{}"), AskPhase::needLogin(), QString()},
         }) {
        SCOPED_TRACE(c.name);
        // All three cases translate the same text, so results kept from one case must not reach
        // the next.
        host.clearCaches();
        transport().enqueue(translatePath, c.reply);
        // A 401 makes the client try to refresh the session first. That attempt gets a 401 too,
        // and only then does the run end in needLogin.
        if (c.phase == AskPhase::needLogin())
            transport().enqueue(apiPath("/auth/refresh"), FakeTransport::reply(401, "{}"));
        const qsizetype warned = log.lines(QStringLiteral("ask.failed")).size();
        const AskRunner::Entry e = entry(QStringLiteral("broken"), AskOrigin::typed, AskCard::translation());
        runner.route(e);
        EXPECT_EQ(e->request()->phase(), AskPhase::working());
        ASSERT_TRUE(settled(e));
        EXPECT_EQ(e->request()->phase(), c.phase);
        const QStringList lines = log.lines(QStringLiteral("ask.failed")).mid(warned);
        EXPECT_EQ(lines,
                  c.logged.isEmpty() ? QStringList() : QStringList{QStringLiteral("WARN ask.failed ") + c.logged});
        test::drainEvents();
        // The refused refresh ends the session, so it is saved again after each case. This keeps
        // the cases independent of their order, as a case placed after the signed-out one would
        // otherwise stop before it sent anything.
        host.server.sessions->save(Session{QStringLiteral("access-1"), QStringLiteral("refresh-1"), SessionUser{}});
    }
    // Messages of the program's own errors may be shown to the user. The text of other exceptions
    // may not: "secret" is replaced by the general message, so internal details do not reach the
    // card.
    EXPECT_EQ(AskRunner::failureText(std::make_exception_ptr(CoreError::invalidArgument(QStringLiteral("bad")))),
              QStringLiteral("bad"));
    EXPECT_EQ(AskRunner::failureText(std::make_exception_ptr(std::runtime_error("secret"))),
              localized("error.unknown"));
}

// Switching runs the same text as another card in a fresh entry with the same origin and context;
// the old one keeps its card and its run number. The option to explain makes no entry and writes
// no log line.
TEST_F(AskRunnerTest, SwitchingMakesANewEntryAndLeavesTheOldOne)
{
    const platform::RunningApplication editor{QStringLiteral("Editor"), QStringLiteral("editor"), 42, 7};
    struct Case {
        const char* name;
        AskOrigin origin;
        AskSwitch option;
        std::optional<AskCard> card; // none: no entry
        // The target is the application a correction could be written back to. It is carried over
        // only when a grammar-key entry is switched to grammar; in the other cases the new entry
        // has none, although the old one did.
        bool keepsTarget;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"explain", AskOrigin::typed, AskSwitch::explain, std::nullopt, false},
             {"translate", AskOrigin::typed, AskSwitch::translate, AskCard::translation(), false},
             {"ask", AskOrigin::copied, AskSwitch::ask, AskCard::answer(), false},
             {"grammar of a grammar-key entry", AskOrigin::grammarKey, AskSwitch::grammar, AskCard::grammar(), true},
             {"grammar of a typed entry", AskOrigin::typed, AskSwitch::grammar, AskCard::grammar(), false},
         }) {
        SCOPED_TRACE(c.name);
        host.clearCaches();
        // Built directly and not through entry(), because that helper leaves the context and the
        // target empty and this test is about whether they are passed on.
        const AskRunner::Entry old =
            AskEntry::create({QStringLiteral("she go home"), c.origin, CaptureSource::manual, QStringLiteral("ctx"),
                              editor, false, AskCard::choice(false), false});
        runner.configure(old);
        // Gives the old entry a finished run without any request, so a change to its run number
        // after switching would show.
        runner.start(old, AskCard::choice(false));
        const int oldSeq = old->request()->seq();
        if (c.card == AskCard::translation())
            transport().enqueue(translatePath, translated(QStringLiteral("彼女は家に帰る")));
        if (c.card == AskCard::answer()) {
            transport().enqueue(askPath, askMore({}));
            transport().enqueue(askPath, askBest(QStringLiteral("It means"), QStringLiteral("She goes home")));
        }
        if (c.card == AskCard::grammar()) {
            transport().enqueue(writePath, corrected(QStringLiteral("She goes home.")));
            transport().enqueue(translatePath, translated(QStringLiteral("彼女は家に帰る")));
        }
        const qsizetype logged = log.lines(QStringLiteral("ask.switch")).size();
        // The replies are already queued, as switchCard() also starts the new entry's run.
        const AskRunner::Entry made = runner.switchCard(old, c.option);
        EXPECT_EQ(old->card(), AskCard::choice(false));
        EXPECT_EQ(old->request()->seq(), oldSeq);
        if (!c.card) {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(log.lines(QStringLiteral("ask.switch")).size(), logged);
            // With no new entry there is nothing to wait for or inspect, and no reply was queued
            // that would have to be used up.
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->card(), c.card);
        EXPECT_TRUE(made->redone());
        EXPECT_FALSE(made->standalone());
        EXPECT_EQ(made->text(), old->text());
        EXPECT_EQ(made->origin(), c.origin);
        EXPECT_EQ(made->context(), QStringLiteral("ctx"));
        EXPECT_EQ(made->target(), c.keepsTarget ? std::optional(editor) : std::nullopt);
        // The line names the card switched from and the option switched to, for example "choice
        // translate"; the text of the entry stays out of it.
        EXPECT_EQ(log.lines(QStringLiteral("ask.switch")).mid(logged),
                  QStringList{QStringLiteral("INFO ask.switch choice ") + rawValue(c.option)});
        ASSERT_TRUE(settled(made));
        EXPECT_EQ(made->request()->phase(), AskPhase::done());
        test::drainEvents();
    }
}

// Changing the mode or the scene repeats the check, and the run number shows whether it did.
// Setting the value that is already in force must not cost a request.
TEST_F(AskRunnerTest, GrammarModeAndSceneRunAgainOnlyOnARealChange)
{
    transport().enqueue(writePath, corrected(QStringLiteral("She goes home.")));
    transport().enqueue(translatePath, translated(QStringLiteral("帰る")));
    const AskRunner::Entry e = entry(QStringLiteral("she go home"), AskOrigin::grammarKey);
    runner.route(e);
    ASSERT_TRUE(settled(e));
    test::drainEvents();
    const int seq = e->request()->seq();

    // A new entry starts with these very values, so both calls leave the run number alone.
    runner.setMode(e, WriteMode::fix);
    runner.setScene(e, WriteScene::general);
    EXPECT_EQ(e->request()->seq(), seq);

    transport().enqueue(writePath, corrected(QStringLiteral("She heads home.")));
    runner.setScene(e, WriteScene::chat);
    // One more than before means exactly one new run, begun within setScene() itself.
    EXPECT_EQ(e->request()->seq(), seq + 1);
    ASSERT_TRUE(settled(e));
    test::drainEvents();
    EXPECT_EQ(lastSent(writePath, "scene"), QStringLiteral("chat"));

    transport().enqueue(writePath, corrected(QStringLiteral("She is heading home.")));
    runner.setMode(e, WriteMode::formal);
    ASSERT_TRUE(settled(e));
    test::drainEvents();
    EXPECT_EQ(lastSent(writePath, "mode"), QStringLiteral("formal"));

    // Text in the native language stays in fix rather than natural.
    const AskRunner::Entry native = entry(nativeText, AskOrigin::grammarKey, AskCard::grammar());
    // This entry has not been run, so its number is 0 and any start caused by setMode() would
    // raise it.
    const int nativeSeq = native->request()->seq();
    runner.setMode(native, WriteMode::natural);
    EXPECT_EQ(native->request()->seq(), nativeSeq);
    EXPECT_EQ(native->grammarCard()->grammar()->mode(), WriteMode::fix);
}

// A how-to-say subject may have at most 200 units. One more and the run turns into a translation,
// which changes the entry's family although the card was asked for as how-to-say.
TEST_F(AskRunnerTest, HowToSaySubjectsOver200UnitsAreTranslated)
{
    struct Case {
        const char* name;
        qsizetype length;
        AskFamily family;
    };
    for (const Case& c : std::initializer_list<Case>{{"200 units", 200, AskFamily::howToSay},
                                                     {"201 units", 201, AskFamily::translation}}) {
        SCOPED_TRACE(c.name);
        // The character takes a single unit, so the length of the case is the number of units.
        // Being native text, it is translated into English when it is too long.
        const QString subject = QString(c.length, QChar(0x4F1A));
        if (c.family == AskFamily::howToSay) {
            transport().enqueue(expressPath, expressMore(QStringLiteral("Meetings")));
            transport().enqueue(expressPath, expressBest(QStringLiteral("Meeting")));
        } else {
            transport().enqueue(translatePath, translated(QStringLiteral("Meeting")));
        }
        const AskRunner::Entry e = entry(subject, AskOrigin::typed, AskCard::howToSay(subject));
        runner.route(e);
        ASSERT_TRUE(settled(e));
        test::drainEvents();
        EXPECT_EQ(e->family(), c.family);
        EXPECT_EQ(e->request()->phase(), AskPhase::done());
        EXPECT_EQ(transport().pending(), 0);
    }
}

// A text is cut to at most 5000 units before it is sent, and the card keeps the length that was
// really sent, or nothing when the text fitted. The direction depends on the language: native text
// goes into English, other text into the native language.
TEST_F(AskRunnerTest, TranslationDirectionAndClipNote)
{
    const QString sentence = QStringLiteral("Short one. ");
    struct Case {
        const char* name;
        QString text;
        std::optional<int> clipped;
        QString target;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"5000 units", QString(5000, u'a'), std::nullopt, QStringLiteral("ja")},
             {"5001 units", QString(5001, u'a'), 5000, QStringLiteral("ja")},
             {"cut at a sentence end", sentence.repeated(460), 4993, QStringLiteral("ja")},
             {"2600 pairs: fewer than 5000 characters, yet clipped", QStringLiteral("\U0001F600").repeated(2600), 5000,
              QStringLiteral("ja")},
             {"native text into English", nativeText, std::nullopt, QStringLiteral("en")},
         }) {
        SCOPED_TRACE(c.name);
        transport().enqueue(translatePath, translated(QStringLiteral("done")));
        const AskRunner::Entry e = entry(c.text, AskOrigin::pasted, AskCard::translation());
        runner.route(e);
        ASSERT_TRUE(settled(e));
        EXPECT_EQ(e->translationCard()->clippedLength(), c.clipped);
        EXPECT_EQ(e->translationCard()->translation(), QStringLiteral("done"));
        EXPECT_EQ(e->translationCard()->toEnglish(), c.target == QStringLiteral("en"));
        EXPECT_EQ(lastSent(translatePath, "target"), c.target);
        // The length noted on the card and the length of the text in the request must agree,
        // otherwise the note would tell the user something untrue.
        if (c.clipped) {
            EXPECT_EQ(lastSent(translatePath, "text").size(), *c.clipped);
        }
    }
}

// The first stage decides the phase and whether the card stays an answer; the second only adds
// ways. The two parts show the second stage being discarded when the first says off topic, and its
// failure leaving a finished first stage as it was.
TEST_F(AskRunnerTest, AnswerStages)
{
    // Off topic: the card turns, the second stage is cancelled and never read.
    const FakeTransport::Release more = transport().hold(askPath, askMore({QStringLiteral("Never shown")}));
    transport().enqueue(askPath, askBest(QString(), QStringLiteral("x"), true));
    const AskRunner::Entry off = entry(QStringLiteral("what is the weather"), AskOrigin::typed, AskCard::answer());
    runner.route(off);
    ASSERT_TRUE(settled(off));
    more();
    test::drainEvents();
    EXPECT_EQ(off->card(), AskCard::offTopic());
    EXPECT_EQ(off->answerCard()->best(), std::nullopt);
    EXPECT_EQ(off->answerCard()->more(), std::nullopt);
    EXPECT_FALSE(off->answerCard()->moreFailed());

    // A failed second stage keeps the first.
    transport().enqueue(askPath, FakeTransport::failure());
    transport().enqueue(askPath, askBest(QStringLiteral("It is a greeting."), QStringLiteral("Hello there")));
    const AskRunner::Entry failed = entry(QStringLiteral("what is hello"), AskOrigin::typed, AskCard::answer());
    runner.route(failed);
    // Waits for the failure itself. The entry may already be done through its first stage, so
    // settled() could return before the second has failed.
    ASSERT_TRUE(test::runUntil([&] { return failed->answerCard()->moreFailed(); }));
    EXPECT_EQ(failed->request()->phase(), AskPhase::done());
    EXPECT_EQ(failed->answerCard()->best()->answer, QStringLiteral("It is a greeting."));
    // After a failure the second stage holds an empty value rather than none, so it counts as
    // finished and not as still awaited; moreFailed() tells it from a stage that simply found
    // nothing.
    EXPECT_EQ(failed->answerCard()->more(), AskMore::empty);
    EXPECT_EQ(log.lines(QStringLiteral("ask.answer.more")),
              QStringList{QStringLiteral("WARN ask.answer.more ApiError")});

    // Both stages carry one action id.
    const QList<FakeTransport::Recorded> asked = requests(askPath);
    // Four requests went to this path, two for each entry. The last two belong to the second
    // entry, so comparing them compares the two stages of a single run.
    EXPECT_EQ(asked[asked.size() - 1].header("X-QZ-Action"), asked[asked.size() - 2].header("X-QZ-Action"));
}

// The how-to-say chain treats its second stage as the answer chain does: a failure is logged as a
// warning and ends the waiting, but the phase stays done and the best phrasing stays on the card.
TEST_F(AskRunnerTest, AFailedSecondHowToSayStageKeepsTheFirst)
{
    transport().enqueue(expressPath, FakeTransport::failure());
    transport().enqueue(expressPath, expressBest(QStringLiteral("The meeting moved.")));
    const AskRunner::Entry e = entry(nativeText, AskOrigin::pasted);
    runner.route(e);
    ASSERT_TRUE(test::runUntil([&] { return e->express()->failed(); }));
    EXPECT_EQ(e->request()->phase(), AskPhase::done());
    EXPECT_EQ(e->express()->bestText(), QStringLiteral("The meeting moved."));
    EXPECT_FALSE(e->express()->pending());
    EXPECT_EQ(log.lines(QStringLiteral("ask.express.more")),
              QStringList{QStringLiteral("WARN ask.express.more ApiError")});
}

// Follows the grammar check from the text to the card: which mode goes out, which one is kept
// afterwards, whether line endings are remembered and where the meaning comes from.
TEST_F(AskRunnerTest, GrammarChain)
{
    struct Case {
        const char* name;
        QString text;
        FakeTransport::Answer check; // unused when `sent` is empty
        std::optional<FakeTransport::Answer> meaning;
        QString sent; // the mode sent; empty: no request
        WriteMode modeAfter;
        std::optional<QString> meaningAfter;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"blank", QStringLiteral(" \r\n "), corrected(QString()), std::nullopt, QString(), WriteMode::fix,
              std::nullopt},
             {"English, meaning translated", QStringLiteral("she go home\r\n"),
              corrected(QStringLiteral("She goes home.")), translated(QStringLiteral(" 彼女は帰る ")),
              QStringLiteral("fix"), WriteMode::fix, QStringLiteral("彼女は帰る")},
             {"English, meaning translation fails", QStringLiteral("he go out"),
              corrected(QStringLiteral("He goes out.")), FakeTransport::failure(), QStringLiteral("fix"),
              WriteMode::fix, QStringLiteral("a meaning")},
             {"native in fix is sent natural", nativeText, corrected(QStringLiteral("The meeting moved."), "ja"),
              std::nullopt, QStringLiteral("natural"), WriteMode::natural, QStringLiteral("a meaning")},
         }) {
        SCOPED_TRACE(c.name);
        if (!c.sent.isEmpty())
            transport().enqueue(writePath, c.check);
        if (c.meaning)
            transport().enqueue(translatePath, *c.meaning);
        const qsizetype writes = requests(writePath).size();
        const AskRunner::Entry e = entry(c.text, AskOrigin::grammarKey);
        runner.route(e);
        ASSERT_TRUE(settled(e));
        test::drainEvents();
        EXPECT_EQ(e->request()->phase(), AskPhase::done());
        EXPECT_EQ(requests(writePath).size(), writes + (c.sent.isEmpty() ? 0 : 1));
        if (!c.sent.isEmpty()) {
            EXPECT_EQ(lastSent(writePath, "mode"), c.sent);
            EXPECT_TRUE(e->grammarCard()->grammar()->hasResult());
            EXPECT_EQ(e->grammarCard()->grammar()->crlf(), c.text.contains(QStringLiteral("\r\n")));
        }
        EXPECT_EQ(e->grammarCard()->grammar()->mode(), c.modeAfter);
        EXPECT_EQ(e->grammarCard()->meaning(), c.meaningAfter);
        EXPECT_EQ(transport().pending(), 0);
    }
    // Over all four cases only the one with the failing translation writes this line. It is logged
    // as INFO, not WARN, because the card still has a meaning to show.
    EXPECT_EQ(log.lines(QStringLiteral("ask.meaning")), QStringList{QStringLiteral("INFO ask.meaning ApiError")});
}

// The grammar run's check and meaning translation both arrive after the entry was started again as
// a translation. Neither may touch the entry, and the stale check must not write its log line
// either.
TEST_F(AskRunnerTest, ALateGrammarResultAndItsMeaningChangeNothing)
{
    const FakeTransport::Release check = transport().hold(writePath, corrected(QStringLiteral("Old result.")));
    const FakeTransport::Release meaning = transport().hold(translatePath, translated(QStringLiteral("古い")));
    const AskRunner::Entry e = entry(QStringLiteral("old text"), AskOrigin::grammarKey);
    runner.route(e);
    // Both requests are out although neither has been answered, so the translation does not wait
    // for the check. The test needs both under way, or one of the late replies would have nothing
    // to belong to.
    ASSERT_TRUE(test::runUntil([&] { return requests(writePath).size() == 1 && requests(translatePath).size() == 1; }));
    // Started again as a translation.
    transport().enqueue(translatePath, translated(QStringLiteral("新しい")));
    runner.start(e, AskCard::translation());
    ASSERT_TRUE(settled(e));
    check();
    meaning();
    test::drainEvents();
    EXPECT_EQ(e->translationCard()->translation(), QStringLiteral("新しい"));
    EXPECT_FALSE(e->grammarCard()->grammar()->check()->hasResult());
    EXPECT_EQ(e->grammarCard()->meaning(), std::nullopt);
    EXPECT_TRUE(log.lines(QStringLiteral("ask.grammar")).isEmpty());
}

// A reply that arrives after the entry was started again (as another card) is dropped: every stage of the translation,
// how-to-say and answer chains.
TEST_F(AskRunnerTest, ALateReplyForARestartedEntryChangesNothing)
{
    struct Case {
        const char* name;
        AskCard card;
        QString path;
        QList<FakeTransport::Answer> held; // in the order the chain asks
        AskCard restart;
        // Looks for the trace the stale reply would leave on its own card. It must be false at the
        // end, even though that card is no longer the one shown.
        std::function<bool(const AskEntry&)> landed; // the late reply reached the entry
    };
    for (const Case& c : std::initializer_list<Case>{
             {"translation",
              AskCard::translation(),
              translatePath,
              {translated(QStringLiteral("古い"))},
              AskCard::answer(),
              [](const AskEntry& e) { return e.translationCard()->translation() == QStringLiteral("古い"); }},
             {"how to say",
              AskCard::howToSay(QStringLiteral("see you")),
              expressPath,
              {expressMore(QStringLiteral("Later")), expressBest(QStringLiteral("See you soon."))},
              AskCard::translation(),
              [](const AskEntry& e) { return e.express()->hasBest(); }},
             {"answer",
              AskCard::answer(),
              askPath,
              {askMore({QStringLiteral("Old way")}), askBest(QStringLiteral("Old answer."), QStringLiteral("Old"))},
              AskCard::translation(),
              [](const AskEntry& e) {
                  return e.answerCard()->best().has_value() || e.answerCard()->more().has_value();
              }},
         }) {
        SCOPED_TRACE(c.name);
        QList<FakeTransport::Release> releases;
        // Holding follows the order of the chain's requests, so with two stages the first function
        // belongs to the second stage's reply.
        for (const FakeTransport::Answer& answer : c.held)
            releases.append(transport().hold(c.path, answer));
        const AskRunner::Entry e = entry(QStringLiteral("see you"), AskOrigin::typed, c.card);
        runner.start(e, c.card);
        ASSERT_TRUE(test::runUntil([&] { return requests(c.path).size() == c.held.size(); }));

        // Started again as another card, which finishes first.
        if (c.restart == AskCard::answer()) {
            transport().enqueue(askPath, askMore({}));
            transport().enqueue(askPath, askBest(QStringLiteral("New answer."), QStringLiteral("New")));
        } else {
            transport().enqueue(translatePath, translated(QStringLiteral("新しい")));
        }
        runner.start(e, c.restart);
        ASSERT_TRUE(settled(e));
        test::drainEvents();
        // The first run's replies, the second stage first and then the first.
        for (qsizetype i = releases.size() - 1; i >= 0; --i) {
            releases[i]();
            test::drainEvents();
        }
        EXPECT_FALSE(c.landed(*e));
        EXPECT_EQ(e->request()->phase(), AskPhase::done());
        // The text is the same in all cases and two of them restart as a translation, so kept
        // results are removed before the next case asks again.
        host.clearCaches();
    }
}

// Questions about an answer card go to one endpoint and questions about a translation to another.
// Each is sent after the card has finished, as the follow-up takes its subject from the result.
TEST_F(AskRunnerTest, FollowupQuestionsGoToTheirEndpoint)
{
    struct Case {
        const char* name;
        AskCard card;
        QString path;
    };
    for (const Case& c : std::initializer_list<Case>{{"translation", AskCard::translation(), resultFollowupPath},
                                                     {"answer", AskCard::answer(), followupPath}}) {
        SCOPED_TRACE(c.name);
        if (c.card == AskCard::translation()) {
            transport().enqueue(translatePath, translated(QStringLiteral("こんにちは")));
        } else {
            transport().enqueue(askPath, askMore({}));
            transport().enqueue(askPath, askBest(QStringLiteral("A greeting."), QStringLiteral("Hi")));
        }
        const AskRunner::Entry e = entry(QStringLiteral("hello there"), AskOrigin::typed, c.card);
        runner.route(e);
        ASSERT_TRUE(settled(e));
        test::drainEvents();
        transport().enqueue(c.path,
                            FakeTransport::ok(JSONValue::object({{QStringLiteral("answer"), QStringLiteral("ok")}})));
        // Called after the run and before the first question, so that the follow-up model works
        // with the finished card.
        e->followup()->sync();
        ASSERT_TRUE(e->followup()->send(QStringLiteral("why?"), false));
        ASSERT_TRUE(test::runUntil([&] { return !e->followup()->current()->hasPending(); }));
        EXPECT_EQ(requests(c.path).size(), 1);
        EXPECT_EQ(e->followup()->current()->turnCount(), 1);
    }

    // Without a host the question fails as cancelled: nothing is sent.
    runner.host = nullptr;
    transport().enqueue(translatePath, translated(QStringLiteral("さようなら")));
    const AskRunner::Entry e = entry(QStringLiteral("goodbye"), AskOrigin::typed, AskCard::translation());
    // The host is missing while the entry is configured and again while the question is sent; it
    // is put back in between only so that the translation can finish. The question must therefore
    // look for the host when it is sent, not rely on an earlier one.
    runner.host = &host;
    runner.route(e);
    ASSERT_TRUE(settled(e));
    runner.host = nullptr;
    e->followup()->sync();
    const qsizetype before = transport().requests().size();
    e->followup()->send(QStringLiteral("why?"), false);
    test::drainEvents();
    EXPECT_EQ(transport().requests().size(), before);
    runner.host = &host;
}

// Covers what the follow-up model is allowed to offer: replacing the text in the target
// application, the number of rounds, and organising the thread. These depend on the entry's origin
// and card, on the target's state and on the usage mode.
TEST_F(AskRunnerTest, FollowupReplaceOfferAndRoundLimit)
{
    const platform::RunningApplication editor{QStringLiteral("Editor"), QStringLiteral("editor"), 42, 7};
    bool editorQuit = false;
    // Reads the local flag at each call, so every case can decide whether its target is still
    // running by setting the flag before it configures the entry.
    runner.isTerminated = [&](const platform::RunningApplication&) { return editorQuit; };
    struct Case {
        const char* name;
        AskOrigin origin;
        std::optional<AskCard> card;
        bool hasTarget;
        bool quit;
        bool canReplace;
    };
    // Replacing needs four things at once: the grammar-key origin, a grammar card, a target, and
    // that target still running. The first case has all of them and each later one lacks exactly
    // one.
    for (const Case& c : std::initializer_list<Case>{
             {"grammar key, target running", AskOrigin::grammarKey, AskCard::grammar(), true, false, true},
             {"grammar key, target quit", AskOrigin::grammarKey, AskCard::grammar(), true, true, false},
             {"grammar key, no target", AskOrigin::grammarKey, AskCard::grammar(), false, false, false},
             {"typed grammar", AskOrigin::typed, AskCard::grammar(), true, false, false},
             {"grammar-key translation", AskOrigin::grammarKey, AskCard::translation(), true, false, false},
         }) {
        SCOPED_TRACE(c.name);
        editorQuit = c.quit;
        const AskRunner::Entry e =
            AskEntry::create({QStringLiteral("text"), c.origin, CaptureSource::manual, std::nullopt,
                              c.hasTarget ? std::optional(editor) : std::nullopt, false, c.card, false});
        runner.configure(e);
        EXPECT_EQ(e->followup()->current()->canReplace(), c.canReplace);
    }

    // Questions about an answer allow 50 rounds, about a translation 10.
    struct Rounds {
        const char* name;
        AskCard card;
        QString path;
        bool limitAfterTen;
    };
    for (const Rounds& c :
         std::initializer_list<Rounds>{{"translation", AskCard::translation(), resultFollowupPath, true},
                                       {"answer", AskCard::answer(), followupPath, false}}) {
        SCOPED_TRACE(c.name);
        host.clearCaches();
        if (c.card == AskCard::translation()) {
            transport().enqueue(translatePath, translated(QStringLiteral("やあ")));
        } else {
            transport().enqueue(askPath, askMore({}));
            transport().enqueue(askPath, askBest(QStringLiteral("A greeting."), QStringLiteral("Hi")));
        }
        const AskRunner::Entry e = entry(QStringLiteral("hi there"), AskOrigin::typed, c.card);
        runner.route(e);
        ASSERT_TRUE(settled(e));
        test::drainEvents();
        e->followup()->sync();
        // Ten rounds are just enough to use up the translation's allowance. For the answer they
        // only show that its limit lies higher; the 50th round is not reached here. Each question
        // waits for its answer, so no round starts while another is pending.
        for (int round = 0; round < 10; ++round) {
            transport().enqueue(
                c.path, FakeTransport::ok(JSONValue::object({{QStringLiteral("answer"), QStringLiteral("ok")}})));
            ASSERT_TRUE(e->followup()->send(QStringLiteral("why %1?").arg(round), false));
            ASSERT_TRUE(test::runUntil([&] { return !e->followup()->current()->hasPending(); }));
        }
        EXPECT_EQ(e->followup()->limitReached(), c.limitAfterTen);
        if (c.limitAfterTen) {
            // The card's own limit text, with its number; not the change questions' text.
            EXPECT_EQ(
                e->followup()->statusLine().value_or(FollowupStatusLine{}).text,
                L::text(QStringLiteral("ask.followup.cardLimit"), {{QStringLiteral("max"), QStringLiteral("10")}}));
            EXPECT_TRUE(e->followup()->statusLine().value_or(FollowupStatusLine{}).text.contains(QLatin1String("10")));
        }

        // Organising the thread into notes is offered in the learning mode only.
        FollowupActions actions;
        actions.organize = [] {};
        e->followup()->setActions(actions);
        EXPECT_TRUE(e->followup()->current()->showsOrganize());
        // The mode is one object shared by the whole process. It is set back below for the next
        // case and for later tests, and the check in between is an EXPECT, which does not leave
        // the function before that happens.
        UsageModeState::shared().set(UsageModes::work);
        EXPECT_FALSE(e->followup()->current()->showsOrganize());
        UsageModeState::shared().set(UsageModes::learning);
    }
}

// Without a host both calls return before a run is counted. The entry keeps the number and the
// phase it was created with, and no card run or request follows.
TEST_F(AskRunnerTest, WithoutAHostNothingRuns)
{
    runner.host = nullptr;
    const AskRunner::Entry e = entry(QStringLiteral("anything"));
    runner.route(e);
    runner.start(e, AskCard::translation());
    test::drainEvents();
    EXPECT_EQ(e->request()->seq(), 0);
    EXPECT_EQ(e->request()->phase(), AskPhase::routing());
    EXPECT_TRUE(transport().requests().isEmpty());
}

// After sign-in only the entries in needLogin go on: one with a card runs that card, one without
// goes to the router. Finished, failed, and seemingly busy entries in the same list stay as they
// are.
TEST_F(AskRunnerTest, ResumesOnlyEntriesWaitingForSignIn)
{
    host.server.sessions->clear();
    const AskRunner::Entry waitingCard = entry(QStringLiteral("hola amigo"), AskOrigin::typed, AskCard::translation());
    const AskRunner::Entry waitingRoute = entry(QStringLiteral("what is this"));
    runner.route(waitingCard);
    runner.route(waitingRoute);
    ASSERT_EQ(waitingCard->request()->phase(), AskPhase::needLogin());
    ASSERT_EQ(waitingRoute->request()->phase(), AskPhase::needLogin());
    // The session must be back before the entries are resumed, or they would end in needLogin
    // again.
    host.server.sessions->save(Session{QStringLiteral("access-1"), QStringLiteral("refresh-1"), SessionUser{}});

    const AskRunner::Entry done = entry(QStringLiteral("x"), AskOrigin::typed, AskCard::choice(false));
    runner.start(done, AskCard::choice(false));
    const AskRunner::Entry failed = entry(QStringLiteral("y"), AskOrigin::typed, AskCard::translation());
    // The phase is set by hand, so the entry is failed with a run number of 0 and a wrongly
    // repeated run would be visible.
    failed->request()->setPhase(AskPhase::failed(QStringLiteral("no")));
    const AskRunner::Entry routing = entry(QStringLiteral("z"));
    const AskRunner::Entry working = entry(QStringLiteral("w"), AskOrigin::typed, AskCard::translation());

    transport().enqueue(translatePath, translated(QStringLiteral("hello friend")));
    transport().enqueue(routePath, routed("unclear"));
    // The waiting entries stand between the others, so resuming has to look at each one and may
    // not stop at the first that needs nothing.
    runner.resumeAfterLogin({done, failed, waitingCard, routing, working, waitingRoute});
    EXPECT_EQ(waitingCard->request()->phase(), AskPhase::working());
    EXPECT_EQ(waitingRoute->request()->phase(), AskPhase::routing());
    ASSERT_TRUE(settled(waitingCard));
    ASSERT_TRUE(settled(waitingRoute));
    test::drainEvents();
    EXPECT_EQ(waitingCard->translationCard()->translation(), QStringLiteral("hello friend"));
    EXPECT_EQ(waitingRoute->card(), AskCard::choice(false));
    // Only the choice entry was started before, by the test itself, which gives it 1. The three
    // others were never run and must still be at 0.
    for (const AskRunner::Entry& untouched : {done, failed, routing, working})
        EXPECT_EQ(untouched->request()->seq(), untouched == done ? 1 : 0);
    EXPECT_EQ(failed->request()->phase(), AskPhase::failed(QStringLiteral("no")));
    EXPECT_EQ(routing->request()->phase(), AskPhase::routing());
    EXPECT_EQ(working->request()->phase(), AskPhase::working());
}

// ---- hand-over ----

class AskHandOverTest : public AskRunnerTest {
protected:
    // The source points at the fixture's own models and does not copy them, so a test can go on
    // changing them after the hand-over. The target is always set; where an entry ends up without
    // one, handOver() has left it out. The result flags stay at their defaults until a test sets
    // them.
    HandOverSource bubble(const QString& text, CaptureKind kind = CaptureKind::clipboard)
    {
        HandOverSource source;
        source.text = text;
        source.normalizedText = text.simplified();
        source.source = CaptureSource{kind, QStringLiteral("Editor"), std::nullopt};
        source.target = editor;
        source.express = &express;
        source.grammar = &grammar;
        return source;
    }

    const platform::RunningApplication editor{QStringLiteral("Editor"), QStringLiteral("editor"), 42, 7};
    ExpressModel express;
    GrammarModel grammar;
};

// Both give no entry: a bubble that shows only a notice, even with text in it, and one whose text
// is nothing but white space.
TEST_F(AskHandOverTest, NothingToHandOver)
{
    HandOverSource notice = bubble(QStringLiteral("text"));
    notice.notice = true;
    EXPECT_EQ(runner.handOver(notice), nullptr);
    EXPECT_EQ(runner.handOver(bubble(QStringLiteral(" \n "))), nullptr);
}

// The origin follows from the kind of capture and the open tab. Only the grammar tab keeps the
// target. On the translate tab the context is the surrounding text if it contains the captured
// words, and otherwise those words themselves.
TEST_F(AskHandOverTest, OriginsTargetsAndContexts)
{
    struct Case {
        const char* name;
        CaptureKind kind;
        bool grammarTab;
        std::optional<QString> context;
        AskOrigin origin;
        bool keepsTarget;
        std::optional<QString> entryContext;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"clipboard on the grammar tab", CaptureKind::clipboard, true, QStringLiteral("around"),
              AskOrigin::grammarKey, true, std::nullopt},
             {"clipboard on the translate tab", CaptureKind::clipboard, false,
              QStringLiteral("Before.\n the  words   here \nAfter."), AskOrigin::copied, false,
              QStringLiteral("Before. the words here After.")},
             {"a context without the text", CaptureKind::screen, false, QStringLiteral("something else"),
              AskOrigin::screenshot, false, QStringLiteral("the words here")},
             {"manual", CaptureKind::manual, false, std::nullopt, AskOrigin::typed, false,
              QStringLiteral("the words here")},
             {"recent", CaptureKind::recent, false, QString(), AskOrigin::typed, false,
              QStringLiteral("the words here")},
         }) {
        SCOPED_TRACE(c.name);
        HandOverSource source = bubble(QStringLiteral("the words here"), c.kind);
        source.grammarTab = c.grammarTab;
        source.context = c.context;
        // Set for the grammar case too, where the finished translation has to be ignored in favour
        // of a check.
        source.translated = true;
        source.translation = QStringLiteral("言葉");
        source.termType = QStringLiteral("phrase");
        const AskRunner::Entry e = runner.handOver(source);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->origin(), c.origin);
        EXPECT_EQ(e->target(), c.keepsTarget ? std::optional(editor) : std::nullopt);
        EXPECT_EQ(e->context(), c.entryContext);
        if (c.grammarTab) {
            // Without a grammar result the check runs anew.
            EXPECT_EQ(e->card(), AskCard::grammar());
            EXPECT_EQ(e->request()->phase(), AskPhase::working());
            // Queued only now, which is early enough: the run has begun, but its requests leave
            // from the event loop, and that has not turned since handOver().
            transport().enqueue(writePath, corrected(QStringLiteral("The words here.")));
            transport().enqueue(translatePath, translated(QStringLiteral("言葉")));
            ASSERT_TRUE(settled(e));
            test::drainEvents();
            EXPECT_TRUE(e->grammarCard()->grammar()->hasResult());
        } else {
            EXPECT_EQ(e->card(), AskCard::translation());
            EXPECT_EQ(e->request()->phase(), AskPhase::done());
            EXPECT_EQ(e->translationCard()->translation(), QStringLiteral("言葉"));
            EXPECT_EQ(e->translationCard()->termType(), QStringLiteral("phrase"));
            // The translation is copied, so the entry is done without ever having been run. The
            // number 0 shows that nothing was asked again.
            EXPECT_EQ(e->request()->seq(), 0);
        }
    }
}

// A finished grammar check moves into the entry with its scene, its key, the changes the user has
// undone and its record. The results are compared with the bubble's model, and no request may be
// made for any of it.
TEST_F(AskHandOverTest, AGrammarResultIsCopiedWithItsMarksAndRecord)
{
    const QString text = QStringLiteral("i has a apple");
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = QStringLiteral("I have an apple");
    result.meaning = QStringLiteral("Someone owns an apple.");
    WriteChange change;
    change.from = QStringLiteral("has");
    change.to = QStringLiteral("have");
    result.changes = {change};
    // Set before the result is shown, so that the model's scene and the "email" in the result's
    // key agree.
    grammar.setScene(WriteScene::email);
    grammar.showResult(result, text, WriteMode::fix, QStringLiteral("fix|email|") + text, WhitespaceEdges{}, false);
    // Undoes the change from "has" to "have". Without a mark that differs from a fresh result, a
    // copy that lost the marks would look just like a correct one.
    grammar.check()->toggleUndo(0);
    GrammarRecordCache record;
    ASSERT_TRUE(record.record(grammar, text, QStringLiteral("I has an apple"), CaptureSource::manual));

    HandOverSource source = bubble(text);
    source.grammarTab = true;
    source.record = &record;
    const AskRunner::Entry e = runner.handOver(source);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->request()->phase(), AskPhase::done());
    EXPECT_EQ(e->request()->seq(), 0);
    EXPECT_TRUE(e->grammarCard()->grammar()->hasResult());
    EXPECT_EQ(e->grammarCard()->grammar()->scene(), WriteScene::email);
    EXPECT_EQ(e->grammarCard()->grammar()->resultKey(), grammar.resultKey());
    EXPECT_EQ(e->grammarCard()->grammar()->check()->reverted(), grammar.check()->reverted());
    EXPECT_EQ(e->grammarCard()->grammar()->check()->finalText(), grammar.check()->finalText());
    EXPECT_EQ(e->grammarCard()->record().json(), record.json());
    // Taken from the copied result, where a new check of English text would have asked for a
    // translation.
    EXPECT_EQ(e->grammarCard()->meaning(), QStringLiteral("Someone owns an apple."));
    EXPECT_TRUE(transport().requests().isEmpty());
}

// A how-to-say bubble may be handed over before its second stage has arrived. The entry then waits
// for the bubble's model and copies the ways from it, but only while that model still shows the
// answer that was handed over.
TEST_F(AskHandOverTest, HowToSaySecondStage)
{
    const ExpressBest best{QStringLiteral("ja"), QString(), QStringLiteral("The meeting moved."), QString(),
                           QStringLiteral("sentence")};
    const ExpressBest other{QStringLiteral("ja"), QString(), QStringLiteral("Something else."), QString(),
                            std::nullopt};
    const ExpressMore ways{{ExpressAlternative{QStringLiteral("It was moved."), QString()}}, {}, QStringLiteral("tip")};
    struct Case {
        const char* name;
        bool pendingAtHandOver;
        std::optional<ExpressBest> bubbleBestLater; // what the bubble shows when its second stage arrives
        bool failed;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"already there", false, best, false},
             {"arrives later", true, best, false},
             {"the bubble meanwhile shows another answer", true, other, true},
         }) {
        SCOPED_TRACE(c.name);
        // The bubble's model is shared by all cases; begin() puts it back to a best answer with
        // the second stage still open.
        express.begin(best, nativeText);
        if (!c.pendingAtHandOver)
            express.applyMore(ways);
        HandOverSource source = bubble(nativeText);
        source.translated = true;
        source.isExpress = true;
        const AskRunner::Entry e = runner.handOver(source);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->card(), AskCard::howToSay(nativeText));
        EXPECT_EQ(e->request()->phase(), AskPhase::done());
        EXPECT_EQ(e->express()->best(), best);
        if (c.pendingAtHandOver) {
            EXPECT_TRUE(e->express()->pending());
            // The bubble has moved on to another answer, so the ways that arrive next belong to
            // "Something else." and not to this entry. The entry stops waiting and marks its
            // second stage as failed, without alternatives or tip.
            if (c.bubbleBestLater != best)
                express.begin(*c.bubbleBestLater, nativeText);
            express.applyMore(ways);
            // The copy is made through the event loop and not within applyMore(), so the test has
            // to wait for it.
            ASSERT_TRUE(test::runUntil([&] { return !e->express()->pending(); }));
        }
        EXPECT_EQ(e->express()->failed(), c.failed);
        EXPECT_EQ(e->express()->alternatives().size(), c.failed ? 0 : 1);
        EXPECT_EQ(e->express()->tip(), c.failed ? QString() : QStringLiteral("tip"));
    }
    EXPECT_TRUE(transport().requests().isEmpty());

    // A new run of the entry ends the wait: the bubble's second stage is not copied over the new run.
    express.begin(best, nativeText);
    HandOverSource source = bubble(nativeText);
    source.translated = true;
    source.isExpress = true;
    const AskRunner::Entry e = runner.handOver(source);
    ASSERT_NE(e, nullptr);
    // Held in the order in which the chain asks, the second stage before the first, so that both
    // of the new run's stages stay open while the bubble's copy is due.
    const FakeTransport::Release more = transport().hold(expressPath, expressMore(QStringLiteral("Its own way")));
    const FakeTransport::Release first = transport().hold(expressPath, expressBest(QStringLiteral("Asked again.")));
    // The bubble's second stage arrives; the entry runs again before the queued copy.
    express.applyMore(ways);
    runner.start(e, AskCard::howToSay(nativeText));
    test::drainEvents();
    // The queued copy has had its turn by now. An alternative here would have come from the
    // bubble, as the new run's own replies are still held.
    EXPECT_TRUE(e->express()->alternatives().isEmpty());
    first();
    more();
    ASSERT_TRUE(test::runUntil([&] { return e->express()->hasBest() && !e->express()->pending(); }));
    EXPECT_EQ(e->express()->bestText(), QStringLiteral("Asked again."));
    // An ASSERT, since first() on an empty list below would be undefined.
    ASSERT_EQ(e->express()->alternatives().size(), 1);
    EXPECT_EQ(e->express()->alternatives().first().english, QStringLiteral("Its own way"));
}

TEST_F(AskHandOverTest, ABubbleWithoutAResultIsAnsweredAnew)
{
    // A failed or still translating bubble: the text is routed by the pasted-text rule and asked again.
    transport().enqueue(translatePath, translated(QStringLiteral("新しい")));
    HandOverSource source = bubble(QStringLiteral("a new text"));
    // Left over while the translated flag is still false, so it must not be taken for a result.
    source.translation = QStringLiteral("old");
    const AskRunner::Entry e = runner.handOver(source);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->card(), AskCard::translation());
    EXPECT_EQ(e->origin(), AskOrigin::copied);
    ASSERT_TRUE(settled(e));
    EXPECT_EQ(e->translationCard()->translation(), QStringLiteral("新しい"));
    // One request only: the text is asked once, and the old translation is neither shown nor asked
    // for separately.
    EXPECT_EQ(requests(translatePath).size(), 1);
}

} // namespace
} // namespace vantrop
