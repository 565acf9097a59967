// The windows flow: settings, onboarding, help, the account box and the sign-in windows.
#include "app/shell/WindowsCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/HotkeyCoordinator.h"
#include "app/shell/NetworkServices.h"
#include "app/shell/ScreenshotCoordinator.h"
#include "app/shell/SessionCoordinator.h"
#include "app/shell/SharedDesktop.h"
#include "app/shell/StatusCoordinator.h"

#include "app/ask/AskFeed.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/onboarding/OnboardingController.h"
#include "app/settings/HelpHost.h"
#include "app/settings/HelpWindowController.h"
#include "app/settings/SettingsHost.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/DesktopIntegration.h"
#include "app/shell/PanelCoordinator.h"
#include "app/shell/SavesCoordinator.h"
#include "app/shell/SyncCoordinator.h"
#include "app/shell/WritingCoordinator.h"
#include "app/signin/LoginModel.h"
#include "app/signin/LoginWindowController.h"
#include "app/signin/SignOutModel.h"
#include "app/signin/SignOutWindowController.h"
#include "app/signin/UsageModeWindowController.h"
#include "app/ui/DockPolicy.h"
#include "app/ui/Notifier.h"
#include "app/ui/SidebarWindow.h"
#include "app/ui/UiModule.h"
#include "app/writebox/AutoPopController.h"
#include "app/writebox/WriteBoxController.h"
#include "capture/HotkeyGesture.h"
#include "core/account/AccountDeletion.h"
#include "core/account/AccountInfo.h"
#include "core/account/AccountRequests.h"
#include "core/account/CodeSent.h"
#include "core/account/DesktopSignIn.h"
#include "core/account/SignInRules.h"
#include "core/api/ApiClient.h"
#include "core/foundation/Async.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/Errors.h"
#include "core/foundation/FirstLanguage.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/SpeechVoices.h"
#include "platform/atspi/FieldReader.h"
#include "platform/autostart/LoginItem.h"
#include "platform/desktop/SettingsApp.h"
#include "platform/session/AccessibilitySwitch.h"
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

namespace vantrop {

namespace {

using Kind = platform::HotkeyCenter::Kind;

// The auto pop-up's consent asked for from the settings window, which shows the outcome either way.
QCoro::Task<> confirmInSettings(QPointer<AppDelegate> delegate, AutoPopMode mode)
{
    // The delegate can be gone before the task starts or while the consent box is open, so the
    // pointer is tested on both sides of the await.
    if (!delegate)
        co_return;
    co_await delegate->writing().confirmAutoPop(mode);
    if (delegate)
        delegate->windowsFlow().refreshSettingsWindow();
}

} // namespace

// The settings window's view of the delegate.
class SettingsHostAdapter final : public SettingsHost {
public:
    // Holds a plain reference, so the delegate must outlive the adapter and the window that uses
    // it.
    explicit SettingsHostAdapter(AppDelegate& delegate) : d(delegate) {}

    QCoro::Task<SignOut::Step> syncBeforeSignOut(bool afterSyncRequest) override
    {
        return d.session().syncBeforeSignOut(afterSyncRequest);
    }
    void signOut() override { d.session().signOut(); }
    SettingsStore& settings() override { return d.stores().settings(); }
    ApiClient& api() override { return d.stores().api(); }
    DesktopSignIn& browserSignIn() override { return d.services().browserSignIn(); }

    std::optional<QString> hotkeyProblem(Kind kind) override { return d.windowsFlow().hotkeyProblem(kind); }
    std::optional<QString> setHotkey(const HotkeyGesture& gesture, Kind kind) override
    {
        return d.capture().hotkeys().setHotkey(gesture, kind);
    }
    void pauseHotkeys(bool paused) override { d.capture().hotkeys().pauseHotkeys(paused); }
    HotkeyCheck quickTranslateHotkeyProblem() override
    {
        // Off, or no hot-key centre to ask: nothing to say.
        if (d.stores().settings().settings().quickTranslateHotkey.trimmed().isEmpty())
            return {false, std::nullopt};
        const std::optional<QString> problem = d.capture().hotkeys().quickTranslateHotkeyProblem();
        // No problem and no registration means that the keys were not taken at all, which must not
        // be reported as a working hot key.
        if (!problem && !d.capture().hotkeys().isQuickTranslateRegistered())
            return {false, std::nullopt};
        // Reached with a problem to show, or with none when the gesture is registered.
        return {true, problem};
    }
    std::optional<QString> setQuickTranslateHotkey(std::optional<HotkeyGesture> gesture) override
    {
        return d.capture().hotkeys().setQuickTranslateHotkey(std::move(gesture));
    }

