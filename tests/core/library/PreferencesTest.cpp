/*
 * Exercises the exchange of preferences between local settings and the server. The first tests
 * call the merge and the choice of keys directly on settings values. The fixture tests then run
 * whole pushes and pulls against a fake transport: a push reads the server's preferences with a
 * GET, merges the pending keys and sends a PUT, while a pull merges the reply into the store.
 * Holding the reply to the GET opens a gap in which a test changes a value or the session, and so
 * checks what the work may still do afterwards.
 */
#include "core/library/Preferences.h"

#include "core/foundation/Errors.h"
#include "core/foundation/JSONParser.h"

#include "support/AsyncTestHelpers.h"
#include "support/SignedInApi.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using test::FakeTransport;

// The GET and the PUT share this path, so answers queued for it are used in order: the first for
// the GET, the second for the PUT.
const QString path = QStringLiteral("/api/v1/me/preferences");

SessionUser user(const QUuid& id, const QString& email)
{
    SessionUser result;
    result.id = id;
    result.email = email;
    return result;
}

// The inner value can be an object, JSON text holding an object, or null; the tests use each of
// these forms.
JSONValue reply(JSONValue preferences)
{
    return JSONValue::object({{QStringLiteral("preferences"), std::move(preferences)}});
}

// The start values differ from those the replies mostly carry, such as "learning" here against
// "work" there, so that a merge shows as a change.
AppSettings baseSettings()
{
    AppSettings settings;
    settings.explainDetailLevel = QStringLiteral("medium");
    settings.usageMode = QStringLiteral("learning");
    settings.nativeLanguage = QStringLiteral("ja");
    settings.uiLanguage = QStringLiteral("auto");
    settings.visibleDimensions = {QStringLiteral("meaning")};
    return settings;
}

