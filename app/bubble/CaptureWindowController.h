// One capture on screen: the window owner over its model, the bubble and the sidebar (one of them shown at a time),
// and the tabs both show: the grammar card, the follow-ups, the ask feed and cards, the explanation and notes.
#pragma once

#include "app/bubble/BubbleSpare.h"
#include "app/bubble/CaptureHost.h"
#include "app/bubble/CaptureMode.h"
#include "app/bubble/CaptureRequest.h"
#include "app/bubble/CaptureViewModel.h"
#include "app/panel/PanelView.h"
#include "core/foundation/Clock.h"
#include "platform/x11/ClickMonitor.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;
class QScreen;

namespace vantrop {

class AskCards;
class AskFeedTab;
class BubbleController;
class ExplainTab;
class FloatingPanel;
class FollowupBox;
class GrammarTab;
class PanelView;
class SidebarController;
class SidebarState;
class SidebarWindow;
class TranslateTab;

// What the controller takes from its surroundings besides the host.
struct CaptureWindowSetup {
    // The engine the bubble's view is built on (prepared with the kit's prepareEngine()); none makes its own.
    QQmlEngine* engine = nullptr;
    // The clock of the settling time after which outside clicks close the bubble again.
    MonotonicClock clock = systemMonotonicClock();
    // Runs `work` after `delay` on the main thread unless `context` is gone (the edit debounce, next-turn work).
    std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> work)> schedule;
    // The desktop's button presses; none means outside clicks are not watched.
    std::function<std::unique_ptr<platform::ClickMonitor>()> makeClickMonitor;
    // Whether the bubble fades in: a compositor runs and animations are on.
    std::function<bool()> fades;
    // The pointer (global logical), where a bubble without an anchor is placed.
    std::function<QPointF()> pointer;
    // The QML view the panel shows; its root takes the properties viewModel and metrics.
    QUrl view = QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Bubble/BubbleView.qml"));
    // The QML view the sidebar window shows; its root takes the properties of SidebarView.qml.
    QUrl sidebarView = QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Bubble/SidebarView.qml"));
    // The model and panel built ahead for `request` (the view above over that model); none, or a hook that answers
    // none, builds them with the window.
    std::function<std::optional<PreparedBubble>(const CaptureRequest& request)> prepared;

    // The system clock, Qt timers, XInput2 presses, the compositor check with the desktop's animation setting, the
    // cursor position.
    static CaptureWindowSetup standard();
};

// Made by the application delegate for a capture, kept in its list of windows until captureWindowDidClose, then
// destroyed with deleteLater. Main thread only. After close() every entry point returns at once and every late
// result is dropped.
class CaptureWindowController : public QObject {
    Q_OBJECT
public:
    using Mode = CaptureMode::Kind;

    // The model from the request and the panel, not shown yet.
    CaptureWindowController(const CaptureRequest& request, CaptureHost& host,
                            CaptureWindowSetup setup = CaptureWindowSetup::standard(), QObject* parent = nullptr);
    ~CaptureWindowController() override;

    CaptureViewModel& model() { return *m_model; }
    CaptureHost* host() const { return m_host; }
    const CaptureWindowSetup& setup() const { return m_setup; }
    FloatingPanel& panel();
    Mode mode() const { return m_active->kind(); }
    bool isClosed() const { return m_closed; }
    bool awaitingLogin() const { return m_awaitingLogin; }

    // The bubble and the sidebar; the mode shown now; entering another mode (the bubble and the sidebar do).
    BubbleController& bubble() const { return *m_bubble; }
    SidebarController& sidebar() const { return *m_sidebar; }
    CaptureMode& activeMode() const { return *m_active; }
    void enter(CaptureMode& mode) { m_active = &mode; }
    // The tabs.
    TranslateTab& translateTab() const { return *m_translateTab; }
    GrammarTab& grammarTab() const { return *m_grammarTab; }
    FollowupBox& followups() const { return *m_followups; }
    AskFeedTab& askFeed() const { return *m_askFeed; }
    AskCards& askCards() const { return *m_askCards; }
    ExplainTab& explainTab() const { return *m_explainTab; }
    // The state shared with the sidebar's views; made with the controller, kept for its whole life.
    SidebarState& sidebarState() { return *m_sidebarState; }