    void setCopyCopy(bool on) override { d.windowsFlow().setCopyCopy(on); }
    bool setLaunchAtLogin(bool on) override { return d.windowsFlow().setLaunchAtLogin(on); }
    // Asks a fresh login item each time instead of the stored setting, so a change made outside
    // the application shows up.
    bool launchAtLogin() override { return loginItem()->isEnabled(); }
    void setSidebarOnTop(bool on) override { d.windowsFlow().setSidebarOnTop(on); }
    void setTheme(ThemeChoice theme) override { d.windowsFlow().setTheme(theme); }
    void setWritingStats(bool on) override { d.windowsFlow().setWritingStats(on); }
    void setSpeechVoice(const QString& voice) override { d.windowsFlow().setSpeechVoice(voice); }
    void setExplanation(const QString& level, const QStringList& dimensions) override
    {
        d.windowsFlow().setExplanation(level, dimensions);
    }
    void setAutoPopKinds(bool native, bool mixed, bool english) override
    {
        d.writing().setAutoPopKinds(native, mixed, english);
    }
    void setAutoPopApp(const QString& id, const QString& name, bool enabled, bool nativeToo) override
    {
        d.writing().setAutoPopApp(id, name, enabled, nativeToo);
    }
    AutoPopMode confirmAutoPop(AutoPopMode mode) override
    {
        // The consent box is modal and answers later; the window shows the stored mode until then and is refreshed
        // when the mode is set.
        QPointer<AppDelegate> weak(&d);
        // The task gets a weak pointer, not `this`: the adapter and the window may be gone by the
        // time the user answers.
        spawnOnMain(&d, [weak, mode] { return confirmInSettings(weak, mode); });
        return d.stores().settings().settings().autoPop;
    }
    bool setLanguages(const std::optional<QString>& ui, const std::optional<QString>& native) override
    {
        return d.setLanguages(ui, native);
    }
    void saveSettings(const AppSettings& before) override { d.sync().saveSettings(before); }
    void sendPanelSettings() override { d.panels().sendPanelSettings(); }

    bool accessibilityEnabled() override
    {
        // Without a field reader the answer is false.
        return d.desktop().fields() && d.desktop().fields()->isAccessibilityEnabled();
    }
    // X11 hands any client the screens' pixels.
    bool screenRecordingAllowed() override { return QGuiApplication::platformName() == QLatin1String("xcb"); }
    QCoro::Task<bool> notificationsAvailable() override
    {
        // Turns the notifier's callback into something to await. The lambda sets the value through
        // its own copy of `answer`, which relies on copies of a OneShot sharing one state.
        OneShot<bool> answer;
        d.notifier().isAuthorized([answer](bool available) mutable { answer.setValue(available); });
        co_return co_await answer;
    }
    bool canOpenNotificationSettings() override
    {
        return platform::settingsCommand(platform::SettingsPage::notifications).has_value();
    }
    void openNotificationSettings() override
    {
        // The qualification is needed: inside this class the bare name would find this member
        // instead of the free function.
        if (!vantrop::openNotificationSettings())
            Log::info(QStringLiteral("settings.notifications"), QStringLiteral("no settings application"));
    }
    void enableAccessibility() override
    {
        if (!platform::setAccessibilityEnabled(true))
            Log::warn(QStringLiteral("accessibility.enable"), QStringLiteral("the bus refused"));
    }

    void showLoginWindow(const std::optional<QString>& email) override
    {
        // The hook is empty until installWindows() has run; the request is then ignored.
        if (d.windows().showLogin)
            d.windows().showLogin(email);
    }
    void showPasswordReset() override
    {
        const std::optional<Session> session = d.stores().api().currentSession();
        // With or without a session the optional passed on holds a value, so showLoginWindow()
        // takes its reset branch rather than the plain sign-in.
        showLoginWindow(session ? session->user.email : QString());
    }
    void showPermissionGuide() override { d.capture().screenshots().showPermissionGuide(); }
    void showSignOut(const SignOut::Step& step) override
    {
        if (d.windows().showSignOut)
            d.windows().showSignOut(step);
    }

