// Renders the writing views (the text input, the marked result, the change list, the mode chips) into PNG contact
// sheets (build/snapshots/write-light.png and -dark.png), and checks their keys, input-method composition, pastes,
// the marks' formats and what their controls report.
#include "app/ui/Appearance.h"
#include "app/ui/Palette.h"
#include "app/write/MarkLines.h"
#include "app/write/WhyList.h"
#include "app/write/WriteResultModel.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "core/foundation/UserDefaults.h"
#include "core/writing/GrammarNotesClient.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeTransport.h"
#include "support/QuickViews.h"
#include "support/SignedInApi.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace vantrop {
namespace {

using test::Shot;

// Decodes the literal's bytes as UTF-8, which the Chinese, Japanese and Spanish texts below need;
// a Latin-1 conversion would break them into wrong letters. An empty literal gives an empty string
// that is not null, and compose() below tells the two apart.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Builds one change from literals. An empty "from" makes it an insertion, as with the comma in
// fixResult(), and an empty "to" a removal, as with its second "much". Without a group the change
// belongs to no sentence group until the caller sets one.
WriteChange change(const char* from, const char* to, const char* kind, const char* note, const char* severity = "error",
                   std::optional<int> group = std::nullopt)
{
    WriteChange c;
    c.from = utf8(from);
    c.to = utf8(to);
    c.kind = utf8(kind);
    c.note = utf8(note);
    c.severity = utf8(severity);
    c.group = group;
    return c;
}

// The text as typed, and below it the text as corrected. fixResult() lists the edits that lead
// from one to the other, in reading order, so a new wording here needs its changes rewritten too.
// The tests name these changes by index: 0 is "go", 3 is "like" and 4 is the doubled "much".
const char* const draft = "She go to school every days and she like it very much much.";
const char* const fixed = "She goes to school every day, and she likes it very much.";

// A fix result with a replacement, an insertion, a removal and more.
WriteResult fixResult()
{
    WriteResult r;
    r.language = QStringLiteral("en");
    r.corrected = utf8(fixed);
    r.meaning = utf8("她每天去上学，而且非常喜欢。");
    r.sentenceCount = 1;
    r.changes = {change("go", "goes", "verb form", "A third-person subject takes \"goes\"."),
                 change("days", "day", "noun", "\"Every\" takes a singular noun."),
                 change("", ",", "punctuation", "A comma before \"and\" joins two clauses.", "unnatural"),
                 change("like", "likes", "verb form", "A third-person subject takes \"likes\"."),
                 change("much", "", "repetition", "The word was written twice.")};
    // One group spans the whole text, since draft and correction are one sentence each. Its ranges
    // come from the strings' sizes, counted in UTF-16 units, so they follow a change of wording by
    // themselves.
    WriteGroup g;
    g.group = 1;
    g.sentenceFrom = 1;
    g.sentenceTo = 1;
    g.draftRange = {0, QString(utf8(draft)).size()};
    g.outputRange = {0, r.corrected.size()};
    g.sentence = utf8(draft);
    g.correctedSentence = r.corrected;
    g.words = 11;
    r.groups = {g};
    // change() was called without a group above, so all five changes are tied here to group 1, the
    // number given to the group itself.
    for (WriteChange& c : r.changes)
        c.group = 1;
    return r;
}

// Two sentences in two groups, one change of neither.
WriteResult twoSentences()
{
    WriteResult r;
    r.language = QStringLiteral("en");
    const QString before = utf8("I has a apple. He are happy.");
    r.corrected = utf8("I have an apple. He is happy.");
    r.sentenceCount = 2;
    // The first two changes belong to sentence 1 and the third to sentence 2. Tests rely on this
    // order: keeping everything is reported as "keep 0,1,2", and the third change is the one whose
    // severity gets replaced.
    r.changes = {change("has", "have", "verb", "", "error", 1), change("a", "an", "article", "", "error", 1),
                 change("are", "is", "verb", "", "error", 2)};
    WriteGroup one{1, 1, 1, {0, 14}, {0, 16}, utf8("I has a apple."), utf8("I have an apple."), 4, QString()};
    WriteGroup two{2, 2, 2, {15, 27}, {17, 29}, utf8("He are happy."), utf8("He is happy."), 3, QString()};
    r.groups = {one, two};
    return r;
}

// One rewording over several words, whose "from" stands in the draft exactly as written. It has no
// kind and no groups, so it shows how the views manage without either.
WriteResult naturalResult()
{
    WriteResult r;
    r.language = QStringLiteral("en");
    r.corrected = utf8("She goes to school every day and really enjoys it.");
    r.changes = {change("like it very much much", "really enjoys it", "", "Sounds more natural.", "unnatural")};
    return r;
}

// A result without changes. Its text equals the draft that the clean state passes to apply(), so
// nothing is left to mark.
WriteResult cleanResult()
{
    WriteResult r;
    r.language = QStringLiteral("en");
    r.corrected = utf8("All of this reads well.");
    return r;
}

// Hosts the marked text and the change list in one column, both reading the same model. The width
// is fixed, 348 plus 16 on either side making 380, while the height follows the column plus 32, so
// a grabbed picture holds the whole content. The list stays hidden unless "why" is set. Undo
// presses go straight to the model here, so a press in a test changes the marks as well.
const QString resultView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Write
Rectangle {
    id: root
    required property WriteResultModel check
    property bool marks: true
    property bool faded: false
    property string hint: ""
    property bool meaning: false
    property bool stars: false
    property bool why: false
    width: 380
    height: column.implicitHeight + 32
    color: Ui.Palette.card
    Column {
        id: column
        x: 16; y: 16; width: 348
        spacing: 0
        WriteResultView {
            width: parent.width
            check: root.check; showMarks: root.marks; faded: root.faded; cleanHint: root.hint
            showsMeaning: root.meaning; savesSentence: root.stars
        }
        WriteWhyView {
            width: parent.width
            visible: root.why && implicitHeight > 0
            check: root.check
            asks: true; keeps: true; stars: true; asksSentences: true; savesSentences: true
            // As the owners do: the list's own presses change the check.
            onWhyToggled: check.whyPanel.setWhyOpen(!check.whyPanel.whyOpen)
            onUndoToggled: change => check.toggleUndo(change)
        }
    }
}
)");

