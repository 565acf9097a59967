/*
 * Drives the settings model against a scripted host and checks what it shows, what it stores and
 * which host calls it makes in which order. A test first sets the host's stored settings and
 * prepared answers, then builds the model, acts through one of its parts such as hotkeys() or
 * deletion(), and drains the event loop so that pending answers arrive. Results are read from the
 * model's texts and from the host's store and call lists. Time comes from a manual clock and key
 * presses are handed in directly, so neither a real wait nor a keyboard is needed. Gates on the
 * host hold an answer back where a test has to look at the state in between.
 */
#include "app/settings/SettingsModel.h"

#include "SettingsTestHost.h"
#include "capture/SettingsRanges.h"
#include "core/account/DesktopSignIn.h"
#include "core/foundation/L.h"
#include "support/AsyncTestHelpers.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vantrop {
namespace {

using Kind = platform::HotkeyCenter::Kind;
using Way = DeleteAccountModel::DeleteWay;

// The stored gestures use the Mac flags, which Linux shows under its own names: command is Ctrl
// and option is Alt, so "⌥⌘K" reads Ctrl+Alt+K.
constexpr quint64 ctrl = HotkeyModifiers::commandFlag;
constexpr quint64 shift = HotkeyModifiers::shiftFlag;
constexpr quint64 alt = HotkeyModifiers::optionFlag;
// Zero is a valid key code here (keyA), so a missing key is passed as an empty optional and never
// as 0.
constexpr quint32 keyK = 40, key2 = 19, keyA = 0, escape = 53, backspace = 51;

// Looks up the expected text in the current language, so the tests do not repeat the wording.
QString text(const char* key)
{
    return L::text(QString::fromLatin1(key));
}

class SettingsModelTest : public ::testing::Test {
protected:
    // Builds a model on the fixture's host. Whatever the model should find when it opens must be
    // set on the host before this call. The drain lets the start-up work finish, so later checks
    // see a settled model.
    std::unique_ptr<SettingsModel> make()
    {
        SettingsModel::Hooks hooks;
        hooks.clock = clock.wall();
        // A null recorder: nothing listens to the keyboard, and the tests pass keys to recordKey()
        // themselves.
        hooks.makeRecorder = [](SettingsModel&) { return std::unique_ptr<HotkeyRecorder>(); };
        host.scriptLanguages();
        auto model = std::make_unique<SettingsModel>(host, std::move(hooks));
        test::drainEvents();
        return model;
    }

    // A fixed start, 438,000 hours (24 * 365 * 50) after the epoch. Time moves only when a test
    // calls advance().
    test::ManualClock clock{std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50))};
    test::SettingsTestHost host;
};

TEST_F(SettingsModelTest, ShowsStoredHotkeysAsLinuxLabels)
{
    // Three kinds of stored text: a gesture that parses, one that does not, and blanks. The first
    // is turned into a label, the second is shown as it stands, and the third counts as switched
    // off.
    host.store.update([](AppSettings& s) {
        s.clipboardHotkey = QStringLiteral("⇧⌘1");
        s.screenshotHotkey = QStringLiteral("not a key");
        s.quickTranslateHotkey = QStringLiteral("  ");
    });
    const auto model = make();
    EXPECT_EQ(model->hotkeys()->clipboardHotkey(), QStringLiteral("Ctrl+Shift+1"));
    EXPECT_EQ(model->hotkeys()->screenshotHotkey(), QStringLiteral("not a key"));
    EXPECT_EQ(model->hotkeys()->quickTranslateHotkey(), QString());
    EXPECT_EQ(model->hotkeys()->hotkeyStatus(int(Kind::quickTranslate)).value("text").toString(),
              text("settings.hotkey.off"));
}