    QCoro::Task<std::optional<AccountInfo>> accountInfo() override { return d.windowsFlow().accountInfo(); }
    QCoro::Task<std::variant<CodeSent, QString>> sendDeleteCode() override { return d.windowsFlow().sendDeleteCode(); }
    QCoro::Task<std::optional<QString>> deleteAccount(AccountDeletion deletion) override
    {
        return d.windowsFlow().deleteAccount(std::move(deletion));
    }
    QCoro::Task<bool> pushPreferences() override { return d.sync().pushPreferences(); }
    QCoro::Task<bool> setUsageMode(QString mode) override { return d.setUsageMode(std::move(mode)); }
    void clearServiceCaches() override { d.services().clearServiceCaches(); }

    // Static, so that setLaunchAtLogin() can use it without an adapter. The entry is made for the
    // path of the running executable.
    static std::unique_ptr<platform::LoginItem> loginItem()
    {
        return platform::makeXdgAutostart(QCoreApplication::applicationFilePath());
    }

private:
    AppDelegate& d;
};

QString WindowsCoordinator::hotkeyString(Kind kind)
{
    return m_app.capture().hotkeys().hotkeyString(kind);
}

std::optional<QString> WindowsCoordinator::hotkeyProblem(Kind kind)
{
    return m_app.capture().hotkeys().hotkeyProblem(kind);
}

void WindowsCoordinator::setCopyCopy(bool on)
{
    // The store is changed before updateWatcher(), which is given no value and so depends on the
    // setting being in place.
    m_app.stores().settings().update([&](AppSettings& settings) { settings.copyCopyEnabled = on; });
    m_app.stores().settings().save();
    m_app.capture().updateWatcher();
    spawnOnMain(this, [this] { return m_app.status().refreshStatusMenu(); });
}

// Returns whether the system ended up in the state asked for, not whether the call raised an
// error.
bool WindowsCoordinator::setLaunchAtLogin(bool on)
{
    const std::unique_ptr<platform::LoginItem> item = SettingsHostAdapter::loginItem();
    // A failure is only logged, because the state read back below decides the result.
    try {
        if (on)
            item->enable();
        else
            item->disable();
    } catch (...) {
        Log::warn(QStringLiteral("loginitem"), errorTypeName(std::current_exception()));
    }
    // What the autostart folders now say is what is stored and shown, whatever was asked.
    const bool enabled = item->isEnabled();
    m_app.stores().settings().update([&](AppSettings& settings) { settings.launchAtLogin = enabled; });
    m_app.stores().settings().save();
    // If enable() throws and the entry is still absent, false is stored and false returned;
    // switching off what is already off returns true.
    return enabled == on;
}

void WindowsCoordinator::setSidebarOnTop(bool on)
{
    m_app.stores().settings().update([&](AppSettings& settings) { settings.sidebarOnTop = on; });
    m_app.stores().settings().save();
    for (const QPointer<CaptureWindowController>& window : m_app.capture().captureWindows()) {
        // The list holds weak pointers, so closed windows show up as null. Windows in another
        // mode, or without a sidebar window yet, are passed over.
        if (!window || window->mode() != CaptureWindowController::Mode::sidebar || !window->sidebarWindow())
            continue;
        SidebarWindow* sidebar = window->sidebarWindow();
        sidebar->setOnTop(on);
        // An on-top sidebar is taken out of the DockPolicy and a normal one handed to it, so the
        // policy has to follow each switch of the flag.
        if (on)
            DockPolicy::shared().forget(sidebar);
        else
            DockPolicy::shared().show(sidebar);
    }
}

void WindowsCoordinator::setTheme(ThemeChoice theme)
{
    m_app.stores().settings().update([&](AppSettings& settings) { settings.theme = theme; });
    m_app.stores().settings().save();
    applyTheme(theme);
}

void WindowsCoordinator::setWritingStats(bool on)
{
    m_app.stores().settings().update([&](AppSettings& settings) { settings.writingStats = on; });
    m_app.stores().settings().save();
}

void WindowsCoordinator::setSpeechVoice(const QString& voice)
{
    // Normalized before it is stored, so readers of the setting do not meet the raw input.
    const QString normalized = SpeechVoices::normalize(voice);
    m_app.stores().settings().update([&](AppSettings& settings) {
        settings.speechVoice = normalized;
        // Set with each call, even when the normalized voice equals the one already stored.
        settings.speechVoicePicked = true;
    });
    m_app.stores().settings().save();
}

void WindowsCoordinator::setExplanation(const QString& level, const QStringList& dimensions)
{
    // Both values change in one update, so the store is not left with a new level and old
    // dimensions.
    m_app.stores().settings().update([&](AppSettings& settings) {
        settings.explainDetailLevel = level;
        settings.visibleDimensions = dimensions;
    });
    m_app.stores().settings().save();
}

// Keeps at most one settings window: an open one is shown again, and a new one is made only after
// the close hook has cleared the pointer.
void WindowsCoordinator::showSettings()
{
    // The controller gets the host by reference, so the host is kept here and reused by later
    // windows instead of being made for each.
    if (!m_settingsHost)
        m_settingsHost = std::make_shared<SettingsHostAdapter>(m_app);
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsWindowController(*m_settingsHost, m_app.engine());
        // The hook holds weak pointers to both sides, since either the coordinator or the window
        // can go first.
        QPointer<WindowsCoordinator> weak(this);
        QPointer<SettingsWindowController> window = m_settingsWindow;
        m_settingsWindow->setHooks({[weak, window] {
            // The comparison keeps a late close of an old window from clearing the pointer to a
            // newer one.
            if (weak && weak->m_settingsWindow == window) {
                weak->m_settingsWindow = nullptr;
                weak->m_app.capture().hotkeys().pauseHotkeys(
                    false); // a recording ended by the close gives every key back
            }
            // Deleted later, not at once: the hook is called by the controller, whose code is
            // still running at this point.
            if (window)
                window->deleteLater();
        }});
    }
    m_settingsWindow->show();
}

