#include "core/api/LanguageOption.h"

#include "core/api/ApiClient.h"
#include "core/foundation/Async.h"
#include "core/foundation/Log.h"

namespace vantrop {
namespace {

QList<LanguageOption> optionsOf(const JSONValue& data)
{
    QList<LanguageOption> options;
    const OptionalRef<JSONValue> languages = data.member(QLatin1StringView("languages"));
    if (!languages || !languages->isArray())
        return options;
    for (const JSONValue& element : *languages->arrayValue()) {
        const OptionalRef<JSONValue> tag = element.member(QLatin1StringView("tag"));
        if (!tag || !tag->stringValue() || tag->stringValue()->isEmpty())
            continue;
        const OptionalRef<JSONValue> name = element.member(QLatin1StringView("nativeName"));
        options.append({*tag->stringValue(), name ? name->stringValue().value_or(QString()) : QString()});
    }
    return options;
}

} // namespace

QCoro::Task<QList<LanguageOption>> LanguageOption::fetchAll(ApiClient& api, std::stop_token stop)
{
    std::exception_ptr failure;
    try {
        const JSONValue data =
            co_await api.send(HTTPMethod::get, QStringLiteral("/languages"), std::nullopt, api.isSignedIn(), stop);
        co_return optionsOf(data);
    } catch (...) {
        failure = std::current_exception();
    }
    Log::warn(QStringLiteral("languages"), errorTypeName(failure));
    co_return QList<LanguageOption>{};
}

} // namespace vantrop
