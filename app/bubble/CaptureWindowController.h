// One capture on screen: the bubble panel over its model, the translation, express and grammar requests, sizing and
// placement beside the captured text, saves, copies, grammar notes, follow-ups, the write-back into the application
// the text came from, speech and the routes by which the bubble closes.
#pragma once

#include "app/ask/AskCardActions.h"
#include "app/bubble/BubbleActions.h"
#include "app/bubble/BubbleMetrics.h"
#include "app/bubble/CaptureHost.h"
#include "app/bubble/CaptureRequest.h"
#include "app/bubble/CaptureViewModel.h"
#include "app/bubble/MainActions.h"
#include "app/bubble/SidebarToolbar.h"
#include "app/panel/PanelView.h"
#include "core/foundation/Clock.h"
#include "core/foundation/JSONValue.h"
#include "core/language/AskCard.h"
#include "core/language/AskSwitch.h"
#include "core/language/Followup.h"
#include "core/writing/WriteMode.h"
#include "core/writing/WriteResult.h"
#include "core/writing/WriteScene.h"
#include "platform/x11/ClickMonitor.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;
class QScreen;

namespace vantrop {

class AskEntry;
class AskRunner;
class GrammarNotesModel;
class GrammarTab;
class AskFeedTab;
class AskCards;
class FollowupBox;
class ExplainTab;
class PanelView;
class ChangeAsk;
class FloatingPanel;
struct HandOverSource;
class SidebarState;
class SidebarWindow;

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
    enum class Mode { bubble, sidebar };

    static constexpr std::chrono::milliseconds fadeDuration{140};
    static constexpr std::chrono::milliseconds editDebounce{600};
    // How long the panel stays without focus before that counts as leaving it: a press inside it may take the
    // focus away for a moment on a loaded desktop.
    static constexpr std::chrono::milliseconds resignGrace{500};
    static constexpr qreal placementMargin = 4;
    static constexpr qreal screenSlack = 8; // the bubble stays this much lower than the usable height

    // The model from the request and the panel, not shown yet.
    CaptureWindowController(const CaptureRequest& request, CaptureHost& host,
                            CaptureWindowSetup setup = CaptureWindowSetup::standard(), QObject* parent = nullptr);
    ~CaptureWindowController() override;

    CaptureViewModel& model() { return *m_model; }
    CaptureHost* host() const { return m_host; }
    const CaptureWindowSetup& setup() const { return m_setup; }
    FloatingPanel& panel() { return *m_panel; }
    const BubbleMetrics& metrics() const { return m_metrics; }
    Mode mode() const { return m_mode; }
    bool isClosed() const { return m_closed; }
    bool awaitingLogin() const { return m_awaitingLogin; }

    // The captured text's rectangle (global logical) the bubble is placed beside; none places it at the pointer.
    void setAnchor(std::optional<QRectF> anchor) { m_anchor = anchor; }
    const std::optional<QRectF>& anchor() const { return m_anchor; }
    // The window's frame: the last one once closed; else in sidebar mode the sidebar window's (the last one without
    // a sidebar window), in bubble mode the panel's. Messages of the window are shown near it.
    QRectF currentFrame() const;

    // Sizes and places the bubble and shows it: faded in over 0.14 s when animated and the desktop fades, else at
    // once; then outside clicks are watched.
    void present(bool animated = true);
    // Starts the translation when the state is translating.
    void startWork();
    // A new capture for this window: a notice request only shows its message as a snack (the model unchanged);
    // otherwise the text is applied (context kept, nothing else of the request) and translated.
    void load(const CaptureRequest& request);
    // Reuses the window for a new capture: the request applied unchanged, the translate tab, the work started.
    void reload(const CaptureRequest& request);
    // Closes once: the debounce cancelled, the click watch ended, the panel hidden, the host told.
    void close();
    // After a successful sign-in: the wait ends and a translation that needed it starts.
    void signedIn();
    // The session was stored or removed (a sign-out, an expired session): the sidebar's sign-in state follows at once.
    void sessionChanged();
    // Outside clicks ignore the bubble until `duration` from now; within it they bring the bubble forward instead.
    void settleFor(std::chrono::milliseconds duration);

    // An outside click or the panel losing focus: closes the bubble unless it is pinned, waits for sign-in or is
    // settling.
    void dismissFromOutside();
    // A button press at `point` (global logical): dismissFromOutside when it is outside the open bubble's frame and
    // every other shown window of the application.
    void mouseDownElsewhere(QPointF point);
    // The panel lost the focus: dismissFromOutside once it has stayed without it for resignGrace.
    void resignedKey();

