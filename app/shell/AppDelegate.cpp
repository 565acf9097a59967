/*
 * Starts the application in a fixed order, connects its coordinators and takes it down again. The
 * coordinators are created in the constructor, but the stores they work on are opened in start():
 * folders, log, settings, account and queue, then the network services that use them. After that
 * start() either launches the self-test or goes on to subscriptions, desktop, capture, timers and
 * the first window. Signals from the stores are queued to the main thread before the delegate acts
 * on them. willTerminate() stops the running timers and monitors, and the destructor gives back
 * process-wide hooks and subscriptions.
 */
#include "app/shell/AppDelegate.h"
#include "app/shell/AppStores.h"
#include "app/shell/SessionCoordinator.h"

#include "app/ask/AskCardPresenter.h"
#include "app/ask/AskFeed.h"
#include "app/bubble/CaptureWindowController.h"
#include "app/desktop/PasteBack.h"
#include "app/desktop/PasteboardWatcher.h"
#include "app/panel/PanelSmokeTest.h"
#include "app/shell/CaptureCoordinator.h"
#include "app/shell/DesktopIntegration.h"
#include "app/shell/HotkeyCoordinator.h"
#include "app/shell/MainMenu.h"
#include "app/shell/NetworkServices.h"
#include "app/shell/PanelCoordinator.h"
#include "app/shell/PanelDispatch.h"
#include "app/shell/PasteBackCoordinator.h"
#include "app/shell/SavesCoordinator.h"
#include "app/shell/ScreenshotCoordinator.h"
#include "app/shell/SharedDesktop.h"
#include "app/shell/SmokeReport.h"
#include "app/shell/StatusCoordinator.h"
#include "app/shell/StatusItemController.h"
#include "app/shell/SyncCoordinator.h"
#include "app/shell/SyncTriggers.h"
#include "app/shell/TrayCheck.h"
#include "app/shell/WindowsCoordinator.h"
#include "app/shell/WritingCoordinator.h"
#include "app/signin/LoginWindowController.h"
#include "app/signin/SignOutWindowController.h"
#include "app/signin/UsageModeWindowController.h"
#include "app/ui/Appearance.h"
#include "app/ui/Notifier.h"
#include "app/ui/Screens.h"
#include "app/ui/Snack.h"
#include "app/ui/UiModule.h"
#include "app/ui/UsageModeState.h"
#include "capture/HotkeyGesture.h"
#include "capture/SettingsRanges.h"
#include "capture/SystemSpellChecker.h"
#include "capture/WordChecker.h"
#include "core/account/AccountDeletion.h"
#include "core/account/AccountInfo.h"
#include "core/account/CodeSent.h"
#include "core/account/ExternalProof.h"
#include "core/account/SignInRules.h"
#include "core/api/KeychainSessionStore.h"
#include "core/api/QtHttpTransport.h"
#include "core/foundation/Async.h"
#include "core/foundation/ClientInfo.h"
#include "core/foundation/Errors.h"
#include "core/foundation/L.h"
#include "core/foundation/Log.h"
#include "core/library/LibraryService.h"
#include "core/library/LocalDataOwner.h"
#include "core/library/Preferences.h"
#include "core/library/RecentSaves.h"
#include "core/library/RetryQueue.h"
#include "platform/atspi/FieldReader.h"
#include "platform/autostart/LoginItem.h"
#include "platform/network/NetworkReachability.h"
#include "platform/notify/NotificationBus.h"
#include "platform/portal/DesktopSettings.h"
#include "platform/secret/SecretStore.h"
#include "platform/session/SessionEvents.h"
#include "platform/x11/ScreenCapture.h"
#include "platform/x11/TrayPresence.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QMessageBox>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace vantrop {

