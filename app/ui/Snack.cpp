/*
 * Shows one short message at a time in a small window of its own. show() removes the current pill,
 * builds a new QML view, places it beside the anchor and schedules runHide(), which takes the
 * window away again. The counter m_shown ties the two together: show() and hide() both advance it,
 * so a scheduled hide acts only on the pill it was made for.
 */
#include "app/ui/Snack.h"

#include "app/ui/Appearance.h"
#include "app/ui/Capsule.h"
#include "app/ui/Screens.h"
#include "platform/x11/X11Window.h"

#include <QPropertyAnimation>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <algorithm>

namespace vantrop {

namespace {

constexpr qreal margin = 8;

void scheduleWithTimer(std::chrono::milliseconds delay, QObject* context, std::function<void()> work)
{
    QTimer::singleShot(delay, context, std::move(work));
}

} // namespace

Snack::Snack(QQmlEngine& engine, Schedule schedule, QObject* parent)
    : QObject(parent), m_engine(engine), m_schedule(schedule ? std::move(schedule) : Schedule(scheduleWithTimer))
{}

Snack::~Snack()
{
    // The view is created without a parent object, so it has to be removed here.
    hide();
}

QRectF Snack::place(QSizeF size, const QRectF& anchor, const QRectF& usable)
{
    const qreal w = size.width();
    const qreal h = size.height();
    qreal x = anchor.center().x() - 0.5 * w;
    qreal y = anchor.bottom() + margin;
    // The order of the two limits matters: swapped, the left edge would win for a pill too wide
    // for the area.
    x = std::max(x, usable.left() + margin);
    x = std::min(usable.right() - w - margin, x);
    // For a pill 36 high on an area ending at 1080, an anchor from 1030 to 1050 gives y 1058; 1058
    // + 36 = 1094 passes 1072, so the pill goes above, at 1030 - 8 - 36 = 986.
    if (y + h > usable.bottom() - margin)
        y = anchor.top() - margin - h;
    // Also vertically inside the area: above an anchor at the top of a screen the pill would leave it.
    y = std::min(usable.bottom() - h - margin, y);
    y = std::max(usable.top() + margin, y);
    return QRectF(x, y, w, h);
}

void Snack::show(const QString& text, const QRectF& anchor)
{
    hide();

    auto* view = new QQuickView(&m_engine, nullptr);
    view->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::WindowTransparentForInput);
    view->setProperty("_q_showWithoutActivating", true);
    view->setColor(Qt::transparent);
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    // Without a compositing manager a translucent window shows black where nothing is drawn: the window is cut to
    // the capsule's pixels instead, and the pill drawn on exactly those.
    const bool cut = !platform::X11Window::compositing();
    // Set before the source, so the root object is created with its text and the implicit size
    // read below belongs to that text.
    view->setInitialProperties({{QStringLiteral("text"), text}, {QStringLiteral("cutToCapsule"), cut}});
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Ui/SnackPill.qml")));
    QQuickItem* root = view->rootObject();
    const QSizeF size = root ? QSizeF(root->implicitWidth(), root->implicitHeight()) : QSizeF(0, 0);

    QScreen* screen = screenContaining(QPointF(anchor.center().x(), anchor.bottom()));
    const QRectF frame = place(size, anchor, usableFrame(screen));
    view->setGeometry(frame.toAlignedRect());
    if (cut) {
        if (const auto* pill = root ? root->findChild<QQuickItem*>(QStringLiteral("capsule")) : nullptr)
            view->setMask(Capsule::pixels(pill->size().toSize(), pill->position().toPoint()));
    }

    const bool reduceMotion = Theme::shared().reduceMotion();
    view->setOpacity(reduceMotion ? 1 : 0);
    view->show();
    if (!reduceMotion) {
        auto* fade = new QPropertyAnimation(view, "opacity", view);
        fade->setDuration(int(fadeIn.count()));
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

    m_panel = view;
    // The first show() ends at 2 and a second one at 4, as each also passes through hide(); the
    // first pill's timer, holding 2, then does nothing.
    const quint64 number = ++m_shown;
    QPointer<QQuickView> panel(view);
    QPointer<Snack> self(this);
    // The motion setting is captured, so a pill leaves the way it came even if the setting changes
    // meanwhile.
    m_schedule(holdTime, this, [self, panel, number, reduceMotion] {
        if (self && self->m_shown == number)
            self->runHide(panel, reduceMotion);
    });
}

void Snack::runHide(QPointer<QQuickView> panel, bool reduceMotion)
{
    if (!panel)
        return;
    if (reduceMotion) {
        panel->deleteLater();
    } else {
        auto* fade = new QPropertyAnimation(panel.data(), "opacity", panel.data());
        fade->setDuration(int(fadeOut.count()));
        fade->setEndValue(0.0);
        connect(fade, &QPropertyAnimation::finished, panel.data(), &QObject::deleteLater);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Cleared while the window may still be fading: panel() is null at once, and a new show()
    // leaves the old pill to finish its fade.
    if (m_panel == panel)
        m_panel = nullptr;
}

void Snack::hide()
{
    ++m_shown; // cancels the pending hide
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_panel = nullptr;
}

} // namespace vantrop
