// Whether a text is written in the user's native language, in English, or in a mixture of both.
#pragma once

#include "core/foundation/RawEnum.h"

#include <array>
#include <string_view>
#include <utility>

namespace vantrop {

enum class TextKind { native, mixed, english };

template <> struct RawValues<TextKind> {
    static constexpr std::array<std::pair<TextKind, std::string_view>, 3> table{{
        {TextKind::native, "native"},
        {TextKind::mixed, "mixed"},
        {TextKind::english, "english"},
    }};
};

} // namespace vantrop
