// The capture window's controller with its real panel under openbox (scripts/with-desktop.sh), over a fake host with
// the real language services on a scripted transport: the requests and their numbering, the edit debounce, the
// express exchange, saves, copies, the sign-in wait, the routes that close the bubble and its placement.
#include "app/bubble/CaptureWindowController.h"

#include "app/ui/Appearance.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/Palette.h"
#include "app/ui/Screens.h"
#include "app/ui/UiModule.h"
#include "app/ui/UsageModeState.h"
#include "core/api/ApiError.h"
#include "core/foundation/L.h"
#include "platform/x11/X11Window.h"
#include "support/AsyncTestHelpers.h"
#include "support/Backdrop.h"
#include "support/FakeClickMonitor.h"
#include "support/JSONMember.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/Spin.h"
#include "tests/app/bubble/CaptureWindowFixture.h"
#include "tests/app/bubble/FakeCaptureHost.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::FakeCaptureHost;
using test::FakeTransport;

// FakeTransport scripts and counts requests by this full path, prefix included. The onlyBody()
// helper of the server is given the bare "/translate" in these tests, so the two forms are not
// interchangeable.
const QString translatePath = ApiClient::apiPrefix + QStringLiteral("/translate");
const QString expressPath = ApiClient::apiPrefix + QStringLiteral("/ai/express");

// Expected messages go through the same lookup as the application's texts, so the tests check
// which key and arguments were used and do not depend on the wording of one language.
QString text(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

// Builds the body of a translation answer. The default term type matters: the first test and the
// save test expect "phrase" to come back out of the model and into the saved entry.
FakeTransport::Answer translated(const QString& text, const char* termType = "phrase")
{
    return FakeTransport::ok(JSONValue::object(
        {{QStringLiteral("translated"), text}, {QStringLiteral("termType"), QString::fromLatin1(termType)}}));
}

// The first stage of an express answer, the one phrasing the card leads with. Its term type
// "sentence" is what a save of that phrasing is later expected to carry.
FakeTransport::Answer best(const QString& phrasing)
{
    return FakeTransport::ok(JSONValue::object({{QStringLiteral("language"), QStringLiteral("ja")},
                                                {QStringLiteral("best"), phrasing},
                                                {QStringLiteral("termType"), QStringLiteral("sentence")}}));
}

// The second stage of an express answer. It holds exactly one alternative, and the express tests
// rely on that: they wait for or assert a size of 1 and then read first().
FakeTransport::Answer more(const QString& alternative)
{
    const JSONArray alternatives{JSONValue::object({{QStringLiteral("english"), alternative}})};
    const JSONArray terms{JSONValue::object(
        {{QStringLiteral("english"), QStringLiteral("move")}, {QStringLiteral("chinese"), QStringLiteral("移動")}})};
    return FakeTransport::ok(JSONValue::object({{QStringLiteral("alternatives"), alternatives},
                                                {QStringLiteral("terms"), terms},
                                                {QStringLiteral("tip"), QStringLiteral("Keep it short.")}}));
}

// A request that starts in Translating, so opening it sends the text at once and a test has to
// script an answer first. The text is passed on raw, because collapsing its whitespace is the
// bubble's job, and no context is set.
CaptureRequest captured(const QString& text)
{
    CaptureRequest r;
    r.start = BubbleState::Translating;
    r.text = text;
    r.source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Editor"), std::nullopt};
    return r;
}

// Fifteen UTF-16 units in the language the tests treat as the user's own. Captured as it is, it
// goes to the express path. Typed as an edit, it makes the bubble wait in Input. It has to stay
// within ExpressService::maxLength for the express tests to take that path.
const QString nativeText = QStringLiteral("会議は金曜日に変更になりました");

// Adds nothing to the fixture and only gives the suite its name. The host belongs to the whole
// test and not to one window, so tests that loop over cases clear the recorded snacks,
// announcements or closes before they count again.
class CaptureWindowDesktopTest : public test::CaptureWindowFixture {};

// The captured text has a double space and a line break in it. Both must reach the server as
// single spaces, which the body check below confirms together with the target language.
TEST_F(CaptureWindowDesktopTest, TranslatesTheCapturedTextIntoTheNativeLanguage)
{
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("Die Sitzung ist am Freitag")));
    CaptureWindowController& window = open(captured(QStringLiteral("The  meeting is\non Friday")));
    // Read before any event is processed: the bubble shows that it is working from the moment it
    // opens, not from the moment the request goes out.
    EXPECT_EQ(window.model().state(), BubbleState::Translating);
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));

    EXPECT_EQ(window.model().answer()->translation(), QStringLiteral("Die Sitzung ist am Freitag"));
    EXPECT_EQ(window.model().answer()->termType(), QStringLiteral("phrase"));
    EXPECT_FALSE(window.model().answer()->showToGrammar()); // English went into the native language
    const JSONValue body = host.server.onlyBody(QStringLiteral("/translate"));
    EXPECT_EQ(test::member(body, "text"), JSONValue(QStringLiteral("The meeting is on Friday")));
    EXPECT_EQ(test::member(body, "target"), JSONValue(host.translate.targetLanguage()));
}

TEST_F(CaptureWindowDesktopTest, OnlyTheLatestTranslationIsShown)
{
    // Held answers are handed out in the order they were scripted, so "erste" belongs to the first
    // text and "zweite" to the second. Each waits until its release is called, which lets the test
    // deliver them in reverse.
    FakeTransport::Release first = host.server.transport->hold(translatePath, translated(QStringLiteral("erste")));
    FakeTransport::Release second = host.server.transport->hold(translatePath, translated(QStringLiteral("zweite")));
    CaptureWindowController& window = open(captured(QStringLiteral("first text")));
    test::drainEvents();
    window.load(captured(QStringLiteral("second text")));
    test::drainEvents();
    // Both requests must be out before either is released. Otherwise the second answer could not
    // overtake the first and the test would prove nothing.
    ASSERT_EQ(host.server.transport->requests(translatePath).size(), 2);

    second();
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    first(); // the older answer arrives last
    // There is no condition to wait for when nothing should happen, so the event loop simply runs
    // long enough for the stale answer to arrive and be ignored.
    test::spinFor(100ms);
    EXPECT_EQ(window.model().answer()->translation(), QStringLiteral("zweite"));
    EXPECT_EQ(window.model().normalizedText(), QStringLiteral("second text"));
}

// A closed controller stays usable for reading because the fixture still holds it. The state
// therefore has to remain what it was at the close, with no translation filled in and no message
// shown.
TEST_F(CaptureWindowDesktopTest, AnAnswerAfterCloseChangesNothing)
{
    FakeTransport::Release answer = host.server.transport->hold(translatePath, translated(QStringLiteral("spät")));
    CaptureWindowController& window = open(captured(QStringLiteral("late text")));
    test::drainEvents();
    window.close();
    answer();
    test::spinFor(100ms);
    EXPECT_EQ(window.model().state(), BubbleState::Translating);
    EXPECT_FALSE(window.model().answer()->translation());
    EXPECT_TRUE(host.snacks.empty());
}

