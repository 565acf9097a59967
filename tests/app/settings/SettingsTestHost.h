// A host of the settings window that stores into a real SettingsStore (a file in a temporary folder), answers
// from a script and records what it was asked. Asynchronous answers wait for their gate when one is set.
//
//     SettingsTestHost host;
//     host.accountGate.emplace();                 // the account read waits ...
//     model.openDeleteBox();
//     host.accountGate->setValue();               // ... until released
#pragma once

#include "app/settings/HotkeyRecorder.h"
#include "app/settings/SettingsHost.h"
#include "core/account/AccountRequests.h"
#include "core/account/DesktopSignIn.h"
#include "core/api/ApiClient.h"
#include "core/api/InMemorySessionStore.h"
#include "core/foundation/Async.h"
#include "core/foundation/SettingsStore.h"
#include "support/FakeTransport.h"

#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace vantrop::test {

// Stands in for the application behind the settings model: the setters write into the store, so a
// test reads the outcome back from the same place the model does, while many operations also
// append their name to the call list. Scripted fields decide what the answering methods return,
// and a test sets them before the model asks. The API objects are built on one another, transport
// and sessions first, then client, requests and desktop sign-in, so their declaration order has to
// stay. A coroutine without a gate runs through without waiting; a gated one stops until the test
// releases it.
class SettingsTestHost : public SettingsHost {
public:
    // Declared before the store because the store's path comes from it. Members are destroyed in
    // reverse, so the store is gone before the folder removes itself from disk.
    QTemporaryDir folder;
    SettingsStore store{folder.filePath(QStringLiteral("settings.json"))};
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<InMemorySessionStore> sessions = std::make_shared<InMemorySessionStore>();
    // Shares the transport and the session store with the test, so signIn() and signOut() change
    // what the client sees. It takes its clock from the transport as well.
    ApiClient client{transport,
                     sessions,
                     [] { return QUrl(QStringLiteral("https://api.test")); },
                     ClientInfo{QStringLiteral("1.0"), false},
                     [] { return QString(); },
                     transport->clockFunction()};
    AccountRequests requests{client};
    // The second argument receives an address and finishes at once without opening it, so no test
    // starts a real browser.
    DesktopSignIn desktop{requests, [](QUrl) -> QCoro::Task<> { co_return; }, QStringLiteral("g"), QStringLiteral("a"),
                          std::chrono::seconds(10)};

    // Scripted answers.
    std::map<Kind, QString> problems;       // hotkeyProblem()
    // An entry makes the setter return its text before the store is touched, so the old hot key
    // stays stored.
    std::map<Kind, QString> refusals;       // setHotkey() and setQuickTranslateHotkey() refuse with these
    HotkeyCheck quickCheck;                 // quickTranslateHotkeyProblem()
    // With loginItemWorks false this keeps its former value, and that value is also what gets
    // stored.
    bool loginItem = false;                 // the login item's state
    bool loginItemWorks = true;             // setLaunchAtLogin() changes it
    // The answer may differ from the question: asked for chosen while this is all, the host stores
    // and returns all.
    AutoPopMode consent = AutoPopMode::all; // confirmAutoPop() answers this for a mode other than off
    std::optional<AccountInfo> account;
    std::variant<CodeSent, QString> codeAnswer = CodeSent{600, 60};
    // Empty means that the deletion succeeds, which also clears the session; a text is the failure
    // shown to the user and leaves the session in place.
    std::optional<QString> deleteAnswer;
    // Answers both pushPreferences() and setUsageMode().
    bool pushWorks = true;
    SignOut::Step signOutStep = SignOut::Step::signOut();
    // Emplace it before the model asks: accountInfo() looks at it once, so a gate added later does
    // not hold a request that already passed.
    std::optional<OneShot<>> accountGate;
    std::optional<OneShot<>> deleteGate;

    // Records.
    QStringList calls;  // names of the operations called, in order
    QList<bool> pauses; // pauseHotkeys() arguments
    QList<AccountDeletion> deletions;
    QList<AppSettings> savedBefore; // saveSettings() arguments

    // The server's language list for the next model: Spanish and French.
    void scriptLanguages()
    {
        transport->enqueue(
            QStringLiteral("/api/v1/languages"),
            FakeTransport::ok(JSONValue::object(
                {{"languages", JSONArray{JSONValue::object({{"tag", "es"}, {"nativeName", "Español"}}),
                                         JSONValue::object({{"tag", "fr"}, {"nativeName", "Français"}})}}})));
    }

