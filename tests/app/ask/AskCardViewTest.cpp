// Renders the ask card of every family in every phase, the bodies' stages, change-question threads and the work
// mode into PNG contact sheets (build/snapshots/ask-card-*-light.png and -dark.png), and checks what the cards offer
// and which action each control calls, pressed as an assistive technology would.
#include "app/ask/AskCaptions.h"
#include "app/ask/AskCardActions.h"
#include "app/ask/AskCardPresenter.h"
#include "app/ui/Appearance.h"
#include "app/ui/UsageModeState.h"
#include "app/write/WhyList.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"
#include "tests/app/ask/AskCards.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vantrop {
namespace {

using test::EntryPtr;

// The host gives the card 356 of its 380 units and follows the card's height plus 24, which leaves
// a margin of 12 on each side. The root's property names are the keys that show() sets. entry is a
// required property, so the scene cannot be created without it, while the others have defaults
// that a test may override.
const QString cardView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Ask
Rectangle {
    id: root
    required property AskEntry entry
    property AskCardActionsObject actions: null
    property bool liveInput: true
    property bool inline: true
    width: 380
    height: card.implicitHeight + 24
    color: Ui.Palette.window
    AskCardView {
        id: card
        x: 12; y: 12; width: 356
        entry: root.entry
        actions: root.actions
        liveInput: root.liveInput
        inline: root.inline
    }
}
)");

