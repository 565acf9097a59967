// The reply rule of the API: the envelope, the data of a success and the ApiError of a failure.
#pragma once

#include "core/api/ApiError.h"
#include "core/api/HTTPTransport.h"
#include "core/foundation/JSONCodec.h"
#include "core/foundation/JSONValue.h"

#include <QByteArray>
#include <QString>

#include <concepts>
#include <optional>
#include <utility>

namespace vantrop {

// Stateless; any thread.
class ApiReply {
public:
    // The reply envelope {isSuccess, message, code, data}.
    struct Envelope {
        bool isSuccess = false;
        std::optional<QString> message;
        std::optional<JSONValue> code;
        JSONValue data; // JSON null when the member is absent

        bool operator==(const Envelope&) const = default;

        // std::nullopt for a body that is no JSON object, or whose "isSuccess" or "message" has the wrong kind.
        static std::optional<Envelope> parse(const QByteArray& body);
        // The first member whose name equals `name` ignoring case.
        static OptionalRef<JSONValue> member(QStringView name, const JSONObject& object);
    };

    // The result of a reply: the envelope's data decoded as T, or the ApiError of a failed reply.
    template <class T = JSONValue> static T decodeResponse(const HTTPReply& reply);
    // The data of a successful envelope in a 2xx reply; otherwise throws the reply's ApiError.
    static JSONValue successData(const HTTPReply& reply);
    // The ApiError of a reply that is not a success (status, code, arguments and localised message).
    static ApiError failure(const HTTPReply& reply);
    // The number and string members of the data when it is an object.
    static JSONObject errorArgs(const std::optional<JSONValue>& data);
    template <class T> static std::optional<T> decodeValue(const JSONValue& value);
    static bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }
    // The ApiError of a reply with a 2xx status whose data cannot be read ("error.unknown").
    [[noreturn]] static void throwMalformedSuccess(int status);
};

// ---- template definitions ----

template <class T> std::optional<T> ApiReply::decodeValue(const JSONValue& value)
{
    if constexpr (std::same_as<T, JSONValue>) {
        return value;
    } else {
        try {
            return decodeJSON<T>(value);
        } catch (const JSONDecodeError&) {
            return std::nullopt;
        }
    }
}

template <class T> T ApiReply::decodeResponse(const HTTPReply& reply)
{
    JSONValue data = successData(reply);
    if constexpr (std::same_as<T, JSONValue>) {
        return data;
    } else {
        std::optional<T> value = decodeValue<T>(data);
        if (!value)
            throwMalformedSuccess(reply.response.status);
        return std::move(*value);
    }
}

} // namespace vantrop
