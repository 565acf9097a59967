// The capture window's grammar card with its real panel under openbox (scripts/with-desktop.sh), over a fake host
// with the real write service, grammar-notes and follow-up clients on a scripted transport: the check and its
// numbering, modes and scenes, the text handed back by copy and replace, keeping and sentence saves with their
// messages, and the bubble's follow-up questions.
#include "app/bubble/CaptureWindowController.h"

#include "app/bubble/BubbleSpare.h"
#include "app/cards/FollowupModel.h"
#include "app/cards/GrammarModel.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/UsageModeState.h"
#include "app/write/WriteResultModel.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/L.h"
#include "core/language/ResultFollowupClient.h"
#include "support/DesktopKeys.h"
#include "support/JSONMember.h"
#include "support/LogCapture.h"
#include "support/Spin.h"
#include "support/ViewChecks.h"
#include "support/e2e/X11Desktop.h"
#include "tests/app/bubble/CaptureWindowFixture.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QRect>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace vantrop {
namespace {

using test::FakeTransport;
using Phase = GrammarModel::Phase;

// Follows the grammar card from the request it sends to the text it hands back, the records it
// saves, the questions asked about it and its place on the screen. A test scripts an answer, opens
// a window, waits for the card's phase, acts through the model's gestures or actions and reads
// what the transport and the fake host recorded. Where the time before an answer matters, hold()
// keeps the answer back and returns the function that lets it go. The layout tests work on mapped
// windows and compare the sizes that Qt and the X server report.
const QString writePath = ApiClient::apiPrefix + QStringLiteral("/ai/write");
const QString distillPath = ApiClient::apiPrefix + QStringLiteral("/ai/grammar-distill");
const QString recordsPath = ApiClient::apiPrefix + QStringLiteral("/writing/records");
const QString sentencesPath = ApiClient::apiPrefix + QStringLiteral("/writing/sentences");
const QString followupPath = ApiClient::apiPrefix + QStringLiteral("/ai/result-followup");
const QString translatePath = ApiClient::apiPrefix + QStringLiteral("/translate");

QString text(const char* key, const L::Args& args = {})
{
    return L::text(QString::fromLatin1(key), args);
}

JSONValue change(const char* from, const char* to, int draftStart, int draftEnd, int outputStart, int outputEnd)
{
    return JSONValue::object({{QStringLiteral("from"), QString::fromUtf8(from)},
                              {QStringLiteral("to"), QString::fromUtf8(to)},
                              {QStringLiteral("note"), QStringLiteral("why")},
                              {QStringLiteral("group"), 1},
                              {QStringLiteral("draftStart"), draftStart},
                              {QStringLiteral("draftEnd"), draftEnd},
                              {QStringLiteral("outputStart"), outputStart},
                              {QStringLiteral("outputEnd"), outputEnd}});
}

// "i has a apple" corrected to "I have an apple" with its three changes, as one sentence group.
FakeTransport::Answer apple(const char* language = "en")
{
    // After the second change the output runs one character ahead of the draft, so the "a" at 6
    // becomes the "an" that starts at 7. The lengths end at 13 and 15, the ends of the group
    // below.
    const JSONArray changes{change("i", "I", 0, 1, 0, 1), change("has", "have", 2, 5, 2, 6),
                            change("a", "an", 6, 7, 7, 9)};
    // One group spans both texts. Its number 1 is what grammarSaveSentence(1) refers to, and its
    // meaning is expected again in the saved sentence.
    const JSONArray groups{JSONValue::object({{QStringLiteral("group"), 1},
                                              {QStringLiteral("draftStart"), 0},
                                              {QStringLiteral("draftEnd"), 13},
                                              {QStringLiteral("outputStart"), 0},
                                              {QStringLiteral("outputEnd"), 15},
                                              {QStringLiteral("sentence"), QStringLiteral("i has a apple")},
                                              {QStringLiteral("correctedSentence"), QStringLiteral("I have an apple")},
                                              {QStringLiteral("words"), 4},
                                              {QStringLiteral("meaning"), QStringLiteral("Someone owns an apple.")}})};
    return FakeTransport::ok(JSONValue::object({{QStringLiteral("language"), QString::fromLatin1(language)},
                                                {QStringLiteral("corrected"), QStringLiteral("I have an apple")},
                                                {QStringLiteral("meaning"), QStringLiteral("Someone owns an apple.")},
                                                {QStringLiteral("sentenceCount"), 1},
                                                {QStringLiteral("changes"), changes},
                                                {QStringLiteral("groups"), groups}}));
}

// An answer with no changes or groups, enough for tests that need a result but not its numbering.
FakeTransport::Answer corrected(const QString& corrected, const char* language = "en")
{
    return FakeTransport::ok(JSONValue::object(
        {{QStringLiteral("language"), QString::fromLatin1(language)}, {QStringLiteral("corrected"), corrected}}));
}

// The application name given here goes only into the source. The target, where a replacement is
// pasted, is the same for every request, so a test can vary one and see that the other has no part
// in the outcome.
CaptureRequest grammarRequest(const QString& text, const QString& app = QStringLiteral("Editor"))
{
    CaptureRequest r;
    r.start = BubbleState::Translating;
    r.text = text;
    r.source = CaptureSource{CaptureKind::clipboard, app, std::nullopt};
    r.grammar = true;
    r.target = platform::RunningApplication{QStringLiteral("Editor"), QStringLiteral("editor"), 4242, 0x1200007};
    return r;
}

// The draft that apple() answers, without white space around it, so it is also the last part of
// the card's result key.
const QString appleText = QStringLiteral("i has a apple");

// The rows the chips stand on.
int chipRows(const QQuickItem& chips)
{
    // Chips on one row share the same y, so the number of different values is the number of rows:
    // chips at 0, 0 and 30 give 2.
    QSet<qreal> tops;
    for (QQuickItem* chip : chips.childItems()) {
        // A Repeater is itself an item among the children. It is left out because its position is
        // not that of a chip and could add a row.
        if (chip->isVisible() && !chip->inherits("QQuickRepeater"))
            tops.insert(chip->y());
    }
    return int(tops.size());
}

// Keeps every test on the same footing in state that belongs to the process and not to a window,
// and gives short access to the card and to the write requests.
class CaptureWindowGrammarTest : public test::CaptureWindowFixture {
protected:
    CaptureWindowGrammarTest()
    {
        UsageModeState::shared().set(UsageModes::learning);
        // The hint after a keep is shown once and then remembered for the process. Without this
        // reset, an earlier test that kept something would make the first keep here a quiet one.
        WriteSaves::resetKeepHintForTests();
    }
    ~CaptureWindowGrammarTest() override { UsageModeState::shared().set(UsageModes::learning); }

    // Works on a closed window too, because close() leaves the controller in the fixture's list
    // until it is cleared.
    GrammarModel& card(CaptureWindowController& window) { return *window.model().grammar(); }

    // Opens a grammar capture of `text` and waits for its answer.
    CaptureWindowController& checked(const QString& text, FakeTransport::Answer answer)
    {
        host.server.transport->enqueue(writePath, std::move(answer));
        CaptureWindowController& window = open(grammarRequest(text));
        // Waits for the end of Working, not for Done: a failed check then ends the wait at once
        // and is reported by the next line, where a wait for Done would run into the timeout.
        EXPECT_TRUE(settle([&] { return card(window).phase() != Phase::Working; }));
        EXPECT_EQ(card(window).phase(), Phase::Done);
        return window;
    }

