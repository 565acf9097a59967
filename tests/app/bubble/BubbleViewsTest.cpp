// Renders the capture bubble in every state into PNG contact sheets (build/snapshots/bubble-light.png and -dark.png)
// for people to look at; checks which controls each state offers to the Tab key, what each control calls, and how
// the text input reports edits.
#include "app/ask/AskEntry.h"
#include "app/bubble/BubbleMetrics.h"
#include "app/bubble/CaptureViewModel.h"
#include "app/ui/Appearance.h"
#include "core/foundation/L.h"
#include "core/language/ExpressService.h"
#include "support/AsyncTestHelpers.h"
#include "support/QuickViews.h"
#include "support/SnapshotLanguage.h"
#include "support/ViewChecks.h"

#include <QAccessible>
#include <QDir>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace vantrop {
namespace {

using test::Shot;

// A whole QML document in a string, loaded anew for each bubble; `show` supplies the `viewModel`
// and `metrics` properties by these exact names, so renaming either in the QML breaks every test
// that goes through `show`.
const QString bubbleView = QStringLiteral("import Vantrop.Bubble\nBubbleView {}");

// Decodes the bytes of a literal as UTF-8 and returns an owned string. The sample texts below are
// plain `char` arrays, so their Chinese and Japanese characters need this explicit decoding.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// The language of the captured text decides which controls a row of `looks` expects. The English
// text brings a speak button in the header and the save controls; the Japanese one brings neither
// in a plain translation, but a control that copies the English.
const char* const english = "The meeting has been moved to Thursday afternoon because the client cannot make it.";
const char* const translated = "会议改到了星期四下午，因为客户来不了。";
const char* const japanese = "明日の会議は午後三時からに変更になりました。";

// Builds the request a model starts from. By default the bubble begins as working on a
// translation; with `BubbleState::Input` and an empty text it waits for typing instead.
CaptureRequest captured(const QString& text, BubbleState start = BubbleState::Translating)
{
    CaptureRequest request;
    request.start = start;
    request.text = text;
    request.source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Text Editor"), std::nullopt};
    return request;
}

// The two flags choose the buttons below the message independently of its wording: with both false
// the bubble keeps just pin and close, `settings` adds the system settings button, and `retake`
// adds the button for another capture before it.
CaptureRequest notice(const char* message, bool retake, bool settings)
{
    CaptureRequest request;
    request.start = BubbleState::Notice;
    request.source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Text Editor"), std::nullopt};
    request.notice = QString::fromUtf8(message);
    request.canRetake = retake;
    request.opensSystemSettings = settings;
    return request;
}

// Carries no text, so a look that needs some sets it on the model in its `prepare` step. The
// `quick` flag makes the expected controls lose the two tabs, and makes `show` use the roomy
// width.
CaptureRequest quick()
{
    CaptureRequest request;
    request.start = BubbleState::Input;
    request.source = CaptureSource::manual;
    request.quick = true;
    return request;
}

// Puts a finished translation straight into the model, with no service involved, so the look is
// the same on every run. Within `prepare` this happens before the view exists, and the view is
// then built in its final state.
void answer(CaptureViewModel& model, const QString& translation)
{
    model.answer()->setTranslation(translation);
    model.setState(BubbleState::Translated);
}

// The first stage of a how-to-say answer for the Japanese text; with `more`, the second stage too.
void express(CaptureViewModel& model, bool more, bool failed = false)
{
    // The same sentence goes into the express card and into the plain translation further down, so
    // both parts of the model agree on the answer.
    const QString best = QStringLiteral("Tomorrow's meeting has been moved to 3 pm.");
    model.express()->begin(ExpressBest{QStringLiteral("ja"), QString(), best,
                                       QStringLiteral("\"Has been moved\" sounds natural for schedule changes."),
                                       QStringLiteral("sentence")},
                           model.normalizedText());
    // The second stage adds two alternatives and one key phrase. In the Tab order each alternative
    // brings a speak and a save control and the phrase brings a save: 2 * 2 + 1 = 5 more stops
    // than the first stage has.
    if (more) {
        model.express()->applyMore(
            ExpressMore{{{QStringLiteral("The meeting tomorrow now starts at 3 pm."), QStringLiteral("casual")},
                         {QStringLiteral("We have rescheduled tomorrow's meeting to 3 pm."), QStringLiteral("formal")}},
                        {{QStringLiteral("reschedule"), utf8("予定を変更する")}},
                        QStringLiteral("Use \"move to\" or \"push back to\" for a new time.")});
    }
    // Marks the second stage as failed while keeping the first. The look that uses it expects the
    // same controls as the first stage alone, so the failure adds no stop for Tab.
    if (failed)
        model.express()->markFailed();
    model.answer()->setTranslation(best);
    // `show` reads this flag to pick the roomy width, which is why it has to be set during
    // `prepare`, before the metrics are worked out.
    model.answer()->setExpress(true);
    model.setState(BubbleState::Translated);
}

// One state of the bubble: how the model is made and brought there, and the controls Tab reaches in their order
// (the keys of their accessible names).
struct Look {
    // Serves as the label on the contact sheet and as the trace in failure messages. It is read as
    // Latin-1, so other characters would come out wrong in the picture.
    const char* caption;
    // A factory instead of a finished request, so each bubble starts from a fresh one.
    std::function<CaptureRequest()> request;
    // Runs on the model after its actions are set and before the view is created.
    std::function<void(CaptureViewModel&)> prepare;
    // Keys, not visible names: the Tab test turns them into text in the current language when it
    // compares. A key is repeated as often as Tab meets a control of that name.
    QStringList controls;
    // Used by the rendering test to draw the focus mark; the Tab test ignores it. Null leaves the
    // focus where the view puts it.
    const char* focused = nullptr; // the key of the control given the keyboard focus, as a Tab press would
};

// The order is part of the expectation, from left to right as Tab goes. The first two act on the
// source text; looks with Japanese text put `bubble.copySource` before `bare` instead, since they
// offer no speaking of the source.
const QStringList header{QStringLiteral("action.speak"), QStringLiteral("bubble.copySource"),
                         QStringLiteral("bubble.expand"), QStringLiteral("bubble.pin"), QStringLiteral("common.close")};
// The header while there is no capture to speak or copy. It holds for the input looks even when
// text has already been typed.
const QStringList bare{QStringLiteral("bubble.expand"), QStringLiteral("bubble.pin"), QStringLiteral("common.close")};
// A notice offers no continuing in the sidebar.
const QStringList noticeBare{QStringLiteral("bubble.pin"), QStringLiteral("common.close")};

// The one table behind both the contact sheets and the Tab test. A new row is therefore rendered
// in light and dark and has its Tab order checked without further code; its position here is its
// position on the sheet.
std::vector<Look> looks()
{
    const auto nothing = [](CaptureViewModel&) {};
    // The English sentence has 83 characters, 84 with the space, so eight copies give 672 and the
    // cut leaves 601. That is seven whole copies (588) and 13 characters more, ending in a letter,
    // so trimming spaces at the ends would not shorten it. At this length `action.saveToLibrary`
    // drops out of the Tab order while `action.quickSave` stays.
    const QString longText = QString(utf8(english) + QLatin1Char(' ')).repeated(8).left(601);
    return {
        {"input, empty", [] { return captured(QString(), BubbleState::Input); }, nothing,
         bare + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs}},
        {"input, typed", [] { return captured(utf8(english), BubbleState::Input); }, nothing,
         bare + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs}},
        {"input, native-language text typed", [] { return captured(utf8(japanese), BubbleState::Input); }, nothing,
         bare + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs}},
        {"working", [] { return captured(utf8(english)); }, nothing,
         header + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs, u"tab.explain"_qs,
                              u"action.quickSave"_qs}},
        {"translated", [] { return captured(utf8(english)); }, [](CaptureViewModel& m) { answer(m, utf8(translated)); },
         header + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs,
                              u"bubble.translation.aria"_qs, u"tab.explain"_qs, u"action.saveToLibrary"_qs,
                              u"action.quickSave"_qs}},
        {"translated, Tab on the translation", [] { return captured(utf8(english)); },
         [](CaptureViewModel& m) { answer(m, utf8(translated)); },
         header + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs,
                              u"bubble.translation.aria"_qs, u"tab.explain"_qs, u"action.saveToLibrary"_qs,
                              u"action.quickSave"_qs},
         "bubble.translation.aria"},
        {"translated, pinned", [] { return captured(utf8(english)); },
         [](CaptureViewModel& m) {
             answer(m, utf8(translated));
             // Pinning changes the look and not the Tab order: the expected controls equal those
             // of the unpinned translation.
             m.setPinned(true);
         },
         header + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs,
                              u"bubble.translation.aria"_qs, u"tab.explain"_qs, u"action.saveToLibrary"_qs,
                              u"action.quickSave"_qs}},
        {"translated, saving", [] { return captured(utf8(english)); },
         [](CaptureViewModel& m) {
             answer(m, utf8(translated));
             // While a save is running both save controls leave the Tab order, so the list ends at
             // `tab.explain`.
             m.saving()->setSaving(true);
         },
         header + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs,
                              u"bubble.translation.aria"_qs, u"tab.explain"_qs}},
        {"translated native-language text", [] { return captured(utf8(japanese)); },
         [](CaptureViewModel& m) { answer(m, QStringLiteral("The meeting tomorrow now starts at 3 pm.")); },
         QStringList{u"bubble.copySource"_qs} + bare +
             QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs,
                         u"bubble.translation.aria"_qs, u"tab.explain"_qs, u"bubble.copyEnglish"_qs}},
        {"translated into English, the way to the grammar check", [] { return captured(utf8(japanese)); },
         [](CaptureViewModel& m) {
             answer(m, QStringLiteral("The meeting tomorrow now starts at 3 pm."));
             // The flag adds one link, which Tab reaches right after the translation and before
             // `tab.explain`.
             m.answer()->setShowToGrammar(true);
         },
         QStringList{u"bubble.copySource"_qs} + bare +
             QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs,
                         u"bubble.translation.aria"_qs, u"express.toGrammar.link"_qs, u"tab.explain"_qs,
                         u"bubble.copyEnglish"_qs}},
        {"express, first stage", [] { return captured(utf8(japanese)); },
         [](CaptureViewModel& m) { express(m, false); },
         QStringList{u"bubble.copySource"_qs} + bare +
             QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs, u"action.speak"_qs,
                         u"express.copy.aria"_qs, u"action.saveToLibrary"_qs, u"tab.explain"_qs,
                         u"action.saveToLibrary"_qs}},
        {"express, both stages", [] { return captured(utf8(japanese)); }, [](CaptureViewModel& m) { express(m, true); },
         QStringList{u"bubble.copySource"_qs} + bare +
             QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs, u"action.speak"_qs,
                         u"express.copy.aria"_qs, u"action.saveToLibrary"_qs, u"action.speak"_qs,
                         u"action.saveToLibrary"_qs, u"action.speak"_qs, u"action.saveToLibrary"_qs,
                         u"action.saveToLibrary"_qs, u"tab.explain"_qs, u"action.saveToLibrary"_qs}},
        {"express, second stage failed", [] { return captured(utf8(japanese)); },
         [](CaptureViewModel& m) { express(m, false, true); },
         QStringList{u"bubble.copySource"_qs} + bare +
             QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs, u"action.speak"_qs,
                         u"express.copy.aria"_qs, u"action.saveToLibrary"_qs, u"tab.explain"_qs,
                         u"action.saveToLibrary"_qs}},
        {"translated, work mode", [] { return captured(utf8(english)); },
         [](CaptureViewModel& m) {
             // Without a library to keep words in, neither save control is offered, although the
             // translation is complete; the expected list equals that of the saving look.
             m.saving()->setKeepsLibrary(false);
             answer(m, utf8(translated));
         },
         header + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs,
                              u"bubble.translation.aria"_qs, u"tab.explain"_qs}},
        {"translated, 601 characters", [longText] { return captured(longText); },
         [](CaptureViewModel& m) { answer(m, utf8(translated).repeated(12)); },
         header + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs,
                              u"bubble.translation.aria"_qs, u"tab.explain"_qs, u"action.quickSave"_qs}},
        {"translated, clipped", [] { return captured(utf8(english)); },
         [](CaptureViewModel& m) {
             answer(m, utf8(translated));
             // Gives the answer a clipped length much larger than the sample text. The expected
             // controls stay those of an ordinary translation, so this row matters mainly for its
             // picture.
             m.answer()->setClippedLength(5000);
         },
         header + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs,
                              u"bubble.translation.aria"_qs, u"tab.explain"_qs, u"action.saveToLibrary"_qs,
                              u"action.quickSave"_qs}},
        {"failed with the server's message", [] { return captured(utf8(english)); },
         [](CaptureViewModel& m) {
             // This look carries a message of its own, while the next failed look sets none. Both
             // expect the same controls: retry takes the translation's place, and quick save
             // remains although there is nothing to save to the library.
             m.answer()->setError(QStringLiteral("The translation service is busy. Please try again in a minute."));
             m.setState(BubbleState::Failed);
         },
         header + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs, u"common.retry"_qs,
                              u"tab.explain"_qs, u"action.quickSave"_qs}},
        {"failed, Tab on retry", [] { return captured(utf8(english)); },
         [](CaptureViewModel& m) { m.setState(BubbleState::Failed); },
         header + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs, u"common.retry"_qs,
                              u"tab.explain"_qs, u"action.quickSave"_qs},
         "common.retry"},
        {"sign-in needed", [] { return captured(utf8(english)); },
         [](CaptureViewModel& m) { m.setState(BubbleState::NeedLogin); },
         header +
             QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs, u"common.login"_qs}},
        {"notice, Tab on pin", [] { return notice("The clipboard holds no text.", false, false); }, nothing, noticeBare,
         "bubble.pin"},
        {"notice, access refused",
         [] { return notice("Vantrop may not read the clipboard. Allow it in the system settings.", false, true); },
         nothing, noticeBare + QStringList{u"action.openSystemSettings"_qs}},
        {"notice, retake and settings", [] { return notice("No text was found in the screenshot.", true, true); },
         nothing, noticeBare + QStringList{u"bubble.retake"_qs, u"action.openSystemSettings"_qs}},
        {"quick translate", quick, nothing, bare + QStringList{u"bubble.input.aria"_qs}},
        {"quick translate, answered", quick,
         [](CaptureViewModel& m) {
             // The quick bubble starts empty, so the text has to be set here. Having a text and an
             // answer is what lets this look expect the full `header` in place of `bare`.
             m.setText(QStringLiteral("serendipity"));
             answer(m, utf8("机缘巧合；意外发现珍奇事物的本领"));
         },
         header + QStringList{u"bubble.input.aria"_qs, u"bubble.translation.aria"_qs}},
        {"quick translate, asked", quick,
         [](CaptureViewModel& m) {
             m.setText(QStringLiteral("serendipity"));
             AskEntry::Init init;
             init.text = QStringLiteral("serendipity");
             init.card = AskCard::translation();
             std::shared_ptr<AskEntry> entry = AskEntry::create(std::move(init));
             entry->translationCard()->setTranslation(utf8("机缘巧合；意外发现珍奇事物的本领"));
             // The entry is completed before it is handed over: the move in the next statement
             // leaves `entry` null, so nothing may be done through it afterwards.
             entry->request()->setPhase(AskPhase::done());
             m.asks()->append(std::move(entry));
         },
         // The card in place of the translation, with its own controls.
         bare + QStringList{u"bubble.input.aria"_qs, u"action.speak"_qs, u"common.copy"_qs, u"ask.switch.ask"_qs,
                            u"ask.switch.explain"_qs, u"action.saveToLibrary"_qs, u"action.quickSave"_qs}},
        {"long source line",
         [] {
             CaptureRequest request = captured(utf8(english));
             // An overlong host tests how the source line gives way to the header's buttons. The
             // controls are those of any translated text, so the effect is to be seen on the
             // sheet.
             request.source.host = QStringLiteral("docs.internal.very-long-subdomain.example-corporation.com");
             return request;
         },
         [](CaptureViewModel& m) { answer(m, utf8(translated)); },
         header + QStringList{u"tab.translate"_qs, u"tab.grammar.full"_qs, u"bubble.input.aria"_qs,
                              u"bubble.translation.aria"_qs, u"tab.explain"_qs, u"action.saveToLibrary"_qs,
                              u"action.quickSave"_qs}},
    };
}

