#include "platform/langid/UnicodeProperties.h"

#include <unicode/uchar.h>

namespace vantrop::platform {

bool isAlphabetic(char32_t scalar)
{
    if (scalar < 0x80)
        return (scalar | 0x20) >= U'a' && (scalar | 0x20) <= U'z';
    return scalar <= 0x10FFFF && u_hasBinaryProperty(UChar32(scalar), UCHAR_ALPHABETIC);
}

} // namespace vantrop::platform
