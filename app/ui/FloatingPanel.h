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