// Hand-edited values outside what the window offers open as their defaults, and the log names each key.
TEST_F(SettingsModelTest, OutOfRangeAndMalformedValuesOpenWithTheirDefaults)
{
    const QString file = host.folder.filePath(QStringLiteral("hand-edited.json"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Nine of the twelve values are bad in different ways: modifiers without a key, a number or a
    // text of the wrong type, and unknown names. The good ones are writeBoxHotkey, nativeLanguage
    // and copyCopyEnabled, which must come through unchanged.
    out.write(R"({"clipboardHotkey": "⇧⌘", "screenshotHotkey": 5, "writeBoxHotkey": "⌥⌘K",
        "quickTranslateHotkey": "⌘⌘⌘", "theme": "neon", "explainDetailLevel": "huge", "usageMode": "play",
        "uiLanguage": "xx-nowhere", "nativeLanguage": "es", "visibleDimensions": ["meaning", "colour"],
        "sidebarOnTop": "yes", "copyCopyEnabled": false})");
    out.close();
    // Has to exist before the store is built, since loading the file is what writes the warning.
    test::LogCapture log;
    SettingsStore loaded(file, resetOutOfRangeSettings);
    // The model reads the host's own store, so the loaded values are carried over to it.
    host.store.setSettings(loaded.settings());
    const auto model = make();

    const AppSettings defaults;
    // The expected labels are derived from the default settings, so the test keeps working if a
    // default key changes.
    EXPECT_EQ(model->hotkeys()->clipboardHotkey(), HotkeyGesture::parse(defaults.clipboardHotkey)->label());
    EXPECT_EQ(model->hotkeys()->screenshotHotkey(), HotkeyGesture::parse(defaults.screenshotHotkey)->label());
    EXPECT_EQ(model->hotkeys()->quickTranslateHotkey(), HotkeyGesture::parse(defaults.quickTranslateHotkey)->label());
    EXPECT_EQ(model->hotkeys()->writeBoxHotkey(), QStringLiteral("Ctrl+Alt+K")); // a good value stays
    EXPECT_EQ(model->general()->theme(), int(GeneralModel::Theme::System));
    EXPECT_EQ(model->explanation()->detail(), defaults.explainDetailLevel);
    EXPECT_EQ(model->usage()->usageMode(), QStringLiteral("learning"));
    EXPECT_EQ(model->languages()->uiLanguage(), QStringLiteral("auto"));
    EXPECT_EQ(model->languages()->nativeLanguage(), QStringLiteral("es"));
    // One unknown entry discards the whole list: "meaning" and "colour" become the default pair,
    // not "meaning" alone.
    EXPECT_EQ(model->explanation()->dimensions(), (QStringList{"meaning", "etymology"}));
    EXPECT_FALSE(model->general()->sidebarOnTop());
    // False is a valid value that was read from the file, not a default put in its place.
    EXPECT_FALSE(model->copyCopy());
    // One warning lists the nine rejected keys in a fixed order; the three good ones must not
    // appear in it.
    EXPECT_EQ(log.lines(QStringLiteral("settings.load")),
              QStringList{"WARN settings.load unreadable settings keep their defaults: screenshotHotkey, theme, "
                          "sidebarOnTop, clipboardHotkey, quickTranslateHotkey, explainDetailLevel, usageMode, "
                          "uiLanguage, visibleDimensions"});
    // The hand-edited file is kept aside before the first save replaces it.
    loaded.save();
    EXPECT_TRUE(QFile::exists(SettingsStore::setAsidePath(file)));
}

// Every way out of a recording resumes the hot keys before anything is stored.
TEST_F(SettingsModelTest, RecordingAKeyPress)
{
    // One recording from start to end. An empty refusal means the host accepts the key, a null
    // problem means no complaint is expected, and an empty keyCode is a key the table does not
    // know.
    struct Case {
        const char* name;
        Kind field;
        std::optional<quint32> keyCode;
        quint64 flags;
        QString refusal; // the host refuses the registration with it
        QString stored;  // the field's stored text afterwards
        const char* problem;
        QStringList calls;
    };
    // The calls common to the rows. A row that reaches the host adds its setter after them, which
    // also proves that the keys were resumed first.
    const QStringList recorded{"pause", "resume"};
    const AppSettings defaults;
    // The same press can end differently by field. Ctrl+Shift+2 is the screenshot default, so on
    // the clipboard field it is a duplicate and never reaches the host, while on the screenshot
    // field it is simply set again. Backspace without a modifier clears quick translate, through a
    // setter of its own, and is an invalid key on the write box field.
    for (const Case& c : std::initializer_list<Case>{
             {"a new combination",
              Kind::clipboard,
              keyK,
              ctrl | alt,
              {},
              "⌥⌘K",
              nullptr,
              recorded + QStringList{"setHotkey"}},
             {"Escape keeps the key", Kind::clipboard, escape, 0, {}, defaults.clipboardHotkey, nullptr, recorded},
             {"Escape with a modifier is no key",
              Kind::clipboard,
              escape,
              ctrl,
              {},
              defaults.clipboardHotkey,
              "settings.hotkey.invalid",
              recorded},
             {"Shift alone is no modifier",
              Kind::screenshot,
              keyA,
              shift,
              {},
              defaults.screenshotHotkey,
              "settings.hotkey.invalid",
              recorded},
             {"a key outside the table",
              Kind::screenshot,
              std::nullopt,
              ctrl,
              {},
              defaults.screenshotHotkey,
              "settings.hotkey.invalid",
              recorded},
             {"Delete switches quick translate off",
              Kind::quickTranslate,
              backspace,
              0,
              {},
              "",
              nullptr,
              recorded + QStringList{"setQuickTranslateHotkey"}},
             {"Delete is an ordinary key elsewhere",
              Kind::writeBox,
              backspace,
              0,
              {},
              defaults.writeBoxHotkey,
              "settings.hotkey.invalid",
              recorded},
             {"another field's key",
              Kind::clipboard,
              key2,
              ctrl | shift,
              {},
              defaults.clipboardHotkey,
              "settings.hotkey.duplicate",
              recorded},
             {"the field's own key again",
              Kind::screenshot,
              key2,
              ctrl | shift,
              {},
              defaults.screenshotHotkey,
              nullptr,
              recorded + QStringList{"setHotkey"}},
             {"a key another client holds", Kind::clipboard, keyK, ctrl | alt, "taken", defaults.clipboardHotkey,
              nullptr, recorded + QStringList{"setHotkey"}},
         }) {
        SCOPED_TRACE(c.name);
        // The rows share one host, so settings, calls and refusals are put back before the next
        // model is made.
        host.store.setSettings(defaults);
        host.calls.clear();
        host.refusals.clear();
        if (!c.refusal.isEmpty())
            host.refusals[c.field] = c.refusal;
        const auto model = make();
        // Drops what building the model has logged, leaving just the calls of the recording.
        host.calls.clear();
        model->hotkeys()->startRecording(int(c.field));
        EXPECT_EQ(model->hotkeys()->recording(), int(c.field));
        model->hotkeys()->recordKey(c.keyCode, c.flags);
        EXPECT_EQ(model->hotkeys()->recording(), 0);
        // Pushing the preferences is not what the rows compare, so it is taken out of the list
        // before the comparison.
        host.calls.removeAll(QStringLiteral("pushPreferences"));
        EXPECT_EQ(host.calls, c.calls);
        const AppSettings s = host.store.settings();
        // Picks the stored text of the recorded field; quick translate is the remaining case.
        const QString stored = c.field == Kind::clipboard    ? s.clipboardHotkey
                               : c.field == Kind::screenshot ? s.screenshotHotkey
                               : c.field == Kind::writeBox   ? s.writeBoxHotkey
                                                             : s.quickTranslateHotkey;
        EXPECT_EQ(stored, c.stored);
        const QVariantMap status = model->hotkeys()->hotkeyStatus(int(c.field));
        // Three outcomes: the model's own complaint with the problem status, the host's refusal
        // shown word for word, or no problem. In the first two the stored key stays as it was.
        if (c.problem) {
            EXPECT_EQ(status.value("text").toString(), text(c.problem));
            EXPECT_EQ(status.value("status").toInt(), int(HotkeysModel::Status::Problem));
        } else if (!c.refusal.isEmpty()) {
            EXPECT_EQ(status.value("text").toString(), c.refusal);
        } else {
            // Only the absence of a problem is checked, because a good ending is not the same for
            // each row: quick translate, for one, ends switched off.
            EXPECT_NE(status.value("status").toInt(), int(HotkeysModel::Status::Problem));
        }
        // A key press after the end changes nothing.
        host.calls.clear();
        // K with three modifiers would be a good key during a recording, so an empty call list
        // shows that the recording is really over.
        model->hotkeys()->recordKey(keyK, ctrl | shift | alt);
        EXPECT_TRUE(host.calls.isEmpty());
    }
}

TEST_F(SettingsModelTest, RecordingStatesAndTheirStatusLines)
{
    // Both are set before the model is made: a quick translate check without a result, and a
    // problem the host reports for the write box.
    host.quickCheck = HotkeyCheck{false, std::nullopt};
    host.problems[Kind::writeBox] = QStringLiteral("held elsewhere");
    const auto model = make();
    // Undetermined: no line; a host problem: the problem; else registered.
    EXPECT_TRUE(model->hotkeys()->hotkeyStatus(int(Kind::quickTranslate)).isEmpty());
    EXPECT_EQ(model->hotkeys()->hotkeyStatus(int(Kind::writeBox)).value("text").toString(),
              QStringLiteral("held elsewhere"));
    EXPECT_EQ(model->hotkeys()->hotkeyStatus(int(Kind::clipboard)).value("status").toInt(),
              int(HotkeysModel::Status::Ok));

    model->hotkeys()->startRecording(int(Kind::quickTranslate));
    // While it records, quick translate has a text of its own, as it is the field that Delete can
    // clear.
    EXPECT_EQ(model->hotkeys()->hotkeyStatus(int(Kind::quickTranslate)).value("text").toString(),
              text("settings.hotkey.recording.clear"));
    // Another field's recorder ends the first recording before pausing again.
    model->hotkeys()->startRecording(int(Kind::screenshot));
    // Traced: the first field pauses (true), the second one ends that recording (false) and pauses
    // again (true). Pauses are never nested.
    EXPECT_EQ(host.pauses, (QList<bool>{true, false, true}));
    // Shift alone is not enough for a gesture, so this ends the recording and leaves a complaint
    // on the field.
    model->hotkeys()->recordKey(keyA, shift);
    const QString invalid = text("settings.hotkey.invalid");
    model->refresh();
    EXPECT_EQ(model->hotkeys()->hotkeyStatus(int(Kind::screenshot)).value("text").toString(),
              invalid); // kept by refresh
    // A new recording clears the old complaint, and the line goes back to the registered text.
    model->hotkeys()->startRecording(int(Kind::screenshot));
    EXPECT_EQ(model->hotkeys()->hotkeyStatus(int(Kind::screenshot)).value("text").toString(),
              text("settings.hotkey.registered"));
    model->hotkeys()->endRecording();
    model->hotkeys()->endRecording();
    // The earlier three entries, then false from the invalid key, then true and false from the
    // last recording. The second endRecording() adds nothing, so ending twice cannot resume the
    // keys twice.
    EXPECT_EQ(host.pauses, (QList<bool>{true, false, true, false, true, false}));

    // A model destroyed while it records gives the keys back.
    host.pauses.clear();
    auto recording = make();
    recording->hotkeys()->startRecording(int(Kind::writeBox));
    // The destructor has to end the recording. Otherwise the hot keys would stay paused with
    // nothing left to resume them.
    recording.reset();
    EXPECT_EQ(host.pauses, (QList<bool>{true, false}));
}

TEST_F(SettingsModelTest, DeletionBoxChoosesItsWay)
{
    // The third value says whether the account has a password and the last one lists its sign-in
    // providers. Together they decide which way the box offers.
    AccountInfo withPassword{QStringLiteral("ann@example.com"), std::nullopt, true, std::nullopt};
    AccountInfo google{QStringLiteral("ann@example.com"), std::nullopt, false, QStringList{"google"}};
    AccountInfo other{QStringLiteral(""), std::nullopt, false, QStringList{"github"}};
    const bool googleSupported = ExternalSignInConfig::supportedProviders().contains(QStringLiteral("google"));
    // The expectation follows the build: with Google supported the box offers the provider, and
    // otherwise it asks for a code.
    const Way googleWay = googleSupported ? Way::Provider : Way::Code;
    const QStringList googleProviders = googleSupported ? QStringList{"google"} : QStringList();
    struct Case {
        const char* name;
        std::optional<AccountInfo> account;
        Way way;
        QStringList providers;
        QString email; // in the code label
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a password", withPassword, Way::Password, {}, "ann@example.com"},
             {"no answer", std::nullopt, Way::Password, {}, "bob@example.com"},
             // Without a Google client id in this build, Google is no supported provider: the code way.
             {"a provider of the account", google, googleWay, googleProviders, "ann@example.com"},
             {"an unsupported provider", other, Way::Code, {}, "bob@example.com"},
         }) {
        SCOPED_TRACE(c.name);
        // Signed in under a different address than the first two accounts carry, so the code label
        // shows which one was used. The account's address wins, and without an account answer the
        // signed-in one is taken.
        host.signIn(QStringLiteral("bob@example.com"));
        host.account = c.account;
        const auto model = make();
        model->deletion()->openDeleteBox();
        // The account is asked for on opening and answered later, so until the drain no way is
        // chosen.
        EXPECT_EQ(model->deletion()->deleteWay(), Way::None);
        test::drainEvents();
        EXPECT_EQ(model->deletion()->deleteWay(), c.way);
        EXPECT_EQ(model->deletion()->deleteProviders(), c.providers);
        EXPECT_EQ(model->deletion()->deleteCodeLabel(),
                  L::text(QStringLiteral("settings.delete.codeLabel"), {{QStringLiteral("email"), c.email}}));
    }
}

