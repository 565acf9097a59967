// What an ask card shows for its entry: tags by phase and family, the answer's folded ways, the save chips' limits,
// the clip note, the switches, the work mode, the grammar chips; the detail text's lines; a change thread's notes row.
#include "app/ask/AskCardPresenter.h"
#include "app/ask/AskCaptions.h"
#include "app/ask/AskDetailModel.h"
#include "app/ask/ChangeAskPresenter.h"
#include "app/ui/UsageModeState.h"
#include "core/foundation/L.h"
#include "tests/app/ask/AskCards.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantrop {
namespace {

using test::EntryPtr;
using Phase = AskCardPresenter::Phase;

// Expected captions are looked up by key, the way the card's own texts are, so a test names a
// message and its arguments instead of its wording in one language. The keys are plain ASCII
// literals, which is why fromLatin1 is enough.
QString text(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

// The cases write two pieces of process-wide state: the shared usage mode and the presenter's
// static environment hooks. Whatever a test puts there has to be undone in TearDown, or the next
// test would start in work mode or with another test's native language.
class AskCardPresenterTest : public ::testing::Test {
protected:
    // GoogleTest runs this after a failed ASSERT too, so a case that stops halfway leaves nothing
    // behind. Dropping the environment also matters for lifetime: the isTerminated hook captures a
    // table row by reference and must not be called once its test has ended.
    void TearDown() override
    {
        UsageModeState::shared().set(QStringLiteral("learning"));
        AskCardPresenter::environment() = {};
    }

    // A presenter of the entry in the shared usage mode.
    std::unique_ptr<AskCardPresenter> present(const EntryPtr& entry)
    {
        // The presenter gets the entry as a bare pointer, so a caller holds its EntryPtr for as
        // long as it uses the presenter. The usage object is the shared one, not a copy, so a
        // later UsageModeState::shared().set() reaches a presenter that is already built.
        auto presenter = std::make_unique<AskCardPresenter>();
        presenter->setUsage(&UsageModeState::shared());
        presenter->setEntry(entry.get());
        return presenter;
    }
};

TEST_F(AskCardPresenterTest, TagAndRowsFollowPhaseAndFamily)
{
    // The rows pair a phase with a family because neither decides alone. An offTopic card has its
    // tag while working but not once done or when sign-in is needed; needsContext keeps it on
    // failure; a choice or grammar card keeps it at needLogin. An entry without a card has no tag
    // and no body in any phase listed here.
    struct Case {
        const char* name;
        std::optional<AskCard> card;
        AskPhase phase;
        bool tag;
        QString progress;
        AskCardPresenter::Body body;
    };
    using Body = AskCardPresenter::Body;
    const QString generating = text("state.generating");
    for (const Case& c : std::initializer_list<Case>{
             {"routing without a card", std::nullopt, AskPhase::routing(), false, text("ask.routing"), Body::None},
             {"working without a card", std::nullopt, AskPhase::working(), false, generating, Body::None},
             {"working answer", AskCard::answer(), AskPhase::working(), true, generating, Body::None},
             {"working offTopic", AskCard::offTopic(), AskPhase::working(), true, generating, Body::None},
             {"failed needsContext",
              AskCard::needsContext(),
              AskPhase::failed(QStringLiteral("down")),
              true,
              {},
              Body::None},
             {"failed without a card", std::nullopt, AskPhase::failed(QStringLiteral("down")), false, {}, Body::None},
             {"needLogin grammar", AskCard::grammar(), AskPhase::needLogin(), true, {}, Body::None},
             {"needLogin choice", AskCard::choice(false), AskPhase::needLogin(), true, {}, Body::None},
             {"needLogin offTopic", AskCard::offTopic(), AskPhase::needLogin(), false, {}, Body::None},
             {"needLogin needsContext", AskCard::needsContext(), AskPhase::needLogin(), false, {}, Body::None},
             {"needLogin without a card", std::nullopt, AskPhase::needLogin(), false, {}, Body::None},
             {"done offTopic", AskCard::offTopic(), AskPhase::done(), false, {}, Body::Message},
             {"done needsContext", AskCard::needsContext(), AskPhase::done(), false, {}, Body::Message},
             {"done choice", AskCard::choice(true), AskPhase::done(), true, {}, Body::Choice},
             {"done translation", AskCard::translation(), AskPhase::done(), true, {}, Body::Translation},
             {"done without a card", std::nullopt, AskPhase::done(), false, {}, Body::None},
         }) {
        // The row's name goes into the failure output. The checks below are EXPECTs, so one wrong
        // field does not hide the others, nor the rows that follow.
        SCOPED_TRACE(c.name);
        EntryPtr entry = test::makeEntry(QStringLiteral("bank"), c.card);
        // The phase is set before the presenter exists, so this test covers what the presenter
        // reads when it is given an entry, not how it follows later changes.
        entry->request()->setPhase(c.phase);
        auto p = present(entry);
        EXPECT_EQ(p->showsTag(), c.tag);
        // The guard protects the dereference below: a row that expects a tag must therefore have a
        // card, as the caption is taken from it.
        if (c.tag) {
            EXPECT_EQ(p->tagText(), AskCaptions::cardCaption(*c.card));
        }
        EXPECT_EQ(p->progressText(), c.progress);
        EXPECT_EQ(p->body(), c.body);
        // The comparison runs for every row, not just the failed ones: the presenter has to pass
        // on the phase's own message, here "down", and may not add a failure text of its own in
        // the other phases.
        EXPECT_EQ(p->failureText(), c.phase.message());
        // Only done cards with a body have the actions row.
        EXPECT_EQ(p->actionsRow()->showsActions(), c.body == Body::Translation);
    }
}

TEST_F(AskCardPresenterTest, WorkingMeaningOnlyForGrammar)
{
    // A meaning is shown for one family only. The third row sets one on a translation entry, which
    // the entry accepts through grammarCard(), and expects nothing: the presenter has to go by the
    // card's family and not by whether a meaning is stored.
    struct Case {
        const char* name;
        AskCard card;
        std::optional<QString> meaning;
        bool shown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"grammar with a meaning", AskCard::grammar(), QStringLiteral("意味"), true},
             {"grammar without one", AskCard::grammar(), std::nullopt, false},
             {"translation with a meaning", AskCard::translation(), QStringLiteral("意味"), false},
         }) {
        SCOPED_TRACE(c.name);
        EntryPtr entry = test::makeEntry(QStringLiteral("i has"), c.card);
        // The optional goes in as it is, so the second row sets "no meaning" explicitly. No phase
        // is set in this test; the entry keeps the one makeEntry gave it.
        entry->grammarCard()->setMeaning(c.meaning);
        auto p = present(entry);
        EXPECT_EQ(p->workingMeaning().isEmpty(), !c.shown);
        // Only a row with a meaning may expect it shown, since the caption below dereferences the
        // optional.
        if (c.shown) {
            EXPECT_EQ(p->workingMeaning(), text("ask.meaning", {{QStringLiteral("text"), *c.meaning}}));
        }
    }
}

