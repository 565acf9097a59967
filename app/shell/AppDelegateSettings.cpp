// The application delegate's settings handlers: hot keys recorded in the settings window (and paused while one is
// recorded), double copy, start at login, the sidebar on top, the theme and the other stored choices.
#include "app/bubble/CaptureWindowController.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/settings/SettingsHost.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/DesktopIntegration.h"
#include "app/shell/PanelCoordinator.h"
#include "app/shell/SyncCoordinator.h"
#include "app/shell/WritingCoordinator.h"
#include "app/ui/DockPolicy.h"
#include "app/ui/Notifier.h"
#include "app/ui/SidebarWindow.h"
#include "app/writebox/AutoPopController.h"
#include "core/api/ApiClient.h"
#include "platform/atspi/FieldReader.h"
#include "platform/desktop/SettingsApp.h"
#include "platform/session/AccessibilitySwitch.h"

#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/foundation/SpeechVoices.h"
#include "platform/autostart/LoginItem.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace vantrop {

namespace {

using Kind = platform::HotkeyCenter::Kind;

// The auto pop-up's consent asked for from the settings window, which shows the outcome either way.
QCoro::Task<> confirmInSettings(QPointer<AppDelegate> delegate, AutoPopMode mode)
{
    if (!delegate)
        co_return;
    co_await delegate->writing().confirmAutoPop(mode);
    if (delegate)
        delegate->refreshSettingsWindow();
}

} // namespace

// The settings window's view of the delegate.
class SettingsHostAdapter final : public SettingsHost {
public:
    explicit SettingsHostAdapter(AppDelegate& delegate) : d(delegate) {}

    QCoro::Task<SignOut::Step> syncBeforeSignOut(bool afterSyncRequest) override
    {
        return d.syncBeforeSignOut(afterSyncRequest);
    }
    void signOut() override { d.signOut(); }
    SettingsStore& settings() override { return d.settings(); }
    ApiClient& api() override { return d.api(); }
    DesktopSignIn& browserSignIn() override { return d.browserSignIn(); }

    std::optional<QString> hotkeyProblem(Kind kind) override { return d.hotkeyProblem(kind); }
    std::optional<QString> setHotkey(const HotkeyGesture& gesture, Kind kind) override
    {
        return d.m_capture->setHotkey(gesture, kind);
    }
    void pauseHotkeys(bool paused) override { d.m_capture->pauseHotkeys(paused); }
    HotkeyCheck quickTranslateHotkeyProblem() override
    {
        // Off, or no hot-key centre to ask: nothing to say.
        if (d.settings().settings().quickTranslateHotkey.trimmed().isEmpty())
            return {false, std::nullopt};
        const std::optional<QString> problem = d.m_capture->quickTranslateHotkeyProblem();
        if (!problem && !d.m_capture->isQuickTranslateRegistered())
            return {false, std::nullopt};
        return {true, problem};
    }
    std::optional<QString> setQuickTranslateHotkey(std::optional<HotkeyGesture> gesture) override
    {
        return d.m_capture->setQuickTranslateHotkey(std::move(gesture));
    }

    void setCopyCopy(bool on) override { d.setCopyCopy(on); }
    bool setLaunchAtLogin(bool on) override { return d.setLaunchAtLogin(on); }
    bool launchAtLogin() override { return loginItem()->isEnabled(); }
    void setSidebarOnTop(bool on) override { d.setSidebarOnTop(on); }
    void setTheme(ThemeChoice theme) override { d.setTheme(theme); }
    void setWritingStats(bool on) override { d.setWritingStats(on); }
    void setSpeechVoice(const QString& voice) override { d.setSpeechVoice(voice); }
    void setExplanation(const QString& level, const QStringList& dimensions) override
    {
        d.setExplanation(level, dimensions);
    }
    void setAutoPopKinds(bool native, bool mixed, bool english) override
    {
        d.m_writing->setAutoPopKinds(native, mixed, english);
    }
    void setAutoPopApp(const QString& id, const QString& name, bool enabled, bool nativeToo) override
    {
        d.m_writing->setAutoPopApp(id, name, enabled, nativeToo);
    }
    AutoPopMode confirmAutoPop(AutoPopMode mode) override
    {
        // The consent box is modal and answers later; the window shows the stored mode until then and is refreshed
        // when the mode is set.
        QPointer<AppDelegate> weak(&d);
        spawnOnMain(&d, [weak, mode] { return confirmInSettings(weak, mode); });
        return d.settings().settings().autoPop;
    }
    bool setLanguages(const std::optional<QString>& ui, const std::optional<QString>& native) override
    {
        return d.setLanguages(ui, native);
    }
    void saveSettings(const AppSettings& before) override { d.m_sync->saveSettings(before); }
    void sendPanelSettings() override { d.m_panels->sendPanelSettings(); }