    // Puts a session straight into the store without any request. Only the user's address is
    // filled in; the other fields keep their defaults.
    void signIn(const QString& email)
    {
        SessionUser user;
        user.email = email;
        sessions->save(Session{QStringLiteral("access"), QStringLiteral("refresh"), user});
    }

    QCoro::Task<SignOut::Step> syncBeforeSignOut(bool) override
    {
        calls.append(QStringLiteral("syncBeforeSignOut"));
        co_return signOutStep;
    }
    // Clears the store the client shares, so the client has no session afterwards either.
    void signOut() override
    {
        calls.append(QStringLiteral("signOut"));
        sessions->clear();
    }

    SettingsStore& settings() override { return store; }
    ApiClient& api() override { return client; }
    DesktopSignIn& browserSignIn() override { return desktop; }

    std::optional<QString> hotkeyProblem(Kind kind) override
    {
        const auto found = problems.find(kind);
        return found == problems.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    // Records the call first, then refuses or stores, so a refused attempt still appears in the
    // call list.
    std::optional<QString> setHotkey(const HotkeyGesture& gesture, Kind kind) override
    {
        calls.append(QStringLiteral("setHotkey"));
        if (const auto refused = refusals.find(kind); refused != refusals.end())
            return refused->second;
        store.update([&](AppSettings& s) {
            // A reference, so that the assignment below changes the settings and not a copy. Kinds
            // other than screenshot and clipboard end in the writing box's field; quick translate
            // has its own setter.
            QString& field = kind == Kind::screenshot  ? s.screenshotHotkey
                             : kind == Kind::clipboard ? s.clipboardHotkey
                                                       : s.writeBoxHotkey;
            field = gesture.description();
        });
        return std::nullopt;
    }
    void pauseHotkeys(bool paused) override
    {
        // The argument list gives the exact sequence of pauses; the call list places them among
        // the other operations.
        pauses.append(paused);
        calls.append(paused ? QStringLiteral("pause") : QStringLiteral("resume"));
    }
    HotkeyCheck quickTranslateHotkeyProblem() override { return quickCheck; }
    std::optional<QString> setQuickTranslateHotkey(std::optional<HotkeyGesture> gesture) override
    {
        calls.append(QStringLiteral("setQuickTranslateHotkey"));
        if (const auto refused = refusals.find(Kind::quickTranslate); refused != refusals.end())
            return refused->second;
        // No gesture stores an empty string, which is how quick translate is kept switched off.
        store.update([&](AppSettings& s) { s.quickTranslateHotkey = gesture ? gesture->description() : QString(); });
        return std::nullopt;
    }

    void setCopyCopy(bool on) override
    {
        store.update([&](AppSettings& s) { s.copyCopyEnabled = on; });
    }
    bool setLaunchAtLogin(bool on) override
    {
        calls.append(QStringLiteral("setLaunchAtLogin"));
        if (loginItemWorks)
            loginItem = on;
        // Stores the state reached, not the one asked for. Asked for true with loginItemWorks
        // false and the item off, it stores false and returns false.
        store.update([&](AppSettings& s) { s.launchAtLogin = loginItem; });
        return loginItemWorks;
    }
    bool launchAtLogin() override { return loginItem; }
    void setSidebarOnTop(bool on) override
    {
        store.update([&](AppSettings& s) { s.sidebarOnTop = on; });
    }
    void setTheme(ThemeChoice theme) override
    {
        store.update([&](AppSettings& s) { s.theme = theme; });
    }
    void setWritingStats(bool on) override
    {
        store.update([&](AppSettings& s) { s.writingStats = on; });
    }
    void setSpeechVoice(const QString& voice) override
    {
        store.update([&](AppSettings& s) {
            s.speechVoice = voice;
            // Set with the voice, so that the settings tell a voice the user picked from a default
            // one.
            s.speechVoicePicked = true;
        });
    }
    void setExplanation(const QString& level, const QStringList& dimensions) override
    {
        calls.append(QStringLiteral("setExplanation"));
        store.update([&](AppSettings& s) {
            s.explainDetailLevel = level;
            s.visibleDimensions = dimensions;
        });
    }
    void setAutoPopKinds(bool native, bool mixed, bool english) override
    {
        store.update([&](AppSettings& s) {
            s.autoPopNative = native;
            s.autoPopMixed = mixed;
            s.autoPopEnglish = english;
        });
    }
    void setAutoPopApp(const QString& id, const QString& name, bool enabled, bool nativeToo) override
    {
        store.update([&](AppSettings& s) {
            // Adds an entry for an id not stored yet. Fields of an existing entry that are not
            // assigned here keep their values, such as whether the application can be read.
            AutoPopApp& app = s.autoPopApps[id];
            app.name = name;
            app.enabled = enabled;
            app.nativeToo = nativeToo;
        });
    }
    AutoPopMode confirmAutoPop(AutoPopMode mode) override
    {
        calls.append(QStringLiteral("confirmAutoPop"));
        // Switching off needs no consent, so it is taken as asked; for another mode the scripted
        // consent replaces the request.
        const AutoPopMode set = mode == AutoPopMode::off ? mode : consent;
        store.update([&](AppSettings& s) { s.autoPop = set; });
        return set;
    }
    bool setLanguages(const std::optional<QString>& ui, const std::optional<QString>& native) override
    {
        calls.append(QStringLiteral("setLanguages"));
        bool changed = false;
        store.update([&](AppSettings& s) {
            if (ui)
                s.uiLanguage = *ui;
            // The result reports a changed native language alone: a new interface language, or the
            // same native one again, returns false. An absent argument leaves its setting as it
            // is.
            if (native && s.nativeLanguage != *native) {
                s.nativeLanguage = *native;
                changed = true;
            }
        });
        return changed;
    }
    void saveSettings(const AppSettings& before) override
    {
        calls.append(QStringLiteral("saveSettings"));
        // Keeps the argument for the test to look at; the store is not written here.
        savedBefore.append(before);
    }
    void sendPanelSettings() override { calls.append(QStringLiteral("sendPanelSettings")); }

    bool accessibilityOn = false;
    bool accessibilityEnabled() override { return accessibilityOn; }
    bool screenRecordingAllowed() override { return true; }
    bool notificationsOn = true;
    bool notificationSettingsInstalled = true;
    QCoro::Task<bool> notificationsAvailable() override { co_return notificationsOn; }
    bool canOpenNotificationSettings() override { return notificationSettingsInstalled; }
    void openNotificationSettings() override { calls.append(QStringLiteral("openNotificationSettings")); }
    void enableAccessibility() override { accessibilityOn = true; }

    void showLoginWindow(const std::optional<QString>&) override { calls.append(QStringLiteral("showLoginWindow")); }
    void showPasswordReset() override { calls.append(QStringLiteral("showPasswordReset")); }
    void showPermissionGuide() override { calls.append(QStringLiteral("showPermissionGuide")); }
    void showSignOut(const SignOut::Step&) override { calls.append(QStringLiteral("showSignOut")); }

    QCoro::Task<std::optional<AccountInfo>> accountInfo() override
    {
        calls.append(QStringLiteral("accountInfo"));
        const std::optional<AccountInfo> answer = account; // the answer of the moment of the request
        if (accountGate) {
            // The copy shares its state with the member, so releasing the member wakes this wait,
            // and it lives in the coroutine, so the wait does not depend on the optional keeping
            // its value.
            OneShot<> gate = *accountGate;
            co_await gate;
        }
        co_return answer;
    }
    QCoro::Task<std::variant<CodeSent, QString>> sendDeleteCode() override
    {
        calls.append(QStringLiteral("sendDeleteCode"));
        co_return codeAnswer;
    }
    QCoro::Task<std::optional<QString>> deleteAccount(AccountDeletion deletion) override
    {
        calls.append(QStringLiteral("deleteAccount"));
        // Recorded ahead of the gate, so a test can look at the request while the answer is still
        // held back.
        deletions.append(deletion);
        if (deleteGate) {
            OneShot<> gate = *deleteGate;
            co_await gate;
        }
        // Read after the gate, unlike the account's answer: a test may still script the outcome
        // while the deletion waits.
        if (!deleteAnswer)
            sessions->clear();
        co_return deleteAnswer;
    }
    QCoro::Task<bool> pushPreferences() override
    {
        calls.append(QStringLiteral("pushPreferences"));
        co_return pushWorks;
    }
    QCoro::Task<bool> setUsageMode(QString mode) override
    {
        calls.append(QStringLiteral("setUsageMode"));
        // The mode is stored even when pushWorks is false; the result tells only whether the
        // change was synced.
        store.update([&](AppSettings& s) { s.usageMode = mode; });
        co_return pushWorks;
    }
    void clearServiceCaches() override { calls.append(QStringLiteral("clearServiceCaches")); }
};

} // namespace vantrop::test