// Two openings are in flight at once, and their answers would lead to different ways: the first to
// a provider or a code, the second to the password. The way finally shown therefore tells which
// answer was taken.
TEST_F(SettingsModelTest, OnlyTheLatestOpeningsAccountAnswerCounts)
{
    host.signIn(QStringLiteral("bob@example.com"));
    const auto model = make();
    // The gate holds the account answer back until setValue() is called on it.
    host.accountGate.emplace();
    host.account = AccountInfo{QStringLiteral("bob@example.com"), std::nullopt, false, QStringList{"google"}};
    model->deletion()->openDeleteBox();
    test::drainEvents();
    // Keeps a handle on the first gate before emplace() puts a new one in its place, so the first
    // answer can still be released later.
    OneShot<> first = *host.accountGate;
    host.accountGate.emplace();
    host.account = std::nullopt;
    model->deletion()->resetDeleteBox();
    model->deletion()->openDeleteBox();
    test::drainEvents();
    // The late answer arrives while the second opening is still waiting. Taking it would set a way
    // for a box that was already reset.
    first.setValue();
    test::drainEvents();
    EXPECT_EQ(model->deletion()->deleteWay(), Way::None); // the first answer was dropped
    host.accountGate->setValue();
    test::drainEvents();
    EXPECT_EQ(model->deletion()->deleteWay(), Way::Password);
}

