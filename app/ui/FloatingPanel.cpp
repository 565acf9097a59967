#include "app/ui/FloatingPanel.h"

#include "platform/x11/ScreenCapture.h"
#include "platform/x11/X11Window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QQuickItem>
#include <QRegion>

namespace vantrop {

namespace {

// Whether a key event travelled through the items without any of them taking it.
bool unhandled(QQuickWindow& window, const QKeyEvent& event)
{
    return !event.isAccepted() || !window.activeFocusItem() || window.activeFocusItem() == window.contentItem();
}

} // namespace

FloatingPanel::FloatingPanel(const QRect& contentRect, QQmlEngine* engine) : QQuickView(engine, nullptr)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setGeometry(contentRect);
    setResizeMode(QQuickView::SizeRootObjectToView);
    // The window manager maps it without giving it focus (_NET_WM_USER_TIME 0); a click gives it focus.
    setProperty("_q_showWithoutActivating", true);
    platform::X11Window::skipTaskbarAndPager(*this);
    connect(this, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            platform::X11Window::skipTaskbarAndPager(*this);
    });
    connect(this, &QWindow::activeChanged, this, [this] {
        const bool active = isActive();
        const bool resigned = m_wasActive && !active;
        m_wasActive = active;
        // A screen capture unmaps the panel for a moment and gives the focus back: no resignation of the user's.
        if (resigned && onResignKey && !platform::hiddenForCapture(this))
            onResignKey();
    });
}

void FloatingPanel::cutToCard(const QRectF& card, qreal radius, const QColor& fill)
{
    if (platform::X11Window::compositing()) {
        setColor(Qt::transparent);
        setMask(QRegion());
        return;
    }
    setColor(fill);
    QPainterPath path;
    path.addRoundedRect(card, radius, radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

bool FloatingPanel::event(QEvent* event)
{
    if (event->type() == QEvent::Close && onEscape) {
        event->ignore(); // the owner decides what closing means
        escape();
        return true;
    }
    return QQuickView::event(event);
}

void FloatingPanel::keyPressEvent(QKeyEvent* event)
{
    QQuickView::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && unhandled(*this, *event)) {
        event->accept();
        escape();
    }
}

void FloatingPanel::mousePressEvent(QMouseEvent* event)
{
    if (!isActive())
        requestActivate();
    QQuickView::mousePressEvent(event);
    if (!event->isAccepted() && event->button() == Qt::LeftButton)
        startSystemMove();
}

void FloatingPanel::escape()
{
    if (onEscape)
        onEscape();
    else
        close();
}

EscapeClosingWindow::EscapeClosingWindow(QQmlEngine* engine) : QQuickView(engine, nullptr)
{
    setResizeMode(QQuickView::SizeRootObjectToView);
}

void EscapeClosingWindow::keyPressEvent(QKeyEvent* event)
{
    QQuickView::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && unhandled(*this, *event)) {
        event->accept();
        close();
    }
}

} // namespace vantrop