    // A running total over all the windows of a test, so tests with several windows compare it
    // with an earlier count.
    qsizetype writes() const { return host.server.transport->requests(writePath).size(); }
    // Needs at least one write request, since last() must not be called on an empty list.
    JSONValue lastWrite() const { return host.server.transport->requests(writePath).last().json(); }
};

TEST_F(CaptureWindowGrammarTest, AGrammarCaptureChecksOnTheGrammarTabAndLogsNoText)
{
    // Starts before the window opens, so that lines written during the opening are searched as
    // well.
    test::LogCapture log;
    CaptureWindowController& window = checked(QStringLiteral("  i has a apple\n"), apple());

    EXPECT_EQ(window.model().tab(), BubbleTab::Grammar);
    ASSERT_EQ(writes(), 1);
    EXPECT_EQ(test::member(lastWrite(), "text"), JSONValue(appleText));
    EXPECT_EQ(test::member(lastWrite(), "mode"), JSONValue(QStringLiteral("fix")));
    // The key is made of mode, scene and trimmed text. Two checks with the same key ask for the
    // same thing, which is what later tests rely on.
    EXPECT_EQ(card(window).resultKey(), QStringLiteral("fix|general|i has a apple"));
    EXPECT_EQ(card(window).edges(), (WhitespaceEdges{QStringLiteral("  "), QStringLiteral("\n")}));
    EXPECT_EQ(window.grammarTab().grammarOutputText(), QStringLiteral("  I have an apple\n"));
    EXPECT_EQ(window.model().state(), BubbleState::Translating); // nothing was translated
    // A check leaves one line with its mode, language and number of changes, here the three of
    // apple(), and nothing of what the user wrote.
    const QStringList logged = log.lines(QStringLiteral("bubble.grammar"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].endsWith(QStringLiteral(" bubble.grammar fix en 3 changes"))) << logged[0].toStdString();
    // "apple" stands in both the draft and the correction, so this finds a leak of either, in any
    // category of the log.
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("apple"))) << line.toStdString();
    }
}

// A capture loaded into a bubble on the grammar tab is checked there, and the context of a translation is dropped;
// on the translate tab it is translated with its context.
TEST_F(CaptureWindowGrammarTest, ALoadedCaptureIsCheckedOnTheGrammarTabAndTranslatedElsewhere)
{
    // first is opened and checked, later is loaded into the same window. The four texts differ, so
    // no answer can come from a cache and hide a request.
    struct Case {
        const char* name;
        BubbleTab tab;
        const char* first;
        const char* later;
        qsizetype checks;
        qsizetype translations;
        std::optional<QString> context;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"grammar tab", BubbleTab::Grammar, "they has gone", "we has come", 1, 0, std::nullopt},
             {"translate tab", BubbleTab::Translate, "you has seen", "she have run", 0, 1, QStringLiteral("around it")},
         }) {
        SCOPED_TRACE(c.name);
        // Both cases open on the grammar tab; the second is moved to the translate tab below.
        CaptureWindowController& window = checked(QString::fromUtf8(c.first), corrected(QStringLiteral("Fine.")));
        const auto translations = [&] { return host.server.transport->requests(translatePath).size(); };
        const auto translated = FakeTransport::ok(JSONValue::object({{QStringLiteral("translated"), u"x"_qs}}));
        // Switching the tab translates the first text, so this needs an answer of its own and has
        // to be finished before the counts are taken.
        if (c.tab == BubbleTab::Translate) {
            host.server.transport->enqueue(translatePath, translated);
            window.model().setTab(BubbleTab::Translate);
            ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
        }
        // Counted after the window has settled on its tab, so the differences below belong to
        // load() alone.
        const qsizetype checksBefore = writes();
        const qsizetype translationsBefore = translations();
        host.server.transport->enqueue(c.checks ? writePath : translatePath,
                                       c.checks ? corrected(QStringLiteral("We have come.")) : translated);
        CaptureRequest later = grammarRequest(QString::fromUtf8(c.later));
        // The capture does not ask for a grammar check. What happens to it is decided by the tab
        // the bubble shows, not by the request.
        later.grammar = false;
        later.context = QStringLiteral("around it");
        window.load(later);
        ASSERT_TRUE(settle([&] {
            return writes() - checksBefore == c.checks && translations() - translationsBefore == c.translations;
        }));
        // The wait ends as soon as the expected requests are out. Draining the events gives a
        // superfluous one the chance to appear before the counts are compared again.
        test::drainEvents();
        EXPECT_EQ(window.model().tab(), c.tab);
        EXPECT_EQ(window.model().context(), c.context);
        EXPECT_EQ(writes() - checksBefore, c.checks);
        EXPECT_EQ(translations() - translationsBefore, c.translations);
        if (c.checks) {
            EXPECT_EQ(test::member(lastWrite(), "text"), JSONValue(QString::fromUtf8(c.later)));
            ASSERT_TRUE(settle([&] { return card(window).phase() == Phase::Done; }));
        }
        window.close();
    }
}

TEST_F(CaptureWindowGrammarTest, NativeTextInFixModeIsRewrittenNaturally)
{
    // The provider is shared by all windows, so it is replaced only while this window opens and
    // checks, and then set to one that knows no language, as other tests should not see Japanese
    // as the user's own.
    CaptureViewModel::nativeLanguageProvider() = [] { return std::optional<QString>(QStringLiteral("ja")); };
    const QString native = QStringLiteral("会議は金曜日に変更になりました");
    CaptureWindowController& window = checked(native, corrected(QStringLiteral("The meeting moved to Friday."), "ja"));
    CaptureViewModel::nativeLanguageProvider() = [] { return std::optional<QString>(); };

    // A first check is otherwise sent as fix, as the first test shows. Text in the user's own
    // language has no English to correct, so the request already goes out as natural.
    EXPECT_EQ(test::member(lastWrite(), "mode"), JSONValue(QStringLiteral("natural")));
    EXPECT_TRUE(card(window).resultKey().startsWith(QStringLiteral("natural|")));
    EXPECT_EQ(card(window).mode(), WriteMode::natural); // the result is not English
    EXPECT_EQ(writes(), 1);                             // switching the shown mode checks nothing again
}

