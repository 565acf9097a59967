// The ask runner's saves, stars, save-all, keeping and sentence saves: the usage-mode gate, the length limits, the
// shared in-flight flag, the one-star-at-a-time rule, the messages, and the writing record that keeping and sentence
// saving share, over a host that answers library saves from a script and the real grammar-notes client on a
// scripted transport.
#include "app/ask/AskEntry.h"
#include "app/ask/AskRunner.h"
#include "app/ask/ChangeAsk.h"
#include "app/ui/UsageModeState.h"
#include "app/write/WriteResultModel.h"
#include "core/api/ApiClient.h"
#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "tests/app/ask/FakeAskHost.h"

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeAskHost;
using test::FakeTransport;
using SaveScript = FakeAskHost::SaveScript;

QString text(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

QString apiPath(const char* path)
{
    return ApiClient::apiPrefix + QString::fromLatin1(path);
}

const QString distillPath = apiPath("/ai/grammar-distill");
const QString recordsPath = apiPath("/writing/records");
const QString sentencesPath = apiPath("/writing/sentences");

WriteChange change(const char* from, const char* to, std::optional<int> group = std::nullopt)
{
    WriteChange c;
    c.from = QString::fromUtf8(from);
    c.to = QString::fromUtf8(to);
    c.severity = QStringLiteral("error");
    c.group = group;
    return c;
}

const QString draft = QStringLiteral("she go to school and buy a apple");

WriteResult schoolResult()
{
    WriteResult r;
    r.language = QStringLiteral("en");
    r.corrected = QStringLiteral("She went to school and bought an apple");
    r.meaning = QStringLiteral("a meaning");
    r.changes = {change("she go", "She went", 1), change("buy", "bought", 1), change("a apple", "an apple", 1)};
    r.sentenceCount = 1;
    WriteGroup group;
    group.group = 1;
    group.sentenceFrom = 1;
    group.sentenceTo = 1;
    group.draftRange = {0, static_cast<int>(draft.size())};
    group.outputRange = {0, static_cast<int>(r.corrected.size())};
    group.sentence = draft;
    group.correctedSentence = r.corrected;
    group.words = 8;
    group.meaning = QStringLiteral("the group's meaning");
    r.groups = {group};
    return r;
}

AskRunner::Entry makeEntry(const QString& question, std::optional<AskCard> card)
{
    AskEntry::Init init;
    init.text = question;
    init.card = std::move(card);
    return AskEntry::create(std::move(init));
}

AskRunner::Entry translationEntry(const QString& question = QStringLiteral("take a rain check"))
{
    AskRunner::Entry entry = makeEntry(question, AskCard::translation());
    entry->translationCard()->setTranslation(QStringLiteral("改天吧"));
    entry->translationCard()->setTermType(QStringLiteral("phrase"));
    entry->request()->setPhase(AskPhase::done());
    return entry;
}

AskRunner::Entry howToSayEntry(bool withBest = true)
{
    AskRunner::Entry entry = makeEntry(QStringLiteral("怎么说改天吧"), AskCard::howToSay(QStringLiteral("改天吧")));
    if (withBest) {
        entry->express()->begin(ExpressBest{QStringLiteral("zh"), QStringLiteral("改天吧"),
                                            QStringLiteral("Let's take a rain check"), QStringLiteral("casual"),
                                            QStringLiteral("sentence")},
                                QStringLiteral("asked"));
        entry->express()->applyMore(ExpressMore{{{QStringLiteral("Maybe another time"), QStringLiteral("polite")},
                                                 {QStringLiteral("Some other day"), QString()}},
                                                {{QStringLiteral("rain check"), QStringLiteral("改期")}},
                                                QStringLiteral("a tip")});
    }
    entry->request()->setPhase(AskPhase::done());
    return entry;
}

AskRunner::Entry answerEntry(bool withWays = true)
{
    AskRunner::Entry entry = makeEntry(QStringLiteral("how  do I\ndecline politely"), AskCard::answer());
    AskBest best;
    best.answer = QStringLiteral("Say it softly.");
    if (withWays) {
        best.way = AskWay{QStringLiteral("I'm afraid I can't make it"), QStringLiteral("polite"), QStringLiteral("n")};
    }
    entry->answerCard()->setBest(best);
    AskMore more;
    if (withWays) {
        more.ways = {AskWay{QStringLiteral("Unfortunately I have other plans"), QString(), QString()}};
    }
    more.terms = {AskTerm{QStringLiteral("decline"), QStringLiteral("拒绝")}};
    entry->answerCard()->setMore(more);
    entry->request()->setPhase(AskPhase::done());
    return entry;
}

AskRunner::Entry grammarEntry(const QString& checked = draft, WriteResult result = schoolResult())
{
    AskRunner::Entry entry = makeEntry(checked, AskCard::grammar());
    entry->grammarCard()->grammar()->showResult(std::move(result), checked, WriteMode::fix,
                                                QStringLiteral("fix|general|") + checked, whitespaceEdges(checked),
                                                false);
    entry->request()->setPhase(AskPhase::done());
    return entry;
}

class AskRunnerSavesTest : public ::testing::Test {
protected:
    AskRunnerSavesTest()
    {
        UsageModeState::shared().set(QStringLiteral("learning"));
        WriteSaves::resetKeepHintForTests();
        runner.host = &host;
        runner.nativeLanguage = [] { return std::optional<QString>(QStringLiteral("ja")); };
        runner.snack = [this](QString message) { snacks.append(message); };
        runner.login = [this] { ++logins; };
    }
    ~AskRunnerSavesTest() override
    {
        test::drainEvents();
        UsageModeState::shared().set(QStringLiteral("learning"));
    }

    // Runs the loop until the entry has no save and no star in flight.
    static void settle(const AskRunner::Entry& entry)
    {
        test::runUntil([&] { return !entry->saves()->saving() && !entry->saves()->starring(); });
        test::drainEvents();
    }
    // The next save succeeds once the returned gate is set.
    OneShot<> holdNextSave()
    {
        OneShot<> gate;
        SaveScript held = SaveScript::succeeds();
        held.gate = gate;
        host.saves.push_back(held);
        return gate;
    }
    // The save scripts left unused are dropped, so a case that saves nothing leaves no script behind.
    void resetHost()
    {
        host.saves.clear();
        host.savesAsked.clear();
        host.expressionsSaved.clear();
        snacks.clear();
    }
    void answerKeep(const char* points)
    {
        transport().enqueue(distillPath, FakeTransport::ok(JSONObject{}));
        transport().enqueue(recordsPath,
                            FakeTransport::ok(JSONParser::parse(QByteArray("{\"points\":") + points + "}")));
    }
    // Keeps the changes and runs the loop until the keep requests are done.
    void keep(const AskRunner::Entry& entry, QList<int> indices)
    {
        runner.keep(entry, std::move(indices));
        test::runUntil([&] { return entry->grammarCard()->grammar()->check()->saves()->keeping().isEmpty(); });
        test::drainEvents();
    }
    FakeTransport& transport() { return *host.server.transport; }

    FakeAskHost host;
    AskRunner runner;
    QStringList snacks;
    int logins = 0; // the sign-in window opened
};

// ---- the gate ----

TEST_F(AskRunnerSavesTest, WorkModeBlocksEveryOperationUntilLearningAgain)
{
    enum class Reaches { library, keep, sentence }; // where the operation's request goes
    struct Case {
        const char* name;
        std::function<AskRunner::Entry()> make;
        std::function<void(AskRunner&, const AskRunner::Entry&)> act;
        Reaches reaches;
    };
    const auto firstLine = [](const AskRunner::Entry& e) { return e->express()->alternatives().first().id; };
    for (const Case& c : std::initializer_list<Case>{
             {"saveTranslation", [] { return translationEntry(); },
              [](AskRunner&r, const AskRunner::Entry&e) { r.saveTranslation(e); }, Reaches::library},
             {"quickSave", [] { return translationEntry(); },
              [](AskRunner&r, const AskRunner::Entry&e) { r.quickSave(e); }, Reaches::library},
             {"starBest", [] { return howToSayEntry(); }, [](AskRunner&r, const AskRunner::Entry&e) { r.starBest(e); },
              Reaches::library},
             {"starLine", [] { return howToSayEntry(); },
              [firstLine](AskRunner&r, const AskRunner::Entry&e) { r.starLine(e, firstLine(e)); }, Reaches::library},
             {"starWay", [] { return answerEntry(); },
              [](AskRunner&r, const AskRunner::Entry&e) { r.starWay(e, e->answerCard()->ways().first()); },
              Reaches::library},
             {"starTerm", [] { return answerEntry(); },
              [](AskRunner&r, const AskRunner::Entry&e) { r.starTerm(e, e->answerCard()->more()->terms.first()); },
              Reaches::library},
             {"saveAll", [] { return answerEntry(); }, [](AskRunner&r, const AskRunner::Entry&e) { r.saveAll(e); },
              Reaches::library},
             {"keep", [] { return grammarEntry(); }, [](AskRunner&r, const AskRunner::Entry&e) { r.keep(e, {0}); },
              Reaches::keep},
             {"saveSentence", [] { return grammarEntry(); },
              [](AskRunner&r, const AskRunner::Entry&e) {
                  r.saveSentence(e, e->grammarCard()->grammar()->check()->result()->groups.first());
              },
              Reaches::sentence},
         }) {
        SCOPED_TRACE(c.name);
        resetHost();
        const qsizetype requestsBefore = transport().requests().size();
        const AskRunner::Entry entry = c.make();
        UsageModeState::shared().set(QStringLiteral("work"));
        c.act(runner, entry);
        test::drainEvents();
        EXPECT_TRUE(host.savesAsked.empty());
        EXPECT_TRUE(host.expressionsSaved.empty());
        EXPECT_EQ(transport().requests().size(), requestsBefore);
        EXPECT_TRUE(snacks.isEmpty());
        EXPECT_FALSE(entry->saves()->saving());
        EXPECT_FALSE(entry->saves()->starring());

        UsageModeState::shared().set(QStringLiteral("learning"));
        if (c.reaches == Reaches::keep) {
            answerKeep("[]");
        } else if (c.reaches == Reaches::sentence) {
            transport().enqueue(sentencesPath, FakeTransport::ok(JSONObject{}));
        } else {
            host.saves.push_back(SaveScript::succeeds());
        }
        c.act(runner, entry);
        if (c.reaches != Reaches::library) {
            const WriteResultModel& check = *entry->grammarCard()->grammar()->check();
            test::runUntil(
                [&] { return check.saves()->keeping().isEmpty() && check.saves()->savingSentences().isEmpty(); });
            EXPECT_GT(transport().requests().size(), requestsBefore);
            EXPECT_EQ(transport().pending(), 0);
        } else {
            test::drainEvents();
            EXPECT_EQ(host.savesAsked.size() + host.expressionsSaved.size(), 1u);
        }
        settle(entry);
    }
}

TEST_F(AskRunnerSavesTest, WithoutHostNothingIsSaved)
{
    const AskRunner::Entry entry = translationEntry();
    runner.host = nullptr;
    runner.saveTranslation(entry);
    runner.starWay(entry, AskWay{QStringLiteral("a way"), {}, {}});
    test::drainEvents();
    EXPECT_FALSE(entry->saves()->saving());
    EXPECT_FALSE(entry->saves()->starring());
    EXPECT_TRUE(host.savesAsked.empty());
}

// ---- translation saves and quick saves ----

TEST_F(AskRunnerSavesTest, TranslationSaveAndQuickSaveTakeOnlyEnglishTextWithinTheirLimits)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<AskCard> card;
        bool saves;
        bool quickSaves;
    };
    // Collapsing makes "a  b" three units per pair: the limit counts the collapsed text.
    const QString spaced600 = QString(QStringLiteral("ab  ")).repeated(150).trimmed() + QStringLiteral("c");
    for (const Case& c : std::initializer_list<Case>{
             {"600 units", QString(600, u'a'), AskCard::translation(), true, true},
             {"601 units", QString(601, u'a'), AskCard::translation(), false, true},
             {"1000 units", QString(1000, u'a'), AskCard::translation(), false, true},
             {"1001 units", QString(1001, u'a'), AskCard::translation(), false, false},
             {"600 units once collapsed", spaced600, AskCard::translation(), true, true},
             {"a native-language question", QStringLiteral("会議は金曜日に変更になりました"), AskCard::translation(),
              false, false},
             {"a how-to-say card", QStringLiteral("take a rain check"), AskCard::howToSay(QStringLiteral("x")), false,
              false},
             {"no card yet", QStringLiteral("take a rain check"), std::nullopt, false, false},
         }) {
        SCOPED_TRACE(c.name);
        for (const bool quick : {false, true}) {
            SCOPED_TRACE(quick ? "quick save" : "library save");
            resetHost();
            const AskRunner::Entry entry = makeEntry(c.text, c.card);
            entry->translationCard()->setTranslation(QStringLiteral("译文"));
            host.saves.push_back(SaveScript::succeeds());
            if (quick) {
                runner.quickSave(entry);
            } else {
                runner.saveTranslation(entry);
            }
            settle(entry);
            const bool expected = quick ? c.quickSaves : c.saves;
            ASSERT_EQ(host.savesAsked.size(), expected ? 1u : 0u);
            EXPECT_EQ(quick ? entry->saves()->quickSaved() : entry->saves()->savedToLibrary(), expected);
            EXPECT_EQ(quick ? entry->saves()->savedToLibrary() : entry->saves()->quickSaved(), false);
            if (expected) {
                EXPECT_LE(host.savesAsked.front().text.size(), quick ? 1000 : 600);
                EXPECT_EQ(host.savesAsked.front().quick, quick);
            }
        }
    }
}

