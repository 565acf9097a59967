// Changes of the window manager's active window (_NET_ACTIVE_WINDOW on the root window), as events.
#pragma once

#include <functional>
#include <memory>

namespace vantrop::platform {

// Main thread only.
class ActiveWindowWatch {
public:
    virtual ~ActiveWindowWatch() = default;
    // Runs `handler` from the event loop after each change of the active window; an empty handler stops the
    // watch. False when changes cannot be followed (no X11) and callers must poll.
    virtual bool setHandler(std::function<void()> handler) = 0;
};

// The X11 implementation: PropertyNotify of the root window on Qt's connection.
std::unique_ptr<ActiveWindowWatch> makeX11ActiveWindowWatch();

} // namespace vantrop::platform
