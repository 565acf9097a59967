/*
 * Checks how a capture bubble's model turns a request and later setter calls into what the bubble
 * shows and offers. Most tests build a model from a small clipboard request, move it to the state
 * under test and read the derived flags, labels and tips; others count signals or record which
 * closures a gesture reaches. The model starts in the state its request names, so a test about a
 * finished answer has to set Translated itself. Expected wording comes from the same string table
 * the model is compared with, which keeps the checks independent of the language. Table tests
 * build a new model for every row, so no row inherits state from the one before.
 */
#include "app/bubble/CaptureViewModel.h"

#include "app/cards/GrammarModel.h"
#include "core/foundation/L.h"
#include "core/foundation/RawEnum.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

// The source has an application, "Editor", but no host, so source labels fall back to the
// application's name. With the default start the model is still translating, which is why tests of
// result actions call setState afterwards.
CaptureRequest request(const QString& text, BubbleState start = BubbleState::Translating)
{
    CaptureRequest r;
    r.start = start;
    r.text = text;
    r.source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Editor"), std::nullopt};
    return r;
}

// The result holds times * piece.size() UTF-16 units, so 300 copies of a two-unit emoji give 600
// units. With times at 0 the string is empty.
QString repeated(const QString& piece, int times)
{
    QString s;
    for (int i = 0; i < times; ++i) {
        s += piece;
    }
    return s;
}