    // Translates the normalised text (or asks for phrasings of a short native-language text); a later request
    // drops the answer of an earlier one.
    void translate();
    // The user edited the text: a native-language text waits for the user; another is translated 0.6 s after the
    // last edit.
    void textEdited();
    // The tab changed: the translate tab translates a text it has not translated yet.
    void bubbleTabChanged();
    // Clears the express card and the express flags.
    void resetExpress();
    // Saves one further phrasing or key term of the express card, by its id (once).
    void saveExpressLine(const QUuid& id);
    // Saves the express card's best phrasing (once).
    void saveExpressBest();
    // Saves a term through the host; on success runs `done` and confirms the save ("snack.queued" or
    // "snack.savedTerm"), on failure shows "snack.saveFailed".
    void saveTerm(const QString& text, std::optional<QString> translation, std::optional<QString> type,
                  std::function<void()> done);

    // Saves the result (the best phrasing of an express answer) to the library.
    void save();
    // Saves the text as a note.
    void quickSave();
    // Copies the text to the clipboard (our own write, never a copy gesture) with "snack.copied".
    void copyText(const QString& text);
    // The gestures of the bubble, each holding this controller weakly.
    BubbleActions bubbleActions();
    // The sign-in window; the window waits for the sign-in (outside clicks do not close it).
    void showLoginWindow();
    // Lays the bubble out again on the next turn (once however often asked).
    void scheduleLayout();
    // The text the shown translation was made from; empty when none or when the model holds another text now.
    const QString& translatedText() const { return m_translatedText; }
    void setTranslatedText(QString text) { m_translatedText = std::move(text); }

    // ---- the grammar card ----
    GrammarTab& grammarTab() const { return *m_grammarTab; }

    // ---- the follow-ups ----
    FollowupBox& followups() const { return *m_followups; }

    // ---- the ask feed and the ask cards ----
    AskFeedTab& askFeed() const { return *m_askFeed; }
    AskCards& askCards() const { return *m_askCards; }
    // Pending edits are dropped: an edit's translation that still waits is not sent.
    void dropPendingEdit() { ++m_debounceSeq; }

    // Recomputes the metrics for the text and the screen; re-renders the view when they changed.
    void refreshMetrics();
    // Measures, squeezes and places the panel: beside the anchor, or keeping its top edge when free.
    void layoutBubble();
    // The fitting size after lowering sections until it fits in `available`; changes the metrics.
    QSizeF squeeze(qreal width, qreal height, qreal available);
    // The user moved the panel: the bubble keeps its place from now on.
    void panelMoved();
    // A pinned bubble stays on screen on every virtual desktop; an unpinned one only on its own.
    void pinChanged(bool pinned);
    // The screens changed: lay out again.
    void screensChanged();

    // ---- the sidebar ----
    static constexpr int sidebarWidth = 440;
    static constexpr int focusAttempts = 12;
    static constexpr std::chrono::milliseconds focusRetryDelay{40};
    static constexpr std::chrono::milliseconds redockDelay{500};
    static constexpr std::chrono::milliseconds collapseSettling{1000};

    // The state shared with the sidebar's views; made with the controller, kept for its whole life.
    SidebarState& sidebarState() { return *m_sidebarState; }
    // The sidebar window, made on the first expand and kept (hidden) after a collapse; none before.
    SidebarWindow* sidebarWindow() const { return m_sidebar.get(); }
    // The root item of the sidebar window's view; none before the window or when its view failed.
    QQuickItem* sidebarRoot() const { return m_sidebarRoot; }
    // The screen the sidebar is docked to; none before the first expand.
    QScreen* dockScreen() const { return m_dockScreen; }
    // Where the bubble stood when the sidebar opened (global logical); the bubble comes back there on collapse.
    const std::optional<QRectF>& bubbleAnchor() const { return m_bubbleAnchor; }
    // Until then outside clicks bring the bubble forward instead of closing it.
    std::chrono::steady_clock::time_point settlingUntil() const { return m_settlingUntil; }