// The cases build on one another: each starts from the mode and scene the one before left. That is
// why the same scene is expected to keep formal, and the order of the table must not change.
TEST_F(CaptureWindowGrammarTest, ModesAndScenesCheckAgainOnlyWhenTheyChangeSomething)
{
    CaptureWindowController& window = checked(appleText, apple());
    struct Case {
        const char* name;
        std::function<void()> act;
        int checks; // checks run (a repeated key is answered by the service's cache)
        const char* mode;
        const char* scene;
    };
    // m and s are captured by value because they are parameters of the outer lambdas and are gone
    // when act runs.
    const auto mode = [&](WriteMode m) { return [&window, m] { window.model().actions().grammar.setMode(m); }; };
    const auto scene = [&](WriteScene s) { return [&window, s] { window.model().actions().setScene(s); }; };
    for (const Case& c : std::initializer_list<Case>{
             {"the same mode", mode(WriteMode::fix), 0, "fix", "general"},
             {"the same key while done", [&] { window.model().actions().grammar.run(); }, 0, "fix", "general"},
             {"retry sends the same key", [&] { window.model().actions().grammar.retry(); }, 1, "fix", "general"},
             {"another mode", mode(WriteMode::formal), 1, "formal", "general"},
             {"the same scene", scene(WriteScene::general), 0, "formal", "general"},
             {"another scene", scene(WriteScene::email), 1, "formal", "email"},
         }) {
        SCOPED_TRACE(c.name);
        // Queued for each case, even those that send nothing. The answers are all alike, so it
        // does not matter which one a later request takes.
        host.server.transport->enqueue(writePath, apple());
        // seq() counts the checks the card starts, including one answered from the cache, while
        // writes() counts only what reaches the transport. A retry therefore raises the first and
        // not the second.
        const int before = card(window).seq();
        c.act();
        EXPECT_EQ(card(window).seq(), before + c.checks);
        ASSERT_TRUE(settle([&] { return card(window).phase() == Phase::Done; }));
        const QString key = QString::fromLatin1(c.mode) + u'|' + QString::fromLatin1(c.scene) + u'|' + appleText;
        EXPECT_EQ(card(window).resultKey(), key);
    }
    // Every new key went to the service; the retry of a shown one was answered from its cache.
    EXPECT_EQ(writes(), 3);
    EXPECT_EQ(test::member(lastWrite(), "mode"), JSONValue(QStringLiteral("formal")));
    EXPECT_EQ(test::member(lastWrite(), "scene"), JSONValue(QStringLiteral("email")));

    // On the translate tab a new scene is only remembered.
    host.server.transport->enqueue(QStringLiteral("/api/v1/translate"),
                                   FakeTransport::ok(JSONValue::object({{QStringLiteral("translated"), u"x"_qs}})));
    window.model().setTab(BubbleTab::Translate);
    test::drainEvents();
    const qsizetype before = writes();
    // There is no check on show to renew, so the count of requests taken above must stay the same.
    window.model().actions().setScene(WriteScene::chat);
    EXPECT_EQ(card(window).scene(), WriteScene::chat);
    EXPECT_EQ(writes(), before);
}

// The target of the request is still called Editor, so the guess must come from the name in the
// source.
TEST_F(CaptureWindowGrammarTest, TheSceneIsGuessedFromTheApplicationsDisplayName)
{
    host.server.transport->enqueue(writePath, apple());
    CaptureWindowController& window = open(grammarRequest(appleText, QStringLiteral("Thunderbird Mail")));
    // Read right after open(): the scene is settled before the first check, which therefore
    // carries it and does not have to be repeated.
    EXPECT_EQ(card(window).scene(), WriteScene::email);
    ASSERT_TRUE(settle([&] { return writes() == 1; }));
    EXPECT_EQ(test::member(lastWrite(), "scene"), JSONValue(QStringLiteral("email")));
}

// The first check is held while something newer decides the phase, and is then released. Its
// answer is a failure, so if it were applied the card would change to Failed and show a text,
// whichever phase was expected.
TEST_F(CaptureWindowGrammarTest, OnlyTheLatestCheckLands)
{
    struct Case {
        const char* name;
        std::function<void(CaptureWindowController&)> second; // what follows the first, held check
        bool sends;                                           // whether it sends a request
        Phase phase;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a second check", [](CaptureWindowController& w) { w.grammarTab().checkGrammar(true); }, true,
              Phase::Done},
             {"an emptied text",
              [](CaptureWindowController& w) {
                  // Only white space and a line break, which trims to nothing. Such a check sends
                  // no request and returns the card to Idle, although the first one is still
                  // waiting.
                  w.model().setText(QStringLiteral(" \r\n "));
                  w.grammarTab().checkGrammar(false);
              },
              false, Phase::Idle},
             {"a lost session",
              [this](CaptureWindowController& w) {
                  // Without a session the check ends at the sign-in prompt and sends nothing.
                  host.server.sessions->clear();
                  w.grammarTab().checkGrammar(true);
              },
              false, Phase::NeedLogin},
         }) {
        SCOPED_TRACE(c.name);
        // The last case removes the session, so each case begins by signing in again.
        host.server.sessions->save(Session{u"access-1"_qs, u"refresh-1"_qs, SessionUser{}});
        // Set up before the second answer is queued, so the first request is the one that is held.
        FakeTransport::Release first =
            host.server.transport->hold(writePath, FakeTransport::error(500, u"BUSY"_qs, u"Busy"_qs));
        if (c.sends) {
            // Queued only when a request will take it; an unused answer would wait in the queue
            // and meet a request of the next case.
            host.server.transport->enqueue(writePath, corrected(QStringLiteral("Second.")));
        }
        CaptureWindowController& window = open(grammarRequest(appleText));
        ASSERT_TRUE(settle([&] { return card(window).phase() == Phase::Working; }));
        c.second(window);
        ASSERT_TRUE(settle([&] { return card(window).phase() == c.phase; }));
        first(); // the older answer, a failure, arrives last
        // That nothing happens cannot be waited for with settle(), so the late answer gets a fixed
        // time in which it could do harm.
        test::spinFor(100ms);
        EXPECT_EQ(card(window).phase(), c.phase);
        EXPECT_EQ(card(window).failureText(), QString());
        window.close();
    }
}

// Closing does not take back a request that is on its way. The answer still arrives, and the
// closed window must leave its model alone.
TEST_F(CaptureWindowGrammarTest, ClosingBeforeTheAnswerAppliesNothing)
{
    FakeTransport::Release answer = host.server.transport->hold(writePath, apple());
    CaptureWindowController& window = open(grammarRequest(appleText));
    // The request has to be out before the window closes, or the test would only show that a
    // closed window sends nothing.
    ASSERT_TRUE(settle([&] { return writes() == 1; }));
    window.close();
    answer();
    test::spinFor(100ms);
    EXPECT_FALSE(card(window).check()->hasResult());
    // Still Working, because neither a result nor a failure was allowed in after the close.
    EXPECT_EQ(card(window).phase(), Phase::Working);
}

// An ordinary failure shows the message of the server. A lost session shows no text, since the
// card asks for a sign-in instead.
TEST_F(CaptureWindowGrammarTest, FailuresShowTheServersTextOrAskForSignIn)
{
    struct Case {
        const char* name;
        FakeTransport::Answer answer;
        Phase phase;
        QString shown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a message", FakeTransport::error(500, u"BUSY"_qs, u"Busy now"_qs), Phase::Failed, u"Busy now"_qs},
             {"no session", FakeTransport::error(401, u"UNAUTHORIZED"_qs), Phase::NeedLogin, QString()},
         }) {
        SCOPED_TRACE(c.name);
        host.server.sessions->save(Session{u"access-1"_qs, u"refresh-1"_qs, SessionUser{}});
        host.server.transport->enqueue(writePath, c.answer);
        // A 401 makes the client try to refresh its tokens. That is refused as well, so the
        // session is really over and the card can ask for a sign-in.
        host.server.transport->enqueue(ApiClient::apiPrefix + u"/auth/refresh"_qs,
                                       FakeTransport::error(401, u"UNAUTHORIZED"_qs));
        CaptureWindowController& window = open(grammarRequest(appleText));
        ASSERT_TRUE(settle([&] { return card(window).phase() != Phase::Working; }));
        EXPECT_EQ(card(window).phase(), c.phase);
        EXPECT_EQ(card(window).failureText(), c.shown);
        window.close();
    }
}

