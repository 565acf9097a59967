// The frameless, always-on-top tool window that hosts the capture bubble, the writing box and the screenshot
// overlay.
#pragma once

#include <QQuickView>
#include <QRect>

#include <functional>

namespace vantrop {

// Shown without taking keyboard focus; takes it when clicked. Escape and Close run `onEscape` when it is set
// (instead of closing); `onResignKey` runs after the panel has lost keyboard focus. Out of taskbars and pagers,
// movable by dragging its background, kept (not destroyed) when closed. Main thread only.
class FloatingPanel : public QQuickView {
    Q_OBJECT
public:
    // The panel at `contentRect` (global logical coordinates), on its own engine or the given one.
    explicit FloatingPanel(const QRect& contentRect, QQmlEngine* engine = nullptr);

    std::function<void()> onEscape;
    std::function<void()> onResignKey;

    // Gives a translucent panel the shape of its rounded card (`card` in the window's own coordinates). With a
    // compositing manager nothing is needed; without one every pixel outside the card would show black, so the
    // window is cut to the card and filled with `fill`, which its anti-aliased edge then blends into.
    void cutToCard(const QRectF& card, qreal radius, const QColor& fill);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void escape();

    bool m_wasActive = false;
};

// An ordinary decorated window that closes on Escape, through the same path as the Close command (so a `closing`
// handler that refuses keeps it open).
class EscapeClosingWindow : public QQuickView {
    Q_OBJECT
public:
    explicit EscapeClosingWindow(QQmlEngine* engine = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vantrop
