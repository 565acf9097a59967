/*
 * Looks up the Alphabetic property in ICU; values past 0x10FFFF are no scalars and give false.
 */
#include "platform/langid/UnicodeProperties.h"

#include <unicode/uchar.h>

namespace vantrop::platform {

bool isAlphabeticPastLatin(char32_t scalar)
{
    return scalar <= 0x10FFFF && u_hasBinaryProperty(UChar32(scalar), UCHAR_ALPHABETIC);
}

} // namespace vantrop::platform
