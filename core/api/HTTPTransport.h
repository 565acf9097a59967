// The one place where a built request leaves the process, behind a small interface.
#pragma once

#include "core/api/HTTPMethod.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <optional>
#include <stop_token>
#include <utility>

namespace vantrop {

// Header fields in the order they were set; names compare ignoring ASCII case.
class HTTPHeaders {
public:
    using Field = std::pair<QByteArray, QByteArray>;

    // Replaces the value of a field with the same name (keeping its place), else appends the field.
    void set(const QByteArray& name, const QByteArray& value)
    {
        for (Field& field : m_fields) {
            if (field.first.compare(name, Qt::CaseInsensitive) == 0) {
                field = {name, value};
                return;
            }
        }
        m_fields.append({name, value});
    }

    std::optional<QByteArray> value(const QByteArray& name) const
    {
        for (const Field& field : m_fields) {
            if (field.first.compare(name, Qt::CaseInsensitive) == 0)
                return field.second;
        }
        return std::nullopt;
    }

    const QList<Field>& fields() const { return m_fields; }
    bool operator==(const HTTPHeaders&) const = default;

private:
    QList<Field> m_fields;
};

// A request as the API client builds it.
struct HTTPRequest {
    HTTPMethod method = HTTPMethod::get;
    QUrl url;
    HTTPHeaders headers;
    std::optional<QByteArray> body;
    // The longest wait for more data; the transport's own deadline for the whole transfer may be shorter.
    std::chrono::milliseconds timeout{60000};
};

// The HTTP response: status, the URL it came from (after redirects) and its header fields.
struct HTTPResponse {
    int status = 0;
    QUrl url;
    HTTPHeaders headers;
};

struct HTTPReply {
    QByteArray body;
    HTTPResponse response;
};

// A request that got no usable HTTP response: no connection, a deadline, a reply that is not HTTP (or whose body
// cannot be decoded), a refused redirect or too many of them, a body over the size limit.
class TransportError : public std::exception {
public:
    enum class Kind { timedOut, badServerResponse, redirectRefused, tooManyRedirects, bodyTooLarge, connectionFailed };

    // `status`: the HTTP status of a response whose body was refused (bodyTooLarge), else 0.
    explicit TransportError(Kind kind, int status = 0) : m_kind(kind), m_status(status) {}
    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const char* what() const noexcept override
    {
        switch (m_kind) {
        case Kind::timedOut:
            return "request timed out";
        case Kind::badServerResponse:
            return "bad server response";
        case Kind::redirectRefused:
            return "redirect to another origin refused";
        case Kind::tooManyRedirects:
            return "too many redirects";
        case Kind::bodyTooLarge:
            return "response body too large";
        case Kind::connectionFailed:
            break;
        }
        return "connection failed";
    }

private:
    Kind m_kind;
    int m_status;
};

// Sends one request and returns the body and the HTTP response, whatever its status. Fails with TransportError
// when no HTTP response arrives, and with CancellationError (core/foundation/Async.h) when `stop` is requested.
class HTTPTransport {
public:
    virtual ~HTTPTransport() = default;
    virtual QCoro::Task<HTTPReply> send(HTTPRequest request, std::stop_token stop = {}) = 0;
};

} // namespace vantrop
