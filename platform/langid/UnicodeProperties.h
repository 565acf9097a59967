#pragma once

namespace vantrop::platform {

// True when the scalar has the Unicode property Alphabetic (letters, letter numbers and alphabetic marks).
bool isAlphabetic(char32_t scalar);

} // namespace vantrop::platform
