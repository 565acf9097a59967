// Renders the grammar card in each phase, with several kinds of changes, the change list open and each writing
// mode chosen, into PNG contact sheets (build/snapshots/grammar-light.png and -dark.png), and checks what the card
// offers in them.
#include "app/cards/GrammarModel.h"
#include "app/ui/Appearance.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QDir>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vantrop {
namespace {

// Stands in for the owner of the card. Its handlers add a word to `calls`, in order, so a test can
// read which signals the card sent. The card does not flip the marks itself: the handler of
// marksToggled does, as an owner must. The card is 316 wide, which is 340 less a margin of 12 on
// both sides, and the 24 added to its height are the same margins above and below.
const QString cardView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Cards
Rectangle {
    id: root
    required property GrammarModel grammar
    required property string text
    property bool liveInput: true
    property bool keepsLibrary: true
    property bool targetAvailable: true
    property var calls: []
    width: 340
    height: card.implicitHeight + 24
    color: Ui.Palette.card
    GrammarView {
        id: card
        x: 12; y: 12; width: 316
        grammar: root.grammar
        text: root.text
        liveInput: root.liveInput
        keepsLibrary: root.keepsLibrary
        targetAvailable: root.targetAvailable
        onCopyBack: root.calls.push("copyBack")
        onReplace: root.calls.push("replace")
        onExplain: root.calls.push("explain")
        onRetry: root.calls.push("retry")
        onLogin: root.calls.push("login")
        onSetMode: mode => root.calls.push("mode " + mode)
        onMarksToggled: {
            root.calls.push("marks")
            grammar.showMarks = !grammar.showMarks
        }
    }
}
)");

// The words that appleResult changes stand in this text, so the two must be edited together.
const QString draft = QStringLiteral("i has a apple and i eats it the every day");

// The strings are read as UTF-8. A pair with an empty `to` is a deletion; an insertion is written
// as a word that comes back with its addition, such as "apple" and "apple,".
WriteChange change(const char* from, const char* to, const char* note)
{
    WriteChange c;
    c.from = QString::fromUtf8(from);
    c.to = QString::fromUtf8(to);
    c.kind = QStringLiteral("grammar");
    c.note = QString::fromUtf8(note);
    return c;
}

// Replacements ("has" → "have", "a" → "an"), an insertion (the comma), a deletion ("the") and capitals.
WriteResult appleResult()
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = QStringLiteral("I have an apple, and I eat it every day.");
    // The Chinese sentence puts glyphs of a second script into the pictures beside the Latin ones.
    result.meaning = QStringLiteral("我每天都吃一个苹果。");
    result.changes = {
        change("i", "I", "\"I\" is always a capital letter."),
        change("has", "have", "\"I\" takes \"have\"."),
        change("a", "an", "\"Apple\" starts with a vowel sound."),
        change("apple", "apple,", "A comma before \"and\" joins two clauses."),
        change("eats", "eat", "\"I\" takes the base form."),
        change("the", "", "No article before \"every\"."),
        change("day", "day.", "A sentence ends with a full stop."),
    };
    result.sentenceCount = 1;
    return result;
}

// Has no list of changes. With the text that was sent it stands for a clean check; with another
// text it stands for a rewrite that has no single changes to mark. The tests use it in both ways.
WriteResult cleanResult(const QString& text)
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = text;
    result.sentenceCount = 1;
    return result;
}

// The draft is one line without outer white space, so the edges are empty and crlf is false.
void showApple(GrammarModel& g, WriteMode mode = WriteMode::fix)
{
    g.setMode(mode);
    g.showResult(appleResult(), draft, mode, QStringLiteral("fix|general|") + draft, {}, false);
}

// One picture of the sheet. An empty caption asks for the name of the chosen mode instead.
// `prepare` brings a new model into the state before the view is built, and the two flags are
// handed to the card as properties.
struct State {
    const char* caption;
    QString text;
    std::function<void(GrammarModel&)> prepare;
    bool liveInput = true;
    bool keepsLibrary = true;
};

