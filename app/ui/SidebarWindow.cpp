#include "app/ui/SidebarWindow.h"

#include "platform/x11/X11Window.h"

#include <QExposeEvent>
#include <QKeyEvent>
#include <QQuickItem>

namespace vantrop {

SidebarWindow::SidebarWindow(QQmlEngine* engine) : QQuickView(engine, nullptr)
{
    setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setTitle(QStringLiteral("Vantrop"));
    setGeometry(QRect(0, 0, initialWidth, initialHeight));
    setResizeMode(QQuickView::SizeRootObjectToView);
    platform::X11Window::offerOnlyClosing(*this);
    // Qt writes its own hints again when it maps the window, and the window manager drops the desktop a window
    // asked for before mapping: both are said again right after the map request, so the window manager reads them
    // as soon as it manages the window.
    connect(this, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible) {
            platform::X11Window::offerOnlyClosing(*this);
            applyStacking();
        }
    });
}

void SidebarWindow::setOnTop(bool onTop)
{
    // Not through Qt's stays-on-top flag: changing it makes Qt replace the native window at the next show, which
    // loses what was said to the window manager for the old one.
    m_onTop = onTop;
    applyStacking();
}

void SidebarWindow::applyStacking()
{
    platform::X11Window::setAbove(*this, m_onTop);
    platform::X11Window::setOnAllDesktops(*this, m_onTop);
}

void SidebarWindow::exposeEvent(QExposeEvent* event)
{
    QQuickView::exposeEvent(event);
    const bool exposed = isExposed();
    // The window manager may drop what was said while the window was not mapped: once it shows the window, say it
    // again.
    if (exposed && !m_wasExposed)
        applyStacking();
    m_wasExposed = exposed;
}

std::optional<int> SidebarWindow::tabNumber(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers considered =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if ((modifiers & considered) != Qt::ControlModifier)
        return std::nullopt;
    switch (key) {
    case Qt::Key_1:
        return 1;
    case Qt::Key_2:
        return 2;
    case Qt::Key_3:
        return 3;
    default:
        return std::nullopt;
    }
}

bool SidebarWindow::event(QEvent* event)
{
    const bool closing = event->type() == QEvent::Close;
    const bool handled = QQuickView::event(event);
    if (closing && event->isAccepted() && onClose)
        onClose();
    return handled;
}

void SidebarWindow::keyPressEvent(QKeyEvent* event)
{
    if (onTabKey) {
        if (const std::optional<int> number = tabNumber(event->key(), event->modifiers())) {
            event->accept();
            onTabKey(*number);
            return;
        }
    }
    QQuickView::keyPressEvent(event);
    const bool unhandled = !event->isAccepted() || !activeFocusItem() || activeFocusItem() == contentItem();
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && unhandled && onEscape) {
        event->accept();
        onEscape();
    }
}

} // namespace vantrop
