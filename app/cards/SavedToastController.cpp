/*
 * Drives the toast window from two sides: pointer events on the panel and the hooks it installs in
 * the model. Size changes go through scheduleResize() to position(), while pointer and mode
 * changes start or cancel the hold, whose expiry leads through fadeOut() to close(). m_holdNumber
 * makes older timers void, and m_fading decides whether a finished fade-out may still close the
 * toast. After close(), show() does nothing.
 */
#include "app/cards/SavedToastController.h"

#include "app/ui/Appearance.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/Palette.h"
#include "app/ui/Screens.h"
#include "platform/x11/X11Window.h"

#include <QEvent>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>

namespace vantrop {

namespace {

constexpr int cardMargin = 16;   // the transparent margin the view keeps around the card for its shadow
constexpr qreal lineRadius = 18; // the card's corners in line mode
constexpr qreal panelRadius = 12;

void scheduleWithTimer(std::chrono::milliseconds delay, QObject* context, std::function<void()> work)
{
    QTimer::singleShot(delay, context, std::move(work));
}

} // namespace

SavedToastController::SavedToastController(const SavedEntry& entry, const QRectF& source, CategoryHost& host,
                                           QQmlEngine& engine, Hooks hooks)
    : m_model(std::make_unique<SavedToastModel>(entry, host)), m_source(source), m_hooks(std::move(hooks))
{
    if (!m_hooks.schedule)
        m_hooks.schedule = scheduleWithTimer;
    m_panel = std::make_unique<FloatingPanel>(QRect(0, 0, 200, 60), &engine);
    m_panel->setColor(Qt::transparent);
    m_panel->setResizeMode(QQuickView::SizeViewToRootObject);
    m_panel->setTitle(QStringLiteral("Vantrop"));
    // Initial properties are applied when the root object is created, so they have to be set
    // before setSource().
    m_panel->setInitialProperties({{QStringLiteral("toast"), QVariant::fromValue(m_model.get())}});
    m_panel->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vantrop/Cards/SavedToastView.qml")));
    m_panel->installEventFilter(this);
    m_panel->onEscape = [self = QPointer(this)] {
        if (self)
            self->close();
    };
    // rootObject() is null when the QML could not be loaded; position() allows for that too.
    if (QQuickItem* root = m_panel->rootObject()) {
        connect(root, &QQuickItem::implicitWidthChanged, this, &SavedToastController::scheduleResize);
        connect(root, &QQuickItem::implicitHeightChanged, this, &SavedToastController::scheduleResize);
    }
    // A change of the screens (a new resolution, a panel of the desktop) places the toast again.
    watchScreens(this, [this] { scheduleResize(); });

    QPointer<SavedToastController> self(this);
    m_model->setHooks({
        [self] {
            if (self)
                self->scheduleResize();
        },
        [self] {
            if (self)
                self->fadeOut();
        },
        [self](SavedToastModel::Mode mode) {
            if (self)
                self->modeChanged(mode);
        },
    });
}

// Members are destroyed in reverse order of declaration, so the panel and its view go before the
// model they were given.
SavedToastController::~SavedToastController()
{
    cancelHold();
    if (m_panel)
        m_panel->removeEventFilter(this);
}

QRectF SavedToastController::place(QSizeF size, const QRectF& source, const QRectF& usable)
{
    const qreal w = size.width();
    const qreal h = size.height();
    qreal y = source.bottom() + gap;
    // On a usable area 1080 high, a source from y 1000 to 1020 and a toast 100 high give y = 1028;
    // its bottom at 1128 passes 1072, so it moves above the source, to 1000 - 8 - 100 = 892.
    if (y + h > usable.bottom() - gap)
        y = std::max(usable.top() + gap, source.top() - gap - h);
    qreal x = source.center().x() - w / 2;
    x = std::max(x, usable.left() + gap);
    x = std::min(x, usable.right() - w - gap);
    return QRectF(x, y, w, h);
}

void SavedToastController::show()
{
    if (m_closed)
        return;
    // resize() ignores a hidden panel, so the first placement has to happen here. The opacity is
    // also set before the panel appears, or a full-strength toast would flash ahead of the
    // fade-in.
    position();
    const bool still = reduceMotion();
    m_panel->setOpacity(still ? 1 : 0);
    m_panel->show();
    if (!still)
        animateOpacity(1, fadeInTime);
    scheduleHide();
}

void SavedToastController::close()
{
    cancelHold();
    m_fading = false;
    if (m_animation)
        m_animation->stop();
    m_panel->hide();
    m_closed = true;
    // The callback is taken out of m_onClose before it runs, so a repeated or nested close() finds
    // nothing to call.
    if (auto onClose = std::exchange(m_onClose, nullptr))
        onClose();
}

void SavedToastController::hoverChanged(bool inside)
{
    m_hovering = inside;
    // Entering drops the hold and reverses a running fade-out. Leaving starts a full new hold, but
    // only in line mode: an open picker or suggestion stays until the mode changes or the toast is
    // closed.
    if (inside)
        cancelFade();
    else if (m_model->mode() == SavedToastModel::Mode::Line)
        scheduleHide();
}

bool SavedToastController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel.get() && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        hoverChanged(event->type() == QEvent::Enter);
    return QObject::eventFilter(watched, event);
}