std::vector<State> states()
{
    std::vector<State> list = {
        {"idle, empty", QString(), [](GrammarModel&) {}},
        {"idle", draft, [](GrammarModel&) {}},
        {"working", draft, [](GrammarModel& g) { g.setPhase(GrammarModel::Phase::Working); }},
        {"failed", draft, [](GrammarModel& g) { g.setFailed(QStringLiteral("The check failed. Try again.")); }},
        {"needLogin", draft, [](GrammarModel& g) { g.setPhase(GrammarModel::Phase::NeedLogin); }},
        {"done: insertions, deletions, replacements", draft, [](GrammarModel& g) { showApple(g); }},
        {"done, one change undone", draft,
         [](GrammarModel& g) {
             showApple(g);
             // Takes one change back, so the picture shows an undone change among those still in
             // force.
             g.check()->toggleUndo(2);
         }},
        {"done, change list open", draft,
         [](GrammarModel& g) {
             showApple(g);
             g.check()->whyPanel()->setWhyOpen(true);
         }},
        {"done, marks hidden", draft,
         [](GrammarModel& g) {
             showApple(g);
             g.setShowMarks(false);
         }},
        {"done, clean", QStringLiteral("I have an apple."),
         [](GrammarModel& g) {
             const QString text = QStringLiteral("I have an apple.");
             // The corrected text equals the text sent, and the list of changes is empty: nothing
             // was wrong.
             g.showResult(cleanResult(text), text, WriteMode::fix, QStringLiteral("fix|general|") + text, {}, false);
         }},
        {"read-only, no library", draft, [](GrammarModel& g) { showApple(g); }, false, false},
    };
    // The four modes besides fix, which the states above already show. With them the list has 15
    // states.
    for (const WriteMode mode : {WriteMode::natural, WriteMode::formal, WriteMode::friendly, WriteMode::concise}) {
        // The mode is captured by value because the function runs long after this loop has ended.
        // The caption stays empty, so the sheet takes the name from the model.
        list.push_back({"", draft, [mode](GrammarModel& g) {
                            g.setMode(mode);
                            // Differs from the draft but lists no changes, as a rewrite does.
                            WriteResult rewrite = cleanResult(QStringLiteral("I have an apple and eat one every day."));
                            g.showResult(rewrite, draft, mode, QStringLiteral("x|general|") + draft, {}, false);
                        }});
    }
    return list;
}

// Holds the views' support object as a member, so it outlives the windows that the tests keep in
// local variables.
class GrammarViewTest : public ::testing::Test {
protected:
    // Runs ahead of each test body, so accessibility is active before the first item of a view
    // exists.
    void SetUp() override { QAccessible::setActive(true); }
    // The theme is shared by the whole process. Without this a forced dark look would carry over
    // into the next test, also when an assertion ends a test early.
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }

    // The model and the text are required properties of the root item, so they have to be there
    // when it is created and cannot be set afterwards. The view keeps a pointer to the model:
    // declare the model before the view, so that it is destroyed after it. Events are drained so
    // that queued work is done when the caller looks at the items.
    std::unique_ptr<QQuickView> show(GrammarModel& grammar, const QString& text, QVariantMap more = {})
    {
        more.insert(QStringLiteral("grammar"), QVariant::fromValue(&grammar));
        more.insert(QStringLiteral("text"), text);
        auto view = views.show(cardView, more);
        test::drainEvents();
        return view;
    }

    // Gives a copy of the list as it is now; call it again after a further press.
    static QStringList calls(QQuickView& view) { return view.rootObject()->property("calls").toStringList(); }

    test::QuickViews views;
};

