// Renders the writing box in every phase, in the panel and in the card form, to PNG contact sheets
// (build/snapshots/writebox-light.png and -dark.png), and checks what its controls offer and where Tab goes.
#include "app/ui/Appearance.h"
#include "app/ui/UsageModeState.h"
#include "app/writebox/WriteBoxActions.h"
#include "app/writebox/WriteBoxModel.h"
#include "core/api/ApiError.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/Errors.h"
#include "core/foundation/RawEnum.h"

#include "WriteBoxFixture.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"
#include "support/WindowPicture.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextCharFormat>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vantrop {
namespace {

using test::Shot;
using test::WriteBoxFixture;

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Builds one entry of a result's change list; the kind is "grammar" for each, so cases that need
// something else set it on the result afterwards.
WriteChange change(const char* from, const char* to, const char* note)
{
    WriteChange c;
    c.from = utf8(from);
    c.to = utf8(to);
    c.kind = QStringLiteral("grammar");
    c.note = utf8(note);
    return c;
}

const char* const typed = "i has a apple and i eat it every days.";
const char* const corrected = "I have an apple and I eat it every day.";

// The answer to `typed`, with three listed changes. The capital "I" also differs between the two
// sentences but has no entry, so the change list is shorter than the full difference.
WriteResult appleResult()
{
    WriteResult r = test::fixResult(utf8(corrected));
    r.meaning = utf8("我有一个苹果，我每天都吃。");
    r.changes = {change("has", "have", "\"I\" takes \"have\"."), change("a", "an", "\"an\" comes before a vowel."),
                 change("days", "day", "\"Every\" takes a singular noun.")};
    return r;
}

// Plays an input method by sending the event straight to the field. A preedit such as "nihao" is
// underlined over its 5 characters and stays uncommitted; an empty preedit with a commit string
// ends the composition. The commit is tested with isNull(), so the default argument leaves it out
// altogether.
void compose(QQuickItem* field, const QString& preedit, const QString& commit = QString())
{
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    QList<QInputMethodEvent::Attribute> attributes;
    if (!preedit.isEmpty())
        attributes.append({QInputMethodEvent::TextFormat, 0, int(preedit.size()), underlined});
    QInputMethodEvent event(preedit, attributes);
    if (!commit.isNull())
        event.setCommitString(commit);
    QCoreApplication::sendEvent(field, &event);
    test::drainEvents();
}

// The window's first child item is the view's root, which hands out its text field as a property.
// The root is used unchecked, so the box must have been opened before.
QQuickItem* inputField(WriteBoxFixture& box)
{
    return box.controller->window()->contentItem()->childItems().value(0)->property("inputField").value<QQuickItem*>();
}

// The panel in one state, reached through the real cycle.
struct PanelState {
    // `target` decides whether the box is opened for an application or without one, as from the
    // menu. `reach` runs on the box already open and may leave work waiting; the caller settles
    // it.
    const char* caption;
    bool target;
    std::function<void(WriteBoxFixture&)> reach;
};

// Each state starts from a fresh box, so the first check it asks for has index 0. Typing schedules
// a check, elapse() sends it, and reply() or fail() ends it; leaving out the last step keeps the
// box in its running state.
const std::vector<PanelState> panelStates{
    {"panel: empty, into an application", true, [](WriteBoxFixture&) {}},
    {"panel: empty, opened from the menu", false, [](WriteBoxFixture&) {}},
    {"panel: composing", true,
     [](WriteBoxFixture& b) {
         b.type(utf8("我想说 "));
         QQuickItem* field = inputField(b);
         field->forceActiveFocus();
         // The text "我想说 " has 4 characters with its space, so 4 puts the cursor at the end and
         // the composition follows the committed text.
         field->setProperty("cursorPosition", 4);
         compose(field, QStringLiteral("nihao"));
         b.settle();
     }},
    {"panel: first check running", true,
     [](WriteBoxFixture& b) {
         b.type(utf8(typed));
         b.elapse();
     }},
    {"panel: result", true,
     [](WriteBoxFixture& b) {
         b.type(utf8(typed));
         b.elapse();
         b.reply(0, appleResult());
     }},
    {"panel: result faded, updating", true,
     [](WriteBoxFixture& b) {
         b.type(utf8(typed));
         b.elapse();
         b.reply(0, appleResult());
         // The longer text asks for a second check that gets no answer, so the first result stays
         // in view while the update runs.
         b.type(utf8(typed) + QStringLiteral(" And pears"));
         b.elapse();
     }},
    {"panel: waiting to fill in", true,
     [](WriteBoxFixture& b) {
         b.type(utf8(typed));
         // No result has arrived yet, so the write-back has to wait for one; the state below does
         // the same without a target and waits to copy instead.
         b.controller->submit();
     }},
    {"panel: waiting to copy", false,
     [](WriteBoxFixture& b) {
         b.type(utf8(typed));
         b.controller->submit();
     }},
    {"panel: failed", true,
     [](WriteBoxFixture& b) {
         b.type(utf8(typed));
         b.elapse();
         b.fail(0, ApiError(QStringLiteral("The server is busy."), 503));
     }},
    {"panel: offline", true,
     [](WriteBoxFixture& b) {
         // The network goes before the typing. A check is still asked for, as fail(0) needs that
         // request to exist and would throw without it.
         b.setOnline(false);
         b.type(utf8(typed));
         b.elapse();
         b.fail(0, ApiError::network());
     }},
    {"panel: signed out, from the menu", false,
     [](WriteBoxFixture& b) {
         b.type(utf8(typed));
         b.elapse();
         b.fail(0, NeedLoginError());
     }},
    {"panel: natural, non-Latin text", true,
     [](WriteBoxFixture& b) {
         b.type(utf8("我想明天请假一天"));
         b.elapse();
         WriteResult r = test::fixResult(utf8("I'd like to take tomorrow off."), QStringLiteral("zh"));
         b.reply(0, r);
     }},
};

// The card over a model set the way the auto pop-up sets it.
struct CardState {
    // `current` false makes the committed text differ from the one the result was made for.
    const char* caption;
    bool learning;
    bool quickSaved;
    bool current;
};

const std::vector<CardState> cardStates{
    {"card: ready", true, false, true},
    {"card: quick saved", true, true, true},
    {"card: work mode", false, false, true},
    {"card: result of an older text", true, false, false},
};

// A small document around the view in its card form; the test passes the model and the actions to
// it as properties.
const char* const cardView = R"(
import QtQuick
import Vantrop.Writebox
WriteBoxView {
    card: true
}
)";