// Controls are found by the name a user would hear, so the tests look the captions up here and
// hold in whichever language is active.
QString text(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

// Every closure of the record, noting its name and arguments.
struct Recorder {
    // Calls are kept as plain strings, the action's name followed by its arguments, in the order
    // they were made. A test compares the whole list, so an extra call or a repeated one fails
    // just as a missing one does.
    QStringList calls;

    // The closures hold a pointer to this recorder, so it must stay where it is and outlive
    // everything that can still call them. Where an argument is not noted, as with the entry or a
    // line's id, a test cannot tell a wrong one from a right one.
    AskCardActions actions()
    {
        AskCardActions a;
        // Every closure takes its own copy of this lambda. The copies share the recorder through
        // the captured pointer, so all of them write to the same list.
        auto note = [this](QString call) { calls.append(std::move(call)); };
        a.redo = [note](const EntryPtr&, AskSwitch s) { note("redo " + rawValue(s)); };
        a.pick = [note](const EntryPtr&, AskSwitch s) { note("pick " + rawValue(s)); };
        a.retry = [note](const EntryPtr&) { note("retry"); };
        a.login = [note](const EntryPtr&) { note("login"); };
        a.askAbout = [note](const EntryPtr&, int change) { note("askAbout " + QString::number(change)); };
        // Changes 0 and 1 are noted as "askSentence 0,1": the indices and their order are both
        // part of what a test compares.
        a.askSentence = [note](const EntryPtr&, const QList<int>& changes) {
            QStringList numbers;
            for (const int change : changes)
                numbers.append(QString::number(change));
            note("askSentence " + numbers.join(QLatin1Char(',')));
        };
        // Asking for a thread's actions is not an action of its own, so nothing is noted here.
        // Only the three closures inside note a call, with the index of the thread's change, as in
        // "send 1".
        a.changeAsk = [note](const EntryPtr&) {
            return ChangeAskActions{[note](ChangeAsk* ask) { note("send " + QString::number(ask->index())); },
                                    [note](ChangeAsk* ask) { note("addToNotes " + QString::number(ask->index())); },
                                    [note] { note("escape"); }};
        };
        // Notes how many changes were to be kept, not which ones: "keep 1" stands for one change
        // at any index.
        a.keep = [note](const EntryPtr&, const QList<int>& changes) {
            note("keep " + QString::number(changes.size()));
        };
        a.setMode = [note](const EntryPtr&, WriteMode mode) { note("mode " + rawValue(mode)); };
        a.setScene = [note](const EntryPtr&, WriteScene scene) { note("scene " + rawValue(scene)); };
        a.speak = [note](const QString& t) { note("speak " + t); };
        a.copy = [note](const QString& t) { note("copy " + t); };
        a.saveTranslation = [note](const EntryPtr&) { note("save"); };
        a.quickSave = [note](const EntryPtr&) { note("quickSave"); };
        a.starBest = [note](const EntryPtr&) { note("starBest"); };
        a.starLine = [note](const EntryPtr&, const QUuid&) { note("starLine"); };
        a.starWay = [note](const EntryPtr&, const AskWay& way) { note("starWay " + way.english); };
        a.starTerm = [note](const EntryPtr&, const AskTerm& term) { note("starTerm " + term.english); };
        a.saveAll = [note](const EntryPtr&) { note("saveAll"); };
        a.copyBack = [note](const EntryPtr&) { note("copyBack"); };
        a.replace = [note](const EntryPtr&) { note("replace"); };
        a.openFollowup = [note](const EntryPtr&) { note("openFollowup"); };
        a.explain = [note](const EntryPtr&) { note("explain"); };
        a.explainWord = [note](const EntryPtr&, const QString& word) { note("explainWord " + word); };
        return a;
    }
};

// A card state: how to make the entry, and under which caption it is shown.
struct Shot {
    // The part before the first ": " names the card and groups the shots: renderSheet() requires
    // pictures within a group to differ. Two shots of one card therefore need visibly different
    // states, or captions with different first parts.
    QString caption;
    // A function and not a finished entry, since every shot is rendered twice, light and dark.
    // Each pass gets a new entry, made after the usage mode is set, so nothing that the first
    // rendering changed shows in the second.
    std::function<EntryPtr()> make;
    bool work = false; // the usage mode is work
};

// Changes the given entry and hands the same one back, so that a one-line lambda can make an entry
// and set its phase in a single expression.
EntryPtr withPhase(EntryPtr entry, const AskPhase& phase)
{
    entry->request()->setPhase(phase);
    return entry;
}

// An entry with its question and family but no reply, in the phase makeEntry gives it. The
// literals contain Japanese text and typographic quotes, hence fromUtf8.
EntryPtr bare(const char* text, const AskCard& card)
{
    EntryPtr entry = test::makeEntry(QString::fromUtf8(text), card);
    return entry;
}

// One card of each family, and the phases every card goes through.
std::vector<Shot> phaseShots()
{
    // done fills in a finished result. blank stops before the reply and serves three shots: as it
    // is for working, and with another phase for failed and needLogin. Those two therefore show a
    // card that has no result to fall back on.
    struct Family {
        const char* name;
        std::function<EntryPtr()> done;
        std::function<EntryPtr()> blank;
    };
    // The two choice cards have names of their own, "choice, long" and "choice, short", so they
    // count as different cards and are not compared with each other. Each family adds four shots,
    // which makes 8 * 4 + 1 = 33 with the routing shot.
    const std::vector<Family> families = {
        {"translation",
         [] {
             EntryPtr e = test::translationEntry();
             test::offerFollowups(*e);
             return e;
         },
         [] { return bare("The meeting has been moved to Thursday afternoon.", AskCard::translation()); }},
        {"howToSay",
         [] {
             EntryPtr e = test::howToSayEntry();
             e->express()->applyMore(test::expressMore());
             test::offerFollowups(*e);
             return e;
         },
         [] { return bare("「お疲れ様」は英語で何と言う？", AskCard::howToSay(QStringLiteral("お疲れ様"))); }},
        {"answer",
         [] {
             EntryPtr e = test::answerEntry();
             test::offerFollowups(*e);
             return e;
         },
         [] { return bare("What is the difference between affect and effect?", AskCard::answer()); }},
        {"grammar",
         [] {
             EntryPtr e = test::grammarEntry();
             test::offerFollowups(*e);
             return e;
         },
         [] {
             // The meaning arrives before the corrections do, so setting it here puts the meaning
             // line into the picture of a grammar card that is still working.
             EntryPtr e = bare("i has a apple and i eats it the every day", AskCard::grammar());
             e->grammarCard()->setMeaning(QStringLiteral("我每天都吃一个苹果。"));
             return e;
         }},
        {"choice, long",
         [] { return withPhase(bare("A long pasted paragraph…", AskCard::choice(true)), AskPhase::done()); },
         [] { return bare("A long pasted paragraph…", AskCard::choice(true)); }},
        {"choice, short", [] { return withPhase(bare("bank", AskCard::choice(false)), AskPhase::done()); },
         [] { return bare("bank", AskCard::choice(false)); }},
        {"offTopic", [] { return withPhase(bare("What's the weather?", AskCard::offTopic()), AskPhase::done()); },
         [] { return bare("What's the weather?", AskCard::offTopic()); }},
        {"needsContext", [] { return withPhase(bare("it", AskCard::needsContext()), AskPhase::done()); },
         [] { return bare("it", AskCard::needsContext()); }},
    };
    // Routing stands outside the families because no card has been chosen yet: there is nothing to
    // finish and no family to name.
    std::vector<Shot> shots = {{QStringLiteral("routing (no card)"),
                                [] { return test::makeEntry(QStringLiteral("how to say 加油"), std::nullopt); }}};
    for (const Family& family : families) {
        const QString name = QString::fromUtf8(family.name);
        // Copied out of the loop variable because the lambdas below outlive it: the shots are
        // returned and called after the families vector is gone.
        const auto blank = family.blank;
        shots.push_back({name + QStringLiteral(": working"), blank});
        shots.push_back({name + QStringLiteral(": done"), family.done});
        shots.push_back({name + QStringLiteral(": failed"), [blank] {
                             return withPhase(blank(), AskPhase::failed(QStringLiteral(
                                                           "The server is busy right now. Try again in a minute.")));
                         }});
        shots.push_back(
            {name + QStringLiteral(": needLogin"), [blank] { return withPhase(blank(), AskPhase::needLogin()); }});
    }
    return shots;
}

// The second argument sets the limit of questions in a thread. The default leaves room for more;
// the limit shot passes 1, so its single recorded turn already uses the thread up.
GrammarAskReply reply(const char* answer, qint64 roundsMax = 50)
{
    GrammarAskReply r;
    r.answer = QString::fromUtf8(answer);
    r.roundsMax = roundsMax;
    return r;
}

// The keep and the thread both use change 1, since the notes row depends on whether the change
// asked about is the one that was kept. prepare runs last, on a thread that already exists, and
// puts it into the state to be shown.
EntryPtr grammarWithThread(test::KeepNotes& notes, const std::function<void(ChangeAsk&)>& prepare, bool kept)
{
    EntryPtr entry = test::grammarEntry();
    // The thread is shown within the change list, so the list has to be open, or the shots with
    // different threads would look the same.
    entry->grammarCard()->grammar()->check()->whyPanel()->setWhyOpen(true);
    if (kept)
        notes.keep(*entry->grammarCard()->grammar()->check(), 1);
    ChangeAsk* ask = entry->changeAsk(1);
    prepare(*ask);
    return entry;
}

// Several shots hold a reference to notes and use it only when they are made. The caller's object
// has to live until the sheet is rendered, not just until this function returns.
std::vector<Shot> detailShots(test::KeepNotes& notes)
{
    return {
        {QStringLiteral("howToSay: second stage pending"), [] { return test::howToSayEntry(); }},
        {QStringLiteral("howToSay: second stage failed"),
         [] {
             // Only the second stage fails: the best phrasing is already there and stays on the
             // card, unlike a failed phase, which replaces the whole result.
             EntryPtr e = test::howToSayEntry();
             e->express()->markFailed();
             return e;
         }},
        {QStringLiteral("howToSay: ways, terms, tip; saved"),
         [] {
             EntryPtr e = test::howToSayEntry();
             e->express()->applyMore(test::expressMore());
             e->express()->setBestSaved(true);
             // A how-to-say card takes its save-all state from answerCard() as well, so this is
             // what turns its chip into the badge. The star of the best phrasing is a separate
             // flag on express().
             e->answerCard()->setSavedAll(true);
             return e;
         }},
        {QStringLiteral("answer: second reply pending"), [] { return test::answerEntry(2, false); }},
        {QStringLiteral("answer: 3 ways closed"), [] { return test::answerEntry(2); }},
        {QStringLiteral("answer: 3 ways open, starred"),
         [] {
             EntryPtr e = test::answerEntry(2);
             e->answerCard()->setWaysOpen(true);
             // Saved ways and terms are recorded by their English text and not by an index, so
             // these strings have to match the texts of the test answer letter for letter to be
             // drawn as starred.
             e->answerCard()->addSavedWay(QStringLiteral("The effect was immediate."));
             e->answerCard()->addSavedTerm(QStringLiteral("affect"));
             return e;
         }},
        {QStringLiteral("translation: clipped, saved"),
         [] {
             // The clipped length is set by hand; the text itself is short. The note depends on
             // the stored number alone, so no text of 5000 units is needed for the picture.
             EntryPtr e = test::translationEntry();
             e->translationCard()->setClippedLength(5000);
             e->saves()->setSavedToLibrary(true);
             return e;
         }},
        {QStringLiteral("translation: too long to save"), [] { return test::translationEntry(QString(601, u'a')); }},
        {QStringLiteral("grammar: from the grammar key, follow-up open"),
         [] {
             // The origin brings in the chips that a typed entry does not have, and the open
             // follow-up panel is put into the same picture. The context has to be offered as
             // well, since an open flag alone gives the panel nothing to ask about.
             EntryPtr e = test::grammarEntry(AskOrigin::grammarKey);
             test::offerFollowups(*e);
             e->open()->setFollowupOpen(true);
             return e;
         }},
        {QStringLiteral("grammar: a new change question"),
         [&notes] {
             return grammarWithThread(
                 notes, [](ChangeAsk&) {}, false);
         }},
        {QStringLiteral("grammar: turns, kept: add to notes"),
         [&notes] {
             return grammarWithThread(
                 notes,
                 [](ChangeAsk& a) {
                     // One answered turn that is not saved yet, on a kept change: together these
                     // are what makes the row offer to add the turn to the notes.
                     a.record(QStringLiteral("Why “have” and not “has”?"),
                              reply("With “I” the verb takes its base form: I have, she has."));
                 },
                 true);
         }},
        {QStringLiteral("grammar: a question pending"),
         [&notes] {
             return grammarWithThread(
                 notes, [](ChangeAsk& a) { a.setPending(QStringLiteral("Is “has” ever right?")); }, true);
         }},
        {QStringLiteral("grammar: a failed question"),
         [&notes] {
             return grammarWithThread(
                 notes, [](ChangeAsk& a) { a.setFailure(QStringLiteral("The question could not be answered.")); },
                 false);
         }},
        {QStringLiteral("grammar: the limit, added to notes"),
         [&notes] {
             return grammarWithThread(
                 notes,
                 [](ChangeAsk& a) {
                     // Limit 1 and one recorded turn put the thread at its limit. The saved count
                     // of 1 covers that turn, so with the added flag the row confirms the add and
                     // offers nothing more.
                     a.record(QStringLiteral("Why “have”?"), reply("“I” takes “have”.", 1));
                     a.notes()->setSavedTurns(1);
                     a.notes()->setAdded(true);
                 },
                 true);
         }},
        {QStringLiteral("work mode: translation"), [] { return test::translationEntry(); }, true},
        {QStringLiteral("work mode: answer"), [] { return test::answerEntry(2 + 1); }, true},
        {QStringLiteral("work mode: grammar"), [] { return test::grammarEntry(); }, true},
    };
}

// Drives real QML windows around an entry. A test makes an entry, show() puts it on screen, and
// the test then either looks at the picture and the item tree or presses a control and compares
// the recorder's calls or the entry's state.
class AskCardViewTest : public ::testing::Test {
protected:
    // Qt normally switches accessibility on when an assistive technology connects, which does not
    // happen in a test run. The tests find and press controls through their accessible names, so
    // it is switched on here.
    void SetUp() override { QAccessible::setActive(true); }
    void TearDown() override
    {
        // Theme, usage mode and their overrides are shared by the whole process. renderSheet()
        // changes both and can leave early through an ASSERT, so they are put back here and not
        // only at its end.
        Theme::shared().setOverride(std::nullopt);
        UsageModeState::shared().set(QStringLiteral("learning"));
    }

    // Makes a window for the entry and lets pending events run, so that bindings and layout have
    // settled before a caller measures or presses anything. The additional properties override the
    // host's defaults, as with liveInput or inline.
    std::unique_ptr<QQuickView> show(const EntryPtr& entry, QVariantMap more = {})
    {
        // Both objects reach the scene as plain pointers. actions belongs to the fixture; it calls
        // nothing until a test gives it the recorder's closures, so the picture tests leave it
        // empty.
        more.insert(QStringLiteral("entry"), QVariant::fromValue(entry.get()));
        more.insert(QStringLiteral("actions"), QVariant::fromValue(&actions));
        auto view = views.show(cardView, more);
        test::drainEvents();
        return view;
    }

    // The card fits its window, and every text shown lies inside the card, whole.
    static void expectNothingClipped(QQuickView& view, const QString& caption)
    {
        // The ASSERT below leaves only this helper, not the test that called it. Half a unit of
        // tolerance is allowed throughout, since layout and text sizes need not be whole numbers.
        QQuickItem* root = view.rootObject();
        ASSERT_TRUE(root);
        const QRectF bounds(0, 0, root->width(), root->height());
        EXPECT_LE(root->height(), view.height() + 0.5) << caption.toStdString();
        // Visits the item tree depth first. An item that is hidden or fully transparent ends its
        // branch, so texts of panels that are closed at the moment are not measured.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible() || item->opacity() == 0)
                return;
            // The class is tested by name because QQuickText is not part of Qt's public C++ API.
            // Editable text is a different class and is not covered here, and an empty text has
            // nothing that could be cut.
            if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) {
                // Mapped into the root's coordinates, so the position of every parent counts. A
                // text can lie well inside its own row and still reach past the edge of the card.
                const QRectF area = item->mapRectToItem(root, QRectF(0, 0, item->width(), item->height()));
                EXPECT_TRUE(bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(area))
                    << caption.toStdString() << ": \"" << item->property("text").toString().toStdString()
                    << "\" reaches out of the card";
                EXPECT_FALSE(item->property("truncated").toBool() &&
                             item->property("elide").toInt() == 0 /* Text.ElideNone */)
                    << caption.toStdString() << ": \"" << item->property("text").toString().toStdString()
                    << "\" is cut";
            }
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(root);
    }

    // Renders all shots once per appearance, checks each for clipped text, compares the pictures
    // of each card with one another, and only then writes the sheet. A duplicate is reported but
    // the sheet is still written, which lets one look at the two pictures.
    void renderSheet(const QString& name, const std::vector<Shot>& shots)
    {
        const QString folder = vantrop::test::snapshotFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            Theme::shared().setOverride(appearance);
            QList<test::Shot> pictures;
            for (const Shot& shot : shots) {
                // Set for every shot, also back to learning, because a work-mode shot would
                // otherwise leave its mode to the next. It comes before make(), so the card is
                // built in the mode it is shown in.
                UsageModeState::shared().set(shot.work ? QStringLiteral("work") : QStringLiteral("learning"));
                const EntryPtr entry = shot.make();
                // A still rendering without the live input box, so that focus and a blinking
                // cursor cannot make two pictures of the same state differ.
                auto view = show(entry, {{QStringLiteral("liveInput"), false}});
                ASSERT_TRUE(view) << shot.caption.toStdString();
                expectNothingClipped(*view, shot.caption);
                // Grabbed while the view exists: entry and view both go at the end of this pass,
                // and the picture is what remains of the shot.
                pictures.append({shot.caption, view->grabWindow()});
            }
            // Every state of a card is a picture of its own: no two shots of one card ("card: state") look the same.
            const auto card = [](const QString& caption) { return caption.section(QStringLiteral(": "), 0, 0); };
            // Each pair is visited once, with j starting after i. "grammar: working" and "grammar:
            // failed" both give "grammar" and are compared; "answer: done" is not compared with
            // either. Equal pictures mean that a state is not visible on the card, or that a shot
            // did not reach the state it names.
            for (qsizetype i = 0; i < pictures.size(); ++i)
                for (qsizetype j = i + 1; j < pictures.size(); ++j)
                    if (card(pictures[i].caption) == card(pictures[j].caption)) {
                        EXPECT_NE(pictures[i].picture, pictures[j].picture)
                            << pictures[i].caption.toStdString() << " and " << pictures[j].caption.toStdString();
                    }
            UsageModeState::shared().set(QStringLiteral("learning"));
            const bool dark = isDark(appearance);
            const QImage picture = test::sheet(pictures, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                               dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 4);
            // The sheet "phases" gives ask-card-phases-light.png and ask-card-phases-dark.png. The
            // name has to differ between tests, or a later sheet would overwrite an earlier one.
            const QString path = folder + QStringLiteral("/ask-card-") + name +
                                 (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
            ASSERT_TRUE(picture.save(path)) << path.toStdString();
        }
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // views go before the actions object they point to, and that goes before the recorder its
    // closures write to.
    Recorder recorder;
    AskCardActionsObject actions;
    test::QuickViews views;
};

TEST_F(AskCardViewTest, RendersEveryFamilyInEveryPhase)
{
    renderSheet(QStringLiteral("phases"), phaseShots());
}

TEST_F(AskCardViewTest, RendersBodiesThreadsAndModes)
{
    // Declared before the shots are built, since they keep a reference to it while the sheet is
    // rendered.
    test::KeepNotes notes;
    renderSheet(QStringLiteral("details"), detailShots(notes));
}

EntryPtr withFollowups(EntryPtr entry)
{
    test::offerFollowups(*entry);
    return entry;
}

// A finished grammar card with its controls in reach: the key as origin brings replace and
// copy-back, the target application enables replace, and the open change list shows the buttons of
// each change.
EntryPtr fromGrammarKey()
{
    AskEntry::Init init;
    init.text = test::grammarDraft;
    init.origin = AskOrigin::grammarKey;
    init.target = platform::RunningApplication{QStringLiteral("Gedit"), QStringLiteral("gedit"), 42, 7};
    init.card = AskCard::grammar();
    EntryPtr entry = AskEntry::create(init);
    entry->grammarCard()->grammar()->showResult(test::appleResult(), test::grammarDraft, WriteMode::fix,
                                                QStringLiteral("k"), {}, false);
    entry->grammarCard()->grammar()->check()->whyPanel()->setWhyOpen(true);
    entry->request()->setPhase(AskPhase::done());
    return entry;
}

TEST_F(AskCardViewTest, ControlsCallTheirActions)
{
    actions.setActions(recorder.actions());
    // control is the accessible name to press and call the exact line the recorder should hold
    // afterwards. Several rows start from the same entry on purpose: each presses another control
    // of it, so that two neighbouring buttons with swapped actions would be noticed.
    struct Case {
        const char* name;
        std::function<EntryPtr()> make;
        QString control;
        QString call;
    };
    const QString translated = QStringLiteral("会議は木曜日の午後に変更されました。");
    const QString corrected = QStringLiteral("I have an apple, and I eat it every day.");
    for (const Case& c : std::initializer_list<Case>{
             {"retry", [] { return withPhase(test::translationEntry(), AskPhase::failed(QStringLiteral("x"))); },
              text("common.retry"), QStringLiteral("retry")},
             {"sign in", [] { return withPhase(test::answerEntry(), AskPhase::needLogin()); }, text("common.login"),
              QStringLiteral("login")},
             {"choice", [] { return withPhase(bare("bank", AskCard::choice(false)), AskPhase::done()); },
              AskCaptions::choiceCaption(AskSwitch::ask), QStringLiteral("pick ask")},
             {"switch", [] { return test::translationEntry(); }, AskCaptions::switchCaption(AskSwitch::grammar),
              QStringLiteral("redo grammar")},
             {"speak the question", [] { return test::translationEntry(QStringLiteral(" Moved \n to Thursday.")); },
              text("action.speak"), QStringLiteral("speak Moved to Thursday.")},
             {"copy the translation", [] { return test::translationEntry(); }, text("common.copy"),
              QStringLiteral("copy ") + translated},
             {"save", [] { return test::translationEntry(); }, text("action.saveToLibrary"), QStringLiteral("save")},
             {"quick save", [] { return test::translationEntry(); }, text("action.quickSave"),
              QStringLiteral("quickSave")},
             {"star a way", [] { return test::answerEntry(); }, text("ask.star.tip"),
              QStringLiteral("starWay The news affected her mood.")},
             {"save all", [] { return test::answerEntry(); }, text("ask.saveAll"), QStringLiteral("saveAll")},
             {"explain the answer", [] { return test::answerEntry(); }, AskCaptions::switchCaption(AskSwitch::explain),
              QStringLiteral("explain")},
             {"open a key term", [] { return test::answerEntry(); }, QStringLiteral("affect"),
              QStringLiteral("explainWord affect")},
             {"open the follow-up", [] { return withFollowups(test::answerEntry()); }, text("ask.followup"),
              QStringLiteral("openFollowup")},
             {"star the best phrasing", [] { return test::howToSayEntry(); }, text("ask.star.tip"),
              QStringLiteral("starBest")},
             {"speak the best phrasing", [] { return test::howToSayEntry(); }, text("action.speak"),
              QStringLiteral("speak Thanks for all your hard work.")},
             {"grammar copy", fromGrammarKey, text("common.copy"), QStringLiteral("copy ") + corrected},
             {"replace", fromGrammarKey, text("check.replace"), QStringLiteral("replace")},
             {"ask about a change", fromGrammarKey, text("check.ask.aria"), QStringLiteral("askAbout 0")},
             {"keep a change", fromGrammarKey, text("check.keep.aria", {{QStringLiteral("n"), QStringLiteral("1")}}),
              QStringLiteral("keep 1")},
             {"writing mode", fromGrammarKey, text("write.mode.natural"), QStringLiteral("mode natural")},
         }) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all rows, so it is emptied first; otherwise the comparison at
        // the end would include the call of the row before.
        recorder.calls.clear();
        const EntryPtr entry = c.make();
        auto view = show(entry);
        ASSERT_TRUE(view);
        // Collected only for the failure message: if the control is not found, the names of all
        // tab stops show whether it is missing or merely called something else.
        QStringList names;
        for (QQuickItem* stop : test::tabStops(view->rootObject()))
            names.append(test::accessibleName(stop));
        ASSERT_TRUE(test::press(view->rootObject(), c.control))
            << c.control.toStdString() << names.join(u'|').toStdString();
        test::drainEvents();
        // The whole list is compared, so one press has to give exactly one call with the right
        // argument. For the spoken question, " Moved \n to Thursday." has to arrive as "Moved to
        // Thursday."
        EXPECT_EQ(recorder.calls, QStringList{c.call});
    }
}