TEST_F(SettingsModelTest, DeletionCodeTypingAndResendWait)
{
    host.signIn(QStringLiteral("bob@example.com"));
    // No password and no providers, which leaves the code as the way to confirm.
    host.account = AccountInfo{QStringLiteral("bob@example.com"), std::nullopt, false, std::nullopt};
    const auto model = make();
    model->deletion()->openDeleteBox();
    test::drainEvents();
    // Asserted, because the rest of the test works on the code field and the send button.
    ASSERT_EQ(model->deletion()->deleteWay(), Way::Code);

    // Only digits are kept and then cut to six: "12 34-56 78" gives 12345678 and then 123456.
    model->deletion()->setDeleteCode(QStringLiteral("12 34-56 78"));
    EXPECT_EQ(model->deletion()->deleteCode(), QStringLiteral("123456"));
    EXPECT_TRUE(model->deletion()->canConfirmDelete());
    // Five digits are one short, so the button is off and confirmDelete() also refuses when it is
    // called directly.
    model->deletion()->setDeleteCode(QStringLiteral("12345"));
    EXPECT_FALSE(model->deletion()->canConfirmDelete());
    EXPECT_FALSE(model->deletion()->confirmDelete());

    EXPECT_EQ(model->deletion()->sendCodeLabel(), text("settings.delete.sendCode"));
    // The second number is the wait in seconds before another code may be sent.
    host.codeAnswer = CodeSent{600, 60};
    model->deletion()->sendDeleteCode();
    test::drainEvents();
    const auto waitText = [](int seconds) {
        return L::text(QStringLiteral("settings.delete.wait"), {{QStringLiteral("seconds"), QString::number(seconds)}});
    };
    EXPECT_EQ(model->deletion()->sendCodeLabel(), waitText(60));
    EXPECT_FALSE(model->deletion()->sendCodeEnabled());
    model->deletion()->sendDeleteCode(); // during the wait: nothing
    // Half a second is left of the 60, and the label rounds it up to 1. The next 500 ms end the
    // wait exactly and bring the resend text, so the label never shows 0.
    clock.advance(std::chrono::milliseconds(59500));
    EXPECT_EQ(model->deletion()->sendCodeLabel(), waitText(1));
    clock.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(model->deletion()->sendCodeLabel(), text("auth.code.resend"));
    // One call in total: the press during the wait never reached the host.
    EXPECT_EQ(host.calls.count(QStringLiteral("sendDeleteCode")), 1);

    // A negative wait counts as none, so the button is enabled at once.
    host.codeAnswer = CodeSent{600, -5};
    model->deletion()->sendDeleteCode();
    test::drainEvents();
    EXPECT_TRUE(model->deletion()->sendCodeEnabled());
    // A text instead of CodeSent is a refusal, and it is shown as the box's error.
    host.codeAnswer = QStringLiteral("too many codes");
    model->deletion()->sendDeleteCode();
    test::drainEvents();
    EXPECT_EQ(model->deletion()->deleteError(), QStringLiteral("too many codes"));
    // The seventh digit is cut off, so what the field holds (123456) differs from what was typed.
    model->deletion()->setDeleteCode(QStringLiteral("1234567")); // cleaned: the error stays
    EXPECT_EQ(model->deletion()->deleteError(), QStringLiteral("too many codes"));
    model->deletion()->setDeleteCode(QStringLiteral("12345")); // already clean: the error goes
    EXPECT_EQ(model->deletion()->deleteError(), QString());
}

