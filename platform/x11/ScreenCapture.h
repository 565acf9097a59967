// Still pictures of every monitor, without this application's own windows.
#pragma once

#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <QCoroTask>

#include <stdexcept>
#include <vector>

namespace vantrop::platform {

// One monitor's picture: `image` is the screen's geometry times `scale` pixels (each truncated), top row first,
// without the pointer; `scale` is the screen's device pixel ratio when the picture was asked for.
struct ScreenFrame {
    QPointer<QScreen> screen;
    QImage image;
    qreal scale = 1;
};

// No X11 display, or a monitor whose pixels the X server did not hand over.
class ScreenCaptureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Main thread. One picture of every screen of the application (Qt's screens, which follow the RandR monitors), in
// the screens' order, taken in parallel off the main thread. The application's visible top-level windows are
// unmapped for the capture (the X server has no per-client capture filter) and mapped again afterwards; the capture
// starts once the unmap took effect. Throws ScreenCaptureError when any monitor cannot be captured.
// The window that had the focus gets it back once mapped again.
QCoro::Task<std::vector<ScreenFrame>> captureScreens();

// True while a capture has the window unmapped, and until the window that had the focus has it back (at most two
// seconds after the mapping): its loss of focus is the capture's, not the user's.
bool hiddenForCapture(const QWindow* window);

} // namespace vantrop::platform