// Hosts the chips with 16 of space around them, 268 wide inside 300. A press is stored in "chosen"
// and leaves "mode" as it was, so the selection checked after a press is still the one the case
// started with.
const QString chipsView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Write
Rectangle {
    id: root
    required property bool foreign
    required property string mode
    property string chosen: ""
    width: 300
    height: chips.implicitHeight + 32
    color: Ui.Palette.card
    WriteModeChips { id: chips; x: 16; y: 16; width: 268; foreign: root.foreign; selected: root.mode
                     onChoose: m => root.chosen = m }
}
)");

// Hosts the input as an owner would: an edit is written to the root's text, which feeds back into
// the field, so reading the root's text shows what the field reported. note() assigns a new array
// instead of changing the old one in place, which is what makes the property notice. The tiny
// "after" rectangle accepts focus by Tab and gives the focus somewhere to go when the Tab hook
// declines. The limits 30 and 80 are the heights the growth test expects.
const QString inputView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Write
Rectangle {
    id: root
    property string text: ""
    property bool commandHook: false
    property bool tabHook: false
    property var calls: []
    readonly property alias field: input
    width: 300
    height: input.height + 32
    color: Ui.Palette.card
    function note(call) { root.calls = root.calls.concat([call]) }
    TextInput {
        id: input
        x: 16; y: 16; width: 268
        height: measuredHeight
        text: root.text
        minHeight: 30; maxHeight: 80
        accessibleName: "question"
        takesCommandReturn: root.commandHook
        onEdited: t => root.text = t
        onSubmitted: root.note("submit")
        onEscaped: root.note("escape")
        onCommandReturn: root.note("commandReturn")
        onPasted: (before, after) => root.note("paste " + before + "|" + after)
        onTab: event => { root.note("tab"); event.accepted = root.tabHook }
    }
    Rectangle {
        objectName: "after"
        x: 0; y: 0; width: 1; height: 1
        activeFocusOnTab: true
        Accessible.name: "after"
    }
}
)");

class WriteViewsTest : public ::testing::Test {
protected:
    // Nothing in a test run need ask for accessibility, so it is switched on by hand before a view
    // is built. The tests look at accessible names and at the selected state of the chips, which
    // depend on it.
    void SetUp() override { QAccessible::setActive(true); }
    // The theme is shared by the whole process. Taking the override back here, and not at the end
    // of the rendering test, keeps the dark appearance from reaching later tests even when an
    // assertion leaves that test early.
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }

    // Shows the model in the host view, with extra root properties laid over the defaults. The
    // view gets a bare pointer to the model and does not own it, so the model must outlive the
    // view; callers get this by declaring the model first. The pointer goes in as an initial
    // property because "check" is required. The events are drained so that bindings and layout
    // have run before the caller looks.
    std::unique_ptr<QQuickView> showResult(WriteResultModel& model, const QVariantMap& more = {})
    {
        QVariantMap properties = more;
        properties.insert(QStringLiteral("check"), QVariant::fromValue(&model));
        auto view = views.show(resultView, properties);
        test::drainEvents();
        return view;
    }

    // Keeps the change, the server counting `occurrences` of its grammar point.
    void keepAnswered(WriteResultModel& model, int change, int occurrences)
    {
        // Both answers are queued before keep() starts, because keeping a change asks for the
        // distilled note and then stores a record. The server counts points from 1, so change 0
        // with three occurrences is answered with ordinal 1 and occurrences 3.
        server.transport->enqueue(QStringLiteral("/api/v1/ai/grammar-distill"), test::FakeTransport::ok(JSONObject{}));
        server.transport->enqueue(
            QStringLiteral("/api/v1/writing/records"),
            test::FakeTransport::ok(JSONParser::parse(QStringLiteral(R"({"points":[{"ordinal":%1,"occurrences":%2}]})")
                                                          .arg(change + 1)
                                                          .arg(occurrences)
                                                          .toUtf8())));
        model.saves()->keep({change}, record(model), {}, client, [](KeepOutcome) {});
        // Keeping is asynchronous, so this waits until the model lists the change as kept. A
        // failed wait records a failure and leaves this helper, not the test that called it.
        ASSERT_TRUE(test::runUntil([&] { return model.saves()->kept().contains(change); }));
    }
    // Starts keeping the change; the answer is held until the end of the test.
    void keepHeld(WriteResultModel& model, int change)
    {
        // The first answer is withheld, which leaves the change in its keeping state for as long
        // as a picture needs. The function that lets it go is stored in "held" for releaseHeld().
        held.append(server.transport->hold(QStringLiteral("/api/v1/ai/grammar-distill"),
                                           test::FakeTransport::ok(JSONObject{})));
        // Queued although nothing may ask for it yet: once the held answer is let go, the keep
        // goes on to the records and needs an answer there too.
        server.transport->enqueue(QStringLiteral("/api/v1/writing/records"),
                                  test::FakeTransport::ok(JSONParser::parse(QByteArray(R"({"points":[]})"))));
        model.saves()->keep({change}, record(model), {}, client, [](KeepOutcome) {});
        test::drainEvents();
    }
    // The returned function builds the record when it is called, from the model as it is then, and
    // holds the model by reference. A model with a keep still running must therefore stay alive
    // until that keep has finished.
    static WriteSaves::RecordProvider record(WriteResultModel& model)
    {
        return [&model] { return model.recordJSON(WriteScene::general, std::nullopt); };
    }
    // Lets the withheld answers through and handles the events they cause. The list is cleared so
    // that no answer is released twice; with nothing held this merely drains the events, so it can
    // follow any state. Call it while the models that wait for the answers still exist.
    void releaseHeld()
    {
        for (const test::FakeTransport::Release& release : held)
            release();
        held.clear();
        test::drainEvents();
    }

    test::QuickViews views;
    test::SignedInApi server;
    // Built from the server's api, so it has to be declared after the server and is destroyed
    // before it.
    GrammarNotesClient client{server.api};
    QList<test::FakeTransport::Release> held;
    // Declared before the defaults, whose file path is taken from it. Members are destroyed in
    // reverse, so the defaults are gone before the directory is removed.
    QTemporaryDir folder;
    // The flags the models keep (whether the change list is open), in a file of this test.
    UserDefaults defaults{folder.filePath(QStringLiteral("flags.conf"))};
};

