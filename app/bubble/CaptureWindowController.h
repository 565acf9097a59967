// One capture on screen: the bubble panel over its model, the translation, express and grammar requests, sizing and
// placement beside the captured text, saves, copies, grammar notes, follow-ups, the write-back into the application
// the text came from, speech and the routes by which the bubble closes.
#pragma once

#include "app/ask/AskCardActions.h"
#include "app/bubble/BubbleActions.h"
#include "app/bubble/BubbleMetrics.h"
#include "app/bubble/BubbleSpare.h"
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

    // ---- the grammar card ----
    // Checks the model's text (line breaks made "\n", trimmed, clipped) in the card's mode (natural for a
    // native-language text in fix mode) and scene. Unless forced, a check whose key the shown result already answers
    // sends nothing. Every call advances the card's request number, so an earlier answer is dropped; an empty text,
    // a closed window or no host leave the card idle, no session asks for sign-in.
    void checkGrammar(bool force = false);
    // Typed text takes the manual source and loses its context; then checkGrammar().
    void runGrammar();
    // On the open bubble's grammar tab: the first of the card's inputs shown in this panel takes the focus; while
    // none is there yet (the view is still being built), tried again on the next turn, `attempts` more times.
    void focusGrammarInput(int attempts);
    // Another mode, checked again; natural for a non-English text still in fix mode changes nothing.
    void setGrammarMode(WriteMode mode);
    // Another scene, checked again on the grammar tab.
    void setGrammarScene(WriteScene scene);
    // The final text of the card's result between the checked text's edge white space, its line breaks CRLF when the
    // checked text had them; empty without a result.
    QString grammarOutputText() const;
    // Copies the output to the clipboard (our own write): in the bubble the window closes with
    // "snack.copiedEnglishBack", in the sidebar "snack.copiedEnglish".
    void copyGrammarBack();
    // The output into the model's target when it still runs and the output is not empty; else nothing.
    void replaceGrammar();
    // Closes the window and hands `text` to the host's paste-back into `target`, the message near the last frame.
    void replaceInTarget(const platform::RunningApplication& target, const QString& text);
    // Keeps changes as grammar notes (learning mode, a result and a non-blank output only); its outcome as a snack.
    void keepChanges(QList<int> indices);
    // Saves one corrected sentence (the same gates as keeping); its outcome as a snack.
    void saveSentence(const WriteGroup& group);
    // The writing record of the card's current result for `output` (the collapsed output text), built once per
    // result key and output and kept; none without a result or when it does not parse.
    std::optional<JSONValue> recordJSON(const QString& text, const QString& output, const CaptureSource& source);

    // ---- the follow-ups ----
    // What the bubble's follow-up questions are about: the grammar result on the grammar tab, the translation on the
    // translate tab; none while there is no such result.
    std::optional<FollowupContext> followupContext() const;
    // The suggested first question of a thread on the current tab.
    QString firstFollowupQuestion() const;
    // Fills the follow-up model's hooks (once, by the constructor).
    void wireFollowup();
    // The follow-up box's gestures: copy, replace into the running target, close, Ctrl+Return copying the grammar
    // result back, organize.
    FollowupActions followupActions();
    // The translate tab's answered thread goes to the explanation page with its subject and terms; the capture
    // becomes its English text. Nothing without an answered turn, a translation or the text it was made from.
    void organizeFollowup();
    // The same for an entry's thread (AskEntry::organizePayload); nothing when it has none.
    void organizeFollowup(const std::shared_ptr<AskEntry>& entry);

    // ---- the ask feed ----
    static constexpr int followupSendAttempts = 600;
    static constexpr std::chrono::milliseconds followupRetryDelay{100};
    static constexpr int changeFocusAttempts = 12;
    static constexpr std::chrono::milliseconds changeFocusRetryDelay{40};

    // The window's runner, made on first use: its messages show near the window, and a question that follows on an
    // earlier entry goes into that entry's thread (attachFollowUp).
    AskRunner& runner();
    // A capture loaded into the sidebar on the ask or notes tab: an entry of the feed (screenshot or paste button).
    void askFromCapture(const CaptureRequest& request);
    // The sidebar's input as a question of the feed (pasted while it is one paste's text, else typed and following
    // on the feed's last usable entry); signed out, it waits in the sidebar state until signedIn().
    void sendAsk();
    // Sidebar mode: the question that waited for sign-in, asked once.
    void runPendingAsk();
    // The feed's entries, then the bubble's, that stopped for want of a session start again.
    void resumeAsksAfterLogin();
    // A quick bubble's text as a question of the bubble's own list (following on its last ask).
    void askQuick();
    // The bubble's result goes on in the sidebar's feed (a quick bubble's text into the input); other sidebars
    // return to their bubbles first.
    void maximize();
    // A quick bubble's questions go into the feed too (when it becomes the sidebar).
    void moveQuickAsksToFeed();
    // A quick bubble back from the sidebar: its questions forgotten unless the last one is still its text; it waits
    // for input.
    void returnQuickBubble();
    // The router said `entry` follows on `previous`: the new entry goes, its question is asked in the previous
    // entry's follow-up thread, or comes back into the input (or a message) when that thread is full.
    void attachFollowUp(std::shared_ptr<AskEntry> entry, std::shared_ptr<AskEntry> previous);
    // Sends `question` in the entry's thread; while another question is pending, again every 0.1 s, 600 times.
    void sendFollowup(const QString& question, const std::shared_ptr<AskEntry>& entry, int attempt);
    // The feed emptied with an undo owned by this window (logged with the number of entries); nothing when empty.
    void clearFeed();
    void undoClearFeed();
    // What a hand-over reads of the bubble.
    HandOverSource handOverSource();

    // ---- the ask cards ----
    // The gestures of every ask card of this window, each holding the controller weakly.
    AskCardActions askCardActions();
    // The entry's text again as another card: beside the old entry in the bubble's list, else in the feed.
    void redo(const std::shared_ptr<AskEntry>& entry, AskSwitch option);
    // A choice card's option: the same entry started as that card ("ask.pick"); explain does nothing.
    void pickCard(const std::shared_ptr<AskEntry>& entry, AskSwitch option);
    // Routes an entry without a card again, else starts its card again.
    void retryEntry(const std::shared_ptr<AskEntry>& entry);
    // Signed in: retryEntry; else the sign-in window, and the entry starts again after signedIn().
    void signInForEntry(const std::shared_ptr<AskEntry>& entry);
    // Sidebar mode: the question box of a grammar change opens, scrolls into view and takes the focus.
    void focusChangeAsk(const std::shared_ptr<AskEntry>& entry, int change);
    // The explanation page of the card's English result (with a grammar card's writing record).
    void explainEntry(const std::shared_ptr<AskEntry>& entry);
    // The explanation page of one word of the card's answer.
    void explainWord(const std::shared_ptr<AskEntry>& entry, const QString& word);
    // Bubble mode: the explanation of the card's grammar result with change `change` (0-based) highlighted.
    void explainEntryChange(const std::shared_ptr<AskEntry>& entry, int change);
    // The same for a sentence's changes; only the highlight moves when the page already explains this result.
    void explainEntryChanges(const std::shared_ptr<AskEntry>& entry, QList<int> changes);
    // A non-empty text to the clipboard (our own write) with "snack.copied".
    void copyCardText(const QString& text);
    // The entry's corrected text to the clipboard; the window stays open.
    void copyEntryBack(const std::shared_ptr<AskEntry>& entry);
    // The entry's corrected text into the application it came from, while it runs.
    void replaceEntryInTarget(const std::shared_ptr<AskEntry>& entry);
    // Opens the entry's follow-up box and focuses its input on the next turn.
    void openFollowup(const std::shared_ptr<AskEntry>& entry);
    // A turn (or the pending question) of the entry's thread becomes an entry of its own.
    void makeStandalone(const std::shared_ptr<AskEntry>& entry, int turn);
    // The gestures of an entry's follow-up box.
    FollowupActions entryFollowupActions(const std::shared_ptr<AskEntry>& entry);
    // The gestures of an entry's change-question boxes.
    ChangeAskActions changeAskActions(const std::shared_ptr<AskEntry>& entry);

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

    // ---- the explanation tab ----
    static constexpr qsizetype explainLimit = 2000;

    // What collapsing the sidebar brings back while the explanation tab shows a text derived from the bubble's.
    struct GrammarReturn {
        QString draft;
        CaptureSource source;
        bool grammar = false; // back to the grammar tab, else the translation tab

        bool operator==(const GrammarReturn&) const = default;
    };

    // The explanation tab's web panel; none before the tab first needed it or when the host could not make one.
    PanelView* panelView() const { return m_panelView.get(); }
    // What the panel was last loaded with; none after a clear.
    const std::optional<PanelLoad>& panelShows() const { return m_panelShows; }
    const std::optional<GrammarReturn>& grammarReturn() const { return m_grammarReturn; }
    // The writing record and the follow-up thread the explanation page gets with its text (JSON texts).
    const std::optional<QString>& explainRecord() const { return m_explainRecord; }
    const std::optional<QString>& explainFollowup() const { return m_explainFollowup; }
    // The load for the model's text: none for an empty text; the text and its context cut to 2000 characters.
    std::optional<PanelLoad> currentPanelLoad() const;
    // The panel, made through the host on first use and wired to this window; none (and the tab says why) when the
    // host cannot make one.
    PanelView* ensurePanelView();
    // The model's text into the panel (with the clipped note), or the empty state for no text.
    void loadExplain();
    void clearPanel();
    // The bubble's expand gesture: a grammar result or the English of a native-language text opens the explanation
    // of that text and answers true; anything else answers false (the sidebar opens as it is).
    bool explainFromBubble();
    // The explanation of the grammar result's output; unless `skipFocus`, the page highlights change `focus`
    // (1-based), or the changes `indices` when given.
    void explainGrammar(int focus, bool skipFocus, QList<int> indices = {});
    // The explanation of an English text made from the user's native-language text.
    void explainEnglish(const QString& english);
    // The grammar card's question about change `index` (0-based): highlighted in the page when it already explains
    // this result, else the result explained with that change highlighted.
    void askAboutChange(int index);
    // The same for a sentence's changes.
    void askAboutChanges(QList<int> indices);
    // A bridge request of the page, by its action: a question pins the bubble and says so.
    void requestSent(const QString& action);
    // A bridge request answered: a writing record saved or extended tells the grammar notes.
    void requestDone(const QString& action, const JSONValue& reply);
    void setGrammarReturn(std::optional<GrammarReturn> value);
    // The saved bubble content back into the model (the return cleared).
    void restoreGrammarReturn();

    // ---- the notes tab ----
    // The notes tab's model, made on first use; none without a host.
    GrammarNotesModel* notesModel() const { return m_notes; }
    GrammarNotesModel* makeNotesModel();
    // The grammar notes changed elsewhere: the notes tab shown in the open sidebar reloads.
    void grammarNotesChanged();
    // The usage mode changed: saves follow it, and the notes tab leaves an open sidebar in the work mode.
    void usageModeChanged();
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
    static QCoro::Task<> runGrammarCheck(QPointer<CaptureWindowController> self, CaptureHost* host,
                                         GrammarRequest request, int seq);
    static QCoro::Task<FollowupReply> askFollowup(QPointer<CaptureWindowController> self, FollowupContext context,
                                                  QList<FollowupTurn> turns, QString question);
    void translationFailed(std::exception_ptr error);
    // A new entry configured by the runner, its follow-up box wired to this window.
    std::shared_ptr<AskEntry> makeAskEntry(const QString& text, AskOrigin origin, const CaptureSource& source,
                                           std::optional<QString> context);
    // A question of the sidebar: a typed one follows on the feed's last usable entry.
    std::shared_ptr<AskEntry> makeTypedEntry(const QString& text, AskOrigin origin);
    // An entry made elsewhere (a redo, a hand-over) gets this window's follow-up gestures.
    void prepareEntry(const std::shared_ptr<AskEntry>& entry);
    // Into the feed on the ask tab, followed to the end, routed.
    void feedEntry(const std::shared_ptr<AskEntry>& entry);
    // A bubble entry's first follow-up question pins the bubble.
    void autoPinOnSent(const std::shared_ptr<AskEntry>& entry);
    bool isBubbleAsk(const std::shared_ptr<AskEntry>& entry) const;
    // The bubble lays itself out again on every change of its newest question.
    void watchLastAsk();
    void focusChangeInput(QPointer<ChangeAsk> ask, int attempts);
    // Escape in a card's box: back to the bubble from the sidebar, else the window closes.
    void escapeFromCard();
    // Learning mode, open, a host and a grammar result: what keeping and sentence saves need.
    bool canKeepGrammar() const;
    // A host and a target application that has not quit.
    bool targetRuns() const;
    // The outcome of a keep or a sentence save: its message near the window, and sign-in when it needed a session.
    void showKeepOutcome(const std::optional<QString>& message, bool needsLogin);
    void showSaveMessage(const QString& message, const SaveResult& result);
    void showLoginWindow();
    void applyMetrics();
    QSizeF measure();
    void scheduleLayout();
    void startClickWatch();
    void stopClickWatch();
    void fadeIn();
    // Applies an explanation text to the model: translating, with the source, context and target given.
    void applyExplainText(const QString& text, const CaptureSource& source, std::optional<QString> context,
                          std::optional<platform::RunningApplication> target);
    // The explain tab shown with what the model now holds: loaded again in the sidebar, else the sidebar opened.
    void showExplanation();
    // The writing record of an ask card's grammar result; none without a result.
    std::optional<QString> entryRecord(const std::shared_ptr<AskEntry>& entry);
    // The page highlights the given 1-based change numbers (one number as a number, several as a list).
    void focusCorrections(const QList<int>& numbers);
    // Puts the panel's web view and the notes model into the sidebar's view.
    void placeSidebarContent();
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
    GrammarRecordCache m_grammarRecord;
    AskRunner* m_runner = nullptr; // a child of this controller, made on first use
    QMetaObject::Connection m_quickWatch;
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
    std::optional<PanelLoad> m_panelShows;
    std::optional<GrammarReturn> m_grammarReturn;
    std::optional<QString> m_explainRecord;
    std::optional<QString> m_explainFollowup;
    GrammarNotesModel* m_notes = nullptr; // a child of this controller, made on first use
    quint64 m_notesObserver = 0;
    // Destroyed before the sidebar window that shows its web view.
    std::unique_ptr<PanelView> m_panelView;
};

} // namespace vantrop
