// The question router: its verdict and the interface every router implements.
#pragma once

#include "core/language/AskPrevious.h"
#include "core/language/RouteKind.h"

#include <QString>

#include <qcorotask.h>

#include <optional>

namespace vantrop {

// The router's verdict on one question.
struct RouteDecision {
    RouteKind kind = RouteKind::unclear;
    std::optional<QString> subject; // howToSay only: the trimmed subject, never empty
    std::optional<QString> locale;  // as the server sent it
    bool follows = false;           // the question follows on from the previous answer that was sent

    bool operator==(const RouteDecision&) const = default;
};

// Gives a question its verdict. The text is the question as the user gave it; the action id is the caller's identifier
// of this routing call.
class AskRouting {
public:
    virtual ~AskRouting() = default;
    virtual QCoro::Task<RouteDecision> route(QString text, std::optional<AskPrevious> previous, QString action) = 0;
};

} // namespace vantrop