// Two sentences with their groups, from the grammar key: each sentence offers its own question.
EntryPtr twoSentencesFromGrammarKey()
{
    const QString draft = QStringLiteral("I has a apple. He are happy.");
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = QStringLiteral("I have an apple. He is happy.");
    result.sentenceCount = 2;
    // The order of this list gives the changes their indices: "has" is 0, "a" is 1 and "are" is 2.
    // Those are the numbers the ask actions report.
    result.changes = {test::askChange("has", "have", ""), test::askChange("a", "an", ""),
                      test::askChange("are", "is", "")};
    // Group numbers start at 1, while change indices start at 0. The first two changes belong to
    // sentence 1 and the third to sentence 2, so asking about the first sentence has to report
    // "askSentence 0,1" and leave out change 2.
    result.changes[0].group = 1;
    result.changes[1].group = 1;
    result.changes[2].group = 2;
    result.groups = {WriteGroup{1,
                                1,
                                1,
                                {0, 14},
                                {0, 16},
                                QStringLiteral("I has a apple."),
                                QStringLiteral("I have an apple."),
                                4,
                                QString()},
                     WriteGroup{2,
                                2,
                                2,
                                {15, 27},
                                {17, 29},
                                QStringLiteral("He are happy."),
                                QStringLiteral("He is happy."),
                                3,
                                QString()}};
    AskEntry::Init init;
    init.text = draft;
    init.origin = AskOrigin::grammarKey;
    init.card = AskCard::grammar();
    EntryPtr entry = AskEntry::create(init);
    entry->grammarCard()->grammar()->showResult(result, draft, WriteMode::fix, QStringLiteral("k"), {}, false);
    entry->grammarCard()->grammar()->check()->whyPanel()->setWhyOpen(true);
    entry->request()->setPhase(AskPhase::done());
    return entry;
}