TEST_F(SettingsModelTest, DeletionWithThePassword)
{
    host.signIn(QStringLiteral("bob@example.com"));
    // The account has a password, so the box takes the password way.
    host.account = AccountInfo{QStringLiteral("bob@example.com"), std::nullopt, true, std::nullopt};
    const auto model = make();
    model->deletion()->openDeleteBox();
    test::drainEvents();
    // Sent as typed, never trimmed; a refusal stays in the box until the password is edited.
    model->deletion()->setDeletePassword(QStringLiteral(" pass word "));
    // A set answer is the host's refusal, and the gate keeps it back so that the running state can
    // be observed.
    host.deleteAnswer = QStringLiteral("wrong password");
    host.deleteGate.emplace();
    // The return value says whether a deletion was started, which is why the second press gives
    // false.
    EXPECT_TRUE(model->deletion()->confirmDelete());
    EXPECT_FALSE(model->deletion()->confirmDelete()); // a second press while it runs
    test::drainEvents();
    EXPECT_TRUE(model->deletion()->deleting());
    // Once the password is on its way the deletion can no longer be cancelled, unlike the wait for
    // the browser.
    EXPECT_FALSE(model->deletion()->cancelDeleteEnabled());
    host.deleteGate->setValue();
    test::drainEvents();
    // Two presses, one request.
    EXPECT_EQ(host.deletions.size(), 1);
    EXPECT_EQ(host.deletions.first().password(), QStringLiteral(" pass word "));
    EXPECT_EQ(model->deletion()->deleteError(), QStringLiteral("wrong password"));
    EXPECT_TRUE(model->deletion()->deleteOpen());
    model->deletion()->setDeletePassword(QStringLiteral(" pass word"));
    EXPECT_EQ(model->deletion()->deleteError(), QString());

    // With the gate and the refusal gone the next attempt succeeds within a single drain.
    host.deleteGate.reset();
    host.deleteAnswer.reset();
    EXPECT_TRUE(model->deletion()->confirmDelete());
    test::drainEvents();
    EXPECT_FALSE(model->deletion()->deleteOpen());
    EXPECT_FALSE(model->signedIn()); // refreshed after the deletion
    // The typed password is not kept once the box has closed.
    EXPECT_EQ(model->deletion()->deletePassword(), QString());
}

