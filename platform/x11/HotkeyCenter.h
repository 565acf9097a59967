// The application's global hot keys: one per feature and, at times, the lent grammar key.
#pragma once

#include "platform/x11/GlobalHotkeys.h"

#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vantrop::platform {

// Keys are given as a gesture's virtual key code and modifier masks (HotkeyGesture::keyCode and its modifiers'
// raw value). Main thread only.
class HotkeyCenter {
public:
    // The raw value is the key's id.
    enum class Kind : quint32 { screenshot = 1, clipboard = 2, writeBox = 3, quickTranslate = 4 };
    static constexpr std::array<Kind, 4> allKinds{Kind::screenshot, Kind::clipboard, Kind::writeBox,
                                                  Kind::quickTranslate};
    static constexpr quint32 borrowedId = 100;

    // The kind of an id; std::nullopt outside 1 to 4.
    static std::optional<Kind> kindFromRaw(quint32 raw);

    // onPress gets every press of a feature key on a later turn of the event loop. keys: the owner the centre
    // grabs through (defaults to the X11 root window).
    explicit HotkeyCenter(std::function<void(Kind)> onPress,
                          std::function<std::unique_ptr<GlobalHotkeys>(GlobalHotkeys::PressHandler)> makeKeys = {});
    ~HotkeyCenter();
    HotkeyCenter(const HotkeyCenter&) = delete;
    HotkeyCenter& operator=(const HotkeyCenter&) = delete;

    // Releases the kind's key first, then grabs the new one; false (and no key for the kind) when it is taken.
    bool registerKey(Kind kind, quint32 keyCode, quint32 modifiers);
    void unregisterKey(Kind kind);
    void unregisterAll();
    bool isRegistered(Kind kind) const;

    // on: grabs the lent key unless it is held already (true), false when it is taken; off: releases it, true.
    bool borrowKey(bool on, quint32 keyCode, quint32 modifiers);
    // Called for a press of the lent key; may stay unset.
    void setOnBorrowedPress(std::function<void()> handler) { m_onBorrowedPress = std::move(handler); }

private:
    std::function<void(Kind)> m_onPress;
    std::function<void()> m_onBorrowedPress;
    std::unique_ptr<GlobalHotkeys> m_keys;

    void pressed(quint32 id);
};

} // namespace vantrop::platform
