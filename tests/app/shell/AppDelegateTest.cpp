/*
 * Drives a whole AppDelegate through its session, sync, capture and stores, with a fake transport
 * in place of the server, and reads the outcome from recorded requests, stored settings, the save
 * queue and the log. Answers are queued per path before the action that uses them, and settle()
 * lets the started work finish before anything is counted. Loops over cases call renew() before
 * each start, so that a case does not build on the delegate of the one before. Window callbacks
 * are replaced by lambdas that record what would have been shown.
 */
#include "AppDelegateFixture.h"

#include "app/ask/AskEntry.h"
#include "app/ask/AskFeed.h"
#include "app/shell/AppStores.h"
#include "app/shell/NetworkServices.h"

#include "core/account/AccountRequests.h"
#include "core/api/Session.h"
#include "core/foundation/FirstLanguage.h"
#include "core/foundation/JsonFile.h"
#include "core/foundation/L.h"
#include "core/library/RecentSaves.h"
#include "core/library/RetryQueue.h"
#include "support/AsyncTestHelpers.h"
#include "support/FakeNotificationBus.h"
#include "support/FakeSecretStore.h"
#include "support/FakeTransport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace vantrop;

using test::AppDelegateTest;
using test::sessionOf;
using test::userA;
using test::userB;