TEST_F(CaptureWindowGrammarTest, CopyAndReplaceHandBackTheEdgesAndTheLineBreaksOfTheCapture)
{
    // The capture has three parts: a line break and a space in front, two lines joined by a
    // Windows line break, and a space and a line break at the end.
    const QString captured = QStringLiteral("\r\n i has a apple\r\nok \r\n");
    host.server.transport->enqueue(writePath, corrected(QStringLiteral("I have an apple\nOK")));
    CaptureWindowController& window = open(grammarRequest(captured));
    ASSERT_TRUE(settle([&] { return card(window).phase() == Phase::Done; }));
    // The service sees neither the edges nor the Windows line breaks: the inner one is sent as a
    // plain newline.
    EXPECT_EQ(test::member(lastWrite(), "text"), JSONValue(QStringLiteral("i has a apple\nok")));
    // The same edges come back and the newline of the answer becomes a Windows line break again,
    // so the text fits into the place it was taken from.
    const QString handedBack = QStringLiteral("\r\n I have an apple\r\nOK \r\n");
    EXPECT_EQ(window.grammarTab().grammarOutputText(), handedBack);

    // Taken before the gesture, which closes the window. The message appears where the bubble
    // stood.
    const QRectF frame = window.currentFrame();
    window.model().grammarGestures()->grammarCopyBack();
    EXPECT_EQ(host.clipboardFake.text(), handedBack);
    EXPECT_TRUE(window.isClosed());
    EXPECT_EQ(host.snacks.back(), (test::FakeCaptureHost::Message{text("snack.copiedEnglishBack"), frame}));

    host.server.transport->enqueue(writePath, corrected(QStringLiteral("I have an apple\nOK")));
    CaptureWindowController& again = open(grammarRequest(captured));
    ASSERT_TRUE(settle([&] { return card(again).phase() == Phase::Done; }));
    const QRectF at = again.currentFrame();
    // The expected paste carries this number plus one, which shows that the close of this window
    // had reached the host before the text was handed over.
    const size_t closedBefore = host.closed.size();
    again.model().grammarGestures()->grammarReplace();
    ASSERT_EQ(host.pasteBacks.size(), 1u);
    // The bubble is gone before the text goes back, so the target can be the active window again.
    EXPECT_EQ(host.pasteBacks[0],
              (test::FakeCaptureHost::PasteBack{handedBack, *grammarRequest(captured).target, at, closedBefore + 1}));
}

// Each case lacks one thing that replacing needs, and the gesture must then do nothing at all: no
// paste, and the bubble stays open with its text.
TEST_F(CaptureWindowGrammarTest, ReplaceNeedsARunningTargetAndAResult)
{
    struct Case {
        const char* name;
        std::optional<platform::RunningApplication> target;
        bool quit;
        bool answered;
    };
    const platform::RunningApplication editor{u"Editor"_qs, u"editor"_qs, 4242, 0x1200007};
    for (const Case& c : std::initializer_list<Case>{
             {"no target", std::nullopt, false, true},
             {"the target quit", editor, true, true},
             {"no result yet", editor, false, false},
         }) {
        SCOPED_TRACE(c.name);
        // Programs are matched by identity. The list is set anew for each case, so the one that
        // quit in the second is running again in the third.
        host.quit = c.quit ? QStringList{editor.identity} : QStringList{};
        CaptureRequest request = grammarRequest(appleText);
        request.target = c.target;
        // Held in all the cases, so that answered alone decides whether there is a result when
        // replace is pressed.
        FakeTransport::Release answer = host.server.transport->hold(writePath, apple());
        CaptureWindowController& window = open(request);
        ASSERT_TRUE(settle([&] { return writes() > 0; }));
        if (c.answered) {
            answer();
            ASSERT_TRUE(settle([&] { return card(window).phase() == Phase::Done; }));
        }
        window.model().grammarGestures()->grammarReplace();
        // The list is never cleared between cases, as none of them may add to it.
        EXPECT_TRUE(host.pasteBacks.empty());
        EXPECT_FALSE(window.isClosed());
        window.close();
        // Lets go of the answer that the last case still holds, after the window is closed and can
        // no longer take it.
        answer();
    }
}

// The keep sends the record to the distiller, then stores it; the stored record's points say what was kept.
FakeTransport::Answer storedPoints(std::initializer_list<int> ordinals)
{
    // Ordinals count from 1 and the changes given to grammarKeep from 0. After a keep of {0, 1},
    // the points 1 and 2 mean that everything was kept, and point 1 alone means that change 1 is
    // missing.
    JSONArray points;
    for (int ordinal : ordinals) {
        points.push_back(JSONValue::object({{QStringLiteral("ordinal"), ordinal}, {QStringLiteral("occurrences"), 2}}));
    }
    return FakeTransport::ok(JSONValue::object({{QStringLiteral("points"), points}}));
}

// The order of the first two cases matters: the first uses up the hint, and only then is an equal
// keep quiet. The others fail at the distiller or store too little, and each way of failing has
// its own message.
TEST_F(CaptureWindowGrammarTest, KeepingSaysHowItWent)
{
    struct Case {
        const char* name;
        std::vector<std::pair<QString, FakeTransport::Answer>> replies;
        std::optional<QString> snack;
        bool signIn;
    };
    // The keep needs nothing from this reply but its success.
    const FakeTransport::Answer distilled = FakeTransport::ok(JSONValue::object({}));
    for (const Case& c : std::initializer_list<Case>{
             {"the first keep hints",
              {{distillPath, distilled}, {recordsPath, storedPoints({1, 2})}},
              text("check.keep.hint"),
              false},
             {"a later keep is quiet",
              {{distillPath, distilled}, {recordsPath, storedPoints({1, 2})}},
              std::nullopt,
              false},
             {"partly kept",
              {{distillPath, distilled}, {recordsPath, storedPoints({1})}},
              text("check.keep.failed"),
              false},
             {"offline", {{distillPath, FakeTransport::failure()}}, text("check.keep.offline"), false},
             {"refused", {{distillPath, FakeTransport::error(500, u"BUSY"_qs)}}, text("check.keep.failed"), false},
             {"no session",
              {{distillPath, FakeTransport::error(401, u"UNAUTHORIZED"_qs)}},
              text("app.needLogin"),
              true},
         }) {
        SCOPED_TRACE(c.name);
        // The case without a session ends it, so a new one is saved for each round.
        host.server.sessions->save(Session{u"access-1"_qs, u"refresh-1"_qs, SessionUser{}});
        CaptureWindowController& window = checked(appleText, apple());
        for (const auto& [path, answer] : c.replies) {
            host.server.transport->enqueue(path, answer);
        }
        // Used only after a 401, when the client tries to refresh its tokens. With the refusal the
        // keep ends in the request to sign in.
        host.server.transport->enqueue(ApiClient::apiPrefix + u"/auth/refresh"_qs,
                                       FakeTransport::error(401, u"UNAUTHORIZED"_qs));
        // Cleared after the check and before the keep, so that only messages of the keep are
        // compared.
        host.snacks.clear();
        host.loginWindows.clear();
        const qsizetype distills = host.server.transport->requests(distillPath).size();
        window.model().grammarGestures()->grammarKeep({0, 1});
        // keeping() is empty before a keep begins as well as after it ends, so this wait does not
        // prove that one ran. The count of distill requests below does.
        ASSERT_TRUE(settle([&] { return card(window).check()->saves()->keeping().isEmpty(); }));
        // The message may follow the clearing of the marks, so it gets a moment to arrive, and a
        // quiet keep gets the chance to prove that it is quiet.
        test::spinFor(20ms);
        QStringList shown;
        for (const test::FakeCaptureHost::Message& snack : host.snacks) {
            shown.append(snack.text);
        }
        // Compared as a list, so a second message for the same keep would fail too.
        EXPECT_EQ(shown, c.snack ? QStringList{*c.snack} : QStringList{});
        EXPECT_EQ(host.loginWindows.size(), c.signIn ? 1u : 0u);
        // Sent at all: the check model marks and filters what it keeps, the controller leaves the marks to it.
        EXPECT_EQ(host.server.transport->requests(distillPath).size(), distills + 1);
        window.close();
    }
}