TEST_F(AskCardPresenterTest, AnswerFoldsItsWays)
{
    // A closed answer shows at most two ways, the best one and one more. With moreWays 2 there are
    // three in all: closed, 2 are shown and the link counts the remaining 3 - 2 = 1; open, 3 are
    // shown and the link is gone. Before the second reply, or when it failed, the best way stands
    // alone with a note in place of a link.
    struct Case {
        const char* name;
        int moreWays; // besides the best way; -1: the second reply has not come
        bool open;
        bool moreFailed;
        int shown;
        QString note;
        QString link;
    };
    const QString oneMore = text("ask.moreWays", {{QStringLiteral("count"), QStringLiteral("1")}});
    for (const Case& c : std::initializer_list<Case>{
             {"two ways", 1, false, false, 2, {}, {}},
             {"three ways, closed", 2, false, false, 2, {}, oneMore},
             {"three ways, open", 2, true, false, 3, {}, {}},
             {"before the second reply", -1, false, false, 1, text("state.generating"), {}},
             {"the second reply failed", -1, false, true, 1, text("express.more.failed"), {}},
         }) {
        SCOPED_TRACE(c.name);
        // A row with -1 becomes answerEntry(0, false): no further ways and no second reply. A row
        // with 2 becomes answerEntry(2, true), which makes three ways with the best one.
        EntryPtr entry = test::answerEntry(std::max(c.moreWays, 0), c.moreWays >= 0);
        entry->answerCard()->setWaysOpen(c.open);
        entry->answerCard()->setMoreFailed(c.moreFailed);
        auto p = present(entry);
        // An ASSERT, because the loop below indexes up to c.shown and would read past the end of a
        // shorter list.
        ASSERT_EQ(p->answerBody()->ways().size(), c.shown);
        EXPECT_EQ(p->answerBody()->waysNote(), c.note);
        EXPECT_EQ(p->answerBody()->moreWaysText(), c.link);
        // The dashed rule stands above every way but the first.
        for (int i = 0; i < c.shown; ++i)
            EXPECT_EQ(p->answerBody()->ways().at(i).toMap().value(QStringLiteral("separated")).toBool(), i > 0) << i;
    }

    // The link opens them all.
    EntryPtr entry = test::answerEntry(2);
    auto p = present(entry);
    // Opening is recorded on the entry's answer card rather than in the presenter. The same
    // presenter then lists three ways without being given the entry again, so its lists have to be
    // recomputed when that flag changes.
    p->showAllWays();
    EXPECT_TRUE(entry->answerCard()->waysOpen());
    EXPECT_EQ(p->answerBody()->ways().size(), 3);
    EXPECT_TRUE(p->answerBody()->moreWaysText().isEmpty());
}

