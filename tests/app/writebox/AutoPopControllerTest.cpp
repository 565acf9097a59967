// The auto pop-up's poll, request and card rules over fakes of the desktop: the focused field, the windows, the
// card keys, the keyboard and the clipboard, on a manual clock.
#include "app/writebox/AutoPopController.h"
#include "app/desktop/PasteBack.h"
#include "app/ui/UiModule.h"
#include "app/ui/UsageModeState.h"
#include "app/write/WriteResultModel.h"
#include "app/writebox/WriteBoxModel.h"
#include "core/api/ApiError.h"
#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/SettingsStore.h"
#include "core/writing/GrammarNotesClient.h"
#include "platform/x11/KeyCodes.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeActiveWindowWatch.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeFieldReader.h"
#include "support/FakeGlobalHotkeys.h"
#include "support/FakeKeyboard.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/SignedInApi.h"
#include "support/ViewChecks.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using platform::FieldReader;
using platform::GestureModifier::command;

// One call of the `write` hook, parked until the test answers it. The list in the fixture and the
// waiting coroutine share it, so clearing the list does not pull the reply away from a controller
// that still waits.
struct Request {
    QString text;
    WriteMode mode = WriteMode::fix;
    WriteScene scene = WriteScene::general;
    OneShot<WriteResult> reply;
};

// The pointer is passed by value on purpose: the coroutine frame then keeps the request alive
// while it is suspended on the reply. A reference could dangle once the hook has returned.
QCoro::Task<WriteResult> answerOf(std::shared_ptr<Request> request)
{
    co_return co_await request->reply;
}

// The same parking for saves: the task stays open until the test sets a value or an exception on
// the reply, which lets a test act while a save is under way.
QCoro::Task<SaveResult> savedOf(std::shared_ptr<OneShot<SaveResult>> reply)
{
    co_return co_await *reply;
}

// "I has a apple." corrected to "I have an apple.".
WriteResult correction()
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = QStringLiteral("I have an apple.");
    WriteChange has;
    has.from = QStringLiteral("has");
    has.to = QStringLiteral("have");
    has.draftRange = UnitRange{2, 5};
    has.outputRange = UnitRange{2, 6};
    WriteChange a;
    a.from = QStringLiteral("a");
    a.to = QStringLiteral("an");
    a.draftRange = UnitRange{6, 7};
    a.outputRange = UnitRange{7, 9};
    // The order matters to callers: change 0 is "has" to "have", which is what star(0) saves and
    // what keep({0}) takes. "have" is one unit longer than "has", so the second change starts at 6
    // in the draft and at 7 in the output.
    result.changes = {has, a};
    return result;
}

// A result without changes whose corrected text equals the input. The controller shows no card for
// it unless the user chose the mode.
WriteResult clean(const QString& text)
{
    WriteResult result;
    result.language = QStringLiteral("en");
    result.corrected = text;
    return result;
}

// 14 units long with the full stop, which is the length the accept test expects to be selected in
// the field.
const QString sentence = QStringLiteral("I has a apple.");
const QString corrected = QStringLiteral("I have an apple.");