TEST_F(AskRunnerSavesTest, TranslationSaveSendsCollapsedTextWithTranslationAndType)
{
    const AskRunner::Entry entry = translationEntry(QStringLiteral("  take a\n rain   check "));
    host.saves.push_back(SaveScript::succeeds());
    host.saves.push_back(SaveScript::succeeds());
    runner.saveTranslation(entry);
    settle(entry);
    runner.quickSave(entry);
    settle(entry);
    ASSERT_EQ(host.savesAsked.size(), 2u);
    EXPECT_EQ(host.savesAsked[0], (FakeAskHost::Save{QStringLiteral("take a rain check"), QStringLiteral("改天吧"),
                                                     QStringLiteral("phrase"), false}));
    EXPECT_EQ(host.savesAsked[1],
              (FakeAskHost::Save{QStringLiteral("take a rain check"), std::nullopt, std::nullopt, true}));
    // Each is done once: a second click saves nothing.
    runner.saveTranslation(entry);
    runner.quickSave(entry);
    test::drainEvents();
    EXPECT_EQ(host.savesAsked.size(), 2u);
}

// ---- messages and marks ----

TEST_F(AskRunnerSavesTest, EachSaveShowsItsMessageAndMarksOnlyWhenSavedOrQueued)
{
    enum class Op { translation, quick, starBest, starLine, starWay, starTerm, saveAll };
    struct Case {
        const char* name;
        Op op;
        SaveScript script;
        QString message;
        bool marked;
    };
    const auto failing = [](QString message) {
        return SaveScript::fails(std::make_exception_ptr(ApiError(std::move(message), 400, QStringLiteral("BAD"))));
    };
    const QString unknown = text("error.unknown");
    const auto failed = [](const char* key, const QString& error) { return text(key, {{"error", error}}); };
    const auto term = [](const char* english) {
        return text("snack.savedTerm", {{"term", QString::fromUtf8(english)}});
    };
    for (const Case& c : std::initializer_list<Case>{
             {"translation saved", Op::translation, SaveScript::succeeds(), text("snack.saved"), true},
             {"translation queued", Op::translation, SaveScript::succeeds(true), text("snack.queued"), true},
             {"translation refused", Op::translation, failing(QStringLiteral("Too long")),
              failed("snack.saveFailed", QStringLiteral("Too long")), false},
             {"translation cancelled: no message", Op::translation,
              SaveScript::fails(std::make_exception_ptr(CancellationError())), QString(), false},
             {"quick saved", Op::quick, SaveScript::succeeds(), text("snack.quickSaved"), true},
             {"quick queued", Op::quick, SaveScript::succeeds(true), text("snack.queued"), true},
             {"quick refused without a message", Op::quick, failing(QString()),
              failed("snack.quickSaveFailed", unknown), false},
             {"best starred", Op::starBest, SaveScript::succeeds(), term("Let's take a rain check"), true},
             {"best queued", Op::starBest, SaveScript::succeeds(true), text("snack.queued"), true},
             {"best refused", Op::starBest,
              SaveScript::fails(std::make_exception_ptr(CoreError::invalidArgument(QStringLiteral("x")))),
              failed("snack.saveFailed", QStringLiteral("x")), false},
             {"line starred", Op::starLine, SaveScript::succeeds(), term("Maybe another time"), true},
             {"way starred", Op::starWay, SaveScript::succeeds(), term("I'm afraid I can't make it"), true},
             {"way refused", Op::starWay, failing(QStringLiteral("No")),
              failed("snack.saveFailed", QStringLiteral("No")), false},
             {"term starred", Op::starTerm, SaveScript::succeeds(true), text("snack.queued"), true},
             {"all saved", Op::saveAll, SaveScript::succeeds(), text("ask.savedAll"), true},
             {"all queued", Op::saveAll, SaveScript::succeeds(true), text("snack.queued"), true},
             {"all refused with the service's message", Op::saveAll, failing(QStringLiteral("Question too long")),
              failed("snack.saveFailed", QStringLiteral("Question too long")), false},
         }) {
        // Where the window offers the saved toast, a success's confirmation goes there with its result; a failure
        // is only its message.
        for (const bool announcing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (announcing ? ", announced" : ""));
            resetHost();
            QList<std::pair<SaveResult, QString>> announced;
            runner.announce = nullptr;
            if (announcing)
                runner.announce = [&](SaveResult result, QString message) { announced.append({result, message}); };
            host.saves.push_back(c.script);
            AskRunner::Entry entry;
            std::function<bool()> marked;
            switch (c.op) {
            case Op::translation:
                entry = translationEntry();
                runner.saveTranslation(entry);
                marked = [&] { return entry->saves()->savedToLibrary(); };
                break;
            case Op::quick:
                entry = translationEntry();
                runner.quickSave(entry);
                marked = [&] { return entry->saves()->quickSaved(); };
                break;
            case Op::starBest:
                entry = howToSayEntry();
                runner.starBest(entry);
                marked = [&] { return entry->express()->bestSaved(); };
                break;
            case Op::starLine:
                entry = howToSayEntry();
                runner.starLine(entry, entry->express()->alternatives().first().id);
                marked = [&] { return entry->express()->alternatives().first().saved; };
                break;
            case Op::starWay:
                entry = answerEntry();
                runner.starWay(entry, entry->answerCard()->ways().first());
                marked = [&] {
                    return entry->answerCard()->savedWays().contains(QStringLiteral("I'm afraid I can't make it"));
                };
                break;
            case Op::starTerm:
                entry = answerEntry();
                runner.starTerm(entry, entry->answerCard()->more()->terms.first());
                marked = [&] { return entry->answerCard()->savedTerms().contains(QStringLiteral("decline")); };
                break;
            case Op::saveAll:
                entry = answerEntry();
                runner.saveAll(entry);
                marked = [&] { return entry->answerCard()->savedAll(); };
                break;
            }
            EXPECT_TRUE(entry->saves()->saving() || entry->saves()->starring());
            settle(entry);
            const bool toAnnounce = announcing && c.marked;
            EXPECT_EQ(snacks, c.message.isEmpty() || toAnnounce ? QStringList() : QStringList{c.message});
            ASSERT_EQ(announced.size(), toAnnounce ? 1 : 0);
            if (toAnnounce) {
                EXPECT_EQ(announced.first().second, c.message);
                EXPECT_EQ(announced.first().first.queued, c.script.result.queued);
            }
            EXPECT_EQ(marked(), c.marked);
            EXPECT_FALSE(entry->saves()->saving());
            EXPECT_FALSE(entry->saves()->starring());
        }
    }
    runner.announce = nullptr;
}