// The names of the controls Tab visits from the first one until the focus comes back.
QStringList tabWalk(QQuickView& view)
{
    // Key presses reach an item through the window's active focus, so the window is activated and
    // the events are drained before the first Tab.
    view.requestActivate();
    test::drainEvents();
    QStringList names;
    QQuickItem* first = nullptr;
    // The limit ends the walk if the focus gets caught in a loop that never returns to the first
    // control. The longest list in `looks` has 17 stops, well below 40; a row with more than that
    // would need a higher limit.
    for (int press = 0; press < 40; ++press) {
        QTest::keyClick(&view, Qt::Key_Tab);
        QQuickItem* focused = view.activeFocusItem();
        // Stops before appending, so the first control is listed once. A walk also ends when no
        // item has the focus, which gives a short list and a clear mismatch for the caller.
        if (!focused || focused == first)
            break;
        if (!first)
            first = focused;
        names.append(test::accessibleName(focused));
    }
    return names;
}

// The background of the contact sheet.
QColor sheetColor(bool dark)
{
    // Shared by the sheet and by `show`, which darkens it slightly behind the card so that the
    // rounded corners stand out from the sheet.
    return dark ? QColor(0x16, 0x1a, 0x21) : QColor(0xe9, 0xec, 0xf1);
}

// A model with its view, every action recorded by name.
struct Bubble {
    // Declared before the view so that it is destroyed after it: the QML holds a plain pointer to
    // this model and must not outlive it.
    std::unique_ptr<CaptureViewModel> model;
    std::unique_ptr<QQuickView> view;
    // The recorded actions keep a reference to this list, so a `Bubble` has to stay at one
    // address. `show` creates it on the heap and hands over the pointer for that reason.
    QStringList calls;