// A test sets what the fake field reader reports with type() or show(), lets the controller look
// with poll(), finds the request in `requests` and answers it by index. The members are public
// because case functions reach them through a plain AutoPopControllerTest&, which protected
// members would refuse inside the derived test classes.
class AutoPopControllerTest : public ::testing::Test {
public:
    // Runs once, before any test of the suite makes a window, because Qt Quick accepts the
    // graphics API only until the first one exists.
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        prepareEngine(engine);
        // The mode is shared by the process and some tests switch it to work, so every test starts
        // by setting it.
        UsageModeState::shared().set(UsageModes::learning);
        settings.update([](AppSettings& s) {
            s.autoPop = AutoPopMode::all;
            s.autoPopAgreed = true;
        });
        // Two applications, each with its process and its window. Neither process is 1, which
        // services() gives as the controller's own.
        windows->apps[7] = {QStringLiteral("Editor"), QStringLiteral("editor"), 4242, 7};
        windows->apps[8] = {QStringLiteral("Other"), QStringLiteral("other"), 4343, 8};
        windows->active = 7;
        // The card's place is worked out from this caret: its expected corner (288, 224) is 12
        // left of 300 and 6 below the caret's lower edge at 200 + 18 = 218.
        fields->caret = QRect(300, 200, 2, 18);
        clipboard.give({{QStringLiteral("text/plain"), QByteArray("the user's copy")}});
    }

    // Ends the controller while the settings, clipboard and paste helper it was given pointers to
    // are still there.
    void TearDown() override { controller.reset(); }

    // Builds a fresh set on each call, so a test can replace single hooks in its copy before
    // making a controller from it. The hooks write into the fixture's lists, which therefore go on
    // growing across the controllers of one test until they are cleared.
    AutoPopServices services()
    {
        AutoPopServices s;
        s.settings = &settings;
        s.write = [this](QString text, WriteMode mode, WriteScene scene) {
            auto request = std::make_shared<Request>();
            request->text = text;
            request->mode = mode;
            request->scene = scene;
            // The position in this list is the order of asking and the index that answer() takes.
            requests.push_back(request);
            return answerOf(request);
        };
        // Does both: the list shows what was copied, and the fake clipboard really holds it, which
        // the tests of pasting and restoring rely on.
        s.copyText = [this](const QString& text) {
            copies.append(text);
            clipboard.setText(text);
        };
        s.snack = [this](const QString& text, const QRectF&) { snacks.append(text); };
        s.noteOwnWrite = [] {};
        s.expandInto = [this](const QString& text, const platform::RunningApplication&, QPointF) {
            expanded.append(text);
        };
        s.analyze = [this](const QString& text, std::optional<QString>) { analysed.append(text); };
        // Leaves the save open, so a second click can be tried before the first one has an answer.
        s.quickSave = [this](QString text) {
            quickSaves.append(text);
            auto reply = std::make_shared<OneShot<SaveResult>>();
            saveReplies.push_back(reply);
            return savedOf(reply);
        };
        // Read through `this` on each call, so a test can open the writing box or switch
        // accessibility off while the controller runs.
        s.writeBoxOpen = [this] { return writeBoxOpen; };
        s.accessibilityOn = [this] { return accessibility; };
        s.fields = fields;
        s.windows = windows;
        s.keyboard = keyboard;
        // The factory sets `keys` when the controller asks for its hotkeys, which happens at the
        // first showing of a card and not at the start.
        s.hotkeys = test::FakeGlobalHotkeys::factory(keys);
        s.pasteBack = &pasteBack;
        s.clipboard = &clipboard;
        // These lookups find nothing, so an application is known by what the fake windows say, for
        // example "editor" for window 7.
        s.identities = std::make_shared<AppIdentities>(AppIdentities::Hooks{[] { return QStringList(); },
                                                                            [](const QString&) { return std::nullopt; },
                                                                            [](qint64) { return std::nullopt; },
                                                                            {}});
        s.activeWindowWatch = watch;
        s.ownPid = 1;
        s.clock = clock.monotonic();
        // With the timer off and a manual clock, nothing happens between two polls and a test
        // decides exactly how long a text stands still.
        s.startTimer = false;
        return s;
    }

    // Assigning over a living controller would build the new one before the old one ends, with
    // both on the same fakes. Tests that loop over cases therefore reset it at the end of a round.
    void start() { controller = std::make_unique<AutoPopController>(services(), engine); }

    // A field is told apart by its element and not by its text, so a new element with the same
    // text is another field.
    std::shared_ptr<FieldReader::Element> newElement() { return std::make_shared<FieldReader::Element>(); }

    // The user typed `text` in the focused field, its last character seen arriving; the caret at its end.
    void type(const QString& text, std::shared_ptr<FieldReader::Element> element = nullptr)
    {
        if (element)
            this->element = element;
        if (controller && !text.isEmpty()) {
            show(text.chopped(1), text.size() - 1);
            controller->tick();
            test::drainEvents();
        }
        show(text, text.size());
    }

    // The focused field holds `text` with the caret at `caret`, however it got there.
    void show(const QString& text, qsizetype caret)
    {
        fields->outcome = {FieldReader::Kind::field, FieldReader::Field{element, text, FieldReader::Range{caret, 0}}};
    }

    // Polls as the timer would, 0.3 s apart.
    void poll(int times = 1)
    {
        // The clock moves after the tick, so poll(3) looks at 0, 0.3 and 0.6 s and leaves the
        // clock at 0.9 s. The third look is the first that finds a changed text still for 0.6 s.
        for (int i = 0; i < times; ++i) {
            controller->tick();
            test::drainEvents();
            clock.advance(300ms);
        }
    }

    void answer(std::size_t index, WriteResult result)
    {
        // Guards the access below, but leaves only this helper when it fails; the test itself goes
        // on.
        ASSERT_LT(index, requests.size());
        requests[index]->reply.setValue(std::move(result));
        // Setting the reply wakes the waiting coroutine; draining the events lets the controller
        // finish with the result before the test looks.
        test::drainEvents();
    }

    // Types the sentence, lets it stand and shows its correction.
    void showCard()
    {
        type(sentence);
        poll(3);
        // Expects exactly one request in the list, so a test that calls this in a loop has to
        // clear `requests` first.
        ASSERT_EQ(requests.size(), 1u);
        answer(0, correction());
        ASSERT_TRUE(controller->cardVisible());
    }

    // Must stay above `settings`, whose initializer takes its path from here; members are built in
    // the order of declaration.
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    std::shared_ptr<test::FakeFieldReader> fields = std::make_shared<test::FakeFieldReader>();
    std::shared_ptr<test::FakeDesktopWindows> windows = std::make_shared<test::FakeDesktopWindows>();
    std::shared_ptr<test::FakeKeyboard> keyboard = std::make_shared<test::FakeKeyboard>();
    std::shared_ptr<test::FakeActiveWindowWatch> watch = std::make_shared<test::FakeActiveWindowWatch>();
    test::FakeClipboard clipboard;
    // Null until the first card shows, and not owned here. It points at the fake of the current
    // controller, so it is of use only while that controller lives.
    test::FakeGlobalHotkeys* keys = nullptr;
    // Keeps to the clipboard, keyboard, windows and fields declared above, which are built before
    // it and destroyed after it. The first and last hooks answer that no application is a
    // terminal, so pasting uses the ordinary command and V chord.
    PasteBack pasteBack{clipboard, *keyboard, *windows, *fields,
                        PasteBack::Hooks{[](const QString&) { return false; }, [] { return true; }, [] {}, [] {},
                                         [](const QString&) { return false; }}};
    test::ManualClock clock;
    QQmlEngine engine;
    // The field that has the focus. Put a new one here to move the focus to another field of the
    // same application.
    std::shared_ptr<FieldReader::Element> element = std::make_shared<FieldReader::Element>();
    bool writeBoxOpen = false;
    bool accessibility = true;
    std::vector<std::shared_ptr<Request>> requests;
    std::vector<std::shared_ptr<OneShot<SaveResult>>> saveReplies;
    QStringList copies, snacks, expanded, analysed, quickSaves;
    // Declared last and so destroyed first, before the fakes and the engine it works with.
    std::unique_ptr<AutoPopController> controller;
};

