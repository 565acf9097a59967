// The explanation (native) languages the server offers.
#pragma once

#include <QList>
#include <QString>

#include <QCoroTask>

#include <stop_token>

namespace vantrop {

class ApiClient;

// One offered language, with the server's tag as sent (not normalised).
struct LanguageOption {
    QString tag;
    QString nativeName; // empty when the server sent none

    bool operator==(const LanguageOption&) const = default;

    // GET "/languages" (authorized when signed in). Never throws: any failure is logged as WARN "languages" with
    // the name of the error's type and gives an empty list. Elements without a non-empty "tag" text are skipped.
    static QCoro::Task<QList<LanguageOption>> fetchAll(ApiClient& api, std::stop_token stop = {});
};

} // namespace vantrop
