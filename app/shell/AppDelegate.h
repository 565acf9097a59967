// The application delegate: builds, owns and wires every store, service, controller and window of the process.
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
class AutoPopConsent;
class BubbleSpare;
class PermissionGuideController;
class AskFollowupClient;
class CaptureWindowController;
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

// Where the focus was when a paste into another application was asked for.
enum class PasteFocus { target, ours, none, elsewhere };

// Why the retry queue is flushed; the log words are the names.
enum class FlushReason { startup, timer, network, login, manual };

// One per process, on the main thread, alive until the process exits.
class AppDelegate : public QObject,
                    public LoginHost,
                    public SignOutHost,
                    public CaptureHost,
                    public CategoryHost,
                    public OnboardingHost {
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
    ApiClient& api() override { return *m_api; }
    DesktopSignIn& browserSignIn() override;
    SettingsStore& settings() override { return *m_settings; }
    RetryQueue& queue() { return *m_queue; }
    RecentSaves& recent() { return *m_recent; }
    const AppPaths& paths() const { return *m_paths; }

    // Sync rounds and their pieces.
    QCoro::Task<> syncRound(SyncTrigger trigger);
    QCoro::Task<> flushQueue(FlushReason reason);
    QCoro::Task<> syncPreferences();
    QCoro::Task<bool> pushPreferences();
    void saveSettings(const AppSettings& before);
    QCoro::Task<> flushTimerFired();
    QCoro::Task<> syncNow(SyncTrigger trigger);
    QCoro::Task<bool> syncIfDue(SyncTrigger trigger, std::chrono::seconds minInterval);
    void frontTrigger(SyncTrigger trigger);
    void networkChanged(bool satisfied);
    bool screensAsleep() const;

    // The local data and the signed-in account.
    QCoro::Task<> checkDataOwner(AppSettings snapshot);
    QCoro::Task<> syncAtStart(AppSettings snapshot);
    QCoro::Task<> useServer(ServerChoice choice) override;
    void didSignIn(const QString& event, ServerChoice server, const QString& email) override;
    QCoro::Task<> adoptSession(ExternalProof proof, ServerChoice server) override;
    QCoro::Task<SignOut::Step> syncBeforeSignOut(bool failed) override;
    void signOut() override;
    void requestSignOut();
    QCoro::Task<std::optional<AccountInfo>> accountInfo();
    // The code's timing, or the message to show.
    QCoro::Task<std::variant<CodeSent, QString>> sendDeleteCode();
    // nullopt on success, else the message to show.
    QCoro::Task<std::optional<QString>> deleteAccount(AccountDeletion deletion);

    // Usage mode and languages.
    QCoro::Task<bool> setUsageMode(QString mode);
    void chooseUsageMode(const QString& mode);
    bool setLanguages(const std::optional<QString>& ui, const std::optional<QString>& native);
    // Empties the answer caches of the translate, write, express and ask services.
    void clearServiceCaches();

    // The status menu's inputs were read again.
    QCoro::Task<> refreshStatus();
    QCoro::Task<> refreshStatusMenu();

    // The status menu's snapshot and its commands.
    StatusMenuState statusMenuState() const;
    void runStatusCommand(const StatusCommand& command);
    StatusItemController* statusItem() { return m_statusItem.get(); }

    // The English spell checker, opened on first use; null when the system has no English dictionary.
    WordChecker* words();
    static std::unique_ptr<WordChecker> openWords();

    // Hot keys.
    // The hot-key centre's press handler.
    void onHotkey(platform::HotkeyCenter::Kind kind);
    // (Re)registers the four hot keys; notify: failures also post a notification.
    void registerHotkeys(bool notify);
    // The lent grammar key was pressed.
    void borrowedKeyPressed();
    // The watcher's loan of the grammar key: grabs (on) or releases it; whether it is held (released: true).
    bool borrowKey(bool on);
    // Sets the quick-translate hot key (nullopt: off); nullopt on success, else the text to show. The key is
    // registered before it is stored: a key that cannot be had leaves the previous one in place.
    std::optional<QString> setQuickTranslateHotkey(std::optional<HotkeyGesture> gesture);
    // The text shown under the quick-translate field, or nullopt.
    std::optional<QString> quickTranslateHotkeyProblem();
    // Whether the centre holds the quick-translate key; nullopt without a centre.
    std::optional<bool> isQuickTranslateRegistered() const;
    // Whether the kind's key is ours: registered, or registered when a recording paused the keys.
    bool holdsHotkey(platform::HotkeyCenter::Kind kind) const;

    // Captures.
    // The clipboard hot key: copies the front application's selection, shows it, puts the clipboard back.
    QCoro::Task<> captureSelection();
    // Shows what the clipboard holds (grammar: for the grammar check).
    void captureClipboard(bool grammar);
    // An empty bubble for typing, near the top of the screen under the pointer.
    void quickTranslate();
    // Watches for double copies exactly when they are on and not paused.
    void updateWatcher();

    // Capture windows (AppDelegateCapture.cpp): a new capture closes the unpinned bubbles and opens its own window.
    void showCaptureWindow(const CaptureRequest& request, const QRectF& anchor);
    // Closes every open, unpinned bubble; whether there was any.
    bool closeUnpinnedBubbles();

    // The sidebar (AppDelegateSidebar.cpp). The main window, also the tray's "open" and the reopen: signed out, the
    // sign-in window (the sidebar follows the sign-in); else the open sidebar brought forward, else the newest
    // unpinned bubble turned into the sidebar, else a new empty sidebar at the pointer.
    void showMainWindow();
    // The auto pop-up's analyse action: the text in the open unpinned sidebar, else in a new one at the pointer;
    // signed out, only the sign-in window (the text is dropped).
    void analyzeInSidebar(const QString& text, const std::optional<QString>& app);
    // The one ask feed of the process, emptied without undo at sign-out and at a server switch.
    AskFeed& askFeed() override;
    // A bubble with text goes into the open unpinned sidebar (and closes); otherwise it becomes the sidebar itself,
    // on the explain tab.
    void openInSidebar(CaptureWindowController& window) override;
    // Closes every other unpinned sidebar; the feed hears of those closes as a hand-over.
    void closeOtherSidebars(CaptureWindowController& except) override;
    // Stores the sidebar's tab when it changed.
    void rememberTab(MainTab tab) override;
    // The stored clipboard and quick-translate hot keys (none for a quick key that is off); the views show their
    // labels.
    MainHints mainHints() override;
    AskService& asker() override;
    AskFollowupClient& askFollowups() override;
    AskRouting& router() override;

    // CaptureHost.
    TranslateService& translator() override;
    ExpressService& expresser() override;
    platform::Clipboard& clipboard() override;
    PasteboardWatcher& watcher() override;
    Speech& speech() override;
    void captureWindowDidClose(CaptureWindowController& window) override;
    void showSettings() override;
    // The about box: the name, the version and what it is for.
    void showAbout();
    void openAccessibilitySettings() override;
    CaptureRequest readClipboard() override;
    void startScreenshot(int minimumDelayMs, CaptureWindowController* requester) override;
    UserDefaults& defaults() override { return *m_defaults; }
    WriteService& writer() override { return *m_writer; }
    ResultFollowupClient& followups() override { return *m_followups; }
    // A grammar-notes client over the API client, made on first use.
    GrammarNotesSource& grammarNotes() override;
    // The web panel of a capture window, over the one bridge (AppDelegatePanel.cpp); none without the page.
    std::unique_ptr<PanelView> makePanelView() override;
    // The page's settings object to every open panel, after a change of what the page shows by.
    void sendPanelSettings();
    // Whether the target's window is gone or now belongs to another application.
    bool isTerminated(const platform::RunningApplication& target) override;
    // Paste-back (AppDelegatePaste.cpp). How long the target's window may take to become active again.
    static constexpr std::chrono::milliseconds replaceActivation{300};
    // Puts the text on the clipboard and, when assistive technologies are on and the target's window can be made
    // active again (it is in front, or one of ours or none is), pastes it there, says "snack.replaced" near the
    // rectangle and later puts the user's previous clipboard back; otherwise leaves it on the clipboard and says
    // "snack.replaceFallback". Never pastes into another window.
    void pasteBack(const QString& text, const platform::RunningApplication& target, const QRectF& near) override;
    // The same, as a task: true when the text was pasted.
    QCoro::Task<bool> pasteInto(QString text, platform::RunningApplication target, QRectF near);
    // The same write-back without a message or a log line: its outcome is the caller's to tell.
    QCoro::Task<PasteOutcome> writeInto(QString text, platform::RunningApplication target);
    // Saves and messages (AppDelegateSaves.cpp).
    // A plain message near the rectangle; it closes the saved toast. Never a save's toast: only announceSave is.
    void showSnack(const QString& message, const QRectF& near) override;
    // The confirmation of a save that succeeded with `result`: in the learning mode, for one saved entry, the saved
    // toast when it offers a choice (Categories::shouldOfferChoice); else the message as a snack.
    void announceSave(const SaveResult& result, const QString& message, const QRectF& near) override;
    // Save to the library; each throws the library's error, and refreshes the status menu after a success.
    QCoro::Task<SaveResult> saveToLibrary(QString text, std::optional<QString> translation,
                                          std::optional<QString> type) override;
    QCoro::Task<SaveResult> quickSave(QString text) override;
    QCoro::Task<SaveResult> saveExpression(ExpressionSave expression) override;
    // The saved toast for the entry, or the text as a snack when the toast offers nothing to choose.
    QCoro::Task<> showSavedFeedback(SavedEntry entry, QString text, QRectF near);
    // Closes the saved toast, if one is open.
    void closeSavedToast();
    SavedToastController* savedToast() const { return m_savedToast.get(); }

    // CategoryHost.
    QCoro::Task<std::optional<CategorySuggestion>> suggestCategory(QUuid entryId) override;
    QCoro::Task<QList<CategoryRow>> categoryRows(bool force) override;
    QCoro::Task<QList<CategoryRef>> setEntryCategories(QUuid entryId, QList<QUuid> categoryIds,
                                                       QString source) override;

    // Whether the local data belongs to the signed-in account (rounds and pushes need it).
    bool dataBelongsToSession() const;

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

    static QString flushWord(FlushReason reason);
    static FlushReason flushReason(SyncTrigger trigger);

    // Screenshot, writing box and auto pop-up.
    // Sets the auto pop-up mode, asking for the one-time consent first (a modal box of ours, the application
    // brought forward); true when the auto pop-up is on afterwards. A refused consent changes nothing.
    QCoro::Task<bool> confirmAutoPop(AutoPopMode mode);
    // One settings update of an application's auto pop-up entry (made with `name` when missing; a kept entry keeps
    // its name); nullopt leaves that switch as it is. Not saved.
    void updateAutoPopApp(const QString& id, const QString& name, std::optional<bool> enabled,
                          std::optional<bool> nativeToo);
    // Which kinds of text start the auto pop-up, written together and saved.
    void setAutoPopKinds(bool native, bool mixed, bool english);
    // The status menu's auto pop-up part.
    AutoPopMenu autoPopMenu() const;
    // The consent window while it is open (tests).
    AutoPopConsent* autoPopConsent() const;
    // The auto pop-up controller, made at start-up where there is a GUI.
    AutoPopController* autoPop() const;
    // The writing box, made on first use; over the front application unless withoutTarget, at the pointer.
    WriteBoxController& writeBoxController();
    void openWriteBox(bool withoutTarget);
    // The auto pop-up's expand: the text as the box's draft, the box (re)opened for that application at the point.
    void expandIntoWriteBox(const QString& text, const platform::RunningApplication& app, QPointF at);
    bool writeBoxIsOpen() const;
    WriteBoxController* writeBox() const; // null before first use (tests)
    // The screenshot's completion: waits the delay, runs the session, then loads the result into the window that
    // asked when it is still open and listed, else into a new capture window at the result's anchor.
    QCoro::Task<> runScreenshot(QPointer<ScreenshotSession> session, int delayMs,
                                QPointer<CaptureWindowController> origin);
    // Where screen capture cannot work (no X server): the permission guide, made anew after each close.
    void showPermissionGuide();
    // The running session, or null (tests).
    ScreenshotSession* screenshotSession() const;
    static CaptureRequest screenshotRequest(const ScreenshotResult& result);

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
    void installWindows();
    QQmlEngine& engine();
    // Builds the engine and compiles `view` on the loader's thread, once: what the window about to be shown needs,
    // begun while its input is still on its way (the copy of the selection).
    void warmView(const QUrl& view);
    void showLoginWindow(std::optional<QString> resetEmail) override;
    void showSignOutWindow(std::optional<SignOut::Step> step);
    void showUsageModeWindow();
    void stopDesktop();
    // No tray showed up after the start.
    void trayMissing();
    void applyStatus();
    void announceScreenshotReady();
    void installSubscriptions();
    void startNetworkMonitor();
    void notify(const QString& text);
    void clearLocalData();
    // The panels (AppDelegatePanel.cpp).
    static PanelDispatchHooks panelHooks(QPointer<AppDelegate> weak, std::shared_ptr<BridgeDispatcher> bridge,
                                         QPointer<PanelView> panel);
    void sendToPanels(const QString& event, const JSONValue& data);
    // The "theme" event to every open panel.
    void appearanceChanged();
    // The page's web storage and caches, cleared with the other local data of an account.
    void clearPanelStorage();
    QCoro::Task<> checkThenSignOut();
    QCoro::Task<> runSmokeTest();
    QCoro::Task<> finalSync();
    QCoro::Task<> syncAfterSignIn(AppSettings snapshot);
    QCoro::Task<> afterSignOut();
    void startCapture();
    void startHotkeys();
    void startSpeech();
    // The marks of one capture on its way to the first frame (ns since the request was in hand).
    struct DrawTrace {
        QElapsedTimer since;
        qint64 closedNs = 0;
        qint64 builtNs = 0;
        qint64 presentedNs = 0;
        std::atomic<int> step{0}; // 1: the answer is in the model, 2: a sync took it, 3: that frame was swapped
        std::atomic<qint64> answerNs{0};
        std::atomic<qint64> syncNs{0};
        std::atomic<qint64> drawnNs{0};
    };
    void logWhenDrawn(CaptureWindowController& window, std::shared_ptr<DrawTrace> trace, std::optional<double> copyMs);
    void stopCapture();
    std::optional<platform::RunningApplication> otherFrontApplication();
    // A new capture window for the request, appended to the list (not shown yet).
    CaptureWindowController* makeCaptureWindow(const CaptureRequest& request);
    // The newest open capture window that matches, or null.
    CaptureWindowController* newestWindow(const std::function<bool(CaptureWindowController&)>& matches);
    // `focus`: where the focus was when the paste was asked for.
    QCoro::Task<bool> pasteInto(QString text, platform::RunningApplication target, QRectF near, PasteFocus focus);
    QCoro::Task<PasteOutcome> writeInto(QString text, platform::RunningApplication target, PasteFocus focus);
    // What the focused field of another application tells a capture: where its selection stands, read now, and the
    // application itself when the selection is in an editable field (the window Replace writes back into).
    struct FrontField {
        platform::FieldReader::Kind kind = platform::FieldReader::Kind::none;
        bool selected = false; // a non-empty selection
        std::optional<QRectF> anchor;
        std::optional<platform::RunningApplication> editable;
    };
    FrontField readFrontField(const platform::RunningApplication& front);
    // The copy gestures' capture: the clipboard, anchored at the field the copy came from.
    void captureCopied(bool grammar);
    void captureClipboard(bool grammar, const FrontField& field);
    std::function<std::optional<QString>(const HotkeyGesture&)> shortcutClashes() const;
    static QString featureName(platform::HotkeyCenter::Kind kind);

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
    QPointer<LoginWindowController> m_loginWindow;
    QPointer<SignOutWindowController> m_signOutWindow;
    QPointer<UsageModeWindowController> m_usageModeWindow;
    std::unique_ptr<platform::DesktopSettings> m_portal;
    std::unique_ptr<StatusItemController> m_statusItem;
    std::unique_ptr<TrayCheck> m_trayCheck;
    std::unique_ptr<MainMenu> m_mainMenu; // the windows' own menu and shortcuts
    QPointer<QMessageBox> m_about;        // the about box while it shows
    std::unique_ptr<SyncTriggers> m_syncTriggers;
    QTimer m_flushTimer;
    platform::NetworkReachability* m_network = nullptr;
    bool m_networkWasUp = true;
    bool m_askUsageModeOnPull = false;
    bool m_sidebarAfterLogin = false;
    bool m_checkingSignOut = false;
    int m_pendingCount = 0;
    Windows m_windows;

    // The capture side (AppDelegateHotkeys.cpp, AppDelegateCapture.cpp).
    std::unique_ptr<platform::HotkeyCenter> m_hotkeys;
    // While a key is recorded (every key released): the kinds that were registered when the pause began.
    std::optional<std::set<platform::HotkeyCenter::Kind>> m_pausedHotkeys;
    std::shared_ptr<platform::Clipboard> m_clipboard;
    std::shared_ptr<platform::Keyboard> m_keyboard;
    std::shared_ptr<platform::DesktopWindows> m_desktopWindows;
    std::shared_ptr<platform::FieldReader> m_fields;
    std::unique_ptr<PasteBack> m_pasteBack;
    std::unique_ptr<CopyGestures> m_copyGestures;
    std::unique_ptr<PasteboardWatcher> m_watcher;
    quint64 m_quickTranslateObserver = 0;
    bool m_selectionCapturing = false;
    std::optional<double> m_copyMs; // the simulated copy of the capture on its way to a window
    QList<QPointer<CaptureWindowController>> m_captureWindows; // oldest first; each deleted after it closed
    bool m_handingOver = false; // other sidebars are closing because one window takes the sidebar
    std::unique_ptr<platform::SpeechSynthesizer> m_synthesizer;
    std::unique_ptr<platform::AudioOutput> m_audio;
    std::unique_ptr<TtsClient> m_tts;
    std::unique_ptr<Speech> m_speech;
    std::unique_ptr<Snack> m_snack;

    // Screenshot, writing box and auto pop-up.
    QCoro::Task<bool> askAutoPopConsent();
    std::optional<AutoPopMenu::App> frontAutoPopApp() const;
    // The name of another application as its .desktop file gives it, else its WM_CLASS.
    QString displayName(const platform::RunningApplication& app) const;
    void refreshAutoPop(); // the controller reads the mode again
    void runAutoPopCommand(const StatusCommand& command);
    QCoro::Task<> switchAutoPopApp(QString id, QString name, bool on);
    static bool canCaptureScreen();
    void startAutoPop();
    // The closures the writing box and the auto pop-up share.
    WriteBoxServices writeServices();
    // Puts the text on the clipboard as this application's own write.
    void copyOwnText(const QString& text);
    std::unique_ptr<WriteBoxController> m_writeBox;
    std::unique_ptr<AutoPopController> m_autoPop;
    QPointer<ScreenshotSession> m_screenshot;    // the running session; a second press ends it
    std::unique_ptr<QObject> m_screenshotKeys;   // the screenshot key while the overlays hold the keyboard
    std::shared_ptr<AppIdentities> m_identities; // names of other applications, shared with the auto pop-up
    QPointer<PermissionGuideController> m_permissionGuide;
    QPointer<AutoPopConsent> m_autoPopConsent; // the open consent window

    // Saves (AppDelegateSaves.cpp).
    std::unique_ptr<SavedToastController> m_savedToast; // at most one; released to deleteLater when it closes
    // The one entry of the latest save and when it was made: a message shown soon after it announces that save.
    std::optional<std::pair<SavedEntry, std::chrono::steady_clock::time_point>> m_pendingSaved;
    static constexpr std::chrono::milliseconds pendingSaveWindow{2000};
    void notePendingSave(const SaveResult& result);
    quint64 m_feedbackNumber = 0; // advanced by every message; a late toast finds it changed

    // Settings, onboarding, help and the account.
public:
    // The stored text of a kind's hot key.
    QString hotkeyString(platform::HotkeyCenter::Kind kind) override;
    // Why a kind's stored hot key does not work ("settings.hotkey.bad", ".system", ".taken"); nullopt while registered.
    std::optional<QString> hotkeyProblem(platform::HotkeyCenter::Kind kind) override;
    // Registers and stores a recorded hot key; nullopt on success, else the text to show (the previous key stays).
    std::optional<QString> setHotkey(const HotkeyGesture& gesture, platform::HotkeyCenter::Kind kind);
    // While a key is recorded (true) no key of ours is grabbed: the four hot keys and the lent grammar key.
    void pauseHotkeys(bool paused);
    void setCopyCopy(bool on);
    // Writes or removes the autostart entry and stores what the folders then say; false when that is not what was
    // asked.
    bool setLaunchAtLogin(bool on);
    void setSidebarOnTop(bool on);
    void setTheme(ThemeChoice theme);
    void setWritingStats(bool on);
    void setSpeechVoice(const QString& voice);
    void setExplanation(const QString& level, const QStringList& dimensions);
    // One application's auto pop-up switches, saved and applied.
    void setAutoPopApp(const QString& id, const QString& name, bool enabled, bool nativeToo);
    // The open settings window (tests), and its model read again.
    SettingsWindowController* settingsWindow() const;
    void refreshSettingsWindow();
    // The onboarding's language step: stores both languages (to be pushed), switches the interface language.
    void chooseLanguages(const FirstLanguage& language) override;
    // The language step was closed: the choice counts as made, both languages unchanged.
    void skipLanguageChoice() override;
    // Answers later, on the main thread, whether a notification server answers; opens the desktop's notification
    // settings when none does.
    void requestNotificationPermission(std::function<void(bool)> completion) override;
    // The end of onboarding: the notice naming the screenshot key and, when signed in, the main window.
    void showFirstRunHint() override;
    // OnboardingHost.
    std::optional<QString> lastEmail() const override;
    bool isSignedIn() const override;
    UserDefaults& userDefaults() override { return *m_defaults; }
    // The sign-in pages of onboarding's last step, for the server in use.
    OnboardingSignIn makeSignIn(const QString& email, std::function<void()> done, QObject* parent) override;
    // Opens the onboarding window, or brings the open one forward; `force`: "--onboarding" was given.
    void showOnboarding(bool force);
    OnboardingController* onboarding() const;
    // The help window: the open one brought forward, else a new one.
    void showHelp();
    // What the feedback mail says about this application and system.
    FeedbackDiagnostics diagnostics() const;

private:
    // Drops what this machine holds of the signed-in account, after its deletion.
    void clearAccountTraces();
    // The main window on a later turn of the event loop.
    void showMainLater();

    QPointer<OnboardingController> m_onboarding;
    friend class SettingsHostAdapter;
    friend class HelpHostAdapter;
    std::shared_ptr<HelpHostAdapter> m_helpHost;         // made with the first help window
    std::shared_ptr<SettingsHostAdapter> m_settingsHost; // made with the first settings window
    QPointer<SettingsWindowController> m_settingsWindow;
};

} // namespace vantrop