TEST_F(AskCardPresenterTest, SaveChipsFollowTheTextLengthAndTheSaves)
{
    // The two chips have separate limits, tested on both sides: the library takes up to 600 UTF-16
    // units and quick save up to 1000. So 601 units turn off the first chip alone and 1001 turn
    // off both. A save in progress blocks both chips, while a finished save blocks only its own
    // chip.
    struct Case {
        const char* name;
        int length;
        bool saved;
        bool quickSaved;
        bool saving;
        bool saveEnabled;
        const char* saveTip;
        bool quickEnabled;
        const char* quickTip;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"600 units", 600, false, false, false, true, "bubble.save.tip", true, "bubble.quickSave.tip"},
             {"601 units", 601, false, false, false, false, "bubble.save.tooLong", true, "bubble.quickSave.tip"},
             {"1000 units", 1000, false, false, false, false, "bubble.save.tooLong", true, "bubble.quickSave.tip"},
             {"1001 units", 1001, false, false, false, false, "bubble.save.tooLong", false, "bubble.quickSave.tooLong"},
             {"saving", 20, false, false, true, false, "bubble.save.tip", false, "bubble.quickSave.tip"},
             {"saved", 20, true, false, false, false, "bubble.save.tip", true, "bubble.quickSave.tip"},
             {"quick-saved", 20, false, true, false, true, "bubble.save.tip", false, "bubble.quickSave.tip"},
         }) {
        SCOPED_TRACE(c.name);
        // White space collapses before counting: the padding does not count.
        EntryPtr entry = test::translationEntry(QStringLiteral("  ") + QString(c.length, u'a') + QStringLiteral(" \n"));
        // All three flags are set in every row, so a row states the full save state and does not
        // lean on what a new entry starts with.
        entry->saves()->setSavedToLibrary(c.saved);
        entry->saves()->setQuickSaved(c.quickSaved);
        entry->saves()->setSaving(c.saving);
        auto p = present(entry);
        // The chips stay visible even where both are disabled, as with 1001 units or during a
        // save. The tip then has to explain a text that is too long; a chip that is off because of
        // a save keeps its usual tip.
        ASSERT_TRUE(p->actionsRow()->showsSaveChips());
        EXPECT_EQ(p->actionsRow()->saveChip().enabled, c.saveEnabled);
        EXPECT_EQ(p->actionsRow()->saveChip().tip, text(c.saveTip));
        EXPECT_EQ(p->actionsRow()->saveChip().title, c.saved ? text("ask.saved") : text("action.saveToLibrary"));
        // The kind follows the saved flag and not the enabled one: at 601 units the chip is off
        // but still of kind "save", and it turns "done" only when the text is in the library.
        EXPECT_EQ(p->actionsRow()->saveChip().kind, c.saved ? QStringLiteral("done") : QStringLiteral("save"));
        EXPECT_EQ(p->actionsRow()->quickSaveChip().enabled, c.quickEnabled);
        EXPECT_EQ(p->actionsRow()->quickSaveChip().tip, text(c.quickTip));
        EXPECT_EQ(p->actionsRow()->quickSaveChip().kind,
                  c.quickSaved ? QStringLiteral("done") : QStringLiteral("save"));
    }
}