class WriteBoxViewsTest : public ::testing::Test {
protected:
    // The theme is shared by the whole process, so the override is taken back here. This also runs
    // when an assertion ends a test early, which a reset at the end of the body would miss.
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }
};

// Goes through all states once in light and once in dark and writes one sheet for each. The
// pictures are for looking at and are not compared: the test fails if a state cannot be reached or
// shown, or a sheet cannot be saved.
TEST_F(WriteBoxViewsTest, ContactSheets)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        Theme::shared().setOverride(appearance);
        QList<Shot> shots;
        for (const PanelState& state : panelStates) {
            SCOPED_TRACE(state.caption);
            WriteBoxFixture box;
            box.open(state.target ? std::optional(WriteBoxFixture::editor()) : std::nullopt);
            state.reach(box);
            box.settle();
            // A drawn frame lays the view out; the panel then takes the new size.
            box.controller->window()->grabWindow();
            box.settle();
            shots.append({QString::fromLatin1(state.caption), test::asSeen(*box.controller->window())});
        }
        for (const CardState& state : cardStates) {
            SCOPED_TRACE(state.caption);
            test::QuickViews views;
            WriteBoxModel model;
            WriteBoxActions actions;
            model.setTarget(QStringLiteral("Mousepad"));
            model.saving()->setKeepsLibrary(state.learning);
            model.saving()->setQuickSaved(state.quickSaved);
            // The result is stored together with the text it answers. The committed text set next
            // is held against it: equal to `typed` the result is current, with " more" added it
            // belongs to an older text.
            model.check()->apply(appleResult(), utf8(typed), WriteMode::fix);
            model.setCommittedText(state.current ? utf8(typed) : utf8(typed) + QStringLiteral(" more"));
            // No controller runs behind the card, so the phase is set by hand.
            model.setPhase(WriteBoxModel::Result);
            auto view =
                views.show(QString::fromLatin1(cardView), {{QStringLiteral("model"), QVariant::fromValue(&model)},
                                                           {QStringLiteral("actions"), QVariant::fromValue(&actions)}});
            ASSERT_TRUE(view);
            test::drainEvents();
            view->setColor(Qt::transparent); // the card's rounded corners over the sheet, as over another window
            shots.append({QString::fromLatin1(state.caption), test::asSeen(*view)});
        }
        const bool dark = isDark(appearance);
        const QImage picture = test::sheet(shots, dark ? QColor(0x16, 0x1a, 0x21) : Qt::white,
                                           dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 3);
        const QString path =
            folder + (dark ? QStringLiteral("/writebox-dark.png") : QStringLiteral("/writebox-light.png"));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