namespace {

// Applies to the default transport only; one passed in the options brings its own limits.
constexpr std::chrono::seconds requestTimeout{30};

QString versionText()
{
    return QString::fromUtf8(ClientInfo::buildVersion);
}

// A task that is already finished, for the sync callback, which must return one even when the
// delegate is gone.
QCoro::Task<> nothing()
{
    co_return;
}

// Drops the result of a task for callers that only start it. The task is taken by value, so the
// coroutine's frame keeps it alive until it ends.
QCoro::Task<> discard(QCoro::Task<bool> task)
{
    co_await std::move(task);
}

} // namespace

AppDelegate::AppDelegate(Options options)
    : m_options(std::move(options)), m_stores(std::make_unique<AppStores>()),
      m_services(std::make_unique<NetworkServices>()), m_capture(std::make_unique<CaptureCoordinator>(*this)),
      m_desktop(std::make_unique<SharedDesktop>()), m_writing(std::make_unique<WritingCoordinator>(*this)),
      m_panels(std::make_unique<PanelCoordinator>(*this)), m_saves(std::make_unique<SavesCoordinator>(*this)),
      m_sync(std::make_unique<SyncCoordinator>(*this)), m_windowsFlow(std::make_unique<WindowsCoordinator>(*this)),
      m_status(std::make_unique<StatusCoordinator>(*this)), m_session(std::make_unique<SessionCoordinator>(*this))
{
    if (!m_options.clock)
        m_options.clock = systemMonotonicClock();
}

AppDelegate::~AppDelegate()
{
    // Stopped while the stores and services still exist; the members are destroyed only after this
    // body.
    m_capture->stopCapture();
    // The process-wide hooks hold this delegate and its settings.
    CaptureViewModel::nativeLanguageProvider() = [] { return std::optional<QString>(); };
    AskCardPresenter::environment() = {};
    // The windows go before the engine that draws them.
    m_windowsFlow->closeWindows();
    // Each subscription is stored with the signal it came from and goes back to that one. The two
    // below are kept apart because their signals carry a value.
    for (auto& [source, subscription] : m_subscriptions)
        source->unsubscribe(subscription);
    L::changes().unsubscribe(m_languageSubscription);
    // A start that ended at the data folder never started the services, so there may be no
    // library.
    if (LibraryService* library = m_services->library())
        library->pushSkipped().unsubscribe(m_droppedSubscription);
}