TEST_F(AskCardPresenterTest, LearningOffersWhatWorkModeHides)
{
    // A row states what learning mode offers; the loop derives work mode from it by turning the
    // chips and save-all off. The entry is given as a function because it is made twice, once per
    // mode, and because making it can also install an environment hook.
    struct Case {
        const char* name;
        std::function<EntryPtr()> make;
        bool saveChips;
        AskCardActionsRow::SaveAll saveAll;
    };
    using SaveAll = AskCardActionsRow::SaveAll;
    const auto savedAnswer = [] {
        EntryPtr e = test::answerEntry();
        e->answerCard()->setSavedAll(true);
        return e;
    };
    // Installs the native language as a side effect of making the entry, so it has to run before
    // the presenter is built. The Japanese text then counts as native, and the save chips that the
    // plain translation has are left out.
    const auto nativeTranslation = [] {
        AskCardPresenter::environment().nativeLanguage = [] { return std::optional<QString>(QStringLiteral("ja")); };
        return test::translationEntry(QStringLiteral("会議は木曜日の午後に変更されました。"));
    };
    // The phase is done but no best phrasing was ever set, so there is nothing to save and no
    // save-all chip, unlike the how-to-say row above it in the table.
    const auto pendingHowToSay = [] {
        EntryPtr e = test::makeEntry(QStringLiteral("お疲れ様"), AskCard::howToSay(QStringLiteral("お疲れ様")));
        e->request()->setPhase(AskPhase::done());
        return e;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"translation", [] { return test::translationEntry(); }, true, SaveAll::None},
             {"translation of native text", nativeTranslation, false, SaveAll::None},
             {"answer", [] { return test::answerEntry(); }, false, SaveAll::Chip},
             {"answer, everything saved", savedAnswer, false, SaveAll::Badge},
             {"how-to-say", [] { return test::howToSayEntry(); }, false, SaveAll::Chip},
             {"how-to-say without a best phrasing", pendingHowToSay, false, SaveAll::None},
             {"grammar", [] { return test::grammarEntry(); }, false, SaveAll::None},
         }) {
        SCOPED_TRACE(c.name);
        for (const bool work : {false, true}) {
            SCOPED_TRACE(work ? "work" : "learning");
            // The mode is set before the entry is made and presented, so each pass starts in its
            // mode. The switch on a card that is already open is tested separately at the end.
            UsageModeState::shared().set(work ? QStringLiteral("work") : QStringLiteral("learning"));
            EntryPtr entry = c.make();
            auto p = present(entry);
            EXPECT_EQ(p->learning(), !work);
            EXPECT_EQ(p->actionsRow()->showsSaveChips(), c.saveChips && !work);
            EXPECT_EQ(p->actionsRow()->saveAll(), work ? SaveAll::None : c.saveAll);
            // The switches stay in both modes.
            EXPECT_FALSE(p->actionsRow()->switches().isEmpty());
        }
        // Clears the hook of the native-text row before the next row. Without this the answer and
        // grammar rows would run with Japanese as the native language.
        AskCardPresenter::environment() = {};
    }

    // Switching the mode redraws the open card.
    UsageModeState::shared().set(QStringLiteral("learning"));
    // The loop ends in work mode, hence the return to learning first: the card has to be opened
    // with its chips for the later switch to be a real change.
    EntryPtr entry = test::translationEntry();
    auto p = present(entry);
    int announced = 0;
    // Connected after the presenter is set up, so signals from building it do not count. One
    // change of mode has to give exactly one viewChanged; a second would mean the card is redrawn
    // twice.
    QObject::connect(p.get(), &AskCardPresenter::viewChanged, [&] { ++announced; });
    UsageModeState::shared().set(QStringLiteral("work"));
    EXPECT_FALSE(p->actionsRow()->showsSaveChips());
    EXPECT_EQ(announced, 1);
}

TEST_F(AskCardPresenterTest, ClipNoteShowsExactlyWhenClipped)
{
    struct Case {
        const char* name;
        int length;
        std::optional<int> clipped;
    };
    // The runner sets the clipped length only when it cut the text; the note follows it, not the text's length.
    for (const Case& c : std::initializer_list<Case>{
             {"5000 units, not clipped", 5000, std::nullopt},
             {"5001 units, not clipped (a surrogate pair at the cut)", 5001, std::nullopt},
             {"5001 units, clipped", 5001, 5000},
             {"short text, clipped to 4999", 20, 4999},
         }) {
        SCOPED_TRACE(c.name);
        EntryPtr entry = test::translationEntry(QString(c.length, u'a'));
        entry->translationCard()->setClippedLength(c.clipped);
        auto p = present(entry);
        // The number in the note is the stored length: 5001 units clipped at 5000 say 5000, and a
        // text of 20 units with a stored 4999 says 4999. Without a stored length there is no note,
        // even at 5001 units.
        if (c.clipped) {
            EXPECT_EQ(p->translationBody()->clipNote(),
                      text("bubble.truncated", {{QStringLiteral("count"), QString::number(*c.clipped)}}));
        } else {
            EXPECT_TRUE(p->translationBody()->clipNote().isEmpty());
        }
    }
}