SettingsWindowController* WindowsCoordinator::settingsWindow() const
{
    return m_settingsWindow;
}

void WindowsCoordinator::refreshSettingsWindow()
{
    // Does nothing while the window is closed; the settingsChanged and signedInChanged hooks can
    // therefore call it at any time.
    if (m_settingsWindow)
        m_settingsWindow->model().refresh();
}

std::optional<QString> WindowsCoordinator::lastEmail() const
{
    return m_app.stores().settings().settings().lastEmail;
}

bool WindowsCoordinator::isSignedIn() const
{
    return m_app.stores().api().isSignedIn();
}

OnboardingSignIn WindowsCoordinator::makeSignIn(const QString& email, std::function<void()> done, QObject* parent)
{
    // The account requests go to the server in use, as the sign-in window's do.
    LoginSetup setup = LoginSetup::standard();
    // The same choice goes into the setup and into the model's own argument; the two must name one
    // server.
    setup.server = m_app.server().choice;
    // The model is created with `parent`, which ties its lifetime to the caller's object and not
    // to this coordinator.
    auto* model =
        new LoginModel(m_app.session(), email, m_app.server().choice, std::move(done), std::move(setup), parent);
    return {model, QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Signin/LoginView.qml"))};
}

void WindowsCoordinator::showOnboarding(bool force)
{
    if (!m_onboarding) {
        // Read only when a window is created, so `force` has no effect on one that is already
        // open. With languageChosen true, the step appears only when forced.
        const bool includeLanguageStep = force || !m_app.stores().settings().settings().languageChosen;
        m_onboarding = new OnboardingController(*this, includeLanguageStep, m_app.engine());
        QPointer<WindowsCoordinator> weak(this);
        QPointer<OnboardingController> window = m_onboarding;
        m_onboarding->setHooks({[weak, window] {
            // Same rule as for the settings window: only the window still stored here may clear
            // the pointer.
            if (weak && weak->m_onboarding == window)
                weak->m_onboarding = nullptr;
            if (window)
                window->deleteLater();
        }});
    }
    m_onboarding->show();
}

OnboardingController* WindowsCoordinator::onboarding() const
{
    return m_onboarding;
}

void WindowsCoordinator::chooseLanguages(const FirstLanguage& language)
{
    // The languages and the two flags change in one update. languagesToPush has to be set before
    // the sync at the end is started, since it marks the choice as not yet sent.
    m_app.stores().settings().update([&](AppSettings& settings) {
        settings.uiLanguage = language.storedAppLanguage();
        settings.nativeLanguage = language.explanationLanguage();
        settings.languageChosen = true;
        settings.languagesToPush = true;
    });
    m_app.stores().settings().save();
    // A copy of what was stored, so the log line and the language set below use the same values.
    const AppSettings now = m_app.stores().settings().settings();
    Log::info(QStringLiteral("language.set"),
              QStringLiteral("ui=%1 native=%2 first-run").arg(now.uiLanguage, now.nativeLanguage));
    // Set before the panels and the status menu are refreshed, so that their lookups through L use
    // the new language.
    L::setLanguage(now.uiLanguage);
    m_app.services().clearServiceCaches(); // answers in the former native language are not shown again
    m_app.panels().sendPanelSettings();
    spawnOnMain(this, [this] { return m_app.status().refreshStatusMenu(); });
    // The choice reaches the server now, not at the next round.
    if (m_app.stores().api().isSignedIn())
        spawnOnMain(this, [this] { return m_app.sync().syncNow(SyncTrigger::manual); });
}

// Keeps both languages as they are and does not set languagesToPush, so skipping marks nothing to
// send. languageChosen is still set, so showOnboarding() leaves the language step out unless
// forced.
void WindowsCoordinator::skipLanguageChoice()
{
    m_app.stores().settings().update([](AppSettings& settings) { settings.languageChosen = true; });
    m_app.stores().settings().save();
    const AppSettings now = m_app.stores().settings().settings();
    Log::info(QStringLiteral("language.skip"),
              QStringLiteral("ui=%1 native=%2").arg(now.uiLanguage, now.nativeLanguage));
}

void WindowsCoordinator::requestNotificationPermission(std::function<void(bool)> completion)
{
    // Notifications are allowed wherever a notification server answers; there is nothing to ask the user.
    QPointer<WindowsCoordinator> weak(this);
    // The answer can come after the coordinator is gone. The settings are then not opened, but the
    // completion is still called, so its caller does not wait for nothing.
    m_app.notifier().isAuthorized([weak, completion = std::move(completion)](bool granted) {
        if (!granted && weak)
            openNotificationSettings();
        // An empty completion is allowed.
        if (completion)
            completion(granted);
    });
}

void WindowsCoordinator::showFirstRunHint()
{
    m_app.session().setSidebarAfterLogin(false);
    const QString stored = m_app.stores().settings().settings().screenshotHotkey;
    // A stored text that does not parse as a gesture is shown as it stands; one that does is shown
    // by its label.
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
    m_app.notify(
        L::text(QStringLiteral("tray.firstRun"), {{QStringLiteral("hotkey"), gesture ? gesture->label() : stored}}));
    if (m_app.stores().api().isSignedIn())
        showMainLater();
}

void WindowsCoordinator::showMainLater()
{
    // Queued, so the window opens only after the current event handler has returned. With `this`
    // as the context, the call is dropped if the coordinator is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested when the call runs, not when it is queued, so a hook installed in between is
            // used.
            if (m_app.windows().showMain)
                m_app.windows().showMain();
        },
        Qt::QueuedConnection);
}

