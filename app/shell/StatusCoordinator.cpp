// The status flow: the status item and its menu, the windows' menu, the about box, and the tray check.
#include "app/shell/StatusCoordinator.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/ScreenshotCoordinator.h"
#include "app/shell/SessionCoordinator.h"
#include "app/shell/SharedDesktop.h"
#include "core/library/RetryQueue.h"

#include "app/shell/CaptureCoordinator.h"
#include "app/shell/DesktopIntegration.h"
#include "app/shell/MainMenu.h"
#include "app/shell/StatusItemController.h"
#include "app/shell/SyncCoordinator.h"
#include "app/shell/SyncTriggers.h"
#include "app/shell/TrayCheck.h"
#include "app/shell/WindowsCoordinator.h"
#include "app/shell/WritingCoordinator.h"
#include "app/ui/Appearance.h"
#include "app/ui/Screens.h"
#include "capture/HotkeyGesture.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/library/RecentSaves.h"
#include "platform/autostart/LoginItem.h"
#include "platform/portal/DesktopSettings.h"
#include "platform/session/SessionEvents.h"
#include "platform/x11/TrayPresence.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace vantrop {

StatusCoordinator::StatusCoordinator(AppDelegate& app) : m_app(app) {}

StatusCoordinator::~StatusCoordinator() = default;

// Creates the status item, the tray check and the windows' menu. Their hooks hold a guarded
// pointer, so a call that comes after this object is gone does nothing.
void StatusCoordinator::start(platform::DesktopSettings* portal)
{
    QPointer<StatusCoordinator> weak(this);
    StatusItemController::Hooks hooks;
    // This hook has to return something even when the coordinator is gone, hence the default
    // state.
    hooks.state = [weak] { return weak ? weak->statusMenuState() : StatusMenuState{}; };
    hooks.run = [weak](const StatusCommand& command) {
        if (weak)
            weak->runStatusCommand(command);
    };
    m_statusItem = std::make_unique<StatusItemController>(std::move(hooks), portal);
    // refreshStatus emits this signal after it has counted the queue, so each recount ends in
    // applyStatus.
    connect(&m_app, &AppDelegate::statusChanged, this, &StatusCoordinator::applyStatus);
    // Without a tray the status menu is out of reach: a window with the application's menu (settings, quit) opens.
    m_trayCheck = std::make_unique<TrayCheck>(
        TrayCheck::Hooks{[] { return platform::TrayPresence::hostPresent(); },
                         [weak] {
                             if (weak)
                                 weak->trayMissing();
                         }},
        [](std::chrono::milliseconds delay, QObject* context, std::function<void()> work) {
            // Qt drops the timer when the context object is destroyed before the delay has passed,
            // so the work does not run on a dead object.
            QTimer::singleShot(delay, context, std::move(work));
        },
        this);
    m_trayCheck->start();

    // The menu of every window; there is no updater.
    MainMenuActions menuActions;
    menuActions.about = [weak] {
        if (weak)
            weak->showAbout();
    };
    menuActions.settings = [weak] {
        if (weak)
            weak->m_app.windowsFlow().showSettings();
    };
    menuActions.help = [weak] {
        if (weak)
            weak->m_app.windowsFlow().showHelp();
    };
    menuActions.quit = [weak] {
        if (weak)
            Q_EMIT weak->m_app.quitRequested(0);
    };
    m_mainMenu = std::make_unique<MainMenu>(std::move(menuActions));
}

void StatusCoordinator::trayMissing()
{
    Log::warn(QStringLiteral("app.tray"), QStringLiteral("no StatusNotifierItem host and no XEmbed tray"));
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    // Hidden windows, tooltips and pop-ups do not count, as none of them gives lasting access to
    // the menu. With only a tooltip on screen, the main window is still opened.
    const bool showing = std::any_of(windows.cbegin(), windows.cend(), [](const QWindow* window) {
        return window->isVisible() && window->type() != Qt::ToolTip && window->type() != Qt::Popup;
    });
    if (!showing)
        m_app.capture().showMainWindow();
}