TEST(Preferences, ApplyMergesValidServerValues)
{
    struct Case {
        const char* name;
        // Keys changed locally and not yet pushed. The server's value for such a key must not
        // replace the local one.
        QStringList pending;
        QString uiLanguage;
        JSONValue preferences;
        bool changed;
        // True when the reply holds a valid usage mode, even if a pending local value keeps it
        // from being applied. This is why it is separate from changed.
        bool usageModeSeen;
        // Left empty where the result and the flag say enough.
        std::function<void(const AppSettings&)> check;
    };
    const auto object = [](std::initializer_list<JSONObject::Entry> members) { return JSONValue::object(members); };
    // Each row merges one reply into fresh base settings. Values outside the known set are ignored
    // rather than reported as errors, and the match is exact: "Work" is not "work". Native
    // languages are normalised first, so "zh-Hans" is stored as "zh-CN". Text that does not parse
    // and a reply that is an array both leave the settings as they were.
    for (const Case& c : std::initializer_list<Case>{
             {"detail level taken",
              {},
              QStringLiteral("auto"),
              object({{QStringLiteral("explainDetailLevel"), "brief"}}),
              true,
              false,
              [](const AppSettings& s) { EXPECT_EQ(s.explainDetailLevel, QStringLiteral("brief")); }},
             {"unknown detail level ignored",
              {},
              QStringLiteral("auto"),
              object({{QStringLiteral("explainDetailLevel"), "verbose"}}),
              false,
              false,
              {}},
             {"as JSON text",
              {},
              QStringLiteral("auto"),
              JSONValue(QStringLiteral(R"({"explainDetailLevel":"brief"})")),
              true,
              false,
              [](const AppSettings& s) { EXPECT_EQ(s.explainDetailLevel, QStringLiteral("brief")); }},
             {"text that does not parse",
              {},
              QStringLiteral("auto"),
              JSONValue(QStringLiteral("{brief")),
              false,
              false,
              {}},
             {"pending usage mode seen, kept",
              {QStringLiteral("usageMode")},
              QStringLiteral("auto"),
              object({{QStringLiteral("usageMode"), "work"}}),
              false,
              true,
              [](const AppSettings& s) { EXPECT_EQ(s.usageMode, QStringLiteral("learning")); }},
             {"usage mode in other case ignored",
              {},
              QStringLiteral("auto"),
              object({{QStringLiteral("usageMode"), "Work"}}),
              false,
              false,
              {}},
             {"usage mode taken",
              {},
              QStringLiteral("auto"),
              object({{QStringLiteral("usageMode"), "work"}}),
              true,
              true,
              [](const AppSettings& s) { EXPECT_EQ(s.usageMode, QStringLiteral("work")); }},
             {"native language normalised",
              {},
              QStringLiteral("auto"),
              object({{QStringLiteral("nativeLanguage"), "zh-Hans"}}),
              true,
              false,
              [](const AppSettings& s) { EXPECT_EQ(s.nativeLanguage, QStringLiteral("zh-CN")); }},
             {"unsupported native language ignored",
              {},
              QStringLiteral("auto"),
              object({{QStringLiteral("nativeLanguage"), "xx"}}),
              false,
              false,
              {}},
             {"pseudo interface language never overwritten",
              {},
              QStringLiteral("qps"),
              object({{QStringLiteral("uiLanguage"), "ko"}}),
              false,
              false,
              [](const AppSettings& s) { EXPECT_EQ(s.uiLanguage, QStringLiteral("qps")); }},
             {"interface language taken",
              {},
              QStringLiteral("auto"),
              object({{QStringLiteral("uiLanguage"), "ko"}}),
              true,
              false,
              [](const AppSettings& s) { EXPECT_EQ(s.uiLanguage, QStringLiteral("ko")); }},
             {"dimensions read",
              {},
              QStringLiteral("auto"),
              object({{QStringLiteral("visibleDimensions"),
                       JSONArray{JSONValue("domain"), JSONValue("meaning"), JSONValue("domain_usage"), JSONValue(3),
                                 JSONValue("x")}}}),
              true,
              false,
              [](const AppSettings& s) {
                  // Five entries come down to two: the number and "x" are dropped, and
                  // "domain_usage" appears once although both "domain" and "domain_usage" were
                  // sent. An empty array, in the next row, is a valid choice and clears the list.
                  EXPECT_EQ(s.visibleDimensions,
                            (QStringList{QStringLiteral("domain_usage"), QStringLiteral("meaning")}));
              }},
             {"empty dimensions taken",
              {},
              QStringLiteral("auto"),
              object({{QStringLiteral("visibleDimensions"), JSONArray{}}}),
              true,
              false,
              [](const AppSettings& s) { EXPECT_TRUE(s.visibleDimensions.isEmpty()); }},
             {"pending dimensions kept",
              {QStringLiteral("visibleDimensions")},
              QStringLiteral("auto"),
              object({{QStringLiteral("visibleDimensions"), JSONArray{}}}),
              false,
              false,
              {}},
             {"not an object", {}, QStringLiteral("auto"), JSONValue(JSONArray{}), false, false, {}},
         }) {
        SCOPED_TRACE(c.name);
        AppSettings settings = baseSettings();
        settings.pendingPreferences = c.pending;
        settings.uiLanguage = c.uiLanguage;
        // Starts as true so that the rows expecting false prove that apply writes the flag in each
        // case and does not just leave it alone.
        bool seen = true;
        EXPECT_EQ(Preferences::apply(c.preferences, settings, seen), c.changed);
        EXPECT_EQ(seen, c.usageModeSeen);
        // Calling an empty std::function would throw std::bad_function_call.
        if (c.check)
            c.check(settings);
    }
}

TEST(Preferences, KeysToPushAndValues)
{
    AppSettings settings = baseSettings();
    // "theme" is not a key this client pushes, so it is left out. The languages flag asks for both
    // languages, but "uiLanguage" is already pending and is not listed twice; only
    // "nativeLanguage" is added, after the pending keys.
    settings.pendingPreferences = {QStringLiteral("usageMode"), QStringLiteral("theme"), QStringLiteral("uiLanguage")};
    settings.languagesToPush = true;
    EXPECT_EQ(Preferences::keysToPush(settings), (QStringList{QStringLiteral("usageMode"), QStringLiteral("uiLanguage"),
                                                              QStringLiteral("nativeLanguage")}));
    // The pseudo language stays on this machine: the server is given "auto" in its place.
    settings.uiLanguage = QStringLiteral("qps");
    EXPECT_EQ(Preferences::value(QStringLiteral("uiLanguage"), settings), JSONValue("auto"));
    EXPECT_EQ(Preferences::value(QStringLiteral("visibleDimensions"), settings),
              JSONValue(JSONArray{JSONValue("meaning")}));
    // A key that is not synced has no value at all, which differs from a JSON null.
    EXPECT_EQ(Preferences::value(QStringLiteral("theme"), settings), std::nullopt);
}

