/*
 * Builds fixed-size QML windows and reports when they close. A caller makes the window first,
 * since fitting needs the root item that loading creates. Close reporting is separate: a filter
 * object on the window, owned by the caller's context.
 */
#include "app/ui/WindowFitting.h"

#include "core/foundation/Log.h"

#include <QEvent>
#include <QPointer>
#include <QQuickItem>
#include <QScreen>

#include <cmath>

namespace vantrop {

namespace {

class CloseWatcher : public QObject {
public:
    // The context is the parent, so destroying it destroys the watcher, and Qt then drops the
    // filter from the window.
    CloseWatcher(QObject* context, std::function<void()> closed) : QObject(context), m_closed(std::move(closed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            // Seen after the window's own handling: only a close that stayed accepted counts.
            QPointer<CloseWatcher> self(this);
            // A filter runs before its target, so the window is given the event here to learn
            // whether it accepts. Its handling may destroy the context and this watcher with it,
            // hence the guarded pointer. Returning true keeps Qt from delivering the event again.
            const bool handled = watched->event(event);
            if (self && event->isAccepted() && m_closed)
                m_closed();
            return handled;
        }
        return false;
    }

private:
    std::function<void()> m_closed;
};

} // namespace

std::unique_ptr<QQuickView> makeDialogWindow(QQmlEngine& engine, const QUrl& source, const QVariantMap& properties)
{
    auto window = std::make_unique<QQuickView>(&engine, nullptr);
    window->setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowCloseButtonHint);
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    // Must precede setSource(), which creates the root object with these values.
    window->setInitialProperties(properties);
    window->setSource(source);
    // A failed load is only logged; the caller still gets a window, possibly without a root item.
    if (window->status() != QQuickView::Ready || !window->rootObject())
        Log::warn(QStringLiteral("window.view"), QStringLiteral("errors=%1").arg(window->errors().size()));
    return window;
}

void fitWindowToRoot(QQuickView& window, bool centre)
{
    QQuickItem* root = window.rootObject();
    if (!root)
        return;
    // Rounded up so fractional content isn't clipped: 300.2 becomes 301.
    const QSize size(int(std::ceil(root->implicitWidth())), int(std::ceil(root->implicitHeight())));
    if (size.isEmpty())
        return;
    // Equal minimum and maximum sizes are what stop the user resizing.
    window.setMinimumSize(size);
    window.setMaximumSize(size);
    window.resize(size);
    if (centre) {
        if (const QScreen* screen = window.screen()) {
            const QRect area = screen->availableGeometry();
            // For a 1920x1040 area at the origin and a 400x300 window, the centre (959, 519) gives
            // position (759, 369).
            window.setPosition(area.center() - QPoint(size.width() / 2, size.height() / 2));
        }
    }
}

} // namespace vantrop

namespace vantrop {

void whenClosed(QWindow& window, QObject* context, std::function<void()> closed)
{
    window.installEventFilter(new CloseWatcher(context, std::move(closed)));
}

} // namespace vantrop
