// The keyboard of the X11 desktop: what is held now, and synthetic key presses.
#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vantrop::platform {

// Keys are the virtual key codes of stored gestures and modifiers their masks (KeyCodes.h). The state is the
// server's combined one: physical keys and synthetic ones together. Main thread only.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Whether Shift, Ctrl, Alt or Super is down.
    virtual bool modifiersDown() = 0;
    // Whether Ctrl (the copy and paste modifier) is down.
    virtual bool commandDown() = 0;
    // Whether a key that produces the virtual key code's key in the current layout is down.
    virtual bool keyDown(quint32 keyCode) = 0;
    // Presses the modifiers, presses and releases the key, releases the modifiers, through XTest; false, with
    // nothing posted, when the layout lacks the key or a modifier or the server lacks XTest.
    virtual bool post(quint32 keyCode, quint32 modifiers) = 0;
    // Called from the event loop whenever the pressed modifiers change; false when changes cannot be followed and
    // callers must poll.
    virtual bool setModifierHandler(std::function<void()> handler) = 0;
    // The server's auto-repeat delay of the core keyboard, read each call; std::nullopt when it cannot be read.
    virtual std::optional<std::chrono::milliseconds> repeatDelay() = 0;
};

// The X11 implementation on Qt's connection; answers false everywhere without X11.
std::unique_ptr<Keyboard> makeX11Keyboard();

} // namespace vantrop::platform
