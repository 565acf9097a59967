// The settings window's handlers in the delegate: hot keys recorded and paused, start at login.
#include "AppDelegateFixture.h"

#include "app/settings/FeedbackMail.h"
#include "app/shell/AppStores.h"
#include "app/shell/HotkeyCoordinator.h"
#include "platform/autostart/LoginItem.h"
#include "support/ScopedEnvironment.h"

using namespace vantrop;
using test::AppDelegateTest;
using Kind = platform::HotkeyCenter::Kind;

namespace {

// A text that doesn't parse marks the test as failed but lets it run on, since the function has to
// return a value and the fatal assertions of GoogleTest work only in void functions. The gesture
// returned then is just a filler.
HotkeyGesture gesture(const char* text)
{
    const std::optional<HotkeyGesture> parsed = HotkeyGesture::parse(QString::fromUtf8(text));
    if (!parsed)
        ADD_FAILURE() << "no gesture: " << text;
    return parsed.value_or(HotkeyGesture(HotkeyModifiers::command, 5));
}

// Key code first, then modifiers: the order of the pairs in takenAtStart and in the fake's own
// sets, where a swapped pair would match nothing.
std::pair<quint32, quint32> grabOf(const HotkeyGesture& g)
{
    return {g.keyCode, g.modifiers.rawValue};
}

// A recorded key replaces the clipboard key only when it is neither the desktop's nor another client's; otherwise the
// previous key keeps working and the text says why.
TEST_F(AppDelegateTest, ARecordedHotKeyIsStoredOnlyWhenItCanBeHad)
{
    enum class Holder { nobody, otherClient, desktop };
    struct Case {
        const char* name;
        Holder holder;
        // The text setHotkey returns; none means that the key was accepted.
        std::optional<QString> answer;
    };
    const HotkeyGesture recorded = gesture("⌥⌘K");
    for (const Case& c : std::initializer_list<Case>{
             {"free", Holder::nobody, std::nullopt},
             {"held by another client", Holder::otherClient,
              L::text(u"settings.hotkey.takenNamed"_qs, {{u"hotkey"_qs, recorded.label()}})},
             {"the desktop's", Holder::desktop,
              L::text(u"settings.hotkey.system"_qs, {{u"shortcut"_qs, u"Lock screen"_qs}})},
         }) {
        SCOPED_TRACE(c.name);
        renew();
        captureKeys = true;
        // Set before start(), which copies the function into the options. It claims the recorded
        // key alone, so the keys registered at the start are not affected.
        systemShortcut = [&](const HotkeyGesture& g) {
            return c.holder == Holder::desktop && g == recorded ? std::optional<QString>(u"Lock screen"_qs)
                                                                : std::nullopt;
        };
        start(std::nullopt, JSONObject{{u"firstRunDone"_qs, JSONValue(true)}});
        settle();
        // The factory in start() fills this pointer when the delegate makes its hot keys. The fake
        // belongs to the delegate, so the pointer is good only until the next renew().
        ASSERT_NE(grabs, nullptr);
        // Id 2 is the clipboard key. Its grab is noted before the change, because a refused
        // recording has to leave exactly this one in place.
        const auto before = grabs->grabs.at(2);
        // Taken after the start, so the delegate's own keys were registered normally and the
        // refusal comes from the new grab.
        if (c.holder == Holder::otherClient)
            grabs->taken.insert(grabOf(recorded));

        EXPECT_EQ(delegate->capture().hotkeys().setHotkey(recorded, Kind::clipboard), c.answer);
        // One flag drives the checks below: the settings in memory, the live grab, the log line
        // and the file on disk must all agree on whether the change took place.
        const bool stored = !c.answer;
        EXPECT_EQ(delegate->stores().settings().settings().clipboardHotkey, stored ? u"⌥⌘K"_qs : u"⇧⌘1"_qs);
        EXPECT_EQ(grabs->grabs.at(2), stored ? grabOf(recorded) : before);
        // None even after a refusal, as the previous key is still registered and working. The
        // reason for the refusal is given in the answer alone.
        EXPECT_EQ(delegate->windowsFlow().hotkeyProblem(Kind::clipboard), std::nullopt);
        EXPECT_EQ(logLines().contains(u"INFO hotkey.set clipboard ⌥⌘K"_qs), stored);
        // A file that can't be read becomes a null value here, which counts as "not stored" in the
        // comparison.
        const JSONValue file = JsonFile::read(dir->filePath(u"settings.json"_qs)).value_or(JSONValue());
        EXPECT_EQ(file.member("clipboardHotkey") == JSONValue(u"⌥⌘K"_qs), stored);
    }
}

// Why a stored key does not work: the desktop has it, or another client took it first. One that does not parse is
// the default again when the settings are read.
TEST_F(AppDelegateTest, AStoredHotKeyThatDoesNotWorkIsExplained)
{
    struct Case {
        const char* name;
        const char* stored;
        bool takenAtStart;
        bool desktops;
        std::optional<QString> problem;
        const char* kept = nullptr; // what is in use afterwards; null: the stored key
    };
    // The unreadable key reports no problem, because the default ⇧⌘2 takes its place and works.
    // The other two failures keep the stored key and explain it.
    for (const Case& c : std::initializer_list<Case>{
             {"registered", "⌃⌥J", false, false, std::nullopt},
             {"unreadable", "⌘⌘nonsense", false, false, std::nullopt, "⇧⌘2"},
             {"the desktop's", "⌃⌥J", false, true,
              L::text(u"settings.hotkey.system"_qs, {{u"shortcut"_qs, u"Switch windows"_qs}})},
             {"taken at start", "⌃⌥J", true, false, L::text(u"settings.hotkey.taken"_qs)},
         }) {
        SCOPED_TRACE(c.name);
        renew();
        captureKeys = true;
        // renew() doesn't clear this set, so a key taken in one row would stay taken in the next.
        takenAtStart.clear();
        if (c.takenAtStart)
            takenAtStart.insert(grabOf(gesture("⌃⌥J")));
        // The function below is kept in the fixture and handed to the delegate, so it holds a copy
        // of the flag and not a reference to the row.
        const bool desktops = c.desktops;
        systemShortcut = [desktops](const HotkeyGesture&) {
            return desktops ? std::optional<QString>(u"Switch windows"_qs) : std::nullopt;
        };
        start(std::nullopt, JSONObject{{u"firstRunDone"_qs, JSONValue(true)},
                                       {u"screenshotHotkey"_qs, JSONValue(QString::fromUtf8(c.stored))}});
        EXPECT_EQ(delegate->windowsFlow().hotkeyProblem(Kind::screenshot), c.problem);
        // A key that can't be used is still shown as stored, so the text about the problem refers
        // to the key the user sees.
        EXPECT_EQ(delegate->windowsFlow().hotkeyString(Kind::screenshot),
                  QString::fromUtf8(c.kept ? c.kept : c.stored));
    }
}

// While a key is recorded nothing of ours is grabbed, the lent grammar key included; afterwards the four keys are
// back. A key released for the recording is not reported taken; one that was taken before still is.
TEST_F(AppDelegateTest, PausedHotKeysReleaseEveryGrabUntilResumed)
{
    captureKeys = true;
    // The stored screenshot key is held by another client from the start, so it is the one key
    // here that never gets a grab.
    takenAtStart.insert(grabOf(gesture("⌃⌥J")));
    start(std::nullopt, JSONObject{{u"firstRunDone"_qs, JSONValue(true)},
                                   {u"screenshotHotkey"_qs, JSONValue(u"⌃⌥J"_qs)},
                                   {u"quickTranslateHotkey"_qs, JSONValue(u"⌃⌥T"_qs)}});
    ASSERT_NE(grabs, nullptr);
    ASSERT_TRUE(delegate->capture().hotkeys().borrowKey(true));
    // The clipboard, writing box and quick translate keys make three, and the borrowed key is the
    // fourth; the screenshot key was refused.
    ASSERT_EQ(grabs->grabs.size(), 4u);
    const std::optional<QString> taken = L::text(u"settings.hotkey.taken"_qs);
    struct Case {
        Kind kind;
        std::optional<QString> problem;
    };
    // Checked while paused and again after resuming: the answers must be the same both times, so a
    // pause neither invents a problem nor hides one.
    const std::initializer_list<Case> cases{
        {Kind::screenshot, taken},
        {Kind::clipboard, std::nullopt},
        {Kind::writeBox, std::nullopt},
    };

    delegate->capture().hotkeys().pauseHotkeys(true);
    EXPECT_TRUE(grabs->grabs.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(delegate->windowsFlow().hotkeyProblem(c.kind), c.problem);
    }
    // The quick translate key has its own query, so it is checked outside the table.
    EXPECT_EQ(delegate->capture().hotkeys().quickTranslateHotkeyProblem(), std::nullopt);

    delegate->capture().hotkeys().pauseHotkeys(false);
    // Resuming brings back the configured keys under their old ids, while the borrowed one has to
    // be asked for again through borrowKey.
    for (const quint32 id : {2u, 3u, 4u})
        EXPECT_TRUE(grabs->grabs.contains(id)) << id;
    EXPECT_FALSE(grabs->grabs.contains(platform::HotkeyCenter::borrowedId)) << "the watcher lends it when it wants";
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(delegate->windowsFlow().hotkeyProblem(c.kind), c.problem);
    }
}