TEST_F(SettingsModelTest, AFailedLoginItemChangeShowsTheRealStateAndSaysSo)
{
    const auto model = make();
    model->general()->setLaunchAtLogin(true);
    EXPECT_TRUE(model->general()->launchAtLogin());
    EXPECT_EQ(model->general()->launchAtLoginProblem(), QString());
    // From here the host fails to change the login item, so switching it off leaves it on.
    host.loginItemWorks = false;
    model->general()->setLaunchAtLogin(false);
    // The switch must show what the system really does, not what was asked for, and the stored
    // setting has to agree with it.
    EXPECT_TRUE(model->general()->launchAtLogin());
    EXPECT_TRUE(host.store.settings().launchAtLogin);
    EXPECT_EQ(model->general()->launchAtLoginProblem(), text("settings.launchAtLogin.failed"));
}

TEST_F(SettingsModelTest, ExplanationOptionsKeepMeaningAndTableOrder)
{
    // Stored out of order and without "meaning". The model adds "meaning" and sorts by its own
    // table, giving meaning, etymology, synonyms.
    host.store.update([](AppSettings& s) { s.visibleDimensions = {"synonyms", "etymology"}; });
    // Makes the push to the server fail, so the note has to go from syncing to failed.
    host.pushWorks = false;
    const auto model = make();
    EXPECT_EQ(model->explanation()->dimensions(), (QStringList{"meaning", "etymology", "synonyms"}));
    model->explanation()->setDimension(QStringLiteral("meaning"), false); // never off
    model->explanation()->setDimension(QStringLiteral("collocations"), true);
    // Read before the drain: the push has not been answered yet.
    EXPECT_EQ(model->explanation()->syncNote(), text("settings.syncing"));
    test::drainEvents();
    // The new entry goes to its place in the table, between etymology and synonyms, and not to the
    // end. The choice stays stored although the push failed.
    EXPECT_EQ(host.store.settings().visibleDimensions,
              (QStringList{"meaning", "etymology", "collocations", "synonyms"}));
    EXPECT_EQ(model->explanation()->syncNote(), text("settings.syncFailed"));
    // The attempt to switch "meaning" off was stopped in the model, so only the second change
    // reached the host.
    EXPECT_EQ(host.calls.count(QStringLiteral("setExplanation")), 1);
}

