// The application delegate's first-run side: the onboarding window and what its steps ask of the application, and
// the help window.
#include "app/shell/AppDelegate.h"
#include "app/shell/DesktopIntegration.h"
#include "app/shell/PanelCoordinator.h"
#include "app/shell/SavesCoordinator.h"
#include "app/shell/SyncCoordinator.h"
#include "app/shell/WritingCoordinator.h"

#include "app/onboarding/OnboardingController.h"
#include "app/settings/HelpHost.h"
#include "app/settings/HelpWindowController.h"
#include "app/signin/LoginModel.h"

#include "app/ui/Notifier.h"
#include "capture/HotkeyGesture.h"
#include "core/api/ApiClient.h"
#include "core/foundation/Async.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/FirstLanguage.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"

#include <QDesktopServices>
#include <QPointer>

namespace vantrop {

std::optional<QString> AppDelegate::lastEmail() const
{
    return m_settings->settings().lastEmail;
}

bool AppDelegate::isSignedIn() const
{
    return m_api->isSignedIn();
}

// The model is handed to the given parent, and the caller receives it together with the address of
// the view that displays it.
OnboardingSignIn AppDelegate::makeSignIn(const QString& email, std::function<void()> done, QObject* parent)
{
    // The account requests go to the server in use, as the sign-in window's do.
    LoginSetup setup = LoginSetup::standard();
    setup.server = m_server.choice;
    auto* model = new LoginModel(*this, email, m_server.choice, std::move(done), std::move(setup), parent);
    return {model, QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Signin/LoginView.qml"))};
}

// Shows the open window again if there is one. The force flag counts only when a window is
// created, so it does not add the language step to one already open.
void AppDelegate::showOnboarding(bool force)
{
    if (!m_onboarding) {
        // With languageChosen true and force false the step is left out; either force or a choice
        // not yet made brings it in.
        const bool includeLanguageStep = force || !m_settings->settings().languageChosen;
        m_onboarding = new OnboardingController(*this, includeLanguageStep, engine());
        QPointer<AppDelegate> weak(this);
        QPointer<OnboardingController> window = m_onboarding;
        // Clears the member only if it still points to this window, so a late call cannot drop a
        // newer one. Once it is cleared, the next showOnboarding builds a fresh controller.
        m_onboarding->setHooks({[weak, window] {
            if (weak && weak->m_onboarding == window)
                weak->m_onboarding = nullptr;
            // The controller holds this very hook, so deletion waits for the event loop instead of
            // destroying the callback while it runs.
            if (window)
                window->deleteLater();
        }});
    }
    m_onboarding->show();
}

OnboardingController* AppDelegate::onboarding() const
{
    return m_onboarding;
}

// Stores the choice before applying it: the settings are saved, then the interface language,
// caches, panels and status menu follow from the stored values.
void AppDelegate::chooseLanguages(const FirstLanguage& language)
{
    m_settings->update([&](AppSettings& settings) {
        settings.uiLanguage = language.storedAppLanguage();
        settings.nativeLanguage = language.explanationLanguage();
        settings.languageChosen = true;
        // Set only for a real choice; skipLanguageChoice leaves it alone.
        settings.languagesToPush = true;
    });
    m_settings->save();
    const AppSettings now = m_settings->settings();
    Log::info(QStringLiteral("language.set"),
              QStringLiteral("ui=%1 native=%2 first-run").arg(now.uiLanguage, now.nativeLanguage));
    L::setLanguage(now.uiLanguage);
    clearServiceCaches(); // answers in the former native language are not shown again
    m_panels->sendPanelSettings();
    spawnOnMain(this, [this] { return refreshStatusMenu(); });
    // The choice reaches the server now, not at the next round.
    if (m_api->isSignedIn())
        spawnOnMain(this, [this] { return m_sync->syncNow(SyncTrigger::manual); });
}

// Marks the step as done without touching either language, so a later unforced showOnboarding
// leaves the step out.
void AppDelegate::skipLanguageChoice()
{
    m_settings->update([](AppSettings& settings) { settings.languageChosen = true; });
    m_settings->save();
    const AppSettings now = m_settings->settings();
    Log::info(QStringLiteral("language.skip"),
              QStringLiteral("ui=%1 native=%2").arg(now.uiLanguage, now.nativeLanguage));
}

void AppDelegate::requestNotificationPermission(std::function<void(bool)> completion)
{
    // Notifications are allowed wherever a notification server answers; there is nothing to ask the user.
    QPointer<AppDelegate> weak(this);
    // The completion is moved into the callback so that it lives until the answer arrives. It is
    // called even if the delegate has gone by then; only the opening of the settings depends on
    // the delegate.
    m_notifier->isAuthorized([weak, completion = std::move(completion)](bool granted) {
        if (!granted && weak)
            openNotificationSettings();
        if (completion)
            completion(granted);
    });
}

// Tells the user which key takes a screenshot, then brings up the main window if someone is signed
// in.
void AppDelegate::showFirstRunHint()
{
    m_sidebarAfterLogin = false;
    const QString stored = m_settings->settings().screenshotHotkey;
    const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(stored);
    // A setting that cannot be parsed is shown as it is stored, so the hint still names something.
    notify(L::text(QStringLiteral("tray.firstRun"), {{QStringLiteral("hotkey"), gesture ? gesture->label() : stored}}));
    if (m_api->isSignedIn())
        showMainLater();
}

void AppDelegate::showMainLater()
{
    // Queued, so the window opens after the current call has returned to the event loop. Because
    // the delegate is the context object, the call is dropped if the delegate is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested when the queued call runs, not when it is queued, so a hook set in between is
            // still used.
            if (m_windows.showMain)
                m_windows.showMain();
        },
        Qt::QueuedConnection);
}

// The help window's view of the delegate.
class HelpHostAdapter final : public HelpHost {
public:
    explicit HelpHostAdapter(AppDelegate& delegate) : d(delegate) {}

    FeedbackDiagnostics diagnostics() override { return d.diagnostics(); }
    void copyText(const QString& text) override { d.m_writing->copyOwnText(text); }
    void openUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }
    void showSnack(const QString& message, const QRectF& near) override { d.m_saves->showSnack(message, near); }

private:
    // A plain reference, so the adapter must not be used after the delegate is destroyed.
    AppDelegate& d;
};

FeedbackDiagnostics AppDelegate::diagnostics() const
{
    const AppSettings settings = m_settings->settings();
    FeedbackDiagnostics diagnostics;
    diagnostics.appVersion = QString::fromUtf8(ClientInfo::buildVersion);
    diagnostics.osVersion = FeedbackDiagnostics::currentOsVersion();
    // Takes the language in force, whereas the explanation language and usage mode come from the
    // stored settings.
    diagnostics.uiLanguage = L::language();
    diagnostics.explanationLanguage = settings.nativeLanguage;
    diagnostics.usageMode = settings.usageMode;
    // When nobody is signed in there is no session, and the account field keeps its default.
    if (const std::optional<Session> session = m_api->currentSession())
        diagnostics.account = session->user.email;
    return diagnostics;
}

void AppDelegate::showHelp()
{
    // Made on the first request and kept in the member, because show receives a reference and a
    // local adapter would be gone when this method returns.
    if (!m_helpHost)
        m_helpHost = std::make_shared<HelpHostAdapter>(*this);
    HelpWindowController::show(*m_helpHost, engine());
}

} // namespace vantrop
