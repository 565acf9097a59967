// The error vocabulary of the core: every exception type that more than one layer throws or catches, and the one
// function that names an exception for the log.
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <stop_token>

namespace vantrop {

// An error that says itself how it is written in the log. The text names the error and never carries user text.
class LoggableError {
public:
    virtual ~LoggableError() = default;
    virtual QString logDescription() const = 0;
};

// An operation ended because stop was requested. Never shown to the user.
class CancellationError : public std::exception, public LoggableError {
public:
    const char* what() const noexcept override { return "cancelled"; }
    QString logDescription() const override { return QStringLiteral("CancellationError"); }
};

// Throws CancellationError when stop has been requested.
inline void throwIfStopRequested(const std::stop_token& stop)
{
    if (stop.stop_requested()) {
        throw CancellationError();
    }
}

// The operation needs a signed-in session and there is none (or the server refused to renew it).
class NeedLoginError : public std::exception, public LoggableError {
public:
    // The text of "app.needLogin" in the current interface language.
    QString localizedDescription() const;

    // UTF-8 of localizedDescription(); the pointer stays valid until the next call on the same thread.
    const char* what() const noexcept override;
    QString logDescription() const override;

    bool operator==(const NeedLoginError&) const { return true; }
};

// A local argument, state, missing-field or format error; its text is written by the thrower and shown unchanged.
class CoreError : public std::exception, public LoggableError {
public:
    enum class Kind { invalidArgument, invalidOperation, missingField, invalidFormat };

    CoreError(Kind kind, QString text);

    static CoreError invalidArgument(QString text) { return {Kind::invalidArgument, std::move(text)}; }
    static CoreError invalidOperation(QString text) { return {Kind::invalidOperation, std::move(text)}; }
    static CoreError missingField(QString text) { return {Kind::missingField, std::move(text)}; }
    static CoreError invalidFormat(QString text) { return {Kind::invalidFormat, std::move(text)}; }

    Kind kind() const { return m_kind; }
    // "ArgumentException", "InvalidOperationException", "KeyNotFoundException" or "FormatException".
    static QString kindName(Kind kind);
    const QString& text() const { return m_text; }
    QString localizedDescription() const { return m_text; }

    const char* what() const noexcept override { return m_what.constData(); }
    // "ArgumentException: <text>" and the like.
    QString logDescription() const override;

    bool operator==(const CoreError& other) const { return m_kind == other.m_kind && m_text == other.m_text; }

private:
    Kind m_kind;
    QString m_text;
    QByteArray m_what;
};

// The one failure of JSONParser::parse: the byte offset (counted after a removed byte-order mark) and the reason.
class JSONParseError : public std::exception {
public:
    JSONParseError(qsizetype offset, QString reason)
        : offset(offset), reason(std::move(reason)), m_what(description().toUtf8())
    {}

    // "Invalid JSON at byte <offset>: <reason>".
    QString description() const { return QStringLiteral("Invalid JSON at byte %1: %2").arg(offset).arg(reason); }
    const char* what() const noexcept override { return m_what.constData(); }

    bool operator==(const JSONParseError& other) const { return offset == other.offset && reason == other.reason; }

    qsizetype offset;
    QString reason;

private:
    QByteArray m_what;
};

// A failed decode: the path from the root to the offending value ("data.items[2].name", empty for the root)
// and the reason.
class JSONDecodeError : public std::exception {
public:
    JSONDecodeError(QString path, QString reason)
        : path(std::move(path)), reason(std::move(reason)), m_what(description().toUtf8())
    {}

    // "Cannot decode JSON at <path>: <reason>", or "Cannot decode JSON: <reason>" at the root.
    QString description() const
    {
        return path.isEmpty() ? QStringLiteral("Cannot decode JSON: %1").arg(reason)
                              : QStringLiteral("Cannot decode JSON at %1: %2").arg(path, reason);
    }
    const char* what() const noexcept override { return m_what.constData(); }

    QString path;
    QString reason;

private:
    QByteArray m_what;
};

// How an exception is named in the log: a LoggableError's own description; otherwise the exception's unqualified
// type (with category#code for a system error), never its what() text, which may hold user text.
QString describeError(const std::exception& error);
QString describeError(std::exception_ptr error);

// The unqualified type name of an error alone ("ApiError", "NeedLoginError"), for log lines that must not carry
// what the error says; "UnknownError" for none.
QString errorTypeName(std::exception_ptr error);

} // namespace vantrop