// The host's "field" is the whole text input component; its "input" property is the inner item
// that takes the keys, the cursor and the composition. Tests that type or compose need this inner
// item, while measuredHeight is read from the outer one.
QQuickItem* field(QQuickView& view)
{
    return view.rootObject()->property("field").value<QQuickItem*>()->property("input").value<QQuickItem*>();
}

// The hooks called so far, oldest first, as the host's note() recorded them. The list is not
// cleared between keys, so a comparison with it also proves that nothing else was called since the
// view was shown.
QStringList calls(QQuickView& view)
{
    return view.rootObject()->property("calls").toStringList();
}

// Plays the part of an input method by sending its event straight to the item. With a preedit it
// starts or replaces a composition; with neither text it ends the composition and inserts nothing;
// with a commit text it ends the composition and inserts that text at the cursor. The check is for
// null, not for empty, so leaving the argument out means that no commit is set.
void compose(QQuickItem* input, const QString& preedit, const QString& commit = QString())
{
    // Underlined, as input methods show what they compose.
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    QList<QInputMethodEvent::Attribute> attributes;
    // The format covers the whole preedit, so "nihao" is underlined from 0 over 5 characters. An
    // empty preedit has nothing to format and gets no attribute.
    if (!preedit.isEmpty())
        attributes.append({QInputMethodEvent::TextFormat, 0, int(preedit.size()), underlined});
    QInputMethodEvent event(preedit, attributes);
    if (!commit.isNull())
        event.setCommitString(commit);
    QCoreApplication::sendEvent(input, &event);
    test::drainEvents();
}

TEST_F(WriteViewsTest, RendersEveryViewInLightAndDark)
{
    // One picture of the result view. The function fills the model before the view exists, so the
    // picture shows a result that was there from the start; the properties set the host's
    // switches.
    struct ResultState {
        const char* caption;
        std::function<void(WriteResultModel&)> prepare;
        QVariantMap properties;
    };
    const std::vector<ResultState> results{
        {"marks: replaced, inserted, removed, one undone",
         [](WriteResultModel& m) {
             m.apply(fixResult(), utf8(draft), WriteMode::fix);
             // Change 3 is "like" to "likes". Undoing it puts an own wording beside the replaced,
             // inserted and removed marks, so one picture covers all four.
             m.toggleUndo(3);
         },
         {}},
        {"marks off (the text as written back)",
         [](WriteResultModel& m) {
             m.apply(fixResult(), utf8(draft), WriteMode::fix);
             m.toggleUndo(3);
         },
         {{QStringLiteral("marks"), false}}},
        {"faded, with meaning and its star",
         [](WriteResultModel& m) { m.apply(fixResult(), utf8(draft), WriteMode::fix); },
         {{QStringLiteral("faded"), true}, {QStringLiteral("meaning"), true}, {QStringLiteral("stars"), true}}},
        {"natural mode: replacement highlighted",
         [](WriteResultModel& m) {
             m.whyPanel()->setWhyOpen(true);
             m.apply(naturalResult(), utf8(draft), WriteMode::natural);
         },
         {{QStringLiteral("why"), true}}},
        {"clean, with hint",
         [](WriteResultModel& m) { m.apply(cleanResult(), utf8("All of this reads well."), WriteMode::fix); },
         {{QStringLiteral("hint"), utf8("Nothing to change. Press Return to paste it back.")}}},
        {"partial check note",
         [](WriteResultModel& m) {
             // Starts from the clean result and gives it one change, so the note appears along
             // with a mark.
             WriteResult r = cleanResult();
             r.changes = {change("reads", "read", "verb", "")};
             r.corrected = utf8("All of this read well.");
             // The padding makes the draft 2123 characters long, 23 of text and 2100 spaces, while
             // the corrected text has only 22. This difference in length is what sets the state
             // apart from an ordinary fix.
             m.apply(r, utf8("All of this reads well.") + QString(2100, QLatin1Char(' ')), WriteMode::fix);
         },
         {}},
        {"why list closed",
         [](WriteResultModel& m) {
             // Whether the list is open is a flag kept in the fixture's defaults, which outlive
             // each model. An earlier state opened the list, so it has to be closed here
             // explicitly; the states that need it open set it as well and do not rely on their
             // place in the table.
             m.whyPanel()->setWhyOpen(false);
             m.apply(fixResult(), utf8(draft), WriteMode::fix);
         },
         {{QStringLiteral("why"), true}}},
        {"why list open: kept twice, kept, keeping, undone",
         [this](WriteResultModel& m) {
             m.whyPanel()->setWhyOpen(true);
             m.apply(fixResult(), utf8(draft), WriteMode::fix);
             // Brings several row states into one picture: change 3 undone, change 0 kept with a
             // count of three, change 1 kept with a count of one, and change 4 still waiting for
             // its answer. Change 2 stays untouched for comparison. The keeps come after apply(),
             // since they refer to the changes of the applied result.
             m.toggleUndo(3);
             keepAnswered(m, 0, 3);
             keepAnswered(m, 1, 1);
             keepHeld(m, 4);
         },
         {{QStringLiteral("why"), true}}},
        {"why list by sentence",
         [](WriteResultModel& m) {
             m.whyPanel()->setWhyOpen(true);
             m.apply(twoSentences(), utf8("I has a apple. He are happy."), WriteMode::fix);
         },
         {{QStringLiteral("why"), true}}},
    };
    struct ChipState {
        const char* caption;
        bool foreign;
        const char* mode;
    };
    const std::vector<ChipState> chips{
        {"chips: fix", false, "fix"},         {"chips: natural", false, "natural"},
        {"chips: formal", false, "formal"},   {"chips: friendly", false, "friendly"},
        {"chips: concise", false, "concise"}, {"chips: foreign text, fix shown as natural", true, "fix"},
    };
    // The text is set through the host, while the preedit is composed afterwards in the focused
    // field. This way the picture shows the composition as an addition at the cursor and not as
    // part of the text.
    struct InputState {
        const char* caption;
        QString text;
        QString preedit;
    };
    const std::vector<InputState> inputs{
        {"input: empty", QString(), QString()},
        {"input: a line", utf8("How do I say this politely?"), QString()},
        {"input: at its greatest height",
         utf8("One line.\nTwo lines.\nThree lines.\nFour lines.\nFive lines.\nSix lines, and it scrolls."), QString()},
        {"input: composing", utf8("我想说 "), utf8("nihao")},
    };

    // Inside this test the name means the folder of the pictures and hides the fixture's temporary
    // directory, which still holds the flags.
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Set before any view of this round is built, so all pictures of a sheet share one
        // appearance.
        Theme::shared().setOverride(appearance);
        QList<Shot> shots;
        for (const ResultState& state : results) {
            // A new model for each state and appearance, so no undo or kept change carries over.
            // It is declared before the view and so outlives it.
            WriteResultModel model(&defaults);
            state.prepare(model);
            auto view = showResult(model, state.properties);
            ASSERT_TRUE(view) << state.caption;
            shots.append({QString::fromLatin1(state.caption), view->grabWindow()});
            // The order matters. The view goes first, once its picture is taken, and then the held
            // answers arrive while the model waiting for them still exists. Left for later, they
            // would reach a model that is gone, or stay in the list for the next state.
            view.reset();
            releaseHeld();
        }
        for (const ChipState& state : chips) {
            auto view = views.show(chipsView, {{QStringLiteral("foreign"), state.foreign},
                                               {QStringLiteral("mode"), QString::fromLatin1(state.mode)}});
            ASSERT_TRUE(view);
            test::drainEvents();
            shots.append({QString::fromLatin1(state.caption), view->grabWindow()});
        }
        for (const InputState& state : inputs) {
            auto view = views.show(inputView, {{QStringLiteral("text"), state.text}});
            ASSERT_TRUE(view);
            QQuickItem* input = field(*view);
            // Focus and a cursor at the end come before composing, because a composition goes in
            // at the cursor. For the longest text this also puts the cursor on the last line,
            // beyond the greatest height.
            input->forceActiveFocus();
            input->setProperty("cursorPosition", state.text.size());
            test::drainEvents();
            if (!state.preedit.isEmpty())
                compose(input, state.preedit);
            shots.append({QString::fromLatin1(state.caption), view->grabWindow()});
        }
        const bool dark = isDark(appearance);
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 3);
        // Each sheet is saved after all its pictures are taken. An assertion that fails before
        // this point leaves the file from an earlier run in place, so look at the test's outcome
        // before trusting a picture.
        const QString path = folder + (dark ? QStringLiteral("/write-dark.png") : QStringLiteral("/write-light.png"));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

