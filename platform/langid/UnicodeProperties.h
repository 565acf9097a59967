#pragma once

namespace vantrop::platform {

// isAlphabetic() of a scalar past Latin Extended-A.
bool isAlphabeticPastLatin(char32_t scalar);

// True when the scalar has the Unicode property Alphabetic (letters, letter numbers and alphabetic marks).
inline bool isAlphabetic(char32_t scalar)
{
    if (scalar < 0x80)
        return (scalar | 0x20) >= U'a' && (scalar | 0x20) <= U'z';
    if (scalar < 0xC0) // ª µ º among the signs of Latin-1
        return scalar == 0xAA || scalar == 0xB5 || scalar == 0xBA;
    if (scalar < 0x180) // letters of Latin-1 and Latin Extended-A but × and ÷
        return scalar != 0xD7 && scalar != 0xF7;
    return isAlphabeticPastLatin(scalar);
}

} // namespace vantrop::platform
