// A bubble built ahead of the capture that will use it: the window and its view are the costliest part of a bubble,
// so after a bubble is on screen the next one's model and panel are made on a quiet turn and kept, never shown, until
// the next capture takes them.
#pragma once

#include "app/bubble/BubbleMetrics.h"
#include "app/bubble/CaptureRequest.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;

namespace vantrop {

class CaptureViewModel;
class FloatingPanel;
class UserDefaults;

// A model and the panel whose view shows it.
struct PreparedBubble {
    PreparedBubble();
    PreparedBubble(PreparedBubble&&) noexcept;
    PreparedBubble& operator=(PreparedBubble&&) noexcept;
    ~PreparedBubble();

    std::unique_ptr<CaptureViewModel> model;
    std::unique_ptr<FloatingPanel> panel;
};

// The bubble's panel over `model`: titled, translucent, its native window not made yet, the view `view` built with
// the properties viewModel and metrics; the view's errors are logged by the caller (no root object).
std::unique_ptr<FloatingPanel> makeBubblePanel(QQmlEngine* engine, CaptureViewModel* model,
                                               const BubbleMetrics& metrics, const QUrl& view);

// Positioners and layouts size themselves when their window polishes them before a frame, which a window not on
// screen yet has not had since its model or its metrics changed: the shown items under `root` are laid out now, so
// the window is measured and placed at the size it shows.
void layOutNow(QQuickItem& root);

// Holds at most one prepared bubble. Main thread only; destroyed before the engine it builds on.
class BubbleSpare : public QObject {
    Q_OBJECT
public:
    // How long after prepareSoon() the spare is built, so that the bubble just shown draws its frames first.
    static constexpr std::chrono::milliseconds settle{100};

    BubbleSpare(QQmlEngine& engine, UserDefaults* defaults, QUrl view, QObject* parent = nullptr);
    ~BubbleSpare() override;

    // Builds a spare `settle` from now unless there is one (or one is due).
    void prepareSoon();
    // Builds a spare now unless there is one.
    void prepare();
    bool ready() const { return m_spare.has_value(); }
    // The spare taken for `request`, its model holding the request as a model made from it would; none while there
    // is no spare and for a quick request (a model is quick or not from its making).
    std::optional<PreparedBubble> take(const CaptureRequest& request);

private:
    QQmlEngine* m_engine;
    UserDefaults* m_defaults;
    QUrl m_view;
    std::optional<PreparedBubble> m_spare;
    bool m_due = false;
};

} // namespace vantrop