// The help window's view of the delegate.
class HelpHostAdapter final : public HelpHost {
public:
    explicit HelpHostAdapter(AppDelegate& delegate) : d(delegate) {}

    FeedbackDiagnostics diagnostics() override { return d.windowsFlow().diagnostics(); }
    void copyText(const QString& text) override { d.writing().copyOwnText(text); }
    void openUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }
    void showSnack(const QString& message, const QRectF& near) override { d.saves().showSnack(message, near); }

private:
    // A plain reference: the delegate must outlive this adapter, which showHelp() keeps for later
    // windows.
    AppDelegate& d;
};

FeedbackDiagnostics WindowsCoordinator::diagnostics() const
{
    const AppSettings settings = m_app.stores().settings().settings();
    FeedbackDiagnostics diagnostics;
    diagnostics.appVersion = QString::fromUtf8(ClientInfo::buildVersion);
    diagnostics.osVersion = FeedbackDiagnostics::currentOsVersion();
    // Taken from L, so it is the language in use, while the explanation language below is the
    // stored setting.
    diagnostics.uiLanguage = L::language();
    diagnostics.explanationLanguage = settings.nativeLanguage;
    diagnostics.usageMode = settings.usageMode;
    // The account field is left as it was constructed when nobody is signed in.
    if (const std::optional<Session> session = m_app.stores().api().currentSession())
        diagnostics.account = session->user.email;
    return diagnostics;
}