TEST_F(CaptureWindowDesktopTest, AFailureShowsTheServersMessageAndRetryTranslatesAgain)
{
    host.server.transport->enqueue(translatePath,
                                   FakeTransport::error(500, QStringLiteral("BUSY"), QStringLiteral("Busy")));
    CaptureWindowController& window = open(captured(QStringLiteral("busy server")));
    // Waits for the state to leave Translating instead of waiting for Failed, so a wrong outcome
    // is reported by the next check as a value and not as a timeout.
    ASSERT_TRUE(settle([&] { return window.model().state() != BubbleState::Translating; }));
    EXPECT_EQ(window.model().state(), BubbleState::Failed);
    EXPECT_EQ(window.model().answer()->error(), QStringLiteral("Busy"));

    // Scripted before the gesture because retry() starts the next request straight away; the state
    // is already Translating when the call returns.
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("wieder")));
    window.model().gestures()->retry();
    EXPECT_EQ(window.model().state(), BubbleState::Translating);
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    EXPECT_EQ(window.model().answer()->translation(), QStringLiteral("wieder"));
}

// The note shows exactly when the service translates only a first part: counted in the UTF-16 units the service
// cuts by, so a text of 5000 characters but 5002 units is clipped and says so.
TEST_F(CaptureWindowDesktopTest, ClipNoteShowsExactlyWhenTheTextWasClipped)
{
    // One character but a surrogate pair of two UTF-16 units, which is what makes the character
    // count and the unit count of the cases differ.
    const QString emoji = QStringLiteral("\U0001F600");
    struct Case {
        const char* name;
        QString text;
        // The number of units kept, or nullopt when the text is sent whole. For 4998 letters and
        // two emoji the total is 5002 and the cut at 5000 falls between the pairs. For 4999
        // letters and one emoji the cut at 5000 would split the pair, so 4999 units remain.
        std::optional<qsizetype> clipped;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"5000 units are sent whole", QString(5000, u'a'), std::nullopt},
             {"5001 units are cut at 5000", QString(5001, u'a'), 5000},
             {"5000 characters of 5002 units are cut", QString(4998, u'b') + emoji + emoji, 5000},
             {"a pair across the cut is left out whole", QString(4999, u'c') + emoji, 4999},
         }) {
        SCOPED_TRACE(c.name);
        host.server.transport->enqueue(translatePath, translated(QStringLiteral("übersetzt")));
        CaptureWindowController& window = open(captured(c.text));
        ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
        // The length and the flag that shows the note are checked together, since the view reads
        // the flag while the number comes from the answer; one without the other would give a note
        // with no figure or a figure nobody sees.
        EXPECT_EQ(window.model().answer()->clippedLength(), c.clipped);
        EXPECT_EQ(window.model().derived()->showsTruncated(), c.clipped.has_value());
        window.close();
    }
}

// The two stages travel as separate requests to the same path. The test releases the later stage
// first and checks that nothing shows until the best phrasing is there, after which both appear.
TEST_F(CaptureWindowDesktopTest, ExpressStagesApplyInOrderWhicheverArrivesFirst)
{
    // The further ways are asked first, before the best phrasing is awaited: both requests overlap.
    FakeTransport::Release ways =
        host.server.transport->hold(expressPath, more(QStringLiteral("The meeting is now on Friday.")));
    FakeTransport::Release first =
        host.server.transport->hold(expressPath, best(QStringLiteral("The meeting moved to Friday.")));
    CaptureWindowController& window = open(captured(nativeText));
    ASSERT_TRUE(settle([&] { return host.server.transport->requests(expressPath).size() == 2; }));
    // Pins the order that the scripting above depends on. If the best phrasing were asked first,
    // the two held answers would be swapped and the rest of the test would check the wrong stages.
    EXPECT_EQ(test::member(host.server.transport->requests(expressPath).at(0).json(), "part"),
              JSONValue(QStringLiteral("more")));

    ways(); // the second stage arrives before the first
    test::spinFor(100ms);
    // The further ways have arrived but are held back: without a best phrasing there is no result
    // to attach them to, so the bubble must not leave Translating yet.
    EXPECT_EQ(window.model().state(), BubbleState::Translating);
    first();
    // Both conditions are needed. hasBest() alone could be true while the second stage is still to
    // be applied, and the alternatives are read right after this.
    ASSERT_TRUE(settle([&] { return !window.model().express()->pending() && window.model().express()->hasBest(); }))
        << "state " << int(window.model().state()) << " pending " << window.model().express()->pending() << " best "
        << window.model().express()->hasBest();

    const ExpressModel& card = *window.model().express();
    EXPECT_TRUE(window.model().answer()->isExpress());
    EXPECT_TRUE(window.model().answer()->showToGrammar());
    EXPECT_EQ(window.model().state(), BubbleState::Translated);
    EXPECT_EQ(window.model().answer()->translation(), QStringLiteral("The meeting moved to Friday."));
    EXPECT_EQ(card.asked(), nativeText);
    ASSERT_EQ(card.alternatives().size(), 1);
    EXPECT_EQ(card.alternatives().first().english, QStringLiteral("The meeting is now on Friday."));
    EXPECT_FALSE(card.failed());
    // An express card carries more than a plain translation, so the bubble has to be laid out at
    // least at the roomy width.
    EXPECT_GE(window.bubble().metrics().width, BubbleMetrics::roomyWidth);
}

// The second stage is optional. When it fails, the card is marked as failed and one line is
// logged, while the best phrasing stays and the bubble counts as Translated.
TEST_F(CaptureWindowDesktopTest, FailedFurtherWaysKeepTheBestPhrasing)
{
    test::LogCapture log;
    // Answers are used up in the order of the requests. The further ways are asked first, so the
    // error goes to them and the next answer is the best phrasing.
    host.server.transport->enqueue(expressPath, FakeTransport::error(500, QStringLiteral("BUSY")));
    host.server.transport->enqueue(expressPath, best(QStringLiteral("The meeting moved to Friday.")));
    CaptureWindowController& window = open(captured(nativeText));
    // Waiting for the failure is enough, because the stages apply in order: by the time the
    // further ways are marked as failed, the best phrasing is already in place.
    ASSERT_TRUE(settle([&] { return window.model().express()->failed(); }));
    EXPECT_EQ(window.model().state(), BubbleState::Translated);
    EXPECT_EQ(window.model().express()->bestText(), QStringLiteral("The meeting moved to Friday."));
    EXPECT_FALSE(window.model().express()->pending());
    EXPECT_EQ(log.lines(QStringLiteral("bubble.express.more")).size(), 1);
}