TEST_F(AskCardPresenterTest, TranslationSpeaksTheEnglishSide)
{
    // The padding, the run of three spaces and the line break check that speech gets the
    // simplified text: runs of white space become one space and the ends are trimmed, which gives
    // "The meeting moved."
    EntryPtr entry = test::translationEntry(QStringLiteral("  The   meeting\nmoved. "));
    auto p = present(entry);
    EXPECT_EQ(p->translationBody()->translationSpeech(), QStringLiteral("The meeting moved."));
    // With the direction turned round, the translation is the English side, so it is what gets
    // spoken. The presenter is not given the entry again, so it has to read the flag from the
    // entry as it now stands.
    entry->translationCard()->setToEnglish(true);
    EXPECT_EQ(p->translationBody()->translationSpeech(), entry->translationCard()->translationText());
}

TEST_F(AskCardPresenterTest, ChoicesAndSwitches)
{
    // The options are compared as an ordered list, so their order on the card is part of the
    // expectation. A long text is not offered "ask"; a short one has it last.
    struct Case {
        const char* name;
        AskCard card;
        QStringList choices;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"long", AskCard::choice(true), {QStringLiteral("translate"), QStringLiteral("grammar")}},
             {"short",
              AskCard::choice(false),
              {QStringLiteral("translate"), QStringLiteral("grammar"), QStringLiteral("ask")}},
         }) {
        SCOPED_TRACE(c.name);
        EntryPtr entry = test::makeEntry(QStringLiteral("bank"), c.card);
        entry->request()->setPhase(AskPhase::done());
        auto p = present(entry);
        QStringList options;
        for (const QVariant& choice : p->choices())
            options.append(choice.toMap().value(QStringLiteral("option")).toString());
        EXPECT_EQ(options, c.choices);
        // A choice card is done as a phase but has no result yet, so neither the actions row nor
        // the follow-up toggle may appear beside the options.
        EXPECT_FALSE(p->actionsRow()->showsActions());
        EXPECT_FALSE(p->actionsRow()->showsFollowupToggle());
    }

    // An answer with an English result offers to explain it; a translation into the native language has none.
    const auto offersExplain = [this](const EntryPtr& entry) {
        // A new presenter for each question, so the result depends on the entry alone and not on
        // what an earlier presenter had read.
        auto p = present(entry);
        for (const QVariant& option : p->actionsRow()->switches()) {
            if (option.toMap().value(QStringLiteral("option")).toString() == u"explain")
                return true;
        }
        return false;
    };
    EntryPtr answer = test::answerEntry();
    // The precondition of the next check: if the test answer had no English result, a missing
    // explain switch would say nothing about the presenter.
    ASSERT_TRUE(answer->texts().englishResult());
    EXPECT_TRUE(offersExplain(answer));
    EntryPtr pending = test::makeEntry(QStringLiteral("bank"), AskCard::answer());
    pending->request()->setPhase(AskPhase::done());
    // The opposite precondition. An absent result and an empty one both count as "none" here, so
    // the test does not depend on which of the two the entry reports.
    EXPECT_FALSE(pending->texts().englishResult() && !pending->texts().englishResult()->isEmpty());
    EXPECT_FALSE(offersExplain(pending));
}

TEST_F(AskCardPresenterTest, FollowupToggleAndPanel)
{
    EntryPtr entry = test::answerEntry();
    auto p = present(entry);
    EXPECT_FALSE(p->actionsRow()->showsFollowupToggle());
    // The follow-up context arrives while the presenter is already attached, so the toggle has to
    // appear without setEntry being called again. The panel stays closed, since offering and
    // opening are separate states.
    test::offerFollowups(*entry);
    EXPECT_TRUE(p->actionsRow()->showsFollowupToggle());
    EXPECT_FALSE(p->actionsRow()->showsFollowupPanel());
    // Closed: the toggle leaves the opening to the actions.
    EXPECT_TRUE(p->toggleFollowup());
    // Stands in for the action. toggleFollowup() returned true, meaning the caller has to do the
    // opening, and this line plays that caller before the panel is checked.
    entry->open()->setFollowupOpen(true);
    EXPECT_TRUE(p->actionsRow()->showsFollowupPanel());
    // Open: the toggle closes it itself.
    EXPECT_FALSE(p->toggleFollowup());
    // The return value false goes with a change already made: the presenter has cleared the flag
    // on the entry, so a caller must not run the open action as well.
    EXPECT_FALSE(entry->open()->followupOpen());

    // A done offTopic card never offers it, even with a follow-up context.
    EntryPtr offTopic = test::makeEntry(QStringLiteral("weather?"), AskCard::offTopic());
    offTopic->request()->setPhase(AskPhase::done());
    test::offerFollowups(*offTopic);
    EXPECT_FALSE(present(offTopic)->actionsRow()->showsFollowupToggle());
}