TEST_F(AutoPopControllerTest, AsksOnceAboutAFinishedSentenceThatStoodStill)
{
    struct Case {
        const char* name;
        QString text;
        bool asks;
        WriteMode mode;
    };
    const std::vector<Case> cases{
        {"English sentence: fix", sentence, true, WriteMode::fix},
        {"no sentence end", QStringLiteral("I has a apple"), false, WriteMode::fix},
        {"one word", QStringLiteral("Apple."), false, WriteMode::fix},
        {"an abbreviation is no end", QStringLiteral("I met Mr."), false, WriteMode::fix},
        {"mixed text: natural", QStringLiteral("I want 一个苹果 today."), true, WriteMode::natural},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture, so without this the counts below would include the
        // earlier cases.
        requests.clear();
        start();
        type(c.text, newElement());
        poll(2); // the change, then 0.3 s later: not yet
        EXPECT_TRUE(requests.empty());
        poll(1); // 0.6 s after the change
        ASSERT_EQ(requests.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(requests[0]->text, c.text);
            EXPECT_EQ(requests[0]->mode, c.mode);
        }
        poll(5); // standing still longer asks nothing more
        EXPECT_EQ(requests.size(), c.asks ? 1u : 0u);
        controller.reset();
    }
}

TEST_F(AutoPopControllerTest, EditingBackToAnAskedTextDoesNotAskAgain)
{
    start();
    type(sentence);
    poll(3);
    ASSERT_EQ(requests.size(), 1u);
    // The unfinished " And" brings no request of its own, so the count stays at one both here and
    // when the first sentence is typed back.
    type(sentence + QStringLiteral(" And"));
    poll(3);
    type(sentence);
    poll(3);
    EXPECT_EQ(requests.size(), 1u);
    // Another application resets what was asked; back in the field, the text is asked about once it changes.
    windows->active = 8;
    poll(1);
    windows->active = 7;
    poll(3);
    EXPECT_EQ(requests.size(), 1u);
    // This is the first change since the return to the application, and it ends a sentence, so it
    // makes the second request.
    type(sentence + QStringLiteral(" Ok."));
    poll(3);
    EXPECT_EQ(requests.size(), 2u);
}

// Only what the user changes is sent: the caret moved onto a finished line, or a field found with a short finished
// text in it, sends nothing until that text is edited, and then that segment alone.
TEST_F(AutoPopControllerTest, TextIsAskedAboutOnlyAfterTheUserChangedIt)
{
    const QString first = QStringLiteral("We has a meeting on Monday.");
    const QString document = first + QStringLiteral("\n\nPlease bring the notes");
    struct Case {
        const char* name;
        QString found;   // the field's text when the user arrives
        qsizetype caret; // where the caret then goes, the text unchanged
    };
    // In the first case the caret goes from the end of the document to 27, the end of its first
    // line; in the second it stays where it was. The text is the same before and after in both.
    for (const Case& c : {Case{"the caret moved back onto a finished line", document, first.size()},
                          Case{"a short text found finished", first, first.size()}}) {
        SCOPED_TRACE(c.name);
        requests.clear();
        start();
        element = newElement();
        show(c.found, c.found.size());
        poll(1);
        show(c.found, c.caret);
        // Eight polls cover more than two seconds, far beyond the 0.6 s after which a changed text
        // would have been sent.
        poll(8);
        // The message is put together only when the expectation fails, which means there is a
        // request, so front() is not called on an empty list.
        EXPECT_TRUE(requests.empty()) << requests.front()->text.toStdString();
        // An edit of that line makes it worth asking about.
        const QString edited = QString(c.found).insert(c.caret - 1, QStringLiteral(" too"));
        // " too" goes in before the full stop, at 26, and is four units long, so the caret that
        // stood at 27 now stands at 31.
        show(edited, c.caret + 4);
        poll(4);
        ASSERT_EQ(requests.size(), 1u);
        // The same text is expected in both cases: the paragraph "Please bring the notes" in the
        // longer document is not sent along.
        EXPECT_EQ(requests[0]->text, QStringLiteral("We has a meeting on Monday too."));
        controller.reset();
    }
}