void SavedToastController::position()
{
    QQuickItem* root = m_panel->rootObject();
    // Rounded up so that a fractional implicit size does not lose its last pixel.
    const QSizeF size = root ? QSizeF(std::ceil(root->implicitWidth()), std::ceil(root->implicitHeight())) : QSizeF();
    QScreen* screen = screenContaining(QPointF(m_source.center().x(), m_source.bottom()));
    const QRectF frame = place(size, m_source, usableFrame(screen));
    m_panel->setGeometry(frame.toAlignedRect());
    // Without a compositing manager the shadow's margin would show black: the window is cut to the card.
    const QRectF card = QRectF(QPointF(0, 0), frame.size()).adjusted(cardMargin, cardMargin, -cardMargin, -cardMargin);
    const qreal radius = m_model->mode() == SavedToastModel::Mode::Line ? lineRadius : panelRadius;
    // The card is given in window coordinates: a frame of 232 by 92 leaves a card of 200 by 60 at
    // (16, 16).
    m_panel->cutToCard(card, radius, Palette::card.resolve(Theme::shared().appearance()));
}

void SavedToastController::scheduleHide()
{
    // Scheduled work is never withdrawn, only outdated. If the pointer enters at 2 s and leaves at
    // 3 s, the number goes from 1 to 3; the first timer fires at 5 s with 1 and does nothing, and
    // the second one hides the toast at 8 s.
    const quint64 number = ++m_holdNumber;
    m_holding = true;
    QPointer<SavedToastController> self(this);
    m_hooks.schedule(holdTime, this, [self, number] {
        if (self && self->m_holdNumber == number)
            self->holdExpired();
    });
}

void SavedToastController::cancelHold()
{
    ++m_holdNumber;
    m_holding = false;
}

void SavedToastController::holdExpired()
{
    m_holding = false;
    if (m_model->mode() == SavedToastModel::Mode::Line && !m_hovering)
        fadeOut();
}

void SavedToastController::fadeOut()
{
    // The model's onLeave arrives here directly, so this runs even with the pointer inside. A
    // pending hold is dropped first, or it could start a second fade.
    cancelHold();
    if (m_panel->isVisible() && !reduceMotion()) {
        m_fading = true;
        QPointer<SavedToastController> self(this);
        animateOpacity(0, fadeOutTime, [self] {
            if (self && self->m_fading)
                self->close();
        });
    } else {
        close();
    }
}

void SavedToastController::cancelFade()
{
    cancelHold();
    if (!m_fading)
        return;
    // Cleared before the new animation starts, so that the fade-out's completion can no longer
    // close the toast.
    m_fading = false;
    animateOpacity(1, fadeInTime);
}

void SavedToastController::modeChanged(SavedToastModel::Mode mode)
{
    // Leaving line mode stops the countdown while the user chooses; coming back restarts it unless
    // the pointer is inside, in which case the leave event does.
    if (mode != SavedToastModel::Mode::Line)
        cancelFade();
    else if (!m_hovering)
        scheduleHide();
}

void SavedToastController::scheduleResize()
{
    if (m_resizePending)
        return;
    // The model reports several changes in a row while it fills a panel. They collapse into one
    // placement on the next turn of the event loop, when the flag is cleared again.
    m_resizePending = true;
    QTimer::singleShot(0, this, [this] {
        m_resizePending = false;
        resize();
    });
}

void SavedToastController::resize()
{
    if (!m_panel->isVisible())
        return;
    position();
}

void SavedToastController::animateOpacity(qreal to, std::chrono::milliseconds duration, std::function<void()> done)
{
    if (m_animation)
        m_animation->stop(); // a stopped animation is deleted; its completion does not run
    // No start value is set, so the animation begins at the current opacity: a fade-out reversed
    // at 0.4 rises from 0.4 without a jump.
    auto* animation = new QPropertyAnimation(m_panel.get(), "opacity", this);
    animation->setDuration(int(duration.count()));
    animation->setEndValue(to);
    if (done) {
        connect(animation, &QPropertyAnimation::finished, this, [animation, done = std::move(done)] {
            if (animation->currentTime() >= animation->duration())
                done();
        });
    }
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool SavedToastController::reduceMotion() const
{
    return m_hooks.reduceMotion ? m_hooks.reduceMotion() : Theme::shared().reduceMotion();
}

} // namespace vantrop