// Returns an exit code only when the start fails. No value means the event loop should run, also
// for the self-test, which ends later through quitRequested.
std::optional<int> AppDelegate::start()
{
    Q_ASSERT(isMainThread());
    m_smoke = m_options.arguments.contains(QStringLiteral("--smoke"));

    try {
        m_stores->openFolders(m_options.dataRoot);
    } catch (const std::exception& error) {
        // Log::start() has not run yet, so the failure is printed as well as written to the log.
        const QString text =
            QStringLiteral("Vantrop: cannot create the data folder: ") + QString::fromUtf8(error.what());
        std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
        Log::shared().write(QStringLiteral("ERROR"), QStringLiteral("app.folders"), text);
        return 1;
    }

    Log::start(m_stores->paths().logs);
    Log::info(QStringLiteral("app.start"),
              versionText() + QStringLiteral(" release") + (m_smoke ? QStringLiteral(" smoke") : QString()));

    m_stores->openSettings();
    // The values stay in effect and the next change saves them again; the user hears of it once per failing run.
    m_stores->settings().setSaveFailedHandler([this](const QString& folder) {
        // Queued, because a save can already fail further down in start(), before m_notifier is
        // made. The notice then waits for the event loop, by which time the notifier exists.
        QMetaObject::invokeMethod(
            this,
            [this, folder] {
                if (m_notifier)
                    notify(L::text(QStringLiteral("tray.settingsNotSaved"), {{QStringLiteral("folder"), folder}}));
            },
            Qt::QueuedConnection);
    });
    m_stores->openDefaults(m_options.userDefaultsFile);
    L::setAllowPseudo(false);
    // Set before installSubscriptions(), so the language at startup does not count as a change and
    // refresh the status menu.
    L::setLanguage(m_stores->settings().settings().uiLanguage);

    bool refused = false;
    m_server = ServerAddress::choose(m_options.apiURL, &refused);
    if (refused)
        Log::write(QStringLiteral("ERROR"), QStringLiteral("app.server"),
                   QStringLiteral("refused a server that is not on the loopback interface; using production"));
    else if (m_server.choice == ServerChoice::local)
        Log::info(QStringLiteral("app.server"), QStringLiteral("local port=%1").arg(m_server.baseURL.port(80)));

    std::shared_ptr<HTTPTransport> transport = m_options.transport;
    // A local server sits on the loopback interface of this machine, which a system proxy could
    // not reach on its behalf, so the proxy is bypassed for it.
    if (!transport)
        transport = std::make_shared<QtHttpTransport>(requestTimeout, m_server.choice == ServerChoice::local
                                                                          ? QtHttpTransport::Proxy::none
                                                                          : QtHttpTransport::Proxy::system);
    std::shared_ptr<platform::SecretStore> secrets = m_options.secrets;
    if (!secrets)
        secrets = platform::makeSecretServiceStore();
    m_stores->openAccount(m_server, transport, secrets, ClientInfo{versionText(), true});
    m_stores->openQueue();
    // The local data of one server is never sent to or shown with another (the self-test changes nothing).
    if (!m_smoke && m_stores->settings().settings().server != m_server.choice) {
        if (m_stores->queue().count() > 0)
            m_stores->queue().clear();
        if (!m_stores->recent().list().isEmpty())
            m_stores->recent().clear();
        // Storing the new choice makes the clearing happen once: a start with production stored
        // and a local server chosen empties the queue and the recent saves, and the next start
        // with the same server finds both equal. The owner is dropped because the data it
        // described is gone.
        m_stores->settings().update([&](AppSettings& settings) {
            settings.server = m_server.choice;
            settings.dataOwner.reset();
        });
        m_stores->settings().save();
    }

    // The lambda holds the store, not the language, so every call reads the current value and a
    // later setLanguages() needs no new provider. The destructor replaces the provider, since the
    // store ends with this delegate.
    SettingsStore* store = &m_stores->settings();
    auto native = [store]() -> std::optional<QString> { return store->settings().nativeLanguage; };
    // The views and runs that judge a text native or foreign, and the cards that offer writing back.
    CaptureViewModel::nativeLanguageProvider() = native;
    AskCardPresenter::environment().nativeLanguage = native;
    AskCardPresenter::environment().isTerminated = [this](const platform::RunningApplication& target) {
        return m_capture->pasteBackFlow().isTerminated(target);
    };
    // Needs everything opened above: the API client, account, queue, recent saves and settings are
    // handed over here.
    m_services->start(m_stores->api(), m_stores->account(), m_stores->queue(), m_stores->recent(), m_stores->settings(),
                      native);
    QPointer<AppDelegate> weak(this);
    // A round can be asked for after the delegate is gone; it then ends at once without syncing.
    m_rounds = std::make_unique<SyncRounds>(systemMonotonicClock(), [weak](SyncTrigger trigger) -> QCoro::Task<> {
        return weak ? weak->m_sync->syncRound(trigger) : nothing();
    });

    // The shared state gets the stored mode first; from then on it follows usageModeApplied, which
    // setUsageMode() emits.
    UsageModeState::shared().set(m_stores->settings().settings().usageMode);
    connect(this, &AppDelegate::usageModeApplied, this,
            [](const QString& mode) { UsageModeState::shared().set(mode); });

    m_noticeBus = m_options.notices;
    if (!m_noticeBus)
        m_noticeBus = platform::makeDBusNotifications();
    m_notifier = std::make_unique<Notifier>(*m_noticeBus);

    // The self-test leaves here, before subscriptions, timers, desktop integration and windows, so
    // it runs without them.
    if (m_smoke) {
        spawnOnMain(this, [this] { return runSmokeTest(); });
        return std::nullopt;
    }

    // The handlers reach into the session, status and sync coordinators and the library, so the
    // stores and services must be ready by now.
    installSubscriptions();
    connect(&Theme::shared(), &Theme::appearanceChanged, m_panels.get(), &PanelCoordinator::appearanceChanged);
    if (m_options.desktop)
        startDesktop();
    // Capture can also run without the desktop part when the options supply the hot keys.
    if (m_options.desktop || m_options.capture.hotkeys)
        startCapture();
    m_sync->startFlushTimer();
    if (m_options.desktop)
        m_sync->startNetworkMonitor();

    spawnOnMain(this, [this] { return m_status->refreshStatusMenu(); });
    m_capture->screenshots().announceScreenshotReady();
    // Comes after startDesktop(), which installs the windows; without the desktop part the
    // callbacks may be empty, so each is tested before use.
    openFirstWindow();
    // The sessionFound subscription is in place by now, so a session that turns up late still
    // reaches the session coordinator.
    m_stores->startKeychainRetry(this);
    return std::nullopt;
}