TEST_F(AskRunnerSavesTest, StarsSendTheirTextTranslationAndType)
{
    struct Case {
        const char* name;
        std::function<AskRunner::Entry()> make;
        std::function<void(AskRunner&, const AskRunner::Entry&)> act;
        FakeAskHost::Save sent;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"best: the phrasing, the asked text, its type",
              [] { return howToSayEntry(); },
              [](AskRunner&r, const AskRunner::Entry&e) { r.starBest(e); },
              {QStringLiteral("Let's take a rain check"), QStringLiteral("改天吧"), QStringLiteral("sentence"), false}},
             {"a term line: its English and gloss",
              [] { return howToSayEntry(); },
              [](AskRunner&r, const AskRunner::Entry&e) { r.starLine(e, e->express()->terms().first().id); },
              {QStringLiteral("rain check"), QStringLiteral("改期"), std::nullopt, false}},
             {"a way: its English and the collapsed question",
              [] { return answerEntry(); },
              [](AskRunner&r, const AskRunner::Entry&e) { r.starWay(e, e->answerCard()->ways().last()); },
              {QStringLiteral("Unfortunately I have other plans"), QStringLiteral("how do I decline politely"),
               std::nullopt, false}},
             {"a term: its English and meaning",
              [] { return answerEntry(); },
              [](AskRunner&r, const AskRunner::Entry&e) { r.starTerm(e, e->answerCard()->more()->terms.first()); },
              {QStringLiteral("decline"), QStringLiteral("拒绝"), std::nullopt, false}},
         }) {
        SCOPED_TRACE(c.name);
        resetHost();
        host.saves.push_back(SaveScript::succeeds());
        const AskRunner::Entry entry = c.make();
        c.act(runner, entry);
        settle(entry);
        ASSERT_EQ(host.savesAsked.size(), 1u);
        EXPECT_EQ(host.savesAsked.front(), c.sent);
        // Starred once: the same star again saves nothing.
        c.act(runner, entry);
        test::drainEvents();
        EXPECT_EQ(host.savesAsked.size(), 1u);
    }
}