TEST_F(AskCardPresenterTest, GrammarChipsByOriginTargetAndResult)
{
    const platform::RunningApplication editor{QStringLiteral("Gedit"), QStringLiteral("gedit"), 42, 7};
    // Origin comes first: a typed entry has neither chip, even with a target. From the grammar
    // key, copy-back is shown in every row, while replace also needs something to correct. Replace
    // is enabled only if there is a target and it still runs; otherwise it stays visible but off.
    struct Case {
        const char* name;
        AskOrigin origin;
        bool clean;
        std::optional<platform::RunningApplication> target;
        bool terminated;
        bool copyBack;
        bool replace;
        bool replaceEnabled;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"typed", AskOrigin::typed, false, editor, false, false, false, false},
             {"grammar key", AskOrigin::grammarKey, false, editor, false, true, true, true},
             {"grammar key, clean", AskOrigin::grammarKey, true, editor, false, true, false, false},
             {"grammar key, no target", AskOrigin::grammarKey, false, std::nullopt, false, true, true, false},
             {"grammar key, target quit", AskOrigin::grammarKey, false, editor, true, true, true, false},
         }) {
        SCOPED_TRACE(c.name);
        // Replaces the question to the platform, so a row can decide whether the target has quit
        // without any real process. The hook ignores which application it is asked about, and it
        // is installed anew for each row.
        AskCardPresenter::environment().isTerminated = [&c](const platform::RunningApplication&) {
            return c.terminated;
        };
        AskEntry::Init init;
        init.text = test::grammarDraft;
        init.origin = c.origin;
        init.target = c.target;
        init.card = AskCard::grammar();
        EntryPtr entry = AskEntry::create(init);
        // The clean row has the same origin and target as the row before it in the table; only the
        // result differs. The missing replace chip can therefore come from nothing but the result.
        if (c.clean) {
            entry->grammarCard()->grammar()->showResult(test::cleanResult(test::grammarDraft), test::grammarDraft,
                                                        WriteMode::fix, QStringLiteral("k"), {}, false);
        } else {
            entry->grammarCard()->grammar()->showResult(test::appleResult(), test::grammarDraft, WriteMode::fix,
                                                        QStringLiteral("k"), {}, false);
        }
        entry->request()->setPhase(AskPhase::done());
        auto p = present(entry);
        EXPECT_EQ(p->grammarBody()->showsCopyBack(), c.copyBack);
        EXPECT_EQ(p->grammarBody()->showsReplace(), c.replace);
        EXPECT_EQ(p->grammarBody()->replaceEnabled(), c.replaceEnabled);
    }
}

TEST_F(AskCardPresenterTest, GrammarCopyKeepsEdgesAndLineEnds)
{
    // The corrected text has plain "\n" line ends and no outer white space; the copy has to
    // restore both. For CRLF, "One.\nTwo." becomes "One.\r\nTwo." and then gets its trailing edge
    // "\r\n". That edge is already in its final form and must not be converted again.
    struct Case {
        const char* name;
        WhitespaceEdges edges;
        bool crlf;
        QString corrected;
        QString copied;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"plain", {}, false, QStringLiteral("I have an apple."), QStringLiteral("I have an apple.")},
             {"edges",
              {QStringLiteral("  "), QStringLiteral("\n")},
              false,
              QStringLiteral("I have."),
              QStringLiteral("  I have.\n")},
             {"CRLF",
              {QString(), QStringLiteral("\r\n")},
              true,
              QStringLiteral("One.\nTwo."),
              QStringLiteral("One.\r\nTwo.\r\n")},
         }) {
        SCOPED_TRACE(c.name);
        EntryPtr entry = test::makeEntry(QStringLiteral("x"), AskCard::grammar());
        // Built before there is a result, so one presenter covers both states: an empty copy text
        // now, and the restored text once the result is set below.
        auto p = present(entry);
        EXPECT_TRUE(p->grammarBody()->grammarCopyText().isEmpty()); // no result yet
        // The same text serves as draft and as correction, so the only differences left between
        // corrected and copied are the edges and the line ends.
        entry->grammarCard()->grammar()->showResult(test::cleanResult(c.corrected), c.corrected, WriteMode::fix,
                                                    QStringLiteral("k"), c.edges, c.crlf);
        entry->request()->setPhase(AskPhase::done());
        EXPECT_EQ(p->grammarBody()->grammarCopyText(), c.copied);
    }
}

