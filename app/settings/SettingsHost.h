// What the settings window needs of the application: the settings store, the API client, the hot keys, the login
// item, the languages, the account and the windows it opens. The application delegate implements it.
#pragma once

#include "capture/HotkeyGesture.h"
#include "core/account/AccountDeletion.h"
#include "core/account/AccountInfo.h"
#include "core/account/CodeSent.h"
#include "core/foundation/AppSettings.h"
#include "core/library/SignOut.h"
#include "platform/x11/HotkeyCenter.h"

#include <QString>
#include <QStringList>

#include <qcorotask.h>

#include <optional>
#include <variant>

namespace vantrop {

class ApiClient;
class DesktopSignIn;
class SettingsStore;

// The state of the quick-translate key: `known` false when the application cannot tell whether it is registered
// (no status line); else `problem`, none when it works.
struct HotkeyCheck {
    bool known = true;
    std::optional<QString> problem;
    bool operator==(const HotkeyCheck&) const = default;
};

// Every operation is called on the main thread. The host outlives every model that holds it.
class SettingsHost {
public:
    using Kind = platform::HotkeyCenter::Kind;

    virtual ~SettingsHost() = default;

    // The sign-out: a bounded last sync, then the step to take (as the sign-out box's host does); and the
    // sign-out itself, which keeps the retry queue's items.
    virtual QCoro::Task<SignOut::Step> syncBeforeSignOut(bool afterSyncRequest) = 0;
    virtual void signOut() = 0;

    // The one settings store (read and updated by the model; saved by the host's operations).
    virtual SettingsStore& settings() = 0;
    // The API client: its stored session names the account; the language list is fetched through it.
    virtual ApiClient& api() = 0;
    // The browser confirmation of a provider.
    virtual DesktopSignIn& browserSignIn() = 0;

    // Hot keys. The problem of a field's configured key (screenshot, clipboard, writeBox), none when it works.
    virtual std::optional<QString> hotkeyProblem(Kind kind) = 0;
    // Stores and registers a recorded key for screenshot, clipboard or writeBox; the text to show, none on success
    // (a refused key leaves the previous keys registered).
    virtual std::optional<QString> setHotkey(const HotkeyGesture& gesture, Kind kind) = 0;
    // true: releases the global keys (also the lent grammar key and the auto pop-up's keys) so that a recording
    // sees them; false: registers them again without notices.
    virtual void pauseHotkeys(bool paused) = 0;
    virtual HotkeyCheck quickTranslateHotkeyProblem() = 0;
    // Stores (none: switches off) and registers the quick-translate key; the text to show, none on success.
    virtual std::optional<QString> setQuickTranslateHotkey(std::optional<HotkeyGesture> gesture) = 0;

    // Switches and choices; each stores, saves and applies.
    virtual void setCopyCopy(bool on) = 0;
    // Registers or removes the login item and stores the state the system reports; whether the change worked.
    virtual bool setLaunchAtLogin(bool on) = 0;
    // Whether the login item is registered now.
    virtual bool launchAtLogin() = 0;
    virtual void setSidebarOnTop(bool on) = 0;
    virtual void setTheme(ThemeChoice theme) = 0;
    virtual void setWritingStats(bool on) = 0;
    virtual void setSpeechVoice(const QString& voice) = 0;
    virtual void setExplanation(const QString& level, const QStringList& dimensions) = 0;
    virtual void setAutoPopKinds(bool native, bool mixed, bool english) = 0;
    virtual void setAutoPopApp(const QString& id, const QString& name, bool enabled, bool nativeToo) = 0;
    // Asks for consent before switching the auto pop-up on; the mode actually set.
    virtual AutoPopMode confirmAutoPop(AutoPopMode mode) = 0;
    // Applies an interface and/or native language; true when the native language changed.
    virtual bool setLanguages(const std::optional<QString>& ui, const std::optional<QString>& native) = 0;
    // Marks every synced preference key that differs from `before` as pending.
    virtual void saveSettings(const AppSettings& before) = 0;
    // Sends every open web panel the current settings.
    virtual void sendPanelSettings() = 0;

    // Permissions as this desktop knows them.
    virtual bool accessibilityEnabled() = 0;
    virtual bool screenRecordingAllowed() = 0;
    // Whether a notification server answers.
    virtual QCoro::Task<bool> notificationsAvailable() = 0;
    // Whether a known settings program that opens the desktop's notification settings is installed, and opening it.
    virtual bool canOpenNotificationSettings() = 0;
    virtual void openNotificationSettings() = 0;
    // Turns the accessibility bus on.
    virtual void enableAccessibility() = 0;

    // Windows.
    virtual void showLoginWindow(const std::optional<QString>& email) = 0;
    // The sign-in window at the password reset for the signed-in e-mail.
    virtual void showPasswordReset() = 0;
    virtual void showPermissionGuide() = 0;
    // The sign-out box (the sign-in window's box) for a step that asks for it; the host refreshes the open
    // settings window when it ends.
    virtual void showSignOut(const SignOut::Step& step) = 0;

    // The account; none when it cannot be read and the session does not know.
    virtual QCoro::Task<std::optional<AccountInfo>> accountInfo() = 0;
    // The code's timing, or the text to show.
    virtual QCoro::Task<std::variant<CodeSent, QString>> sendDeleteCode() = 0;
    // None on success, else the text to show.
    virtual QCoro::Task<std::optional<QString>> deleteAccount(AccountDeletion deletion) = 0;
    // Pushes the pending preference keys; true when the push worked.
    virtual QCoro::Task<bool> pushPreferences() = 0;
    // Stores, applies and pushes the usage mode; true when the push worked.
    virtual QCoro::Task<bool> setUsageMode(QString mode) = 0;
    // Empties the answer caches of the language services.
    virtual void clearServiceCaches() = 0;
};

} // namespace vantrop
