// The capture flow: the hot keys, the selection and clipboard captures, the paste-back, the screenshot and the
// capture windows (bubbles and sidebars) those open. The delegate owns it and lends it the stores and services.
#pragma once

#include "app/ask/SidebarState.h"
#include "app/bubble/CaptureHost.h"
#include "app/screenshot/ScreenshotSession.h"
#include "capture/HotkeyGesture.h"
#include "platform/atspi/FieldReader.h"
#include "platform/x11/DesktopWindows.h"
#include "platform/x11/HotkeyCenter.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace vantrop {

class AppDelegate;
struct AppSettings;
class CaptureWindowController;
class PermissionGuideController;
enum class PasteOutcome;

// Where the focus was when a paste into another application was asked for.
enum class PasteFocus { target, ours, none, elsewhere };

class CaptureCoordinator : public QObject, public CaptureHost {
    Q_OBJECT
public:
    explicit CaptureCoordinator(AppDelegate& app);
    ~CaptureCoordinator() override;

    // Hot keys.
    // Makes the hot-key centre and registers the keys.
    void startHotkeys();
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
    // The stored text of a kind's hot key.
    QString hotkeyString(platform::HotkeyCenter::Kind kind);
    // Why a kind's stored hot key does not work ("settings.hotkey.bad", ".system", ".taken"); nullopt while registered.
    std::optional<QString> hotkeyProblem(platform::HotkeyCenter::Kind kind);
    // Registers and stores a recorded hot key; nullopt on success, else the text to show (the previous key stays).
    std::optional<QString> setHotkey(const HotkeyGesture& gesture, platform::HotkeyCenter::Kind kind);
    // While a key is recorded (true) no key of ours is grabbed: the four hot keys and the lent grammar key.
    void pauseHotkeys(bool paused);

    // Captures.
    // The clipboard hot key: copies the front application's selection, shows it, puts the clipboard back.
    QCoro::Task<> captureSelection();
    // Shows what the clipboard holds (grammar: for the grammar check).
    void captureClipboard(bool grammar);
    // The copy gestures' capture: the clipboard, anchored at the field the copy came from.
    void captureCopied(bool grammar);
    // An empty bubble for typing, near the top of the screen under the pointer.
    void quickTranslate();
    // Watches for double copies exactly when they are on and not paused.
    void updateWatcher();
    // Ends the watching, the screenshot and the capture windows (and the windows of the writing side before them).
    void stopCapture();
    // The front application when it is not this one.
    std::optional<platform::RunningApplication> otherFrontApplication();

    // Capture windows: a new capture closes the unpinned bubbles and opens its own window.
    void showCaptureWindow(const CaptureRequest& request, const QRectF& anchor);
    // Closes every open, unpinned bubble; whether there was any.
    bool closeUnpinnedBubbles();
    // The open capture windows, oldest first.
    const QList<QPointer<CaptureWindowController>>& captureWindows() const { return m_captureWindows; }

    // The sidebar. The main window, also the tray's "open" and the reopen: signed out, the sign-in window (the
    // sidebar follows the sign-in); else the open sidebar brought forward, else the newest unpinned bubble turned
    // into the sidebar, else a new empty sidebar at the pointer.
    void showMainWindow();
    // The auto pop-up's analyse action: the text in the open unpinned sidebar, else in a new one at the pointer;
    // signed out, only the sign-in window (the text is dropped).
    void analyzeInSidebar(const QString& text, const std::optional<QString>& app);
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

    // CaptureHost: the stores and services are the delegate's.
    ApiClient& api() override;
    TranslateService& translator() override;
    ExpressService& expresser() override;
    AskService& asker() override;
    WriteService& writer() override;
    AskFollowupClient& askFollowups() override;
    ResultFollowupClient& followups() override;
    AskRouting& router() override;
    GrammarNotesSource& grammarNotes() override;
    QCoro::Task<SaveResult> saveToLibrary(QString text, std::optional<QString> translation,
                                          std::optional<QString> type) override;
    QCoro::Task<SaveResult> quickSave(QString text) override;
    QCoro::Task<SaveResult> saveExpression(ExpressionSave expression) override;
    SettingsStore& settings() override;
    UserDefaults& defaults() override;
    platform::Clipboard& clipboard() override;
    PasteboardWatcher& watcher() override;
    Speech& speech() override;
    void showSnack(const QString& message, const QRectF& near) override;
    void announceSave(const SaveResult& result, const QString& message, const QRectF& near) override;
    void captureWindowDidClose(CaptureWindowController& window) override;
    void showSettings() override;
    void showLoginWindow(std::optional<QString> resetEmail) override;
    void openAccessibilitySettings() override;
    CaptureRequest readClipboard() override;
    void startScreenshot(int minimumDelayMs, CaptureWindowController* requester) override;
    AskFeed& askFeed() override;
    std::unique_ptr<PanelView> makePanelView() override;

    // Paste-back. Whether the target's window is gone or now belongs to another application.
    bool isTerminated(const platform::RunningApplication& target) override;
    // How long the target's window may take to become active again.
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

    // The screenshot's completion: waits the delay, runs the session, then loads the result into the window that
    // asked when it is still open and listed, else into a new capture window at the result's anchor.
    QCoro::Task<> runScreenshot(QPointer<ScreenshotSession> session, int delayMs,
                                QPointer<CaptureWindowController> origin);
    // Where screen capture cannot work (no X server): the permission guide, made anew after each close.
    void showPermissionGuide();
    // The running session, or null (tests).
    ScreenshotSession* screenshotSession() const;
    static CaptureRequest screenshotRequest(const ScreenshotResult& result);
    static bool canCaptureScreen();

private:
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
    void captureClipboard(bool grammar, const FrontField& field);
    std::function<std::optional<QString>(const HotkeyGesture&)> shortcutClashes() const;
    static QString featureName(platform::HotkeyCenter::Kind kind);

    AppDelegate& m_app;
    std::unique_ptr<platform::HotkeyCenter> m_hotkeys;
    // While a key is recorded (every key released): the kinds that were registered when the pause began.
    std::optional<std::set<platform::HotkeyCenter::Kind>> m_pausedHotkeys;
    quint64 m_quickTranslateObserver = 0;
    bool m_selectionCapturing = false;
    std::optional<double> m_copyMs; // the simulated copy of the capture on its way to a window
    QList<QPointer<CaptureWindowController>> m_captureWindows; // oldest first; each deleted after it closed
    bool m_handingOver = false;                // other sidebars are closing because one window takes the sidebar
    QPointer<ScreenshotSession> m_screenshot;  // the running session; a second press ends it
    std::unique_ptr<QObject> m_screenshotKeys; // the screenshot key while the overlays hold the keyboard
    QPointer<PermissionGuideController> m_permissionGuide;
};

} // namespace vantrop