TEST_F(AskRunnerSavesTest, StarringALineOfNeitherListDoesNothing)
{
    const AskRunner::Entry entry = howToSayEntry();
    runner.starLine(entry, QUuid::createUuid());
    test::drainEvents();
    EXPECT_FALSE(entry->saves()->starring());
    EXPECT_TRUE(host.savesAsked.empty());
}

// A double click on one star sends one request; a star on another item of the same card while the first saves is
// sent too, and each item shows its own request in flight.
TEST_F(AskRunnerSavesTest, OneStarRequestPerItemAtATime)
{
    using Star = std::function<void(AskRunner&, const AskRunner::Entry&)>;
    using Entry = AskRunner::Entry;
    struct Case {
        const char* name;
        std::function<Entry()> make;
        Star first, second;
        std::function<QStringList(const Entry&)> items; // the two items' keys
        std::function<bool(const AskEntry&)> bothSaved;
    };
    const auto line = [](const Entry& e, int i) { return e->express()->alternatives().at(i); };
    const auto way = [](const char* english) {
        return AskEntrySaves::starItem(AskEntrySaves::StarKind::way, QString::fromUtf8(english));
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the best, then a line", [] { return howToSayEntry(); },
              [](AskRunner&r, const Entry&e) { r.starBest(e); },
              [line](AskRunner&r, const Entry&e) { r.starLine(e, line(e, 0).id); },
              [line](const Entry&e) {
                  return QStringList{AskEntrySaves::starItem(AskEntrySaves::StarKind::best), line(e, 0).idText()};
              },
              [](const AskEntry&e) { return e.express()->bestSaved() && e.express()->alternatives().at(0).saved; }},
             {"two lines", [] { return howToSayEntry(); },
              [line](AskRunner&r, const Entry&e) { r.starLine(e, line(e, 0).id); },
              [line](AskRunner&r, const Entry&e) { r.starLine(e, line(e, 1).id); },
              [line](const Entry&e) {
                  return QStringList{line(e, 0).idText(), line(e, 1).idText()};
              },
              [](const AskEntry&e) {
                  return e.express()->alternatives().at(0).saved && e.express()->alternatives().at(1).saved;
              }},
             {"two ways", [] { return answerEntry(); },
              [](AskRunner&r, const Entry&e) { r.starWay(e, e->answerCard()->ways().at(0)); },
              [](AskRunner&r, const Entry&e) { r.starWay(e, e->answerCard()->ways().at(1)); },
              [way](const Entry&) {
                  return QStringList{way("I'm afraid I can't make it"), way("Unfortunately I have other plans")};
              },
              [](const AskEntry&e) { return e.answerCard()->savedWays().size() == 2; }},
             {"a way, then a term", [] { return answerEntry(); },
              [](AskRunner&r, const Entry&e) { r.starWay(e, e->answerCard()->ways().at(0)); },
              [](AskRunner&r, const Entry&e) { r.starTerm(e, e->answerCard()->more()->terms.first()); },
              [way](const Entry&) {
                  return QStringList{way("I'm afraid I can't make it"),
                                     AskEntrySaves::starItem(AskEntrySaves::StarKind::term, QStringLiteral("decline"))};
              },
              [](const AskEntry&e) {
                  return e.answerCard()->savedWays().size() == 1 && e.answerCard()->savedTerms().size() == 1;
              }},
         }) {
        SCOPED_TRACE(c.name);
        resetHost();
        const Entry entry = c.make();
        const QStringList items = c.items(entry);
        OneShot<> firstGate = holdNextSave();
        OneShot<> secondGate = holdNextSave();
        c.first(runner, entry);
        c.first(runner, entry); // a double click
        test::drainEvents();
        c.second(runner, entry);
        test::drainEvents();
        EXPECT_EQ(host.savesAsked.size(), 2u);
        EXPECT_EQ(entry->saves()->starringItems(), items);

        firstGate.setValue();
        test::runUntil([&] { return !entry->saves()->isStarring(items.at(0)); });
        EXPECT_EQ(entry->saves()->starringItems(), QStringList{items.at(1)}) << "the other item is still saving";
        secondGate.setValue();
        settle(entry);
        EXPECT_TRUE(c.bothSaved(*entry));
        EXPECT_EQ(snacks.size(), 2);
    }
}

