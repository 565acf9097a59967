// The application delegate, the composition root: builds and owns every store and service of the process, runs the
// start-up in its order, and owns the coordinators of the flows (capture, windows, session, sync, writing, panel,
// saves, status), which it lends the stores and services.
#pragma once

#include "app/ask/SidebarState.h"
#include "app/bubble/CaptureHost.h"
#include "app/cards/CategoryHost.h"
#include "app/cards/SavedToastController.h"
#include "app/desktop/AppIdentity.h"
#include "app/onboarding/OnboardingHost.h"
#include "app/screenshot/ScreenshotSession.h"
#include "app/shell/ServerAddress.h"
#include "app/shell/StatusCommand.h"
#include "app/shell/StatusMenuState.h"
#include "app/signin/LoginHost.h"
#include "app/signin/SignOutHost.h"
#include "app/writebox/AutoPopController.h"
#include "app/writebox/WriteBoxController.h"
#include "capture/OpeningWordChecker.h"
#include "core/api/ApiClient.h"
#include "core/foundation/AppPaths.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/Clock.h"
#include "core/foundation/EventSource.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/UserDefaults.h"
#include "core/library/SignOut.h"
#include "core/library/SyncRounds.h"
#include "platform/atspi/FieldReader.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/GlobalHotkeys.h"
#include "platform/x11/HotkeyCenter.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <variant>

class QQmlComponent;
class QQmlEngine;

namespace vantrop {

class CaptureCoordinator;
class NetworkServices;
class AppStores;
class SharedDesktop;
class WritingCoordinator;
class PanelCoordinator;
class SavesCoordinator;
class SyncCoordinator;
class WindowsCoordinator;
class StatusCoordinator;
class SessionCoordinator;
class Notifier;
class SyncTriggers;
class WordChecker;
class HTTPTransport;

namespace platform {
class Clipboard;
class DesktopWindows;
class FieldReader;
class Keyboard;
class DesktopSettings;
class NotificationBus;
class SecretStore;
} // namespace platform

// One per process, on the main thread, alive until the process exits.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // What the process is started with; empty members take the real thing.
    struct Options {
        QStringList arguments;
        std::optional<QString> dataRoot;                    // the data folder (logs below it); default: the XDG folders
        std::optional<QString> apiURL;                      // the value of VANTROP_API_URL
        std::shared_ptr<HTTPTransport> transport;           // default: the Qt transport with 30 s deadlines
        std::shared_ptr<platform::SecretStore> secrets;     // default: the Secret Service
        std::shared_ptr<platform::NotificationBus> notices; // default: org.freedesktop.Notifications
        std::optional<QString> userDefaultsFile;
        bool desktop = true; // status item, sync triggers and windows; off for tests of the flows
        // The desktop's or the reserved shortcut a hot key would clash with, by its shown name (default: the running
        // desktop's).
        std::function<std::optional<QString>(const HotkeyGesture&)> systemShortcutName;
        MonotonicClock clock; // default: the system's steady clock
        // The desktop the captures reach into; empty members take the X11 and AT-SPI ones. With `desktop` off, the
        // capture side runs only when `hotkeys` is given.
        struct Capture {
            std::function<std::unique_ptr<platform::GlobalHotkeys>(platform::GlobalHotkeys::PressHandler)> hotkeys;
            std::shared_ptr<platform::Clipboard> clipboard;
            std::shared_ptr<platform::Keyboard> keyboard;
            std::shared_ptr<platform::DesktopWindows> windows;
            std::shared_ptr<platform::FieldReader> fields;
            ScreenshotServices screenshot;             // empty members take the X11 capture and Tesseract
            std::shared_ptr<AppIdentities> identities; // default: the .desktop files and dpkg, over `windows`
            // Opens the English dictionary (on any thread); default: the system's.
            std::function<std::unique_ptr<WordChecker>()> words;
        } capture;
    };

    explicit AppDelegate(Options options);
    ~AppDelegate() override;

    // Runs the start-up. Returns the exit code when the process is to end at once (the data folder cannot be
    // made), else nullopt; self-test mode ends the process itself when its line is printed.
    std::optional<int> start();
    // The application is quitting.
    void willTerminate();
    // A second launch asked this process to come forward.
    void reopen();