// Two separate reasons to save nothing: the work mode, in which there is no learning record, and
// an answer without any text.
TEST_F(CaptureWindowGrammarTest, NothingIsKeptInWorkModeOrWithoutAnOutput)
{
    CaptureWindowController& window = checked(appleText, apple());
    // Changed while the window is open, so the gestures have to look at the mode when they are
    // made and cannot rely on the one the window was opened in.
    UsageModeState::shared().set(UsageModes::work);
    window.model().grammarGestures()->grammarKeep({0});
    window.model().grammarGestures()->grammarSaveSentence(1);
    UsageModeState::shared().set(UsageModes::learning);

    // The correction consists of two spaces. The check is done and has a result, but there is no
    // output to keep.
    CaptureWindowController& blank = checked(QStringLiteral("i"), corrected(QStringLiteral("  ")));
    blank.model().grammarGestures()->grammarKeep({0});

    // No replies are scripted for the saves. The pause lets a request that should not exist reach
    // the transport, where the lists below would show it.
    test::spinFor(50ms);
    EXPECT_TRUE(host.server.transport->requests(distillPath).isEmpty());
    EXPECT_TRUE(host.server.transport->requests(sentencesPath).isEmpty());
    EXPECT_TRUE(card(window).check()->saves()->keeping().isEmpty());
    EXPECT_TRUE(host.snacks.empty());
}

// A keep and a later sentence save are two views of one writing record. The sentence must carry
// the id under which the keep stored it, or the same check would be recorded twice.
TEST_F(CaptureWindowGrammarTest, ASentenceSaveAfterAKeepSendsTheSameRecord)
{
    CaptureWindowController& window = checked(appleText, apple());
    host.server.transport->enqueue(distillPath, FakeTransport::ok(JSONValue::object({})));
    host.server.transport->enqueue(recordsPath, storedPoints({1}));
    window.model().grammarGestures()->grammarKeep({0});
    // The stored point has ordinal 1, which is change 0. The wait ensures that the record exists
    // before the sentence refers to it.
    ASSERT_TRUE(settle([&] { return card(window).check()->saves()->kept().contains(0); }));

    host.server.transport->enqueue(sentencesPath, FakeTransport::ok(JSONValue::object({})));
    // Removes the hint of the keep, so the sentence's own message is the only one counted below.
    host.snacks.clear();
    // The 1 is the number of the sentence group in apple(), not the index of a change as in
    // grammarKeep.
    window.model().grammarGestures()->grammarSaveSentence(1);
    window.model().grammarGestures()->grammarSaveSentence(1); // already being saved: one request
    ASSERT_TRUE(settle([&] { return card(window).check()->saves()->savedSentences().contains(1); }));
    test::spinFor(20ms);

    const QList<FakeTransport::Recorded> stored = host.server.transport->requests(recordsPath);
    const QList<FakeTransport::Recorded> sentences = host.server.transport->requests(sentencesPath);
    ASSERT_EQ(stored.size(), 1);
    ASSERT_EQ(sentences.size(), 1);
    const JSONValue id = test::member(stored[0].json(), "id");
    // Makes sure that there is an id at all, so that two absent ones cannot pass as equal in the
    // next line.
    EXPECT_TRUE(id.stringValue().has_value());
    EXPECT_EQ(test::member(test::member(sentences[0].json(), "record"), "id"), id);
    EXPECT_EQ(test::member(sentences[0].json(), "meaning"), JSONValue(QStringLiteral("Someone owns an apple.")));
    // One message for two gestures, since the second found the sentence already being saved.
    ASSERT_EQ(host.snacks.size(), 1u);
    EXPECT_EQ(host.snacks[0].text, text("grammar.sentence.firstHint"));
}

// The card's input, registered by the grammar card's view in the bubble, takes the focus from the translate tab's.
TEST_F(CaptureWindowGrammarTest, TheGrammarTabFocusesTheCardsInput)
{
    host.server.transport->enqueue(
        translatePath, FakeTransport::ok(JSONValue::object({{QStringLiteral("translated"), QStringLiteral("Apfel")}})));
    CaptureRequest request = grammarRequest(appleText);
    // Opens the bubble on the translate tab, so that reaching the grammar tab is a switch and not
    // the first state.
    request.grammar = false;
    CaptureWindowController& window = open(request);
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    // Stands in for an input of the translate tab that holds the focus. It is a child of the
    // panel's content item and is deleted with it.
    auto* elsewhere = new QQuickItem(window.panel().contentItem());
    elsewhere->forceActiveFocus();
    // Queued before the switch, because arriving on the grammar tab starts a check of the text.
    host.server.transport->enqueue(writePath, apple());
    window.model().setTab(BubbleTab::Grammar);
    // The view adds its input to textViews() when it is built, which may be after the tab has
    // changed.
    ASSERT_TRUE(settle([&] { return !card(window).textViews().isEmpty(); }));
    test::drainEvents();
    auto* input = qobject_cast<QQuickItem*>(card(window).textViews().first());
    ASSERT_TRUE(input);
    EXPECT_EQ(input->window(), &window.panel());
    // hasFocus() is about the item within its window, so the result does not depend on whether the
    // desktop has made this window active.
    EXPECT_TRUE(input->hasFocus());
    EXPECT_FALSE(elsewhere->hasFocus());
}