TEST_F(AskCardPresenterTest, SceneMenuAndModeChips)
{
    EntryPtr entry = test::makeEntry(QStringLiteral("これは日本語の文です。"), AskCard::grammar());
    entry->request()->setPhase(AskPhase::done());
    entry->grammarCard()->grammar()->setScene(WriteScene::chat);
    // Matches the language of the entry's text. Until a result comes, this match is what makes
    // grammarForeign() true, so the hook has to be in place before the presenter is used.
    AskCardPresenter::environment().nativeLanguage = [] { return std::optional<QString>(QStringLiteral("ja")); };
    auto p = present(entry);
    // Two lists, because two things can go wrong: the order of the menu, and the mark. Collecting
    // every marked scene proves that chat is on and that no second scene is.
    QStringList order;
    QStringList on;
    for (const QVariant& item : p->grammarBody()->scenes()) {
        const QVariantMap scene = item.toMap();
        order.append(scene.value(QStringLiteral("scene")).toString());
        if (scene.value(QStringLiteral("on")).toBool())
            on.append(scene.value(QStringLiteral("scene")).toString());
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("email"), QStringLiteral("chat"), QStringLiteral("social"),
                                  QStringLiteral("doc"), QStringLiteral("general")}));
    EXPECT_EQ(on, QStringList{QStringLiteral("chat")});
    EXPECT_EQ(p->grammarBody()->sceneLabel(),
              text("check.scene.label", {{QStringLiteral("scene"), text("scene.chat")}}));
    // Before a result the text itself decides: native text leaves out the fix chip.
    EXPECT_TRUE(p->grammarBody()->grammarForeign());
    // With a result, the result's language does.
    entry->grammarCard()->grammar()->showResult(test::appleResult(), test::grammarDraft, WriteMode::fix,
                                                QStringLiteral("k"), {}, false);
    // The entry's text is still Japanese and the native language has not changed; the result alone
    // flips the answer, so it has to take precedence over the text.
    EXPECT_FALSE(p->grammarBody()->grammarForeign());
}

TEST_F(AskCardPresenterTest, ExpressTermsStarTheFirstOfEqualTexts)
{
    EntryPtr entry = test::howToSayEntry();
    ExpressMore more = test::expressMore();
    // Two terms with the same English but different glosses. The card looks a term's id up by its
    // text, which is ambiguous here, and the first one has to win. The second has no gloss, so its
    // tip must be the hint without a leading separator.
    more.terms = {{QStringLiteral("hard work"), QStringLiteral("努力")}, {QStringLiteral("hard work"), QString()}};
    entry->express()->applyMore(more);
    auto p = present(entry);
    // Equal texts must not be merged into one term, and the checks below index both entries, hence
    // the ASSERT.
    ASSERT_EQ(entry->express()->terms().size(), 2);
    EXPECT_EQ(p->expressTermId(QStringLiteral("hard work")), entry->express()->terms().first().idText());
    EXPECT_TRUE(p->expressTermId(QStringLiteral("nothing")).isEmpty());
    // The tips: the gloss with the hint, or the hint alone.
    EXPECT_EQ(p->expressTerms().at(0).toMap().value(QStringLiteral("tip")).toString(),
              QStringLiteral("努力 · ") + text("ask.term.tip"));
    EXPECT_EQ(p->expressTerms().at(1).toMap().value(QStringLiteral("tip")).toString(), text("ask.term.tip"));
    EXPECT_EQ(p->expressStage(), AskCardPresenter::ExpressStage::Lines);
    // Pending wins over failed.
    entry->express()->begin(test::expressBest(), entry->text());
    // After begin() the lines applied earlier no longer hold the stage at Lines, so marking the
    // second stage as failed is what the presenter reports.
    entry->express()->markFailed();
    EXPECT_EQ(p->expressStage(), AskCardPresenter::ExpressStage::Failed);
}

