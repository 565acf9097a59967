// The capture window's ask wiring with its real panels under openbox (scripts/with-desktop.sh), over a fake host with
// the real runner and language services on a scripted transport: typed and pasted questions, the question kept over
// a sign-in, questions that follow on an earlier entry, clearing with undo, the hand-over of a bubble's result, and
// the ask cards' gestures (redo, pick, retry, sign-in, copies).
#include "app/bubble/CaptureWindowController.h"

#include "app/ask/AskCardActions.h"
#include "app/ask/AskEntry.h"
#include "app/ask/AskFeed.h"
#include "app/ask/AskRunner.h"
#include "app/ask/ChangeAsk.h"
#include "app/ask/SidebarState.h"
#include "app/cards/FollowupModel.h"
#include "app/ui/UsageModeState.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/JSONMember.h"
#include "support/LogCapture.h"
#include "support/Spin.h"
#include "tests/app/bubble/CaptureWindowFixture.h"
#include "tests/app/bubble/FakeCaptureHost.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::FakeTransport;
using Entry = std::shared_ptr<AskEntry>;

// These are full paths as the transport sees them, prefix included. The server helpers bodies()
// and onlyBody() are given the path without the prefix, so the two forms are not interchangeable.
const QString routePath = ApiClient::apiPrefix + QStringLiteral("/ai/route");
const QString translatePath = ApiClient::apiPrefix + QStringLiteral("/translate");
const QString writePath = ApiClient::apiPrefix + QStringLiteral("/ai/write");
const QString resultFollowupPath = ApiClient::apiPrefix + QStringLiteral("/ai/result-followup");