TEST_F(AskRunnerSavesTest, SavingIsSharedByTranslationQuickAndAllButNotByStars)
{
    {
        SCOPED_TRACE("a translation save in flight");
        const AskRunner::Entry entry = translationEntry();
        OneShot<> gate = holdNextSave();
        host.saves.push_back(SaveScript::succeeds());
        runner.saveTranslation(entry);
        test::drainEvents();
        runner.quickSave(entry);
        runner.starWay(entry, AskWay{QStringLiteral("rain check"), {}, {}});
        test::drainEvents();
        ASSERT_EQ(host.savesAsked.size(), 2u);
        EXPECT_FALSE(host.savesAsked[0].quick);
        EXPECT_EQ(host.savesAsked[1].text, QStringLiteral("rain check"));
        gate.setValue();
        settle(entry);
        EXPECT_TRUE(entry->saves()->savedToLibrary());
        EXPECT_FALSE(entry->saves()->quickSaved());
    }
    resetHost();
    {
        SCOPED_TRACE("a save-all in flight");
        const AskRunner::Entry entry = answerEntry();
        OneShot<> gate = holdNextSave();
        host.saves.push_back(SaveScript::succeeds());
        runner.saveAll(entry);
        test::drainEvents();
        runner.saveAll(entry);
        runner.starTerm(entry, entry->answerCard()->more()->terms.first());
        test::drainEvents();
        EXPECT_EQ(host.expressionsSaved.size(), 1u);
        EXPECT_EQ(host.savesAsked.size(), 1u);
        gate.setValue();
        settle(entry);
        EXPECT_TRUE(entry->answerCard()->savedAll());
        EXPECT_TRUE(entry->answerCard()->savedTerms().contains(QStringLiteral("decline")));
    }
}