// Builds 15 states in two appearances, 30 views in all. No picture is compared with a stored one:
// the test passes when the views can be built and both files are written, and the looks are for a
// person to judge.
TEST_F(GrammarViewTest, RendersEveryStateInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Set before the views are built, so they start out in the right colours.
        Theme::shared().setOverride(appearance);
        QList<test::Shot> shots;
        for (const State& state : states()) {
            // A new model for each state, so that nothing of an earlier phase or result shows in
            // the next picture.
            GrammarModel grammar;
            state.prepare(grammar);
            auto view = show(
                grammar, state.text,
                {{QStringLiteral("liveInput"), state.liveInput}, {QStringLiteral("keepsLibrary"), state.keepsLibrary}});
            ASSERT_TRUE(view);
            // Tests the first character: an empty caption starts with the terminating zero and
            // takes the mode's name.
            const QString caption =
                *state.caption ? QString::fromLatin1(state.caption) : QStringLiteral("mode ") + grammar.modeName();
            shots.append({caption, view->grabWindow()});
        }
        const bool dark = isDark(appearance);
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 4);
        const QString path =
            folder + (dark ? QStringLiteral("/grammar-dark.png") : QStringLiteral("/grammar-light.png"));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

TEST_F(GrammarViewTest, ActionRowFollowsTheResult)
{
    // The buttons are looked up by their translated labels, so the test holds in whatever language
    // the texts are loaded.
    const QString copyBack = L::text(QStringLiteral("check.copyBack"));
    const QString replace = L::text(QStringLiteral("check.replace"));
    const QString hide = L::text(QStringLiteral("check.hideMarks"));
    const QString showMarks = L::text(QStringLiteral("check.showMarks"));
    const QString explain = L::text(QStringLiteral("check.explain.aria"));
    // What a row expects of the buttons. `replaceEnabled` counts only where `replaceShown` is
    // true, and `explainShown` is true by default because the rows with a result all offer it.
    struct Case {
        const char* name;
        std::function<void(GrammarModel&)> prepare;
        bool targetAvailable;
        bool copyEnabled;
        bool replaceShown;
        bool replaceEnabled;
        bool marksButton;
        bool explainShown = true;
    };
    // The button to replace is hidden for a clean text, since there is nothing to replace. When
    // the source application is gone it stays in its place but is disabled, while copying still
    // works. A rewrite can be copied and put back, but without single changes it has no marks to
    // hide.
    for (const Case& c : std::initializer_list<Case>{
             {"before a result", [](GrammarModel&) {}, true, false, true, false, false, false},
             {"working", [](GrammarModel& g) { g.setPhase(GrammarModel::Phase::Working); }, true, false, true, false,
              false, false},
             {"changes", [](GrammarModel& g) { showApple(g); }, true, true, true, true, true},
             {"changes, the source application gone", [](GrammarModel& g) { showApple(g); }, false, true, true, false,
              true},
             {"clean",
              [](GrammarModel& g) {
                  g.showResult(cleanResult(QStringLiteral("Fine.")), QStringLiteral("Fine."), WriteMode::fix,
                               QStringLiteral("k"), {}, false);
              },
              true, true, false, false, false},
             {"rewrite without a diff",
              [](GrammarModel& g) {
                  g.setMode(WriteMode::formal);
                  g.showResult(cleanResult(QStringLiteral("I possess an apple.")), draft, WriteMode::formal,
                               QStringLiteral("k"), {}, false);
              },
              true, true, true, true, false},
         }) {
        SCOPED_TRACE(c.name);
        GrammarModel grammar;
        c.prepare(grammar);
        // The view gets the draft in all rows, even where the result is for "Fine.", so the
        // buttons have to follow the model's result and not the text beside it.
        auto view = show(grammar, draft, {{QStringLiteral("targetAvailable"), c.targetAvailable}});
        ASSERT_TRUE(view);
        QQuickItem* root = view->rootObject();
        QQuickItem* copy = test::control(root, copyBack);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->isEnabled(), c.copyEnabled);
        QQuickItem* replaceButton = test::control(root, replace);
        EXPECT_EQ(replaceButton != nullptr, c.replaceShown);
        if (replaceButton) {
            EXPECT_EQ(replaceButton->isEnabled(), c.replaceEnabled);
        }
        // Marks are shown in a new model, so the button carries the label for hiding them.
        EXPECT_EQ(test::control(root, hide) != nullptr, c.marksButton);
        QQuickItem* explainButton = test::control(root, explain);
        EXPECT_EQ(explainButton != nullptr, c.explainShown);
        if (explainButton) {
            // The button is found by its longer accessible label, and the text on it is a
            // different, shorter one.
            EXPECT_EQ(explainButton->property("text").toString(), L::text(QStringLiteral("tab.explain")));
        }
        test::expectTabReachesEveryControl(*view, c.name);
        // The press finds the button in all rows and returns true even when it is disabled.
        // Whether it had an effect shows in the recorded calls: before a result, "copyBack" must
        // be missing.
        EXPECT_EQ(test::press(root, copyBack), true);
        EXPECT_EQ(calls(*view).contains(QStringLiteral("copyBack")), c.copyEnabled);
        // Here the button itself is missing without a result, so the press returns false.
        EXPECT_EQ(test::press(root, explain), c.explainShown);
        EXPECT_EQ(calls(*view).contains(QStringLiteral("explain")), c.explainShown);
    }

    // The marks button flips between hiding and showing the marks.
    GrammarModel grammar;
    showApple(grammar);
    auto view = show(grammar, draft);
    ASSERT_TRUE(test::press(view->rootObject(), hide));
    // The label changes with the model. The new one has to be in place before the next press looks
    // for it.
    test::drainEvents();
    EXPECT_FALSE(grammar.showMarks());
    ASSERT_TRUE(test::press(view->rootObject(), showMarks));
    EXPECT_TRUE(grammar.showMarks());
    EXPECT_EQ(calls(*view).count(QStringLiteral("marks")), 2); // reported by the card, flipped by its owner
}