QString text(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

// The kind decides which card a typed question gets, and follows sends it to the thread of an
// earlier entry. Tests that only need a question to finish use "offTopic", as it completes the
// entry with no further answer queued.
FakeTransport::Answer routedAs(const char* kind, bool follows = false)
{
    return FakeTransport::ok(
        JSONValue::object({{QStringLiteral("kind"), QString::fromLatin1(kind)}, {QStringLiteral("follows"), follows}}));
}

FakeTransport::Answer translated(const QString& text)
{
    return FakeTransport::ok(JSONValue::object(
        {{QStringLiteral("translated"), text}, {QStringLiteral("termType"), QStringLiteral("sentence")}}));
}

FakeTransport::Answer answered(const QString& answer)
{
    return FakeTransport::ok(JSONValue::object({{QStringLiteral("answer"), answer}}));
}

// "i has a apple" corrected to "I have an apple".
FakeTransport::Answer corrected()
{
    // No list of changes is included, which is enough where only the corrected text matters;
    // asking about a single change needs correctedWithChanges().
    return FakeTransport::ok(JSONValue::object({{QStringLiteral("language"), QStringLiteral("en")},
                                                {QStringLiteral("corrected"), QStringLiteral("I have an apple")}}));
}

// Start and end are half-open offsets, the draft pair into the text sent and the output pair into
// the corrected one. All changes share group 1 and the same note, as the tests tell them apart by
// index and text.
JSONValue change(const char* from, const char* to, int draftStart, int draftEnd, int outputStart, int outputEnd)
{
    return JSONValue::object({{QStringLiteral("from"), QString::fromUtf8(from)},
                              {QStringLiteral("to"), QString::fromUtf8(to)},
                              {QStringLiteral("note"), QStringLiteral("why")},
                              {QStringLiteral("group"), 1},
                              {QStringLiteral("draftStart"), draftStart},
                              {QStringLiteral("draftEnd"), draftEnd},
                              {QStringLiteral("outputStart"), outputStart},
                              {QStringLiteral("outputEnd"), outputEnd}});
}

// "i has a apple" corrected with its three changes.
FakeTransport::Answer correctedWithChanges()
{
    const JSONArray changes{change("i", "I", 0, 1, 0, 1), change("has", "have", 2, 5, 2, 6),
                            change("a", "an", 6, 7, 7, 9)};
    return FakeTransport::ok(JSONValue::object({{QStringLiteral("language"), QStringLiteral("en")},
                                                {QStringLiteral("corrected"), QStringLiteral("I have an apple")},
                                                {QStringLiteral("changes"), changes}}));
}

// Nothing is captured and the bubble waits for input. With quick set, the bubble takes questions
// itself and keeps them in its own list of asks.
CaptureRequest emptyRequest(bool quick = false)
{
    CaptureRequest r;
    r.start = BubbleState::Input;
    r.source = CaptureSource::manual;
    r.quick = quick;
    return r;
}

// Opening a window on this starts work at once, so the answer has to be queued first: on the
// translate path by default, on the write path when grammar is set.
CaptureRequest copiedRequest(const QString& text, bool grammar = false)
{
    CaptureRequest r;
    r.start = BubbleState::Translating;
    r.text = text;
    r.source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Editor"), std::nullopt};
    r.grammar = grammar;
    return r;
}

// A finished translation entry, as the feed holds one after its answer, wired to the window's runner.
Entry answeredEntry(CaptureWindowController& window, const QString& question, const QString& answer)
{
    // The phase is set by hand, so no request is made and no answer has to be queued. The card
    // must be a translation from the start, because the answer is written into its translation
    // card. The entry belongs to no list yet; the caller adds it to the feed or to a bubble's
    // asks.
    AskEntry::Init init;
    init.text = question;
    init.origin = AskOrigin::pasted;
    init.card = AskCard::translation();
    Entry entry = AskEntry::create(std::move(init));
    entry->translationCard()->setTranslation(answer);
    entry->request()->setPhase(AskPhase::done());
    window.askFeed().runner().configure(entry);
    return entry;
}

// Holds the shortcuts the ask tests share. The feed belongs to the host and not to a window, so it
// outlives a closed window; table tests that count its entries therefore reset it before each row.
class CaptureWindowAskTest : public test::CaptureWindowFixture {
protected:
    AskFeed& feed() { return host.feed; }
    // Returns the live list by reference. A test that compares before and after has to copy the
    // size or the entry it needs before acting.
    const QList<Entry>& entries() { return host.feed.entries(); }

    // A window turned into the sidebar on the ask tab.
    CaptureWindowController& sidebar()
    {
        // The window opens as an empty bubble and is then expanded, so the tests pass through the
        // real change of mode instead of starting in a sidebar.
        CaptureWindowController& window = open(emptyRequest());
        window.expand(MainTab::ask);
        return window;
    }

    // Signing out and in changes only the stored session. The window is not told here, so a test
    // that expects waiting work to resume must also call signedIn() on it after signIn().
    void signOut() { host.server.sessions->clear(); }
    void signIn()
    {
        host.server.sessions->save(Session{QStringLiteral("access-2"), QStringLiteral("refresh-2"), SessionUser{}});
    }

    // Puts `question` into the sidebar's input (after a paste of `pasted` into the empty input when given) and sends.
    static void send(CaptureWindowController& window, const QString& question, std::optional<QString> pasted = {})
    {
        SidebarState& state = window.sidebarState();
        // The order imitates a real paste: the state first hears the input before the paste and
        // what was pasted, then the input changes. Setting the question afterwards either repeats
        // the pasted text, which keeps it a paste, or differs from it, which makes it typed.
        if (pasted) {
            state.notePaste(QString(), *pasted);
            state.setInput(*pasted);
        }
        state.setInput(question);
        window.askFeed().sendAsk();
    }

    bool done(const Entry& entry)
    {
        // Waits for done alone. An entry that ends up failed or needing a login does not satisfy
        // it, so the result doubles as a check that the run succeeded.
        return settle([&] { return entry->request()->phase().is(AskPhase::Kind::done); });
    }

    // The count covers the whole test, earlier table rows included, so rows that repeat a path
    // note the number first and compare the difference.
    int requests(const QString& path) const { return int(host.server.transport->requests(path).size()); }

    // Captures from the start of the fixture. Tests that expect exact lines per table row open a
    // capture of their own inside the loop, so that lines of earlier rows are not counted.
    test::LogCapture log;
};

TEST_F(CaptureWindowAskTest, AQuestionSentWhileSignedOutIsAskedOnceAfterSignIn)
{
    CaptureWindowController& window = sidebar();
    // The window is already open when the session goes, so the question meets the missing session
    // only when it is sent.
    signOut();
    send(window, QStringLiteral("  How do I sound polite here?\n"));

    // The input is emptied and the question waits, whole.
    EXPECT_EQ(window.sidebarState().input(), QString());
    // The question is kept apart from the feed, already trimmed of its outer blanks and line feed,
    // and together with its origin, so that asking it later gives the same entry as asking it now.
    ASSERT_TRUE(window.sidebarState().pendingAsk());
    EXPECT_EQ(*window.sidebarState().pendingAsk(),
              (SidebarState::PendingAsk{QStringLiteral("How do I sound polite here?"), AskOrigin::typed}));
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(requests(routePath), 0);

    // The answer must be queued before signedIn(), which sends the waiting question. Only one is
    // queued, matching the single request expected from the two calls.
    host.server.transport->enqueue(routePath, routedAs("offTopic"));
    signIn();
    window.signedIn();
    window.signedIn(); // a second sign-in has nothing left to ask
    ASSERT_EQ(entries().size(), 1);
    ASSERT_TRUE(done(entries().first()));
    // A repeated question would be sent a little later, so the event loop gets some time before
    // the entries and the routed requests are counted again.
    test::spinFor(50ms);

    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries().first()->text(), QStringLiteral("How do I sound polite here?"));
    EXPECT_FALSE(window.sidebarState().pendingAsk());
    const QList<QByteArray> routed = host.server.bodies(QStringLiteral("/ai/route"));
    ASSERT_EQ(routed.size(), 1);
    EXPECT_EQ(test::member(JSONParser::parse(routed.first()), "text"),
              JSONValue(QStringLiteral("How do I sound polite here?")));
}

TEST_F(CaptureWindowAskTest, TheOriginOfASentQuestionFollowsThePaste)
{
    struct Case {
        const char* name;
        std::optional<QString> pasted;
        QString sent;
        AskOrigin origin;
    };
    const QString question = QStringLiteral("The shipment was delayed by the storm.");
    // The third row starts from the same paste as the second and adds one word, which is enough to
    // count as typed and to go through the router.
    for (const Case& c : std::initializer_list<Case>{
             {"typed", std::nullopt, question, AskOrigin::typed},
             {"pasted and sent unchanged", question, question, AskOrigin::pasted},
             {"pasted then edited", question, question + QStringLiteral(" Why?"), AskOrigin::typed},
         }) {
        SCOPED_TRACE(c.name);
        // Entries of the previous row would otherwise still be in the shared feed and break the
        // check for exactly one.
        feed().reset();
        CaptureWindowController& window = sidebar();
        // A typed question is routed by the server; a pasted one is translated at once.
        if (c.origin == AskOrigin::typed) {
            host.server.transport->enqueue(routePath, routedAs("offTopic"));
        } else {
            host.server.transport->enqueue(translatePath, translated(QStringLiteral("Die Lieferung")));
        }
        send(window, c.sent, c.pasted);
        ASSERT_EQ(entries().size(), 1);
        EXPECT_EQ(entries().last()->origin(), c.origin);
        EXPECT_EQ(entries().last()->source(), CaptureSource::manual);
        // Sending also ends the paste: the next question typed into the emptied input must not
        // inherit the pasted origin.
        EXPECT_FALSE(window.sidebarState().inputSource().pasted);
        // Each row opens a window of its own with its own scroll state, so a single send leaves
        // the request counter at exactly 1.
        EXPECT_EQ(window.sidebarState().feedScroll()->scrollRequest(), 1);
        EXPECT_TRUE(done(entries().last()));
        window.close();
    }
}

