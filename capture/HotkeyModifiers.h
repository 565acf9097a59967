// A set of hot-key modifiers, one bit each, as stored and registered.
#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <initializer_list>

namespace vantrop {

// The stored bit values are those of the design's masks. On Linux: command is Ctrl, option Alt, control Super,
// shift Shift (mapped at the platform edge; stored and displayed forms keep these members).
struct HotkeyModifiers {
    quint32 rawValue = 0;

    static const HotkeyModifiers command;
    static const HotkeyModifiers shift;
    static const HotkeyModifiers option;
    static const HotkeyModifiers control;
    static const HotkeyModifiers all;

    // The stored event-flag bits: command bit 20, shift bit 17, option bit 19, control bit 18.
    static constexpr quint64 commandFlag = quint64(1) << 20;
    static constexpr quint64 shiftFlag = quint64(1) << 17;
    static constexpr quint64 optionFlag = quint64(1) << 19;
    static constexpr quint64 controlFlag = quint64(1) << 18;

    constexpr HotkeyModifiers() = default;
    constexpr explicit HotkeyModifiers(quint32 raw) : rawValue(raw) {}
    constexpr HotkeyModifiers(std::initializer_list<HotkeyModifiers> members)
    {
        for (HotkeyModifiers m : members) {
            rawValue |= m.rawValue;
        }
    }

    // From event-modifier flags; every flag but the four is ignored.
    static constexpr HotkeyModifiers fromCocoaFlags(quint64 flags)
    {
        HotkeyModifiers m;
        if (flags & commandFlag) {
            m.rawValue |= 0x100;
        }
        if (flags & shiftFlag) {
            m.rawValue |= 0x200;
        }
        if (flags & optionFlag) {
            m.rawValue |= 0x800;
        }
        if (flags & controlFlag) {
            m.rawValue |= 0x1000;
        }
        return m;
    }
    constexpr quint64 cocoaFlags() const
    {
        quint64 flags = 0;
        if (rawValue & 0x100) {
            flags |= commandFlag;
        }
        if (rawValue & 0x200) {
            flags |= shiftFlag;
        }
        if (rawValue & 0x800) {
            flags |= optionFlag;
        }
        if (rawValue & 0x1000) {
            flags |= controlFlag;
        }
        return flags;
    }

    constexpr bool contains(HotkeyModifiers other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr HotkeyModifiers operator|(HotkeyModifiers o) const { return HotkeyModifiers(rawValue | o.rawValue); }
    constexpr HotkeyModifiers operator&(HotkeyModifiers o) const { return HotkeyModifiers(rawValue & o.rawValue); }
    constexpr HotkeyModifiers operator-(HotkeyModifiers o) const { return HotkeyModifiers(rawValue & ~o.rawValue); }
    constexpr HotkeyModifiers& operator|=(HotkeyModifiers o)
    {
        rawValue |= o.rawValue;
        return *this;
    }

    constexpr bool operator==(const HotkeyModifiers&) const = default;
};

inline constexpr HotkeyModifiers HotkeyModifiers::command{quint32(0x100)};
inline constexpr HotkeyModifiers HotkeyModifiers::shift{quint32(0x200)};
inline constexpr HotkeyModifiers HotkeyModifiers::option{quint32(0x800)};
inline constexpr HotkeyModifiers HotkeyModifiers::control{quint32(0x1000)};
inline constexpr HotkeyModifiers HotkeyModifiers::all{quint32(0x1B00)};

inline size_t qHash(HotkeyModifiers m, size_t seed = 0)
{
    return ::qHash(m.rawValue, seed);
}

} // namespace vantrop
