// Where the checked text is going to be used.
#pragma once

#include "core/foundation/RawEnum.h"

#include <array>
#include <string_view>
#include <utility>

namespace vantrop {

enum class WriteScene { general, email, chat, social, doc };

template <> struct RawValues<WriteScene> {
    static constexpr std::array<std::pair<WriteScene, std::string_view>, 5> table{{
        {WriteScene::general, "general"},
        {WriteScene::email, "email"},
        {WriteScene::chat, "chat"},
        {WriteScene::social, "social"},
        {WriteScene::doc, "doc"},
    }};
};

} // namespace vantrop
