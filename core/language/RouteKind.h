// The router's verdict on a question, in the raw form the server and the previous-answer context use.
#pragma once

#include "core/foundation/RawEnum.h"

#include <array>
#include <string_view>
#include <utility>

namespace vantrop {

enum class RouteKind { howToSay, ask, check, translate, unclear, offTopic, needsContext };

template <> struct RawValues<RouteKind> {
    static constexpr std::array<std::pair<RouteKind, std::string_view>, 7> table{{
        {RouteKind::howToSay, "how_to_say"},
        {RouteKind::ask, "ask"},
        {RouteKind::check, "check"},
        {RouteKind::translate, "translate"},
        {RouteKind::unclear, "unclear"},
        {RouteKind::offTopic, "off_topic"},
        {RouteKind::needsContext, "needs_context"},
    }};
};

} // namespace vantrop