// In the sidebar (inline) and in a quick bubble alike, a change and a sentence can be asked about.
TEST_F(AskCardViewTest, ChangesAndSentencesAreAskedAboutInAndOutOfTheSidebar)
{
    actions.setActions(recorder.actions());
    // Each control appears twice with the same expected call, once inline and once not: the
    // surroundings may change how the card looks, but not whether a question can be asked. The
    // underscore in inline_ is there because inline is a C++ keyword.
    struct Case {
        const char* name;
        bool inline_;
        QString control;
        QString call;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a change, inline", true, text("check.ask.aria"), QStringLiteral("askAbout 0")},
             {"a change, in a bubble", false, text("check.ask.aria"), QStringLiteral("askAbout 0")},
             {"a sentence, inline", true, text("check.ask"), QStringLiteral("askSentence 0,1")},
             {"a sentence, in a bubble", false, text("check.ask"), QStringLiteral("askSentence 0,1")},
         }) {
        SCOPED_TRACE(c.name);
        recorder.calls.clear();
        const EntryPtr entry = twoSentencesFromGrammarKey();
        auto view = show(entry, {{QStringLiteral("inline"), c.inline_}});
        ASSERT_TRUE(view);
        ASSERT_TRUE(test::press(view->rootObject(), c.control)) << c.control.toStdString();
        test::drainEvents();
        EXPECT_EQ(recorder.calls, QStringList{c.call});
    }
}