namespace {

TEST_F(AppDelegateTest, NothingOfThePreviousAccountReachesTheNewOneBeforeTheOwnerCheck)
{
    // The data belongs to user B; user A is signed in. A round asked for before the owner check ends must send
    // neither B's queued saves nor B's pending preferences.
    JSONObject settings;
    // The stored owner is B while the session below is A's; this mismatch is what makes
    // dataBelongsToSession() false.
    settings.setValue(JSONValue(userB.toString(QUuid::WithoutBraces)), u"dataOwner"_qs);
    settings.setValue(JSONValue(u"b@example.com"_qs), u"lastEmail"_qs);
    // One key has to be pending, or the push below would have nothing to hold back and the empty
    // request list would prove nothing.
    settings.setValue(JSONValue(JSONArray{JSONValue(u"usageMode"_qs)}), u"pendingPreferences"_qs);
    settings.setValue(JSONValue(true), u"firstRunDone"_qs);
    // The start-up's own check and round are held back by a blocked transport until the test has asked.
    start(sessionOf(userA, u"a@example.com"_qs), settings);
    // Queued after the start but before settle(), so the entry is there while the owner check is
    // still open.
    delegate->stores().queue().enqueue(u"/entries"_qs, JSONValue(JSONObject{{u"text"_qs, JSONValue(u"b's word"_qs)}}));

    EXPECT_FALSE(delegate->session().dataBelongsToSession());
    // The round is awaited to its end, so the empty request list below covers all of it and not
    // just its first step.
    test::waitFor(delegate->sync().syncRound(SyncTrigger::manual));
    EXPECT_TRUE(test::waitFor(delegate->sync().pushPreferences()) == false);
    EXPECT_TRUE(transport->requests().isEmpty());

    // The start-up's check then wipes B's data; the round that follows sends nothing of it.
    transport->enqueue(u"/api/v1/me/preferences"_qs, test::FakeTransport::ok(JSONValue(JSONObject{})));
    settle();
    // Both the queue and the pending keys must be gone, not merely unsent: once A is the owner,
    // later rounds would send whatever was left.
    EXPECT_EQ(delegate->stores().queue().count(), 0);
    EXPECT_TRUE(delegate->stores().settings().settings().pendingPreferences.isEmpty());
    EXPECT_EQ(delegate->stores().settings().settings().dataOwner, userA.toString(QUuid::WithoutBraces).toLower());
    EXPECT_TRUE(logLines().contains(u"INFO data.otherAccount"_qs));
    EXPECT_TRUE(transport->requests(u"/api/v1/entries"_qs).isEmpty());
    // Pulls use the same path with another method, so requests to it are allowed here and only a
    // PUT fails the test.
    for (const auto& request : transport->requests(u"/api/v1/me/preferences"_qs))
        EXPECT_NE(request.method, HTTPMethod::put) << "a push of the other account's preferences";
}

// The network coming back after it was down starts one round, which flushes and syncs the preferences; the monitor's
// first report, a report of the same state, and any report while signed out start none.
TEST_F(AppDelegateTest, TheNetworkComingBackStartsOneRound)
{
    // `rounds` serves three times: as the number of answers queued, as the expected number of
    // preference requests, and, when above zero, as the sign that the queue must end up empty.
    struct Case {
        const char* name;
        bool signedIn;
        QList<bool> reports;
        int rounds;
    };
    // Each case starts from a network that is up. So false, true, false, true has two changes from
    // down to up and gives two rounds, while true, true has no change and gives none.
    for (const Case& c : std::initializer_list<Case>{
             {"down, then up", true, {false, true}, 1},
             {"down, up, down, up", true, {false, true, false, true}, 2},
             {"up only", true, {true, true}, 0},
             {"down only", true, {false, false}, 0},
             {"signed out", false, {false, true}, 0},
         }) {
        SCOPED_TRACE(c.name);
        renew();
        transport = std::make_shared<test::FakeTransport>();
        // The signed-out case runs after signed-in ones; without the reset it could start with a
        // secret they left behind.
        secrets->item.reset();
        if (c.signedIn)
            startSignedInAsOwner();
        else
            start(std::nullopt);
        // Whatever the system's own monitor reported so far, the network is up now.
        delegate->sync().networkChanged(true);
        // The requests of the start, and of a round the report above may have caused, must be over
        // before the two counts are taken, or they would be added to the rounds under test.
        settle();
        const qsizetype pulls = transport->requests(u"/api/v1/me/preferences"_qs).size();
        const qsizetype before = transport->requests().size();
        for (int i = 0; i < c.rounds; ++i)
            transport->enqueue(u"/api/v1/me/preferences"_qs, test::FakeTransport::ok(JSONValue(JSONObject{})));
        // Queued only after the start has settled, so that a flush can come from nothing but the
        // reports below.
        delegate->stores().queue().enqueue(u"/entries"_qs, JSONValue(JSONObject{}));
        // One answer is enough for two rounds as well: the first empties the queue and the second
        // finds nothing to send.
        if (c.rounds > 0)
            transport->enqueue(u"/api/v1/entries"_qs, test::FakeTransport::ok());
        // Settling after each report ends one round before the next report arrives, so two rounds
        // cannot overlap and blur the count.
        for (const bool up : c.reports) {
            delegate->sync().networkChanged(up);
            settle();
        }
        EXPECT_EQ(transport->requests(u"/api/v1/me/preferences"_qs).size() - pulls, c.rounds);
        EXPECT_EQ(delegate->stores().queue().count(), c.rounds > 0 ? 0 : 1) << "the queue is flushed";
        if (c.rounds == 0) {
            // Compares the total over all paths, so a request of any kind fails a case that
            // expects no round.
            EXPECT_EQ(transport->requests().size(), before);
        }
    }
}

// The first-run language choice reaches the server at once while signed in (a round pushes both language keys);
// signed out it waits in the settings for the next sign-in.
TEST_F(AppDelegateTest, TheFirstRunLanguageChoiceIsPushedAtOnceWhileSignedIn)
{
    // The signed-in pass comes first, which is why the stored secret is cleared before each start.
    for (const bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        renew();
        transport = std::make_shared<test::FakeTransport>();
        secrets->item.reset();
        if (signedIn)
            startSignedInAsOwner();
        else
            start(std::nullopt);
        // More answers than the single push expected, because pulls take theirs from the same
        // path.
        for (int i = 0; i < 3; ++i)
            transport->enqueue(u"/api/v1/me/preferences"_qs, test::FakeTransport::ok(JSONValue(JSONObject{})));
        FirstLanguage choice(u"en"_qs);
        choice.explanation = u"ja"_qs;
        delegate->windowsFlow().chooseLanguages(choice);
        settle();
        // Pushes and pulls share the path; leaving out the GETs leaves the pushes.
        QList<test::FakeTransport::Recorded> pushes;
        for (const auto& request : transport->requests(u"/api/v1/me/preferences"_qs))
            if (request.method != HTTPMethod::get)
                pushes.append(request);
        // An assertion that ends the test, since first() below must not be called on an empty
        // list.
        ASSERT_EQ(pushes.size(), signedIn ? 1 : 0);
        if (signedIn) {
            EXPECT_TRUE(pushes.first().json().text().contains(u"nativeLanguage"_qs))
                << pushes.first().json().text().toStdString();
            // The flag drops once the push is through and stays set while signed out; it is what
            // carries the choice over to the next sign-in.
            EXPECT_FALSE(delegate->stores().settings().settings().languagesToPush);
        } else {
            EXPECT_TRUE(delegate->stores().settings().settings().languagesToPush);
        }
    }
}

// After a registration, or a first sign-in, the usage mode is asked for when the server holds none; a later sign-in,
// or an account that has a mode, asks nothing.
TEST_F(AppDelegateTest, TheUsageModeIsAskedAfterARegistrationWhenTheServerHasNone)
{
    struct Case {
        const char* name;
        const char* event;
        bool firstRunDone;
        bool serverHasMode;
        bool asked;
    };
    // The mode is asked for when the server has none and either the event is a registration or the
    // first run is not done. The last case fails the second condition: a password sign-in with
    // firstRunDone true.
    for (const Case& c : std::initializer_list<Case>{
             {"registration", "auth.register", true, false, true},
             {"registration, the server has a mode", "auth.register", true, true, false},
             {"first sign-in", "auth.password", false, false, true},
             {"a later sign-in", "auth.password", true, false, false},
         }) {
        SCOPED_TRACE(c.name);
        renew();
        transport = std::make_shared<test::FakeTransport>();
        secrets->item.reset();
        JSONObject settings;
        settings.setValue(JSONValue(c.firstRunDone), u"firstRunDone"_qs);
        start(std::nullopt, settings);
        int asked = 0;
        // Counts instead of showing a window, so asking twice fails as well as not asking.
        delegate->windows().showUsageMode = [&asked] { ++asked; };
        const QString id = userA.toString(QUuid::WithoutBraces).toLower();
        transport->enqueue(
            u"/api/v1/auth/login"_qs,
            test::FakeTransport::ok(JSONValue::object(
                {{u"accessToken"_qs, u"a1"_qs},
                 {u"refreshToken"_qs, u"r1"_qs},
                 {u"user"_qs, JSONValue::object({{u"id"_qs, id}, {u"email"_qs, u"a@example.com"_qs}})}})));
        JSONObject pulled;
        // The preferences travel as JSON text inside a string, not as a nested object; hence the
        // escaped quotes.
        if (c.serverHasMode)
            pulled.setValue(JSONValue(u"{\"usageMode\":\"work\"}"_qs), u"preferences"_qs);
        transport->enqueue(u"/api/v1/me/preferences"_qs, test::FakeTransport::ok(JSONValue(pulled)));
        // The session has to exist before didSignIn() reports it, so the login is awaited first.
        // All cases use the same login call; only the event word passed next tells a registration
        // from a sign-in.
        test::waitFor(delegate->stores().account().login(u"a@example.com"_qs, u"pw"_qs));
        delegate->session().didSignIn(QString::fromLatin1(c.event), ServerChoice::prod, u"a@example.com"_qs);
        settle();
        EXPECT_EQ(asked, c.asked ? 1 : 0);
    }
}

// The answers are success, 400, success for three entries. The refused one is dropped and does not
// hold up the one behind it, which gives sent=2, dropped=1 and left=0.
TEST_F(AppDelegateTest, FlushReportsSentAndDroppedByReason)
{
    struct Case {
        const char* name;
        FlushReason reason;
        const char* sentKey;
    };
    // Flushes that come from the timer or the network use the "reconnected" wording; those after a
    // login or by hand use the plain one.
    for (const Case& c : std::initializer_list<Case>{
             {"timer", FlushReason::timer, "tray.synced.reconnected"},
             {"network", FlushReason::network, "tray.synced.reconnected"},
             {"login", FlushReason::login, "tray.synced"},
             {"manual", FlushReason::manual, "tray.synced"},
         }) {
        SCOPED_TRACE(c.name);
        renew();
        startSignedInAsOwner();
        for (int i = 0; i < 3; ++i)
            delegate->stores().queue().enqueue(u"/entries"_qs, JSONValue(JSONObject{{u"n"_qs, JSONValue(i)}}));
        transport->enqueue(u"/api/v1/entries"_qs, test::FakeTransport::ok());
        transport->enqueue(u"/api/v1/entries"_qs, test::FakeTransport::error(400, u"BAD_INPUT"_qs));
        transport->enqueue(u"/api/v1/entries"_qs, test::FakeTransport::ok());
        test::waitFor(delegate->sync().flushQueue(c.reason));
        EXPECT_EQ(delegate->stores().queue().count(), 0);
        // The order counts: the notice of the two sent comes before that of the one dropped.
        EXPECT_EQ(noticeBodies(), (QStringList{L::text(QString::fromUtf8(c.sentKey), {{u"count"_qs, u"2"_qs}}),
                                               L::text(u"tray.syncDropped"_qs, {{u"count"_qs, u"1"_qs}})}));
        EXPECT_TRUE(logLines().contains(u"INFO queue.flush "_qs + SyncCoordinator::flushWord(c.reason) +
                                        u" sent=2 dropped=1 left=0"_qs));
    }
}

// Saves still waiting at a sign-out stay in the queue, and the log gives their number: two entries
// here, so kept=2.
TEST_F(AppDelegateTest, SignOutKeepsTheQueueAndLogsWhatWasKept)
{
    startSignedInAsOwner();
    transport->enqueue(u"/api/v1/auth/logout"_qs, test::FakeTransport::ok());
    delegate->stores().queue().enqueue(u"/entries"_qs, JSONValue(JSONObject{}));
    delegate->stores().queue().enqueue(u"/entries"_qs, JSONValue(JSONObject{}));

    delegate->session().signOut();
    // Checked before settle(): the session ends at once on this side, without waiting for the
    // logout request to be answered.
    EXPECT_FALSE(delegate->stores().api().isSignedIn());
    settle();
    EXPECT_EQ(delegate->stores().queue().count(), 2);
    EXPECT_TRUE(logLines().contains(u"INFO auth.logout kept=2"_qs));
    EXPECT_EQ(delegate->stores().settings().settings().lastEmail, std::nullopt) << "no e-mail was stored by this run";
}

// With nothing waiting, the request signs out with no box. With three saves and no network, the
// box is shown and the session stays until the user decides.
TEST_F(AppDelegateTest, RequestedSignOutAsksOnlyWhenSavesWait)
{
    struct Case {
        const char* name;
        int queued;
        bool networkUp;
        bool boxShown;
        // Compared only when a box is expected, so the value in the first case is not checked.
        SignOut::Step step;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"nothing waits", 0, true, false, SignOut::Step::signOut()},
             {"offline with three", 3, false, true,
              SignOut::Step::unsynced(3, SignOut::Note::offline, SignOut::Primary::stay)},
         }) {
        SCOPED_TRACE(c.name);
        renew();
        startSignedInAsOwner();
        std::optional<SignOut::Step> shown;
        delegate->windows().showSignOut = [&](std::optional<SignOut::Step> step) { shown = step; };
        // Reports that no box is open, so a second request cannot be turned away on that ground.
        delegate->windows().signOutShowing = [] { return false; };
        delegate->sync().networkChanged(c.networkUp);
        for (int i = 0; i < c.queued; ++i)
            delegate->stores().queue().enqueue(u"/entries"_qs, JSONValue(JSONObject{}));
        transport->enqueue(u"/api/v1/auth/logout"_qs, test::FakeTransport::ok());
        delegate->session().requestSignOut();
        delegate->session().requestSignOut(); // ignored while the first check runs
        settle();
        EXPECT_EQ(shown.has_value(), c.boxShown);
        if (c.boxShown) {
            EXPECT_EQ(*shown, c.step);
            EXPECT_TRUE(delegate->stores().api().isSignedIn());
        } else {
            EXPECT_FALSE(delegate->stores().api().isSignedIn());
        }
    }
}