TEST_F(AutoPopControllerTest, PasswordAndUnreadableFields)
{
    struct Case {
        const char* name;
        FieldReader::Kind kind;
        std::optional<bool> readable; // the stored entry after 200 polls
    };
    const std::vector<Case> cases{
        {"secure: never read, not unreadable", FieldReader::Kind::secure, std::nullopt},
        {"none: unreadable after a minute", FieldReader::Kind::none, false},
        {"failed: unreadable after a minute", FieldReader::Kind::failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The verdict is stored in the settings and outlives the controller, so the entry of one
        // case would decide the next.
        settings.update([](AppSettings& s) { s.autoPopApps.clear(); });
        requests.clear();
        start();
        fields->outcome = {c.kind, std::nullopt};
        // At 0.3 s a poll, 200 polls make up the minute. Stopping at 199 shows that nothing is
        // stored early; the next poll brings the verdict.
        poll(199);
        EXPECT_FALSE(settings.settings().autoPopApps.contains(QStringLiteral("editor")));
        poll(1);
        const auto apps = settings.settings().autoPopApps;
        // A missing entry and an entry without a verdict count the same, so the password case
        // passes either way but fails if the application is marked unreadable.
        EXPECT_EQ(apps.contains(QStringLiteral("editor")) ? apps[QStringLiteral("editor")].readable : std::nullopt,
                  c.readable);
        EXPECT_TRUE(requests.empty());
        EXPECT_FALSE(controller->cardVisible());
        controller.reset();
    }
    // A readable field afterwards marks the application readable again.
    start();
    // The last case left "editor" stored as unreadable, so this starts from a stored false and
    // shows that one readable field turns it back to true.
    type(sentence);
    poll(1);
    EXPECT_EQ(settings.settings().autoPopApps[QStringLiteral("editor")].readable, true);
}

TEST_F(AutoPopControllerTest, APasswordFieldHidesTheCardAndForgetsTheText)
{
    start();
    showCard();
    fields->outcome = {FieldReader::Kind::secure, std::nullopt};
    poll(1);
    EXPECT_FALSE(controller->cardVisible());
    EXPECT_FALSE(controller->keys().held());
    // Further polls on the password field must not ask again about the sentence that stood there
    // before.
    poll(5);
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(AutoPopControllerTest, StaleAnswersAreDropped)
{
    struct Case {
        const char* name;
        // What the user does while the first request is still open. By the end the sentence may
        // stand in the field again, and its answer must be dropped all the same.
        std::function<void(AutoPopControllerTest&)> meanwhile;
    };
    const std::vector<Case> cases{
        {"typed on",
         [](AutoPopControllerTest& t) {
             t.type(sentence + QStringLiteral(" More"));
             t.poll(1);
         }},
        {"another application",
         [](AutoPopControllerTest& t) {
             t.windows->active = 8;
             t.poll(1);
             t.windows->active = 7;
             t.poll(1);
         }},
        {"the writing box opened",
         [](AutoPopControllerTest& t) {
             t.writeBoxOpen = true;
             t.poll(1);
             t.writeBoxOpen = false;
             t.poll(1);
         }},
        {"typed on and back",
         [](AutoPopControllerTest& t) {
             t.type(sentence + QStringLiteral(" x."));
             // The longer text is finished and stands still, so a second request goes out. Typing
             // back restores the first text but not the first request, and its answer stays out of
             // date.
             t.poll(3); // a newer request
             t.type(sentence);
             t.poll(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        start();
        type(sentence, newElement());
        poll(3);
        ASSERT_EQ(requests.size(), 1u);
        c.meanwhile(*this);
        // Answers the first request, the one the user has moved on from, even where a newer one is
        // waiting.
        answer(0, correction());
        EXPECT_FALSE(controller->cardVisible());
        controller.reset();
    }
}

TEST_F(AutoPopControllerTest, CleanResultShowsNothingButAChosenModeShows)
{
    test::LogCapture log;
    start();
    const QString good = QStringLiteral("I have an apple.");
    type(good);
    poll(3);
    ASSERT_EQ(requests.size(), 1u);
    answer(0, clean(good));
    EXPECT_FALSE(controller->cardVisible());
    // The log line tells a result judged clean from one dropped as stale; both would leave the
    // card hidden.
    EXPECT_EQ(log.lines(QStringLiteral("autopop.clean")).size(), 1);
}

TEST_F(AutoPopControllerTest, TheCardHoldsTabAndEscapeOnlyWhileItShowsAFreshResult)
{
    start();
    showCard();
    ASSERT_NE(keys, nullptr);
    // A grab is a key code with its modifiers: 48 is Tab, 53 is Escape, and 0 means without any
    // modifier.
    EXPECT_EQ(keys->grabs.at(AutoPopKeys::acceptKeyId), std::make_pair(48u, 0u));
    EXPECT_EQ(keys->grabs.at(AutoPopKeys::dismissKeyId), std::make_pair(53u, 0u));
    EXPECT_EQ(controller->model().committedText(), sentence);
    EXPECT_EQ(controller->model().check()->finalText(), corrected);
    // The card sits below the caret, a little to the left.
    EXPECT_EQ(controller->cardWindow()->geometry().topLeft(), QPoint(288, 224));

    // Typing on in the same field gives Tab and Escape back at once; the card stays until the next result.
    type(sentence + QStringLiteral(" I"));
    poll(1);
    // The result no longer fits the text, so Tab must go to the application again instead of
    // accepting an outdated correction.
    EXPECT_TRUE(keys->grabs.empty());
    EXPECT_TRUE(controller->cardVisible());

    // Pausing (the settings window records a key) releases them and gives them back afterwards.
    const QString next = QStringLiteral("She go home.");
    type(next);
    poll(3);
    // The unfinished " I" was not asked about, so the new sentence is request 1. Its reply does
    // not have to fit the sentence; it only has to hold changes, so that the card shows a fresh
    // result.
    answer(1, correction());
    ASSERT_TRUE(controller->keys().held());
    controller->keys().setPaused(true);
    EXPECT_TRUE(keys->grabs.empty());
    controller->keys().setPaused(false);
    EXPECT_EQ(keys->grabs.size(), 2u);

    // Escape dismisses: the typed text is quiet and does not pop up again.
    keys->press(AutoPopKeys::dismissKeyId);
    EXPECT_FALSE(controller->cardVisible());
    EXPECT_TRUE(keys->grabs.empty());
    // The typed text is what becomes quiet here, as the user turned the correction down. After an
    // accept it is the corrected text.
    EXPECT_TRUE(controller->quiet().contains(next));
    // Even after another application (which forgets what was asked), the dismissed text stays quiet.
    windows->active = 8;
    poll(1);
    windows->active = 7;
    // type() counts as a change after the return from the other application, which would be enough
    // to ask again. Just the quiet text keeps the count at two.
    type(next);
    poll(5);
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(AutoPopControllerTest, AKeyTakenByAnotherClientLeavesTheOtherAndTheButtons)
{
    test::LogCapture log;
    start();
    type(sentence);
    poll(3);
    // The first showing makes the owner; another client holds Tab from then on.
    answer(0, correction());
    // Gives the keys back but leaves their owner in place, so `keys` still points at it and Tab
    // can be marked as taken before the next card.
    controller->dismiss();
    keys->taken.insert({48, 0});
    type(QStringLiteral("She go home."));
    poll(3);
    answer(1, correction());
    EXPECT_TRUE(controller->cardVisible());
    // The two grabs stand alone: when Tab is refused, Escape is still held, the card still shows,
    // and the refusal is logged once.
    EXPECT_FALSE(keys->isGrabbed(AutoPopKeys::acceptKeyId));
    EXPECT_TRUE(keys->isGrabbed(AutoPopKeys::dismissKeyId));
    EXPECT_EQ(log.lines(QStringLiteral("autopop.key")).size(), 1);
}

TEST_F(AutoPopControllerTest, AcceptWritesOnlyIntoTheCheckedField)
{
    using Keys = std::vector<std::pair<quint32, quint32>>;
    const Keys paste{{platform::VirtualKey::v, command}};
    const Keys selectAllAndPaste{{platform::VirtualKey::a, command}, {platform::VirtualKey::v, command}};
    struct Case {
        const char* name;
        QString fieldText; // the sentence is the whole field unless this is set
        bool selects;
        // Runs while the card shows and before Tab is pressed, to change what the card was made
        // for. Empty when nothing changes.
        std::function<void(AutoPopControllerTest&)> beforeAccept;
        Keys posted;
        const char* snack;
    };
    // The correction is written only while the checked field, its text and its application are as
    // they were. If the field refuses a selection, select-all may stand in, but only where the
    // sentence is the whole text: after 601 other characters and a line break it would wipe them
    // out, so the correction is just copied.
    const std::vector<Case> cases{
        {"selected: paste", {}, true, {}, paste, "snack.replaced"},
        {"one line of a longer text, selected: paste",
         QString(601, QLatin1Char('x')) + QStringLiteral("\n") + sentence,
         true,
         {},
         paste,
         "snack.replaced"},
        {"selected, focus moved to another field",
         {},
         true,
         [](AutoPopControllerTest& t) {
             // The text stays the same on purpose, so the new element alone must stop the paste.
             t.element = t.newElement();
             t.show(sentence, sentence.size());
         },
         {},
         "writeBox.auto.copied"},
        {"selected, its text changed meanwhile",
         {},
         true,
         [](AutoPopControllerTest& t) {
             const QString changed = QStringLiteral("I have a apple.");
             t.show(changed, changed.size());
         },
         {},
         "writeBox.auto.copied"},
        {"selected, another application active",
         {},
         true,
         [](AutoPopControllerTest& t) {
             t.windows->apps.erase(7);
             t.windows->active = 8;
         },
         {},
         "writeBox.auto.copied"},
        {"whole field that refuses the selection: select-all", {}, false, {}, selectAllAndPaste, "snack.replaced"},
        {"whole field, focus moved to another field",
         {},
         false,
         [](AutoPopControllerTest& t) {
             t.element = t.newElement();
             t.show(sentence, sentence.size());
         },
         {},
         "writeBox.auto.copied"},
        {"whole field, its text changed meanwhile",
         {},
         false,
         [](AutoPopControllerTest& t) {
             // The sentence is still there at the start of the field, but it is no longer all of
             // it, so select-all would also replace the " Yes" just typed.
             const QString changed = QStringLiteral("I has a apple. Yes");
             t.show(changed, changed.size());
         },
         {},
         "writeBox.auto.copied"},
        {"whole field, another application active",
         {},
         false,
         [](AutoPopControllerTest& t) {
             t.windows->apps.erase(7); // gone: it cannot be activated again
             t.windows->active = 8;
         },
         {},
         "writeBox.auto.copied"},
        {"one line of a longer text that refuses the selection: copy only",
         QString(601, QLatin1Char('x')) + QStringLiteral("\n") + sentence,
         false,
         {},
         {},
         "writeBox.auto.copied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        copies.clear();
        snacks.clear();
        keyboard->posted.clear();
        // Some cases erase window 7 and bring window 8 to the front, so both are put back before
        // the next controller starts.
        windows->apps[7] = {QStringLiteral("Editor"), QStringLiteral("editor"), 4242, 7};
        windows->active = 7;
        fields->selectAnswer = c.selects;
        fields->selections.clear();
        start();
        type(c.fieldText.isEmpty() ? sentence : c.fieldText, newElement());
        poll(3);
        ASSERT_EQ(requests.size(), 1u);
        answer(0, correction());
        ASSERT_TRUE(controller->cardVisible());
        if (c.beforeAccept)
            c.beforeAccept(*this);
        bool finished = false;
        // Connected before the key is pressed, because accepting goes on over the event loop after
        // press() has returned. The card is expected to be hidden at once, the signal only at the
        // end.
        QObject::connect(controller.get(), &AutoPopController::acceptFinished, [&] { finished = true; });
        keys->press(AutoPopKeys::acceptKeyId);
        EXPECT_FALSE(controller->cardVisible());
        ASSERT_TRUE(test::runUntil([&] { return finished; }, 5s));
        EXPECT_EQ(keyboard->posted, c.posted);
        // The exact selection is tried in every case, also in those that end in a copy. It covers
        // the 14 units of the sentence and not the whole field.
        ASSERT_FALSE(fields->selections.empty());
        EXPECT_EQ(fields->selections.front().length, sentence.size());
        // The correction is handed to copyText whether or not it is pasted. value(0) gives an
        // empty string for an empty list, so a missing copy fails the comparison instead of
        // crashing.
        EXPECT_EQ(copies.value(0), corrected);
        EXPECT_EQ(snacks.value(0), L::text(QString::fromLatin1(c.snack)));
        EXPECT_TRUE(controller->quiet().contains(corrected));
        controller.reset();
    }
}

TEST_F(AutoPopControllerTest, AcceptPutsTheUsersClipboardBackButNeverConcealedContent)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> before;
        bool restored;
    };
    const std::vector<Case> cases{
        {"ordinary copy", {{QStringLiteral("text/plain"), QByteArray("mine")}}, true},
        {"a password manager's copy",
         {{QStringLiteral("text/plain"), QByteArray("hunter2")},
          {QStringLiteral("x-kde-passwordManagerHint"), QByteArray("secret")}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        // Replaces the clipboard that SetUp filled, and the record of reads is cleared with it so
        // that it covers just this accept.
        clipboard.give(c.before);
        clipboard.dataReads.clear();
        clipboard.requests = 1;
        start();
        showCard();
        bool finished = false;
        QObject::connect(controller.get(), &AutoPopController::acceptFinished, [&] { finished = true; });
        controller->accept();
        ASSERT_TRUE(test::runUntil([&] { return finished; }, 5s));
        if (c.restored) {
            EXPECT_EQ(clipboard.content.formats, c.before);
        } else {
            // It is not enough to leave the password out of the clipboard afterwards: its text
            // must not even have been read. The format that marks it as a password manager's copy
            // has to decide that first.
            EXPECT_FALSE(clipboard.dataReads.contains(QStringLiteral("text/plain")));
            EXPECT_NE(clipboard.content.formats, c.before);
        }
        controller.reset();
    }
}

TEST_F(AutoPopControllerTest, ModeChangeAsksAgainAndAChosenModeShowsACleanResult)
{
    start();
    showCard();
    controller->setMode(WriteMode::fix); // the mode shown, but not chosen yet: asks again and fixes it
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(controller->model().requesting());
    controller->setMode(WriteMode::fix); // chosen already: nothing
    EXPECT_EQ(requests.size(), 2u);
    controller->setMode(WriteMode::formal);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2]->mode, WriteMode::formal);
    answer(1, correction()); // stale: a newer request is out
    // The reply equals the typed sentence, so there is nothing to correct. For a request the
    // controller made by itself that would show no card.
    answer(2, clean(sentence));
    EXPECT_TRUE(controller->cardVisible()) << "a chosen mode shows even a clean result";
    EXPECT_FALSE(controller->model().requesting());
    EXPECT_EQ(keys->grabLog.size(), 2u) << "a second result while the keys are held grabs nothing again";
}

TEST_F(AutoPopControllerTest, AModeChangeFailureIsASnackAndTheCardStays)
{
    start();
    showCard();
    controller->setMode(WriteMode::concise);
    ASSERT_EQ(requests.size(), 2u);
    // The user asked for this mode, so the failure is told in a snack with the server's word
    // "busy" in it, and the earlier result stays on the card.
    requests[1]->reply.setException(std::make_exception_ptr(ApiError(QStringLiteral("busy"), 503)));
    test::drainEvents();
    EXPECT_TRUE(controller->cardVisible());
    EXPECT_FALSE(controller->model().requesting());
    EXPECT_EQ(snacks.value(0), L::text(QStringLiteral("writeBox.auto.problem.failed"),
                                       {{QStringLiteral("error"), QStringLiteral("busy")}}));
}

TEST_F(AutoPopControllerTest, FailuresShowNoCardAndKeepTheProblem)
{
    struct Case {
        const char* name;
        // Held as exception_ptr so that unrelated exception types fit in one table and can be set
        // on the reply as they are.
        std::exception_ptr error;
        QString problem;
    };
    // A server error carries its own message into the problem text. An exception of another type
    // does not: the "x" of the runtime error is replaced by the general unknown-error text.
    const std::vector<Case> cases{
        {"no session", std::make_exception_ptr(NeedLoginError()),
         L::text(QStringLiteral("writeBox.auto.problem.login"))},
        {"no answer", std::make_exception_ptr(ApiError::network()),
         L::text(QStringLiteral("writeBox.auto.problem.offline"))},
        {"server error", std::make_exception_ptr(ApiError(QStringLiteral("quota"), 429)),
         L::text(QStringLiteral("writeBox.auto.problem.failed"), {{QStringLiteral("error"), QStringLiteral("quota")}})},
        {"anything else", std::make_exception_ptr(std::runtime_error("x")),
         L::text(QStringLiteral("writeBox.auto.problem.failed"),
                 {{QStringLiteral("error"), L::text(QStringLiteral("error.unknown"))}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        start();
        int changes = 0;
        QObject::connect(controller.get(), &AutoPopController::problemChanged, [&] { ++changes; });
        type(sentence, newElement());
        poll(3);
        ASSERT_EQ(requests.size(), 1u);
        requests[0]->reply.setException(c.error);
        test::drainEvents();
        EXPECT_FALSE(controller->cardVisible());
        EXPECT_EQ(controller->problem(), c.problem);
        // One failure must give one signal; the count is taken before the next result, which
        // clears the problem.
        EXPECT_EQ(changes, 1);
        // The next result clears it.
        type(QStringLiteral("She go home."));
        poll(3);
        answer(1, correction());
        EXPECT_EQ(controller->problem(), std::nullopt);
        controller.reset();
    }
}

TEST_F(AutoPopControllerTest, QuickSaveOncePerResultAndAgainAfterAFailure)
{
    start();
    showCard();
    controller->quickSave();
    // The first save is still open, so this call must be ignored.
    controller->quickSave();
    ASSERT_EQ(quickSaves.size(), 1);
    saveReplies[0]->setException(std::make_exception_ptr(ApiError(QStringLiteral("full"), 500)));
    test::drainEvents();
    EXPECT_EQ(snacks.value(0),
              L::text(QStringLiteral("snack.quickSaveFailed"), {{QStringLiteral("error"), QStringLiteral("full")}}));
    // The failure has freed the result to be saved again, and this call gives a second request.
    controller->quickSave();
    ASSERT_EQ(quickSaves.size(), 2);
    saveReplies[1]->setValue(SaveResult{true, std::nullopt});
    test::drainEvents();
    // The first member of the result is true here, which gives the "queued" message; with false
    // the message is "quickSaved". Without an `announce` hook in services(), the confirmation
    // comes as a snack.
    EXPECT_EQ(snacks.value(1), L::text(QStringLiteral("snack.queued")));
    EXPECT_EQ(quickSaves[1], corrected);
}

// A save's confirmation goes with its result to the announcement (the saved toast); a failure is only its message.
TEST_F(AutoPopControllerTest, ASavesConfirmationIsAnnouncedAndAFailureIsOnlyItsMessage)
{
    struct Case {
        const char* name;
        bool star; // else the quick save
        bool fails;
        QString message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"quick save", false, false, L::text(QStringLiteral("snack.quickSaved"))},
             {"quick save refused", false, true,
              L::text(QStringLiteral("snack.quickSaveFailed"), {{QStringLiteral("error"), QStringLiteral("full")}})},
             {"star", true, false, L::text(QStringLiteral("snack.savedTerm"), {{QStringLiteral("term"), u"have"_qs}})},
             {"star refused", true, true,
              L::text(QStringLiteral("snack.saveFailed"), {{QStringLiteral("error"), QStringLiteral("full")}})},
         }) {
        SCOPED_TRACE(c.name);
        UsageModeState::shared().set(UsageModes::learning);
        QStringList announced;
        AutoPopServices s = services();
        // Parks its reply in the same list as the quick save, so the lines below can answer a star
        // and a quick save alike.
        s.saveTerm = [this](QString term, QString) {
            quickSaves.append(term);
            auto reply = std::make_shared<OneShot<SaveResult>>();
            saveReplies.push_back(reply);
            return savedOf(reply);
        };
        s.announce = [&announced](const SaveResult&, const QString& message, const QRectF&) {
            announced.append(message);
        };
        // Made by hand because start() would take a fresh services() without the two hooks added
        // above.
        controller = std::make_unique<AutoPopController>(std::move(s), engine);
        requests.clear();
        snacks.clear();
        saveReplies.clear();
        showCard();
        if (c.star)
            controller->star(0);
        else
            controller->quickSave();
        ASSERT_EQ(saveReplies.size(), 1u);
        if (c.fails)
            saveReplies[0]->setException(std::make_exception_ptr(ApiError(QStringLiteral("full"), 500)));
        else
            saveReplies[0]->setValue(SaveResult{false, std::nullopt});
        test::drainEvents();
        // Exactly one of the two lists gets the message, so a confirmation is not shown twice and
        // a failure is not announced as a save.
        EXPECT_EQ(announced, c.fails ? QStringList() : QStringList{c.message});
        EXPECT_EQ(snacks, c.fails ? QStringList{c.message} : QStringList());
        controller.reset();
    }
}

// The card's star and quick save need a session: they go as soon as the session does, whether the card came before
// or after, and come back with a sign-in.
TEST_F(AutoPopControllerTest, TheCardOffersSavesOnlyWhileSignedIn)
{
    struct Case {
        const char* name;
        bool outBeforeCard;
    };
    for (const Case& c :
         std::initializer_list<Case>{{"signed out over a card", false}, {"a card while signed out", true}}) {
        SCOPED_TRACE(c.name);
        UsageModeState::shared().set(UsageModes::learning);
        bool signedIn = !c.outBeforeCard;
        AutoPopServices s = services();
        // Reads the local flag each time it is called. Changing the flag is not noticed by itself:
        // sessionChanged() is what makes the card look again.
        s.signedIn = [&signedIn] { return signedIn; };
        controller = std::make_unique<AutoPopController>(std::move(s), engine);
        requests.clear();
        type(sentence, newElement());
        poll(3);
        ASSERT_EQ(requests.size(), 1u);
        WriteResult result = correction();
        result.changes[0].severity = QStringLiteral("translation");
        answer(0, result);
        ASSERT_TRUE(controller->cardVisible());
        controller->model().check()->whyPanel()->setWhyOpen(true);
        test::drainEvents();
        auto* card = qobject_cast<QQuickView*>(controller->cardWindow());
        ASSERT_NE(card, nullptr);
        // Looks the control up anew on each call, after the events are drained, because a change
        // of session may remove it. A missing control and a disabled one both count as not
        // offered.
        const auto offered = [&](const char* key) {
            test::drainEvents();
            QQuickItem* item = test::control(card->rootObject(), L::text(QString::fromLatin1(key)));
            return item != nullptr && item->isEnabled();
        };
        const auto expectSaves = [&](bool on) {
            EXPECT_EQ(offered("action.saveToLibrary"), on);
            EXPECT_EQ(offered("action.quickSave"), on);
        };
        // The state right after the card appears comes first, then a sign-out and a sign-in. In
        // the second case the sign-out changes nothing, and the saves must stay away until the
        // sign-in.
        expectSaves(signedIn);
        signedIn = false;
        controller->sessionChanged();
        expectSaves(false);
        signedIn = true;
        controller->sessionChanged();
        expectSaves(true);
        controller.reset();
    }
}

TEST_F(AutoPopControllerTest, ExpandAnalyzeAndCopy)
{
    start();
    showCard();
    controller->copyResult();
    EXPECT_EQ(copies.value(0), corrected);
    EXPECT_TRUE(controller->cardVisible()) << "copy leaves the card up";
    // The analysis gets the corrected text, while the text that becomes quiet is the typed one,
    // which still stands in the field.
    controller->analyze();
    EXPECT_EQ(analysed, QStringList{corrected});
    EXPECT_FALSE(controller->cardVisible());
    EXPECT_TRUE(controller->quiet().contains(sentence));

    type(QStringLiteral("She go home."));
    poll(3);
    answer(1, correction());
    controller->expand();
    test::drainEvents();
    // Unlike copy and analysis, expanding passes on the text as the user typed it, not its
    // correction.
    EXPECT_EQ(expanded, QStringList{QStringLiteral("She go home.")});
    EXPECT_FALSE(controller->cardVisible());
}

TEST_F(AutoPopControllerTest, KeepOnlyInTheLearningMode)
{
    int sources = 0;
    AutoPopServices s = services();
    // Counting the calls is enough to see whether a keep goes ahead, so the hook gives no real
    // source.
    s.grammarNotes = [&]() -> GrammarNotesSource* {
        ++sources;
        return nullptr;
    };
    controller = std::make_unique<AutoPopController>(std::move(s), engine);
    showCard();
    // Switched while the card shows: the model must follow the mode without waiting for a new
    // result.
    UsageModeState::shared().set(UsageModes::work);
    EXPECT_FALSE(controller->model().saving()->keepsLibrary());
    controller->keep({0});
    EXPECT_EQ(sources, 0);
    UsageModeState::shared().set(UsageModes::learning);
    EXPECT_TRUE(controller->model().saving()->keepsLibrary());
    controller->keep({0});
    EXPECT_EQ(sources, 1);
}

// A keep without a session says so and opens the sign-in window; a signed-in keep opens nothing.
TEST_F(AutoPopControllerTest, AKeepWithoutASessionAsksToSignIn)
{
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        test::SignedInApi server;
        if (!signedIn)
            server.sessions->clear();
        // The signed-in keep is made to fail with a server error. It then shows the "failed"
        // message and not the sign-in one, which tells the two kinds of failure apart.
        server.transport->enqueue(ApiClient::apiPrefix + QStringLiteral("/ai/grammar-distill"),
                                  test::FakeTransport::error(400, QStringLiteral("BAD")));
        GrammarNotesClient notes(server.api);
        int logins = 0;
        UsageModeState::shared().set(UsageModes::learning);
        AutoPopServices s = services();
        s.grammarNotes = [&notes]() -> GrammarNotesSource* { return &notes; };
        s.login = [&logins] { ++logins; };
        controller = std::make_unique<AutoPopController>(std::move(s), engine);
        requests.clear();
        snacks.clear();
        showCard();
        controller->keep({0});
        // Waits until no change is marked as being kept, since the outcome comes back over the
        // event loop.
        test::runUntil([&] { return controller->model().check()->saves()->keeping().isEmpty(); });
        test::drainEvents();
        EXPECT_EQ(snacks, QStringList{L::text(signedIn ? QStringLiteral("check.keep.failed")
                                                       : QStringLiteral("app.needLogin"))});
        EXPECT_EQ(logins, signedIn ? 0 : 1);
        // The controller's hooks point at `notes` and `logins`, which end with this round, so it
        // has to go first.
        controller.reset();
    }
}

// Moving to another application forgets the identities of processes whose windows are all gone; one still open stays.
TEST_F(AutoPopControllerTest, ANewFrontApplicationForgetsTheIdentitiesOfClosedOnes)
{
    struct Case {
        const char* name;
        bool editorOpen; // the first application's window still exists
        std::set<qint64> kept;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"closed", false, {4343}},
             {"still open", true, {4242, 4343}},
         }) {
        SCOPED_TRACE(c.name);
        std::set<quint32> alive{7, 8};
        AutoPopServices s = services();
        // The last hook says whether a window still exists, which is how a closed application is
        // recognised. The set `alive` stands for the windows on the desktop.
        auto identities = std::make_shared<AppIdentities>(AppIdentities::Hooks{
            [] { return QStringList(); }, [](const QString&) { return std::nullopt; },
            [](qint64) { return std::nullopt; }, [&alive](quint32 window, qint64) { return alive.contains(window); }});
        s.identities = identities;
        controller = std::make_unique<AutoPopController>(std::move(s), engine);
        windows->active = 7;
        // The text is unfinished, so nothing is asked; the poll is there to have process 4242
        // looked up and remembered.
        type(QStringLiteral("Hello"));
        poll();
        ASSERT_EQ(identities->cachedProcesses(), std::set<qint64>{4242});
        // Closing the window alone forgets nothing. The clean-up comes with the poll that finds
        // another application in front.
        if (!c.editorOpen)
            alive.erase(7);
        windows->active = 8;
        poll();
        EXPECT_EQ(identities->cachedProcesses(), c.kept);
        controller.reset();
    }
    windows->active = 7;
}

TEST_F(AutoPopControllerTest, WaitsForTheActiveWindowWhileNoAllowedApplicationIsInFront)
{
    // No application has been chosen yet, so the editor in front is not allowed and the controller
    // waits for the active window to change instead of reading fields.
    settings.update([](AppSettings& s) { s.autoPop = AutoPopMode::chosen; });
    start();
    poll(3);
    EXPECT_TRUE(fields->reads.empty()) << "nothing is read in an application not chosen";
    EXPECT_TRUE(watch->watching());
    EXPECT_TRUE(controller->isWatchingActiveWindow());

    settings.update([](AppSettings& s) {
        s.autoPopApps[QStringLiteral("other")] = AutoPopApp{QStringLiteral("Other"), true, false, {}, {}};
    });
    windows->active = 8;
    show(sentence, sentence.size());
    // No poll() follows: the notice of the new window must itself end the waiting and read the
    // field once.
    watch->change();
    EXPECT_FALSE(watch->watching());
    EXPECT_EQ(fields->reads.size(), 1u);

    // Switching off stops everything.
    settings.update([](AppSettings& s) { s.autoPop = AutoPopMode::off; });
    // Tells the controller that the settings have changed; the two ticks after it must add no
    // further read.
    controller->refresh();
    poll(2);
    EXPECT_EQ(fields->reads.size(), 1u);
}

TEST_F(AutoPopControllerTest, NothingIsReadWithoutAccessibilityOrWhileTheWritingBoxIsOpen)
{
    start();
    accessibility = false;
    poll(3);
    // Set before accessibility comes back, so there is no moment at which reading would be
    // allowed. The first three polls test accessibility, the next three the open writing box
    // alone.
    writeBoxOpen = true;
    accessibility = true;
    poll(3);
    EXPECT_TRUE(fields->reads.empty());
}

} // namespace
} // namespace vantrop