TEST_F(WriteBoxViewsTest, TabReachesEveryControl)
{
    for (const PanelState& state : panelStates) {
        WriteBoxFixture box;
        box.open(state.target ? std::optional(WriteBoxFixture::editor()) : std::nullopt);
        state.reach(box);
        box.settle();
        // The Tab check works on a QQuickView, so the controller's window must really be one.
        auto* panel = qobject_cast<QQuickView*>(box.controller->window());
        ASSERT_NE(panel, nullptr);
        test::expectTabReachesEveryControl(*panel, state.caption);
    }
}

// Presses each button by its label and expects exactly one action for it. The actions only note
// their name and leave the model alone, so the card stays in the result phase even after "close"
// and the next case finds it unchanged.
TEST_F(WriteBoxViewsTest, CardButtonsReportTheirGestures)
{
    struct Case {
        const char* key;
        const char* called;
    };
    test::QuickViews views;
    WriteBoxModel model;
    model.check()->apply(appleResult(), utf8(typed), WriteMode::fix);
    model.setCommittedText(utf8(typed));
    model.setPhase(WriteBoxModel::Result);
    WriteBoxActions actions;
    QStringList calls;
    actions.submit = [&] { calls.append(QStringLiteral("submit")); };
    actions.copy = [&] { calls.append(QStringLiteral("copy")); };
    actions.close = [&] { calls.append(QStringLiteral("close")); };
    actions.expand = [&] { calls.append(QStringLiteral("expand")); };
    actions.analyze = [&] { calls.append(QStringLiteral("analyze")); };
    actions.quickSave = [&] { calls.append(QStringLiteral("quickSave")); };
    // The chosen mode is noted too, so a button wired to the wrong mode fails: the formal one must
    // give "setMode formal".
    actions.setMode = [&](WriteMode mode) { calls.append(QStringLiteral("setMode ") + rawValue(mode)); };
    auto view = views.show(QString::fromLatin1(cardView), {{QStringLiteral("model"), QVariant::fromValue(&model)},
                                                           {QStringLiteral("actions"), QVariant::fromValue(&actions)}});
    ASSERT_TRUE(view);
    test::drainEvents();
    test::expectTabReachesEveryControl(*view, "card");
    for (const Case& c : std::initializer_list<Case>{
             {"writeBox.auto.replace", "submit"},
             {"writeBox.copy", "copy"},
             {"writeBox.auto.close.tip", "close"},
             {"writeBox.auto.expand", "expand"},
             {"tab.explain", "analyze"},
             {"action.quickSave", "quickSave"},
             {"write.mode.formal", "setMode formal"},
         }) {
        SCOPED_TRACE(c.key);
        calls.clear();
        ASSERT_TRUE(test::press(view->rootObject(), L::text(QString::fromLatin1(c.key))));
        EXPECT_EQ(calls, QStringList{QString::fromLatin1(c.called)});
    }
    // A change's undo in the list changes the check itself, through no action.
    calls.clear();
    // The list is opened first, since its undo buttons are what is pressed next.
    model.check()->whyPanel()->setWhyOpen(true);
    test::drainEvents();
    ASSERT_TRUE(test::press(view->rootObject(), L::text(QStringLiteral("check.item.undoLabel"))));
    EXPECT_FALSE(model.check()->undoneChanges().isEmpty());
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u' ').toStdString();

    // A result for an older text offers nothing to take.
    model.setCommittedText(utf8(typed) + QStringLiteral(" more"));
    test::drainEvents();
    for (const char* key : {"writeBox.auto.replace", "writeBox.copy", "tab.explain", "action.quickSave"}) {
        SCOPED_TRACE(key);
        calls.clear();
        // Whether the press found a button is left open on purpose: a control may be gone or
        // merely disabled, and what counts is that no action is called.
        test::press(view->rootObject(), L::text(QString::fromLatin1(key)));
        EXPECT_TRUE(calls.isEmpty());
    }
}