// Only stops what could start new work. Windows, hooks and subscriptions stay until the
// destructor.
void AppDelegate::willTerminate()
{
    m_sync->stopFlushTimer();
    stopDesktop();
    m_sync->stopNetworkMonitor();
    Log::info(QStringLiteral("app.exit"));
}

void AppDelegate::reopen()
{
    if (MainMenu* menu = m_status->mainMenu())
        menu->showHidden(); // what the menu's hide put away
    if (m_windows.showMain)
        m_windows.showMain();
}

void AppDelegate::installSubscriptions()
{
    QPointer<AppDelegate> weak(this);
    // Wraps a handler so that it runs on the main thread whichever thread raises the signal. The
    // delegate is tested inside the queued call, because it may be destroyed between the signal
    // and its turn. Handlers are plain function pointers, so they capture nothing and get the
    // delegate as their argument.
    auto onMain = [weak](void (*handler)(AppDelegate&)) {
        return [weak, handler] {
            QMetaObject::invokeMethod(
                weak.data(),
                [weak, handler] {
                    if (weak)
                        handler(*weak);
                },
                Qt::QueuedConnection);
        };
    };
    m_subscriptions.emplace_back(
        &m_stores->api().sessionChanged(),
        m_stores->api().sessionChanged().subscribe(onMain([](AppDelegate& app) { app.session().sessionChanged(); })));
    m_subscriptions.emplace_back(&m_stores->sessionStore().sessionFound(),
                                 m_stores->sessionStore().sessionFound().subscribe(
                                     onMain([](AppDelegate& app) { app.session().sessionFoundLate(); })));
    // This signal passes the new language, so it does not fit onMain; the value is ignored because
    // languageChanged() takes none.
    m_languageSubscription = L::changes().subscribe([weak](const QString&) {
        QMetaObject::invokeMethod(
            weak.data(),
            [weak] {
                if (weak)
                    weak->m_status->languageChanged();
            },
            Qt::QueuedConnection);
    });
    m_subscriptions.emplace_back(
        &m_stores->queue().changed(),
        m_stores->queue().changed().subscribe(onMain([](AppDelegate& app) { app.status().queueChanged(); })));
    // The count arrives by reference and is copied into the queued call, which runs after the
    // signal has returned.
    m_droppedSubscription = m_services->library()->pushSkipped().subscribe([weak](const int& count) {
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, count] {
                if (weak)
                    weak->m_sync->syncDropped(count);
            },
            Qt::QueuedConnection);
    });
}

void AppDelegate::notify(const QString& text)
{
    // There is no null check: callers need start() to have made the notifier.
    m_notifier->post(text);
}

WordChecker* AppDelegate::words()
{
    return m_words.checker();
}