TEST_F(WriteViewsTest, TheInputsKeysSubmitBreakOrCallTheirHooks)
{
    // One key press on a fresh view whose field holds "ab", with the hooks it must call and the
    // text it must leave. An empty list of calls means that the key is handled by the field alone.
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Whether the field claims Ctrl+Return for its own hook. Without the claim the key falls
        // back to a plain submit, and with it the submit hook must stay silent, which the full
        // comparison of the calls proves. By default Qt reports the Command key on macOS as the
        // Control modifier, so the same cases stand for it.
        bool commandHook;
        QStringList calls;
        QString text; // after the key, from "ab"
    };
    const QString ab = QStringLiteral("ab");
    const QString broken = QStringLiteral("ab\n");
    for (const Case& c : std::initializer_list<Case>{
             {"Return submits", Qt::Key_Return, Qt::NoModifier, false, {"submit"}, ab},
             {"keypad Enter submits", Qt::Key_Enter, Qt::KeypadModifier, false, {"submit"}, ab},
             {"Shift+Return breaks the line", Qt::Key_Return, Qt::ShiftModifier, false, {}, broken},
             {"Ctrl+Return without the hook submits", Qt::Key_Return, Qt::ControlModifier, false, {"submit"}, ab},
             {"Ctrl+Return with the hook", Qt::Key_Return, Qt::ControlModifier, true, {"commandReturn"}, ab},
             {"Ctrl+Shift+Return with the hook",
              Qt::Key_Return,
              Qt::ControlModifier | Qt::ShiftModifier,
              true,
              {"commandReturn"},
              ab},
             {"Alt+Return submits", Qt::Key_Return, Qt::AltModifier, false, {"submit"}, ab},
             {"Escape", Qt::Key_Escape, Qt::NoModifier, false, {"escape"}, ab},
         }) {
        SCOPED_TRACE(c.name);
        auto view =
            views.show(inputView, {{QStringLiteral("text"), ab}, {QStringLiteral("commandHook"), c.commandHook}});
        ASSERT_TRUE(view);
        view->requestActivate();
        QQuickItem* input = field(*view);
        input->forceActiveFocus();
        // Behind both letters, so that Shift+Return yields "ab" and a line break. With the cursor
        // at the start the break would come first and the expected text would not match.
        input->setProperty("cursorPosition", 2);
        test::drainEvents();
        QTest::keyClick(view.get(), c.key, c.modifiers);
        test::drainEvents();
        EXPECT_EQ(calls(*view), c.calls);
        EXPECT_EQ(view->rootObject()->property("text").toString(), c.text);
    }
}

