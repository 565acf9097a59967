// Mouse button presses anywhere on the desktop, whichever window they go to.
#pragma once

#include <QPoint>

#include <functional>
#include <memory>

namespace vantrop::platform {

// Main thread only. While started, the handler runs on the main thread for every left or right button press on the
// desktop (ours included), with the pointer's position in global logical coordinates.
class ClickMonitor {
public:
    virtual ~ClickMonitor() = default;
    // Starts reporting presses (replacing an earlier handler); false when the desktop cannot report them.
    virtual bool start(std::function<void(QPoint)> handler) = 0;
    // Stops reporting; nothing when not started.
    virtual void stop() = 0;
};

// XInput2 raw button events on the root window, on Qt's connection; start() fails without X11 or XInput 2.
std::unique_ptr<ClickMonitor> makeX11ClickMonitor();

} // namespace vantrop::platform
