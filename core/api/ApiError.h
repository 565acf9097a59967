// A request refused by the server or the network. The other error kinds are in core/foundation/Errors.h.
#pragma once

#include "core/foundation/Errors.h"
#include "core/foundation/JSONValue.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace vantrop {

// A failed API call: the text to show, the HTTP status (0 without a reply), the server's error code and the
// number and string members of the reply's data that fill the placeholders of the localised text.
class ApiError : public std::exception, public LoggableError {
public:
    ApiError(QString message, int status, std::optional<QString> code = std::nullopt, JSONObject args = {});

    // The error of a request that received no reply: status 0, code "NETWORK", the localised text of that code.
    static ApiError network();

    const QString& message() const { return m_message; }
    int status() const { return m_status; }
    const std::optional<QString>& code() const { return m_code; }
    const JSONObject& args() const { return m_args; }

    // A refusal that repeating unchanged will not help: 400 to 499 except 429.
    bool isPermanent() const;

    // "ApiError(409, ALREADY_EXISTS)", or "ApiError(500)" without a code.
    QString description() const;
    // The text to show: the message.
    QString localizedDescription() const { return m_message; }

    const char* what() const noexcept override { return m_what.constData(); }
    // description(): the status and code, never the message.
    QString logDescription() const override;

    bool operator==(const ApiError& other) const;

private:
    QString m_message;
    int m_status;
    std::optional<QString> m_code;
    JSONObject m_args;
    QByteArray m_what;
};

} // namespace vantrop