// A change's star saves to the library, which needs a session: it goes as soon as the session does, whether the
// result came before or after, and comes back with a sign-in.
TEST_F(WriteBoxViewsTest, TheStarIsOfferedOnlyWhileSignedIn)
{
    // `outBeforeResult` tells on which side of the result the session ends.
    struct Case {
        const char* name;
        bool outBeforeResult;
    };
    for (const Case& c :
         std::initializer_list<Case>{{"signed out over a result", false}, {"a result while signed out", true}}) {
        SCOPED_TRACE(c.name);
        // The usage mode is shared by the whole process, so it is set here and does not depend on
        // what ran before.
        UsageModeState::shared().set(UsageModes::learning);
        WriteBoxFixture box;
        box.open();
        if (c.outBeforeResult)
            box.setSignedIn(false);
        box.type(utf8(typed));
        box.elapse();
        WriteResult result = appleResult();
        result.changes[0].severity = QStringLiteral("translation");
        box.reply(0, result);
        // Holds in both cases: an answer that arrives while signed out is still shown as a result.
        ASSERT_EQ(box.model().phase(), WriteBoxModel::Result);
        box.model().check()->whyPanel()->setWhyOpen(true);
        box.settle();
        QQuickItem* root = box.controller->window()->contentItem()->childItems().value(0);
        ASSERT_NE(root, nullptr);
        const QString star = L::text(u"action.saveToLibrary"_qs);
        if (!c.outBeforeResult) {
            // Only the case still signed in can show the star here. Seeing it first proves that
            // its later absence comes from the end of the session and not from a wrong label.
            EXPECT_NE(test::control(root, star), nullptr);
            box.setSignedIn(false);
            box.settle();
        }
        EXPECT_EQ(test::control(root, star), nullptr);
        box.setSignedIn(true);
        box.settle();
        EXPECT_NE(test::control(root, star), nullptr);
    }
}