// Before start() has made the status item there is nothing to update.
void StatusCoordinator::applyStatus()
{
    if (!m_statusItem)
        return;
    const AppSettings settings = m_app.stores().settings().settings();
    const std::optional<HotkeyGesture> screenshot = HotkeyGesture::parse(settings.screenshotHotkey);
    // The second value is true when copying twice has no effect, whether it is disabled or merely
    // paused; statusMenuState reports the pause alone. A screenshot hotkey that cannot be parsed
    // is shown as its raw text.
    m_statusItem->update(m_app.stores().api().isSignedIn(), !settings.copyCopyEnabled || settings.copyCopyPaused,
                         m_pendingCount, screenshot ? screenshot->label() : settings.screenshotHotkey);
    m_statusItem->refreshMenu();
}

// Only one box at a time: a second request raises the open one.
void StatusCoordinator::showAbout()
{
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::NoIcon, L::text(QStringLiteral("menu.about")),
                        QStringLiteral("Vantrop ") + QString::fromUtf8(ClientInfo::buildVersion), QMessageBox::Ok);
    // show() returns at once, so the box has to delete itself when it is closed. The test at the
    // top relies on m_about being null after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIconPixmap(QGuiApplication::windowIcon().pixmap(64, 64));
    box->setInformativeText(L::text(QStringLiteral("about.tagline")));
    m_about = box;
    box->show();
    box->raise();
    box->activateWindow();
}

// Gathers the menu's content anew at each call from the settings, the session and the stores, so
// nothing here has to be kept in step with them.
StatusMenuState StatusCoordinator::statusMenuState() const
{
    const AppSettings settings = m_app.stores().settings().settings();
    StatusMenuState state;
    // A hotkey text that cannot be parsed gives an empty optional, not an error.
    state.screenshotHotkey = HotkeyGesture::parse(settings.screenshotHotkey);
    state.clipboardHotkey = HotkeyGesture::parse(settings.clipboardHotkey);
    state.writeBoxHotkey = HotkeyGesture::parse(settings.writeBoxHotkey);
    state.quickTranslateHotkey = HotkeyGesture::parse(settings.quickTranslateHotkey);
    const std::optional<Session> session = m_app.stores().api().currentSession();
    // The recent saves outlast a sign-out, so they are listed only while there is a session;
    // signed out, the menu has neither them nor an email.
    if (session) {
        for (const RecentSave& save : m_app.stores().recent().list())
            state.recent.append({save.text, save.type});
        state.email = session->user.email;
    }
    state.paused = settings.copyCopyPaused;
    // The count from the last refreshStatus, not a fresh one: the menu and the status item
    // therefore show the same number.
    state.pending = m_pendingCount;
    state.autoPop = m_app.writing().autoPopMenu();
    state.keepsLibrary = UsageModes::isLearning(settings.usageMode);
    state.updates = false;
    // The windows these commands open come with later parts of the application.
    state.canManualInput = bool(m_app.windows().showMain);
    // The clipboard is null until SharedDesktop::startInput has run, so its presence tells that
    // the capture side is up and these commands can work.
    state.canQuickTranslate = bool(m_app.desktop().clipboard());
    state.canScreenshot = bool(m_app.desktop().clipboard());
    state.canTranslateClipboard = bool(m_app.desktop().clipboard());
    state.canGrammar = bool(m_app.desktop().clipboard());
    state.canWriteBox = bool(m_app.desktop().clipboard());
    state.canOpenRecent = bool(m_app.desktop().clipboard());
    // Tests the windows object instead of the clipboard; startInput sets both.
    state.canAutoPop = bool(m_app.desktop().windows());
    state.canSettings = true;
    state.canHelp = true;
    // True when a function to show the sign-in window has been set; runStatusCommand makes the
    // same test before it calls it.
    state.canLogin = bool(m_app.windows().showLogin);
    return state;
}

