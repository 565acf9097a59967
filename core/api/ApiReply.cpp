/*
 * Turns a raw HTTP reply into the envelope's data or a thrown ApiError. successData accepts a
 * reply only when the status is 2xx, the body parses as an envelope and isSuccess is true.
 * Everything else goes to failure, which parses the body again and chooses a text from the code,
 * the arguments in the data and the server's message. No state is kept between calls.
 */
#include "core/api/ApiReply.h"

#include "core/foundation/JSONParser.h"
#include "core/foundation/L.h"
#include "core/foundation/TextHelpers.h"

namespace vantrop {

// ---- envelope ----

OptionalRef<JSONValue> ApiReply::Envelope::member(QStringView name, const JSONObject& object)
{
    // The result points into `object`, so it must not be used after that object is gone.
    for (const auto& [key, value] : object) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return OptionalRef<JSONValue>(&value);
    }
    return std::nullopt;
}

std::optional<ApiReply::Envelope> ApiReply::Envelope::parse(const QByteArray& body)
{
    JSONValue root;
    try {
        root = JSONParser::parse(body);
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
    const OptionalRef<JSONObject> object = root.objectValue();
    if (!object)
        return std::nullopt;

    Envelope envelope;
    // An absent member leaves isSuccess at false, so even a reply with status 200 then counts as
    // failed.
    if (const auto isSuccess = member(u"isSuccess", *object)) {
        if (!isSuccess->isBool())
            return std::nullopt;
        envelope.isSuccess = *isSuccess->boolValue();
    }
    if (const auto message = member(u"message", *object)) {
        if (message->isString())
            envelope.message = *message->stringValue();
        else if (!message->isNull())
            return std::nullopt;
    }
    // A value of whatever kind is kept here. failure() uses only a string or a number, so a JSON
    // null or an object ends as no code.
    if (const auto code = member(u"code", *object))
        envelope.code = *code;
    if (const auto data = member(u"data", *object))
        envelope.data = *data;
    return envelope;
}

// ---- replies ----

JSONObject ApiReply::errorArgs(const std::optional<JSONValue>& data)
{
    JSONObject args;
    if (!data)
        return args;
    if (const OptionalRef<JSONObject> object = data->objectValue()) {
        for (const auto& [name, value] : *object) {
            if (value.isNumber() || value.isString())
                args.setValue(value, name);
        }
    }
    return args;
}

ApiError ApiReply::failure(const HTTPReply& reply)
{
    const int status = reply.response.status;
    const std::optional<Envelope> envelope = Envelope::parse(reply.body);
    const JSONObject args = errorArgs(envelope ? std::optional(envelope->data) : std::nullopt);

    std::optional<QString> code;
    if (envelope && envelope->code) {
        if (const auto text = envelope->code->stringValue())
            code = *text;
        else if (const auto number = envelope->code->numberValue())
            code = JSONValue::numberText(*number);
    }
    // A message that is blank after trimming counts as absent.
    const std::optional<QString> serverMessage =
        envelope && envelope->message && isNotBlank(*envelope->message) ? envelope->message : std::nullopt;
    const QString text = L::errorText(code, L::textArgs(args), serverMessage);
    // A brace left in the text is taken as a placeholder that the arguments did not fill. The
    // server's own message is then shown instead, provided it is not blank.
    const bool unfilled = text.contains(u'{') && serverMessage;
    return ApiError(unfilled ? *serverMessage : text, status, code, args);
}

JSONValue ApiReply::successData(const HTTPReply& reply)
{
    if (isSuccessStatus(reply.response.status)) {
        std::optional<Envelope> envelope = Envelope::parse(reply.body);
        if (envelope && envelope->isSuccess)
            return std::move(envelope->data);
    }
    throw failure(reply);
}

void ApiReply::throwMalformedSuccess(int status)
{
    throw ApiError(L::text(QStringLiteral("error.unknown")), status);
}

} // namespace vantrop