// Start at login stores what the autostart folder then says: a folder that cannot be written leaves it off and says
// so, and the failure is logged by its type only.
TEST_F(AppDelegateTest, StartAtLoginStoresTheRealState)
{
    struct Case {
        const char* name;
        bool blockFolder;
        bool on;
        // Whether the call succeeded, not the state it leaves: switching off returns true although
        // start at login is then off.
        bool worked;
        bool stored;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"switched on", false, true, true, true},
             {"switched off again", false, false, true, false},
             {"a folder that cannot be made", true, true, false, false},
         }) {
        SCOPED_TRACE(c.name);
        renew();
        QTemporaryDir config;
        QTemporaryDir systemConfig;
        test::ScopedEnvironment environment;
        // Both variables are set before the start, so the login entry is written to and looked up
        // in temporary folders and the real configuration of whoever runs the test plays no part.
        environment.set("XDG_CONFIG_HOME", config.path().toUtf8());
        environment.set("XDG_CONFIG_DIRS", systemConfig.path().toUtf8());
        if (c.blockFolder) {
            // Opening for writing creates a plain file called autostart, and no folder can be made
            // under a name that is already in use.
            QFile blocker(config.filePath(u"autostart"_qs));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        start(std::nullopt, JSONObject{{u"firstRunDone"_qs, JSONValue(true)}});
        const QString entry = config.filePath(u"autostart/"_qs + QString::fromLatin1(platform::loginItemFileName));
        // Switched on first, so that switching off has an existing entry to remove.
        if (!c.on) {
            ASSERT_TRUE(delegate->windowsFlow().setLaunchAtLogin(true));
        }

        EXPECT_EQ(delegate->windowsFlow().setLaunchAtLogin(c.on), c.worked);
        EXPECT_EQ(delegate->stores().settings().settings().launchAtLogin, c.stored);
        EXPECT_EQ(QFile::exists(entry), c.stored);
        // Only the level and the tag are compared, and one such line is enough. The rows that
        // succeed must not log any.
        bool warned = false;
        for (const QString& line : logLines())
            warned = warned || line.startsWith(u"WARN loginitem "_qs);
        EXPECT_EQ(warned, !c.worked);
    }
}