// Gives each test a signed-in session and a settings file of its own. The directory is declared
// before the store because the store's path is built from it, and it is therefore also destroyed
// after the store.
class PreferencesSyncTest : public ::testing::Test {
protected:
    PreferencesSyncTest()
    {
        // The session goes straight into the session store, with a random id and no address, so no
        // sign-in has to be played through.
        server.sessions->save(Session{QStringLiteral("a"), QStringLiteral("r"), user(QUuid::createUuid(), {})});
        store.setSettings(baseSettings());
    }

    QTemporaryDir dir;
    test::SignedInApi server;
    SettingsStore store{dir.filePath(QStringLiteral("settings.json"))};
};

TEST_F(PreferencesSyncTest, PushKeepsTheServersOtherMembersInPlace)
{
    // Marking filters its input: the unknown "bogus" and the second "uiLanguage" are dropped, and
    // the order of first mention is kept.
    Preferences::markPending({QStringLiteral("uiLanguage"), QStringLiteral("bogus"), QStringLiteral("uiLanguage"),
                              QStringLiteral("usageMode")},
                             store);
    EXPECT_EQ(store.settings().pendingPreferences,
              (QStringList{QStringLiteral("uiLanguage"), QStringLiteral("usageMode")}));
    // The values change after the keys were marked. Pending holds key names, not values, so the
    // push must send what the settings hold when it starts.
    store.update([](AppSettings& s) {
        s.uiLanguage = QStringLiteral("qps");
        s.usageMode = QStringLiteral("work");
    });

    // The server's preferences arrive as JSON text here and contain a member this client does not
    // handle.
    server.transport->enqueue(
        path, FakeTransport::ok(reply(JSONValue(QStringLiteral(R"({"usageMode":"learning","theme":"dark"})")))));
    server.transport->enqueue(path, FakeTransport::ok());
    EXPECT_TRUE(waitFor(Preferences::pushPending(server.api, store)));
    const QList<FakeTransport::Recorded> requests = server.transport->requests(path);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].method, HTTPMethod::put);
    // The PUT replaces the whole set, so the members read by the GET must be sent back.
    // "usageMode" is changed in its old place, "theme" passes through untouched, and "uiLanguage"
    // is appended as "auto" because the local value is the pseudo language. The set is sent as
    // JSON text inside JSON, hence the escaped quotes.
    EXPECT_EQ(*requests[1].body,
              R"({"preferences":"{\"usageMode\":\"work\",\"theme\":\"dark\",\"uiLanguage\":\"auto\"}"})");
    EXPECT_TRUE(store.settings().pendingPreferences.isEmpty());
    // A second store on the same file shows that the cleared list was also saved; otherwise the
    // keys would be pushed again after a restart.
    EXPECT_TRUE(SettingsStore(store.file()).settings().pendingPreferences.isEmpty());
}

TEST_F(PreferencesSyncTest, NothingPendingMakesNoRequest)
{
    // False means there was nothing to push. Even the GET is left out, and the gate must be free
    // afterwards.
    EXPECT_FALSE(waitFor(Preferences::pushPending(server.api, store)));
    EXPECT_TRUE(server.transport->requests().isEmpty());
    EXPECT_FALSE(Preferences::pushGate().isBusy());
}

TEST_F(PreferencesSyncTest, LanguagesToPushSendsBothAndClearsTheFlag)
{
    // The flag works without any pending key and stands for both languages. It is cleared once the
    // PUT has succeeded.
    store.update([](AppSettings& s) { s.languagesToPush = true; });
    server.transport->enqueue(path, FakeTransport::ok(reply(JSONValue::object({}))));
    server.transport->enqueue(path, FakeTransport::ok());
    EXPECT_TRUE(waitFor(Preferences::pushPending(server.api, store)));
    EXPECT_EQ(*server.transport->requests(path)[1].body,
              R"({"preferences":"{\"nativeLanguage\":\"ja\",\"uiLanguage\":\"auto\"}"})");
    EXPECT_FALSE(store.settings().languagesToPush);
}