void WindowsCoordinator::showHelp()
{
    // Made once and kept, because show() receives the host by reference. No pointer to the help
    // window itself is stored here.
    if (!m_helpHost)
        m_helpHost = std::make_shared<HelpHostAdapter>(m_app);
    HelpWindowController::show(*m_helpHost, m_app.engine());
}

// Prefers the server's answer and falls back to what the current session knows. Null means that
// neither could supply the account.
QCoro::Task<std::optional<AccountInfo>> WindowsCoordinator::accountInfo()
{
    QPointer<WindowsCoordinator> self(this);
    try {
        co_return co_await m_app.stores().account().accountInfo();
    } catch (...) {
        Log::warn(QStringLiteral("account.read"), errorTypeName(std::current_exception()));
    }
    // The fallback reads m_app, so the coordinator has to be alive still after the failed request.
    if (!self)
        co_return std::nullopt;
    const std::optional<Session> session = m_app.stores().api().currentSession();
    // Tests whether the value is present, not whether it is true: an account known to have no
    // password passes, an unknown one gives null. This also makes the dereference below valid.
    if (!session || !session->user.hasPassword)
        co_return std::nullopt;
    // Refers into the local copy of the session, which lives until the result has been built.
    const SessionUser& user = session->user;
    co_return AccountInfo{user.email, user.displayName, *user.hasPassword, user.providers};
}

// The variant holds a CodeSent on success and the text to show to the user on failure.
QCoro::Task<std::variant<CodeSent, QString>> WindowsCoordinator::sendDeleteCode()
{
    try {
        // A NeedLoginError is caught first, so that an ended session gets its own text instead of
        // the one from deleteMessage().
        co_return co_await m_app.stores().account().sendDeleteCode();
    } catch (const NeedLoginError&) {
        co_return L::text(QStringLiteral("settings.delete.sessionExpired"));
    } catch (const std::exception& error) {
        co_return SignInRules::deleteMessage(error);
    }
}

// A null result means success; a string is the error to show. Local data is touched only after the
// request has succeeded, so a refused deletion leaves it in place.
QCoro::Task<std::optional<QString>> WindowsCoordinator::deleteAccount(AccountDeletion deletion)
{
    QPointer<WindowsCoordinator> self(this);
    try {
        co_await m_app.stores().account().deleteAccount(std::move(deletion));
    } catch (const NeedLoginError&) {
        co_return L::text(QStringLiteral("settings.delete.sessionExpired"));
    } catch (const std::exception& error) {
        co_return SignInRules::deleteMessage(error);
    }
    // The request has already succeeded here, so the result is still success, but nothing may be
    // reached through m_app.
    if (!self)
        co_return std::nullopt;
    clearAccountTraces();
    // Forgets the remembered address, the owner of the data and the preferences waiting to be
    // sent, so that the next account does not take over changes made under the deleted one.
    m_app.stores().settings().update([](AppSettings& settings) {
        settings.lastEmail.reset();
        settings.dataOwner.reset();
        settings.pendingPreferences.clear();
    });
    m_app.stores().settings().save();
    Log::info(QStringLiteral("auth.deleted"));
    // The last use of the coordinator; after this await nothing is read from it, so no further
    // test of `self` follows.
    co_await m_app.status().refreshStatus();
    co_return std::nullopt;
}

void WindowsCoordinator::clearAccountTraces()
{
    // The sign-out's local steps, then everything a later account must not find (clearLocalData).
    m_app.saves().closeSavedToast();
    m_app.session().clearLocalData();
}

// Fills the hooks through which other parts open windows without knowing this class. Callers test
// them for being empty, so calls before this point do nothing. The lambdas hold a plain `this`, so
// the hooks must not be called once the coordinator is gone.
void WindowsCoordinator::installWindows()
{
    m_app.windows().showLogin = [this](std::optional<QString> resetEmail) { showLoginWindow(std::move(resetEmail)); };
    m_app.windows().showMain = [this] { m_app.capture().showMainWindow(); };
    m_app.windows().showSignOut = [this](std::optional<SignOut::Step> step) { showSignOutWindow(step); };
    // Reads the weak pointer at the time of the call, so it turns false as soon as the window is
    // closed.
    m_app.windows().signOutShowing = [this] { return bool(m_signOutWindow); };
    m_app.windows().showUsageMode = [this] { showUsageModeWindow(); };
    m_app.windows().showOnboarding = [this](bool force) { showOnboarding(force); };
    // The open settings window follows changes made elsewhere (the status menu, a sign-in or sign-out).
    m_app.windows().settingsChanged = [this] { refreshSettingsWindow(); };
    m_app.windows().signedInChanged = [this] { refreshSettingsWindow(); };
}

