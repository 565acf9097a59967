// An ask entry: what a new one holds, its card family, the reset before a new run, and the texts other parts derive
// from it (its English, its previous-ask and follow-up contexts, the default follow-up question, the follow-up limit
// and the organise payload).
#include "app/ask/AskEntry.h"

#include "core/foundation/JSONWriter.h"
#include "core/foundation/L.h"
#include "support/Spin.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <qcorosignal.h>

#include <functional>
#include <memory>

// Readable test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vantrop {
namespace {

using Entry = std::shared_ptr<AskEntry>;
using namespace std::chrono_literals;

// Looks the key up through L::text, so the expected questions follow the app's own string table
// and the tests don't repeat its wording.
QString tr(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

// Writes the value through JSONWriter and decodes the bytes as UTF-8, so a whole payload can be
// compared as one string. That makes the comparison strict: member order and spacing count as well
// as the values.
QString compact(const JSONValue& value)
{
    QByteArray out;
    JSONWriter::write(value, out);
    return QString::fromUtf8(out);
}

// The default text has outer spaces and a line break inside on purpose. Texts derived from it are
// expected in collapsed form, so "  some\n question  " shows up in the tables below as "some
// question". Tests that need an origin or a capture source call AskEntry::create themselves.
Entry make(std::optional<AskCard> card, const QString& text = QStringLiteral("  some\n question  "))
{
    return AskEntry::create({.text = text, .card = std::move(card)});
}

// A grammar result for the entry: "I has  a apple." corrected to "I have an apple.", two changes.
void answerGrammar(AskEntry& entry, const QString& lead = QString(), const QString& trail = QString(),
                   bool crlf = false)
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = QStringLiteral("I have an apple.");
    WriteChange first;
    first.from = QStringLiteral("has");
    first.to = QStringLiteral("have");
    WriteChange second;
    // The spaces around "a" are deliberate: ChangeAskLookup expects the thread made for this
    // change to start from the trimmed "a".
    second.from = QStringLiteral(" a ");
    second.to = QStringLiteral("an");
    result.changes = {first, second};
    const QString sent = QStringLiteral("I has a apple.");
    // The lead and trail are the text around the checked part and are handed over apart from the
    // corrected sentence. The derived texts put them back, and `crlf` decides which line ends the
    // follow-up context then uses.
    entry.grammarCard()->grammar()->showResult(result, sent, WriteMode::fix, QStringLiteral("fix|general|") + sent,
                                               {lead, trail}, crlf);
}

// Fills the how-to-say card in two steps, the best wording first and then the further results.
// Each part turns up in a different derived text: the best and the further way are the English
// ways, the follow-up context adds the note and the term, and the tip appears in none of the
// expected texts.
void answerExpress(AskEntry& entry)
{
    entry.express()->begin({.language = QStringLiteral("zh"),
                            .ask = QString(),
                            .best = QStringLiteral("Could you send me the file?"),
                            .note = QStringLiteral("polite"),
                            .termType = QStringLiteral("sentence")},
                           QStringLiteral("把文件发给我"));
    entry.express()->applyMore({{{QStringLiteral("Send me the file, please."), QStringLiteral("casual")}},
                                {{QStringLiteral("file"), QStringLiteral("文件")}},
                                QStringLiteral("a tip")});
}

// Spreads the ways over both parts of the answer: the first sits in the best, the second in the
// further results. Derived texts have to join them in that order. The term "present perfect" is
// expected in the organise payload but not in the follow-up context.
void answerAsk(AskEntry& entry)
{
    entry.answerCard()->setBest(AskBest{.offTopic = false,
                                        .kind = QString(),
                                        .answer = QStringLiteral("Use the present perfect."),
                                        .way = AskWay{QStringLiteral("I have been there."), QString(), QString()}});
    entry.answerCard()->setMore(
        AskMore{.ways = {AskWay{QStringLiteral("I've visited it."), QStringLiteral("casual"), QString()}},
                .terms = {AskTerm{QStringLiteral("present perfect"), QStringLiteral("tense")}},
                .tip = QString(),
                .detail = QString()});
}

TEST(AskEntry, ANewEntry)
{
    struct Case {
        const char* name;
        std::optional<AskCard> card;
        AskPhase phase;
    };
    // The starting phase depends on the card alone: without one the entry still has to be routed,
    // with one it can go straight to work. Everything checked after the phase and the card is the
    // same for both cases.
    for (const Case& c : std::initializer_list<Case>{
             {"without a card it routes", std::nullopt, AskPhase::routing()},
             {"with a card it works", AskCard::translation(), AskPhase::working()},
         }) {
        SCOPED_TRACE(c.name);
        const Entry entry = AskEntry::create(
            {.text = QStringLiteral("hello"),
             .origin = AskOrigin::pasted,
             .source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Thunderbird"), std::nullopt},
             .redone = true,
             .card = c.card});
        EXPECT_EQ(entry->request()->phase(), c.phase);
        EXPECT_EQ(entry->card(), c.card);
        EXPECT_EQ(entry->originName(), QStringLiteral("pasted"));
        EXPECT_TRUE(entry->redone());
        EXPECT_FALSE(entry->standalone());
        EXPECT_FALSE(entry->followsOn());
        // The results are joined with ||, so a single one that is already set makes the
        // expectation fail.
        EXPECT_FALSE(entry->translationCard()->translation() || entry->answerCard()->best() ||
                     entry->answerCard()->more() || entry->grammarCard()->meaning());
        EXPECT_TRUE(entry->answerCard()->savedWays().isEmpty());
        EXPECT_EQ(entry->request()->seq(), 0);
        EXPECT_FALSE(entry->request()->isWaiting());
        // The starting value matters to ResetResultsClearsTheCardButKeepsMarksAndOpenStates, which
        // expects 1 after one reset.
        EXPECT_EQ(entry->grammarCard()->changeAsks()->generation(), 0);
        EXPECT_TRUE(entry->grammarCard()->record().key().isEmpty());
        // The grammar card's scene comes from the source: a mail program writes e-mail.
        EXPECT_EQ(entry->grammarCard()->grammar()->scene(), WriteScene::email);
    }
    // Both entries have the same text and no card, so the id can't be derived from the content.
    EXPECT_NE(make(std::nullopt)->id(), make(std::nullopt)->id());
}

TEST(AskEntry, FollowsOnNeverKeepsTheEarlierEntryAlive)
{
    const Entry later = make(std::nullopt);
    // A weak pointer observes the earlier entry without keeping it alive, which would spoil the
    // check.
    std::weak_ptr<AskEntry> watched;
    {
        // The block holds the test's only strong reference to the earlier entry. When it ends, the
        // entry must be destroyed, unless the later one owns it through its link.
        const Entry earlier = make(AskCard::answer());
        later->setFollowsOn(earlier);
        watched = earlier;
        EXPECT_EQ(later->followsOn(), earlier);
    }
    EXPECT_TRUE(watched.expired());
    // The link must read as empty once its target is gone, so a caller of followsOn() has to
    // expect null even after setFollowsOn().
    EXPECT_FALSE(later->followsOn());
}

TEST(AskEntry, Family)
{
    // An entry that is still being routed has no card and so no family. Callers get an empty
    // optional, not a default family.
    EXPECT_EQ(make(std::nullopt)->family(), std::nullopt);
    EXPECT_EQ(make(AskCard::howToSay(QStringLiteral("x")))->family(), AskFamily::howToSay);
    EXPECT_EQ(make(AskCard::choice(true))->family(), AskFamily::choice);
    EXPECT_EQ(make(AskCard::offTopic())->familyName(), QStringLiteral("offTopic"));
}

// Fills every kind of result along with the user's marks and open states, resets once, and then
// checks the two groups apart. A new result field belongs in the first group, a new mark or open
// state in the second.
TEST(AskEntry, ResetResultsClearsTheCardButKeepsMarksAndOpenStates)
{
    const Entry entry = make(AskCard::grammar());
    entry->translationCard()->setTranslation(QStringLiteral("t"));
    entry->translationCard()->setTermType(QStringLiteral("word"));
    entry->translationCard()->setClippedLength(5000);
    answerExpress(*entry);
    answerAsk(*entry);
    // A failed load of further results is part of the old run, so the flag has to go with the
    // results it belongs to.
    entry->answerCard()->setMoreFailed(true);
    entry->grammarCard()->setMeaning(QStringLiteral("meaning"));
    answerGrammar(*entry);
    // The lookup makes the thread for change 0, so the reset has a thread to remove. The assertion
    // also shows that the grammar result is in place before a record id is attached to the same
    // index.
    ASSERT_NE(entry->changeAsk(0), nullptr);
    entry->grammarCard()->changeAsks()->setRecordId(0, QStringLiteral("record"));
    // From here on the set-up covers what the reset must leave alone: saved marks and the parts
    // the user has opened.
    entry->saves()->setSavedToLibrary(true);
    entry->answerCard()->addSavedWay(QStringLiteral("I have been there."));
    entry->answerCard()->setWaysOpen(true);
    entry->open()->setSourceOpen(true);

    entry->resetResults();
    EXPECT_FALSE(entry->translationCard()->translation() || entry->translationCard()->termType() ||
                 entry->translationCard()->clippedLength() || entry->answerCard()->best() ||
                 entry->answerCard()->more() || entry->grammarCard()->meaning());
    EXPECT_FALSE(entry->answerCard()->moreFailed());
    EXPECT_FALSE(entry->express()->hasBest());
    // The check's result and the model's phase are separate states, so both are checked: a reset
    // that dropped the result but left the phase would still look like a finished check.
    EXPECT_FALSE(entry->grammarCard()->grammar()->check()->hasResult());
    EXPECT_EQ(entry->grammarCard()->grammar()->phase(), GrammarModel::Phase::Idle);
    EXPECT_TRUE(entry->grammarCard()->changeAsks()->asks().isEmpty());
    // Threads and record ids are both keyed by the change's index. An id left behind would attach
    // to whatever change gets that index in the next run.
    EXPECT_TRUE(entry->grammarCard()->changeAsks()->recordIds().isEmpty());
    // The generation moves from 0 to 1 although the threads are gone, which lets a holder of an
    // old generation tell that the threads were replaced.
    EXPECT_EQ(entry->grammarCard()->changeAsks()->generation(), 1);
    // Untouched.
    EXPECT_TRUE(entry->saves()->savedToLibrary());
    EXPECT_EQ(entry->answerCard()->savedWays().size(), 1);
    EXPECT_TRUE(entry->answerCard()->waysOpen());
    EXPECT_TRUE(entry->open()->sourceOpen());
}

TEST(AskEntry, EveryPublishedChangeIsAnnouncedOnce)
{
    const Entry entry = make(AskCard::translation());
    // One spy listens to the entry and one to the card, because a card's change has to reach the
    // entry's own signal too, without being doubled on the way.
    QSignalSpy changed(entry.get(), &AskEntry::changed);
    QSignalSpy translation(entry->translationCard(), &AskTranslationCard::translationChanged);
    entry->translationCard()->setTranslation(QStringLiteral("bonjour"));
    // Setting the same value again is no change, so both counts stay at 1.
    entry->translationCard()->setTranslation(QStringLiteral("bonjour"));
    EXPECT_EQ(translation.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    entry->answerCard()->addSavedTerm(QStringLiteral("term"));
    // The second add is a duplicate and announces nothing: the entry's count goes from 1 to 2, not
    // to 3.
    entry->answerCard()->addSavedTerm(QStringLiteral("term"));
    EXPECT_EQ(changed.count(), 2);
    // The term type changes here, yet the count stays at 2. Code that shows the term type can't
    // rely on changed() to learn of it.
    entry->translationCard()->setTermType(QStringLiteral("word")); // plain
    EXPECT_EQ(changed.count(), 2);
}

TEST(AskEntry, ChangeAskLookup)
{
    const Entry grammar = make(AskCard::grammar());
    // The lookup depends on the check result, so even a valid index gives null until the result is
    // there.
    EXPECT_EQ(grammar->changeAsk(0), nullptr); // no result yet
    answerGrammar(*grammar);
    ChangeAsk* first = grammar->changeAsk(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->before(), QStringLiteral("has"));
    EXPECT_EQ(first->after(), QStringLiteral("have"));
    EXPECT_EQ(grammar->changeAsk(0), first);                         // made once
    EXPECT_EQ(grammar->changeAsk(1)->before(), QStringLiteral("a")); // trimmed
    // The result holds two changes, so the valid indexes are 0 and 1. Both one past the end and a
    // negative index give null, not an out-of-range access.
    EXPECT_EQ(grammar->changeAsk(2), nullptr);
    EXPECT_EQ(grammar->changeAsk(-1), nullptr);

    // Another family with the same check result has no threads.
    const Entry translation = make(AskCard::translation());
    answerGrammar(*translation);
    EXPECT_EQ(translation->changeAsk(0), nullptr);
}

TEST(AskEntryTexts, EnglishResultAndWays)
{
    struct Case {
        const char* name;
        // The entry is built by a function, so each case gets a fresh one inside the loop and no
        // state carries over between rows.
        std::function<Entry()> entry;
        // An empty optional means the entry has no English to offer, which differs from an English
        // text that is empty.
        std::optional<QString> english;
        QStringList ways;
    };
    // For a translation the direction picks the side that is English: the translation when it goes
    // into English, otherwise the collapsed source. Only the how-to-say and answer cards list
    // ways, with the best one first, and it is also their English result.
    for (const Case& c : std::initializer_list<Case>{
             {"a translation into English",
              [] {
                  Entry e = make(AskCard::translation());
                  e->translationCard()->setToEnglish(true);
                  e->translationCard()->setTranslation(QStringLiteral("Hello."));
                  return e;
              },
              QStringLiteral("Hello."),
              {}},
             {"a translation into English still running",
              [] {
                  // The direction is known but the text is not there yet, so there is no English.
                  // Falling back to the source would present a foreign text as English.
                  Entry e = make(AskCard::translation());
                  e->translationCard()->setToEnglish(true);
                  return e;
              },
              std::nullopt,
              {}},
             {"a translation of English gives the collapsed text",
              [] {
                  // setToEnglish() is not called, so the source counts as the English side and the
                  // Chinese translation is ignored.
                  Entry e = make(AskCard::translation());
                  e->translationCard()->setTranslation(QStringLiteral("译文"));
                  return e;
              },
              QStringLiteral("some question"),
              {}},
             {"a how-to-say card",
              [] {
                  Entry e = make(AskCard::howToSay(QStringLiteral("把文件发给我")));
                  answerExpress(*e);
                  return e;
              },
              QStringLiteral("Could you send me the file?"),
              {QStringLiteral("Could you send me the file?"), QStringLiteral("Send me the file, please.")}},
             {"a how-to-say card without a best",
              [] { return make(AskCard::howToSay(QStringLiteral("x"))); },
              std::nullopt,
              {}},
             {"an answer",
              [] {
                  Entry e = make(AskCard::answer());
                  answerAsk(*e);
                  return e;
              },
              QStringLiteral("I have been there."),
              {QStringLiteral("I have been there."), QStringLiteral("I've visited it.")}},
             {"an answer without ways", [] { return make(AskCard::answer()); }, std::nullopt, {}},
             {"a grammar result between its edges, collapsed",
              [] {
                  Entry e = make(AskCard::grammar());
                  answerGrammar(*e, QStringLiteral("  "), QStringLiteral("\n"));
                  return e;
              },
              QStringLiteral("I have an apple."),
              {}},
             {"a grammar card without a result", [] { return make(AskCard::grammar()); }, std::nullopt, {}},
             {"a choice", [] { return make(AskCard::choice(false)); }, std::nullopt, {}},
             {"no card", [] { return make(std::nullopt); }, std::nullopt, {}},
         }) {
        SCOPED_TRACE(c.name);
        const Entry e = c.entry();
        EXPECT_EQ(e->texts().englishResult(), c.english);
        EXPECT_EQ(e->texts().englishWays(), c.ways);
    }
}

TEST(AskEntryTexts, PreviousContext)
{
    struct Case {
        const char* name;
        std::function<Entry()> entry;
        std::optional<AskPrevious> previous;
    };
    // Marks the entry as finished, since the previous context exists only for a done entry. The
    // case "a translation not done yet" leaves this step out and gets nothing from the same
    // translation.
    const auto done = [](Entry e) {
        e->request()->setPhase(AskPhase::done());
        return e;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a translation",
              [&] {
                  Entry e = make(AskCard::translation());
                  e->translationCard()->setTranslation(QStringLiteral("Bonjour"));
                  return done(e);
              },
              AskPrevious(QStringLiteral("some question"), RouteKind::translate, QStringLiteral("Bonjour"),
                          std::nullopt)},
             {"a translation not done yet",
              [] {
                  Entry e = make(AskCard::translation());
                  e->translationCard()->setTranslation(QStringLiteral("Bonjour"));
                  return e;
              },
              std::nullopt},
             {"a blank translation",
              [&] {
                  Entry e = make(AskCard::translation());
                  // The text is set but holds only white space, so it counts as no result even
                  // though the entry is done.
                  e->translationCard()->setTranslation(QStringLiteral("  \n"));
                  return done(e);
              },
              std::nullopt},
             {"a how-to-say card carries its subject, not the question typed",
              [&] {
                  Entry e =
                      make(AskCard::howToSay(QStringLiteral("把文件发给我")), QStringLiteral("怎么说 把文件发给我"));
                  // The typed question and the card's subject differ in this case, so the expected
                  // context shows which of the two is used.
                  answerExpress(*e);
                  return done(e);
              },
              AskPrevious(QStringLiteral("把文件发给我"), RouteKind::howToSay,
                          QStringLiteral("Could you send me the file?\nSend me the file, please."), std::nullopt)},
             {"an answer keeps at most two further lines",
              [&] {
                  Entry e = make(AskCard::answer());
                  answerAsk(*e);
                  AskMore more = *e->answerCard()->more();
                  more.ways.append(AskWay{QStringLiteral("Been there, done that."), QString(), QString()});
                  e->answerCard()->setMore(more);
                  return done(e);
              },
              AskPrevious(QStringLiteral("some question"), RouteKind::ask,
                          QStringLiteral("Use the present perfect.\nI have been there.\nI've visited it."),
                          std::nullopt)},
             {"a grammar result",
              [&] {
                  Entry e = make(AskCard::grammar());
                  answerGrammar(*e);
                  return done(e);
              },
              AskPrevious(QStringLiteral("some question"), RouteKind::check, QStringLiteral("I have an apple."),
                          std::nullopt)},
             {"a choice", [&] { return done(make(AskCard::choice(false))); }, std::nullopt},
             {"off topic", [&] { return done(make(AskCard::offTopic())); }, std::nullopt},
             {"needs context", [&] { return done(make(AskCard::needsContext())); }, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        // None of these entries has a follow-up thread, so the last round is empty in every
        // expected context. LastFollowupRoundGoesWithThePreviousContext covers the filled one.
        EXPECT_EQ(c.entry()->texts().previousContext(), c.previous);
    }
}

TEST(AskEntryTexts, FollowupContextAndDefaultQuestion)
{
    struct Case {
        const char* name;
        std::function<Entry()> entry;
        // Context and default question are separate: the question comes from the card, while the
        // context also needs a done entry with a usable result. A running translation therefore
        // has a question but no context.
        std::optional<FollowupContext> context;
        std::optional<QString> question;
    };
    const auto done = [](Entry e) {
        e->request()->setPhase(AskPhase::done());
        return e;
    };
    const QString general = QStringLiteral("general");
    for (const Case& c : std::initializer_list<Case>{
             {"a translation into English",
              [&] {
                  Entry e = make(AskCard::translation());
                  // The direction also picks the default question: "natural" for a translation
                  // into English, "tone" for one of English text.
                  e->translationCard()->setToEnglish(true);
                  e->translationCard()->setTranslation(QStringLiteral("Hello."));
                  return done(e);
              },
              FollowupContext{QStringLiteral("translate"), QStringLiteral("some question"), QStringLiteral("Hello."),
                              general},
              tr("followup.default.natural")},
             {"a translation of English, running",
              [] {
                  Entry e = make(AskCard::translation());
                  e->translationCard()->setTranslation(QStringLiteral("你好"));
                  return e;
              },
              std::nullopt, tr("followup.default.tone")},
             {"a how-to-say card",
              [&] {
                  Entry e = make(AskCard::howToSay(QStringLiteral("把文件发给我")));
                  // The context joins the best, its note, the further way and then the term with
                  // its meaning, one per line. The tip is left out.
                  answerExpress(*e);
                  return done(e);
              },
              FollowupContext{
                  QStringLiteral("express"), QStringLiteral("把文件发给我"),
                  QStringLiteral("Could you send me the file?\npolite\nSend me the file, please.\nfile 文件"), general},
              tr("followup.default.ways")},
             {"an answer",
              [&] {
                  Entry e = make(AskCard::answer());
                  answerAsk(*e);
                  return done(e);
              },
              FollowupContext{QStringLiteral("ask"), QStringLiteral("some question"),
                              QStringLiteral("Use the present perfect.\nI have been there.\nI've visited it."),
                              general},
              tr("followup.default.example")},
             {"an off-topic answer",
              [&] {
                  Entry e = make(AskCard::answer());
                  AskBest offTopic;
                  // An off-topic best gives no context even though the entry is done. The card is
                  // still an answer card, so the default question remains.
                  offTopic.offTopic = true;
                  e->answerCard()->setBest(offTopic);
                  return done(e);
              },
              std::nullopt, tr("followup.default.example")},
             {"a grammar result with CRLF line ends, in an e-mail",
              [&] {
                  // Built directly because the scene comes from the capture source. The mail
                  // program makes it an e-mail, which changes both the scene in the context and
                  // the default question.
                  Entry e = AskEntry::create(
                      {.text = QStringLiteral("I has a apple."),
                       .source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Thunderbird"), std::nullopt},
                       .card = AskCard::grammar()});
                  answerGrammar(*e, QStringLiteral("\n"), QStringLiteral("\nBye\n"), true);
                  return done(e);
              },
              FollowupContext{QStringLiteral("grammar"), QStringLiteral("I has a apple."),
                              QStringLiteral("I have an apple.\r\nBye"), QStringLiteral("email")},
              tr("followup.default.subject")},
             {"a grammar card in another scene", [] { return make(AskCard::grammar()); }, std::nullopt,
              tr("followup.default.naturalNow")},
             {"a choice", [&] { return done(make(AskCard::choice(true))); }, std::nullopt, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        const Entry e = c.entry();
        EXPECT_EQ(e->texts().followupContext(), c.context);
        EXPECT_EQ(e->texts().followupDefault(), c.question);
    }
}

// Answers a follow-up question once `gate` is destroyed (at once without a gate).
QCoro::Task<FollowupReply> answerWhenReleased(QPointer<QObject> gate, FollowupReply reply)
{
    // A QPointer turns null when its object is destroyed, so a gate that is missing or already
    // gone skips the wait. Waiting for its signal then would leave the question unanswered.
    if (gate)
        co_await qCoro(gate.data(), &QObject::destroyed);
    co_return reply;
}

// A follow-up thread for a done answer entry whose questions are answered "answer N" with one English line, or
// held back while `gate` lives.
void wireFollowups(const Entry& entry, int maxRounds, QPointer<QObject> gate = {})
{
    // The hooks go to the entry's own follow-up object. Capturing the shared pointer there would
    // make the entry own itself and keep it alive for good, so the hook locks a weak one and gives
    // no context once the entry is gone.
    std::weak_ptr<AskEntry> weak = entry;
    FollowupHooks hooks;
    hooks.context = [weak] {
        const Entry e = weak.lock();
        return e ? e->texts().followupContext() : std::nullopt;
    };
    // `turns` holds the rounds answered before this question, so the first question, with no
    // turns, gets "answer 1" and the next gets "answer 2".
    hooks.ask = [gate](FollowupContext, QList<FollowupTurn> turns, QString) {
        FollowupReply reply;
        reply.answer = QStringLiteral("answer ") + QString::number(turns.size() + 1);
        reply.english = {QStringLiteral("line")};
        return answerWhenReleased(gate, reply);
    };
    hooks.maxRounds = [maxRounds](const FollowupContext&) { return maxRounds; };
    entry->followup()->setHooks(hooks);
    // Runs after the hooks are set, since the thread is chosen through them. The tests read
    // current() only after this call.
    entry->followup()->sync();
}

// Sends a question and waits for its answer. It returns false both when the question is refused
// and when no new turn arrives within two seconds, so callers assert on it before they use the
// thread.
bool ask(const Entry& entry, const QString& question)
{
    // Taken before sending, so an answer that arrives quickly still counts as a new turn.
    const int turns = entry->followup()->current()->turnCount();
    if (!entry->followup()->send(question, false))
        return false;
    // The reply comes from a coroutine, so the test has to keep events running until the turn is
    // added.
    return test::spinUntil([&] { return entry->followup()->current()->turnCount() > turns; }, 2s);
}

Entry doneAnswer()
{
    Entry e = make(AskCard::answer());
    answerAsk(*e);
    // Without the done phase there is no follow-up context, and so no thread to ask in.
    e->request()->setPhase(AskPhase::done());
    return e;
}

TEST(AskEntryTexts, FollowupLimitCountsThePendingQuestion)
{
    // The gate holds back the second answer, which keeps the question pending long enough to check
    // the limit.
    auto gate = std::make_unique<QObject>();
    const Entry entry = doneAnswer();
    wireFollowups(entry, 2);
    EXPECT_FALSE(entry->texts().followupLimitReached());
    ASSERT_TRUE(ask(entry, QStringLiteral("first?")));
    EXPECT_FALSE(entry->texts().followupLimitReached());

    // Sets the hooks again on the same entry, now with the gate. The first answered turn stays, so
    // with the next question there is one answered and one pending, which meets the limit of 2.
    wireFollowups(entry, 2, gate.get());
    // Calls send() directly, because ask() would wait for an answer that the gate still holds back
    // and then time out.
    ASSERT_TRUE(entry->followup()->send(QStringLiteral("second?"), false));
    EXPECT_TRUE(entry->texts().followupLimitReached()); // the last allowed question is still pending
    // Destroying the gate emits the signal the reply waits for. The limit must hold when the
    // pending question becomes an answered turn, with neither a gap nor a double count.
    gate.reset();
    ASSERT_TRUE(test::spinUntil([&] { return entry->followup()->current()->turnCount() == 2; }, 2s));
    EXPECT_TRUE(entry->texts().followupLimitReached());

    // Without a context there is no limit.
    const Entry running = make(AskCard::answer());
    // A limit of 0 would be reached at once if it were applied. The entry is not done and has no
    // context, so the answer is still false.
    wireFollowups(running, 0);
    EXPECT_FALSE(running->texts().followupLimitReached());
}

TEST(AskEntryTexts, LastFollowupRoundGoesWithThePreviousContext)
{
    const Entry entry = doneAnswer();
    wireFollowups(entry, 10);
    // The spaces around the question are expected to be trimmed before it is stored in the round.
    ASSERT_TRUE(ask(entry, QStringLiteral("  why?  ")));
    const std::optional<AskPrevious> previous = entry->texts().previousContext();
    ASSERT_TRUE(previous);
    // The answer and its English lines are joined by a line break, so "answer 1" and "line" become
    // one text for the round.
    EXPECT_EQ(previous->lastRound, AskPrevious::Round(QStringLiteral("why?"), QStringLiteral("answer 1\nline")));
}

TEST(AskEntryTexts, OrganizePayload)
{
    struct Case {
        const char* name;
        std::function<Entry()> entry;
        bool answered; // one follow-up question answered first
        // Empty when the entry offers nothing to organise: either no question has been answered or
        // the family doesn't support it.
        std::optional<QString> json;
        int rounds;
    };
    const auto done = [](Entry e) {
        e->request()->setPhase(AskPhase::done());
        return e;
    };
    // The part that all cases with a payload share. In the raw string \n is a backslash and an n,
    // the way JSON writes a line break, so it matches the writer's output and not a real line end.
    const QString thread = QStringLiteral(
        R"("thread":[{"role":"user","content":"why?"},{"role":"assistant","content":"answer 1\nline"}])");
    for (const Case& c : std::initializer_list<Case>{
             {"an answer", doneAnswer, true,
              QStringLiteral("{") + thread +
                  QStringLiteral(R"(,"subject":{"text":"I have been there.","type":"sentence"},"terms":[)"
                                 R"({"text":"I've visited it.","type":"sentence"},)"
                                 R"({"text":"present perfect","type":"phrase"}]})"),
              1},
             {"an answer without an answered turn", doneAnswer, false, std::nullopt, 0},
             {"a translation",
              [&] {
                  Entry e = make(AskCard::translation());
                  e->translationCard()->setToEnglish(true);
                  e->translationCard()->setTranslation(QStringLiteral("Hello there."));
                  return done(e);
              },
              true,
              QStringLiteral("{") + thread +
                  QStringLiteral(R"(,"subject":{"text":"Hello there.","type":"sentence"},"terms":[]})"),
              1},
             {"a how-to-say card",
              [&] {
                  Entry e = make(AskCard::howToSay(QStringLiteral("把文件发给我")));
                  answerExpress(*e);
                  return done(e);
              },
              true,
              QStringLiteral("{") + thread +
                  QStringLiteral(R"(,"subject":{"text":"Could you send me the file?","type":"sentence"},"terms":[)"
                                 R"({"text":"Send me the file, please.","type":"sentence"},)"
                                 R"({"text":"file","type":"word"}]})"),
              1},
             {"a grammar card never organises",
              [&] {
                  Entry e = make(AskCard::grammar());
                  answerGrammar(*e);
                  return done(e);
              },
              true, std::nullopt, 0},
         }) {
        SCOPED_TRACE(c.name);
        const Entry e = c.entry();
        // The thread is wired for every case, so a missing payload can't be put down to a missing
        // thread. The limit of 10 leaves room for the single question.
        wireFollowups(e, 10);
        if (c.answered) {
            ASSERT_TRUE(ask(e, QStringLiteral("why?")));
        }
        const std::optional<AskOrganizePayload> organize = e->texts().organizePayload();
        // Stops the test on a mismatch, so the expected text is read below only when both sides
        // have a value.
        ASSERT_EQ(organize.has_value(), c.json.has_value());
        if (!organize)
            continue;
        EXPECT_EQ(compact(organize->payload).toStdString(), c.json->toStdString());
        EXPECT_EQ(organize->rounds, c.rounds);
        EXPECT_EQ(organize->english,
                  e->family() == AskFamily::answer
                      ? joinEnglishLines({QStringLiteral("I have been there."), QStringLiteral("I've visited it."),
                                          QStringLiteral("present perfect")})
                      : organize->english);
    }
}

TEST(AskEntryTexts, AnAnswerPayloadListsAtMostElevenTerms)
{
    const Entry e = doneAnswer();
    AskMore more = *e->answerCard()->more();
    // With the 15 added here there are 17 candidates: the second way, "present perfect" and these.
    // The first way is the subject and doesn't count, and the list is cut to 11.
    for (int i = 0; i < 15; ++i)
        more.terms.append(AskTerm{QStringLiteral("term number %1 here").arg(i), QString()});
    e->answerCard()->setMore(more);
    wireFollowups(e, 10);
    ASSERT_TRUE(ask(e, QStringLiteral("why?")));
    const std::optional<AskOrganizePayload> organize = e->texts().organizePayload();
    ASSERT_TRUE(organize);
    const auto terms = organize->payload.member("terms");
    // Checks that the member exists and is an array before its size is read; without this a wrong
    // payload would crash the test and not fail it.
    ASSERT_TRUE(terms && terms->arrayValue());
    EXPECT_EQ(terms->arrayValue()->size(), 11u);
}

} // namespace
} // namespace vantrop