// The dictionary is English whatever the interface or native language is.
std::unique_ptr<WordChecker> AppDelegate::openWords()
{
    return SystemSpellChecker::open(QStringLiteral("en"));
}

// ---- sync rounds

// ---- the local data and the account

// ---- usage mode and languages

QCoro::Task<bool> AppDelegate::setUsageMode(QString mode)
{
    // An unknown mode changes nothing and counts as a failed push. The parameter is taken by
    // value, so the coroutine keeps its own copy across the wait at the end.
    if (!UsageModes::isValid(mode))
        co_return false;
    // Must be copied before the update, as saveSettings() finds the changed preferences by
    // comparing with it. Going from work to learning, this copy still says work, so the mode
    // differs and becomes pending for the push below.
    const AppSettings before = m_stores->settings().settings();
    m_stores->settings().update([&](AppSettings& settings) { settings.usageMode = mode; });
    m_stores->settings().save();
    m_sync->saveSettings(before);
    Log::info(QStringLiteral("usage.mode"), mode);
    // Reaches UsageModeState through the connection made in start().
    Q_EMIT usageModeApplied(mode);
    m_panels->sendPanelSettings();
    spawnOnMain(this, [this] { return m_status->refreshStatusMenu(); });
    if (m_windows.settingsChanged)
        m_windows.settingsChanged();
    // Waited for last: the mode is already stored and applied here, so a slow or failed push does
    // not hold back or undo the change on this computer.
    co_return co_await m_sync->pushPreferences();
}

// For callers that cannot wait; the change is applied in the same way, but the result of the push
// is dropped.
void AppDelegate::chooseUsageMode(const QString& mode)
{
    spawnOnMain(this, [this, mode] { return discard(setUsageMode(mode)); });
}

bool AppDelegate::setLanguages(const std::optional<QString>& ui, const std::optional<QString>& native)
{
    // Compared before the update, which would make both sides equal.
    const bool nativeChanged = native && *native != m_stores->settings().settings().nativeLanguage;
    m_stores->settings().update([&](AppSettings& settings) {
        // A language that is not given stays as it was: with only an interface language,
        // nativeLanguage is untouched and the result is false.
        if (ui)
            settings.uiLanguage = *ui;
        if (native)
            settings.nativeLanguage = *native;
    });
    m_stores->settings().save();
    const AppSettings now = m_stores->settings().settings();
    Log::info(QStringLiteral("language.set"),
              QStringLiteral("ui=%1 native=%2").arg(now.uiLanguage, now.nativeLanguage));
    // Comes before the panels and the status menu are refreshed, so texts they look up are in the
    // new language.
    L::setLanguage(now.uiLanguage);
    m_panels->sendPanelSettings();
    spawnOnMain(this, [this] { return m_status->refreshStatusMenu(); });
    return nativeChanged;
}

// ---- first window

void AppDelegate::openFirstWindow()
{
    const bool onboarding = m_options.arguments.contains(QStringLiteral("--onboarding"));
    const bool loginItem = launchedAsLoginItem(m_options.arguments);
    if (m_stores->api().isSignedIn()) {
        // The start sync works from the settings as they are now, whatever is changed before it
        // runs.
        const AppSettings snapshot = m_stores->settings().settings();
        spawnOnMain(this, [this, snapshot] { return m_session->syncAtStart(snapshot); });
        // With an account, onboarding appears only when the argument asks for it. A start as login
        // item opens no window but still syncs.
        if (onboarding && m_windows.showOnboarding)
            m_windows.showOnboarding(true);
        else if (!loginItem && m_windows.showMain)
            m_windows.showMain();
        return;
    }
    // A first run, or a step saved before a relaunch, goes through onboarding.
    const bool resumed = m_stores->defaults().intValue(QStringLiteral("onboardingResumeStep")) > 0;
    // Without an onboarding window this falls through to signing in. The window receives true only
    // when the argument asked for it, not for a first run or a resumed step.
    if ((onboarding || !m_stores->settings().settings().firstRunDone || resumed) && m_windows.showOnboarding) {
        m_windows.showOnboarding(onboarding);
        return;
    }
    // Settled before the sign-in window opens, so the choice stands when the user signs in. A
    // start as login item still asks for the sign-in but leaves the sidebar closed afterwards.
    m_session->setSidebarAfterLogin(!loginItem);
    if (m_windows.showLogin)
        m_windows.showLogin(std::nullopt);
}