    bool accessibilityEnabled() override { return d.m_fields && d.m_fields->isAccessibilityEnabled(); }
    // X11 hands any client the screens' pixels.
    bool screenRecordingAllowed() override { return QGuiApplication::platformName() == QLatin1String("xcb"); }
    QCoro::Task<bool> notificationsAvailable() override
    {
        OneShot<bool> answer;
        d.m_notifier->isAuthorized([answer](bool available) mutable { answer.setValue(available); });
        co_return co_await answer;
    }
    bool canOpenNotificationSettings() override
    {
        return platform::settingsCommand(platform::SettingsPage::notifications).has_value();
    }
    void openNotificationSettings() override
    {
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
        if (d.windows().showLogin)
            d.windows().showLogin(email);
    }
    void showPasswordReset() override
    {
        const std::optional<Session> session = d.api().currentSession();
        showLoginWindow(session ? session->user.email : QString());
    }
    void showPermissionGuide() override { d.m_capture->showPermissionGuide(); }
    void showSignOut(const SignOut::Step& step) override
    {
        if (d.windows().showSignOut)
            d.windows().showSignOut(step);
    }

    QCoro::Task<std::optional<AccountInfo>> accountInfo() override { return d.accountInfo(); }
    QCoro::Task<std::variant<CodeSent, QString>> sendDeleteCode() override { return d.sendDeleteCode(); }
    QCoro::Task<std::optional<QString>> deleteAccount(AccountDeletion deletion) override
    {
        return d.deleteAccount(std::move(deletion));
    }
    QCoro::Task<bool> pushPreferences() override { return d.m_sync->pushPreferences(); }
    QCoro::Task<bool> setUsageMode(QString mode) override { return d.setUsageMode(std::move(mode)); }
    void clearServiceCaches() override { d.clearServiceCaches(); }

    static std::unique_ptr<platform::LoginItem> loginItem()
    {
        return platform::makeXdgAutostart(QCoreApplication::applicationFilePath());
    }

private:
    AppDelegate& d;
};

QString AppDelegate::hotkeyString(Kind kind)
{
    return m_capture->hotkeyString(kind);
}

std::optional<QString> AppDelegate::hotkeyProblem(Kind kind)
{
    return m_capture->hotkeyProblem(kind);
}

void AppDelegate::setCopyCopy(bool on)
{
    m_settings->update([&](AppSettings& settings) { settings.copyCopyEnabled = on; });
    m_settings->save();
    m_capture->updateWatcher();
    spawnOnMain(this, [this] { return refreshStatusMenu(); });
}

bool AppDelegate::setLaunchAtLogin(bool on)
{
    const std::unique_ptr<platform::LoginItem> item = SettingsHostAdapter::loginItem();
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
    m_settings->update([&](AppSettings& settings) { settings.launchAtLogin = enabled; });
    m_settings->save();
    return enabled == on;
}

void AppDelegate::setSidebarOnTop(bool on)
{
    m_settings->update([&](AppSettings& settings) { settings.sidebarOnTop = on; });
    m_settings->save();
    for (const QPointer<CaptureWindowController>& window : m_capture->captureWindows()) {
        if (!window || window->mode() != CaptureWindowController::Mode::sidebar || !window->sidebarWindow())
            continue;
        SidebarWindow* sidebar = window->sidebarWindow();
        sidebar->setOnTop(on);
        if (on)
            DockPolicy::shared().forget(sidebar);
        else
            DockPolicy::shared().show(sidebar);
    }
}

void AppDelegate::setTheme(ThemeChoice theme)
{
    m_settings->update([&](AppSettings& settings) { settings.theme = theme; });
    m_settings->save();
    applyTheme(theme);
}

void AppDelegate::setWritingStats(bool on)
{
    m_settings->update([&](AppSettings& settings) { settings.writingStats = on; });
    m_settings->save();
}

void AppDelegate::setSpeechVoice(const QString& voice)
{
    const QString normalized = SpeechVoices::normalize(voice);
    m_settings->update([&](AppSettings& settings) {
        settings.speechVoice = normalized;
        settings.speechVoicePicked = true;
    });
    m_settings->save();
}

void AppDelegate::setExplanation(const QString& level, const QStringList& dimensions)
{
    m_settings->update([&](AppSettings& settings) {
        settings.explainDetailLevel = level;
        settings.visibleDimensions = dimensions;
    });
    m_settings->save();
}

void AppDelegate::showSettings()
{
    if (!m_settingsHost)
        m_settingsHost = std::make_shared<SettingsHostAdapter>(*this);
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsWindowController(*m_settingsHost, engine());
        QPointer<AppDelegate> weak(this);
        QPointer<SettingsWindowController> window = m_settingsWindow;
        m_settingsWindow->setHooks({[weak, window] {
            if (weak && weak->m_settingsWindow == window) {
                weak->m_settingsWindow = nullptr;
                weak->m_capture->pauseHotkeys(false); // a recording ended by the close gives every key back
            }
            if (window)
                window->deleteLater();
        }});
    }
    m_settingsWindow->show();
}

SettingsWindowController* AppDelegate::settingsWindow() const
{
    return m_settingsWindow;
}

void AppDelegate::refreshSettingsWindow()
{
    if (m_settingsWindow)
        m_settingsWindow->model().refresh();
}

} // namespace vantrop
