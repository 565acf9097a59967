/*
 * Fails every route without looking at the question or the previous answer.
 */
#include "core/language/NoRoute.h"

#include "core/foundation/Async.h"

namespace vantrop {

QCoro::Task<RouteDecision> NoRoute::route(QString, std::optional<AskPrevious>, QString)
{
    throw CancellationError();
    // Never reached, but it makes the function a coroutine, so the error travels in the task to
    // whoever awaits it.
    co_return RouteDecision{};
}

} // namespace vantrop