TEST_F(CaptureWindowAskTest, ATypedQuestionFollowsOnTheLastUsableEntry)
{
    CaptureWindowController& window = sidebar();
    const Entry usable = answeredEntry(window, QStringLiteral("Good morning"), QStringLiteral("Guten Morgen"));
    // This entry is newer and also done, yet a choice card holds no answer to follow on. The
    // search for an earlier entry has to step over it and reach the translation before it.
    AskEntry::Init choice;
    choice.text = QStringLiteral("what");
    choice.card = AskCard::choice(false);
    const Entry unusable = AskEntry::create(std::move(choice));
    unusable->request()->setPhase(AskPhase::done());
    feed().add(usable);
    feed().add(unusable);

    host.server.transport->enqueue(routePath, routedAs("offTopic"));
    send(window, QStringLiteral("And in the evening?"));
    ASSERT_EQ(entries().size(), 3);
    EXPECT_EQ(entries().last()->followsOn(), usable);
    // The body is read only once the entry has finished, when its request has certainly been made.
    ASSERT_TRUE(done(entries().last()));
    // The router hears what the followed entry answered.
    const JSONValue body = host.server.onlyBody(QStringLiteral("/ai/route"));
    EXPECT_EQ(test::member(test::member(body, "previous"), "text"), JSONValue(QStringLiteral("Good morning")));
}

TEST_F(CaptureWindowAskTest, ACaptureLoadedIntoTheAskTabBecomesAnEntry)
{
    struct Case {
        const char* name;
        CaptureKind kind;
        AskOrigin origin;
    };
    // The kind of capture decides the origin. A clipboard capture loaded into the sidebar counts
    // as the paste button, unlike a bubble's copied text handed over by maximize, which is
    // recorded as copied.
    for (const Case& c : std::initializer_list<Case>{{"screen capture", CaptureKind::screen, AskOrigin::screenshot},
                                                     {"clipboard", CaptureKind::clipboard, AskOrigin::pasteButton}}) {
        SCOPED_TRACE(c.name);
        feed().reset();
        CaptureWindowController& window = sidebar();
        // Only a translation is queued and no routing answer: a captured text goes straight to its
        // card, as a pasted question does.
        host.server.transport->enqueue(translatePath, translated(QStringLiteral("Die Rechnung")));
        CaptureRequest request = copiedRequest(QStringLiteral("The invoice is attached."));
        request.source.kind = c.kind;
        window.load(request);
        ASSERT_EQ(entries().size(), 1);
        EXPECT_EQ(entries().first()->origin(), c.origin);
        EXPECT_EQ(entries().first()->source(), request.source);
        EXPECT_TRUE(done(entries().first()));
        EXPECT_EQ(entries().first()->translationCard()->translation(), QStringLiteral("Die Rechnung"));
        window.close();
    }
}

TEST_F(CaptureWindowAskTest, ClearingLogsItsEntriesAndAnUndoBringsThemBack)
{
    struct Case {
        const char* name;
        int entries;
        QStringList logged;
    };
    // The empty row shows that clearing nothing logs nothing and offers no undo, while calling
    // undo anyway still returns to the end of the feed.
    for (const Case& c : std::initializer_list<Case>{
             {"empty feed", 0, {}},
             {"three entries", 3, {QStringLiteral("INFO ask.cleared button 3")}},
         }) {
        SCOPED_TRACE(c.name);
        test::LogCapture captured;
        feed().reset();
        CaptureWindowController& window = sidebar();
        QList<Entry> added;
        for (int i = 0; i < c.entries; ++i) {
            added.append(
                answeredEntry(window, QStringLiteral("question %1").arg(i), QStringLiteral("Frage %1").arg(i)));
            feed().add(added.last());
        }
        // Both values are set to the opposite of what the undo should leave behind; without that
        // the later checks could pass although the undo touched neither.
        window.sidebarState().feedScroll()->setStick(false);
        window.sidebarState().feedScroll()->setNewResult(true);

        window.askFeed().clearFeed();
        EXPECT_EQ(captured.lines(QStringLiteral("ask.cleared")), c.logged);
        EXPECT_TRUE(entries().isEmpty());
        EXPECT_EQ(feed().hasUndo(), c.entries > 0);

        // Read after the clearing, so that a scroll caused by the clearing itself is not counted
        // towards the undo.
        const int scrolls = window.sidebarState().feedScroll()->scrollRequest();
        window.askFeed().undoClearFeed();
        // The lists hold shared pointers, which compare by address, so equality means that the
        // very same entries came back and not copies with equal text.
        EXPECT_EQ(entries(), added); // the same entries in the same order
        EXPECT_TRUE(window.sidebarState().feedScroll()->stick());
        EXPECT_EQ(window.sidebarState().feedScroll()->scrollRequest(), scrolls + 1);
        if (c.entries > 0) {
            EXPECT_FALSE(window.sidebarState().feedScroll()->newResult());
        }
        window.close();
    }
}