TEST_F(CaptureWindowDesktopTest, ALongNativeLanguageTextIsTranslatedIntoEnglish)
{
    QString longNative;
    // Stops at the first length above the limit. Each round adds 15 units, so the text ends up
    // between 1 and 15 units too long for an express request, which is just enough to force the
    // plain translation.
    while (longNative.size() <= ExpressService::maxLength) {
        longNative += nativeText;
    }
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("The meeting moved to Friday.")));
    CaptureWindowController& window = open(captured(longNative));
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    EXPECT_TRUE(host.server.transport->requests(expressPath).isEmpty());
    EXPECT_EQ(test::member(host.server.onlyBody(QStringLiteral("/translate")), "target"),
              JSONValue(QStringLiteral("en")));
    // The grammar offer follows from the result being English, not from the answer being an
    // express one. This is the case where the two flags differ.
    EXPECT_TRUE(window.model().answer()->showToGrammar());
    EXPECT_FALSE(window.model().answer()->isExpress());
    EXPECT_TRUE(window.model().derived()->canCopyEnglish());
}

// The request carries a clipboard source and a context left from a capture. Once the user
// translates typed words, neither describes the text any more, so the source must become manual
// and the context must be dropped.
TEST_F(CaptureWindowDesktopTest, TypedTextWaitsForTheUserAndTakesTheManualSource)
{
    CaptureRequest input;
    input.start = BubbleState::Input;
    input.source = CaptureSource{CaptureKind::clipboard, QStringLiteral("Editor"), std::nullopt};
    input.context = QStringLiteral("the text around");
    CaptureWindowController& window = open(input);
    window.model().setText(QStringLiteral("typed words"));
    window.model().gestures()->edited();
    // Longer than the 600 ms edit debounce, so a translation started by typing would have shown up
    // here. In Input only the user's own gesture may send the text.
    advance(1s);
    EXPECT_EQ(window.model().state(), BubbleState::Input);
    EXPECT_TRUE(host.server.transport->requests().isEmpty());

    host.server.transport->enqueue(translatePath, translated(QStringLiteral("getippte Wörter")));
    window.model().gestures()->translate();
    // The source and the context are checked straight after the gesture, before the answer: they
    // have to be right by the time the request is made.
    EXPECT_EQ(window.model().header()->source(), CaptureSource::manual);
    EXPECT_FALSE(window.model().context());
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
}

// The waits run on the fixture's manual clock, so the 600 ms limit can be tested to the
// millisecond. The second half covers the exception, an edit into the user's own language, which
// starts no wait at all.
TEST_F(CaptureWindowDesktopTest, EditsTranslateAgainAfterTheDebounce)
{
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("eins")));
    CaptureWindowController& window = open(captured(QStringLiteral("one")));
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));

    // One answer for two edits: the intermediate text "one two" must never be sent, and the
    // request count below confirms it.
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("eins zwei drei")));
    window.model().setText(QStringLiteral("one two"));
    window.model().gestures()->edited();
    advance(400ms);
    window.model().setText(QStringLiteral("one two three"));
    window.model().gestures()->edited();
    // The bubble already shows Translating while the debounce is still running and no new request
    // has gone out, so the old result is not presented as the result of the edited text.
    EXPECT_EQ(window.model().state(), BubbleState::Translating);
    // The second edit came at 400 ms, so this reaches 999 ms after the first. A wait that was not
    // restarted would have ended at 600 ms and sent a second request. The restarted one ends at
    // 400 + 600 = 1000 ms, one step later.
    advance(599ms);
    EXPECT_EQ(host.server.transport->requests(translatePath).size(), 1); // every edit restarts the wait
    advance(1ms);
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    EXPECT_EQ(host.server.transport->requests(translatePath).size(), 2);
    EXPECT_EQ(window.model().answer()->translation(), QStringLiteral("eins zwei drei"));

    window.model().setText(nativeText); // the user's own language waits for the user
    window.model().gestures()->edited();
    EXPECT_EQ(window.model().state(), BubbleState::Input);
    advance(1s);
    EXPECT_EQ(host.server.transport->requests(translatePath).size(), 2);
}

// An answer for the text before an edit is not the edited text's result, whether the edit waits for its debounce or
// for the user.
TEST_F(CaptureWindowDesktopTest, AnAnswerForTheTextBeforeAnEditIsDropped)
{
    struct Case {
        const char* name;
        QString captured; // a text of its own: the service keeps answers
        QString edited;
        BubbleState waiting;
    };
    for (const Case& c : {Case{"an English edit in its debounce", QStringLiteral("one"), QStringLiteral("one two"),
                               BubbleState::Translating},
                          Case{"a native-language edit", QStringLiteral("two"), nativeText, BubbleState::Input}}) {
        SCOPED_TRACE(c.name);
        FakeTransport::Release late = host.server.transport->hold(translatePath, translated(QStringLiteral("alt")));
        CaptureWindowController& window = open(captured(c.captured));
        // Lets the request for the captured text go out before the edit. Without this the answer
        // released later might not belong to an earlier text.
        test::drainEvents();
        window.model().setText(c.edited);
        window.model().gestures()->edited();
        late();
        test::spinFor(100ms);
        // The clock is not advanced in this test, so the debounce never runs out and no second
        // answer has to be scripted. The state must be the one the edit set: Translating for the
        // English text, Input for the native one.
        EXPECT_EQ(window.model().state(), c.waiting);
        EXPECT_FALSE(window.model().answer()->translation());
        window.close();
    }
}

TEST_F(CaptureWindowDesktopTest, ANoticeOnAnOpenWindowOnlyShowsItsMessage)
{
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("Haus")));
    CaptureWindowController& window = open(captured(QStringLiteral("house")));
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    struct Case {
        const char* name;
        // Without a message of its own the notice falls back to the text for an empty clipboard.
        std::optional<QString> notice;
        QString shown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"its own message", QStringLiteral("Sensitive content"), QStringLiteral("Sensitive content")},
             {"no message", std::nullopt, text("capture.clipboardEmpty")},
         }) {
        SCOPED_TRACE(c.name);
        host.snacks.clear();
        CaptureRequest notice;
        notice.start = BubbleState::Notice;
        notice.notice = c.notice;
        // Asks for the grammar tab on purpose. The check of the tab further down shows that a
        // notice on an open window ignores it, just as it leaves the text and the translation
        // alone.
        notice.grammar = true;
        window.load(notice);
        ASSERT_EQ(host.snacks.size(), 1u);
        EXPECT_EQ(host.snacks.front().text, c.shown);
        // The message is placed by the bubble's frame, so it appears next to the window the user
        // is looking at.
        EXPECT_EQ(host.snacks.front().near, window.currentFrame());
        EXPECT_EQ(window.model().state(), BubbleState::Translated);
        EXPECT_EQ(window.model().normalizedText(), QStringLiteral("house"));
        EXPECT_EQ(window.model().tab(), BubbleTab::Translate);
    }
}