TEST_F(AskCardViewTest, CardChangesTheEntryItself)
{
    // The recorder is attached although no call is expected. The last line of the test checks that
    // it stayed empty, which proves that these controls work on the entry directly.
    actions.setActions(recorder.actions());
    // The more-ways link shows every way.
    EntryPtr answer = test::answerEntry(2);
    auto view = show(answer);
    ASSERT_TRUE(
        test::press(view->rootObject(), text("ask.moreWays", {{QStringLiteral("count"), QStringLiteral("1")}})));
    EXPECT_TRUE(answer->answerCard()->waysOpen());
    // The toggle of an open follow-up box closes it without an action.
    test::offerFollowups(*answer);
    // Opened behind the view's back, as the action would do it. The events are then drained so
    // that the toggle knows the box is open; a press on a closed one would go to openFollowup
    // instead.
    answer->open()->setFollowupOpen(true);
    test::drainEvents();
    ASSERT_TRUE(test::press(view->rootObject(), text("ask.followup")));
    EXPECT_FALSE(answer->open()->followupOpen());
    // The marks button of a grammar card.
    EntryPtr grammar = fromGrammarKey();
    view = show(grammar);
    ASSERT_TRUE(test::press(view->rootObject(), text("check.hideMarks")));
    EXPECT_FALSE(grammar->grammarCard()->grammar()->showMarks());
    // The change list's header and a change's undo.
    const bool open = grammar->grammarCard()->grammar()->check()->whyPanel()->whyOpen();
    // The header's caption depends on the state of the list, so the test asks the list for its
    // current key and does not fix one caption here.
    auto* list = view->rootObject()->findChild<WhyList*>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(test::press(view->rootObject(), L::text(list->titleKey())));
    EXPECT_NE(grammar->grammarCard()->grammar()->check()->whyPanel()->whyOpen(), open);
    // The header press has just flipped the list. It is opened again because the undo button
    // belongs to a change in the list and is not there to press while the list is closed.
    grammar->grammarCard()->grammar()->check()->whyPanel()->setWhyOpen(true);
    test::drainEvents();
    ASSERT_TRUE(test::press(view->rootObject(), text("check.item.undoLabel")));
    // The undo shows in the result model itself, with no action involved: the card takes the
    // change back and the entry remembers which changes are undone.
    EXPECT_FALSE(grammar->grammarCard()->grammar()->check()->undoneChanges().isEmpty());
    EXPECT_TRUE(recorder.calls.isEmpty()) << recorder.calls.join(u", ").toStdString();
}