TEST_F(CaptureWindowAskTest, ARedoneEntryJoinsTheListOfItsOriginal)
{
    struct Case {
        const char* name;
        bool sidebarMode;
        bool bubbleAsk;
        bool inBubble; // where the new entry goes
    };
    // Two things decide the target, the window's present mode and the list that holds the
    // original. Only a bubble's own ask redone while the window is still a bubble stays in the
    // bubble; the other two rows add to the feed.
    for (const Case& c : std::initializer_list<Case>{
             {"a bubble's own ask in the bubble", false, true, true},
             {"a feed entry while a bubble", false, false, false},
             {"a bubble's own ask in the sidebar", true, true, false},
         }) {
        SCOPED_TRACE(c.name);
        feed().reset();
        CaptureWindowController& window = open(emptyRequest(true));
        const Entry original =
            answeredEntry(window, QStringLiteral("The storm delayed it."), QStringLiteral("Der Sturm"));
        if (c.bubbleAsk) {
            window.model().asks()->append(original);
        } else {
            feed().add(original);
        }
        // Expanding carries the bubble's asks over to the feed. It has to come after the original
        // was stored and before the feed is counted, or the carried entry would look like a second
        // result of the redo.
        if (c.sidebarMode) {
            window.expand(MainTab::ask);
        }
        const qsizetype feedBefore = entries().size();
        // Both answers are queued before the redo: the correction, and a translation of the
        // corrected sentence. The new entry counts as done at the end, so neither request may be
        // left without an answer.
        host.server.transport->enqueue(writePath, corrected());
        host.server.transport->enqueue(translatePath, translated(QStringLiteral("Ich habe einen Apfel")));
        window.askCards().redo(original, AskSwitch::grammar);

        const QList<Entry>& asks = window.model().asks()->entries();
        const Entry redone = c.inBubble ? asks.last() : entries().last();
        EXPECT_NE(redone, original);
        EXPECT_TRUE(redone->redone());
        EXPECT_EQ(redone->family(), AskFamily::grammar);
        // In the first row the bubble's list grows from 1 to 2 and the feed stays as it was. In
        // the second the list stays empty and the feed gains one. In the third the original is
        // still in the bubble's list, which stays at 1, and only the feed grows.
        EXPECT_EQ(asks.size(), (c.bubbleAsk ? 1 : 0) + (c.inBubble ? 1 : 0));
        EXPECT_EQ(entries().size(), feedBefore + (c.inBubble ? 0 : 1));
        EXPECT_TRUE(done(redone));
        window.close();
    }
}

TEST_F(CaptureWindowAskTest, PickingAChoiceStartsTheChosenCard)
{
    struct Case {
        const char* name;
        AskSwitch option;
        std::optional<AskFamily> family; // none: nothing happens
        QStringList logged;
    };
    // Explain is not among the choices this card acts on, so the entry keeps its choice family and
    // nothing is logged. The other three change the family and log the option's name.
    for (const Case& c : std::initializer_list<Case>{
             {"translate", AskSwitch::translate, AskFamily::translation, {QStringLiteral("INFO ask.pick translate")}},
             {"grammar", AskSwitch::grammar, AskFamily::grammar, {QStringLiteral("INFO ask.pick grammar")}},
             {"ask", AskSwitch::ask, AskFamily::answer, {QStringLiteral("INFO ask.pick ask")}},
             {"explain", AskSwitch::explain, AskFamily::choice, {}},
         }) {
        SCOPED_TRACE(c.name);
        test::LogCapture captured;
        CaptureWindowController& window = sidebar();
        AskEntry::Init init;
        init.text = QStringLiteral("i has a apple");
        init.card = AskCard::choice(false);
        const Entry entry = AskEntry::create(std::move(init));
        feed().add(entry);
        // Whatever the card asks fails: the test is about which card runs.
        if (c.option != AskSwitch::explain) {
            // The failures are queued without a path, so they serve whichever endpoint the chosen
            // card calls. The explain row queues none, as no request is expected of it.
            for (int i = 0; i < 2; ++i) {
                host.server.transport->enqueue(FakeTransport::reply(500, "{}"));
            }
        }
        window.askCards().askCardActions().pick(entry, c.option);
        // Read directly after the pick, before any event runs: the card changes at once and does
        // not wait for its answer.
        EXPECT_EQ(entry->family(), c.family);
        EXPECT_EQ(captured.lines(QStringLiteral("ask.pick")), c.logged);
        if (c.option != AskSwitch::explain) {
            EXPECT_TRUE(settle([&] { return entry->request()->phase().is(AskPhase::Kind::failed); }));
        }
        window.close();
    }
}

TEST_F(CaptureWindowAskTest, RetryRoutesAnEntryWithoutACardAndStartsOneWithIt)
{
    struct Case {
        const char* name;
        std::optional<AskCard> card;
        QString path; // the request the retry makes
        FakeTransport::Answer answer;
    };
    // Without a card it is not yet known what the text needs, so the retry begins at the router.
    // With a card that choice is already made, and the retry repeats the card's own request.
    for (const Case& c : std::initializer_list<Case>{
             {"no card", std::nullopt, routePath, routedAs("offTopic")},
             {"translation card", AskCard::translation(), translatePath, translated(QStringLiteral("Hallo"))},
         }) {
        SCOPED_TRACE(c.name);
        feed().reset();
        CaptureWindowController& window = sidebar();
        AskEntry::Init init;
        init.text = QStringLiteral("Hello there");
        init.card = c.card;
        const Entry entry = AskEntry::create(std::move(init));
        // The failed phase is set by hand to stand for an earlier run, so no failing request shows
        // up in the counts.
        entry->request()->setPhase(AskPhase::failed(QStringLiteral("offline")));
        feed().add(entry);
        // The difference is checked and not the total, which also proves that the retry made just
        // one request on the expected path.
        const int before = requests(c.path);
        host.server.transport->enqueue(c.path, c.answer);
        window.askCards().askCardActions().retry(entry);
        EXPECT_TRUE(done(entry));
        EXPECT_EQ(requests(c.path), before + 1);
        window.close();
    }
}

