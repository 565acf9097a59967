/*
 * Turns the bytes between two linked symbols into a view, copying nothing and needing no
 * terminator.
 */
#include "platform/langid/WordListData.h"

extern "C" {
extern const char vantrop_langid_words_begin[];
extern const char vantrop_langid_words_end[];
}

namespace vantrop::platform {

std::string_view langIdWordData()
{
    return {vantrop_langid_words_begin, std::size_t(vantrop_langid_words_end - vantrop_langid_words_begin)};
}

} // namespace vantrop::platform