TEST_F(SettingsModelTest, LanguagesAndUsageMode)
{
    // A language missing from the host's scripted list. It has to stay selectable, or the stored
    // choice could not be shown.
    host.store.update([](AppSettings& s) { s.nativeLanguage = QStringLiteral("ja"); });
    host.signIn(QStringLiteral("bob@example.com"));
    host.pushWorks = false;
    const auto model = make();
    // The stored language the server does not list comes first.
    const QVariantList choices = model->languages()->nativeChoices();
    // The stored language plus the two listed ones. Asserted because the entries are indexed
    // below.
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices[0].toMap().value("tag").toString(), QStringLiteral("ja"));
    EXPECT_EQ(choices[1].toMap().value("tag").toString(), QStringLiteral("es"));

    host.calls.clear();
    // Choosing the values already in use must do nothing, even after the event loop has run.
    model->languages()->setNativeLanguage(QStringLiteral("ja"));
    model->usage()->setUsageMode(QStringLiteral("learning"));
    test::drainEvents();
    EXPECT_TRUE(host.calls.isEmpty());

    model->languages()->setNativeLanguage(QStringLiteral("es"));
    EXPECT_EQ(model->languages()->nativeChanged(), L::text(QStringLiteral("settings.language.native.changed"),
                                                           {{QStringLiteral("lang"), QStringLiteral("Español")}}));
    test::drainEvents();
    // The order counts: the language is stored, the caches filled under the old one are cleared,
    // and only then are the settings saved and pushed.
    EXPECT_EQ(host.calls, (QStringList{"setLanguages", "clearServiceCaches", "saveSettings", "pushPreferences"}));
    // The settings handed over as the state before the change must still hold the old language.
    EXPECT_EQ(host.savedBefore.first().nativeLanguage, QStringLiteral("ja"));

    // The mode changes at once and is kept although the push fails; the failure just raises the
    // note.
    model->usage()->setUsageMode(QStringLiteral("work"));
    test::drainEvents();
    EXPECT_TRUE(model->usage()->usageNotSynced()); // signed in and the push failed
    EXPECT_EQ(model->usage()->usageMode(), QStringLiteral("work"));
}

TEST_F(SettingsModelTest, AutoPopAppListKeepsItsOrderAndNotes)
{
    // The two apps are added in the opposite order to the one the list shows. Firefox is known to
    // be unreadable, while gedit's readable is left unset.
    host.store.update([](AppSettings& s) {
        s.autoPop = AutoPopMode::chosen;
        s.autoPopApps[QStringLiteral("gedit")].name = QStringLiteral("Text Editor");
        s.autoPopApps[QStringLiteral("gedit")].enabled = true;
        s.autoPopApps[QStringLiteral("firefox")].name = QStringLiteral("Firefox");
        s.autoPopApps[QStringLiteral("firefox")].enabled = true;
        s.autoPopApps[QStringLiteral("firefox")].readable = false;
    });
    const auto model = make();
    // Asks the model for its rows again on each call, so it shows the list as it is at that
    // moment.
    const auto ids = [&] {
        QStringList result;
        for (const QVariant& row : model->autoPopUp()->autoApps())
            result.append(row.toMap().value("id").toString());
        return result;
    };
    EXPECT_EQ(ids(), (QStringList{"firefox", "gedit"}));
    EXPECT_EQ(model->autoPopUp()->autoApps()[0].toMap().value("readable"), QVariant(false));
    // Readable has three states: true, false, and null as long as nothing is known. Null must not
    // be taken for false.
    EXPECT_TRUE(model->autoPopUp()->autoApps()[1].toMap().value("readable").isNull()); // not known yet
    EXPECT_EQ(model->autoPopUp()->autoAppsNote(), text("writeBox.auto.apps.chosen"));
    // Switching one off keeps it in its place while the list shows.
    model->autoPopUp()->setAutoPopApp(QStringLiteral("firefox"), false, false);
    // If the row moved or vanished on being switched off, the user could not switch it straight
    // back on.
    EXPECT_EQ(ids(), (QStringList{"firefox", "gedit"}));
    EXPECT_FALSE(model->autoPopUp()->autoApps().first().toMap().value("on").toBool());
    // Two apps were on, and one is left.
    EXPECT_EQ(model->autoPopUp()->autoOn(), 1);

    // The search text is trimmed before use, so the note quotes "nothing" without the blanks
    // around it.
    model->autoPopUp()->setAutoAppSearch(QStringLiteral("  nothing  "));
    EXPECT_TRUE(model->autoPopUp()->autoApps().isEmpty());
    EXPECT_EQ(model->autoPopUp()->autoAppsNote(), L::text(QStringLiteral("writeBox.auto.apps.noMatch"),
                                                          {{QStringLiteral("query"), QStringLiteral("nothing")}}));
    // Clearing the search counts as a new search: the rows are built again from the stored apps,
    // and firefox, now off, drops out.
    model->autoPopUp()->setAutoAppSearch(QString());
    EXPECT_EQ(ids(), (QStringList{"gedit"})); // a new search rebuilds the rows
}