TEST_F(CaptureWindowAskTest, SigningInForAnEntryResumesItAfterSignIn)
{
    CaptureWindowController& window = sidebar();
    signOut();
    AskEntry::Init init;
    init.text = QStringLiteral("Hello there");
    init.card = AskCard::translation();
    const Entry entry = AskEntry::create(std::move(init));
    feed().add(entry);
    // Running the entry without a session stops it at needLogin before anything is sent, as the
    // count of translate requests confirms below.
    window.askCards().retryEntry(entry);
    ASSERT_EQ(entry->request()->phase(), AskPhase::needLogin());

    // Login while signed out opens the login window and marks this window as waiting. The entry
    // itself is not run again until signedIn() arrives.
    window.askCards().askCardActions().login(entry);
    EXPECT_TRUE(window.awaitingLogin());
    EXPECT_EQ(host.loginWindows.size(), 1u);
    EXPECT_EQ(requests(translatePath), 0);

    signIn();
    // Queued before signedIn(), because that call resumes the entry and its request needs an
    // answer.
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("Hallo")));
    window.signedIn();
    EXPECT_FALSE(window.awaitingLogin());
    EXPECT_TRUE(done(entry));
    EXPECT_EQ(entry->translationCard()->translation(), QStringLiteral("Hallo"));

    // Signed in, login only runs the entry again (its translation now comes from the cache).
    const int runs = entry->request()->seq();
    window.askCards().askCardActions().login(entry);
    EXPECT_EQ(entry->request()->seq(), runs + 1);
    EXPECT_TRUE(done(entry));
    EXPECT_EQ(host.loginWindows.size(), 1u);
}

class FollowOnTest : public CaptureWindowAskTest {
protected:
    // Routes a typed question that the router says follows on the feed's last usable entry; `draft` is typed into
    // the input while the question is routed.
    Entry askFollowing(CaptureWindowController& window, const QString& question, const QString& draft = {})
    {
        // With follows set, the entry made for the question is only temporary: it leaves the feed
        // again once the router has answered. An earlier usable entry must be in the feed, or
        // there is nothing to follow on.
        host.server.transport->enqueue(routePath, routedAs("translate", true));
        send(window, question);
        // The draft has to be set after sending, which empties the input, and before the wait
        // below, which lets the router's answer arrive. That puts it in the input at the moment
        // the follow-up is decided.
        window.sidebarState().setInput(draft);
        // Taken before the wait, while the question is still the last entry. The shared pointer
        // keeps the entry alive after the feed drops it, so it can still be looked for and
        // returned.
        const Entry asked = entries().last();
        EXPECT_TRUE(settle([&] { return !feed().contains(*asked); }));
        return asked;
    }
};

TEST_F(FollowOnTest, AFollowingQuestionGoesIntoTheEarlierEntrysThread)
{
    struct Case {
        const char* name;
        bool followedIsLast;
    };
    for (const Case& c : std::initializer_list<Case>{{"the last entry", true}, {"an older entry", false}}) {
        SCOPED_TRACE(c.name);
        feed().reset();
        CaptureWindowController& window = sidebar();
        const Entry followed = answeredEntry(window, QStringLiteral("Good morning"), QStringLiteral("Guten Morgen"));
        feed().add(followed);
        if (!c.followedIsLast) {
            AskEntry::Init choice;
            choice.text = QStringLiteral("what");
            choice.card = AskCard::choice(false);
            feed().add(AskEntry::create(std::move(choice))); // not usable: the question still follows the first
        }
        // Both counters are read before asking, since the feed's scrolling and the earlier row's
        // follow-up request would otherwise mix into the expected numbers.
        const int scrolls = window.sidebarState().feedScroll()->scrollRequest();
        const int asked = requests(resultFollowupPath);
        // The thread sends its question as soon as the router says it follows, so its answer has
        // to be waiting before the question is asked.
        host.server.transport->enqueue(resultFollowupPath, answered(QStringLiteral("Use it until noon.")));
        askFollowing(window, QStringLiteral("When do I say it?"));

        // The temporary entry is gone, so the feed is back to what was added: the followed entry
        // alone, or that entry and the choice card after it.
        EXPECT_EQ(entries().size(), c.followedIsLast ? 1 : 2);
        EXPECT_TRUE(followed->open()->followupOpen());
        // If the thread is at the end, the feed sticks to the end and needs no target. If it is
        // further up, sticking would keep it out of view, so the feed lets go and is sent to that
        // entry's id.
        EXPECT_EQ(window.sidebarState().feedScroll()->stick(), c.followedIsLast);
        EXPECT_EQ(window.sidebarState().feedScroll()->scrollTarget(),
                  c.followedIsLast ? std::nullopt : std::optional<QString>(followed->idText()));
        // One scroll for the question's entry, one more when the thread at the end grows.
        EXPECT_EQ(window.sidebarState().feedScroll()->scrollRequest(), scrolls + (c.followedIsLast ? 2 : 1));
        ASSERT_TRUE(settle([&] { return requests(resultFollowupPath) == asked + 1; }));
        EXPECT_EQ(test::member(JSONParser::parse(host.server.bodies(QStringLiteral("/ai/result-followup")).last()),
                               "question"),
                  JSONValue(QStringLiteral("When do I say it?")));
        window.close();
    }
}