// An address in `resetEmail` opens the password reset; without one the ordinary sign-in is shown.
void WindowsCoordinator::showLoginWindow(std::optional<QString> resetEmail)
{
    if (!m_loginWindow) {
        // The account requests go to the server in use.
        LoginSetup setup = LoginSetup::standard();
        setup.server = m_app.server().choice;
        // The last address and the server are read only when the window is created; an open window
        // keeps what it was given.
        m_loginWindow = new LoginWindowController(m_app.session(),
                                                  m_app.stores().settings().settings().lastEmail.value_or(QString()),
                                                  &m_app.engine(), std::move(setup));
        QPointer<WindowsCoordinator> weak(this);
        QPointer<LoginWindowController> window = m_loginWindow;
        m_loginWindow->setHooks({[weak, window] {
            // Only the window still stored here may clear the pointer, so a late close does not
            // lose a newer one.
            if (weak && weak->m_loginWindow == window)
                weak->m_loginWindow = nullptr;
            if (window)
                window->deleteLater();
        }});
    }
    // Applies to a reused window too: a reset request moves an open sign-in window to the reset.
    if (resetEmail)
        m_loginWindow->showReset(*resetEmail);
    else
        m_loginWindow->present();
}

// Shows one sign-out window at a time. An open window wins and is only brought up, and the step
// passed in is then ignored.
void WindowsCoordinator::showSignOutWindow(std::optional<SignOut::Step> step)
{
    if (m_signOutWindow) {
        m_signOutWindow->present();
        return;
    }
    // Without a step and without an open window there is nothing to show.
    if (!step)
        return;
    std::unique_ptr<SignOutModel> model = SignOutModel::make(*step, m_app.session());
    // No model for this step means that there is nothing to ask, so the sign-out happens at once
    // without a window.
    if (!model) {
        m_app.session().signOut();
        return;
    }
    // The controller takes over the model, so `model` is empty from here on.
    m_signOutWindow = new SignOutWindowController(std::move(model), &m_app.engine());
    QPointer<WindowsCoordinator> weak(this);
    QPointer<SignOutWindowController> window = m_signOutWindow;
    m_signOutWindow->setHooks({[weak, window] {
        if (weak && weak->m_signOutWindow == window)
            weak->m_signOutWindow = nullptr;
        if (window)
            window->deleteLater();
    }});
    m_signOutWindow->present();
}

void WindowsCoordinator::showUsageModeWindow()
{
    if (!m_usageModeWindow) {
        QPointer<WindowsCoordinator> weak(this);
        // The choice handler holds the coordinator weakly, so a mode picked after it is gone is
        // ignored.
        m_usageModeWindow = new UsageModeWindowController(
            [weak](const QString& mode) {
                if (weak)
                    weak->m_app.chooseUsageMode(mode);
            },
            &m_app.engine());
        QPointer<UsageModeWindowController> window = m_usageModeWindow;
        m_usageModeWindow->setHooks({[weak, window] {
            // Clears the pointer only for this same window, so the next call makes a new one.
            if (weak && weak->m_usageModeWindow == window)
                weak->m_usageModeWindow = nullptr;
            if (window)
                window->deleteLater();
        }});
    }
    m_usageModeWindow->present();
}

WindowsCoordinator::WindowsCoordinator(AppDelegate& app) : m_app(app) {}

WindowsCoordinator::~WindowsCoordinator() = default;

UserDefaults& WindowsCoordinator::userDefaults()
{
    return m_app.stores().defaults();
}

LoginWindowController* WindowsCoordinator::loginWindow() const
{
    return m_loginWindow.data();
}

// Covers the sign-in, sign-out and usage mode windows; settings, onboarding and help are not
// closed here.
void WindowsCoordinator::closeWindows()
{
    // Deleted at once, because deleteLater() would need the event loop to run again. A window that
    // is already gone gives a null pointer, which delete accepts, and the weak pointers clear
    // themselves.
    delete m_loginWindow.data();
    delete m_signOutWindow.data();
    delete m_usageModeWindow.data();
}

} // namespace vantrop
