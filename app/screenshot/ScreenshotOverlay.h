// The window that covers one monitor during a screenshot: its frozen picture dimmed, the highlight of the mark and
// the hint, and the mouse gestures on it.
#pragma once

#include "app/screenshot/OverlayGestures.h"
#include "app/screenshot/OverlayModel.h"
#include "platform/x11/ScreenCapture.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickView;
class QQuickWindow;

namespace vantrop {

// Main thread; owned by its session. An override-redirect window above everything with exactly the monitor's
// geometry; the key overlay holds the keyboard grab while it shows, so that Escape reaches it without the window
// manager's focus.
class ScreenshotOverlay : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(ShotGesture)> onGesture; // a mark finished (on release)
        std::function<void()> onCancel;             // Escape or a right press
        std::function<void()> onPointerEntered;     // the pointer came onto this monitor's overlay
    };

    ScreenshotOverlay(platform::ScreenFrame frame, QQmlEngine& engine, Hooks hooks, QObject* parent = nullptr);
    ~ScreenshotOverlay() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Shows the overlay over its monitor; the key overlay also takes the keyboard grab (retried until the window is
    // viewable, for at most a second).
    void show(bool key);
    // Hides and closes the window and releases the grab.
    void close();

    // The monitor's recognised lines: the hint turns to the word count and a rectangle drag snaps to them.
    void setLines(const OcrLines& lines);

    const platform::ScreenFrame& frame() const { return m_frame; }
    // The monitor in global logical coordinates.
    QRect geometry() const { return m_geometry; }
    double scale() const { return m_frame.scale; }

    QQuickWindow* window() const;
    OverlayModel& model() { return *m_model; }
    bool keyboardGrabbed() const { return m_grabbed; }

    // The window's mouse and key input (view points).
    void pressed(QPointF point);
    void moved(QPointF point, bool buttonDown);
    void released(QPointF point);
    void cancelled();
    void entered();

private:
    void tryGrab(int attemptsLeft);

    platform::ScreenFrame m_frame;
    QRect m_geometry;
    Hooks m_hooks;
    OverlayGestures m_gestures;
    OverlayModel* m_model = nullptr;
    std::unique_ptr<QQuickView> m_window;
    bool m_grabbed = false;
    bool m_overWord = false;
};

} // namespace vantrop
