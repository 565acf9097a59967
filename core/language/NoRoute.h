// The router that stands in until start-up has built the API client.
#pragma once

#include "core/language/AskRouting.h"

namespace vantrop {

// Sends nothing; every route fails with CancellationError, which the ask flow turns into the choice card.
class NoRoute final : public AskRouting {
public:
    QCoro::Task<RouteDecision> route(QString text, std::optional<AskPrevious> previous, QString action) override;
};

} // namespace vantrop
