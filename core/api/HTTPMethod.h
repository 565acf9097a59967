// The request methods of the API.
#pragma once

#include "core/foundation/RawEnum.h"

#include <array>
#include <string_view>
#include <utility>

namespace vantrop {

// The last value is named del because delete is a C++ keyword; its raw text is still "DELETE".
enum class HTTPMethod { get, post, put, del };

template <> struct RawValues<HTTPMethod> {
    // The size is fixed, so a new method needs a row and a higher count.
    static constexpr std::array<std::pair<HTTPMethod, std::string_view>, 4> table{{
        {HTTPMethod::get, "GET"},
        {HTTPMethod::post, "POST"},
        {HTTPMethod::put, "PUT"},
        {HTTPMethod::del, "DELETE"},
    }};
};

} // namespace vantrop