    // In sidebar mode: selects and focuses the tab. In bubble mode: the bubble's place is kept, the bubble hidden
    // and the sidebar opened on the bubble's screen (else the pointer's) on the tab.
    void expand(MainTab tab);
    // A window that starts as a sidebar, at `point` (global logical): the explanation tab for a text, else the
    // remembered tab ("mainTab").
    void openSidebar(QPointF point);
    // Enters sidebar mode docked at the right edge of `screen`'s usable area, its full height, 440 wide.
    void openSidebarWindow(QScreen* screen, MainTab tab);
    // Builds the sidebar window with its toolbar and content (once).
    void makeSidebarWindow();
    // On top (setting "sidebarOnTop": above others, on every desktop, not in the Dock policy) or a normal window
    // tracked by the Dock policy; shown, raised and activated; re-docked 0.5 s later; its input focused.
    void showSidebar();
    // Fits the visible sidebar to its screen again: the dock screen while it exists, else the window's, else the
    // primary one.
    void dockSidebar();
    // Shows and prepares a tab (the notes tab is not offered: ask instead) and remembers it through the host.
    void selectTab(MainTab tab);
    // A tab the user chose: only in the open sidebar, only a tab other than the current one, then focused.
    void userSelectedTab(MainTab tab);
    // Focuses the current tab's input, trying again every 40 ms while it is not there yet, `attempts` more times.
    void focusSidebarInput(int attempts);
    // Back to the bubble at its former place (else at the pointer), settling for 1 s, the bubble's work resumed.
    void collapse();
    // sidebarState().signedOut from the host's API client.
    void refreshSignedOut();

    // ---- the explanation and notes tabs ----
    ExplainTab& explainTab() const { return *m_explainTab; }
    // The explanation tab's web panel; none before the tab first needed it or when the host could not make one.
    PanelView* panelView() const;

    // The explanation tab's load: a typed text becomes a manual capture; then the tab is loaded and focused.
    void loadFromSidebar();
    // The sidebar content's gestures, each holding this controller weakly.
    MainActions mainActions();
    // The toolbar's gestures, each holding this controller weakly.
    SidebarActions sidebarActions();

private:
    static QCoro::Task<> runTranslation(QPointer<CaptureWindowController> self, QString text, bool toEnglish,
                                        quint64 seq);
    static QCoro::Task<> runExpress(QPointer<CaptureWindowController> self, QString text, quint64 seq);
    static QCoro::Task<> runSave(QPointer<CaptureWindowController> self, CaptureHost* host, bool quick);
    static QCoro::Task<> runSaveTerm(QPointer<CaptureWindowController> self, CaptureHost* host, QString text,
                                     std::optional<QString> translation, std::optional<QString> type,
                                     std::function<void()> done);
    void translationFailed(std::exception_ptr error);
    void showSaveMessage(const QString& message, const SaveResult& result);
    void applyMetrics();
    QSizeF measure();
    void startClickWatch();
    void stopClickWatch();
    void fadeIn();
    void dockTo(QScreen* screen);

    CaptureHost* m_host;
    CaptureWindowSetup m_setup;
    CaptureViewModel* m_model = nullptr; // a child of this controller
    std::unique_ptr<QQmlEngine> m_ownEngine;
    std::unique_ptr<FloatingPanel> m_panel;
    QQuickItem* m_root = nullptr;
    Mode m_mode = Mode::bubble;
    BubbleMetrics m_metrics;
    std::optional<QRectF> m_anchor;
    bool m_placing = false;
    std::unique_ptr<platform::ClickMonitor> m_clickMonitor; // made on the first present
    bool m_watchingClicks = false;
    quint64 m_requestSeq = 0;
    QString m_translatedText;
    bool m_tabChangeQueued = false; // a tab change waits for its next-turn reaction
    quint64 m_resignSeq = 0;        // a pending resignation counts only while this is unchanged
    quint64 m_debounceSeq = 0; // advanced by every schedule and cancel; a pending debounce of an older one is dropped
    bool m_awaitingLogin = false;
    std::chrono::steady_clock::time_point m_settlingUntil{};
    bool m_closed = false;
    QRectF m_lastFrame;
    bool m_layoutQueued = false;
    bool m_placed = false;    // the controller has placed the panel once
    QList<QPoint> m_placedAt; // where it put the panel lately, oldest first
    static constexpr qsizetype placementsKept = 4;
    SidebarState* m_sidebarState = nullptr; // a child of this controller
    std::unique_ptr<SidebarWindow> m_sidebar;
    QQuickItem* m_sidebarRoot = nullptr;
    MainActionsObject* m_mainActions = nullptr; // children of this controller, made with the sidebar window
    SidebarToolbar* m_toolbar = nullptr;
    QPointer<QScreen> m_dockScreen;
    std::optional<QRectF> m_bubbleAnchor;
    quint64 m_focusSeq = 0; // advanced by every focus request; a pending retry of an older one is dropped
    std::unique_ptr<GrammarTab> m_grammarTab;
    std::unique_ptr<FollowupBox> m_followups;
    std::unique_ptr<AskFeedTab> m_askFeed;
    std::unique_ptr<AskCards> m_askCards;
    // Destroyed before the sidebar window that shows its web view.
    std::unique_ptr<ExplainTab> m_explainTab;
};

} // namespace vantrop
