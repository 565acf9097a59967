/*
 * Maps a fixed set of key kinds, plus one borrowed key, onto the grab ids of a single
 * GlobalHotkeys owner. Presses come back as ids and are routed to the borrowed-key handler or, as
 * a kind, to the main one.
 */
#include "platform/x11/HotkeyCenter.h"

namespace vantrop::platform {

std::optional<HotkeyCenter::Kind> HotkeyCenter::kindFromRaw(quint32 raw)
{
    if (raw >= 1 && raw <= 4)
        return static_cast<Kind>(raw);
    return std::nullopt;
}

HotkeyCenter::HotkeyCenter(std::function<void(Kind)> onPress,
                           std::function<std::unique_ptr<GlobalHotkeys>(GlobalHotkeys::PressHandler)> makeKeys)
    : m_onPress(std::move(onPress))
{
    // The handler captures `this`, so the object must stay at its address while m_keys can deliver
    // presses.
    GlobalHotkeys::PressHandler handler = [this](quint32 id) { pressed(id); };
    m_keys = makeKeys ? makeKeys(std::move(handler)) : makeX11GlobalHotkeys(std::move(handler));
}

HotkeyCenter::~HotkeyCenter()
{
    unregisterAll();
    m_keys->release(borrowedId);
}

bool HotkeyCenter::registerKey(Kind kind, quint32 keyCode, quint32 modifiers)
{
    // An id in use cannot be grabbed again, so the old key goes first; if the new grab fails, the
    // kind is left without a key.
    unregisterKey(kind);
    return m_keys->grab(static_cast<quint32>(kind), keyCode, modifiers);
}

void HotkeyCenter::unregisterKey(Kind kind)
{
    m_keys->release(static_cast<quint32>(kind));
}

void HotkeyCenter::unregisterAll()
{
    for (const Kind kind : allKinds)
        unregisterKey(kind);
}

bool HotkeyCenter::isRegistered(Kind kind) const
{
    return m_keys->isGrabbed(static_cast<quint32>(kind));
}

bool HotkeyCenter::borrowKey(bool on, quint32 keyCode, quint32 modifiers)
{
    if (!on) {
        m_keys->release(borrowedId);
        return true;
    }
    // A repeated borrow keeps the key already held, even when other key values are passed.
    if (m_keys->isGrabbed(borrowedId))
        return true;
    return m_keys->grab(borrowedId, keyCode, modifiers);
}

void HotkeyCenter::pressed(quint32 id)
{
    if (id == borrowedId) {
        if (m_onBorrowedPress)
            m_onBorrowedPress();
        return;
    }
    if (const auto kind = kindFromRaw(id); kind && m_onPress)
        m_onPress(*kind);
}

} // namespace vantrop::platform