// The switch has no default, so a compiler that warns about unhandled enum values can point here
// when a Kind is added.
void StatusCoordinator::runStatusCommand(const StatusCommand& command)
{
    switch (command.kind) {
    case StatusCommand::Kind::manualInput:
        if (m_app.windows().showMain)
            m_app.windows().showMain();
        break;
    case StatusCommand::Kind::togglePause: {
        // The new value is carried out of the update, so that the message matches what was stored.
        bool paused = false;
        m_app.stores().settings().update([&](AppSettings& settings) {
            settings.copyCopyPaused = !settings.copyCopyPaused;
            paused = settings.copyCopyPaused;
        });
        m_app.stores().settings().save();
        // Comes after the setting has changed, so that the watcher is brought in line with the new
        // value and not the old one.
        m_app.capture().updateWatcher();
        spawnOnMain(this, [this] { return m_app.status().refreshStatus(); });
        m_app.notify(L::text(paused ? QStringLiteral("tray.paused") : QStringLiteral("tray.resumed")));
        break;
    }
    case StatusCommand::Kind::syncNow:
        spawnOnMain(this, [this] { return m_app.sync().syncNow(SyncTrigger::manual); });
        break;
    case StatusCommand::Kind::login:
        if (m_app.windows().showLogin)
            m_app.windows().showLogin(std::nullopt);
        break;
    case StatusCommand::Kind::logout:
        // Goes through requestSignOut and not signOut, so that unsent saves get a last sync and
        // the user can be asked about what remains.
        m_app.session().requestSignOut();
        break;
    case StatusCommand::Kind::quit:
        Q_EMIT m_app.quitRequested(0);
        break;
    case StatusCommand::Kind::quickTranslate:
        m_app.capture().quickTranslate();
        break;
    case StatusCommand::Kind::translateClipboard:
        m_app.capture().captureClipboard(false);
        break;
    case StatusCommand::Kind::settings:
        m_app.windowsFlow().showSettings();
        break;
    case StatusCommand::Kind::help:
        m_app.windowsFlow().showHelp();
        break;
    // The three kinds share one handler. It gets the whole command, because the mode, the
    // application and the value to set travel inside it.
    case StatusCommand::Kind::autoPopMode:
    case StatusCommand::Kind::autoPopApp:
    case StatusCommand::Kind::autoPopNativeToo:
        m_app.writing().runAutoPopCommand(command);
        break;
    case StatusCommand::Kind::screenshot:
        m_app.capture().screenshots().startScreenshot(200, nullptr); // the menu is gone before the screens are captured
        break;
    case StatusCommand::Kind::writeBox:
        m_app.writing().openWriteBox(true);
        break;
    case StatusCommand::Kind::openRecent: {
        CaptureRequest request;
        // The text is already known, so the window starts by translating it; the grammar request
        // below has no text yet and starts at the input.
        request.start = BubbleState::Translating;
        request.text = command.recentText;
        request.source = CaptureSource::recent;
        m_app.capture().showCaptureWindow(request, pointerInTopLeft());
        break;
    }
    case StatusCommand::Kind::grammar: {
        // Signed out, the sign-in window opens instead and the grammar request is not kept: the
        // entry has to be chosen again afterwards.
        if (!m_app.stores().api().isSignedIn()) {
            m_app.windowsFlow().showLoginWindow(std::nullopt);
            break;
        }
        CaptureRequest request;
        request.start = BubbleState::Input;
        request.source = CaptureSource::manual;
        request.grammar = true;
        m_app.capture().showCaptureWindow(request, pointerInTopLeft());
        break;
    }
    case StatusCommand::Kind::checkForUpdates:
        break; // no updater on Linux (the entry is not offered)
    }
}

// The count is stored before the signal goes out, because applyStatus and statusMenuState read
// m_pendingCount. With three queued saves, listeners already find 3. Nothing is awaited inside; it
// is a coroutine so that callers can await or spawn it.
QCoro::Task<> StatusCoordinator::refreshStatus()
{
    m_pendingCount = m_app.stores().queue().count();
    Q_EMIT m_app.statusChanged();
    co_return;
}

// Needs no menu step of its own: the signal from refreshStatus reaches applyStatus, which
// refreshes the menu too.
QCoro::Task<> StatusCoordinator::refreshStatusMenu()
{
    co_await refreshStatus();
}

// The windows' menu may not exist yet, and is rebuilt to take up the new language. The status menu
// follows through the refresh.
void StatusCoordinator::languageChanged()
{
    if (MainMenu* menu = mainMenu())
        menu->rebuild();
    spawnOnMain(this, [this] { return refreshStatusMenu(); });
}

// Keeps m_pendingCount in step with the queue; without this, the status item would show the old
// number until something else caused a refresh.
void StatusCoordinator::queueChanged()
{
    spawnOnMain(this, [this] { return refreshStatusMenu(); });
}

} // namespace vantrop