TEST_F(AskCardViewTest, SceneMenuSwitchesToAnotherScene)
{
    actions.setActions(recorder.actions());
    EntryPtr grammar = fromGrammarKey();
    auto view = show(grammar);
    ASSERT_TRUE(test::press(view->rootObject(), text("check.scene")));
    test::drainEvents();
    // The menu's items live in the window's popup layer. The current scene is on; choosing it changes nothing.
    ASSERT_TRUE(test::press(view->contentItem(), text("scene.general")));
    test::drainEvents();
    EXPECT_TRUE(recorder.calls.isEmpty());
    // Choosing a scene closes the menu even when it is the current one, so the menu has to be
    // opened again before the next choice.
    ASSERT_TRUE(test::press(view->rootObject(), text("check.scene")));
    test::drainEvents();
    ASSERT_TRUE(test::press(view->contentItem(), text("scene.email")));
    // The earlier choice of the current scene left no call, so the list holds this one alone.
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("scene email")});
}

// The change question's placeholder (the default question and the Tab hint) wraps and the box grows for it, in
// every language, in the live box and in a still rendering.
TEST_F(AskCardViewTest, TheChangeQuestionsPlaceholderIsWholeInEveryLanguage)
{
    for (const QString& tag : L::availableLanguages()) {
        // Set before the entry and the view are made, so that the placeholder and the card's texts
        // are all taken from the same language. The reset after the loop gives the choice of
        // language back.
        L::setLanguage(tag);
        for (const bool live : {true, false}) {
            SCOPED_TRACE((tag + (live ? u" live"_qs : u" still"_qs)).toStdString());
            test::KeepNotes notes;
            EntryPtr entry = fromGrammarKey();
            // The thread is put on a kept change of a card whose list is open, so its box is on
            // the card in both the live and the still rendering.
            notes.keep(*entry->grammarCard()->grammar()->check(), 1);
            ChangeAsk* ask = entry->changeAsk(1);
            ASSERT_TRUE(ask);
            auto view = show(entry, {{QStringLiteral("liveInput"), live}});
            // Looks for the item that shows this exact text, so a placeholder that was shortened
            // or replaced is already missed here. The local name hides the text() helper until the
            // end of the block.
            QQuickItem* text = test::shownText(view->rootObject(), ask->placeholder());
            ASSERT_TRUE(text) << ask->placeholder().toStdString();
            EXPECT_FALSE(test::isCut(text));
            // A text can be complete in itself and still stick out of its box, so its lower edge
            // is also checked against the parent's height. This fails if the box keeps a one-line
            // height while a longer language wraps.
            EXPECT_LE(text->y() + text->height(), text->parentItem()->height() + 0.5);
        }
    }
    L::setLanguage(std::nullopt);
}