// Several routes can close the same bubble, so close() has to be repeatable. The host must hear of
// it once, since it drops the window from its own records on that call.
TEST_F(CaptureWindowDesktopTest, ClosingTwiceTellsTheHostOnce)
{
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("x")));
    CaptureWindowController& window = open(captured(QStringLiteral("close me")));
    const QRectF frame = window.currentFrame();
    window.close();
    window.close();
    window.model().gestures()->close(); // the view's close button
    EXPECT_EQ(host.closed, std::vector<CaptureWindowController*>{&window});
    EXPECT_FALSE(window.panel().isVisible());
    // The frame stays readable after the close. A save that finishes later still needs it to place
    // its confirmation.
    EXPECT_EQ(window.currentFrame(), frame);
    // The click monitor must stop with the bubble, or presses elsewhere on the desktop would go on
    // reaching a closed window.
    EXPECT_FALSE(clicks->started());
}

// Each case differs from the first in one point: where the press lands or what keeps the bubble
// open. The first case shows that the same press does close a plain bubble, which gives the other
// results their meaning.
TEST_F(CaptureWindowDesktopTest, OutsideClicksCloseOnlyAnUnpinnedBubbleThatIsNotWaiting)
{
    enum class At { elsewhere, bubble, ourWindow };
    struct Case {
        const char* name;
        // Runs after the bubble is open and before the press, and puts it into the state under
        // test. The cases that differ only in the place of the click leave it empty.
        std::function<void(CaptureWindowController&)> arrange;
        At at;
        bool closes;
    };
    // Another window of the application, such as the saved toast, away from the bubble.
    QQuickView ours;
    ours.setFlags(Qt::Tool | Qt::FramelessWindowHint);
    ours.setGeometry(1500, 800, 160, 60);
    for (const Case& c : std::initializer_list<Case>{
             {"a click elsewhere", [](CaptureWindowController&) {}, At::elsewhere, true},
             {"a click on the bubble", [](CaptureWindowController&) {}, At::bubble, false},
             {"a click on another window of ours", [](CaptureWindowController&) {}, At::ourWindow, false},
             {"a pinned bubble", [](CaptureWindowController& w) { w.model().gestures()->togglePin(); }, At::elsewhere,
              false},
             {"a bubble waiting for sign-in", [](CaptureWindowController& w) { w.model().gestures()->login(); },
              At::elsewhere, false},
             {"a settling bubble", [](CaptureWindowController& w) { w.bubble().settleFor(1s); }, At::elsewhere, false},
         }) {
        SCOPED_TRACE(c.name);
        host.server.transport->enqueue(translatePath, translated(QStringLiteral("y")));
        CaptureWindowController& window = open(captured(QString::fromLatin1(c.name)));
        // The fixture makes the fake monitor when a bubble opens, so the pointer is checked before
        // it is used. The bubble must be listening already, as a press before started() would
        // prove nothing.
        ASSERT_TRUE(clicks && clicks->started());
        c.arrange(window);
        // Taken after arrange(), because pinning or waiting for sign-in may change the bubble's
        // size and with it the points used below.
        const QRect frame = window.panel().geometry();
        if (c.at == At::ourWindow) {
            ours.show();
            ASSERT_TRUE(test::spinUntil([&] { return ours.isExposed(); }, 5s));
        }
        const QPoint bubble = frame.center();
        // QRect::bottomRight() is the last pixel inside the rectangle, so 40 pixels further on
        // both axes is clearly outside the bubble.
        const QPoint elsewhere = frame.bottomRight() + QPoint(40, 40);
        // A press that happened to land on the application's other window would be ignored for
        // that reason, and the cases that expect the bubble to stay open would pass without
        // testing anything.
        ASSERT_FALSE(QRect(ours.frameGeometry()).contains(elsewhere));
        clicks->press(c.at == At::bubble ? bubble : c.at == At::ourWindow ? ours.frameGeometry().center() : elsewhere);
        // Read without waiting: the fake monitor delivers the press directly. The close() at the
        // end of the loop is harmless for the case that has already closed.
        EXPECT_EQ(window.isClosed(), c.closes);
        ours.hide();
        window.close();
    }
}

// The panel losing the focus closes the bubble only when the focus stays away: on a loaded desktop a press inside
// the bubble can take the focus away for a moment.
TEST_F(CaptureWindowDesktopTest, LosingTheFocusClosesTheBubbleOnlyWhenItLasts)
{
    struct Case {
        const char* name;
        bool focusBack;
        bool closes;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the focus comes back at once", true, false},
             {"the focus stays away", false, true},
         }) {
        SCOPED_TRACE(c.name);
        host.server.transport->enqueue(translatePath, translated(QStringLiteral("y")));
        CaptureWindowController& window = open(captured(QString::fromLatin1(c.name)));
        // The bubble has to hold the focus first. A window that never became active cannot lose
        // it, and the grace period would never begin.
        ASSERT_TRUE(test::spinUntil([&] { return window.panel().isActive(); }, 5s));
        QQuickView other;
        other.setGeometry(1500, 800, 160, 60);
        other.show();
        other.requestActivate();
        ASSERT_TRUE(test::spinUntil([&] { return !window.panel().isActive(); }, 5s));
        test::drainEvents();
        // The loss has been processed at this point but the manual clock has not moved, so only an
        // immediate close could fail here.
        EXPECT_FALSE(window.isClosed()) << "closed the moment the focus left";
        if (c.focusBack) {
            // The focus returns before the grace period has been allowed to pass. The same advance
            // then follows in both cases, which shows that the pending close was given up and not
            // merely late.
            window.panel().requestActivate();
            ASSERT_TRUE(test::spinUntil([&] { return window.panel().isActive(); }, 5s));
        }
        advance(BubbleController::resignGrace);
        EXPECT_EQ(window.isClosed(), c.closes);
        window.close();
    }
}

TEST_F(CaptureWindowDesktopTest, SettlingEndsAfterItsTime)
{
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("z")));
    CaptureWindowController& window = open(captured(QStringLiteral("settle")));
    window.bubble().settleFor(1s);
    // The same point is pressed before and after the settling time. The second press closes the
    // bubble, which proves that the point lies outside it and that only the time made the first
    // one count for nothing.
    clicks->press(QPoint(5, 5));
    EXPECT_FALSE(window.isClosed());
    // Exactly the settling time: the bubble must react to clicks again at 1 s, not after it.
    clock.advance(1s);
    clicks->press(QPoint(5, 5));
    EXPECT_TRUE(window.isClosed());
}