// A grammar capture opens with the keyboard in its card's input: keys typed on the desktop land there at once.
TEST_F(CaptureWindowGrammarTest, AGrammarBubbleOpensWithTheKeyboardInItsInput)
{
    CaptureWindowController& window = checked(appleText, apple());
    // Keys from the desktop go to the window the X server has given the focus to, so typing
    // earlier could send them elsewhere. The active focus checked below also needs this.
    ASSERT_TRUE(settle([&] { return QGuiApplication::focusWindow() == &window.panel(); }));
    ASSERT_FALSE(card(window).textViews().isEmpty());
    auto* input = qobject_cast<QQuickItem*>(card(window).textViews().first());
    ASSERT_TRUE(input);
    EXPECT_TRUE(input->hasActiveFocus());
    test::DesktopKeys keys;
    // Typed through the desktop and not sent to the item, so the whole way from the window manager
    // to the input is tested.
    keys.type(QStringLiteral("z"));
    EXPECT_TRUE(settle([&] { return input->property("text").toString().contains(u'z'); }))
        << input->property("text").toString().toStdString();
}

// english holds the lines in English that belong to the answer, and is empty unless a test is
// about them.
FakeTransport::Answer answered(const QString& answer, QStringList english = {})
{
    return FakeTransport::ok(JSONValue::object({{QStringLiteral("answer"), answer},
                                                {QStringLiteral("english"), JSONValue(english)},
                                                {QStringLiteral("nextQuestion"), QStringLiteral("And then?")}}));
}

// Waits until the bubble stands at the size its view asks for, as the user sees it once it stops growing.
bool laidOut(CaptureWindowController& window)
{
    // Returns false after two seconds without reaching that size, so the caller can report it
    // instead of measuring a bubble that is still growing.
    QQuickItem* root = window.panel().rootObject();
    return test::runUntil(
        [&] {
            // The view may ask for a fraction of a pixel while a window has whole ones, so the
            // size is rounded up: 200.4 needs 201.
            const QSize wanted(int(std::ceil(root->implicitWidth())), int(std::ceil(root->implicitHeight())));
            // The window and its root item are checked separately, because a resize of the window
            // reaches the item inside it later.
            return window.panel().isExposed() && window.panel().geometry().size() == wanted &&
                   root->size() == QSizeF(wanted);
        },
        2s);
}

// However a bubble comes to the grammar tab (a grammar capture, the user's press on the tab control in a bubble built
// for a translation, the bubble built ahead of its capture), its card is laid out as in a bubble opened there: the
// mode chips on their rows at the card's width, the window as tall.
TEST_F(CaptureWindowGrammarTest, TheGrammarCardIsLaidOutAsInABubbleOpenedOnItsTab)
{
    struct Case {
        const char* name;
        bool spare;    // taken from the bubble built ahead
        bool switched; // opened for a translation, then the user presses the grammar tab
    };
    // What is compared between the ways in: the size of the chip row, the rows it takes and the
    // size of the window. Position is left out, as only the layout has to agree.
    struct Layout {
        QSizeF chips;
        int rows = 0;
        QSizeF frame;
        bool operator==(const Layout&) const = default;
    };
    // Filled by the first case, which is the reference for all the others and therefore has to
    // stay first.
    std::optional<Layout> opened;
    std::unique_ptr<BubbleSpare> spare;
    for (const Case& c : std::initializer_list<Case>{
             {"opened on the grammar tab", false, false},
             {"switched by the tab control", false, true},
             {"taken from the spare", true, false},
             {"taken from the spare for a translation, then switched", true, true},
         }) {
        SCOPED_TRACE(c.name);
        // The spare and the function that takes from it are dropped together at the start of each
        // round, so a case without a spare cannot be given the one of the case before.
        spare.reset();
        prepared = nullptr;
        if (c.spare) {
            // Built with the same engine and the same default view as the windows opened by the
            // fixture, which leaves the view of its setup unset. With another view the layouts
            // could not be compared.
            spare = std::make_unique<BubbleSpare>(engine, &host.defaults(), CaptureWindowSetup{}.view);
            spare->prepare();
            ASSERT_TRUE(spare->ready());
            prepared = [&spare](const CaptureRequest& request) { return spare->take(request); };
        }
        CaptureRequest request = grammarRequest(appleText);
        request.grammar = !c.switched;
        if (c.switched) {
            host.server.transport->enqueue(
                translatePath,
                FakeTransport::ok(JSONValue::object({{QStringLiteral("translated"), QStringLiteral("Apfel")}})));
        }
        // Needed in every case: a grammar capture checks when it opens, the others when the tab is
        // switched.
        host.server.transport->enqueue(writePath, apple());
        CaptureWindowController& window = open(request);
        if (c.spare) {
            EXPECT_FALSE(spare->ready()) << "the capture takes the spare";
        }
        // A click from the desktop needs a window that is mapped and active; before that it could
        // land on nothing.
        ASSERT_TRUE(settle([&] { return window.panel().isExposed() && window.panel().isActive(); }));
        if (c.switched) {
            ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
            // The translation changes the size of the bubble. The position of the tab is computed
            // only once that is over, or the click would miss it.
            ASSERT_TRUE(laidOut(window));
            QQuickItem* tab = test::control(window.panel().rootObject(), text("tab.grammar.full"));
            ASSERT_TRUE(tab);
            // A press on the screen at the middle of the tab, from item to scene to desktop
            // coordinates. It goes through the window as the user's does, where setTab() would
            // skip part of the path.
            test::X11Desktop().click(
                window.panel().mapToGlobal(tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2)).toPoint()));
            ASSERT_TRUE(settle([&] { return window.model().tab() == BubbleTab::Grammar; }));
        }
        ASSERT_TRUE(settle([&] { return card(window).phase() == Phase::Done; }));
        const auto layout = [&] {
            QQuickItem* chips = test::modeChips(window.panel().rootObject());
            // While the card has no chips this gives an empty layout with 0 rows, which the check
            // of the reference case rejects.
            return chips ? Layout{chips->size(), chipRows(*chips), window.currentFrame().size()} : Layout{};
        };
        EXPECT_TRUE(laidOut(window));
        const Layout shown = layout();
        if (!opened) {
            opened = shown;
            // With one row in the reference, chips laid out at too small a width would wrap and
            // show up as a second row.
            ASSERT_EQ(opened->rows, 1) << "the case needs chips that take one row at the card's width";
        } else {
            EXPECT_EQ(shown.chips, opened->chips);
            EXPECT_EQ(shown.rows, opened->rows);
            EXPECT_EQ(shown.frame, opened->frame);
        }
        window.close();
        // Destroys the window and does not only close it, so that nothing of it is alive when the
        // next round replaces the spare.
        windows.clear();
        test::drainEvents();
    }
}

// A shown window's frame from its first map on: Qt's geometry at every swapped frame, move and resize while it is
// shown, and the X server's at those and every few milliseconds while it is viewable; a run of equal frames counts
// once in each.
class FrameLog : public QObject {
public:
    // Keeps only a reference to the panel, so the log must be destroyed before the window is.
    explicit FrameLog(FloatingPanel& panel) : m_panel(panel)
    {
        // The scene graph may swap on its own thread: the note is queued to this one.
        connect(&panel, &QQuickWindow::frameSwapped, this, &FrameLog::note);
        // Each of the four properties changes by a signal of its own, so one move and resize can
        // be noted in several steps.
        for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
            connect(&panel, signal, this, &FrameLog::note);
        connect(&m_poll, &QTimer::timeout, this, &FrameLog::note);
        // The X server can hold a frame for which Qt sends no signal, so it is also asked every 2
        // milliseconds.
        m_poll.start(2);
        // Records the geometry at the start, which the later frames are compared with.
        note();
    }