TEST(AskDetailLines, SplitsPointsAndPlainLines)
{
    // Lines are trimmed and blank ones dropped. A leading "-", "•" or "·" makes a point and is
    // removed, so "  •  spaced  " becomes the point "spaced". A lone "-" still counts as a point
    // with empty text, while a dash inside a word such as "well-known" leaves the line plain.
    struct Case {
        const char* name;
        QString text;
        QList<AskDetailLine> lines;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"points and a plain line",
              QStringLiteral("- word\n\n  •  spaced  \r\nplain"),
              {{true, QStringLiteral("word")}, {true, QStringLiteral("spaced")}, {false, QStringLiteral("plain")}}},
             {"a lone dash", QStringLiteral("-"), {{true, QString()}}},
             {"every line break",
              QStringLiteral("a\vb\fc\rd") + QChar(0x85) + QStringLiteral("e") + QChar(0x2028) + QStringLiteral("f") +
                  QChar(0x2029) + QStringLiteral("· g"),
              {{false, QStringLiteral("a")},
               {false, QStringLiteral("b")},
               {false, QStringLiteral("c")},
               {false, QStringLiteral("d")},
               {false, QStringLiteral("e")},
               {false, QStringLiteral("f")},
               {true, QStringLiteral("g")}}},
             {"only white space", QStringLiteral(" \t \n  "), {}},
             {"a dash inside a line", QStringLiteral("well-known"), {{false, QStringLiteral("well-known")}}},
         }) {
        SCOPED_TRACE(c.name);
        // Compares the whole list, so a line too many, a lost line or a wrong order fails as well
        // as a wrong text.
        EXPECT_EQ(askDetailLines(c.text), c.lines);
    }
}

TEST(ChangeAskPresenter, NotesRowFollowsKeepPendingAndSaves)
{
    // The row appears only in learning mode, for a kept change, with no question pending. Then the
    // number of saved turns decides: 0 of the one recorded turn offers Add. With 1 of 1 saved it
    // says Added if the user's add did it, and shows nothing if the keep had saved the turn.
    struct Case {
        const char* name;
        bool learning;
        bool kept;
        bool pending;
        int savedTurns;
        bool added;
        ChangeAskPresenter::Notes notes;
    };
    using Notes = ChangeAskPresenter::Notes;
    // Shared by all rows, yet a keep does not leak from one to the next: each row makes a new
    // entry with its own check, which is why the "not kept" row can follow a kept one.
    test::KeepNotes notes;
    for (const Case& c : std::initializer_list<Case>{
             {"kept, unsaved turns", true, true, false, 0, false, Notes::Add},
             {"not kept", true, false, false, 0, false, Notes::None},
             {"work mode", false, true, false, 0, false, Notes::None},
             {"pending", true, true, true, 0, false, Notes::None},
             {"all saved, added", true, true, false, 1, true, Notes::Added},
             {"all saved by the keep, no add", true, true, false, 1, false, Notes::None},
         }) {
        SCOPED_TRACE(c.name);
        EntryPtr entry = test::grammarEntry();
        ChangeAsk* ask = entry->changeAsk(1);
        ASSERT_TRUE(ask);
        GrammarAskReply reply;
        reply.answer = QStringLiteral("Because.");
        // Exactly one answered turn, the measure for savedTurns: 0 leaves it unsaved and 1 leaves
        // nothing to add.
        ask->record(QStringLiteral("Why?"), reply);
        ask->notes()->setSavedTurns(c.savedTurns);
        ask->notes()->setAdded(c.added);
        // Set after the answered turn, so the pending row does have an unsaved turn and loses the
        // Add offer only because a question is under way.
        if (c.pending)
            ask->setPending(QStringLiteral("And then?"));
        // Declared after the entry and so destroyed before it; the presenter holds pointers to the
        // thread and the check that the entry provides.
        ChangeAskPresenter presenter;
        presenter.setAsk(ask);
        presenter.setLearning(c.learning);
        WriteResultModel& check = *entry->grammarCard()->grammar()->check();
        presenter.setCheck(&check);
        // The change is kept after the presenter got the check, so the presenter has to see a keep
        // made later and not just the state at setCheck().
        if (c.kept)
            notes.keep(check, 1);
        EXPECT_EQ(presenter.notes(), c.notes);
    }
}

} // namespace
} // namespace vantrop