// Signing in happens in another window, which takes the focus and so looks like a click outside.
// The bubble has to survive that and then translate the text it was opened with.
TEST_F(CaptureWindowDesktopTest, SignedOutWaitsForTheSignInThenTranslates)
{
    // The session is cleared before opening, because the bubble decides between translating and
    // NeedLogin as it opens. The empty request list shows that it does not try the server first.
    host.server.sessions->clear();
    CaptureWindowController& window = open(captured(QStringLiteral("after sign-in")));
    EXPECT_EQ(window.model().state(), BubbleState::NeedLogin);
    EXPECT_TRUE(host.server.transport->requests().isEmpty());

    window.model().gestures()->login();
    EXPECT_TRUE(window.awaitingLogin());
    ASSERT_EQ(host.loginWindows.size(), 1u);
    EXPECT_FALSE(host.loginWindows.front());
    window.bubble().dismissFromOutside(); // the sign-in window took the focus
    EXPECT_FALSE(window.isClosed());

    // The new session must be stored before signedIn() is called, since that call starts the
    // translation and the request needs the session. The answer is scripted before it for the same
    // reason.
    host.server.sessions->save(Session{QStringLiteral("a2"), QStringLiteral("r2"), SessionUser{}});
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("nach der Anmeldung")));
    window.signedIn();
    EXPECT_FALSE(window.awaitingLogin());
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    EXPECT_EQ(window.model().answer()->translation(), QStringLiteral("nach der Anmeldung"));
}

// A queued save counts as a success: it closes the bubble like any other and differs only in its
// message. Pinning is what keeps the bubble open.
TEST_F(CaptureWindowDesktopTest, ASuccessfulSaveConfirmsItselfAndClosesAnUnpinnedBubble)
{
    struct Case {
        const char* name;
        bool pinned;
        bool queued;
        QString message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"unpinned", false, false, text("snack.saved")},
             {"pinned", true, false, text("snack.saved")},
             {"queued offline", false, true, text("snack.queued")},
         }) {
        SCOPED_TRACE(c.name);
        host.announced.clear();
        host.snacks.clear();
        // A different word for each case, because the translation service keeps its answers. A
        // repeated text might not send a request, and the scripted answer would be left over for
        // the next one.
        const QString word = QStringLiteral("save ") + QString::fromLatin1(c.name);
        host.server.transport->enqueue(translatePath, translated(QStringLiteral("speichern")));
        CaptureWindowController& window = open(captured(word));
        ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
        if (c.pinned) {
            window.model().gestures()->togglePin();
        }
        test::drainEvents(); // the layout of the answer
        const QRectF frame = window.currentFrame();
        host.saves.push_back(FakeCaptureHost::SaveScript::succeeds(c.queued));
        window.model().gestures()->save();
        ASSERT_TRUE(settle([&] { return !host.announced.empty(); }));
        // The last field tells a quick save from an ordinary one. The word is the normalised
        // source text, followed by its translation and the term type from the answer.
        EXPECT_EQ(host.savesAsked.back(),
                  (FakeCaptureHost::Save{word, QStringLiteral("speichern"), QStringLiteral("phrase"), false}));
        EXPECT_EQ(host.announced.front().text, c.message);
        EXPECT_EQ(host.announced.front().near, frame);
        EXPECT_EQ(host.announced.front().result.queued, c.queued);
        // A successful save is reported through the announcement, which also carries the result. A
        // snack as well would confirm it twice.
        EXPECT_TRUE(host.snacks.empty());
        EXPECT_EQ(window.isClosed(), !c.pinned);
        EXPECT_FALSE(window.model().saving()->isSaving());
        window.close();
    }
}

TEST_F(CaptureWindowDesktopTest, AFailedSaveIsASnackAndKeepsTheBubble)
{
    struct Case {
        const char* name;
        // The cases cover both kinds of failure: an ApiError with a message meant for the user,
        // which is shown as it is, and another exception, whose text "x" must not be shown and is
        // replaced by the general one.
        std::exception_ptr error;
        QString shown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the server's message", std::make_exception_ptr(ApiError(QStringLiteral("Too many"), 429)),
              QStringLiteral("Too many")},
             {"no text", std::make_exception_ptr(std::runtime_error("x")), text("error.unknown")},
         }) {
        SCOPED_TRACE(c.name);
        host.snacks.clear();
        host.server.transport->enqueue(translatePath, translated(QStringLiteral("f")));
        CaptureWindowController& window = open(captured(QStringLiteral("fail ") + QString::fromLatin1(c.name)));
        ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
        host.saves.push_back(FakeCaptureHost::SaveScript::fails(c.error));
        window.model().gestures()->save();
        ASSERT_TRUE(settle([&] { return !host.snacks.empty(); }));
        EXPECT_EQ(host.snacks.front().text, text("snack.saveFailed", {{QStringLiteral("error"), c.shown}}));
        EXPECT_TRUE(host.announced.empty());
        // The bubble stays open so the user can try again, and the saving flag has to be cleared
        // as well, because a bubble that is still saving ignores further requests to save.
        EXPECT_FALSE(window.isClosed());
        EXPECT_FALSE(window.model().saving()->isSaving());
        window.close();
    }
}

TEST_F(CaptureWindowDesktopTest, OneSaveAtATime)
{
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("eins")));
    CaptureWindowController& window = open(captured(QStringLiteral("one at a time")));
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    FakeCaptureHost::SaveScript held = FakeCaptureHost::SaveScript::succeeds();
    held.gate = OneShot<>();
    // Copies of a OneShot share their state. The script goes into the host as a copy, yet setting
    // this handle later releases the save that waits there.
    OneShot<> gate = *held.gate;
    host.saves.push_back(held);
    window.model().gestures()->quickSave();
    test::drainEvents();
    EXPECT_TRUE(window.model().saving()->isSaving());
    window.model().gestures()->save();
    window.model().gestures()->quickSave();
    test::drainEvents();
    // Neither of the two further gestures reached the host: one save script was queued and one
    // save was asked. The surviving entry is the quick one, which came first.
    EXPECT_EQ(host.savesAsked.size(), 1u);
    EXPECT_TRUE(host.savesAsked.front().quick);
    gate.setValue();
    ASSERT_TRUE(settle([&] { return !host.announced.empty(); }));
    EXPECT_EQ(host.announced.front().text, text("snack.quickSaved"));
}