// The feed of one account or server never shows with another: a sign-out and a switch to another server empty it at
// once, its pending undo included; choosing the server in use keeps it.
TEST_F(AppDelegateTest, TheFeedEmptiesWithoutUndoAtSignOutAndAtAnotherServer)
{
    enum class Step { signOut, otherServer, sameServer };
    struct Case {
        const char* name;
        Step step;
        bool emptied;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"sign-out", Step::signOut, true},
             {"another server", Step::otherServer, true},
             {"the server in use", Step::sameServer, false},
         }) {
        SCOPED_TRACE(c.name);
        renew();
        startSignedInAsOwner();
        // The reference is used again after the sign-out or server switch, so the feed object
        // itself must outlive both and be emptied in place.
        AskFeed& feed = delegate->services().askFeed();
        const std::shared_ptr<AskEntry> cleared = AskEntry::create({.text = u"cleared"_qs});
        const std::shared_ptr<AskEntry> kept = AskEntry::create({.text = u"kept"_qs});
        feed.add(cleared);
        SidebarState owner;
        feed.clear(&owner); // an undo pending ...
        feed.add(kept);     // ... ended by the add; a fresh clear offers it again
        feed.clear(&owner);
        ASSERT_TRUE(feed.hasUndo());
        feed.undoClear();
        // One entry and not two: adding `kept` ended the undo of the first clear, so `cleared` is
        // gone for good.
        ASSERT_EQ(feed.count(), 1);
        // Each step thus begins with an empty feed and an undo pending, the state in which old
        // entries could still come back.
        feed.clear(&owner);
        ASSERT_TRUE(feed.hasUndo());

        transport->enqueue(u"/api/v1/auth/logout"_qs, test::FakeTransport::ok());
        switch (c.step) {
        case Step::signOut:
            delegate->session().signOut();
            break;
        case Step::otherServer:
            // Picks whichever of the two servers is not in use, so the case is a real switch
            // whatever the start chose.
            test::waitFor(delegate->session().useServer(
                delegate->stores().settings().settings().server == ServerChoice::prod ? ServerChoice::local
                                                                                      : ServerChoice::prod));
            break;
        case Step::sameServer:
            test::waitFor(delegate->session().useServer(delegate->stores().settings().settings().server));
            break;
        }
        settle();
        EXPECT_EQ(feed.hasUndo(), !c.emptied);
        // Called even where no undo should be left: after a sign-out or a switch it must bring
        // back nothing (count 0), while with the same server it restores `kept` (count 1).
        feed.undoClear();
        EXPECT_EQ(feed.count(), c.emptied ? 0 : 1);
        EXPECT_EQ(feed.log().entries.isEmpty(), c.emptied);
    }
}