TEST_F(AskCardViewTest, ChangeQuestionBoxSendsFillsAndEscapes)
{
    actions.setActions(recorder.actions());
    test::KeepNotes notes;
    EntryPtr entry = fromGrammarKey();
    notes.keep(*entry->grammarCard()->grammar()->check(), 1);
    ChangeAsk* ask = entry->changeAsk(1);
    ASSERT_TRUE(ask);
    auto view = show(entry);
    QQuickItem* root = view->rootObject();

    // An empty box of a new thread sends the default question.
    ASSERT_TRUE(test::press(root, text("ask.send")));
    // The call carries the index of the change the thread is about. The press on an empty box is
    // accepted because a new thread has a default question to send.
    EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("send 1")});

    // Tab in an empty box takes the default question; Escape leaves the box through the actions.
    ASSERT_TRUE(ask->textView());
    EXPECT_EQ(test::accessibleName(ask->textView()), text("check.ask.aria"));
    // Keys are sent to the window and reach the box only if it has the focus there, so the window
    // is activated and the box focused before the first key.
    view->requestActivate();
    ask->textView()->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    // In an empty box Tab fills in the suggestion and does not move the focus on, which is also
    // why the Escape that follows still goes to the box.
    EXPECT_EQ(ask->input(), ask->defaultQuestion());
    QTest::keyClick(view.get(), Qt::Key_Escape);
    // Only the last call is looked at, as the list still begins with the "send 1" from the press
    // above.
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("escape"));

    // An answered turn of a kept change offers its notes; a failure its retry.
    GrammarAskReply answer;
    answer.answer = QStringLiteral("Because.");
    ask->record(QStringLiteral("Why?"), answer);
    // The failure is added on top of an answered turn, so the thread shows both at once and each
    // button can be tried without preparing a second thread.
    ask->setFailure(QStringLiteral("It failed."));
    test::drainEvents();
    recorder.calls.clear();
    ASSERT_TRUE(test::press(root, text("ask.change.addToNotes")));
    ASSERT_TRUE(test::press(root, text("common.retry")));
    // The retry here has the same caption as the card's own, but it belongs to the thread and
    // sends its question again: "send 1" and not "retry".
    EXPECT_EQ(recorder.calls, (QStringList{QStringLiteral("addToNotes 1"), QStringLiteral("send 1")}));

    // At the limit the box and the send button are off.
    ask->setInput(QString());
    // One turn is recorded already, so a maximum of 1 puts the thread at its limit. The box was
    // emptied first, so the state does not depend on the text that Tab had filled in.
    ask->setRoundsMax(1);
    test::drainEvents();
    EXPECT_FALSE(ask->textView()->isEnabled());
    // Fetched without pressing it: the button has to stay on the card and be disabled, so a
    // missing button fails the ASSERT and is not mistaken for one that is off.
    QQuickItem* send = test::control(root, text("ask.send"));
    ASSERT_TRUE(send);
    EXPECT_FALSE(send->isEnabled());
}