// Follows one field through three stages: Return and an outside text during a composition, a
// composition given up, and a composition committed. The calls are never reset, so the single
// "submit" at the end also shows that the earlier Return submitted nothing.
TEST_F(WriteViewsTest, ReturnWhileComposingConfirmsAndNeverSubmits)
{
    auto view = views.show(inputView, {{QStringLiteral("text"), QStringLiteral("ni ")}});
    ASSERT_TRUE(view);
    view->requestActivate();
    QQuickItem* input = field(*view);
    input->forceActiveFocus();
    input->setProperty("cursorPosition", 3);
    test::drainEvents();

    // The composed letters live in the preedit and not in the text, which stays "ni " until
    // something is committed.
    compose(input, QStringLiteral("hao"));
    EXPECT_TRUE(input->property("inputMethodComposing").toBool());
    EXPECT_EQ(input->property("preeditText").toString(), QStringLiteral("hao"));
    // The key goes directly to the window, with no input method to swallow it first. That puts the
    // field's own check for a running composition to the test.
    QTest::keyClick(view.get(), Qt::Key_Return);
    test::drainEvents();
    EXPECT_EQ(calls(*view), QStringList());

    // A text set from outside while composing waits for the composition to end.
    view->rootObject()->setProperty("text", QStringLiteral("from outside"));
    test::drainEvents();
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("ni "));
    EXPECT_EQ(input->property("preeditText").toString(), QStringLiteral("hao"));
    // Both strings are null, so the composition ends without a commit. The outside text that was
    // waiting now takes over, and the cursor moves to its end, 12 for the 12 characters of "from
    // outside".
    compose(input, QString(), QString());
    EXPECT_FALSE(input->property("inputMethodComposing").toBool());
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("from outside"));
    EXPECT_EQ(input->property("cursorPosition").toInt(), 12);

    // The composition's own text is committed into the field and reported; then Return submits.
    compose(input, QStringLiteral("hao"));
    // An empty preedit with a commit text is how a composition is confirmed. The character lands
    // at the cursor, behind the outside text, and is reported through the edit hook, so the root's
    // text has it too.
    compose(input, QString(), utf8("好"));
    EXPECT_EQ(view->rootObject()->property("text").toString(), utf8("from outside好"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    test::drainEvents();
    EXPECT_EQ(calls(*view), QStringList{QStringLiteral("submit")});
}

// The hook decides by accepting the event. If it does, the focus stays for the owner to use the
// key; if it does not, the focus moves on. In both cases the hook is called once and no tab
// character enters the text.
TEST_F(WriteViewsTest, TabAsksItsHookAndOtherwiseMovesTheFocusOn)
{
    for (const bool accepts : {true, false}) {
        SCOPED_TRACE(accepts ? "the hook takes Tab" : "the hook declines");
        auto view = views.show(inputView,
                               {{QStringLiteral("text"), QStringLiteral("ab")}, {QStringLiteral("tabHook"), accepts}});
        ASSERT_TRUE(view);
        view->requestActivate();
        QQuickItem* input = field(*view);
        input->forceActiveFocus();
        test::drainEvents();
        QTest::keyClick(view.get(), Qt::Key_Tab);
        test::drainEvents();
        EXPECT_EQ(calls(*view), QStringList{QStringLiteral("tab")});
        // When the hook declines, the focus has gone to the host's "after" rectangle; when it
        // accepts, the field must still have it.
        EXPECT_EQ(input->hasActiveFocus(), accepts);
        EXPECT_EQ(input->property("text").toString(), QStringLiteral("ab")); // no tab character typed

        // While composing the hook is not asked.
        input->forceActiveFocus();
        // The focus was brought back just above, since the declining case had lost it. The count
        // staying at 1 shows that this second Tab was kept from the hook while letters were being
        // composed.
        compose(input, QStringLiteral("x"));
        QTest::keyClick(view.get(), Qt::Key_Tab);
        test::drainEvents();
        EXPECT_EQ(calls(*view).size(), 1);
    }
}

// The clipboard offers rich text whose image and link point at a listener on this machine. If the
// field took the rich form, the image would show in its document, and loading it would show as a
// connection.
TEST_F(WriteViewsTest, PastingRichTextInsertsItsPlainTextAndLoadsNothing)
{
    // Local to this test and hiding the fixture's server. Listening without naming a port lets the
    // system pick a free one, which is then written into the image's address.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString image = QStringLiteral("http://127.0.0.1:%1/pixel.png").arg(server.serverPort());
    auto* mime = new QMimeData;
    // The rich and the plain form are offered together, as browsers do, so the field has a real
    // choice between them.
    mime->setHtml(QStringLiteral("<b>bold</b> <img src=\"%1\"> <a href=\"%1\">link</a>").arg(image));
    mime->setText(QStringLiteral("bold link"));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);

    auto view = views.show(inputView, {{QStringLiteral("text"), QStringLiteral("Say: ")}});
    ASSERT_TRUE(view);
    view->requestActivate();
    QQuickItem* input = field(*view);
    input->forceActiveFocus();
    input->setProperty("cursorPosition", 5);
    test::drainEvents();
    QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
    test::drainEvents(30);

    EXPECT_EQ(view->rootObject()->property("text").toString(), QStringLiteral("Say: bold link"));
    // The paste hook gets the whole text before and after the paste, not the pasted part alone.
    // The host joins the two with a bar, which gives "Say: " in front of it and "Say: bold link"
    // behind it.
    EXPECT_EQ(calls(*view), QStringList{QStringLiteral("paste Say: |Say: bold link")});
    // The plain text would look the same with formatting behind it, so the document itself is
    // searched for an image.
    auto* document = input->property("textDocument").value<QQuickTextDocument*>();
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->textDocument()->toHtml().contains(QStringLiteral("<img")));
    // The first check finds a connection that has already arrived; the second waits 200
    // milliseconds for a late one and must time out.
    EXPECT_FALSE(server.hasPendingConnections());
    EXPECT_FALSE(server.waitForNewConnection(200));
}

// Goes from empty to seven lines and back to two, so the field has to shrink as well as grow.
// Empty text gives the least height, 30, and seven lines stop at the greatest, 80.
TEST_F(WriteViewsTest, TheInputGrowsFromItsLeastToItsGreatestHeight)
{
    auto view = views.show(inputView, {{QStringLiteral("text"), QString()}});
    ASSERT_TRUE(view);
    QObject* input = view->rootObject()->property("field").value<QObject*>();
    test::drainEvents();
    EXPECT_EQ(input->property("measuredHeight").toReal(), 30);
    view->rootObject()->setProperty("text", QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix\nseven"));
    test::drainEvents();
    EXPECT_EQ(input->property("measuredHeight").toReal(), 80);
    view->rootObject()->setProperty("text", QStringLiteral("one\ntwo"));
    test::drainEvents();
    const qreal two = input->property("measuredHeight").toReal();
    // Two lines must fall strictly between the limits, which shows that the height follows the
    // text and does not jump from one limit to the other. The exact value depends on the font and
    // is left open; it only has to be a whole number.
    EXPECT_GT(two, 30);
    EXPECT_LT(two, 80);
    EXPECT_EQ(two, std::ceil(two));
}

// The checked text's runs as the view shows them: the document's fragments with their lines, each line drawn
// across its run.
struct TextRun {
    QString text;
    // Set for wording that the correction takes out. A run with neither flag is unchanged text or
    // new wording.
    bool struck = false;
    // Set for wording that an undo has put back in place of the correction.
    bool dotted = false;
};

// Reads the shown text back from the view's document and pairs each fragment with the decoration
// that covers it, checking the drawn lines along the way. A missing text or missing marks records
// a failure and gives an empty list, so a caller's lookup then fails too without a crash.
QList<TextRun> documentRuns(QQuickView& view)
{
    QList<TextRun> runs;
    auto* item = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("checkedText"));
    auto* lines = view.rootObject()->findChild<MarkLines*>(QStringLiteral("markLines"));
    if (!item || !lines || !lines->marks()) {
        ADD_FAILURE() << "no checked text";
        return runs;
    }
    QTextDocument& document = *item->property("textDocument").value<QQuickTextDocument*>()->textDocument();
    const QList<MarkedText::Decoration> decorations = lines->marks()->decorations();
    // Worked out from the very document on screen, so the lines are measured against its current
    // layout.
    const QList<MarkLines::Segment> segments = MarkLines::segments(document, decorations);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            TextRun run{fragment.text()};
            for (const MarkedText::Decoration& d : decorations) {
                // Ends are exclusive: a fragment at 4 with 2 characters fits a decoration from 4
                // to 6. The fragment has to lie wholly inside; one that is covered in part keeps
                // both flags off and so shows up as a mismatch in the tests.
                if (d.start <= fragment.position() && fragment.position() + fragment.length() <= d.end) {
                    run.struck = d.style == MarkStyle::removed;
                    run.dotted = d.style == MarkStyle::reverted;
                }
            }
            runs.append(run);
        }
    }
    // Every decorated run gets a line in the run's own colour, inside the text.
    for (const MarkLines::Segment& segment : segments) {
        EXPECT_GT(segment.line.length(), 0);
        EXPECT_TRUE(QRectF(QPointF(0, 0), document.size()).contains(segment.line.p1()));
        // Removed wording takes the danger colour and other decorated wording the secondary text
        // colour. Both are read from the light palette, so this helper suits views shown in the
        // light appearance and would fail in the dark one.
        EXPECT_EQ(segment.color, segment.style == MarkStyle::removed ? QColor(Palette::danger.light.color())
                                                                     : QColor(Palette::textSecondary.light.color()));
    }
    // At least one line for each decoration, and more are allowed, as when a decorated run is
    // broken over two rows of text.
    EXPECT_GE(segments.size(), decorations.size());
    return runs;
}