TEST_F(AskRunnerSavesTest, AStartedSaveFinishesWhenTheRunnerIsGone)
{
    const AskRunner::Entry entry = translationEntry();
    OneShot<> gate = holdNextSave();
    {
        AskRunner shortLived;
        shortLived.host = &host;
        shortLived.snack = [this](QString message) { snacks.append(message); };
        shortLived.saveTranslation(entry);
    }
    test::drainEvents();
    gate.setValue();
    settle(entry);
    EXPECT_TRUE(entry->saves()->savedToLibrary());
    EXPECT_EQ(snacks, QStringList{text("snack.saved")});
}

// ---- save all ----

TEST_F(AskRunnerSavesTest, TheExpressionOfEachKindOfEntry)
{
    struct Case {
        const char* name;
        std::function<AskRunner::Entry()> make;
        std::optional<ExpressionSave> expression;
    };
    const AskWay bestWay{QStringLiteral("I'm afraid I can't make it"), QStringLiteral("polite"), QStringLiteral("n")};
    const AskWay otherWay{QStringLiteral("Unfortunately I have other plans"), QString(), QString()};
    for (const Case& c : std::initializer_list<Case>{
             {"an answer: the merged ways and the answer", [] { return answerEntry(); },
              ExpressionSave{
                  QStringLiteral("how do I decline politely"), bestWay, {otherWay}, QStringLiteral("Say it softly.")}},
             {"an answer without ways", [] { return answerEntry(false); }, std::nullopt},
             {"an answer with ways only in the second part",
              [otherWay] {
                  AskRunner::Entry e = makeEntry(QStringLiteral("q"), AskCard::answer());
                  AskMore more;
                  more.ways = {otherWay};
                  e->answerCard()->setMore(more);
                  return e;
              },
              ExpressionSave{QStringLiteral("q"), otherWay, {}, std::nullopt}},
             {"a how-to-say card: best, then every alternative with its tag", [] { return howToSayEntry(); },
              ExpressionSave{QStringLiteral("改天吧"),
                             AskWay{QStringLiteral("Let's take a rain check"), QString(), QStringLiteral("casual")},
                             {AskWay{QStringLiteral("Maybe another time"), QStringLiteral("polite"), QString()},
                              AskWay{QStringLiteral("Some other day"), QString(), QString()}},
                             std::nullopt}},
             {"a how-to-say card without a best phrasing", [] { return howToSayEntry(false); }, std::nullopt},
             {"a translation", [] { return translationEntry(); }, std::nullopt},
             {"a grammar card", [] { return grammarEntry(); }, std::nullopt},
             {"no card", [] { return makeEntry(QStringLiteral("q"), std::nullopt); }, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        resetHost();
        const AskRunner::Entry entry = c.make();
        EXPECT_EQ(entry->texts().expressionSave(), c.expression);
        host.saves.push_back(SaveScript::succeeds());
        runner.saveAll(entry);
        settle(entry);
        ASSERT_EQ(host.expressionsSaved.size(), c.expression ? 1u : 0u);
        if (c.expression) {
            EXPECT_EQ(host.expressionsSaved.front(), *c.expression);
        }
        EXPECT_EQ(entry->answerCard()->savedAll(), c.expression.has_value());
    }
}

TEST_F(AskRunnerSavesTest, SaveAllMarksWhatItSaved)
{
    {
        SCOPED_TRACE("a how-to-say card: best and alternatives, not the terms");
        const AskRunner::Entry entry = howToSayEntry();
        host.saves.push_back(SaveScript::succeeds());
        runner.saveAll(entry);
        settle(entry);
        EXPECT_TRUE(entry->express()->bestSaved());
        for (const ExpressLine& line : entry->express()->alternatives()) {
            EXPECT_TRUE(line.saved) << line.english.toStdString();
        }
        EXPECT_FALSE(entry->express()->terms().first().saved);
    }
    {
        SCOPED_TRACE("an answer: every way, not the terms");
        const AskRunner::Entry entry = answerEntry();
        host.saves.push_back(SaveScript::succeeds());
        runner.saveAll(entry);
        settle(entry);
        EXPECT_EQ(entry->answerCard()->savedWays(),
                  (QSet<QString>{QStringLiteral("I'm afraid I can't make it"),
                                 QStringLiteral("Unfortunately I have other plans")}));
        EXPECT_TRUE(entry->answerCard()->savedTerms().isEmpty());
        // Saved once: a second save-all sends nothing.
        runner.saveAll(entry);
        test::drainEvents();
        EXPECT_EQ(host.expressionsSaved.size(), 2u);
    }
}

// ---- keeping and sentence saves ----

TEST_F(AskRunnerSavesTest, KeepRemembersTheRecordIdAndTheSavedTurnsOfKeptChanges)
{
    const AskRunner::Entry entry = grammarEntry();
    ChangeAsk* asked = entry->changeAsk(0);
    ASSERT_NE(asked, nullptr);
    asked->record(QStringLiteral("why went?"), GrammarAskReply{QStringLiteral("past tense"), {1}, {}, 0});
    ASSERT_NE(entry->changeAsk(2), nullptr); // a thread without turns
    answerKeep(R"([{"ordinal":1,"occurrences":1},{"ordinal":3,"occurrences":2}])");
    keep(entry, {0, 2});

    const QList<FakeTransport::Recorded> distills = transport().requests(distillPath);
    ASSERT_EQ(distills.size(), 1);
    const QList<FakeTransport::Recorded> stored = transport().requests(recordsPath);
    ASSERT_EQ(stored.size(), 1);
    const QString id = stored.first().json().member(u"id")->stringValue().value_or(QString());
    EXPECT_FALSE(id.isEmpty());
    // The thread of change 0 travels with the record.
    EXPECT_EQ(stored.first().json().member(u"messages")->arrayValue()->size(), 2u);
    EXPECT_EQ(entry->grammarCard()->changeAsks()->recordIds(), (QHash<int, QString>{{0, id}, {2, id}}));
    EXPECT_EQ(asked->notes()->savedTurns(), 1);
    EXPECT_EQ(entry->grammarCard()->changeAsks()->find(2)->notes()->savedTurns(), 0);
    EXPECT_EQ(snacks, QStringList{text("check.keep.hint")});

    {
        SCOPED_TRACE("a later keep shows no hint");
        answerKeep(R"([{"ordinal":2,"occurrences":1}])");
        keep(entry, {1});
        EXPECT_EQ(entry->grammarCard()->changeAsks()->recordIds().value(1), id);
        EXPECT_EQ(snacks.size(), 1);
    }
}

TEST_F(AskRunnerSavesTest, KeepOutcomesAndFailures)
{
    struct Case {
        const char* name;
        std::function<void(FakeAskHost&)> script;
        QStringList snacks;
        QHash<int, QString> recordIdsKept; // change index → "" for the new record's id
    };
    const auto records = [](FakeAskHost& h, FakeTransport::Answer answer) {
        h.server.transport->enqueue(distillPath, FakeTransport::ok(JSONObject{}));
        h.server.transport->enqueue(recordsPath, std::move(answer));
    };
    for (const Case& c : std::initializer_list<Case>{
             {"partly kept",
              [records](FakeAskHost& h) {
                  records(h, FakeTransport::ok(JSONParser::parse(R"({"points":[{"ordinal":1,"occurrences":1}]})")));
              },
              {text("check.keep.failed")},
              {{0, QString()}}},
             {"offline",
              [](FakeAskHost& h) { h.server.transport->enqueue(distillPath, FakeTransport::failure()); },
              {text("check.keep.offline")},
              {}},
             {"refused by the server",
              [](FakeAskHost& h) {
                  h.server.transport->enqueue(distillPath, FakeTransport::error(400, QStringLiteral("BAD")));
              },
              {text("check.keep.failed")},
              {}},
             {"without a session", [](FakeAskHost& h) { h.server.sessions->clear(); }, {text("app.needLogin")}, {}},
         }) {
        SCOPED_TRACE(c.name);
        resetHost();
        logins = 0;
        WriteSaves::resetKeepHintForTests();
        const AskRunner::Entry entry = grammarEntry();
        c.script(host);
        keep(entry, {0, 1});
        EXPECT_EQ(snacks, c.snacks);
        EXPECT_EQ(logins, c.snacks == QStringList{text("app.needLogin")} ? 1 : 0) << "the sign-in window";
        EXPECT_EQ(entry->grammarCard()->changeAsks()->recordIds().keys(), c.recordIdsKept.keys());
        host.server.sessions->save(Session{QStringLiteral("access-1"), QStringLiteral("refresh-1"), SessionUser{}});
    }
}

TEST_F(AskRunnerSavesTest, KeepAndSentenceSaveNeedAResultWithText)
{
    WriteResult blank;
    blank.language = QStringLiteral("en");
    blank.corrected = QStringLiteral("   ");
    blank.changes = {change("  ", "   ")};
    struct Case {
        const char* name;
        std::function<AskRunner::Entry()> make;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a final text of white space only", [blank] { return grammarEntry(QStringLiteral("  "), blank); }},
             {"no result yet", [] { return makeEntry(draft, AskCard::grammar()); }},
         }) {
        SCOPED_TRACE(c.name);
        const AskRunner::Entry entry = c.make();
        runner.keep(entry, {0});
        WriteGroup group;
        group.group = 1;
        runner.saveSentence(entry, group);
        test::drainEvents();
        EXPECT_TRUE(transport().requests().isEmpty());
        EXPECT_TRUE(entry->grammarCard()->grammar()->check()->saves()->keeping().isEmpty());
        EXPECT_TRUE(snacks.isEmpty());
    }
}

TEST_F(AskRunnerSavesTest, SentenceSaveAfterKeepSharesTheRecordId)
{
    const AskRunner::Entry entry = grammarEntry();
    entry->grammarCard()->setMeaning(QStringLiteral("the entry's meaning"));
    answerKeep(R"([{"ordinal":1,"occurrences":1}])");
    keep(entry, {0});
    const QString keptId =
        transport().requests(recordsPath).first().json().member(u"id")->stringValue().value_or(QString());

    transport().enqueue(sentencesPath, FakeTransport::ok(JSONObject{}));
    runner.saveSentence(entry, entry->grammarCard()->grammar()->check()->result()->groups.first());
    test::runUntil([&] { return entry->grammarCard()->grammar()->check()->saves()->savingSentences().isEmpty(); });
    test::drainEvents();
    const QList<FakeTransport::Recorded> sentences = transport().requests(sentencesPath);
    ASSERT_EQ(sentences.size(), 1);
    const JSONValue body = sentences.first().json();
    const OptionalRef<JSONValue> record = body.member(u"record");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->member(u"id")->stringValue().value_or(QString()), keptId);
    // The check is not clean and the result is this one group: the entry's own meaning goes with the sentence.
    EXPECT_EQ(body.member(u"meaning")->stringValue().value_or(QString()), QStringLiteral("the entry's meaning"));
    EXPECT_TRUE(entry->grammarCard()->grammar()->check()->saves()->isSentenceSaved(1));
    EXPECT_EQ(snacks.size(), 2); // the keep hint, then the first sentence's hint
}

} // namespace
} // namespace vantrop
