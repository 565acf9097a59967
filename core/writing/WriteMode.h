// The rewrite mode of a writing check.
#pragma once

#include "core/foundation/RawEnum.h"

#include <array>
#include <string_view>
#include <utility>

namespace vantrop {

// `fix` asks for corrections (the only mode whose results get a word diff); the others ask for a rewrite in the
// style they name.
enum class WriteMode { fix, natural, formal, friendly, concise };

template <> struct RawValues<WriteMode> {
    static constexpr std::array<std::pair<WriteMode, std::string_view>, 5> table{{
        {WriteMode::fix, "fix"},
        {WriteMode::natural, "natural"},
        {WriteMode::formal, "formal"},
        {WriteMode::friendly, "friendly"},
        {WriteMode::concise, "concise"},
    }};
};

} // namespace vantrop