TEST_F(PreferencesSyncTest, AValueChangedDuringThePushStaysPending)
{
    Preferences::markPending({QStringLiteral("usageMode"), QStringLiteral("explainDetailLevel")}, store);
    // The held GET keeps the push suspended after it has started. The null preferences in the
    // reply are no obstacle: the push goes on to its PUT.
    const FakeTransport::Release release = server.transport->hold(path, FakeTransport::ok(reply(JSONValue())));
    server.transport->enqueue(path, FakeTransport::ok());
    QCoro::Task<bool> pushing = Preferences::pushPending(server.api, store);
    // Changes one of the two marked keys while the push is waiting. "explainDetailLevel" is
    // unchanged and is cleared by the successful push; "usageMode" went from "learning" to "work"
    // and must stay pending, or the newer value could be lost.
    store.update([](AppSettings& s) { s.usageMode = QStringLiteral("work"); });
    release();
    EXPECT_TRUE(waitFor(std::move(pushing)));
    EXPECT_EQ(store.settings().pendingPreferences, QStringList{QStringLiteral("usageMode")});
}

TEST_F(PreferencesSyncTest, FailedPushKeepsEveryKeyAndFreesTheGate)
{
    Preferences::markPending({QStringLiteral("usageMode")}, store);
    // The GET already fails, so no PUT follows. The keys stay for a later attempt.
    server.transport->enqueue(path, FakeTransport::error(500, QStringLiteral("DOWN")));
    EXPECT_ANY_THROW(waitFor(Preferences::pushPending(server.api, store)));
    EXPECT_EQ(store.settings().pendingPreferences, QStringList{QStringLiteral("usageMode")});
    // The gate is reached without a store or an API object, so one left busy here would also be
    // busy for later pushes in this process.
    EXPECT_FALSE(Preferences::pushGate().isBusy());
}

// A push that outlives a sign-out must not write this account's values into the next one.
TEST_F(PreferencesSyncTest, PushIsBoundToTheAccountItStartedWith)
{
    struct Case {
        const char* name;
        // Runs after the GET has gone out and before its answer is released.
        std::function<void()> change;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"another account",
              [&] {
                  server.api.storeSession(ApiClient::AuthData{QStringLiteral("b"), QStringLiteral("rb"),
                                                              user(QUuid::createUuid(), QStringLiteral("b@x.com"))},
                                          QStringLiteral("b@x.com"));
              }},
             {"signed out and in again as an unknown user",
              [&] {
                  // The new session has no user data at all, so there is no id that could be
                  // compared with the old one.
                  server.api.clearSession();
                  server.api.storeSession(ApiClient::AuthData{QStringLiteral("c"), QStringLiteral("rc"), std::nullopt},
                                          QString());
              }},
         }) {
        SCOPED_TRACE(c.name);
        Preferences::markPending({QStringLiteral("usageMode")}, store);
        // The transport keeps its record across the rows, so requests are counted as a difference.
        const qsizetype before = server.transport->requests(path).size();
        const FakeTransport::Release release =
            server.transport->hold(path, FakeTransport::ok(reply(JSONValue::object({}))));
        QCoro::Task<bool> pushing = Preferences::pushPending(server.api, store);
        c.change();
        release();
        // The push ends with a cancellation rather than returning false, which would read as
        // nothing to push.
        EXPECT_THROW(waitFor(std::move(pushing)), CancellationError);
        EXPECT_EQ(server.transport->requests(path).size() - before, 1); // the GET, no PUT
        EXPECT_EQ(store.settings().pendingPreferences, QStringList{QStringLiteral("usageMode")});
        EXPECT_FALSE(Preferences::pushGate().isBusy());
    }
}