TEST_F(FollowOnTest, AQuestionForAFullThreadComesBackIntoTheInput)
{
    CaptureWindowController& window = sidebar();
    const Entry followed = answeredEntry(window, QStringLiteral("Good morning"), QStringLiteral("Guten Morgen"));
    feed().add(followed);
    // The thread of a translation holds ten turns.
    FollowupModel& thread = *followed->followup();
    // Every turn is completed before the next one is sent, because a pending question would hold
    // up the following one. sync() comes before each send, as in the other tests that drive a
    // thread directly.
    for (int turn = 0; turn < 10; ++turn) {
        host.server.transport->enqueue(resultFollowupPath, answered(QStringLiteral("answer %1").arg(turn)));
        thread.sync();
        ASSERT_TRUE(thread.send(QStringLiteral("question %1").arg(turn), false));
        ASSERT_TRUE(settle([&] { return !thread.current()->hasPending(); }));
    }
    ASSERT_TRUE(followed->texts().followupLimitReached());

    test::LogCapture captured;
    askFollowing(window, QStringLiteral("And at night?"));
    EXPECT_EQ(entries(), QList<Entry>{followed});
    // The input was empty, so the question goes back there for the user to send again, and
    // followsFull remembers which question met the full thread.
    EXPECT_EQ(window.sidebarState().input(), QStringLiteral("And at night?"));
    EXPECT_EQ(window.sidebarState().followsFull(), QStringLiteral("And at night?"));
    EXPECT_EQ(captured.lines(QStringLiteral("ask.follows")), QStringList{QStringLiteral("INFO ask.follows full")});
    // Still the ten requests from filling the thread: the eleventh question was turned down before
    // anything was sent.
    EXPECT_EQ(requests(resultFollowupPath), 10);

    // With something in the input already, a message says so instead.
    window.sidebarState().setInput(QString());
    // Here a draft is in the input when the router answers. Putting the question back would
    // overwrite what the user is typing, so the draft stays and a message reports the limit.
    askFollowing(window, QStringLiteral("And at noon?"), QStringLiteral("draft"));
    EXPECT_EQ(window.sidebarState().input(), QStringLiteral("draft"));
    ASSERT_FALSE(host.snacks.empty());
    EXPECT_EQ(host.snacks.back().text, text("ask.follows.limit"));
}

TEST_F(FollowOnTest, AFollowingQuestionWaitsForTheThreadsPendingOne)
{
    CaptureWindowController& window = sidebar();
    const Entry followed = answeredEntry(window, QStringLiteral("Good morning"), QStringLiteral("Guten Morgen"));
    feed().add(followed);
    FollowupModel& thread = *followed->followup();
    // The request is held open until first() is called, which keeps the thread's question pending
    // for as long as the test wants. It has to be set up before the second answer is queued, so
    // that the first question gets the held reply.
    FakeTransport::Release first =
        host.server.transport->hold(resultFollowupPath, answered(QStringLiteral("Yes, it is.")));
    thread.sync();
    ASSERT_TRUE(thread.send(QStringLiteral("Is it formal?"), false));
    host.server.transport->enqueue(resultFollowupPath, answered(QStringLiteral("Until noon.")));

    askFollowing(window, QStringLiteral("When do I say it?"));
    // This one request is the thread's own question. The routed question has left the feed but
    // waits for the thread to be free.
    ASSERT_TRUE(settle([&] { return requests(resultFollowupPath) == 1; }));
    advance(AskFeedTab::followupRetryDelay); // still pending: tried again later
    EXPECT_EQ(requests(resultFollowupPath), 1);

    // Releasing the answer does not send the waiting question by itself. It goes out at the next
    // retry, so the clock is moved on only after the thread has nothing pending.
    first();
    ASSERT_TRUE(settle([&] { return !thread.current()->hasPending(); }));
    advance(AskFeedTab::followupRetryDelay);
    ASSERT_TRUE(settle([&] { return requests(resultFollowupPath) == 2; }));
    EXPECT_EQ(
        test::member(JSONParser::parse(host.server.bodies(QStringLiteral("/ai/result-followup")).last()), "question"),
        JSONValue(QStringLiteral("When do I say it?")));
}

// Sends one follow-up question and waits for its answer.
void answerOnce(test::FakeTransport& transport, FollowupModel& thread, const QString& question)
{
    // An ASSERT that fails here leaves only this helper and not the calling test, which goes on to
    // its own checks. As a free function it waits with runUntil and takes the transport as an
    // argument.
    transport.enqueue(resultFollowupPath, answered(QStringLiteral("It is polite.")));
    thread.sync();
    ASSERT_TRUE(thread.send(question, false));
    ASSERT_TRUE(test::runUntil([&] { return !thread.current()->hasPending(); }));
}

// An answered thread of the bubble's translation, offered in the learning mode on the translate tab only, becomes
// what the explanation page shows: its text the English, its follow-up the thread.
TEST_F(CaptureWindowAskTest, TheBubblesAnsweredThreadIsOrganizedIntoTheExplanationPage)
{
    const QString english = QStringLiteral("The meeting moved");
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("会議が移動しました")));
    CaptureWindowController& window = open(copiedRequest(english));
    // The translation must be there first, since the follow-up thread is about the bubble's
    // result.
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    FollowupModel& thread = *window.model().followup();
    thread.sync();
    EXPECT_FALSE(thread.current()->showsOrganize()) << "nothing answered yet";
    answerOnce(*host.server.transport, thread, QStringLiteral("Is it polite?"));
    EXPECT_TRUE(thread.current()->showsOrganize());
    // The usage mode is shared state outside the window, so the test puts it back to learning
    // before it goes on. The offer has to react to the mode and the tab at once, without another
    // sync.
    UsageModeState::shared().set(UsageModes::work);
    EXPECT_FALSE(thread.current()->showsOrganize()) << "work mode";
    UsageModeState::shared().set(UsageModes::learning);
    window.model().setTab(BubbleTab::Grammar);
    EXPECT_FALSE(thread.current()->showsOrganize()) << "grammar tab";
    window.model().setTab(BubbleTab::Translate);
    ASSERT_TRUE(thread.current()->showsOrganize());

    thread.organize();
    // The expectations are read only after pending events have run, as the change to the
    // explanation page need not be complete when organize() returns.
    test::drainEvents();
    EXPECT_EQ(window.mode(), CaptureWindowController::Mode::sidebar);
    EXPECT_EQ(window.sidebarState().tab(), MainTab::explain);
    EXPECT_EQ(window.model().text(), english);
    // Compared with an optional holding false, so that a value which was not set at all fails the
    // check.
    EXPECT_EQ(window.sidebarState().returnTo(), std::optional<bool>(false));
    ASSERT_TRUE(window.explainTab().explainFollowup());
    const JSONValue payload = JSONParser::parse(window.explainTab().explainFollowup()->toUtf8());
    EXPECT_EQ(
        test::member(payload, "subject"),
        JSONValue::object({{QStringLiteral("text"), english}, {QStringLiteral("type"), QStringLiteral("sentence")}}));
    // One round is a pair of messages, the user's question followed by the assistant's answer. The
    // log line below therefore counts 1 for these two elements.
    EXPECT_EQ(test::member(payload, "thread"),
              JSONValue(JSONArray{JSONValue::object({{QStringLiteral("role"), QStringLiteral("user")},
                                                     {QStringLiteral("content"), QStringLiteral("Is it polite?")}}),
                                  JSONValue::object({{QStringLiteral("role"), QStringLiteral("assistant")},
                                                     {QStringLiteral("content"), QStringLiteral("It is polite.")}})}));
    EXPECT_EQ(log.lines(QStringLiteral("followup.organize")),
              QStringList{QStringLiteral("INFO followup.organize 1 rounds, 0 terms")});
}