    QQuickItem* root() const { return view->rootObject(); }
};

// Each test asks `show` for bubbles, drives them through the view or the accessible names, and
// reads the results from the model and from `Bubble::calls`.
class BubbleViewsTest : public ::testing::Test {
protected:
    // The tests find controls by their accessible names and query their accessible interfaces, so
    // accessibility is switched on without waiting for an assistive technology to ask for it.
    void SetUp() override { QAccessible::setActive(true); }
    // The theme is shared by the whole process. Clearing the override here also covers a test that
    // an `ASSERT` ends early, so the dark appearance does not leak into the next one.
    void TearDown() override { Theme::shared().setOverride(std::nullopt); }

    // Builds model, actions, prepared state, metrics and view in that order; each step reads what
    // the one before it left. Returns null when the view could not be made, so callers assert the
    // result before using `root()`.
    std::unique_ptr<Bubble> show(const CaptureRequest& request,
                                 const std::function<void(CaptureViewModel&)>& prepare = {})
    {
        auto bubble = std::make_unique<Bubble>();
        bubble->model = std::make_unique<CaptureViewModel>(request);
        QStringList& calls = bubble->calls;
        // Makes an action that appends its own name. The inner lambda keeps the bare `name`
        // pointer, which is fine for string literals because they last as long as the program; a
        // temporary string would not do.
        const auto record = [&calls](const char* name) {
            return [&calls, name] { calls.append(QLatin1String(name)); };
        };
        BubbleActions actions;
        actions.speak = record("speak");
        actions.copy = record("copy");
        actions.togglePin = record("togglePin");
        actions.close = record("close");
        actions.translate = record("translate");
        actions.retry = record("retry");
        actions.edited = record("edited");
        actions.login = record("login");
        actions.save = record("save");
        actions.quickSave = record("quickSave");
        actions.retake = record("retake");
        actions.openSystemSettings = record("openSystemSettings");
        actions.copyEnglish = record("copyEnglish");
        actions.maximize = record("maximize");
        // Records its argument too, so a test can tell the tabs apart. Any tab other than
        // `Grammar` is recorded as translate.
        actions.selectTab = [&calls](BubbleTab tab) {
            calls.append(tab == BubbleTab::Grammar ? u"selectTab grammar"_qs : u"selectTab translate"_qs);
        };
        bubble->model->setActions(std::move(actions));
        if (prepare)
            prepare(*bubble->model);
        // As the window measures it: roomier for a quick bubble and for the express card.
        BubbleMetrics metrics = BubbleMetrics::make(int(bubble->model->normalizedText().size()), 1440, 900);
        // Comes after `prepare`, which may have set the express flag. Taking the maximum widens a
        // narrow bubble and leaves one that its text already made wider as it is.
        if (bubble->model->quick() || bubble->model->answer()->isExpress())
            metrics.width = std::max(metrics.width, BubbleMetrics::roomyWidth);
        // The model goes in as an initial property, so bindings have it from the start. It is a
        // plain pointer; the `Bubble` keeps the ownership.
        bubble->view = views.show(bubbleView, {{QStringLiteral("viewModel"), QVariant::fromValue(bubble->model.get())},
                                               {QStringLiteral("metrics"), QVariant::fromValue(metrics)}});
        if (!bubble->view)
            return nullptr;
        // As a compositor shows the panel: the desktop (the sheet's colour) outside the card's rounded corners.
        bubble->view->setColor(sheetColor(Theme::shared().dark()).darker(115));
        // Lets pending layout and focus changes finish, so callers can measure or press at once.
        test::drainEvents();
        return bubble;
    }

