// The windows flow: the settings window and its handlers, the onboarding (OnboardingHost) and help windows, the
// account operations of the delete-account box, and the sign-in, sign-out and usage-mode windows. The delegate owns
// it; the session itself (sign-in, sign-out, server) stays the delegate's.
#pragma once

#include "app/onboarding/OnboardingHost.h"
#include "core/foundation/AppSettings.h"
#include "core/library/SignOut.h"
#include "platform/x11/HotkeyCenter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace vantrop {

class AccountDeletion;
class AppDelegate;
class HelpHostAdapter;
class LoginWindowController;
class OnboardingController;
class SettingsHostAdapter;
class SettingsWindowController;
class SignOutWindowController;
class UsageModeWindowController;
struct AccountInfo;
struct CodeSent;
struct FeedbackDiagnostics;
struct FirstLanguage;

class WindowsCoordinator : public QObject, public OnboardingHost {
    Q_OBJECT
public:
    explicit WindowsCoordinator(AppDelegate& app);
    ~WindowsCoordinator() override;

    // Fills in the delegate's window hooks.
    void installWindows();
    void showLoginWindow(std::optional<QString> resetEmail);
    void showSignOutWindow(std::optional<SignOut::Step> step);
    void showUsageModeWindow();
    // The main window on a later turn of the event loop.
    void showMainLater();
    // The sign-in window while it is open.
    LoginWindowController* loginWindow() const;
    // The sign-in, sign-out and usage-mode windows go (before the engine that draws them).
    void closeWindows();

    // Settings.
    void showSettings() override;
    void setCopyCopy(bool on);
    // Writes or removes the autostart entry and stores what the folders then say; false when that is not what was
    // asked.
    bool setLaunchAtLogin(bool on);
    void setSidebarOnTop(bool on);
    void setTheme(ThemeChoice theme);
    void setWritingStats(bool on);
    void setSpeechVoice(const QString& voice);
    void setExplanation(const QString& level, const QStringList& dimensions);
    // The open settings window (tests), and its model read again.
    SettingsWindowController* settingsWindow() const;
    void refreshSettingsWindow();

    // Onboarding (OnboardingHost).
    std::optional<QString> lastEmail() const override;
    bool isSignedIn() const override;
    UserDefaults& userDefaults() override;
    // The sign-in pages of onboarding's last step, for the server in use.
    OnboardingSignIn makeSignIn(const QString& email, std::function<void()> done, QObject* parent) override;
    // The stored text of a kind's hot key.
    QString hotkeyString(platform::HotkeyCenter::Kind kind) override;
    // Why a kind's stored hot key does not work ("settings.hotkey.bad", ".system", ".taken"); nullopt while registered.
    std::optional<QString> hotkeyProblem(platform::HotkeyCenter::Kind kind) override;
    // The onboarding's language step: stores both languages (to be pushed), switches the interface language.
    void chooseLanguages(const FirstLanguage& language) override;
    // The language step was closed: the choice counts as made, both languages unchanged.
    void skipLanguageChoice() override;
    // Answers later, on the main thread, whether a notification server answers; opens the desktop's notification
    // settings when none does.
    void requestNotificationPermission(std::function<void(bool)> completion) override;
    // The end of onboarding: the notice naming the screenshot key and, when signed in, the main window.
    void showFirstRunHint() override;
    // Opens the onboarding window, or brings the open one forward; `force`: "--onboarding" was given.
    void showOnboarding(bool force);
    OnboardingController* onboarding() const;

    // Help.
    // The help window: the open one brought forward, else a new one.
    void showHelp();
    // What the feedback mail says about this application and system.
    FeedbackDiagnostics diagnostics() const;

    // The account.
    QCoro::Task<std::optional<AccountInfo>> accountInfo();
    // The code's timing, or the message to show.
    QCoro::Task<std::variant<CodeSent, QString>> sendDeleteCode();
    // nullopt on success, else the message to show.
    QCoro::Task<std::optional<QString>> deleteAccount(AccountDeletion deletion);

private:
    // Drops what this machine holds of the signed-in account, after its deletion.
    void clearAccountTraces();

    AppDelegate& m_app;
    QPointer<LoginWindowController> m_loginWindow;
    QPointer<SignOutWindowController> m_signOutWindow;
    QPointer<UsageModeWindowController> m_usageModeWindow;
    QPointer<OnboardingController> m_onboarding;
    std::shared_ptr<HelpHostAdapter> m_helpHost;         // made with the first help window
    std::shared_ptr<SettingsHostAdapter> m_settingsHost; // made with the first settings window
    QPointer<SettingsWindowController> m_settingsWindow;
};

} // namespace vantrop