TEST_F(WriteBoxViewsTest, InputReportsCompositionAndHeight)
{
    WriteBoxFixture box;
    box.open();
    EXPECT_EQ(box.model().inputHeight(), WriteBoxModel::minInputHeight);
    box.type(utf8("我想说 "));
    box.elapse();
    // The count so far is the baseline, so the checks below look only at what the composition
    // adds.
    const std::size_t before = box.asked().size();
    QQuickItem* field = inputField(box);
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    field->setProperty("cursorPosition", 4);

    // Composed text is in the whole text only; nothing is checked while it is composed.
    compose(field, QStringLiteral("nihao"));
    box.settle();
    // While "nihao" is composed the whole text has 9 characters and the committed text keeps its
    // 4.
    EXPECT_EQ(box.model().text(), utf8("我想说 nihao"));
    EXPECT_EQ(box.model().committedText(), utf8("我想说 "));
    EXPECT_TRUE(box.model().composing());
    box.elapse();
    // Every delay has just run out, so an unchanged count means that no check was waiting, not
    // that it was merely late.
    EXPECT_EQ(box.asked().size(), before);

    // Committing the candidate ends the composition and schedules the check.
    compose(field, QString(), utf8("你好"));
    box.settle();
    EXPECT_FALSE(box.model().composing());
    EXPECT_EQ(box.model().committedText(), utf8("我想说 你好"));
    EXPECT_EQ(box.model().text(), box.model().committedText());
    box.elapse();
    // Exactly one more request: the composing steps before must not leave a check of their own
    // behind.
    ASSERT_EQ(box.asked().size(), before + 1);
    EXPECT_EQ(box.asked().back().text, utf8("我想说 你好"));

    // A press outside while composing leaves the box open.
    compose(field, QStringLiteral("ma"));
    box.settle();
    ASSERT_TRUE(box.model().composing());
    ASSERT_NE(box.clicks(), nullptr);
    // The point lies 50 beyond the bottom right corner in both directions, so it is clearly
    // outside the panel.
    box.clicks()->press(box.controller->window()->geometry().bottomRight() + QPoint(50, 50));
    EXPECT_TRUE(box.controller->isOpen());
    // Commits "ma" to end the composition before the field is given a new text.
    compose(field, QString(), QStringLiteral("ma"));
    box.settle();

    // The input grows with its text up to its greatest height.
    box.type(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight"));
    // Drawing a frame lays out the eight lines; settling then lets the new height reach the model,
    // where it stops at the maximum.
    box.controller->window()->grabWindow();
    box.settle();
    EXPECT_EQ(box.model().inputHeight(), WriteBoxModel::maxInputHeight);
}

// Walks the two keys through the real panel: first Return with a result at hand, then Return
// without one, which leaves a write-back pending for Escape to cancel.
TEST_F(WriteBoxViewsTest, ReturnAndEscapeInTheInput)
{
    WriteBoxFixture box;
    box.open();
    box.type(utf8(typed));
    box.elapse();
    box.reply(0, appleResult());
    auto* panel = qobject_cast<QQuickView*>(box.controller->window());
    ASSERT_NE(panel, nullptr);
    QQuickItem* field = inputField(box);
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();

    // Shift+Return breaks the line (a new text, no write-back); Return writes back the current result.
    QTest::keyClick(panel, Qt::Key_Return, Qt::ShiftModifier);
    box.settle();
    EXPECT_EQ(box.model().committedText(), utf8(typed) + QStringLiteral("\n"));
    EXPECT_TRUE(box.pasted().empty());
    // The check of the text with the line break is never answered, yet the corrected sentence is
    // written back: a line break at the end leaves the earlier result current.
    QTest::keyClick(panel, Qt::Key_Return);
    box.settle();
    ASSERT_EQ(box.pasted().size(), 1u);
    EXPECT_EQ(box.pasted()[0].text, utf8(corrected));

    // Escape cancels a pending write-back first, then closes the box.
    box.open();
    box.type(QStringLiteral("another text"));
    QQuickItem* again = inputField(box);
    again->forceActiveFocus();
    // This text has had no answer, so Return can only leave the write-back pending. The panel
    // pointer from before is used again, so the box must reopen in the same window.
    QTest::keyClick(panel, Qt::Key_Return);
    box.settle();
    EXPECT_TRUE(box.model().pendingSubmit());
    QTest::keyClick(panel, Qt::Key_Escape);
    box.settle();
    EXPECT_FALSE(box.model().pendingSubmit());
    // The first Escape is used up by the cancelled write-back, so the box must still be open; only
    // the second one closes it.
    EXPECT_TRUE(box.controller->isOpen());
    QTest::keyClick(panel, Qt::Key_Escape);
    box.settle();
    EXPECT_FALSE(box.controller->isOpen());
}

} // namespace
} // namespace vantrop