    void note()
    {
        // A hidden window still has a geometry, but not one the user sees, and closing or not yet
        // showing it must not count as a frame.
        if (!m_panel.isVisible())
            return;
        // Compared with the last frame only, so a window that moves away and comes back gives
        // three entries and the movement is not lost.
        const auto add = [](QList<QRect>& frames, const QRect& frame) {
            if (frames.isEmpty() || frames.last() != frame)
                frames.append(frame);
        };
        add(window, m_panel.geometry());
        // The server may not know the window yet, or know it before it is mapped. In both cases
        // there is no frame on the screen to note.
        const std::optional<test::X11Desktop::Window> shown = m_desktop.window(quint32(m_panel.winId()));
        if (shown && shown->viewable)
            add(server, shown->geometry);
    }

    // Writes the frames as position and size, so a failed expectation shows how the window moved.
    static std::string describe(const QList<QRect>& frames)
    {
        std::string out;
        for (const QRect& f : frames)
            out += QStringLiteral(" %1,%2 %3x%4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height()).toStdString();
        return out;
    }

    // How often `part` of the frame changed.
    template <typename Part> static int changes(const QList<QRect>& frames, Part (QRect::*part)() const)
    {
        // part picks what is compared, such as QRect::size or QRect::topLeft. If a window first
        // grows and then moves, its three frames give 1 change of size and 1 of position. An empty
        // list or a single frame gives 0.
        int count = 0;
        for (qsizetype i = 1; i < frames.size(); ++i)
            count += (frames[i].*part)() != (frames[i - 1].*part)() ? 1 : 0;
        return count;
    }

    // What Qt believes the frame to be; server holds what is on the screen. They are separate
    // lists because one can change before the other.
    QList<QRect> window;
    QList<QRect> server;

private:
    FloatingPanel& m_panel;
    test::X11Desktop m_desktop;
    QTimer m_poll;
};

// A bubble is measured and placed in the state it first shows: from its first frame until its answer arrives it
// neither moves nor grows, however it comes to show its work (a grammar capture, the bubble built ahead, a
// translation, the quick bubble); one switched to the grammar tab by the user changes its frame once for the switch.
TEST_F(CaptureWindowGrammarTest, ABubbleKeepsItsFrameUntilItsAnswerArrives)
{
    struct Case {
        const char* name;
        CaptureRequest request;
        bool spare = false;    // taken from the bubble built ahead
        bool switched = false; // opened for a translation, then the user presses the grammar tab
        QString held;          // the path whose answer is held back; none for a bubble that waits for input
    };
    // Each case has a text of its own: no answer is in a cache.
    const auto translation = [](const char* text) {
        CaptureRequest request = grammarRequest(QString::fromLatin1(text));
        request.grammar = false;
        return request;
    };
    // The quick bubble waits for the user to type, so it sends no request and has no answer to
    // hold.
    CaptureRequest quick;
    quick.start = BubbleState::Input;
    quick.source = CaptureSource::manual;
    quick.quick = true;
    std::unique_ptr<BubbleSpare> spare;
    for (const Case& c : std::initializer_list<Case>{
             {"a grammar capture", grammarRequest(QStringLiteral("she have two cat")), false, false, writePath},
             {"a grammar capture taken from the spare", grammarRequest(QStringLiteral("we was late")), true, false,
              writePath},
             {"a translation", translation("the train is late"), false, false, translatePath},
             {"a translation taken from the spare", translation("the shop is shut"), true, false, translatePath},
             {"switched to the grammar tab", translation("he go home"), false, true, writePath},
             {"the quick bubble", quick, false, false, QString()},
         }) {
        SCOPED_TRACE(c.name);
        spare.reset();
        prepared = nullptr;
        if (c.spare) {
            spare = std::make_unique<BubbleSpare>(engine, &host.defaults(), CaptureWindowSetup{}.view);
            spare->prepare();
            ASSERT_TRUE(spare->ready());
            prepared = [&spare](const CaptureRequest& request) { return spare->take(request); };
        }
        if (c.switched) {
            // Answered at once, unlike the held request: the bubble has to be finished as a
            // translation before the user can switch it, and only the check after the switch is
            // kept waiting.
            host.server.transport->enqueue(
                translatePath,
                FakeTransport::ok(JSONValue::object({{QStringLiteral("translated"), QStringLiteral("Apfel")}})));
        }
        std::optional<FakeTransport::Release> answer;
        if (!c.held.isEmpty()) {
            // Held before the window opens, so the whole time up to the answer can be watched.
            answer = host.server.transport->hold(
                c.held,
                c.held == writePath
                    ? corrected(QStringLiteral("Fixed."))
                    : FakeTransport::ok(JSONValue::object({{QStringLiteral("translated"), QStringLiteral("Apfel")}})));
        }
        std::unique_ptr<FrameLog> log;
        CaptureWindowController& window = open(c.request);
        // Shown, not mapped yet: the log sees the first map.
        if (!c.switched)
            log = std::make_unique<FrameLog>(window.panel());
        ASSERT_TRUE(settle([&] { return window.panel().isExposed() && window.panel().isActive(); }));
        if (c.switched) {
            ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
            ASSERT_TRUE(laidOut(window));
            // Begins only when the translation is laid out. The growth caused by its answer is
            // allowed and must not be counted with the switch.
            log = std::make_unique<FrameLog>(window.panel());
            QQuickItem* tab = test::control(window.panel().rootObject(), text("tab.grammar.full"));
            ASSERT_TRUE(tab);
            test::X11Desktop().click(
                window.panel().mapToGlobal(tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2)).toPoint()));
            ASSERT_TRUE(settle([&] { return window.model().tab() == BubbleTab::Grammar; }));
        }
        // Time for a late measure to land, as on a loaded desktop.
        test::spinFor(400ms);
        // A last look after the wait, in case the frame changed since the timer's latest turn.
        log->note();
        if (c.held == writePath) {
            // Shows that the answer is still outstanding, so all the frames logged belong to the
            // time before it.
            EXPECT_EQ(card(window).phase(), Phase::Working);
        } else if (!c.held.isEmpty()) {
            EXPECT_EQ(window.model().state(), BubbleState::Translating);
        }
        // Without a frame from the server, the limits below would hold for a window that was never
        // on the screen.
        ASSERT_FALSE(log->server.isEmpty()) << "the window was never seen mapped";
        if (c.switched) {
            // The switch moves and resizes the window once; the server may take the two apart.
            for (const QList<QRect>* frames : {&log->window, &log->server}) {
                // At most one change, not exactly one, since the switch may leave the size or the
                // position as it was.
                EXPECT_LE(FrameLog::changes(*frames, &QRect::size), 1) << FrameLog::describe(*frames);
                EXPECT_LE(FrameLog::changes(*frames, &QRect::topLeft), 1) << FrameLog::describe(*frames);
            }
        } else {
            // A single entry means that the first frame shown was also the last: nothing was
            // measured late and corrected on the screen.
            EXPECT_EQ(log->window.size(), 1) << FrameLog::describe(log->window);
            EXPECT_EQ(log->server.size(), 1) << FrameLog::describe(log->server);
        }
        if (answer) {
            (*answer)();
            // The answer is let in before the window goes, so no held request is carried into the
            // next case.
            EXPECT_TRUE(settle([&] {
                return c.held == writePath ? card(window).phase() == Phase::Done
                                           : window.model().state() == BubbleState::Translated;
            }));
        }
        // Removed before the window: it refers to the panel, and what closing does to the frame is
        // not part of the test.
        log.reset();
        window.close();
        windows.clear();
        test::drainEvents();
    }
}

