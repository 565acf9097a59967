// System-wide key grabs, each owner answering only for its own keys.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace vantrop::platform {

// One owner of global keys (the feature keys, the card keys). Keys are virtual key codes with gesture modifier
// masks (KeyCodes.h); each grab has an id of the owner's choosing. Main thread only.
class GlobalHotkeys {
public:
    using PressHandler = std::function<void(quint32 id)>;

    virtual ~GlobalHotkeys() = default;
    // Grabs the key (with every Caps Lock, Num Lock and Scroll Lock variant); false, with nothing grabbed, when
    // another client or owner holds it, the layout lacks the key or the id is in use.
    virtual bool grab(quint32 id, quint32 keyCode, quint32 modifiers) = 0;
    // Releases the grab of an id; nothing when it has none.
    virtual void release(quint32 id) = 0;
    virtual bool isGrabbed(quint32 id) const = 0;
};

// Grabs on the X11 root window. Presses of this owner's keys reach onPress on a later turn of the event loop, in
// the order they came. Destruction releases every grab of the owner.
std::unique_ptr<GlobalHotkeys> makeX11GlobalHotkeys(GlobalHotkeys::PressHandler onPress);

} // namespace vantrop::platform
