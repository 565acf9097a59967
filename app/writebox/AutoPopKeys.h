// The auto pop-up card's Tab and Escape: grabbed while the card shows, let go while the settings window records a
// hot key.
#pragma once

#include "platform/x11/GlobalHotkeys.h"

#include <functional>
#include <memory>

namespace vantrop {

// Owned by the auto pop-up's controller. Main thread only.
class AutoPopKeys {
public:
    static constexpr quint32 acceptKeyId = 1;  // Tab
    static constexpr quint32 dismissKeyId = 2; // Escape

    using Factory = std::function<std::unique_ptr<platform::GlobalHotkeys>(platform::GlobalHotkeys::PressHandler)>;

    // `factory` makes the grabber at the first grab and hands it `onPress`; an empty one grabs nothing.
    AutoPopKeys(Factory factory, platform::GlobalHotkeys::PressHandler onPress);
    ~AutoPopKeys();

    // Grabs both keys (unless paused; a key another client holds is logged) or lets them go.
    void setWanted(bool on);
    // While paused the keys are let go; the end of the pause grabs them again when they are wanted.
    void setPaused(bool paused);
    // One of the keys is grabbed.
    bool held() const;

private:
    Factory m_factory;
    platform::GlobalHotkeys::PressHandler m_onPress;
    std::unique_ptr<platform::GlobalHotkeys> m_keys;
    bool m_wanted = false;
    bool m_paused = false;
};

} // namespace vantrop