// The feedback mail names this system and the signed-in account only; a signed-out user has none.
TEST_F(AppDelegateTest, DiagnosticsNameTheSystemAndTheAccount)
{
    struct Case {
        const char* name;
        bool signedIn;
    };
    for (const Case& c : std::initializer_list<Case>{{"signed out", false}, {"signed in", true}}) {
        SCOPED_TRACE(c.name);
        renew();
        if (c.signedIn) {
            // This path writes its own settings and waits for the start-up round; the signed-out
            // one stores Japanese as the native language instead.
            startSignedInAsOwner();
        } else {
            start(std::nullopt,
                  JSONObject{{u"firstRunDone"_qs, JSONValue(true)}, {u"nativeLanguage"_qs, JSONValue(u"ja"_qs)}});
        }
        const FeedbackDiagnostics diagnostics = delegate->windowsFlow().diagnostics();
        EXPECT_EQ(diagnostics.account, c.signedIn ? std::optional<QString>(u"a@example.com"_qs) : std::nullopt);
        EXPECT_FALSE(diagnostics.osVersion.isEmpty());
        // Case is ignored, so "macOS" and "Mac" would both fail.
        EXPECT_FALSE(diagnostics.osVersion.contains(u"mac"_qs, Qt::CaseInsensitive))
            << diagnostics.osVersion.toStdString();
        // Compared with the delegate's current settings and not with fixed values, so the check
        // holds whatever the defaults are.
        EXPECT_EQ(diagnostics.usageMode, delegate->stores().settings().settings().usageMode);
        EXPECT_EQ(diagnostics.explanationLanguage, delegate->stores().settings().settings().nativeLanguage);
        EXPECT_FALSE(diagnostics.appVersion.isEmpty());
    }
}

} // namespace
