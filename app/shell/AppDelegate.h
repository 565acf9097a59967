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

class QMessageBox;
class QWidget;
class QQmlComponent;
class QQmlEngine;

namespace vantrop {

class AskFeed;
class BubbleSpare;
class PermissionGuideController;
class AskFollowupClient;
class CaptureCoordinator;
class CaptureWindowController;
class WritingCoordinator;
class PanelCoordinator;
class SavesCoordinator;
class SyncCoordinator;
class WindowsCoordinator;
class StatusCoordinator;
class SessionCoordinator;
class Snack;
class TtsClient;
class LoginWindowController;
class OnboardingController;
class SettingsHostAdapter;
class HelpHostAdapter;
struct FeedbackDiagnostics;
class SettingsWindowController;
class MainMenu;
class BridgeDispatcher;
class PanelView;
struct PanelDispatchHooks;
class SignOutWindowController;
class UsageModeWindowController;
class AskService;
class CategoryCache;
class DesktopSignIn;
class ExpressService;
class LibraryService;
class Notifier;
class RecentSaves;
class ResultFollowupClient;
class RetryQueue;
class RouteClient;
class StatusItemController;
class KeychainRetry;
class TrayCheck;
class KeychainSessionStore;
class SyncTriggers;
class TranslateService;
class WriteService;
class GrammarNotesClient;
class GrammarNotesSource;
class WordChecker;
class AccountDeletion;
struct FirstLanguage;
struct AccountInfo;
struct CodeSent;
struct ExternalProof;
class HTTPTransport;
class CopyGestures;
class PasteBack;
class PasteboardWatcher;

namespace platform {
class Clipboard;
class DesktopWindows;
class FieldReader;
class Keyboard;
class DesktopSettings;
class AudioOutput;
class NetworkReachability;
class NotificationBus;
class SecretStore;
class SecretServiceWatch;
class SpeechSynthesizer;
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

    const ServerAddress& server() const { return m_server; }
    ApiClient& api() { return *m_api; }
    DesktopSignIn& browserSignIn();
    SettingsStore& settings() { return *m_settings; }
    RetryQueue& queue() { return *m_queue; }
    RecentSaves& recent() { return *m_recent; }
    const AppPaths& paths() const { return *m_paths; }

    // The sync flow: the rounds and their triggers.
    SyncCoordinator& sync() { return *m_sync; }

    // The account's session: sign-in, sign-out, the server switch, the owner of the local data.
    SessionCoordinator& session() { return *m_session; }

    // Usage mode and languages.
    QCoro::Task<bool> setUsageMode(QString mode);
    void chooseUsageMode(const QString& mode);
    bool setLanguages(const std::optional<QString>& ui, const std::optional<QString>& native);
    // Empties the answer caches of the translate, write, express and ask services.
    void clearServiceCaches();

    // The status menu's inputs were read again.
    QCoro::Task<> refreshStatus();
    QCoro::Task<> refreshStatusMenu();

    // The English spell checker, opened on first use; null when the system has no English dictionary.
    WordChecker* words();
    static std::unique_ptr<WordChecker> openWords();

    // The capture flow: hot keys, captures, paste-back, screenshots and the capture windows.
    CaptureCoordinator& capture() { return *m_capture; }
    // The status item and its menu, the windows' menu and the about box.
    StatusCoordinator& status() { return *m_status; }
    // The windows flow: settings, onboarding, help, the account box and the sign-in windows.
    WindowsCoordinator& windowsFlow() { return *m_windowsFlow; }

    // The one ask feed of the process, emptied without undo at sign-out and at a server switch.
    AskFeed& askFeed();
    AskService& asker();
    AskFollowupClient& askFollowups();
    AskRouting& router();

    // The services the capture windows use.
    TranslateService& translator();
    ExpressService& expresser();
    PasteboardWatcher& watcher();
    UserDefaults& defaults() { return *m_defaults; }
    WriteService& writer() { return *m_writer; }
    ResultFollowupClient& followups() { return *m_followups; }
    // A grammar-notes client over the API client, made on first use.
    GrammarNotesSource& grammarNotes();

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