// The hints show the stored hot keys (the views turn them into labels); a quick-translate key of blanks is off.
TEST_F(AppDelegateTest, MainHintsAreTheStoredHotKeys)
{
    struct Case {
        const char* name;
        const char* clipboard;
        const char* quick;
        MainHints hints;
    };
    // A null pointer leaves the key out of the settings, so the default applies, while an empty
    // string is stored and turns the hint off. Blanks around a key are cut: " ⌥Space " gives
    // "⌥Space", and " \t " leaves nothing and counts as off.
    for (const Case& c : std::initializer_list<Case>{
             {"the defaults", nullptr, nullptr, {u"⇧⌘1"_qs, u"⇧⌘0"_qs}},
             {"the quick key off", "⌃⌥C", "", {u"⌃⌥C"_qs, std::nullopt}},
             {"a quick key of blanks", "⇧⌘1", " \t ", {u"⇧⌘1"_qs, std::nullopt}},
             {"a quick key between blanks", "⇧⌘1", " ⌥Space ", {u"⇧⌘1"_qs, u"⌥Space"_qs}},
         }) {
        SCOPED_TRACE(c.name);
        renew();
        JSONObject settings;
        settings.setValue(JSONValue(true), u"firstRunDone"_qs);
        if (c.clipboard)
            settings.setValue(JSONValue(QString::fromUtf8(c.clipboard)), u"clipboardHotkey"_qs);
        // Tests the pointer, not the text, so "" is still written to the settings.
        if (c.quick)
            settings.setValue(JSONValue(QString::fromUtf8(c.quick)), u"quickTranslateHotkey"_qs);
        start(std::nullopt, settings);
        EXPECT_EQ(delegate->capture().mainHints(), c.hints);
    }
}