// Saving works per line on an express card. A line already saved is not saved again, and the save
// button of the bubble stands for the best phrasing.
TEST_F(CaptureWindowDesktopTest, ExpressSavesTheBestPhrasingAndEachLineOnce)
{
    host.server.transport->enqueue(expressPath, more(QStringLiteral("The meeting is now on Friday.")));
    host.server.transport->enqueue(expressPath, best(QStringLiteral("The meeting moved to Friday.")));
    CaptureWindowController& window = open(captured(nativeText));
    ASSERT_TRUE(settle([&] { return window.model().express()->alternatives().size() == 1; }));
    window.model().gestures()->togglePin(); // keeps the bubble open across the saves

    ExpressModel& card = *window.model().express();
    // The card finds a line by its id in text form without braces, so both save calls below have
    // to use that same form.
    const QUuid line = card.alternatives().first().id;
    host.saves.push_back(FakeCaptureHost::SaveScript::succeeds());
    card.save(line.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(settle([&] { return card.alternatives().first().saved; }));
    // Must do nothing. No script is queued for it at this moment, and the count of two saves at
    // the end leaves room only for the first save of this line and the one of the best phrasing.
    card.save(line.toString(QUuid::WithoutBraces));
    host.saves.push_back(FakeCaptureHost::SaveScript::succeeds());
    window.model().gestures()->save(); // the bubble's save button saves the best phrasing of an express answer
    ASSERT_TRUE(settle([&] { return host.announced.size() == 2; }));

    ASSERT_EQ(host.savesAsked.size(), 2u);
    // In an express save the English phrasing is the word and the user's own text is its meaning,
    // the reverse of the order in which they were entered. An alternative has no term type,
    // whereas the best phrasing brings the one from its answer.
    EXPECT_EQ(host.savesAsked[0], (FakeCaptureHost::Save{QStringLiteral("The meeting is now on Friday."), nativeText,
                                                         std::nullopt, false}));
    EXPECT_EQ(host.savesAsked[1], (FakeCaptureHost::Save{QStringLiteral("The meeting moved to Friday."), nativeText,
                                                         QStringLiteral("sentence"), false}));
    EXPECT_EQ(host.announced[0].text,
              text("snack.savedTerm", {{QStringLiteral("term"), QStringLiteral("The meeting is now on Friday.")}}));
}

// Copying and speaking both use the normalised text: "a  word" with two spaces comes out as "a
// word".
TEST_F(CaptureWindowDesktopTest, CopiesAreOurOwnWritesAndSpeechReadsTheText)
{
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("Wort")));
    CaptureWindowController& window = open(captured(QStringLiteral("a  word")));
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    window.model().gestures()->copy();
    EXPECT_EQ(host.clipboardFake.text(), QStringLiteral("a word"));
    // The write has to be made as the application's own, so that the clipboard can tell it from a
    // copy made by the user.
    EXPECT_EQ(host.clipboardFake.ownWrites, 1);
    ASSERT_EQ(host.snacks.size(), 1u);
    EXPECT_EQ(host.snacks.front().text, text("snack.copied"));

    window.model().gestures()->speak();
    ASSERT_TRUE(settle([&] { return !host.spoken.isEmpty(); }));
    EXPECT_EQ(host.spoken, QStringList{QStringLiteral("a word")});
}

// The bubble would be in the picture if it were still open when the screen is captured, so the
// order of the two steps matters and not just that both happen.
TEST_F(CaptureWindowDesktopTest, RetakeClosesBeforeTheScreenshotStarts)
{
    CaptureRequest notice;
    notice.start = BubbleState::Notice;
    notice.notice = QStringLiteral("No text found");
    notice.canRetake = true;
    CaptureWindowController& window = open(notice);
    window.model().gestures()->retake();
    ASSERT_EQ(host.screenshots.size(), 1u);
    EXPECT_EQ(host.screenshots.front(), (std::pair<int, CaptureWindowController*>{150, nullptr}));
    // The host had already been told of one close when the screenshot was asked for. A plain check
    // of isClosed() after the gesture could not show the order.
    EXPECT_EQ(host.closedBeforeScreenshot, 1u);
}

TEST_F(CaptureWindowDesktopTest, FadesInOnlyWhereTheDesktopFades)
{
    for (const bool fade : {false, true}) {
        SCOPED_TRACE(fade);
        fades = fade;
        host.server.transport->enqueue(translatePath, translated(QStringLiteral("f")));
        CaptureWindowController& window = open(captured(fade ? QStringLiteral("fading") : QStringLiteral("at once")));
        // Read straight after opening: a fading bubble starts fully transparent, while the other
        // has to be opaque at once with no transparent first moment. Both must end at 1.0.
        EXPECT_DOUBLE_EQ(window.panel().opacity(), fade ? 0.0 : 1.0);
        ASSERT_TRUE(settle([&] { return window.panel().opacity() == 1.0; }));
        window.close();
    }
}

// The cases force each side: a text 10 pixels below the top leaves no room above it, so the bubble
// goes below, and the others have room above. The second monitor is included because its
// coordinates do not start at zero.
TEST_F(CaptureWindowDesktopTest, TheBubbleStandsBesideItsTextInsideTheUsableAreaOfThatMonitor)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_GE(screens.size(), 2) << "the desktop session has two monitors";
    struct Case {
        const char* name;
        int screen;
        QPointF corner; // the text's top left, relative to the screen's usable area
        bool above;     // the bubble is expected above the text (else below it)
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a text low on the first monitor", 0, {40, 500}, true},
             {"a text at the top of the second monitor", 1, {40, 10}, false},
             {"a text at the right edge of the second monitor", 1, {-20, 300}, true},
         }) {
        SCOPED_TRACE(c.name);
        const QRectF usable = usableFrame(screens.at(c.screen));
        // A negative x counts from the right edge. With -20 the 100 pixel wide text begins 20
        // pixels before that edge and runs 80 pixels past it, so a bubble simply lined up with the
        // text would leave the usable area.
        const QPointF corner(c.corner.x() < 0 ? usable.right() + c.corner.x() : usable.left() + c.corner.x(),
                             usable.top() + c.corner.y());
        const QRectF anchor(corner, QSizeF(100, 18));
        host.server.transport->enqueue(translatePath, translated(QStringLiteral("neben dem Text")));
        CaptureWindowController& window = open(captured(QString::fromLatin1(c.name)), anchor);
        ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
        test::drainEvents();
        // Converted to QRectF before the edges are compared: its bottom() is y plus height, while
        // the bottom() of a QRect is one pixel less.
        const QRectF frame(window.panel().geometry());
        EXPECT_TRUE(usable.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // Both sides are checked, so a bubble that overlaps its text fails whichever side was
        // expected.
        EXPECT_EQ(frame.bottom() <= anchor.top(), c.above);
        EXPECT_EQ(frame.top() >= anchor.bottom(), !c.above);
        EXPECT_EQ(screenContaining(frame.center()), screens.at(c.screen));
        window.close();
    }
}

