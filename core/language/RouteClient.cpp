/*
 * Asks the server what a question is about and turns its loosely filled reply into a
 * RouteDecision. route() posts the text with any previous answer, decodeFields() reads the
 * optional members, and decision() applies the rules for missing, unknown or unfitting ones.
 */
#include "core/language/RouteClient.h"

#include "core/foundation/TextHelpers.h"

namespace vantrop {

namespace {

// An unknown or missing kind is unclear; the subject only for howToSay; follows only when a previous answer was sent.
RouteDecision decision(const RouteClient::RouteData& data, bool sentPrevious)
{
    RouteDecision result;
    // Trimming and lower-casing come before the lookup, so " How_To_Say " still matches the raw
    // value "how_to_say".
    if (data.kind)
        result.kind = fromRaw<RouteKind>(trimmed(*data.kind).toLower()).value_or(RouteKind::unclear);
    if (result.kind == RouteKind::howToSay && data.subject) {
        // A subject of nothing but white space is left unset, as if the reply had none.
        QString subject = trimmed(*data.subject);
        if (!subject.isEmpty())
            result.subject = std::move(subject);
    }
    result.locale = data.locale;
    result.follows = sentPrevious && data.follows.value_or(false);
    return result;
}

} // namespace

QCoro::Task<RouteDecision> RouteClient::route(QString text, std::optional<AskPrevious> previous, QString action)
{
    // Without a previous answer the member is still sent, as JSON null.
    const JSONValue body = JSONValue::object({
        {QStringLiteral("text"), cutUTF16(trimmed(text), maxTextLength)},
        {QStringLiteral("previous"), previous ? previous->toJSON() : JSONValue(nullptr)},
    });
    const RouteData data = co_await m_api.sendAction<RouteData>(QStringLiteral("/ai/route"), body, action);
    co_return decision(data, previous.has_value());
}

void decodeFields(const JSONFieldReader& reader, RouteClient::RouteData& data)
{
    reader.optional("kind", data.kind);
    reader.optional("subject", data.subject);
    reader.optional("locale", data.locale);
    reader.optional("follows", data.follows);
}

} // namespace vantrop