// The chosen tab is stored as its raw name; choosing the stored one again writes nothing.
TEST_F(AppDelegateTest, TheSidebarTabIsRememberedOnlyWhenItChanges)
{
    start(std::nullopt);
    const QString file = dir->filePath(u"settings.json"_qs);
    delegate->capture().rememberTab(MainTab::explain);
    EXPECT_EQ(delegate->stores().settings().settings().mainTab, u"explain"_qs);
    EXPECT_TRUE(QFile(file).exists());
    // The file serves as a write detector: once it is deleted, only a new write can bring it back.
    QFile::remove(file);
    delegate->capture().rememberTab(MainTab::explain);
    EXPECT_FALSE(QFile(file).exists()) << "an unchanged tab wrote the settings";
    // A different tab must write again, which shows that the missing file above was due to the
    // unchanged value and not to saving having stopped.
    delegate->capture().rememberTab(MainTab::ask);
    EXPECT_EQ(delegate->stores().settings().settings().mainTab, u"ask"_qs);
    EXPECT_TRUE(QFile(file).exists());
}

TEST_F(AppDelegateTest, AnUncreatableDataFolderEndsTheStart)
{
    // A file where the data folder should be.
    const QString blocked = dir->filePath(u"blocked"_qs);
    QFile file(blocked);
    // Opening for writing creates the file. No folder can be made below a regular file, so
    // creating the data root fails whatever rights the test runs with.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    AppDelegate::Options options;
    options.dataRoot = blocked + u"/Vantrop"_qs;
    options.desktop = false;
    AppDelegate failing(std::move(options));
    // start() reports the failure through its return value, 1, instead of going on without a data
    // folder.
    EXPECT_EQ(failing.start(), 1);
    EXPECT_FALSE(QFile::exists(blocked + u"/Vantrop/settings.json"_qs));
}

} // namespace
