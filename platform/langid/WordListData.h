// The packed word lists of the language recogniser, in a shared library of their own so that every program using
// the recogniser maps one copy instead of carrying its own.
#pragma once

#include <string_view>

namespace vantrop::platform {

// The bytes of words.bin as built (see make_words.py), 64-byte aligned; read-only for the life of the process.
std::string_view langIdWordData();

} // namespace vantrop::platform