    // A member of the fixture, so it outlives the bubbles that a test body holds in local
    // variables.
    test::QuickViews views;
};

// Compares no pixels: it fails when a view cannot be made, a named control cannot be focused or a
// sheet cannot be saved. Judging the pictures is left to people.
TEST_F(BubbleViewsTest, RendersEveryStateInLightAndDark)
{
    const QString folder = vantrop::test::snapshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // Set before any bubble is shown, because `show` reads the theme when it colours the
        // window.
        Theme::shared().setOverride(appearance);
        QList<Shot> shots;
        for (const Look& look : looks()) {
            SCOPED_TRACE(look.caption);
            std::unique_ptr<Bubble> bubble = show(look.request(), look.prepare);
            ASSERT_TRUE(bubble);
            // The focus mark is drawn for a control in an active window, so the window is
            // activated before the named control gets the focus.
            if (look.focused) {
                bubble->view->requestActivate();
                EXPECT_TRUE(test::focusByName(bubble->root(), L::text(QString::fromLatin1(look.focused))));
            }
            // Sized as the window sizes its panel: to whole pixels at least as large as the view wants.
            bubble->view->resize(int(std::ceil(bubble->root()->implicitWidth())),
                                 int(std::ceil(bubble->root()->implicitHeight())));
            test::drainEvents();
            // The grab comes after the events are drained, so the picture shows the layout at the
            // new size and not the one before the resize.
            shots.append({QString::fromLatin1(look.caption), bubble->view->grabWindow()});
        }
        const bool dark = isDark(appearance);
        const QImage picture =
            test::sheet(shots, sheetColor(dark), dark ? QColor(0xeb, 0xee, 0xf3) : QColor(0x16, 0x1a, 0x21), 4);
        const QString path = folder + (dark ? u"/bubble-dark.png"_qs : u"/bubble-light.png"_qs);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
}

