// The three error kinds of the services besides cancellation: refused by the server or the network, no
// session, and local argument/state/field/format errors.
#pragma once

#include "core/foundation/JSONValue.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace vantrop {

// A failed API call: the text to show, the HTTP status (0 without a reply), the server's error code and the
// number and string members of the reply's data that fill the placeholders of the localised text.
class ApiError : public std::exception {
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

    bool operator==(const ApiError& other) const;

private:
    QString m_message;
    int m_status;
    std::optional<QString> m_code;
    JSONObject m_args;
    QByteArray m_what;
};

// The operation needs a signed-in session and there is none (or the server refused to renew it).
class NeedLoginError : public std::exception {
public:
    // The text of "app.needLogin" in the current interface language.
    QString localizedDescription() const;

    // UTF-8 of localizedDescription(); the pointer stays valid until the next call on the same thread.
    const char* what() const noexcept override;

    bool operator==(const NeedLoginError&) const { return true; }
};

// A local argument, state, missing-field or format error; its text is written by the thrower and shown unchanged.
class CoreError : public std::exception {
public:
    enum class Kind { invalidArgument, invalidOperation, missingField, invalidFormat };

    CoreError(Kind kind, QString text);

    static CoreError invalidArgument(QString text) { return {Kind::invalidArgument, std::move(text)}; }
    static CoreError invalidOperation(QString text) { return {Kind::invalidOperation, std::move(text)}; }
    static CoreError missingField(QString text) { return {Kind::missingField, std::move(text)}; }
    static CoreError invalidFormat(QString text) { return {Kind::invalidFormat, std::move(text)}; }

    Kind kind() const { return m_kind; }
    const QString& text() const { return m_text; }
    QString localizedDescription() const { return m_text; }

    const char* what() const noexcept override { return m_what.constData(); }

    bool operator==(const CoreError& other) const { return m_kind == other.m_kind && m_text == other.m_text; }

private:
    Kind m_kind;
    QString m_text;
    QByteArray m_what;
};

} // namespace vantrop