// An entry's answered thread goes to the explanation page the same way, from the sidebar's feed.
TEST_F(CaptureWindowAskTest, AnEntrysAnsweredThreadIsOrganizedIntoTheExplanationPage)
{
    CaptureWindowController& window = sidebar();
    // The doubled blank is deliberate: the page's text, its context and the payload's subject must
    // all hold the normalised "Good morning".
    const Entry entry = answeredEntry(window, QStringLiteral("Good  morning"), QStringLiteral("Guten Morgen"));
    feed().add(entry);
    // This entry was put into the feed by hand, so its thread has no actions yet. They have to be
    // set before organize(), which works through them to reach the explanation page.
    entry->followup()->setActions(window.askCards().entryFollowupActions(entry));
    answerOnce(*host.server.transport, *entry->followup(), QStringLiteral("Is it polite?"));
    ASSERT_TRUE(entry->followup()->current()->showsOrganize());

    entry->followup()->organize();
    test::drainEvents();
    EXPECT_EQ(window.sidebarState().tab(), MainTab::explain);
    EXPECT_EQ(window.model().text(), QStringLiteral("Good morning"));
    EXPECT_EQ(window.model().context(), std::optional<QString>(QStringLiteral("Good morning")));
    ASSERT_TRUE(window.explainTab().explainFollowup());
    EXPECT_EQ(test::member(JSONParser::parse(window.explainTab().explainFollowup()->toUtf8()), "subject"),
              JSONValue::object({{QStringLiteral("text"), QStringLiteral("Good morning")},
                                 {QStringLiteral("type"), QStringLiteral("sentence")}}));
    EXPECT_EQ(log.lines(QStringLiteral("followup.organize")),
              QStringList{QStringLiteral("INFO followup.organize ask card, 1 rounds")});
}

TEST_F(CaptureWindowAskTest, MaximizeHandsTheBubblesResultOverWithoutAskingAgain)
{
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("Die Rechnung ist beigefügt")));
    CaptureWindowController& window = open(copiedRequest(QStringLiteral("The invoice is attached.")));
    // Maximizing hands over whatever the bubble has at that moment, so the test waits for the
    // finished translation first.
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));

    window.askFeed().maximize();
    // The host is asked once, with this window as the argument, before the window is checked as
    // the sidebar.
    EXPECT_EQ(host.sidebarsClosedFor, std::vector<CaptureWindowController*>{&window});
    EXPECT_EQ(window.mode(), CaptureWindowController::Mode::sidebar);
    EXPECT_EQ(window.sidebarState().tab(), MainTab::ask);
    ASSERT_EQ(entries().size(), 1);
    const Entry entry = entries().first();
    EXPECT_EQ(entry->origin(), AskOrigin::copied);
    EXPECT_EQ(entry->translationCard()->translation(), QStringLiteral("Die Rechnung ist beigefügt"));
    EXPECT_TRUE(entry->request()->phase().is(AskPhase::Kind::done));
    // A second request, if the new entry asked again, would go out shortly after the hand-over;
    // the pause gives it the time to appear in the counts.
    test::spinFor(50ms);
    EXPECT_EQ(requests(translatePath), 1); // only the bubble's own
    EXPECT_EQ(requests(routePath), 0);
}

TEST_F(CaptureWindowAskTest, MaximizingAQuickBubbleLeavesItsTextInTheInput)
{
    CaptureWindowController& window = open(emptyRequest(true));
    // The text is set but not sent, so there is no result to hand over. It moves to the sidebar's
    // input as it stands and no entry is made from it.
    window.model().setText(QStringLiteral("How do I decline politely?"));
    window.askFeed().maximize();
    EXPECT_EQ(window.mode(), CaptureWindowController::Mode::sidebar);
    EXPECT_EQ(window.sidebarState().input(), QStringLiteral("How do I decline politely?"));
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(CaptureWindowAskTest, AQuickBubbleAsksInItsOwnListAndItsAsksMoveToTheFeed)
{
    CaptureWindowController& window = open(emptyRequest(true));
    window.model().setText(QStringLiteral("Good morning"));
    // A typed question needs two answers, the router's kind first and then the translation which
    // that kind leads to.
    host.server.transport->enqueue(routePath, routedAs("translate"));
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("Guten Morgen")));
    window.model().gestures()->translate(); // the input's Return
    ASSERT_EQ(window.model().asks()->entries().size(), 1);
    const Entry first = window.model().asks()->entries().first();
    EXPECT_EQ(window.model().asks()->lastAsk(), first.get());
    EXPECT_EQ(first->origin(), AskOrigin::typed);
    ASSERT_TRUE(done(first));
    // As long as the window is a bubble its asks stay out of the shared feed.
    EXPECT_TRUE(entries().isEmpty());

    // The second question follows on the first.
    window.model().setText(QStringLiteral("And in the evening?"));
    host.server.transport->enqueue(routePath, routedAs("offTopic"));
    window.model().gestures()->translate();
    ASSERT_EQ(window.model().asks()->entries().size(), 2);
    EXPECT_EQ(window.model().asks()->entries().last()->followsOn(), first);
    ASSERT_TRUE(done(window.model().asks()->entries().last()));

    window.expand(MainTab::ask);
    // Expanding puts the same entry objects into the feed in the same order, and the bubble's own
    // list still holds them, so both lists compare equal.
    EXPECT_EQ(entries(), window.model().asks()->entries());
}