// A new resolution of its monitor (xrandr on the session's X server) lays the open bubble out again inside what is
// left of that monitor, beside its text.
TEST_F(CaptureWindowDesktopTest, TheBubbleIsLaidOutAgainWhenItsMonitorChangesResolution)
{
    // A point 10 pixels into the right monitor, which begins at x = 1920. The next check makes
    // sure the session has the layout that all the coordinates below are worked out for.
    QScreen* second = screenContaining(QPointF(1920 + 10, 10));
    ASSERT_TRUE(second && second->geometry() == QRect(1920, 0, 1920, 1080)) << "the session's right monitor";
    const QString output = second->name();
    // Succeeds when xrandr accepts the mode and Qt has then reported the new size as well. The
    // second part is needed because the screen's geometry changes only when Qt processes the event
    // from the X server.
    const auto setMode = [&](const QString& mode, const QSize& size) {
        // A query first: only a full probe of the outputs lists the modes that the dummy driver offers.
        QProcess query;
        query.start(QStringLiteral("xrandr"), {QStringLiteral("--query")});
        query.waitForFinished(5000);
        return QProcess::execute(QStringLiteral("xrandr"),
                                 {QStringLiteral("--output"), output, QStringLiteral("--mode"), mode}) == 0 &&
               test::spinUntil([&] { return second->geometry().size() == size; }, 5s);
    };
    // Puts the resolution back however the test ends, since a failed ASSERT returns from the
    // function early and later tests count on this size. It uses EXPECT because the ASSERT macros
    // return from the function and cannot be used in a destructor.
    struct Restore {
        std::function<bool()> back;
        ~Restore() { EXPECT_TRUE(back()); }
    } restore{[&] { return setMode(QStringLiteral("1920x1080"), QSize(1920, 1080)); }};

    // A text near the right edge of the monitor, which the new resolution moves in.
    const QRectF anchor(QPointF(1920 + 1100, usableFrame(second).top() + 200), QSizeF(100, 18));
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("neben dem Text")));
    CaptureWindowController& window = open(captured(QStringLiteral("a text near the right edge")), anchor);
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    ASSERT_TRUE(test::spinUntil([&] { return window.panel().isExposed(); }, 5s));
    test::spinFor(500ms); // laid out for the result, nothing left to measure
    const QRectF before(window.panel().geometry());
    ASSERT_FALSE(before.intersects(anchor)) << "beside the text";

    ASSERT_TRUE(setMode(QStringLiteral("1280x1024"), QSize(1280, 1024)));
    // Read again after the change. At 1280 pixels wide the monitor ends at x = 3200, and the text
    // from 3020 to 3120 is still on it, so the bubble has something to stand beside.
    const QRectF usable = usableFrame(second);
    // A condition for the test to mean anything: if the old place still fitted, a bubble that
    // never moved would pass the check that follows.
    ASSERT_GT(before.right(), usable.right()) << "the bubble's place is gone";
    EXPECT_TRUE(test::spinUntil([&] { return usable.contains(QRectF(window.panel().geometry())); }, 3s))
        << window.panel().geometry().x() << "," << window.panel().geometry().y() << " "
        << window.panel().geometry().width() << "x" << window.panel().geometry().height();
    const QRectF after(window.panel().geometry());
    EXPECT_FALSE(after.intersects(anchor)) << "beside the text";
    EXPECT_EQ(screenContaining(after.center()), second);
    window.close();
}

// Without a compositing manager a translucent window shows black wherever nothing is drawn: the bubble is cut to its
// rounded card, so its corners show the window below and its edge blends with the card, never with black.
TEST_F(CaptureWindowDesktopTest, TheBubblesCornersShowTheWindowBelowWithoutACompositor)
{
    // With a compositing manager the translucent corners would be blended by it and the cutting of
    // the window would not be tested.
    ASSERT_FALSE(platform::X11Window::compositing());
    const QColor below(180, 190, 200);
    test::Backdrop backdrop(below);
    backdrop.setGeometry(QRect(150, 50, 800, 700));
    backdrop.show();
    ASSERT_TRUE(test::spinUntil([&] { return backdrop.isExposed(); }, 5s));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(isDark(appearance) ? "dark" : "light");
        // Set before the bubble opens, so that it is drawn in this appearance from the start. The
        // theme is shared by the whole process, which is why the override is taken off again after
        // the loop.
        Theme::shared().setOverride(appearance);
        host.server.transport->enqueue(translatePath, translated(QStringLiteral("die Ecken")));
        CaptureWindowController& window = open(captured(QStringLiteral("the corners")));
        ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
        ASSERT_TRUE(test::spinUntil([&] { return window.panel().isExposed(); }, 5s));
        test::spinFor(300ms);
        // The pixels come from the screen and not from the window's own buffer, because what
        // matters is what shows through where the window has been cut away.
        const QImage pixels = test::screenPixels(window.panel().geometry());
        ASSERT_FALSE(pixels.isNull());
        const QColor card = Palette::card.resolve(appearance);
        const auto darkest = [](QColor a, QColor b) { return std::min(a.lightness(), b.lightness()); };
        // A pixel blended from the card, the border and the backdrop cannot be darker than the
        // darkest of the three. The backdrop has a lightness of (180 + 200) / 2 = 190, so the
        // limit is never above 182; the 8 leaves room for rounding. Black mixed into the edge
        // falls below it.
        const int floor = darkest(darkest(card, below), Palette::floatingBorder.resolve(appearance)) - 8;
        for (const QPoint corner : {QPoint(0, 0), QPoint(pixels.width() - 1, 0), QPoint(0, pixels.height() - 1),
                                    QPoint(pixels.width() - 1, pixels.height() - 1)}) {
            const QColor pixel = pixels.pixelColor(corner);
            // The outermost pixel at each corner lies outside the rounded card and has to show the
            // backdrop's colour, within 3 steps per channel.
            EXPECT_NEAR(pixel.red(), below.red(), 3)
                << corner.x() << "," << corner.y() << " " << pixel.name().toStdString();
            EXPECT_NEAR(pixel.blue(), below.blue(), 3) << corner.x() << "," << corner.y();
        }
        // Covers the three outermost rows at the top and the bottom over the full width, which
        // takes in the curves of the corners as well as the straight edges. It asserts, so one bad
        // pixel ends the test instead of hundreds being reported.
        for (int x = 0; x < pixels.width(); ++x) {
            for (const int y : {0, 1, 2, pixels.height() - 3, pixels.height() - 2, pixels.height() - 1}) {
                ASSERT_GE(pixels.pixelColor(x, y).lightness(), floor)
                    << "the edge at " << x << "," << y << " is " << pixels.pixelColor(x, y).name().toStdString();
            }
        }
        window.close();
    }
    Theme::shared().setOverride(std::nullopt);
}