TEST_F(BubbleViewsTest, TabReachesTheControlsOfEachStateInOrder)
{
    for (const Look& look : looks()) {
        SCOPED_TRACE(look.caption);
        std::unique_ptr<Bubble> bubble = show(look.request(), look.prepare);
        ASSERT_TRUE(bubble);
        QStringList expected;
        // Keys become visible names at this point, in the language in use when the bubble was
        // shown, so the test holds for whichever language that is.
        for (const QString& key : look.controls)
            expected.append(L::text(key));
        QStringList walked = tabWalk(*bubble->view);
        // The walk starts wherever the focus was; compare it as a cycle from the first control.
        const qsizetype start = walked.indexOf(expected.value(0));
        // Rotates the walk to begin at the first expected control: a walk c, d, a, b with a
        // expected first has `start` 2 and becomes a, b, c, d. If the control was not met, `start`
        // is -1 and the walk stays as it is, to fail below with its full list. The first key of a
        // row should name a control that occurs once there, since `indexOf` takes the first match.
        if (start > 0)
            walked = walked.mid(start) + walked.mid(0, start);
        // Joining the names checks order, number and repeats at once, and a failure prints both
        // walks as readable lines.
        EXPECT_EQ(walked.join(u" | "), expected.join(u" | "));
        test::expectTabReachesEveryControl(*bubble->view, look.caption);
    }
}

