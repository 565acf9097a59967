// The writing box's check cycle, write-back and drafts over its real panel and input, with a scripted write.
#include "app/writebox/WriteBoxController.h"

#include "WriteBoxFixture.h"
#include "app/ui/UsageModeState.h"
#include "core/api/ApiError.h"
#include "core/foundation/Errors.h"
#include "core/writing/GrammarNotesClient.h"
#include "core/writing/WriteSceneGuess.h"
#include "support/LogCapture.h"
#include "support/SignedInApi.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>

namespace vantrop {
namespace {

using namespace std::chrono_literals;
using test::fixResult;
using test::WriteBoxFixture;

QString utf8(const char* text)
{
    // Decoding at run time lets the const char* case tables hold Chinese text. A null pointer
    // stands for no earlier text in the delay table, so callers test it before coming here.
    return QString::fromUtf8(text);
}

// Each case gets a new box, so no timer or result carries over. The delay is checked twice: as the
// length of the newest queued timer, then by whether letting the time pass sends a request.
TEST(WriteBoxController, DelayFollowsHowTheTextChanged)
{
    struct Case {
        const char* name;
        const char* earlier; // checked before (answered); null for none
        const char* typed;
        std::optional<std::chrono::milliseconds> delay; // none: nothing scheduled
    };
    // Sentence ends win the short wait even with white space after them, but a closing quote after
    // the full stop falls back to 1000ms. The long wait is for small additions at the end: "i has
    // a" is two characters longer than "i has" and waits 2000ms, and a trailing space does not
    // change that, while "i has an" is three longer and waits 1000ms. "i have a apple" grows by
    // one character, but in the middle, so it waits 1000ms too. Unchanged text and a single
    // character schedule nothing.
    for (const Case& c : std::initializer_list<Case>{
             {"first text", nullptr, "i has a apple", 1000ms},
             {"sentence end", nullptr, "i has a apple.", 400ms},
             {"sentence end before trailing space and line break", nullptr, "i has a apple? \n", 400ms},
             {"full-width mark", nullptr, "我有一个苹果。", 400ms},
             {"closing quote is no sentence end", nullptr, "he said \"yes.\"", 1000ms},
             {"one more character", "i has", "i has a", 2000ms},
             {"two more characters", "i has", "i has a ", 2000ms},
             {"three more characters", "i has", "i has an", 1000ms},
             {"edited in the middle", "i has a apple", "i have a apple", 1000ms},
             {"the same text again", "i has a apple", "i has a apple", std::nullopt},
             {"one character", nullptr, "i", std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        WriteBoxFixture box;
        box.open();
        // The earlier text must be asked and answered before the next typing, because the
        // small-addition and same-text cases are judged against text that was already checked.
        if (c.earlier) {
            box.type(utf8(c.earlier));
            box.elapse();
            ASSERT_EQ(box.asked().size(), 1u);
            box.reply(0, fixResult(utf8(c.earlier)));
        }
        // This is 1 after an earlier text and 0 otherwise, so the last expectation counts just the
        // request that the typed text causes.
        const std::size_t before = box.asked().size();
        box.type(utf8(c.typed));
        // Replaced timers stay queued but do nothing; the latest one is the check's.
        const std::vector<std::chrono::milliseconds> waiting = box.waiting();
        // With no delay expected, the queue is not examined, since a replaced timer from the
        // earlier text may still be in it. The unchanged request count below proves that case
        // instead.
        if (c.delay) {
            ASSERT_FALSE(waiting.empty());
            EXPECT_EQ(waiting.back(), *c.delay);
        }
        box.elapse();
        EXPECT_EQ(box.asked().size(), before + (c.delay ? 1 : 0));
    }
}

// Requests are numbered in the order they were sent, so answering 0 after 1 was asked plays out a
// late reply.
TEST(WriteBoxController, CheckAppliesTheCurrentReplyOnly)
{
    WriteBoxFixture box;
    box.open();
    box.type(QStringLiteral("i has a apple"));
    box.elapse();
    ASSERT_EQ(box.asked().size(), 1u);
    EXPECT_EQ(box.asked()[0].text, QStringLiteral("i has a apple"));
    // Loading is the phase of a first check, when there is no result to show yet. Later checks
    // leave the phase at Result and show up in requesting() alone.
    EXPECT_EQ(box.model().phase(), WriteBoxModel::Loading);
    EXPECT_TRUE(box.model().requesting());

    // A newer request makes the first reply stale.
    box.type(QStringLiteral("i has a apple tree"));
    box.elapse();
    ASSERT_EQ(box.asked().size(), 2u);
    box.reply(0, fixResult(QStringLiteral("I have an apple")));
    // The stale reply must neither show its text nor end the wait: requesting() stays true because
    // request 1 is still unanswered.
    EXPECT_FALSE(box.model().check()->hasResult());
    EXPECT_TRUE(box.model().requesting());

    box.reply(1, fixResult(QStringLiteral("I have an apple tree")));
    EXPECT_EQ(box.model().phase(), WriteBoxModel::Result);
    EXPECT_EQ(box.model().check()->corrected(), QStringLiteral("I have an apple tree"));
    EXPECT_TRUE(box.model().resultIsCurrent());
    EXPECT_FALSE(box.model().requesting());

    // Editing keeps the result shown, faded, while the next check runs.
    box.type(QStringLiteral("i has a apple tree here"));
    box.elapse();
    // Phase and freshness are separate: the phase stays Result so the old correction remains
    // visible, while resultIsCurrent() turns false because the text has moved on.
    EXPECT_EQ(box.model().phase(), WriteBoxModel::Result);
    EXPECT_FALSE(box.model().resultIsCurrent());
    EXPECT_TRUE(box.model().requesting());

    // A reply after the box closed changes nothing.
    box.controller->close();
    box.reply(2, fixResult(QStringLiteral("I have an apple tree here")));
    // The last accepted correction is still the one for "i has a apple tree", and closing has
    // already ended the requesting state, so the late answer finds nothing to update.
    EXPECT_EQ(box.model().check()->corrected(), QStringLiteral("I have an apple tree"));
    EXPECT_FALSE(box.model().requesting());
}

// One character is below the length that gets checked. Shrinking to it has to undo three things:
// the shown result, the running request and any check still scheduled.
TEST(WriteBoxController, TooShortTextClearsTheResult)
{
    WriteBoxFixture box;
    box.open();
    box.type(QStringLiteral("hello there"));
    box.elapse();
    box.reply(0, fixResult(QStringLiteral("Hello there")));
    ASSERT_EQ(box.model().phase(), WriteBoxModel::Result);

    // A request in flight when the text shrinks to one character is dropped.
    box.type(QStringLiteral("hello there you"));
    box.elapse();
    ASSERT_EQ(box.asked().size(), 2u);
    box.type(QStringLiteral("h"));
    // These hold right after typing, with no time elapsed: clearing happens on the text change
    // itself, not when a timer fires.
    EXPECT_EQ(box.model().phase(), WriteBoxModel::Idle);
    EXPECT_FALSE(box.model().check()->hasResult());
    EXPECT_FALSE(box.model().requesting());
    box.reply(1, fixResult(QStringLiteral("Hello there you")));
    EXPECT_FALSE(box.model().check()->hasResult());
    EXPECT_EQ(box.model().phase(), WriteBoxModel::Idle);
    // Letting all the time pass proves that the single character scheduled nothing and that timers
    // left from the longer texts send no request either. The count stays at 2.
    box.elapse();
    EXPECT_EQ(box.asked().size(), 2u);
}

TEST(WriteBoxController, ReturnOnTooShortTextLeavesNoPendingWriteBack)
{
    WriteBoxFixture box;
    box.open();
    box.type(QStringLiteral("a"));
    // Return on text too short to check has no answer to wait for, so it must not leave a wait
    // behind that a later reply could satisfy.
    box.controller->submit();
    EXPECT_FALSE(box.model().pendingSubmit());

    // A pending write-back ends when the text becomes too short; a later check writes nothing back.
    box.type(QStringLiteral("i has a apple"));
    // Return skips the typing delay: the request is counted below without any elapse() before it.
    box.controller->submit();
    EXPECT_TRUE(box.model().pendingSubmit());
    ASSERT_EQ(box.asked().size(), 1u);
    box.type(QStringLiteral("i"));
    EXPECT_FALSE(box.model().pendingSubmit());
    box.type(QStringLiteral("i have an apple"));
    box.elapse();
    ASSERT_EQ(box.asked().size(), 2u);
    // This answers the check of the new text, which was started by the timer and not by Return.
    // Had the earlier wait survived the shrink to "i", this reply would paste and close the box.
    box.reply(1, fixResult(QStringLiteral("I have an apple.")));
    EXPECT_TRUE(box.pasted().empty());
    EXPECT_TRUE(box.controller->isOpen());
}

// Each case fails request 0 while a write-back is pending, then checks the phase, the message, the
// log and that the wait is over.
TEST(WriteBoxController, FailuresBecomePhases)
{
    struct Case {
        const char* name;
        std::function<void(WriteBoxFixture&)> fail;
        bool online;
        WriteBoxModel::Phase phase;
        QString message;
        bool logged;
    };
    const QString unknown = L::text(QStringLiteral("error.unknown"));
    // Offline takes both a network error and a lost connection. The same error while online is
    // Failed, and so is a 500 while offline, because the server did answer. NeedLogin and Offline
    // carry no message of their own, Failed shows the error's message, and an exception that is
    // not an API error gets the general unknown text. Being signed out is the one case that writes
    // no log line.
    for (const Case& c : std::initializer_list<Case>{
             {"signed out",
              [](WriteBoxFixture& b) { b.fail(0, NeedLoginError()); },
              true,
              WriteBoxModel::NeedLogin,
              {},
              false},
             {"no answer while offline",
              [](WriteBoxFixture& b) { b.fail(0, ApiError::network()); },
              false,
              WriteBoxModel::Offline,
              {},
              true},
             {"no answer while online", [](WriteBoxFixture& b) { b.fail(0, ApiError::network()); }, true,
              WriteBoxModel::Failed, ApiError::network().message(), true},
             {"server error", [](WriteBoxFixture& b) { b.fail(0, ApiError(QStringLiteral("Server broke"), 500)); },
              false, WriteBoxModel::Failed, QStringLiteral("Server broke"), true},
             {"other error", [](WriteBoxFixture& b) { b.fail(0, std::runtime_error("boom")); }, true,
              WriteBoxModel::Failed, unknown, true},
         }) {
        SCOPED_TRACE(c.name);
        // The capture starts before the box exists, and each case has its own, so a line logged by
        // one failure cannot satisfy the next case.
        test::LogCapture log;
        WriteBoxFixture box(c.online);
        box.open();
        box.type(QStringLiteral("i has a apple"));
        box.controller->submit(); // a pending write-back ends with the failure
        ASSERT_EQ(box.asked().size(), 1u);
        c.fail(box);
        EXPECT_EQ(box.model().phase(), c.phase);
        EXPECT_EQ(box.model().failMessage(), c.message);
        EXPECT_FALSE(box.model().pendingSubmit());
        EXPECT_FALSE(box.model().requesting());
        EXPECT_EQ(!log.lines(QStringLiteral("writebox.failed")).isEmpty(), c.logged);
        // Return does nothing in a failure phase; the as-typed button writes the user's own text.
        box.controller->submit();
        // The count is still 1, so Return in a failure phase does not act as a retry.
        EXPECT_EQ(box.asked().size(), 1u);
        EXPECT_TRUE(box.pasted().empty());
    }
}

TEST(WriteBoxController, OfflineChecksAgainWhenTheNetworkReturns)
{
    WriteBoxFixture box(false);
    box.open();
    box.type(QStringLiteral("i has a apple"));
    box.elapse();
    box.fail(0, ApiError::network());
    // The retry below depends on this phase, so the test stops here if the failure was not taken
    // as offline.
    ASSERT_EQ(box.model().phase(), WriteBoxModel::Offline);
    box.setOnline(true);
    // The second request is there as soon as the connection returns, without typing or waiting for
    // a timer.
    ASSERT_EQ(box.asked().size(), 2u);
    box.reply(1, fixResult(QStringLiteral("I have an apple")));
    EXPECT_EQ(box.model().phase(), WriteBoxModel::Result);
}

TEST(WriteBoxController, ReturnWaitsForTheCurrentResult)
{
    WriteBoxFixture box;
    box.open();
    box.type(QStringLiteral("i has a apple."));
    box.elapse();
    ASSERT_EQ(box.asked().size(), 1u);

    // Return while the check of the same text runs: the box waits for it; Escape cancels the wait only.
    box.controller->submit();
    EXPECT_TRUE(box.model().pendingSubmit());
    // The running check already covers this text, so Return joins it instead of sending a second
    // request.
    EXPECT_EQ(box.asked().size(), 1u);
    box.controller->escape();
    EXPECT_FALSE(box.model().pendingSubmit());
    EXPECT_TRUE(box.controller->isOpen());
    // Escape ended the wait but left request 0 running. A second Return can therefore wait for the
    // same request, and its reply is pasted.
    box.controller->submit();
    box.reply(0, fixResult(QStringLiteral("I have an apple.")));
    ASSERT_EQ(box.pasted().size(), 1u);
    EXPECT_EQ(box.pasted()[0].text, QStringLiteral("I have an apple."));
    EXPECT_EQ(box.pasted()[0].target, WriteBoxFixture::editor());
    EXPECT_FALSE(box.controller->isOpen());
    EXPECT_FALSE(box.controller->draft()); // the text was used
}

// A result counts as current only for the text and the mode it was made from. Return must wait for
// a new answer when either has changed, or it would paste a correction of something else.
TEST(WriteBoxController, ReturnNeverWritesBackAnOlderResult)
{
    WriteBoxFixture box;
    box.open();
    box.type(QStringLiteral("i has a apple"));
    box.elapse();
    box.reply(0, fixResult(QStringLiteral("I have an apple")));

    // The shown result is for an older text: Return starts the current check and writes back its answer.
    box.type(QStringLiteral("i has a pear"));
    box.controller->submit();
    ASSERT_EQ(box.asked().size(), 2u);
    EXPECT_EQ(box.asked()[1].text, QStringLiteral("i has a pear"));
    EXPECT_TRUE(box.pasted().empty());
    box.reply(1, fixResult(QStringLiteral("I have a pear")));
    ASSERT_EQ(box.pasted().size(), 1u);
    EXPECT_EQ(box.pasted()[0].text, QStringLiteral("I have a pear"));

    // Another mode than the result's counts as older too.
    WriteBoxFixture other;
    other.open();
    other.type(QStringLiteral("i has a apple"));
    other.elapse();
    other.reply(0, fixResult(QStringLiteral("I have an apple")));
    // Changing the mode sends the same text again at once, with no typing delay. That request
    // stays unanswered here, so the Return below has to wait and pastes nothing.
    other.controller->setMode(WriteMode::formal);
    ASSERT_EQ(other.asked().size(), 2u);
    EXPECT_EQ(other.asked()[1].mode, WriteMode::formal);
    other.controller->submit();
    EXPECT_TRUE(other.pasted().empty());
}

// The box tells how its own write-back ended, with its own message and log line, once the paste is over.
TEST(WriteBoxController, WriteBackTellsItsOwnOutcome)
{
    struct Case {
        const char* name;
        PasteOutcome outcome;
        bool original;
        QString snack;
        QString log;
    };
    const QString mousepad = QStringLiteral("Mousepad");
    for (const Case& c : std::initializer_list<Case>{
             {"pasted", PasteOutcome::pasted, false,
              L::text(QStringLiteral("snack.filled"), {{QStringLiteral("app"), mousepad}}),
              QStringLiteral("INFO writebox.fill english 16 chars → mousepad")},
             {"your own text pasted", PasteOutcome::pasted, true,
              L::text(QStringLiteral("snack.filled"), {{QStringLiteral("app"), mousepad}}),
              QStringLiteral("INFO writebox.fill original 14 chars → mousepad")},
             {"no accessibility", PasteOutcome::noAccess, false,
              L::text(QStringLiteral("snack.copiedEnglish.pasteInto"), {{QStringLiteral("app"), mousepad}}),
              QStringLiteral("INFO writebox.copy no accessibility 16 chars")},
             {"no accessibility, your own text", PasteOutcome::noAccess, true,
              L::text(QStringLiteral("snack.copiedOriginal.pasteInto"), {{QStringLiteral("app"), mousepad}}),
              QStringLiteral("INFO writebox.copy no accessibility 14 chars")},
             {"the application went away", PasteOutcome::notInFront, false,
              L::text(QStringLiteral("snack.fillFallback")), QStringLiteral("INFO writebox.copy english 16 chars")},
         }) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        WriteBoxFixture box;
        // The outcome is scripted before the write-back starts, so it is in place when the paste
        // reports its end.
        box.setPasteOutcome(c.outcome);
        box.open();
        box.type(QStringLiteral("i has a apple."));
        box.elapse();
        box.reply(0, fixResult(QStringLiteral("I have an apple.")));
        if (c.original)
            box.controller->copyOriginal();
        else
            box.controller->submit();
        // The message and log line come after the paste is over, so queued events have to run
        // before they are examined.
        test::drainEvents();
        ASSERT_EQ(box.pasted().size(), 1u);
        EXPECT_EQ(box.snacks(), QStringList{c.snack});
        const QStringList lines = log.lines();
        EXPECT_TRUE(lines.contains(c.log)) << lines.join(u'\n').toStdString();
        // Looking for the expected line is not enough: the two kinds together must come to exactly
        // one, so a write-back cannot report itself as both filled and copied.
        EXPECT_EQ(log.lines(QStringLiteral("writebox.fill")).size() + log.lines(QStringLiteral("writebox.copy")).size(),
                  1);
    }
}

// With no application to paste into, both ways of writing back put the text on the clipboard, show
// the plain copied message and close the box.
TEST(WriteBoxController, WriteBackWithoutTargetCopies)
{
    struct Case {
        const char* name;
        bool original;
        QString copied;
        QString snack;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"corrected", false, QStringLiteral("I have an apple."), L::text(QStringLiteral("snack.copiedEnglish"))},
             {"as typed", true, QStringLiteral("i has a apple."), L::text(QStringLiteral("snack.copiedOriginal"))},
         }) {
        SCOPED_TRACE(c.name);
        WriteBoxFixture box;
        box.open(std::nullopt);
        EXPECT_EQ(box.model().target(), std::nullopt);
        // The spaces and line break around the text are there to be removed: the as-typed case
        // expects "i has a apple." without them.
        box.type(QStringLiteral("  i has a apple.\n"));
        box.elapse();
        box.reply(0, fixResult(QStringLiteral("I have an apple.")));
        if (c.original)
            box.controller->copyOriginal();
        else
            box.controller->submit();
        EXPECT_TRUE(box.pasted().empty());
        EXPECT_EQ(box.copied(), QStringList{c.copied});
        EXPECT_EQ(box.snacks(), QStringList{c.snack});
        EXPECT_FALSE(box.controller->isOpen());
    }
}

// The two openings fall on either side of the limit of 300 seconds: 299 still brings the text
// back, 301 does not.
TEST(WriteBoxController, DraftLivesFiveMinutes)
{
    WriteBoxFixture box;
    box.open();
    box.type(QStringLiteral("a draft to keep"));
    // The hot key again closes the box and keeps the text.
    box.open();
    EXPECT_FALSE(box.controller->isOpen());
    ASSERT_TRUE(box.controller->draft());
    EXPECT_EQ(box.controller->draft()->text, QStringLiteral("a draft to keep"));

    box.clock.advance(299s);
    box.open();
    EXPECT_EQ(box.model().text(), QStringLiteral("a draft to keep"));
    EXPECT_EQ(box.model().phase(), WriteBoxModel::Idle);
    // Reopening hands the text over to the input and empties the stored draft. Closing again is
    // what stores it anew.
    EXPECT_FALSE(box.controller->draft()); // shown once
    // The input held that text already: no check until it changes.
    box.elapse();
    // This is why a restored draft costs no request: it is put into the input without counting as
    // a change.
    EXPECT_TRUE(box.asked().empty());

    box.controller->close();
    // The close above stored the text as a draft again, and 301 seconds later it is too old, so
    // the next opening starts empty.
    box.clock.advance(301s);
    box.open();
    EXPECT_EQ(box.model().text(), QString());
    EXPECT_FALSE(box.controller->draft());

    // An empty box leaves no draft; clearDraft forgets one.
    box.controller->close();
    EXPECT_FALSE(box.controller->draft());
    // The draft is set directly instead of by closing a box, and cleared before another opening
    // could take it.
    box.controller->setDraft(WriteBoxController::Draft{QStringLiteral("x y"), QDateTime::currentDateTimeUtc()});
    box.controller->clearDraft();
    EXPECT_FALSE(box.controller->draft());
}

// Text handed in from outside is checked without further typing, unlike a restored draft.
TEST(WriteBoxController, OpenWithTextChecksIt)
{
    WriteBoxFixture box;
    box.open();
    box.type(QStringLiteral("something else"));
    // The box is already open with other text. This call replaces that text and keeps the box
    // open, whereas the hot key would have closed it.
    box.controller->openWithText(QStringLiteral("i has a apple."), WriteBoxFixture::editor(), QPointF(300, 300));
    box.settle();
    EXPECT_TRUE(box.controller->isOpen());
    EXPECT_EQ(box.model().committedText(), QStringLiteral("i has a apple."));
    box.elapse();
    // Exactly one request shows that the scheduled check of "something else" was replaced and did
    // not run as well.
    ASSERT_EQ(box.asked().size(), 1u);
    EXPECT_EQ(box.asked()[0].text, QStringLiteral("i has a apple."));
}

// Until the user picks a mode, each text change picks one: a text with Chinese characters gives
// natural, even when mixed with English, and plain English gives fix.
TEST(WriteBoxController, ModeFollowsTheScriptUntilChosen)
{
    WriteBoxFixture box;
    box.open();
    box.type(utf8("我想去 school"));
    EXPECT_EQ(box.model().choices()->mode(), WriteMode::natural);
    box.type(QStringLiteral("i want to go"));
    EXPECT_EQ(box.model().choices()->mode(), WriteMode::fix);
    // Choosing, even the current mode, stops the automatic choice until the next opening.
    box.controller->setMode(WriteMode::fix);
    box.type(utf8("我想去"));
    EXPECT_EQ(box.model().choices()->mode(), WriteMode::fix);
    box.controller->close();
    box.open();
    box.type(utf8("我想去学校"));
    // Closing and opening again dropped the user's choice, so the script decides once more.
    EXPECT_EQ(box.model().choices()->mode(), WriteMode::natural);
}

TEST(WriteBoxController, SceneFromTheTargetAndTheMenu)
{
    WriteBoxFixture box;
    box.open(platform::RunningApplication{QStringLiteral("Thunderbird"), QStringLiteral("thunderbird"), 7, 0x500001});
    EXPECT_EQ(box.model().target(), QStringLiteral("Thunderbird"));
    // The expected scene is taken from sceneForApp, so this checks that the box uses that mapping
    // for its target, whatever scene the mapping gives.
    EXPECT_EQ(box.model().choices()->scene(), sceneForApp(QStringLiteral("Thunderbird")));
    box.type(QStringLiteral("dear sir"));
    // Picking a scene also overrides the one taken from the target, and the request carries the
    // new scene.
    box.controller->setScene(WriteScene::chat);
    ASSERT_EQ(box.asked().size(), 1u); // at once, no delay
    EXPECT_EQ(box.asked()[0].scene, WriteScene::chat);
}

TEST(WriteBoxController, OutsideClickCloses)
{
    WriteBoxFixture box;
    box.open();
    // The presses below go through this pointer, so the test must stop here if the open box is not
    // listening for clicks.
    ASSERT_NE(box.clicks(), nullptr);
    box.type(QStringLiteral("some text"));
    const QRect frame = box.controller->window()->geometry();
    box.clicks()->press(frame.center());
    EXPECT_TRUE(box.controller->isOpen());
    // QRect's bottomRight() is still inside the frame; adding 50 pixels both ways puts the press
    // clearly outside.
    box.clicks()->press(frame.bottomRight() + QPoint(50, 50));
    EXPECT_FALSE(box.controller->isOpen());
    // Closing by an outside click keeps the typed text as a draft, as the hot key does.
    EXPECT_TRUE(box.controller->draft());
}

// Two conditions are needed for a keep to ask for notes: the learning mode and an open box. Each
// of the last two cases removes one of them.
TEST(WriteBoxController, KeepOnlyInTheLearningModeWhileOpen)
{
    struct Case {
        const char* name;
        const char* usage;
        bool open;
        int asked;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"learning, open", "learning", true, 1},
             {"work mode", "work", true, 0},
             {"closed", "learning", false, 0},
         }) {
        SCOPED_TRACE(c.name);
        // The usage mode is shared by the whole process, so it is set before the box is built and
        // put back to learning at the end for the tests that follow.
        UsageModeState::shared().set(QString::fromLatin1(c.usage));
        WriteBoxFixture box;
        box.open();
        box.type(QStringLiteral("i has a apple"));
        box.elapse();
        box.reply(0, fixResult(QStringLiteral("I have an apple")));
        EXPECT_EQ(box.model().saving()->keepsLibrary(), QString::fromLatin1(c.usage) == QStringLiteral("learning"));
        // The box closes after the result arrived, so a result exists in all cases and the closed
        // state alone explains why nothing is asked.
        if (!c.open)
            box.controller->close();
        box.controller->keep({0});
        EXPECT_EQ(box.notesAsked(), c.asked);
    }
    UsageModeState::shared().set(QStringLiteral("learning"));
}