TEST_F(SettingsModelTest, SignOutRunsOnceAndOpensTheBoxForUnsyncedSaves)
{
    host.signIn(QStringLiteral("bob@example.com"));
    // This step makes the model open the sign-out box instead of signing out.
    host.signOutStep = SignOut::step(3, false, false);
    const auto model = make();
    model->accountAction();
    model->accountAction(); // while the check runs
    test::drainEvents();
    // The second press came while the first check was running and must not start another one.
    EXPECT_EQ(host.calls.count(QStringLiteral("syncBeforeSignOut")), 1);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("showSignOut")));
    // Opening the box ends the run, so the button works again while the user decides.
    EXPECT_FALSE(model->signingOut());

    // With this step nothing stands in the way, and signOut() goes through without a box.
    host.signOutStep = SignOut::Step::signOut();
    model->signOut();
    test::drainEvents();
    EXPECT_FALSE(model->signedIn());
    // The same action depends on the state: signed out, it opens the login window.
    model->accountAction();
    EXPECT_TRUE(host.calls.contains(QStringLiteral("showLoginWindow")));
}

TEST_F(SettingsModelTest, CancelWhileTheBrowserConfirmsKeepsTheBoxOpen)
{
    host.signIn(QStringLiteral("bob@example.com"));
    // Declared before the model, which holds a callback that writes to it.
    int forward = 0;
    // The hooks are built here rather than through make(), because the test needs bringForward to
    // count its calls.
    SettingsModel::Hooks hooks;
    hooks.bringForward = [&forward] { ++forward; };
    host.scriptLanguages();
    SettingsModel model(host, std::move(hooks));
    model.deletion()->openDeleteBox();
    test::drainEvents();
    model.deletion()->deleteWithProvider(QStringLiteral("google"));
    EXPECT_TRUE(model.deletion()->deleting());
    EXPECT_TRUE(model.deletion()->waitingForBrowser());
    // As long as the browser has not confirmed, nothing has been deleted, so cancelling is allowed
    // although a deletion is running.
    EXPECT_TRUE(model.deletion()->cancelDeleteEnabled());
    model.deletion()->deleteWithProvider(QStringLiteral("google")); // while one runs: nothing
    test::drainEvents();
    model.deletion()->cancelDelete();
    // The cancelled sign-in ends on its own time, so the test waits for the state instead of
    // relying on a single drain.
    ASSERT_TRUE(test::runUntil([&] { return !model.deletion()->waitingForBrowser(); }));
    EXPECT_FALSE(model.deletion()->deleting());
    EXPECT_TRUE(model.deletion()->deleteOpen());
    EXPECT_EQ(model.deletion()->deleteError(), QString()); // a cancellation says nothing
    // The window comes forward once when the browser step ends, also after a cancellation and in
    // spite of the second press.
    EXPECT_EQ(forward, 1);
    // Without a confirmation the host must never be asked to delete the account.
    EXPECT_TRUE(host.deletions.isEmpty());
}

} // namespace
} // namespace vantrop