// Follows the first change through both directions: "go" struck out beside "goes", then "go" alone
// with dots, then the marks again. The press travels from the list to the host and from there to
// the model, so this also covers the way back from the model to the marked text.
TEST_F(WriteViewsTest, UndoInTheListTurnsTheMarkIntoTheOwnWording)
{
    WriteResultModel model(&defaults);
    model.whyPanel()->setWhyOpen(true);
    model.apply(fixResult(), utf8(draft), WriteMode::fix);
    auto view = showResult(model, {{QStringLiteral("why"), true}});
    ASSERT_TRUE(view);

    // Reads the document anew on every call, so it gives the state after the latest press and
    // repeats the line checks each time. It returns a copy of the first run whose whole text
    // matches, or nothing, which the tests use to show that "goes" has gone.
    auto runOf = [&](const QString& text) {
        for (const TextRun& run : documentRuns(*view))
            if (run.text == text)
                return std::optional<TextRun>(run);
        return std::optional<TextRun>();
    };
    ASSERT_TRUE(runOf(QStringLiteral("go")));
    EXPECT_TRUE(runOf(QStringLiteral("go"))->struck);
    ASSERT_TRUE(runOf(QStringLiteral("goes")));
    EXPECT_FALSE(runOf(QStringLiteral("goes"))->struck);

    // The first row's undo button puts "go" back, dotted and no longer struck; restore brings the marks back.
    ASSERT_TRUE(test::press(view->rootObject(), L::text(QStringLiteral("check.item.undoLabel"))));
    test::drainEvents();
    EXPECT_TRUE(model.isUndone(0));
    ASSERT_TRUE(runOf(QStringLiteral("go")));
    EXPECT_TRUE(runOf(QStringLiteral("go"))->dotted);
    EXPECT_FALSE(runOf(QStringLiteral("go"))->struck);
    EXPECT_FALSE(runOf(QStringLiteral("goes")));
    ASSERT_TRUE(test::press(view->rootObject(), L::text(QStringLiteral("check.item.restore"))));
    test::drainEvents();
    EXPECT_FALSE(model.isUndone(0));
    EXPECT_TRUE(runOf(QStringLiteral("goes")));
    test::expectTabReachesEveryControl(*view, "result with the list open");
}

// The corrected text contains tags as ordinary characters. Taken as markup, the tags would vanish
// from the shown text and the image would be loaded; joining the runs must give back the text
// character for character.
TEST_F(WriteViewsTest, TheCheckedTextIsNeverReadAsMarkup)
{
    WriteResult r;
    r.language = QStringLiteral("en");
    r.corrected = QStringLiteral("Use <b>bold</b> and <img src=\"http://127.0.0.1:9/x.png\"> here.");
    r.changes = {change("", "<b>bold</b>", "", "", "unnatural")};
    WriteResultModel model(&defaults);
    model.apply(r, QStringLiteral("Use bold here."), WriteMode::natural);
    auto view = showResult(model);
    ASSERT_TRUE(view);
    QString shown;
    for (const TextRun& run : documentRuns(*view))
        shown += run.text;
    EXPECT_EQ(shown, r.corrected);

    // The change list's texts are escaped before they are styled.
    auto* list = view->rootObject()->findChild<WhyList*>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->entries().size(), 1);
    const QString changeText = list->entries()[0].toMap().value(QStringLiteral("changeText")).toString();
    // The entry is itself styled text, so the change's own brackets must arrive as entities. The
    // second check rules out a bare bold tag anywhere in it, so the list's styling must not use
    // that tag either.
    EXPECT_TRUE(changeText.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;"))) << changeText.toStdString();
    EXPECT_FALSE(changeText.contains(QStringLiteral("<b>")));
}