// Presses one control per fresh bubble and compares the whole record, so a control that calls a
// second action as well fails just like one that calls none.
TEST_F(BubbleViewsTest, EachControlCallsItsAction)
{
    struct Case {
        const char* name;
        CaptureRequest request;
        std::function<void(CaptureViewModel&)> prepare;
        const char* control;
        QStringList calls;
    };
    const auto translatedEnglish = [](CaptureViewModel& m) { answer(m, utf8(translated)); };
    // One text with 601 characters and no spaces. Its save control can still be found and pressed
    // by name, although the Tab table leaves it out at this length, and pressing it must record
    // nothing.
    const QString tooLong = QString(601, QLatin1Char('a'));
    for (const Case& c : std::initializer_list<Case>{
             {"speak", captured(utf8(english)), translatedEnglish, "action.speak", {u"speak"_qs}},
             {"copy", captured(utf8(english)), translatedEnglish, "bubble.copySource", {u"copy"_qs}},
             {"pin", captured(utf8(english)), translatedEnglish, "bubble.pin", {u"togglePin"_qs}},
             {"continue in the sidebar", captured(utf8(english)), translatedEnglish, "bubble.expand", {u"maximize"_qs}},
             {"close", captured(utf8(english)), translatedEnglish, "common.close", {u"close"_qs}},
             {"save", captured(utf8(english)), translatedEnglish, "action.saveToLibrary", {u"save"_qs}},
             {"quick save", captured(utf8(english)), translatedEnglish, "action.quickSave", {u"quickSave"_qs}},
             {"a save of a text too long sends nothing",
              captured(tooLong),
              translatedEnglish,
              "action.saveToLibrary",
              {}},
             {"copy English", captured(utf8(japanese)), translatedEnglish, "bubble.copyEnglish", {u"copyEnglish"_qs}},
             {"to the grammar check",
              captured(utf8(japanese)),
              [](CaptureViewModel& m) {
                  answer(m, utf8(english));
                  // Without this flag the link is not among the controls, and the press below
                  // would find nothing. The link leads to the grammar tab, hence the recorded
                  // argument.
                  m.answer()->setShowToGrammar(true);
              },
              "express.toGrammar.link",
              {u"selectTab grammar"_qs}},
             {"retry",
              captured(utf8(english)),
              [](CaptureViewModel& m) { m.setState(BubbleState::Failed); },
              "common.retry",
              {u"retry"_qs}},
             {"sign in",
              captured(utf8(english)),
              [](CaptureViewModel& m) { m.setState(BubbleState::NeedLogin); },
              "common.login",
              {u"login"_qs}},
             {"retake", notice("No text.", true, true), {}, "bubble.retake", {u"retake"_qs}},
             {"system settings",
              notice("No access.", true, true),
              {},
              "action.openSystemSettings",
              {u"openSystemSettings"_qs}},
         }) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Bubble> bubble = show(c.request, c.prepare);
        ASSERT_TRUE(bubble);
        // Fails at once if the control is missing, so an empty record can't be mistaken for the
        // expected silence of the text that is too long.
        ASSERT_TRUE(test::press(bubble->root(), L::text(QString::fromLatin1(c.control))));
        test::drainEvents();
        EXPECT_EQ(bubble->calls, c.calls);
    }
}

// Beside the tab switch the gesture hint takes at most two lines in every language, whole, in an empty bubble.
TEST_F(BubbleViewsTest, TheGestureHintTakesAtMostTwoLines)
{
    // The language is shared by the process, so it is remembered here and put back after the loop.
    const QString before = L::language();
    for (const QString& language : L::availableLanguages()) {
        SCOPED_TRACE(language.toStdString());
        // Set before the bubble is made and before `hint` is looked up, so the view and the
        // expected text are in the same language.
        L::setLanguage(language);
        std::unique_ptr<Bubble> bubble = show(captured(QString(), BubbleState::Input));
        ASSERT_TRUE(bubble);
        const QString hint = L::text(QStringLiteral("bubble.grammar.gesture"));
        QQuickItem* shown = nullptr;
        for (QQuickItem* item : bubble->root()->findChildren<QQuickItem*>()) {
            // Looks for the item by its exact text, since the hint is no control with a name to
            // search by. Hidden items with the same text are passed over.
            if (item->isVisible() && item->property("text").toString() == hint)
                shown = item;
        }
        ASSERT_TRUE(shown);
        EXPECT_LE(shown->property("lineCount").toInt(), 2);
        // Needed beside the line count: a hint cut off after two lines would meet that limit and
        // still lose its end.
        EXPECT_FALSE(shown->property("truncated").toBool()) << hint.toStdString();
    }
    L::setLanguage(before);
}