    // The captured text's rectangle (global logical) the bubble is placed beside; none places it at the pointer.
    void setAnchor(std::optional<QRectF> anchor);
    // The window's frame: the last one once closed; else in sidebar mode the sidebar window's (the last one without
    // a sidebar window), in bubble mode the panel's. Messages of the window are shown near it.
    QRectF currentFrame() const;
    // Where the window last stood; currentFrame() falls back on it.
    void noteFrame(const QRectF& frame) { m_lastFrame = frame; }

    // Starts the grammar check on the grammar tab, then sizes and places the bubble and shows it: faded in over
    // 0.14 s when animated and the desktop fades, else at once; then outside clicks are watched.
    void present(bool animated = true);
    // After present: starts the translation when the state is translating (off the grammar tab).
    void startWork();
    // A new capture for this window: a notice request only shows its message as a snack (the model unchanged);
    // otherwise the text is applied (context kept, nothing else of the request) and translated.
    void load(const CaptureRequest& request);
    // The text of a new capture into the model, translating, with what was derived from the former text forgotten;
    // the context only when `grammarRun` is false (a grammar check starts from the text alone).
    void applyCapture(const CaptureRequest& request, bool grammarRun);
    // Reuses the window for a new capture: the request applied unchanged, the translate tab, the work started.
    void reload(const CaptureRequest& request);
    // Closes once: the debounce cancelled, the click watch ended, the panel hidden, the host told.
    void close();
    // After a successful sign-in: the wait ends and a translation that needed it starts.
    void signedIn();
    // The session was stored or removed (a sign-out, an expired session): the sidebar's sign-in state follows at once.
    void sessionChanged();
    // Copies the text to the clipboard (our own write, never a copy gesture) with "snack.copied".
    void copyText(const QString& text);
    // The sign-in window; the window waits for the sign-in (outside clicks do not close it).
    void showLoginWindow();
    // The screens changed: lay out again.
    void screensChanged();

    // In sidebar mode: selects and focuses the tab. In bubble mode: the bubble's place is kept, the bubble hidden
    // and the sidebar opened on the bubble's screen (else the pointer's) on the tab.
    void expand(MainTab tab);
    // A window that starts as a sidebar, at `point` (global logical): the explanation tab for a text, else the
    // remembered tab ("mainTab").
    void openSidebar(QPointF point);
    // Shows the sidebar window (SidebarController::showSidebar).
    void showSidebar();
    // The sidebar window, made on the first expand and kept (hidden) after a collapse; none before.
    SidebarWindow* sidebarWindow() const;
    // The explanation tab's web panel; none before the tab first needed it or when the host could not make one.
    PanelView* panelView() const;

private:
    CaptureHost* m_host;
    CaptureWindowSetup m_setup;
    std::optional<PreparedBubble> m_prepared; // the bubble built ahead for this capture, until the bubble takes it
    CaptureViewModel* m_model = nullptr;      // a child of this controller
    SidebarState* m_sidebarState = nullptr;   // a child of this controller
    std::unique_ptr<QQmlEngine> m_ownEngine;
    // The modes, then the tabs: the explanation tab's web view goes before the sidebar window that shows it, the
    // sidebar window before the panel and the panel before the engine.
    std::unique_ptr<BubbleController> m_bubble;
    std::unique_ptr<SidebarController> m_sidebar;
    std::unique_ptr<TranslateTab> m_translateTab;
    std::unique_ptr<GrammarTab> m_grammarTab;
    std::unique_ptr<FollowupBox> m_followups;
    std::unique_ptr<AskFeedTab> m_askFeed;
    std::unique_ptr<AskCards> m_askCards;
    std::unique_ptr<ExplainTab> m_explainTab;
    CaptureMode* m_active = nullptr;
    bool m_awaitingLogin = false;
    bool m_closed = false;
    QRectF m_lastFrame;
};

} // namespace vantrop