void AppDelegate::startCapture()
{
    const Options::Capture& given = m_options.capture;
    m_desktop->startInput(given.clipboard, given.keyboard, given.windows, given.fields, given.identities);

    PasteBack::Hooks pasteHooks;
    pasteHooks.isTerminal = [](const QString& identity) { return AppSettings::isTerminalEmulator(identity); };
    pasteHooks.isSelectionTerminal = [](const QString& identity) { return AppSettings::isSelectionTerminal(identity); };
    // Static, so the lambdas below can use it without capturing it and it outlasts this function.
    static const QString askedKey = QStringLiteral("writeBoxAskedAccessibility");
    UserDefaults* defaults = &m_stores->defaults();
    pasteHooks.askedAccessibility = [defaults] { return defaults->boolValue(askedKey); };
    // Nothing here sets the flag back to false: once asked, it stays asked.
    pasteHooks.setAskedAccessibility = [defaults] { defaults->setBool(askedKey, true); };
    QPointer<AppDelegate> notifying(this);
    pasteHooks.showAccessibilityNotice = [notifying] {
        if (notifying)
            notifying->notify(L::text(QStringLiteral("paste.accessibilityOff")));
    };
    m_desktop->startPasteBack(std::move(pasteHooks));

    m_desktop->startSpeech(m_stores->api(), m_stores->settings(), [notifying](QString reason) {
        if (notifying)
            notifying->notify(L::text(QStringLiteral("speech.voiceFallback"), {{QStringLiteral("reason"), reason}}));
    });
    m_capture->hotkeys().startHotkeys();
    m_writing->startAutoPop();

    QPointer<AppDelegate> weak(this);
    // The gate: a double copy or the lent key captures only while double copy is on and not paused.
    auto gated = [weak](bool grammar) {
        return [weak, grammar] {
            if (!weak)
                return;
            // Read at each gesture rather than when the hooks are made, so a pause or a
            // switched-off double copy takes effect at once without restarting the watcher.
            const AppSettings settings = weak->m_stores->settings().settings();
            if (!settings.copyCopyEnabled || settings.copyCopyPaused)
                return;
            weak->m_capture->captureCopied(grammar);
        };
    };
    PasteboardWatcher::Hooks hooks;
    hooks.onGesture = gated(false);
    hooks.onGrammar = gated(true);
    // With the delegate gone the answer is false, meaning no key was lent.
    hooks.borrowKey = [weak](bool on) { return weak && weak->m_capture->hotkeys().borrowKey(on); };
    // A focus window exists only while one of this application's own windows has the keyboard.
    hooks.applicationActive = [] { return QGuiApplication::focusWindow() != nullptr; };
    m_desktop->startWatcher(std::move(hooks));
    // Comes after startWatcher(), which must have its hooks before the watcher is brought in line
    // with the settings.
    m_capture->updateWatcher();
}

// Made at the first request, so a run that shows nothing never creates it.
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
    // One component per view: asking again for the same URL does nothing, whether or not the first
    // load has finished.
    for (const std::unique_ptr<QQmlComponent>& warm : m_warmViews)
        if (warm->url() == view)
            return;
    // Compiled on the loader's thread while the caller waits for something else; kept so that the window that
    // shows it finds it in the engine's cache.
    m_warmViews.push_back(std::make_unique<QQmlComponent>(&engine(), view, QQmlComponent::Asynchronous));
}

