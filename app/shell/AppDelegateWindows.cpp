// The application delegate's windows: sign-in, sign-out box and usage mode, built when asked for and dropped when
// they close; the main window is the sidebar (AppDelegateSidebar.cpp).
#include "app/shell/AppDelegate.h"
#include "app/shell/CaptureCoordinator.h"

#include "app/signin/LoginModel.h"
#include "app/signin/LoginWindowController.h"
#include "app/signin/SignOutModel.h"
#include "app/signin/SignOutWindowController.h"
#include "app/signin/UsageModeWindowController.h"
#include "app/ui/UiModule.h"
#include "core/account/DesktopSignIn.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace vantrop {

QQmlEngine& AppDelegate::engine()
{
    if (!m_engine) {
        chooseQuickRenderer(); // every window is drawn through this engine: the choice is made before the first one
        m_engine = std::make_unique<QQmlEngine>();
        prepareEngine(*m_engine);
    }
    return *m_engine;
}

void AppDelegate::warmView(const QUrl& view)
{
    for (const std::unique_ptr<QQmlComponent>& warm : m_warmViews)
        if (warm->url() == view)
            return;
    // Compiled on the loader's thread while the caller waits for something else; kept so that the window that
    // shows it finds it in the engine's cache.
    m_warmViews.push_back(std::make_unique<QQmlComponent>(&engine(), view, QQmlComponent::Asynchronous));
}

DesktopSignIn& AppDelegate::browserSignIn()
{
    return *m_browserSignIn;
}

void AppDelegate::installWindows()
{
    m_windows.showLogin = [this](std::optional<QString> resetEmail) { showLoginWindow(std::move(resetEmail)); };
    m_windows.showMain = [this] { m_capture->showMainWindow(); };
    m_windows.showSignOut = [this](std::optional<SignOut::Step> step) { showSignOutWindow(step); };
    m_windows.signOutShowing = [this] { return bool(m_signOutWindow); };
    m_windows.showUsageMode = [this] { showUsageModeWindow(); };
    m_windows.showOnboarding = [this](bool force) { showOnboarding(force); };
    // The open settings window follows changes made elsewhere (the status menu, a sign-in or sign-out).
    m_windows.settingsChanged = [this] { refreshSettingsWindow(); };
    m_windows.signedInChanged = [this] { refreshSettingsWindow(); };
}

void AppDelegate::showLoginWindow(std::optional<QString> resetEmail)
{
    if (!m_loginWindow) {
        // The account requests go to the server in use.
        LoginSetup setup = LoginSetup::standard();
        setup.server = m_server.choice;
        m_loginWindow = new LoginWindowController(*this, m_settings->settings().lastEmail.value_or(QString()),
                                                  &engine(), std::move(setup));
        QPointer<AppDelegate> weak(this);
        QPointer<LoginWindowController> window = m_loginWindow;
        m_loginWindow->setHooks({[weak, window] {
            if (weak && weak->m_loginWindow == window)
                weak->m_loginWindow = nullptr;
            if (window)
                window->deleteLater();
        }});
    }
    if (resetEmail)
        m_loginWindow->showReset(*resetEmail);
    else
        m_loginWindow->present();
}

void AppDelegate::showSignOutWindow(std::optional<SignOut::Step> step)
{
    if (m_signOutWindow) {
        m_signOutWindow->present();
        return;
    }
    if (!step)
        return;
    std::unique_ptr<SignOutModel> model = SignOutModel::make(*step, *this);
    if (!model) {
        signOut();
        return;
    }
    m_signOutWindow = new SignOutWindowController(std::move(model), &engine());
    QPointer<AppDelegate> weak(this);
    QPointer<SignOutWindowController> window = m_signOutWindow;
    m_signOutWindow->setHooks({[weak, window] {
        if (weak && weak->m_signOutWindow == window)
            weak->m_signOutWindow = nullptr;
        if (window)
            window->deleteLater();
    }});
    m_signOutWindow->present();
}

void AppDelegate::showUsageModeWindow()
{
    if (!m_usageModeWindow) {
        QPointer<AppDelegate> weak(this);
        m_usageModeWindow = new UsageModeWindowController(
            [weak](const QString& mode) {
                if (weak)
                    weak->chooseUsageMode(mode);
            },
            &engine());
        QPointer<UsageModeWindowController> window = m_usageModeWindow;
        m_usageModeWindow->setHooks({[weak, window] {
            if (weak && weak->m_usageModeWindow == window)
                weak->m_usageModeWindow = nullptr;
            if (window)
                window->deleteLater();
        }});
    }
    m_usageModeWindow->present();
}

} // namespace vantrop
