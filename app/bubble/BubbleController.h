// The capture window as the bubble: the panel over the model, the translation and express requests, sizing and
// placement beside the captured text, saves and copies, speech and the routes by which the bubble closes.
#pragma once

#include "app/bubble/BubbleActions.h"
#include "app/bubble/BubbleMetrics.h"
#include "app/bubble/CaptureMode.h"
#include "platform/x11/ClickMonitor.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;

namespace vantrop {

class CaptureHost;
class CaptureViewModel;
class CaptureWindowController;
class FloatingPanel;
struct SaveResult;

// Made by the window with its panel, not shown yet; lives as long as the window.
class BubbleController : public QObject, public CaptureMode {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds fadeDuration{140};
    // How long the panel stays without focus before that counts as leaving it: a press inside it may take the
    // focus away for a moment on a loaded desktop.
    static constexpr std::chrono::milliseconds resignGrace{500};
    static constexpr qreal placementMargin = 4;
    static constexpr qreal screenSlack = 8; // the bubble stays this much lower than the usable height

    explicit BubbleController(CaptureWindowController& window);
    ~BubbleController() override;

    // The panel built ahead (`prepared`), or one made on `engine` with the bubble's view, wired to this controller
    // (once, by the window).
    void makePanel(QQmlEngine& engine, std::unique_ptr<FloatingPanel> prepared);

    FloatingPanel& panel() { return *m_panel; }
    const BubbleMetrics& metrics() const { return m_metrics; }

    // The captured text's rectangle (global logical) the bubble is placed beside; none places it at the pointer.
    void setAnchor(std::optional<QRectF> anchor) { m_anchor = anchor; }
    const std::optional<QRectF>& anchor() const { return m_anchor; }

    // Sizes and places the bubble and shows it: faded in over 0.14 s when animated and the desktop fades, else at
    // once; then outside clicks are watched.
    void present(bool animated = true);
    // Starts the bubble's work: the check on the grammar tab, else the translation when the state is translating.
    void startWork();
    // On the grammar tab: starts the check (the card working) unless a queued tab change will; answers whether the
    // bubble is on that tab.
    bool startCheck();
    // Off the grammar tab: starts the translation when the state is translating.
    void startTranslation();
    // Closing: the debounce cancelled, the click watch ended, the panel hidden.
    void shut();
    // Outside clicks ignore the bubble until `duration` from now; within it they bring the bubble forward instead.
    void settleFor(std::chrono::milliseconds duration);
    // Until then outside clicks bring the bubble forward instead of closing it.
    std::chrono::steady_clock::time_point settlingUntil() const { return m_settlingUntil; }

    // An outside click or the panel losing focus: closes the bubble unless it is pinned, waits for sign-in or is
    // settling.
    void dismissFromOutside();
    // A button press at `point` (global logical): dismissFromOutside when it is outside the open bubble's frame and
    // every other shown window of the application.
    void mouseDownElsewhere(QPointF point);
    // The panel lost the focus: dismissFromOutside once it has stayed without it for resignGrace.
    void resignedKey();

    // The tab changed: the translate tab translates a text it has not translated yet.
    void bubbleTabChanged();
    // Saves the result (the best phrasing of an express answer) to the library.
    void save();
    // Saves the text as a note.
    void quickSave();
    // The gestures of the bubble, each holding this controller weakly.
    BubbleActions bubbleActions();

    // Recomputes the metrics for the text and the screen; re-renders the view when they changed.
    void refreshMetrics();
    // Lays the bubble out again on the next turn (once however often asked).
    void scheduleLayout();
    // Measures, squeezes and places the panel: beside the anchor, or keeping its top edge when free.
    void layoutBubble();
    // The fitting size after lowering sections until it fits in `available`; changes the metrics.
    QSizeF squeeze(qreal width, qreal height, qreal available);
    // The user moved the panel: the bubble keeps its place from now on.
    void panelMoved();
    // A pinned bubble stays on screen on every virtual desktop; an unpinned one only on its own.
    void pinChanged(bool pinned);

    // As the window's mode: the panel's frame; a new text translated (checked on the grammar tab); the reused
    // window's work started; a translation or check that needed a session started; the sidebar opened on the
    // bubble's screen (else the pointer's), the bubble's place kept; escape closes.
    // Whether this is the mode the window shows now.
    bool shown() const;
    Kind kind() const override { return Kind::bubble; }
    std::optional<QRectF> frame() const override;
    void load(const CaptureRequest& request) override;
    void resume() override;
    void signedIn() override;
    void expand(MainTab tab) override;
    void escape() override;
    // The tabs as the bubble: the panel's views are on screen, no sidebar tab; a copy back closes the bubble.
    bool showsPanel() const override { return true; }
    std::optional<MainTab> shownTab() const override { return std::nullopt; }
    const char* copiedBackKey() const override { return "snack.copiedEnglishBack"; }
    bool closesOnCopyBack() const override { return true; }

private:
    // `frame`: the window's frame when the save was asked for.
    static QCoro::Task<> runSave(QPointer<BubbleController> self, CaptureHost* host, bool quick, QRectF frame);
    void showSaveMessage(const QString& message, const SaveResult& result);
    void applyMetrics();
    QSizeF measure();
    void startClickWatch();
    void stopClickWatch();
    void fadeIn();

    CaptureWindowController& m_window;
    CaptureHost* m_host;
    CaptureViewModel* m_model;
    std::unique_ptr<FloatingPanel> m_panel;
    QQuickItem* m_root = nullptr;
    BubbleMetrics m_metrics;
    std::optional<QRectF> m_anchor;
    bool m_placing = false;
    std::unique_ptr<platform::ClickMonitor> m_clickMonitor; // made on the first present
    bool m_watchingClicks = false;
    bool m_tabChangeQueued = false; // a tab change waits for its next-turn reaction
    quint64 m_resignSeq = 0;        // a pending resignation counts only while this is unchanged
    std::chrono::steady_clock::time_point m_settlingUntil{};
    bool m_layoutQueued = false;
    bool m_placed = false;    // the controller has placed the panel once
    QList<QPoint> m_placedAt; // where it put the panel lately, oldest first
    static constexpr qsizetype placementsKept = 4;
};

} // namespace vantrop
