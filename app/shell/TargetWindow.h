// The window a capture came from, brought back to the front before anything is written into it.
#pragma once

#include "platform/x11/DesktopWindows.h"

#include <qcorotask.h>

#include <chrono>

namespace vantrop {

// On X11 a clicked bubble becomes the active window, so keys posted for a paste would reach it: a write-back into
// the application first gives the focus back to its window. Main thread only.
class TargetWindow {
public:
    static constexpr std::chrono::milliseconds poll{15};
    static constexpr std::chrono::milliseconds defaultLimit{600};

    // Asks the window manager to activate `window` unless it is active already, then waits for it to be: true once
    // it is, false when it is gone (0 included), the request cannot be sent or it is not active within `limit`.
    static QCoro::Task<bool> reactivate(platform::DesktopWindows& windows, quint32 window,
                                        std::chrono::milliseconds limit = defaultLimit);
};

} // namespace vantrop