// Covers both directions of the text: what the user types reaches the model and is reported as
// `edited`, and what the model sets reaches the view without being reported.
TEST_F(BubbleViewsTest, TheInputReportsTheUsersEditsAndSubmitsWithReturn)
{
    std::unique_ptr<Bubble> bubble = show(captured(QString(), BubbleState::Input));
    ASSERT_TRUE(bubble);
    bubble->view->requestActivate();
    test::drainEvents();
    // A bubble waiting for typed text has its input focused.
    ASSERT_TRUE(bubble->view->activeFocusItem());
    EXPECT_EQ(test::accessibleName(bubble->view->activeFocusItem()), L::text(u"bubble.input.aria"_qs));

    for (const char key : {'H', 'i'})
        QTest::keyClick(bubble->view.get(), key);
    EXPECT_EQ(bubble->model->text(), u"Hi"_qs);
    // One report for each key, not one for the word: two letters give two entries.
    EXPECT_EQ(bubble->calls, (QStringList{u"edited"_qs, u"edited"_qs}));

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QStringList calls;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"Return submits", Qt::Key_Return, Qt::NoModifier, u"Hi"_qs, {u"translate"_qs}},
             {"keypad Enter submits", Qt::Key_Enter, Qt::KeypadModifier, u"Hi"_qs, {u"translate"_qs}},
             {"Shift+Return breaks the line", Qt::Key_Return, Qt::ShiftModifier, u"Hi\n"_qs, {u"edited"_qs}},
         }) {
        SCOPED_TRACE(c.name);
        // Starts each row from the same text, as the Shift+Return row changes it. The record is
        // cleared after the events are drained, so nothing the reset may cause counts towards the
        // key press.
        bubble->model->setText(u"Hi"_qs);
        test::drainEvents();
        bubble->calls.clear();
        // The expected "Hi\n" for Shift+Return also relies on the cursor standing at the end of
        // the text after the reset. Return and Enter leave the text unchanged and record
        // `translate` with no `edited`.
        QTest::keyClick(bubble->view.get(), c.key, c.modifiers);
        test::drainEvents();
        EXPECT_EQ(bubble->model->text(), c.text);
        EXPECT_EQ(bubble->calls, c.calls);
    }

    // The controller's own changes of the text are shown but are no edits of the user.
    bubble->calls.clear();
    CaptureRequest later = captured(utf8(english));
    // Applies a new request to a bubble already on screen, the way text arrives from elsewhere
    // than the keyboard. The view must follow, and the record must stay empty.
    bubble->model->apply(later);
    test::drainEvents();
    QQuickItem* input = test::control(bubble->root(), L::text(u"bubble.input.aria"_qs));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->property("text").toString(), utf8(english));
    EXPECT_TRUE(bubble->calls.isEmpty()) << bubble->calls.join(u' ').toStdString();
}

// Goes through the text interface a screen reader would use, and so checks that the whole text can
// be read and that the source is announced as editable and the translation as read-only.
TEST_F(BubbleViewsTest, AssistiveTechnologiesReadTheTextAndItsTranslation)
{
    std::unique_ptr<Bubble> bubble =
        show(captured(utf8(english)), [](CaptureViewModel& m) { answer(m, utf8(translated)); });
    ASSERT_TRUE(bubble);
    struct Case {
        const char* control;
        QString text;
        bool readOnly;
    };
    for (const Case& c : std::initializer_list<Case>{{"bubble.input.aria", utf8(english), false},
                                                     {"bubble.translation.aria", utf8(translated), true}}) {
        SCOPED_TRACE(c.control);
        QQuickItem* item = test::control(bubble->root(), L::text(QString::fromLatin1(c.control)));
        ASSERT_TRUE(item);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        ASSERT_TRUE(accessible && accessible->textInterface());
        // Reads from 0 to the character count, so a text shortened for display would show up as a
        // difference.
        EXPECT_EQ(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()), c.text);
        EXPECT_EQ(bool(accessible->state().readOnly), c.readOnly);
    }
}

TEST_F(BubbleViewsTest, OnlyAnEmptyBubbleFocusesItsInput)
{
    struct Case {
        const char* name;
        CaptureRequest request;
        bool focused;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"waiting for text", captured(QString(), BubbleState::Input), true},
             {"quick translate", quick(), true},
             {"translating a capture", captured(utf8(english)), false},
         }) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Bubble> bubble = show(c.request);
        ASSERT_TRUE(bubble);
        QQuickItem* input = test::control(bubble->root(), L::text(u"bubble.input.aria"_qs));
        ASSERT_TRUE(input);
        // `show` does not activate the window, so active focus alone might be missing; the item's
        // own focus flag counts as well. For the capture row both have to be false.
        EXPECT_EQ(input->hasActiveFocus() || input->hasFocus(), c.focused);
    }
}