// Looks the key up as the production code's strings are looked up, with args filling the
// placeholders. Keys are read as Latin-1, so they have to stay plain ASCII to match.
QString text(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

TEST(CaptureViewModel, NormalisesEveryAssignedText)
{
    struct Case {
        const char* name;
        QString text;
        QString normalized;
    };
    // The element type is spelled out because a bare list of braced rows gives the range loop
    // nothing to deduce a type from.
    for (const Case& c : std::initializer_list<Case>{
             {"runs of blanks and line feeds", QStringLiteral("  two\n\nwords  "), QStringLiteral("two words")},
             {"tabs, no-break and line separators", QStringLiteral("a\t\u00a0b\u2028c"), QStringLiteral("a b c")},
             {"only whitespace", QStringLiteral(" \n\t "), QString()},
         }) {
        SCOPED_TRACE(c.name);
        // Both ways a text gets in are covered, the constructor's request and setText. The second
        // model starts with an empty text, so setText is a real change for each row. The text
        // itself is kept as given and only the normalised form is folded: in the second row the
        // tab and the no-break space between a and b become one blank, and the line separator
        // before c becomes another.
        CaptureViewModel fromRequest(request(c.text));
        EXPECT_EQ(fromRequest.normalizedText(), c.normalized);
        CaptureViewModel typed(request(QString(), BubbleState::Input));
        typed.setText(c.text);
        EXPECT_EQ(typed.text(), c.text);
        EXPECT_EQ(typed.normalizedText(), c.normalized);
    }
}

TEST(CaptureViewModel, WhitespaceOnlyTextOffersNothing)
{
    CaptureViewModel model(request(QStringLiteral("  \n ")));
    // Moving to Translated rules out the unfinished state as the reason for the flags being off;
    // what is left is the empty normalised text.
    model.setState(BubbleState::Translated);
    EXPECT_FALSE(model.derived()->isNativeInput());
    EXPECT_FALSE(model.derived()->showsSourceActions());
    EXPECT_FALSE(model.derived()->showsResultActions());
    EXPECT_FALSE(model.derived()->quickSaveEnabled());
}

// The library refuses a save by the text's UTF-16 length: the limits count units, so a text of few but wide
// characters is refused exactly where the library would refuse it.
TEST(CaptureViewModel, SaveLimitsCountUtf16UnitsAsTheLibraryDoes)
{
    const QString emoji = QStringLiteral("\U0001F600"); // one character, two units
    struct Case {
        const char* name;
        QString text;
        bool saveEnabled;
        bool quickSaveEnabled;
    };
    // There are two inclusive limits, 600 units for saving and 1000 for quick saving. Between
    // them, as with 601 units or 301 emoji (602 units), saving is refused while quick saving stays
    // open; from 1001 units on both are refused.
    for (const Case& c : std::initializer_list<Case>{
             {"600 units", repeated(QStringLiteral("a"), 600), true, true},
             {"601 units", repeated(QStringLiteral("a"), 601), false, true},
             {"300 emoji are 600 units", repeated(emoji, 300), true, true},
             {"301 emoji are 602 units", repeated(emoji, 301), false, true},
             {"1000 units", repeated(QStringLiteral("a"), 1000), false, true},
             {"1001 units", repeated(QStringLiteral("a"), 1001), false, false},
             {"501 emoji are 1002 units", repeated(emoji, 501), false, false},
         }) {
        SCOPED_TRACE(c.name);
        CaptureViewModel model(request(c.text));
        model.setState(BubbleState::Translated);
        // Length does not decide whether saving is offered, only whether it is enabled. An
        // overlong text therefore keeps canSave and changes saveEnabled and the tip, which tells
        // the user why.
        ASSERT_TRUE(model.derived()->canSave());
        EXPECT_EQ(model.derived()->saveEnabled(), c.saveEnabled);
        EXPECT_EQ(model.derived()->saveTip(), text(c.saveEnabled ? "bubble.save.tip" : "bubble.save.tooLong"));
        EXPECT_EQ(model.derived()->quickSaveEnabled(), c.quickSaveEnabled);
        EXPECT_EQ(model.derived()->quickSaveTip(),
                  text(c.quickSaveEnabled ? "bubble.quickSave.tip" : "bubble.quickSave.tooLong"));
    }
}

TEST(CaptureViewModel, SavingAndCopyingEnglishFollowTheKindOfAnswer)
{
    const QString english = QStringLiteral("The meeting moved to Friday");
    const QString native = QStringLiteral("会議は金曜日に変更になりました");
    struct Case {
        const char* name;
        QString text;
        BubbleState state;
        bool express;
        bool keepsLibrary;
        bool canSave;
        bool canCopyEnglish;
    };
    // The second and third rows differ only in the express flag: it turns a native-language text
    // from one whose English can be copied into one that can be saved. The first and last rows
    // differ only in keepsLibrary, which takes saving away without offering a copy instead.
    for (const Case& c : std::initializer_list<Case>{
             {"an English translation", english, BubbleState::Translated, false, true, true, false},
             {"a native-language translation", native, BubbleState::Translated, false, true, false, true},
             {"a native-language express answer", native, BubbleState::Translated, true, true, true, false},
             {"still translating", english, BubbleState::Translating, false, true, false, false},
             {"the work mode keeps no library", english, BubbleState::Translated, false, false, false, false},
         }) {
        SCOPED_TRACE(c.name);
        CaptureViewModel model(request(c.text));
        // The flags are read after the state, the answer's kind and the library setting are all in
        // place, since each of the three can change the outcome.
        model.setState(c.state);
        model.answer()->setExpress(c.express);
        model.saving()->setKeepsLibrary(c.keepsLibrary);
        EXPECT_EQ(model.derived()->canSave(), c.canSave);
        EXPECT_EQ(model.derived()->canCopyEnglish(), c.canCopyEnglish);
    }
}

TEST(CaptureViewModel, TruncationNoteOnlyForATranslatedClippedText)
{
    CaptureViewModel model(request(QStringLiteral("long text")));
    // The clipped length alone shows nothing; the note needs it together with the Translated
    // state. Clearing the length later hides the note again and empties its text, although the
    // state stays Translated.
    model.answer()->setClippedLength(4321);
    EXPECT_FALSE(model.derived()->showsTruncated()); // still translating
    model.setState(BubbleState::Translated);
    EXPECT_TRUE(model.derived()->showsTruncated());
    EXPECT_EQ(model.derived()->truncatedNote(),
              text("bubble.truncated", {{QStringLiteral("count"), QStringLiteral("4321")}}));
    model.answer()->setClippedLength(std::nullopt);
    EXPECT_FALSE(model.derived()->showsTruncated());
    EXPECT_TRUE(model.derived()->truncatedNote().isEmpty());
}

TEST(CaptureViewModel, ApplyingARequestKeepsTheWindowsOwnStateAndClearsTheAnswer)
{
    CaptureRequest first = request(QStringLiteral("first text"));
    CaptureViewModel model(first);
    // Everything set from here to the second request differs from what a fresh answer holds, so
    // that a field which apply forgot to reset would show up below.
    model.setPinned(true);
    model.saving()->setKeepsLibrary(false);
    model.setTab(BubbleTab::Grammar);
    model.answer()->setTranslation(QStringLiteral("erster Text"));
    model.answer()->setError(QStringLiteral("old error"));
    model.answer()->setClippedLength(12);
    model.answer()->setTermType(QStringLiteral("phrase"));
    model.answer()->setExpress(true);
    model.answer()->setShowToGrammar(true);
    model.express()->begin(ExpressBest{QStringLiteral("en"), {}, QStringLiteral("Best"), {}, std::nullopt},
                           QStringLiteral("asked"));
    model.setState(BubbleState::Translated);

    // The two blanks in the text make the check cover normalisation on apply as well: the model
    // has to report "second text".
    CaptureRequest second = request(QStringLiteral("second  text"));
    second.source = CaptureSource::recent;
    second.context = QStringLiteral("around");
    model.apply(second);

    // The pin, the library setting and the tab belong to the window and outlive the request. The
    // answer's fields and the express result belong to the old text; keeping any of them would
    // show the first text's result beside the second.
    EXPECT_TRUE(model.isPinned());
    EXPECT_FALSE(model.saving()->keepsLibrary());
    EXPECT_EQ(model.tab(), BubbleTab::Grammar); // a request without grammar never switches the tab back
    EXPECT_FALSE(model.answer()->translation());
    EXPECT_FALSE(model.answer()->error());
    EXPECT_FALSE(model.answer()->clippedLength());
    EXPECT_FALSE(model.answer()->termType());
    EXPECT_FALSE(model.answer()->isExpress());
    EXPECT_FALSE(model.answer()->showToGrammar());
    EXPECT_FALSE(model.express()->hasBest());
    EXPECT_EQ(model.normalizedText(), QStringLiteral("second text"));
    // The state was Translated before, so this shows that apply takes the start state from the new
    // request.
    EXPECT_EQ(model.state(), BubbleState::Translating);
    EXPECT_EQ(model.header()->source(), CaptureSource::recent);
    EXPECT_EQ(model.context(), QStringLiteral("around"));

    // A new model is needed here, because the first one is already on the grammar tab and could
    // not show that a request with the grammar flag switches to it.
    CaptureViewModel translateTab(first);
    CaptureRequest grammar = second;
    grammar.grammar = true;
    translateTab.apply(grammar);
    EXPECT_EQ(translateTab.tab(), BubbleTab::Grammar);
}

TEST(CaptureViewModel, SourceLineNamesWhereTheTextCameFrom)
{
    struct Case {
        const char* name;
        CaptureSource source;
        QString label;
    };
    const auto app = std::optional<QString>(QStringLiteral("Editor"));
    const auto host = std::optional<QString>(QStringLiteral("example.org"));
    // The rows run from the most specific name to the least: for a copy the host wins over the
    // application, and the generic clipboard wording is used only when both are unset. A screen
    // capture puts the application's name into a phrase of its own instead of showing it bare.
    for (const Case& c : std::initializer_list<Case>{
             {"a copied web page names its host", {CaptureKind::clipboard, app, host}, QStringLiteral("example.org")},
             {"a copy names its application", {CaptureKind::clipboard, app, std::nullopt}, QStringLiteral("Editor")},
             {"a copy from nowhere known",
              {CaptureKind::clipboard, std::nullopt, std::nullopt},
              text("source.clipboard")},
             {"the screen of an application",
              {CaptureKind::screen, app, std::nullopt},
              text("source.screenApp", {{QStringLiteral("app"), QStringLiteral("Editor")}})},
             {"the screen", {CaptureKind::screen, std::nullopt, std::nullopt}, text("source.screen")},
             {"typed text", CaptureSource::manual, text("source.manual")},
             {"a recent item", CaptureSource::recent, text("source.recent")},
         }) {
        SCOPED_TRACE(c.name);
        CaptureRequest r = request(QStringLiteral("x"));
        r.source = c.source;
        CaptureViewModel model(r);
        // The label is itself an argument of the surrounding "source.label" string, so the
        // expectation is built in two lookups.
        EXPECT_EQ(model.header()->sourceLine(), text("source.label", {{QStringLiteral("source"), c.label}}));
    }
}

TEST(CaptureViewModel, AnnouncesOnlyRealChanges)
{
    CaptureViewModel model(request(QStringLiteral("same")));
    // The spies are attached after construction, so signals from building the model are not
    // counted.
    QSignalSpy state(&model, &CaptureViewModel::stateChanged);
    QSignalSpy normalized(&model, &CaptureViewModel::normalizedTextChanged);
    // This local name hides the text() helper for the rest of the test, so localised strings
    // cannot be looked up below it.
    QSignalSpy text(&model, &CaptureViewModel::textChanged);
    model.setState(BubbleState::Translating);
    model.setText(QStringLiteral("same"));
    EXPECT_EQ(state.count(), 0);
    EXPECT_EQ(text.count(), 0);
    // One trailing blank makes the raw text differ, so textChanged fires once, while "same " still
    // normalises to "same" and the other signal stays silent.
    model.setText(QStringLiteral("same "));
    EXPECT_EQ(text.count(), 1);
    EXPECT_EQ(normalized.count(), 0); // the normalised form did not change
}

// An input gives a captured text back with "\n" line breaks; the "\r\n" ones of the capture must survive that, while
// every real edit replaces the text.
TEST(CaptureViewModel, KeepsCapturedLineBreaksThatAnInputGivesBackUnified)
{
    struct Case {
        const char* name;
        QString written;
        QString stored;
    };
    const QString captured = QStringLiteral("one\r\ntwo\r\n");
    // Only whole "\r\n" pairs count as equal to "\n". "one\ntwo\n" matches the capture once its
    // pairs are unified, so the capture stays; "one\rtwo\n" does not match, so it is stored as an
    // edit, as is a text whose breaks are gone.
    for (const Case& c : std::initializer_list<Case>{
             {"the same text with unified breaks", QStringLiteral("one\ntwo\n"), captured},
             {"an edit", QStringLiteral("one\ntwo!\n"), QStringLiteral("one\ntwo!\n")},
             {"a lone carriage return", QStringLiteral("one\rtwo\n"), QStringLiteral("one\rtwo\n")},
             {"the breaks removed", QStringLiteral("onetwo"), QStringLiteral("onetwo")},
         }) {
        SCOPED_TRACE(c.name);
        CaptureViewModel model(request(captured));
        model.setText(c.written);
        EXPECT_EQ(model.text(), c.stored);
    }
}

TEST(CaptureViewModel, GuessesTheGrammarSceneFromTheApplicationsName)
{
    struct Case {
        const char* name;
        CaptureSource source;
        WriteScene scene;
    };
    // The third row keeps the mail application of the first and adds a chat host, so its result
    // shows that the host is looked at before the application. A source that matches nothing gives
    // the general scene.
    for (const Case& c : std::initializer_list<Case>{
             {"a mail application",
              {CaptureKind::clipboard, QStringLiteral("Thunderbird Mail"), std::nullopt},
              WriteScene::email},
             {"a word processor",
              {CaptureKind::screen, QStringLiteral("Microsoft Word"), std::nullopt},
              WriteScene::doc},
             {"a chat page wins over the application",
              {CaptureKind::clipboard, QStringLiteral("Thunderbird Mail"), QStringLiteral("app.slack.com")},
              WriteScene::chat},
             {"typed text", CaptureSource::manual, WriteScene::general},
         }) {
        SCOPED_TRACE(c.name);
        CaptureRequest r = request(QStringLiteral("x"));
        r.source = c.source;
        CaptureViewModel model(r);
        EXPECT_EQ(model.grammar()->scene(), c.scene);
    }
}

// The grammar card's invokables reach their closures with the values QML passes; unknown raw values and unknown
// sentence groups reach nothing.
TEST(CaptureViewModel, GrammarGesturesReachTheirActions)
{
    CaptureViewModel model(request(QStringLiteral("x")));
    // The closures write into this list by reference, in call order, so the single comparison at
    // the end checks both which gestures arrived and their sequence.
    QStringList calls;
    BubbleActions actions;
    actions.setScene = [&](WriteScene scene) { calls << QStringLiteral("scene ") + rawValue(scene); };
    actions.grammar.setMode = [&](WriteMode mode) { calls << QStringLiteral("mode ") + rawValue(mode); };
    // Only the number of changes is recorded: grammarKeep({2, 0}) leaves "keep 2" because two
    // indices were passed, not because of the 2 among them.
    actions.grammar.keep = [&](QList<int> changes) {
        calls << QStringLiteral("keep ") + QString::number(changes.size());
    };
    actions.grammar.saveSentence = [&](WriteGroup group) { calls << QStringLiteral("sentence ") + group.sentence; };
    model.setActions(actions);

    // Raw values must match exactly. "letter" is no scene, and "Concise" further down differs from
    // a known mode only by its capital, yet neither reaches a closure.
    model.gestures()->setScene(QStringLiteral("email"));
    model.gestures()->setScene(QStringLiteral("letter"));
    model.grammarGestures()->grammarSetMode(QStringLiteral("concise"));
    model.grammarGestures()->grammarSetMode(QStringLiteral("Concise"));
    model.grammarGestures()->grammarKeep({2, 0});
    model.grammarGestures()->grammarSaveSentence(1); // no result yet
    WriteResult result;
    // The groups are filled by position, so a change to the order of WriteGroup's fields has to be
    // followed here. The leading 1 and 2 are what grammarSaveSentence is asked for: 2 finds
    // "second", while 3 matches neither group.
    result.groups = {WriteGroup{1, 0, 0, {}, {}, QStringLiteral("first"), {}, 1, {}},
                     WriteGroup{2, 1, 1, {}, {}, QStringLiteral("second"), {}, 1, {}}};
    model.grammar()->check()->apply(result, QStringLiteral("x"), WriteMode::fix);
    model.grammarGestures()->grammarSaveSentence(2);
    model.grammarGestures()->grammarSaveSentence(3);
    model.grammarGestures()->grammarAsk(0); // no page answers it: nothing to call
    EXPECT_FALSE(model.grammarGestures()->canAskAboutChanges());

    // Nine gestures were made and four arrive. The unknown scene and mode, the sentence asked for
    // before there was a result, the unknown group and the question about a change leave no trace.
    EXPECT_EQ(calls, (QStringList{u"scene email"_qs, u"mode concise"_qs, u"keep 2"_qs, u"sentence second"_qs}));
}

} // namespace
} // namespace vantrop