    // The writing flow: the writing box and the auto pop-up.
    WritingCoordinator& writing() { return *m_writing; }
    // The panel flow: the capture windows' web panels.
    PanelCoordinator& panels() { return *m_panels; }
    // The saves and their confirmation (the saved toast's CategoryHost).
    SavesCoordinator& saves() { return *m_saves; }

Q_SIGNALS:
    // The status item's look or menu inputs may have changed.
    void statusChanged();
    // The process should end with this code.
    void quitRequested(int code);
    // The usage mode to publish to every view.
    void usageModeApplied(const QString& mode);

private:
    void sessionChanged();
    // A session the keychain gave only after the start answered "none" (it was locked or not running yet).
    void sessionFoundLate();
    void startKeychainRetry();
    void languageChanged();
    void queueChanged();
    void syncDropped(int count);
    void openFirstWindow();
    void startDesktop();
    QQmlEngine& engine();
    // Builds the engine and compiles `view` on the loader's thread, once: what the window about to be shown needs,
    // begun while its input is still on its way (the copy of the selection).
    void warmView(const QUrl& view);
    void stopDesktop();
    void announceScreenshotReady();
    void installSubscriptions();
    void notify(const QString& text);
    QCoro::Task<> runSmokeTest();
    void startCapture();
    void startSpeech();

    Options m_options;
    ServerAddress m_server;
    bool m_smoke = false;
    std::optional<AppPaths> m_paths;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<UserDefaults> m_defaults;
    std::shared_ptr<KeychainSessionStore> m_sessionStore;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<KeychainRetry> m_keychainRetry;
    std::unique_ptr<platform::SecretServiceWatch> m_secretsWatch;
    std::unique_ptr<RetryQueue> m_queue;
    std::unique_ptr<RecentSaves> m_recent;
    std::unique_ptr<TranslateService> m_translator;
    std::unique_ptr<WriteService> m_writer;
    std::unique_ptr<GrammarNotesClient> m_grammarNotes;
    std::unique_ptr<ExpressService> m_expresser;
    std::unique_ptr<ResultFollowupClient> m_followups;
    std::unique_ptr<AskService> m_asker;
    std::unique_ptr<AskFollowupClient> m_askFollowups;
    std::unique_ptr<RouteClient> m_router;
    std::unique_ptr<AskFeed> m_askFeed; // made with the delegate; the entries' tasks end before the services go
    std::unique_ptr<LibraryService> m_library;
    std::shared_ptr<BridgeDispatcher> m_bridge; // held by every panel's requests in flight
    std::unique_ptr<DesktopSignIn> m_browserSignIn;
    std::unique_ptr<CategoryCache> m_categoryCache;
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
    std::unique_ptr<BubbleSpare> m_bubbleSpare;              // the next bubble's window, made after a bubble was drawn
    std::unique_ptr<platform::DesktopSettings> m_portal;
    std::unique_ptr<SyncTriggers> m_syncTriggers;
    bool m_sidebarAfterLogin = false;
    int m_pendingCount = 0;
    Windows m_windows;

    // The capture side: the flow, and the desktop objects it shares with the writing box and the auto pop-up.
    friend class CaptureCoordinator;
    std::unique_ptr<CaptureCoordinator> m_capture;
    std::shared_ptr<platform::Clipboard> m_clipboard;
    std::shared_ptr<platform::Keyboard> m_keyboard;
    std::shared_ptr<platform::DesktopWindows> m_desktopWindows;
    std::shared_ptr<platform::FieldReader> m_fields;
    std::unique_ptr<PasteBack> m_pasteBack;
    std::unique_ptr<CopyGestures> m_copyGestures;
    std::unique_ptr<PasteboardWatcher> m_watcher;
    std::unique_ptr<platform::SpeechSynthesizer> m_synthesizer;
    std::unique_ptr<platform::AudioOutput> m_audio;
    std::unique_ptr<TtsClient> m_tts;
    std::unique_ptr<Speech> m_speech;

    // The writing flow.
    friend class WritingCoordinator;
    std::unique_ptr<WritingCoordinator> m_writing;
    // The panel flow.
    friend class PanelCoordinator;
    std::unique_ptr<PanelCoordinator> m_panels;

    std::shared_ptr<AppIdentities> m_identities; // names of other applications, shared with the auto pop-up

    // The saves.
    friend class SavesCoordinator;
    std::unique_ptr<SavesCoordinator> m_saves;

    // The sync flow.
    friend class SyncCoordinator;
    std::unique_ptr<SyncCoordinator> m_sync;

    // The windows flow.
    friend class WindowsCoordinator;
    friend class SettingsHostAdapter;
    friend class HelpHostAdapter;
    std::unique_ptr<WindowsCoordinator> m_windowsFlow;

    // The status flow.
    friend class StatusCoordinator;
    std::unique_ptr<StatusCoordinator> m_status;

    // The session.
    friend class SessionCoordinator;
    std::unique_ptr<SessionCoordinator> m_session;
};

} // namespace vantrop
