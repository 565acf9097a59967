#pragma once

namespace vantrop::platform {

// isAlphabetic() of a scalar past ASCII.
bool isAlphabeticPastAscii(char32_t scalar);

// True when the scalar has the Unicode property Alphabetic (letters, letter numbers and alphabetic marks).
inline bool isAlphabetic(char32_t scalar)
{
    if (scalar < 0x80)
        return (scalar | 0x20) >= U'a' && (scalar | 0x20) <= U'z';
    return isAlphabeticPastAscii(scalar);
}

} // namespace vantrop::platform