TEST_F(CaptureWindowGrammarTest, FollowUpsAskAboutTheShownGrammarResultAndPinTheBubble)
{
    // Held so that the questions can be examined both before and after there is a result.
    FakeTransport::Release answer = host.server.transport->hold(writePath, apple());
    CaptureWindowController& window = open(grammarRequest(QStringLiteral(" i has a apple ")));
    FollowupModel& followup = *window.model().followup();
    // Without a result there is nothing to ask about, while the first question is already the grammar one.
    EXPECT_FALSE(window.followups().followupContext());
    EXPECT_EQ(window.followups().firstFollowupQuestion(), text("followup.default.naturalNow"));
    // The first question follows the scene at once, without a new check. The scene is then set
    // back, because the context expected below is the general one.
    card(window).setScene(WriteScene::email);
    EXPECT_EQ(window.followups().firstFollowupQuestion(), text("followup.default.subject"));
    card(window).setScene(WriteScene::general);
    answer();
    ASSERT_TRUE(settle([&] { return card(window).phase() == Phase::Done; }));
    // The thread is created for a result and can appear after the card is done, so it has its own
    // wait.
    ASSERT_TRUE(settle([&] { return followup.current()->hasThread(); }));

    // The source is the trimmed text, although the capture had a space on each side: the question
    // is about what was checked.
    EXPECT_EQ(window.followups().followupContext(),
              (FollowupContext{FollowupKinds::grammar, appleText, QStringLiteral("I have an apple"),
                               QStringLiteral("general")}));
    EXPECT_EQ(followup.current()->suggestionText(), text("followup.default.naturalNow"));
    EXPECT_TRUE(followup.current()->canReplace());
    host.server.transport->enqueue(followupPath,
                                   answered(QStringLiteral("Use have with I."), {u"I have an apple."_qs}));
    ASSERT_TRUE(followup.send(QStringLiteral("Why have?"), false));
    // Pinned as soon as the question is sent, before the answer comes, so the bubble cannot
    // disappear while the user waits for it.
    EXPECT_TRUE(window.model().isPinned());
    EXPECT_EQ(followup.noteText(), text("bubble.autoPinned"));
    ASSERT_TRUE(settle([&] { return followup.current()->turnCount() == 1; }));
    // The service is given the checked text and its correction along with the question, so the
    // request contains all that the answer depends on.
    const JSONValue body = host.server.onlyBody(QStringLiteral("/ai/result-followup"));
    EXPECT_EQ(test::member(body, "kind"), JSONValue(QStringLiteral("grammar")));
    EXPECT_EQ(test::member(body, "source"), JSONValue(appleText));
    EXPECT_EQ(test::member(body, "result"), JSONValue(QStringLiteral("I have an apple")));
    EXPECT_EQ(test::member(body, "question"), JSONValue(QStringLiteral("Why have?")));
    EXPECT_EQ(followup.currentThread()->turns.at(0).answer, QStringLiteral("Use have with I."));

    // Its lines go back into the application the text came from; Ctrl+Return copies the corrected text back.
    window.model().actions().followup.replace(QStringLiteral("I have an apple."));
    ASSERT_EQ(host.pasteBacks.size(), 1u);
    EXPECT_EQ(host.pasteBacks[0].text, QStringLiteral("I have an apple."));
}

// Each round waits for its answer before the next question, so the number of turns and the number
// of requests grow together. At the limit a question is refused without a request.
TEST_F(CaptureWindowGrammarTest, AThreadTakesTenRounds)
{
    CaptureWindowController& window = checked(appleText, apple());
    FollowupModel& followup = *window.model().followup();
    ASSERT_TRUE(settle([&] { return followup.current()->hasThread(); }));
    for (int round = 1; round <= ResultFollowupClient::maxRounds; ++round) {
        SCOPED_TRACE(round);
        host.server.transport->enqueue(followupPath, answered(QStringLiteral("Answer %1").arg(round)));
        ASSERT_TRUE(followup.send(QStringLiteral("Question %1").arg(round), false));
        ASSERT_TRUE(settle([&] { return followup.current()->turnCount() == round; }));
    }
    EXPECT_TRUE(followup.limitReached());
    EXPECT_FALSE(followup.send(QStringLiteral("One more?"), false));
    // Equal to the limit, so the question refused above never reached the transport.
    EXPECT_EQ(host.server.transport->requests(followupPath).size(), ResultFollowupClient::maxRounds);
    // The eleventh round sends the last nine answered turns with its question.
    const JSONValue last = host.server.transport->requests(followupPath).last().json();
    EXPECT_EQ(test::member(last, "thread").arrayValue()->size(), 9u);
}

TEST_F(CaptureWindowGrammarTest, OnTheTranslateTabFollowUpsAskAboutTheTranslation)
{
    host.server.transport->enqueue(
        translatePath, FakeTransport::ok(JSONValue::object({{QStringLiteral("translated"), QStringLiteral("Apfel")}})));
    CaptureRequest request = grammarRequest(QStringLiteral("an apple"));
    request.grammar = false;
    CaptureWindowController& window = open(request);
    ASSERT_TRUE(settle([&] { return window.model().state() == BubbleState::Translated; }));
    // The kind is decided by the tab on show. The scene belongs to the card and is passed on for a
    // translation too.
    EXPECT_EQ(window.followups().followupContext(),
              (FollowupContext{FollowupKinds::translate, QStringLiteral("an apple"), QStringLiteral("Apfel"),
                               QStringLiteral("general")}));
    EXPECT_EQ(window.followups().firstFollowupQuestion(), text("followup.default.tone"));
    ASSERT_TRUE(settle([&] { return window.model().followup()->current()->hasThread(); }));
    EXPECT_FALSE(window.model().followup()->current()->canReplace()); // only a grammar result goes back
    EXPECT_FALSE(window.model().followup()->current()->showsOrganize());

    // The grammar tab shows the grammar thread: none until its result is there.
    host.server.transport->enqueue(writePath, corrected(QStringLiteral("An apple")));
    window.model().setTab(BubbleTab::Grammar);
    ASSERT_TRUE(settle([&] { return card(window).phase() == Phase::Done; }));
    // The thread on show changes only when the grammar result is there, so the kind is waited for
    // after the card is done.
    ASSERT_TRUE(settle([&] { return window.model().followup()->shownKindText() == FollowupKinds::grammar; }));
    // On the grammar tab this key acts on the card and not on the thread: the corrected text goes
    // to the clipboard and the bubble closes, as with the card's own copy.
    window.model().actions().followup.commandReturn();
    EXPECT_EQ(host.clipboardFake.text(), QStringLiteral("An apple"));
    EXPECT_TRUE(window.isClosed());
}

} // namespace
} // namespace vantrop
