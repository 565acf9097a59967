/*
 * Translates a card family into the route kind that stands for it, so an earlier card can be
 * described to the router.
 */
#include "core/language/AskCard.h"

namespace vantrop {

std::optional<RouteKind> RouteKinds::fromFamily(AskFamily family)
{
    switch (family) {
    case AskFamily::translation:
        return RouteKind::translate;
    case AskFamily::howToSay:
        return RouteKind::howToSay;
    case AskFamily::answer:
        return RouteKind::ask;
    case AskFamily::grammar:
        return RouteKind::check;
    // Listed instead of a default, so that compiler switch warnings can point out a new family
    // here.
    case AskFamily::choice:
    case AskFamily::offTopic:
    case AskFamily::needsContext:
        break;
    }
    return std::nullopt;
}

} // namespace vantrop