// A keep without a session says so and opens the sign-in window; a signed-in keep opens nothing.
TEST(WriteBoxController, AKeepWithoutASessionAsksToSignIn)
{
    // Both rounds end without a saved note but for different reasons, which must give different
    // messages: no session asks for sign-in, while a server error reports that keeping failed.
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        // In the work mode a keep asks for nothing, so neither message could be tested there.
        UsageModeState::shared().set(QStringLiteral("learning"));
        test::SignedInApi server;
        if (!signedIn)
            server.sessions->clear();
        // The signed-in round gets a 400 from the server, which shows that an ordinary error is
        // not mistaken for a missing session.
        server.transport->enqueue(ApiClient::apiPrefix + QStringLiteral("/ai/grammar-distill"),
                                  test::FakeTransport::error(400, QStringLiteral("BAD")));
        // Declared before the box on purpose: locals are destroyed in reverse order, so the client
        // outlives the box that was given its address.
        GrammarNotesClient notes(server.api);
        WriteBoxFixture box;
        box.useNotes(&notes);
        box.open();
        box.type(QStringLiteral("i has a apple"));
        box.elapse();
        box.reply(0, fixResult(QStringLiteral("I have an apple")));
        box.controller->keep({0});
        // The keep finishes through the event loop. An empty keeping() marks its end, for failures
        // too, and the messages are compared after that.
        test::runUntil([&] { return box.model().check()->saves()->keeping().isEmpty(); });
        box.settle();
        EXPECT_EQ(box.snacks(), QStringList{L::text(signedIn ? QStringLiteral("check.keep.failed")
                                                             : QStringLiteral("app.needLogin"))});
        // The signed-out round must open the sign-in window exactly once, and the server error
        // must not open it.
        EXPECT_EQ(box.logins(), signedIn ? 0 : 1);
    }
}

} // namespace
} // namespace vantrop