// Two users the client cannot tell apart (no id, no e-mail) are still two sessions: the change of session alone
// keeps the first one's push and pull away from the second. A renewal of the same session is no change.
TEST_F(PreferencesSyncTest, PushAndPullAreBoundToTheirSession)
{
    // Two sessions made this way differ in their access token and in nothing else the user could
    // be recognised by.
    const auto unknownUser = [&](const char* token) {
        server.api.storeSession(ApiClient::AuthData{QLatin1String(token), QStringLiteral("r"), std::nullopt},
                                QString());
    };
    struct Case {
        const char* name;
        bool startUnknown;            // the session the work starts with has an unknown user
        std::function<void()> change; // while the GET is under way
        // True when the work must run to its end because the session still counts as the same one.
        bool holds;
    };
    // Signing in anew is a change even without a sign-out before it. The last row rewrites the
    // stored session directly, with a new access token and the rest as it was, and this must not
    // cancel anything: a token renewed during a request would otherwise abort ordinary work.
    for (const Case& c : std::initializer_list<Case>{
             {"an unknown user replaced by another unknown user", true,
              [&] {
                  server.api.clearSession();
                  unknownUser("second");
              },
              false},
             {"an unknown user signed in anew", true, [&] { unknownUser("again"); }, false},
             {"signed out", false, [&] { server.api.clearSession(); }, false},
             {"the session renewed", false,
              [&] {
                  Session renewed = *server.sessions->load();
                  renewed.accessToken = QStringLiteral("renewed");
                  server.sessions->save(renewed);
              },
              true},
         }) {
        for (const bool pushing : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (pushing ? ", push" : ", pull"));
            // Ends the session of the round before, so that each round starts from a sign-in of
            // its own.
            server.api.clearSession();
            if (c.startUnknown)
                unknownUser("first");
            else
                server.api.storeSession(ApiClient::AuthData{QStringLiteral("a"), QStringLiteral("r"),
                                                            user(QUuid::createUuid(), QStringLiteral("a@x.com"))},
                                        QStringLiteral("a@x.com"));
            // Resets what the last round left. A cancelled push leaves "usageMode" pending, and
            // the pull that follows would then keep the local value and report no change for the
            // wrong reason.
            store.setSettings(baseSettings());
            const qsizetype before = server.transport->requests(path).size();
            const FakeTransport::Release release = server.transport->hold(
                path, FakeTransport::ok(reply(JSONValue(QStringLiteral(R"({"usageMode":"work"})")))));
            if (pushing) {
                Preferences::markPending({QStringLiteral("usageMode")}, store);
                // Queued only where a PUT is expected; an unused answer would be left over for the
                // GET of the next round.
                if (c.holds)
                    server.transport->enqueue(path, FakeTransport::ok()); // the PUT
                QCoro::Task<bool> task = Preferences::pushPending(server.api, store);
                c.change();
                release();
                if (c.holds) {
                    EXPECT_TRUE(waitFor(std::move(task)));
                    EXPECT_EQ(server.transport->requests(path).size() - before, 2); // the GET and the PUT
                } else {
                    // A cancelled push throws, whereas a pull in the same position returns quietly
                    // with nothing changed, as the other branch expects.
                    EXPECT_THROW(waitFor(std::move(task)), CancellationError);
                    EXPECT_EQ(server.transport->requests(path).size() - before, 1); // no PUT
                    EXPECT_EQ(store.settings().pendingPreferences, QStringList{QStringLiteral("usageMode")});
                }
            } else {
                QCoro::Task<Preferences::PullResult> task = Preferences::pull(server.api, store);
                c.change();
                release();
                EXPECT_EQ(waitFor(std::move(task)).changed, c.holds);
                // The local mode is "learning" at the start, so "work" appears exactly when the
                // reply was applied.
                EXPECT_EQ(store.settings().usageMode == QStringLiteral("work"), c.holds);
            }
        }
    }
}

TEST_F(PreferencesSyncTest, PullAppliesInMemoryAndReportsTheUsageMode)
{
    server.transport->enqueue(path, FakeTransport::ok(reply(JSONValue(QStringLiteral(R"({"usageMode":"work"})")))));
    // The two members say that the settings changed and that the reply held a usage mode.
    EXPECT_EQ(waitFor(Preferences::pull(server.api, store)), (Preferences::PullResult{true, true}));
    EXPECT_EQ(store.settings().usageMode, QStringLiteral("work"));
    EXPECT_EQ(SettingsStore(store.file()).settings().usageMode, QStringLiteral("learning")); // the caller saves

    // A reply without the "preferences" member is treated as holding nothing, not as an error.
    server.transport->enqueue(path, FakeTransport::ok(JSONValue::object({})));
    EXPECT_EQ(waitFor(Preferences::pull(server.api, store)), (Preferences::PullResult{false, false}));

    const FakeTransport::Release release = server.transport->hold(
        path, FakeTransport::ok(reply(JSONValue::object({{QStringLiteral("usageMode"), "learning"}}))));
    QCoro::Task<Preferences::PullResult> pulling = Preferences::pull(server.api, store);
    // The sign-out comes while the reply is on its way. The late "learning" must not reach the
    // store, and the usage mode it carries must not be reported as seen either.
    server.api.clearSession();
    release();
    EXPECT_EQ(waitFor(std::move(pulling)), (Preferences::PullResult{false, false}));
    EXPECT_EQ(store.settings().usageMode, QStringLiteral("work"));
}

} // namespace
} // namespace vantrop