// A bubble follows its anchor until the user moves it. After that it must stay put, even when a
// new text makes it much larger.
TEST_F(CaptureWindowDesktopTest, AMovedBubbleKeepsItsPlace)
{
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("kurz")));
    CaptureWindowController& window = open(captured(QStringLiteral("short")));
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    ASSERT_TRUE(settle([&] { return window.panel().isExposed(); }));
    test::spinFor(300ms);                  // the window manager has reported every placement
    EXPECT_TRUE(window.bubble().anchor()); // our own placing does not free it
    window.panel().setPosition(700, 120);  // as a drag would
    // Waits for both: the move has to be reported by the window manager before the bubble can tell
    // that it was not its own placing and give up the anchor.
    ASSERT_TRUE(settle([&] { return !window.bubble().anchor() && window.panel().position() == QPoint(700, 120); }))
        << "anchored " << window.bubble().anchor().has_value() << " at " << window.panel().position().x() << ","
        << window.panel().position().y();
    test::spinFor(300ms);

    host.server.transport->enqueue(translatePath, translated(QString(400, u'w')));
    // Loaded into the same window, because a new one would be placed afresh. The 600 and 400
    // characters make the card clearly taller, and that is when an anchored bubble would be moved.
    window.load(captured(QString(600, u'l')));
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    test::drainEvents();
    EXPECT_EQ(window.panel().position(), QPoint(700, 120)); // it grows downwards from where it was put
}

// Sends real input through the X server. The call blocks until the tool has ended, but the
// application sees the event only when its loop runs, so callers have to wait for the effect.
void xdotool(const QStringList& arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// The position is in desktop coordinates, the same as the panel's geometry. Moving and pressing go
// into one call so that nothing comes between them.
void clickAt(QPoint at)
{
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

// The window's desktop as the window manager keeps it: "_NET_WM_DESKTOP(CARDINAL) = 4294967295" for all of them.
QByteArray desktopOf(WId window)
{
    // Asks the X server from a separate process instead of Qt, so the answer is what the window
    // manager really recorded and not what the application believes it set.
    QProcess process;
    process.start(QStringLiteral("xprop"),
                  {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_DESKTOP")});
    process.waitForFinished(10000);
    return process.readAllStandardOutput().trimmed();
}

TEST_F(CaptureWindowDesktopTest, APinnedBubbleIsOnEveryDesktop)
{
    CaptureRequest input;
    // An empty input bubble sends no request, so this test needs no scripted answer.
    input.start = BubbleState::Input;
    CaptureWindowController& window = open(input);
    ASSERT_TRUE(settle([&] { return window.panel().isExposed(); }));
    const WId id = window.panel().winId();
    QProcess current;
    current.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CURRENT_DESKTOP")});
    current.waitForFinished(10000);
    // Takes the number at the end of the root window's property, for example "= 0" on the first
    // desktop. The "= " is kept so that the comparison covers the whole number: a bare "5" would
    // also match the end of 4294967295.
    const QByteArray here = "= " + current.readAllStandardOutput().trimmed().split(' ').last();
    // Establishes the starting point, a bubble on the current desktop alone. Without it the last
    // check could not show that unpinning brings the bubble back.
    ASSERT_TRUE(settle([&] { return desktopOf(id).endsWith(here); })) << desktopOf(id).constData();
    window.model().gestures()->togglePin();
    EXPECT_TRUE(settle([&] { return desktopOf(id).endsWith("= 4294967295"); })) << desktopOf(id).constData();
    window.model().gestures()->togglePin();
    EXPECT_TRUE(settle([&] { return desktopOf(id).endsWith(here); })) << desktopOf(id).constData();
}

// The save outlives the window that asked for it. Its confirmation therefore has to work from what
// was noted at the start, the frame included, and not from the controller.
TEST_F(CaptureWindowDesktopTest, ASaveThatEndsAfterTheWindowClosedStillConfirmsWhereItWas)
{
    host.server.transport->enqueue(translatePath, translated(QStringLiteral("später")));
    CaptureWindowController& window = open(captured(QStringLiteral("closed meanwhile")));
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    // The frame is read once the window manager has mapped and placed the laid-out bubble.
    ASSERT_TRUE(test::spinUntil([&] { return window.panel().isExposed(); }, 5s));
    test::drainEvents();
    FakeCaptureHost::SaveScript held = FakeCaptureHost::SaveScript::succeeds();
    held.gate = OneShot<>();
    OneShot<> gate = *held.gate;
    host.saves.push_back(held);
    // Where the bubble stands as the save is asked for (its saving state may then resize it).
    const QRectF frame = window.currentFrame();
    window.model().gestures()->save();
    test::drainEvents();
    window.close();
    // The reference to the window must not be used from here on; the checks below read the host
    // and the saved frame.
    windows.clear(); // the host let go of the closed window
    gate.setValue();
    ASSERT_TRUE(settle([&] { return !host.announced.empty(); }));
    EXPECT_EQ(host.announced.front().text, text("snack.saved"));
    EXPECT_EQ(host.announced.front().near, frame);
}

// The real routes through the X server: the bubble takes the focus when shown, Escape closes it, a click on it
// keeps it, a click on the bare desktop (which moves no focus) closes it through the XInput2 presses.
TEST_F(CaptureWindowDesktopTest, TheShownBubbleClosesOnEscapeOrAClickElsewhere)
{
    // Has to be set before a bubble opens, because the click monitor is chosen then. The real one
    // takes the place of the fake that the other tests press by hand.
    realClicks = true;
    struct Case {
        const char* name;
        std::function<void(CaptureWindowController&)> act;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"Escape",
              [](CaptureWindowController&) {
                  // The key goes to whichever window has the focus and not to a chosen one, so the
                  // test first waits for the panel to be active.
                  xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
              }},
             {"a click on the desktop", [](CaptureWindowController&) { clickAt(QPoint(1700, 950)); }},
         }) {
        SCOPED_TRACE(c.name);
        host.server.transport->enqueue(translatePath, translated(QStringLiteral("echt")));
        CaptureWindowController& window = open(captured(QString::fromLatin1(c.name)));
        ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
        ASSERT_TRUE(settle([&] { return window.panel().isActive(); })) << "the bubble did not take the focus";
        test::spinFor(200ms);

        // Both cases begin with a click on the bubble, so each also shows that the bubble still
        // reacts to its closing route after being clicked.
        clickAt(window.panel().geometry().center());
        test::spinFor(300ms);
        EXPECT_FALSE(window.isClosed()) << "a click on the bubble closed it";

        c.act(window);
        EXPECT_TRUE(settle([&] { return window.isClosed(); }));
        // One close for each bubble, even though the click elsewhere may reach it by more than one
        // route. The list is cleared afterwards so that the next case counts from zero.
        EXPECT_EQ(host.closed.size(), 1u);
        host.closed.clear();
    }
}

} // namespace
} // namespace vantrop
