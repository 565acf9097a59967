// The capture flow: the selection and clipboard captures and the capture windows (bubbles and sidebars) those open.
// The hot keys, the screenshot and the paste-back are coordinators of their own; the windows' host hands over to
// them. The delegate owns it.
#pragma once

#include "app/ask/SidebarState.h"
#include "app/bubble/CaptureRequest.h"
#include "app/shell/CaptureHostAdapter.h"
#include "platform/atspi/FieldReader.h"
#include "platform/x11/DesktopWindows.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vantrop {

class AppDelegate;
class BubbleSpare;
class CaptureWindowController;
class HotkeyCoordinator;
class PasteBackCoordinator;
class ScreenshotCoordinator;

class CaptureCoordinator : public QObject {
    Q_OBJECT
public:
    explicit CaptureCoordinator(AppDelegate& app);
    ~CaptureCoordinator() override;

    // The parts of the flow: the hot keys, the screenshot and the paste-back.
    HotkeyCoordinator& hotkeys() { return *m_hotkeys; }
    ScreenshotCoordinator& screenshots() { return *m_screenshots; }
    PasteBackCoordinator& pasteBackFlow() { return *m_pasteBackFlow; }

    // Captures.
    // The clipboard hot key: copies the front application's selection, shows it, puts the clipboard back.
    QCoro::Task<> captureSelection();
    // Shows what the clipboard holds (grammar: for the grammar check).
    void captureClipboard(bool grammar);
    // The copy gestures' capture: the clipboard, anchored at the field the copy came from.
    void captureCopied(bool grammar);
    // An empty bubble for typing, near the top of the screen under the pointer.
    void quickTranslate();
    // The clipboard as a request for a window that reads it again (no window opened).
    CaptureRequest readClipboard();
    // Watches for double copies exactly when they are on and not paused.
    void updateWatcher();
    // Ends the watching, the screenshot and the capture windows (and the windows of the writing side before them).
    void stopCapture();
    // The front application when it is not this one.
    std::optional<platform::RunningApplication> otherFrontApplication();
    // The desktop's privacy settings, where assistive technologies are turned on.
    void openAccessibilitySettings();

    // Capture windows: a new capture closes the unpinned bubbles and opens its own window.
    void showCaptureWindow(const CaptureRequest& request, const QRectF& anchor);
    // Closes every open, unpinned bubble; whether there was any.
    bool closeUnpinnedBubbles();
    // The open capture windows, oldest first.
    const QList<QPointer<CaptureWindowController>>& captureWindows() const { return m_captureWindows; }
    // A closed window leaves the list (and is deleted later); the feed hears whether the sidebar went with it.
    void captureWindowDidClose(CaptureWindowController& window);

    // The sidebar. The main window, also the tray's "open" and the reopen: signed out, the sign-in window (the
    // sidebar follows the sign-in); else the open sidebar brought forward, else the newest unpinned bubble turned
    // into the sidebar, else a new empty sidebar at the pointer.
    void showMainWindow();
    // The auto pop-up's analyse action: the text in the open unpinned sidebar, else in a new one at the pointer;
    // signed out, only the sign-in window (the text is dropped).
    void analyzeInSidebar(const QString& text, const std::optional<QString>& app);
    // A bubble with text goes into the open unpinned sidebar (and closes); otherwise it becomes the sidebar itself,
    // on the explain tab.
    void openInSidebar(CaptureWindowController& window);
    // Closes every other unpinned sidebar; the feed hears of those closes as a hand-over.
    void closeOtherSidebars(CaptureWindowController& except);
    // Stores the sidebar's tab when it changed.
    void rememberTab(MainTab tab);
    // The stored clipboard and quick-translate hot keys (none for a quick key that is off); the views show their
    // labels.
    MainHints mainHints();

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

    AppDelegate& m_app;
    CaptureHostAdapter m_host; // what every capture window asks of the application
    bool m_selectionCapturing = false;
    std::optional<double> m_copyMs; // the simulated copy of the capture on its way to a window
    QList<QPointer<CaptureWindowController>> m_captureWindows; // oldest first; each deleted after it closed
    bool m_handingOver = false;                 // other sidebars are closing because one window takes the sidebar
    std::unique_ptr<BubbleSpare> m_bubbleSpare; // the next bubble's window, made after a bubble was drawn
    std::unique_ptr<HotkeyCoordinator> m_hotkeys;
    std::unique_ptr<ScreenshotCoordinator> m_screenshots;
    std::unique_ptr<PasteBackCoordinator> m_pasteBackFlow;
};

} // namespace vantrop
