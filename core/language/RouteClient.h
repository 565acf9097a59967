// The router that asks the server, POST "/ai/route".
#pragma once

#include "core/api/ApiClient.h"
#include "core/foundation/JSONCodec.h"
#include "core/language/AskRouting.h"

#include <QString>

#include <optional>

namespace vantrop {

// Holds nothing but the API client; calls are independent of one another.
class RouteClient final : public AskRouting {
public:
    // The reply members; every one optional.
    struct RouteData {
        std::optional<QString> kind, subject, locale;
        std::optional<bool> follows;
    };

    static constexpr int maxTextLength = 500;

    explicit RouteClient(ApiClient& api) : m_api(api) {}

    QCoro::Task<RouteDecision> route(QString text, std::optional<AskPrevious> previous, QString action) override;

private:
    ApiClient& m_api;
};

void decodeFields(const JSONFieldReader& reader, RouteClient::RouteData& data);

} // namespace vantrop