    // The stores and services.
    const Options& options() const { return m_options; }
    const ServerAddress& server() const { return m_server; }
    // The data folder, the settings, the session's store and the API client, the retry queue, the recent saves.
    AppStores& stores() { return *m_stores; }
    SyncRounds& rounds() { return *m_rounds; }
    // The services over the API client.
    NetworkServices& services() { return *m_services; }
    // The desktop objects the capture side and the writing side share.
    SharedDesktop& desktop() { return *m_desktop; }
    // The session's sync triggers; null without the desktop.
    SyncTriggers* syncTriggers() { return m_syncTriggers.get(); }
    Notifier& notifier() { return *m_notifier; }
    void notify(const QString& text);
    // The QML engine shared by every window.
    QQmlEngine& engine();
    // Builds the engine and compiles `view` on the loader's thread, once: what the window about to be shown needs,
    // begun while its input is still on its way (the copy of the selection).
    void warmView(const QUrl& view);
    // The English spell checker, opened on first use; null when the system has no English dictionary.
    WordChecker* words();
    // The same, to open ahead on its own thread.
    OpeningWordChecker& openingWords() { return m_words; }
    static std::unique_ptr<WordChecker> openWords();

    // Usage mode and languages.
    QCoro::Task<bool> setUsageMode(QString mode);
    void chooseUsageMode(const QString& mode);
    bool setLanguages(const std::optional<QString>& ui, const std::optional<QString>& native);

    // The flows.
    // Hot keys, captures, paste-back, screenshots and the capture windows.
    CaptureCoordinator& capture() { return *m_capture; }
    // The writing box and the auto pop-up.
    WritingCoordinator& writing() { return *m_writing; }
    // The capture windows' web panels.
    PanelCoordinator& panels() { return *m_panels; }
    // The saves and their confirmation (the saved toast's CategoryHost).
    SavesCoordinator& saves() { return *m_saves; }
    // The rounds and their triggers.
    SyncCoordinator& sync() { return *m_sync; }
    // Settings, onboarding, help, the account box and the sign-in windows.
    WindowsCoordinator& windowsFlow() { return *m_windowsFlow; }
    // The status item and its menu, the windows' menu and the about box.
    StatusCoordinator& status() { return *m_status; }
    // The account's session: sign-in, sign-out, the server switch, the owner of the local data.
    SessionCoordinator& session() { return *m_session; }

    // Windows, filled in by the window layers (each may be empty until its window exists).
    struct Windows {
        std::function<void(std::optional<QString> resetEmail)> showLogin;
        std::function<void()> showMain;
        // Opens the sign-out box for the step, or brings the open one forward (nullopt).
        std::function<void(std::optional<SignOut::Step> step)> showSignOut;
        std::function<bool()> signOutShowing;
        std::function<void()> showUsageMode;
        std::function<void(bool force)> showOnboarding;
        std::function<void()> signedInChanged; // the session was stored or removed
        std::function<void()> settingsChanged; // stored settings changed under an open settings window
    };
    Windows& windows() { return m_windows; }

Q_SIGNALS:
    // The status item's look or menu inputs may have changed.
    void statusChanged();
    // The process should end with this code.
    void quitRequested(int code);
    // The usage mode to publish to every view.
    void usageModeApplied(const QString& mode);

private:
    void openFirstWindow();
    void startDesktop();
    void stopDesktop();
    void installSubscriptions();
    QCoro::Task<> runSmokeTest();
    void startCapture();

    Options m_options;
    ServerAddress m_server;
    bool m_smoke = false;
    std::unique_ptr<AppStores> m_stores;
    std::unique_ptr<NetworkServices> m_services; // made with the delegate (the ask feed), the rest at the start
    std::unique_ptr<SyncRounds> m_rounds;
    // The English dictionary, read when a capture or the self-test first needs it (not at every start), on a thread of
    // its own from the hot keys that need it later.
    OpeningWordChecker m_words{[this] { return m_options.capture.words ? m_options.capture.words() : openWords(); }};
    std::shared_ptr<platform::NotificationBus> m_noticeBus;
    std::unique_ptr<Notifier> m_notifier;
    std::vector<std::pair<EventSource<>*, EventSubscription>> m_subscriptions;
    EventSubscription m_languageSubscription;
    EventSubscription m_droppedSubscription;
    std::unique_ptr<QQmlEngine> m_engine;                    // shared by every window
    std::vector<std::unique_ptr<QQmlComponent>> m_warmViews; // keep the views compiled by warmView() in the cache
    std::unique_ptr<platform::DesktopSettings> m_portal;
    std::unique_ptr<SyncTriggers> m_syncTriggers;
    Windows m_windows;

    // The coordinators, and the desktop objects the capture side shares with the writing box and the auto pop-up.
    std::unique_ptr<CaptureCoordinator> m_capture;
    std::unique_ptr<SharedDesktop> m_desktop;
    std::unique_ptr<WritingCoordinator> m_writing;
    std::unique_ptr<PanelCoordinator> m_panels;
    std::unique_ptr<SavesCoordinator> m_saves;
    std::unique_ptr<SyncCoordinator> m_sync;
    std::unique_ptr<WindowsCoordinator> m_windowsFlow;
    std::unique_ptr<StatusCoordinator> m_status;
    std::unique_ptr<SessionCoordinator> m_session;
};

} // namespace vantrop