TEST_F(GrammarViewTest, PhasesOfferTheirButtons)
{
    GrammarModel grammar;
    // The failure is there before the view is built, and the login phase below arrives while it is
    // open, so both ways into a phase are covered.
    grammar.setFailed(QStringLiteral("down"));
    auto view = show(grammar, draft);
    ASSERT_TRUE(view);
    EXPECT_TRUE(test::press(view->rootObject(), L::text(QStringLiteral("common.retry"))));
    // The host merely records the retry and starts nothing, so the test has to move the phase on
    // by itself.
    grammar.setPhase(GrammarModel::Phase::NeedLogin);
    test::drainEvents();
    EXPECT_FALSE(test::control(view->rootObject(), L::text(QStringLiteral("common.retry"))));
    EXPECT_TRUE(test::press(view->rootObject(), L::text(QStringLiteral("common.login"))));
    // The list is compared as a whole: one signal for each press, in this order, and none besides.
    EXPECT_EQ(calls(*view), (QStringList{QStringLiteral("retry"), QStringLiteral("login")}));
}

TEST_F(GrammarViewTest, PlaceholderLiesOverAnEmptyText)
{
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live ? "live" : "read-only");
        GrammarModel grammar;
        auto view = show(grammar, QString(), {{QStringLiteral("liveInput"), live}});
        ASSERT_TRUE(view);
        const QString placeholder = L::text(QStringLiteral("check.input.placeholder"));
        // Looks for a visible item with the placeholder's text. The item may go on existing while
        // hidden, so finding it is not enough; isVisible is also false when a parent is hidden.
        const auto placeholderShown = [&] {
            const QList<QQuickItem*> all = view->rootObject()->findChildren<QQuickItem*>();
            for (QQuickItem* item : all) {
                if (item->property("text").toString() == placeholder && item->isVisible())
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(placeholderShown());
        // Goes in through the root's property, and the binding carries it to the card. One letter
        // is enough to end the placeholder.
        view->rootObject()->setProperty("text", QStringLiteral("i"));
        test::drainEvents();
        EXPECT_FALSE(placeholderShown());
    }
}

} // namespace
} // namespace vantrop
