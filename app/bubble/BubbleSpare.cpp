#include "app/bubble/BubbleSpare.h"

#include "app/bubble/CaptureViewModel.h"
#include "app/ui/FloatingPanel.h"
#include "core/foundation/L.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

namespace vantrop {

namespace {

// One pass over the shown items, the innermost first.
void polishTree(QQuickItem& item)
{
    if (!item.isVisible())
        return;
    for (QQuickItem* child : item.childItems())
        polishTree(*child);
    item.ensurePolished();
}

} // namespace

void layOutNow(QQuickItem& root)
{
    // A pass can resize an item laid out earlier in it (a layout giving a wrapping child its width), so passes repeat
    // while the root's size still changes.
    constexpr int passes = 4;
    for (int i = 0; i < passes; ++i) {
        const QSizeF before(root.implicitWidth(), root.implicitHeight());
        polishTree(root);
        if (QSizeF(root.implicitWidth(), root.implicitHeight()) == before)
            return;
    }
}

PreparedBubble::PreparedBubble() = default;
PreparedBubble::PreparedBubble(PreparedBubble&&) noexcept = default;
PreparedBubble& PreparedBubble::operator=(PreparedBubble&&) noexcept = default;
PreparedBubble::~PreparedBubble() = default;

std::unique_ptr<FloatingPanel> makeBubblePanel(QQmlEngine* engine, CaptureViewModel* model,
                                               const BubbleMetrics& metrics, const QUrl& view)
{
    auto panel = std::make_unique<FloatingPanel>(QRect(0, 0, int(metrics.width), 120), engine);
    panel->setTitle(L::text(QStringLiteral("bubble.aria")));
    // The bubble takes the focus when it is shown (it is the key window), so the window manager maps it focused
    // instead of being asked to move the focus right after mapping it elsewhere.
    panel->setProperty("_q_showWithoutActivating", false);
    panel->setColor(Qt::transparent);
    // A translucent view needs a native window with an alpha channel: the one made before the colour was chosen is
    // dropped now, while unmapped, rather than replaced under the user's eyes (which would also take the focus away).
    panel->destroy();
    panel->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(model)},
                                 {QStringLiteral("metrics"), QVariant::fromValue(metrics)}});
    panel->setSource(view);
    return panel;
}

BubbleSpare::BubbleSpare(QQmlEngine& engine, UserDefaults* defaults, QUrl view, QObject* parent)
    : QObject(parent), m_engine(&engine), m_defaults(defaults), m_view(std::move(view))
{}

BubbleSpare::~BubbleSpare() = default;

void BubbleSpare::prepareSoon()
{
    if (m_spare || m_due)
        return;
    m_due = true;
    QTimer::singleShot(settle, this, [this] {
        m_due = false;
        prepare();
    });
}

void BubbleSpare::prepare()
{
    if (m_spare)
        return;
    PreparedBubble built;
    // Built waiting for its text, so its view takes no focus before it knows where the capture wants it.
    CaptureRequest waiting;
    waiting.start = BubbleState::Translating;
    built.model = std::make_unique<CaptureViewModel>(waiting, m_defaults);
    built.panel = makeBubblePanel(m_engine, built.model.get(), BubbleMetrics{}, m_view);
    if (!built.panel->rootObject())
        return;            // the bubble that needs it builds its own and says why it has no view
    built.panel->create(); // its native window too, translucent now that the colour is chosen
    m_spare = std::move(built);
}

std::optional<PreparedBubble> BubbleSpare::take(const CaptureRequest& request)
{
    if (!m_spare || request.quick)
        return std::nullopt;
    std::optional<PreparedBubble> taken = std::exchange(m_spare, std::nullopt);
    taken->model->begin(request);
    QQuickItem* root = taken->panel->rootObject();
    QMetaObject::invokeMethod(root, "takeStartFocus");
    return taken;
}

} // namespace vantrop