void AppDelegate::startDesktop()
{
    m_windowsFlow->installWindows();

    // Theme: the desktop's colour scheme, overridden by the user's choice.
    m_portal = platform::makePortalSettings();
    Theme::shared().follow(*m_portal);
    applyTheme(m_stores->settings().settings().theme);

    // The login item is registered once, at the first run.
    if (!m_stores->settings().settings().firstRunDone) {
        // This object is needed for the one check only; the entry it writes stays on the system.
        const std::unique_ptr<platform::LoginItem> item =
            platform::makeXdgAutostart(QCoreApplication::applicationFilePath());
        try {
            // An item in any other state is left as it is, so this step does not override an
            // existing entry.
            if (item->state() == platform::LoginItemState::absent)
                item->enable();
        } catch (const std::exception&) {
            // the application still starts; the settings window shows the login item's real state
        }
    }

    m_status->start(m_portal.get());

    QPointer<AppDelegate> weak(this);
    m_syncTriggers = std::make_unique<SyncTriggers>(platform::makeDBusSessionEvents());
    m_syncTriggers->start([weak](SyncTrigger trigger) {
        if (weak)
            weak->m_sync->frontTrigger(trigger);
    });
}

void AppDelegate::stopDesktop()
{
    // There are no triggers when the application ran without the desktop part or never got that
    // far.
    if (m_syncTriggers)
        m_syncTriggers->stop();
}

// Collects the findings one by one and reports them in a single line. After each wait the delegate
// is tested before its members are used again.
QCoro::Task<> AppDelegate::runSmokeTest()
{
    QPointer<AppDelegate> self(this);
    SmokeFindings findings;
    const AppSettings settings = m_stores->settings().settings();
    // A key that does not parse is invalid, one that the system already uses is a conflict, and
    // otherwise the finding keeps its default. The options can replace the lookup of system
    // shortcuts.
    if (const std::optional<HotkeyGesture> gesture = HotkeyGesture::parse(settings.clipboardHotkey); !gesture)
        findings.hotkey = SmokeFindings::Hotkey::invalid;
    else if (m_options.systemShortcutName ? m_options.systemShortcutName(*gesture) : systemShortcutName(*gesture))
        findings.hotkey = SmokeFindings::Hotkey::conflict;
    const WordChecker* checker = words();
    // Two probes: a real word must be accepted and a run-together one refused. A missing checker
    // fails, and so does one that accepts everything.
    findings.spellCheck =
        checker && checker->isWord(QStringLiteral("indemnify")) && !checker->isWord(QStringLiteral("thirdparty"));
    findings.session = m_stores->api().isSignedIn();
    findings.server = rawValue(m_server.choice);
    findings.accessibility = platform::makeAtspiFieldReader()->isAccessibilityEnabled();
    // Screens are captured only under X11; elsewhere the finding keeps its default and no error is
    // recorded.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        try {
            const std::vector<platform::ScreenFrame> frames = co_await platform::captureScreens();
            findings.screenCapture = true;
            for (const platform::ScreenFrame& frame : frames)
                findings.screens.push_back({frame.image.size(), double(frame.scale)});
        } catch (...) {
            // A failed capture becomes a finding, by the type name of its error, and the test goes
            // on.
            findings.captureError = errorTypeName(std::current_exception());
        }
        // Stands after the try block, so it covers both a finished and a failed capture before
        // engine() is used.
        if (!self)
            co_return;
    }
    findings.panel = co_await runPanelSmokeTest(engine());
    if (!self)
        co_return;
    const QString items = smokeItems(findings);
    Log::info(QStringLiteral("smoke.ok"), items);
    // The same line goes to the log and to standard output, flushed so that whoever started the
    // test has it before the application quits.
    std::fputs(("smoke.ok " + items + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
    // The findings do not affect the exit code: a conflicting hot key or a failed capture shows
    // only in the printed items.
    Q_EMIT quitRequested(0);
}

} // namespace vantrop