// Two kinds have translations and the third, "register", has none, so it keeps the server's word
// in all three languages. The model and the view are built once, before the first switch, so names
// fixed at that time would fail.
TEST_F(WriteViewsTest, TheListNamesKnownKindsInTheInterfaceLanguageAndUnknownOnesAsTheServerDoes)
{
    WriteResult r;
    r.language = QStringLiteral("en");
    r.corrected = utf8("In May we agree, and we wait.");
    r.changes = {change("may", "May", "capitalization", ""), change("agrees", "agree", "agreement", ""),
                 change("waits", "wait", "register", "")};
    struct Case {
        const char* language;
        QStringList names; // of the rows, in order
    };
    const Case cases[] = {
        {"es", {utf8("Mayúsculas"), utf8("Concordancia"), utf8("register")}},
        {"ja", {utf8("大文字・小文字"), utf8("一致"), utf8("register")}},
        {"en", {utf8("Capital letters"), utf8("Agreement"), utf8("register")}},
    };
    WriteResultModel model(&defaults);
    model.whyPanel()->setWhyOpen(true);
    model.apply(r, utf8("In may we agrees, and we waits."), WriteMode::fix);
    auto view = showResult(model, {{QStringLiteral("why"), true}});
    ASSERT_TRUE(view);
    auto* list = view->rootObject()->findChild<WhyList*>();
    ASSERT_TRUE(list);
    // Each language is switched to while the list is open: the names follow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is shared by the whole process, so it is set back after the loop. The
        // checks inside the loop record failures without leaving the test, and so a wrong name
        // does not skip that reset.
        L::setLanguage(QString::fromLatin1(c.language));
        test::drainEvents();
        // The header joins the names in the order of the changes, for English "Capital letters",
        // "Agreement" and "register" with a dot between them. The loop below looks for the same
        // names one by one in the rows.
        EXPECT_EQ(list->kinds(), c.names.join(QStringLiteral(" \u00b7 ")));
        for (const QString& name : c.names)
            EXPECT_TRUE(test::shownText(view->rootObject(), name)) << name.toStdString();
    }
    L::setLanguage(std::nullopt);
}

TEST_F(WriteViewsTest, TheListsControlsReportTheirChanges)
{
    // Unlike the host used by the other tests, this one writes down what the list reports and
    // leaves the model alone, except for opening and closing. That shows which effects come from
    // the list and which from its owner.
    const QString rowView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Write
Rectangle {
    id: root
    required property WriteResultModel check
    property var calls: []
    function note(call) { root.calls = root.calls.concat([call]) }
    width: 420
    height: why.implicitHeight + 32
    color: Ui.Palette.card
    WriteWhyView {
        id: why
        x: 16; y: 16; width: 388
        check: root.check
        asks: true; keeps: true; stars: true; asksSentences: true; savesSentences: true
        onAsk: i => root.note("ask " + i)
        onKeep: list => root.note("keep " + list.join(","))
        onAskSentence: list => root.note("askSentence " + list.join(","))
        onSaveSentence: g => root.note("saveSentence " + g)
        onUndoToggled: i => root.note("undo " + i)
        onWhyToggled: {
            root.note("why")
            root.check.whyPanel.setWhyOpen(!root.check.whyPanel.whyOpen)
        }
    }
}
)");
    WriteResultModel model(&defaults);
    model.whyPanel()->setWhyOpen(true);
    model.apply(twoSentences(), utf8("I has a apple. He are happy."), WriteMode::fix);
    auto view = views.show(rowView, {{QStringLiteral("check"), QVariant::fromValue(&model)}});
    ASSERT_TRUE(view);
    test::drainEvents();
    QQuickItem* root = view->rootObject();
    ASSERT_TRUE(
        test::press(root, L::text(QStringLiteral("check.keepAll"), {{QStringLiteral("n"), QStringLiteral("3")}})));
    // Labels count from 1 and reports from 0, so the control labelled with 2 reports "keep 1".
    ASSERT_TRUE(
        test::press(root, L::text(QStringLiteral("check.keep.aria"), {{QStringLiteral("n"), QStringLiteral("2")}})));
    ASSERT_TRUE(test::press(root, L::text(QStringLiteral("check.ask.aria"))));
    // Sentences are reported by their group number and not by an index, so the first one arrives
    // as 1 while the first change is asked about and undone as 0.
    ASSERT_TRUE(test::press(root, L::text(QStringLiteral("grammar.sentence.save.tip"))));
    // An undo is reported, not made by the list: the change stays until the owner undoes it.
    ASSERT_TRUE(test::press(root, L::text(QStringLiteral("check.item.undoLabel"))));
    EXPECT_FALSE(model.isUndone(0));
    // Compares the whole history in the order of the presses, so a control that reported twice or
    // called a neighbour's hook would show up here.
    EXPECT_EQ(root->property("calls").toStringList(),
              (QStringList{"keep 0,1,2", "keep 1", "ask 0", "saveSentence 1", "undo 0"}));
    test::expectTabReachesEveryControl(*view, "sentence sections");

    // The header reports its press; the owner closes the list; only the divider and the header stay.
    const qreal open = root->height();
    ASSERT_TRUE(test::press(root, L::text(QStringLiteral("check.why"))));
    EXPECT_EQ(root->property("calls").toStringList().constLast(), QStringLiteral("why"));
    EXPECT_FALSE(model.whyPanel()->whyOpen());
    EXPECT_TRUE(test::runUntil([&] { return root->height() < open; })) << root->height() << " of " << open;
}

// The keep control counts with the header: "all" only when it keeps every change the header counts, else the number
// it keeps.
TEST_F(WriteViewsTest, TheKeepControlSaysAllOnlyWhenItKeepsEveryCountedChange)
{
    const QString view = QStringLiteral(R"(import QtQuick
import Vantrop.Write
Item {
    required property WriteResultModel check
    width: 420
    height: why.implicitHeight
    WriteWhyView { id: why; width: 420; check: parent.check; keeps: true }
}
)");
    struct Case {
        const char* name;
        // Replaces the third change's severity. As a suggestion it still counts in the header but
        // is left out of keeping, which gives 2 of 3.
        const char* thirdSeverity;
        // Undoes change 0 after the result is applied. The header goes on counting it, since it is
        // still listed, while the keep control leaves it out.
        bool undoFirst;
        const char* key;
        int n;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"three errors", "error", false, "check.keepAll", 3},
             {"two errors and a style note", "suggestion", false, "check.keepSome", 2},
             {"one of three undone", "error", true, "check.keepSome", 2},
         }) {
        SCOPED_TRACE(c.name);
        WriteResult r = twoSentences();
        // The change is made in the result before apply(), so the model never sees the original
        // severity.
        r.changes[2].severity = QString::fromLatin1(c.thirdSeverity);
        WriteResultModel model(&defaults);
        model.whyPanel()->setWhyOpen(true);
        model.apply(r, utf8("I has a apple. He are happy."), WriteMode::fix);
        if (c.undoFirst)
            model.toggleUndo(0);
        auto shown = views.show(view, {{QStringLiteral("check"), QVariant::fromValue(&model)}});
        ASSERT_TRUE(shown);
        test::drainEvents();
        auto* list = shown->rootObject()->findChild<WhyList*>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 3) << "the header counts every change shown";
        const QString label = L::text(QString::fromLatin1(c.key), {{QStringLiteral("n"), QString::number(c.n)}});
        EXPECT_TRUE(test::control(shown->rootObject(), label)) << label.toStdString();
    }
}