// In every language, the narrowest bubble shows its source line and the gesture hint beside the tabs whole: the
// line takes the header's free room, the hint wraps, beside the tabs or under them.
TEST_F(BubbleViewsTest, TheSourceLineAndTheGestureHintAreWholeInEveryLanguage)
{
    struct Case {
        const char* name;
        CaptureSource source;
    };
    const Case cases[] = {
        {"an application", CaptureSource{CaptureKind::clipboard, QStringLiteral("Text Editor"), std::nullopt}},
        {"typed text", CaptureSource::manual},
        {"a screenshot", CaptureSource{CaptureKind::screen, QStringLiteral("Document Viewer"), std::nullopt}},
    };
    for (const QString& tag : L::availableLanguages()) {
        L::setLanguage(tag);
        for (const Case& c : cases) {
            SCOPED_TRACE((tag + u' ' + QString::fromLatin1(c.name)).toStdString());
            // A short text keeps the bubble at its base width, the tightest case for the two
            // lines. The assertion on `implicitWidth` below guards this: a wider bubble would make
            // the test pass too easily.
            CaptureRequest request = captured(QStringLiteral("The meeting moved."));
            request.source = c.source;
            std::unique_ptr<Bubble> bubble = show(request, [](CaptureViewModel& m) { answer(m, utf8(translated)); });
            ASSERT_TRUE(bubble);
            ASSERT_EQ(bubble->root()->implicitWidth(), BubbleMetrics::baseWidth);
            bubble->view->resize(int(std::ceil(bubble->root()->implicitWidth())),
                                 int(std::ceil(bubble->root()->implicitHeight())));
            test::drainEvents();
            // The source line is asked from the model, as its wording depends on the source and
            // the language; the hint is looked up by key.
            for (const QString& text : {bubble->model->header()->sourceLine(), L::text(u"bubble.grammar.gesture"_qs)}) {
                QQuickItem* item = test::shownText(bubble->root(), text);
                ASSERT_TRUE(item) << text.toStdString();
                EXPECT_FALSE(test::isCut(item)) << text.toStdString();
                // A text that is not cut can still run past the edge of the window, so the right
                // end of the item is compared in scene coordinates too.
                EXPECT_LE(item->mapToScene(QPointF(item->width(), item->height())).x(), bubble->view->width());
            }
        }
    }
    // Drops the explicit choice of language, so later tests don't run in the last one of the loop.
    L::setLanguage(std::nullopt);
}

// Uses texts long enough to reach the limits: 12 * 84 = 1008 characters of source, and 80 * 19 =
// 1520 characters of translation.
TEST_F(BubbleViewsTest, SizesFollowTheMetrics)
{
    const QString longText = QString(utf8(english) + QLatin1Char(' ')).repeated(12);
    std::unique_ptr<Bubble> bubble =
        show(captured(longText), [](CaptureViewModel& m) { answer(m, QString(utf8(translated)).repeated(80)); });
    ASSERT_TRUE(bubble);
    // Repeats the call `show` made, with the same text size and screen. The roomy width does not
    // apply here, because the bubble is neither quick nor an express answer, so the widths must be
    // equal.
    const BubbleMetrics metrics = BubbleMetrics::make(int(bubble->model->normalizedText().size()), 1440, 900);
    EXPECT_EQ(bubble->root()->implicitWidth(), metrics.width);

    // The input grows to its number of source lines and scrolls beyond; the translation to its tallest.
    QQuickItem* input = test::control(bubble->root(), L::text(u"bubble.input.aria"_qs));
    QQuickItem* translation = test::control(bubble->root(), L::text(u"bubble.translation.aria"_qs));
    ASSERT_TRUE(input && translation);
    EXPECT_GT(input->height(), 2 * metrics.sourceLineHeight);
    // The item itself may be taller than what is visible, so the limit is checked on the item two
    // levels up. This depends on the nesting in the QML: another wrapper around the text would
    // make the test measure the wrong item. The same goes for the translation below.
    EXPECT_LE(input->parentItem()->parentItem()->height(), metrics.sourceHeight() + 2 * 4);
    EXPECT_EQ(translation->parentItem()->parentItem()->height(), metrics.translationMaxHeight);
}

// The bubble's C++ metrics and the kit's QML metrics stand on one scale: what the views read is what the controller
// sizes the sections with.
TEST_F(BubbleViewsTest, MetricsReadTheKitsScale)
{
    // A tiny QML item copies the kit's values into properties C++ can read. Each property needs
    // its row in the table below, or its value goes unchecked.
    const std::unique_ptr<QQuickView> view = views.show(QStringLiteral(
        "import QtQuick\nimport Vantrop.Ui as Ui\nItem {\n    width: 1; height: 1\n"
        "    property int unit: Ui.Metrics.unit\n    property int radius: Ui.Metrics.radius\n"
        "    property int fontSize: Ui.Metrics.fontSize\n    property int line: Ui.Metrics.bubbleLineHeight\n}"));
    ASSERT_TRUE(view);
    struct Case {
        const char* property;
        int expected;
    };
    for (const Case& c : std::initializer_list<Case>{{"unit", scale::unit},
                                                     {"radius", scale::radius},
                                                     {"fontSize", scale::fontSize},
                                                     {"line", int(BubbleMetrics::sourceLineHeight)}}) {
        SCOPED_TRACE(c.property);
        // The properties are declared `int` and the line height is cast to match, so a difference
        // in the fraction alone would not be noticed.
        EXPECT_EQ(view->rootObject()->property(c.property).toInt(), c.expected);
    }
}

} // namespace
} // namespace vantrop