TEST_F(AskCardViewTest, TabReachesEveryControlByName)
{
    actions.setActions(recorder.actions());
    test::KeepNotes notes;
    // The entries are chosen for having many controls: follow-ups, folded ways, terms, a change
    // list with a thread, and the failed card with its retry. A control that only the mouse can
    // reach, or one without a name, would show up here.
    struct Case {
        const char* name;
        std::function<EntryPtr()> make;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"translation", [] { return withFollowups(test::translationEntry()); }},
             {"answer", [] { return withFollowups(test::answerEntry(2)); }},
             {"how to say",
              [] {
                  EntryPtr e = test::howToSayEntry();
                  e->express()->applyMore(test::expressMore());
                  return e;
              }},
             {"grammar with a thread",
              [&notes] {
                  EntryPtr e = fromGrammarKey();
                  notes.keep(*e->grammarCard()->grammar()->check(), 1);
                  // Called for its effect: asking for the thread of change 1 creates it, and with
                  // it the question box whose controls have to be reachable by Tab as well.
                  e->changeAsk(1);
                  return e;
              }},
             {"failed", [] { return withPhase(test::translationEntry(), AskPhase::failed(QStringLiteral("x"))); }},
         }) {
        SCOPED_TRACE(c.name);
        const EntryPtr entry = c.make();
        auto view = show(entry);
        ASSERT_TRUE(view);
        // Gets the row's name as well, so that a control which is not reached is reported together
        // with the card it belongs to.
        test::expectTabReachesEveryControl(*view, c.name);
    }
}

} // namespace
} // namespace vantrop