// Checks the report of a press, the marking of the selected chip and the way through the chips by
// Tab. Pressing the chip that is already selected has to report its mode as well.
TEST_F(WriteViewsTest, AChipReportsItsModeAndTheSelectedOneIsMarked)
{
    struct Case {
        const char* name;
        bool foreign;
        const char* mode;
        const char* press; // the chip's label key
        const char* chosen;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"another mode", false, "fix", "write.mode.formal", "formal"},
             {"the selected one again", false, "concise", "write.mode.concise", "concise"},
             {"a foreign text's natural chip", true, "fix", "write.mode.natural.fromForeign", "natural"},
         }) {
        SCOPED_TRACE(c.name);
        auto view = views.show(
            chipsView, {{QStringLiteral("foreign"), c.foreign}, {QStringLiteral("mode"), QString::fromLatin1(c.mode)}});
        ASSERT_TRUE(view);
        test::drainEvents();
        QQuickItem* root = view->rootObject();
        // For a foreign text the fix chip is absent and the natural one, under a label of its own,
        // stands in for it. The expectation follows the case: the chip must exist exactly when the
        // text is not foreign.
        EXPECT_EQ(test::control(root, L::text(QStringLiteral("write.mode.fix"))) != nullptr, !c.foreign);
        ASSERT_TRUE(test::press(root, L::text(QString::fromLatin1(c.press))));
        EXPECT_EQ(root->property("chosen").toString(), QString::fromLatin1(c.chosen));
        // The selected chip, and only it, says so to assistive technologies.
        int selected = 0;
        // Walks the controls that Tab reaches and asks each for its accessible state. The name is
        // checked where the selection is found and the number afterwards, so neither a wrong chip
        // nor a second selected one gets through. A foreign text in fix mode has to mark the
        // natural chip.
        for (QQuickItem* stop : test::tabStops(root)) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(stop);
            if (accessible && accessible->state().selected) {
                ++selected;
                EXPECT_EQ(test::accessibleName(stop),
                          L::text(c.foreign ? QStringLiteral("write.mode.natural.fromForeign")
                                            : QStringLiteral("write.mode.") + QString::fromLatin1(c.mode)));
            }
        }
        EXPECT_EQ(selected, 1);
        test::expectTabReachesEveryControl(*view, c.name);
    }
}

// A window measured before its next frame (a bubble placed as it is shown) reads the chips' height for their new
// width: their rows follow a resize at once, also one made while they were hidden.
TEST_F(WriteViewsTest, TheChipsRowsFollowANewWidthAtOnce)
{
    struct Case {
        const char* name;
        qreal width;
        bool hidden; // resized while hidden, then shown
    };
    const QVariantMap properties{{QStringLiteral("foreign"), false}, {QStringLiteral("mode"), QStringLiteral("fix")}};
    // The chips are the host's first child. An empty child list gives null here and no crash.
    const auto chipsOf = [](QQuickView& view) { return view.rootObject()->childItems().value(0); };
    // This one view goes through all cases, each starting at the width the last one left: from 268
    // to 640, 180, 640 and 150. A new case must therefore be chosen with the one before it in
    // mind.
    auto view = views.show(chipsView, properties);
    ASSERT_TRUE(view);
    test::drainEvents();
    for (const Case& c : std::initializer_list<Case>{
             {"wider, on one row", 640, false},
             {"narrower, on more rows", 180, false},
             {"wider while hidden", 640, true},
             {"narrower while hidden", 150, true},
         }) {
        SCOPED_TRACE(c.name);
        // As chips laid out at that width from the start.
        auto built = views.show(chipsView, properties);
        ASSERT_TRUE(built);
        chipsOf(*built)->setWidth(c.width);
        test::drainEvents();
        const qreal rows = chipsOf(*built)->implicitHeight();

        QQuickItem* chips = chipsOf(*view);
        ASSERT_TRUE(chips);
        // If both heights were equal, the checks below would pass without any new layout.
        ASSERT_NE(chips->implicitHeight(), rows) << "the case must change the rows";
        if (c.hidden)
            chips->setVisible(false);
        // No events are handled between the new width and the first check. That is the point of
        // the test: the height must be right at once, before a frame is drawn. The second check,
        // after the events, shows that it does not move again.
        chips->setWidth(c.width);
        chips->setVisible(true);
        EXPECT_EQ(chips->implicitHeight(), rows);
        test::drainEvents();
        EXPECT_EQ(chips->implicitHeight(), rows);
    }
}

// The list creates the given component below its rows and sets "change" on each copy. The default
// of -1 lies outside the valid indexes, so a copy that was never told its change shows up in the
// result.
TEST_F(WriteViewsTest, TheViewPlacedBelowARowLearnsItsChange)
{
    const QString belowView = QStringLiteral(R"(import QtQuick
import Vantrop.Ui as Ui
import Vantrop.Write
Rectangle {
    id: root
    required property WriteResultModel check
    width: 420
    height: why.implicitHeight
    WriteWhyView {
        id: why
        width: 420
        check: root.check
        below: Component { Text { objectName: "below"; property int change: -1; text: "thread " + change } }
    }
}
)");
    WriteResultModel model(&defaults);
    model.whyPanel()->setWhyOpen(true);
    model.apply(fixResult(), utf8(draft), WriteMode::fix);
    auto view = views.show(belowView, {{QStringLiteral("check"), QVariant::fromValue(&model)}});
    ASSERT_TRUE(view);
    test::drainEvents();
    QList<int> changes;
    // Searches the item tree to any depth and leaves out hidden copies. It is a std::function
    // because a plain lambda cannot call itself by name.
    const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
        if (item->objectName() == QLatin1String("below") && item->isVisible())
            changes.append(item->property("change").toInt());
        for (QQuickItem* child : item->childItems())
            visit(child);
    };
    visit(view->rootObject());
    // The walk follows the item tree, whose order need not be that of the rows. Sorting leaves the
    // question of whether each of the five changes was handed over exactly once.
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(changes, (QList<int>{0, 1, 2, 3, 4}));
}

} // namespace
} // namespace vantrop