TEST_F(CaptureWindowAskTest, AskingAboutAChangeInTheSidebarOpensAndFocusesItsQuestionBox)
{
    host.server.transport->enqueue(writePath, correctedWithChanges());
    CaptureWindowController& window = open(copiedRequest(QStringLiteral("i has a apple"), true));
    // The changes arrive with the correction, so maximizing earlier would give an entry without
    // any change to ask about.
    ASSERT_TRUE(settle([&] { return window.model().grammar()->hasResult(); }));
    window.askFeed().maximize();
    ASSERT_EQ(entries().size(), 1);
    const Entry entry = entries().first();

    // Changes are counted from zero: index 1 of the three is "has" to "have", which the check on
    // before() confirms.
    window.askCards().askCardActions().askAbout(entry, 1);
    ChangeAsk* thread = entry->changeAsk(1);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->before(), QStringLiteral("has"));
    // The feed stops following its end, as the question box sits inside the card and has to be
    // scrolled to by its own anchor.
    EXPECT_FALSE(window.sidebarState().feedScroll()->stick());
    EXPECT_EQ(window.sidebarState().feedScroll()->scrollTarget(), ChangeAsk::anchorId(entry->id(), 1));
    // The box is there once the card shows it; the focus follows it within the retries.
    for (int attempt = 0; attempt < AskCards::changeFocusAttempts && !thread->textView(); ++attempt) {
        test::drainEvents();
        advance(AskCards::changeFocusRetryDelay);
    }
    ASSERT_TRUE(thread->textView());
    EXPECT_TRUE(settle([&] { return thread->textView()->hasActiveFocus(); }));

    // A change the result does not hold asks nothing.
    window.sidebarState().feedScroll()->setStick(true);
    window.askCards().askCardActions().askAbout(entry, 7);
    EXPECT_TRUE(window.sidebarState().feedScroll()->stick());
}

TEST_F(CaptureWindowAskTest, CopiesShowTheirMessagesAndLeaveTheWindowOpen)
{
    // A grammar result handed over from a bubble gives a feed entry with a corrected text.
    host.server.transport->enqueue(writePath, corrected());
    CaptureWindowController& window = open(copiedRequest(QStringLiteral("i has a apple"), true));
    ASSERT_TRUE(settle([&] { return window.model().grammar()->hasResult(); }));
    // The second window stays a bubble while the first becomes the sidebar, which lets the same
    // entry be copied from both modes.
    CaptureWindowController& bubble = open(copiedRequest(QStringLiteral("elsewhere"), true));
    window.askFeed().maximize();
    ASSERT_EQ(entries().size(), 1);
    const Entry entry = entries().first();
    ASSERT_TRUE(entry->grammarCard()->grammar()->hasResult());

    struct Case {
        const char* name;
        CaptureWindowController* window;
        std::function<void(CaptureWindowController&)> copy;
        std::optional<QString> message; // none: nothing copied
        QString copied;
    };
    const QString sentence = QStringLiteral("Take the second left.");
    // The last two rows copy the same corrected text and differ only in the window: the sidebar
    // reports a plain copy of the English, the bubble uses the message for copying back.
    for (const Case& c : std::initializer_list<Case>{
             {"a card's text", &window,
              [&](CaptureWindowController& w) { w.askCards().askCardActions().copy(sentence); }, text("snack.copied"),
              sentence},
             {"an empty text", &window,
              [](CaptureWindowController& w) { w.askCards().askCardActions().copy(QString()); }, std::nullopt,
              QString()},
             {"copy back in the sidebar", &window,
              [&](CaptureWindowController& w) { w.askCards().copyEntryBack(entry); }, text("snack.copiedEnglish"),
              QStringLiteral("I have an apple")},
             {"copy back in a bubble", &bubble, [&](CaptureWindowController& w) { w.askCards().copyEntryBack(entry); },
              text("snack.copiedEnglishBack"), QStringLiteral("I have an apple")},
         }) {
        SCOPED_TRACE(c.name);
        // Both are reset for each row. An old message would spoil the count, and the known
        // clipboard text shows that copying an empty text leaves the clipboard alone instead of
        // clearing it.
        host.snacks.clear();
        host.clipboardFake.setText(QStringLiteral("before"));
        c.copy(*c.window);
        if (c.message) {
            ASSERT_EQ(host.snacks.size(), 1u);
            EXPECT_EQ(host.snacks.front().text, *c.message);
            EXPECT_EQ(host.clipboardFake.text(), c.copied);
        } else {
            EXPECT_TRUE(host.snacks.empty());
            EXPECT_EQ(host.clipboardFake.text(), QStringLiteral("before"));
        }
        EXPECT_FALSE(c.window->isClosed());
    }
}

} // namespace
} // namespace vantrop
