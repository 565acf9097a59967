// The application's transport over QNetworkAccessManager.
#pragma once

#include "core/api/HTTPTransport.h"

#include <QNetworkAccessManager>

#include <chrono>

namespace vantrop {

// Sends requests through one QNetworkAccessManager, confined to the thread that made it (the main thread): no
// cache, no cookies kept, a deadline for the whole transfer that aborts the reply, at most maxRedirects redirects
// followed and only within the request's origin (scheme, host and port), so a bearer token never leaves the API
// server, and a body of at most maxBodySize bytes after decompression.
class QtHttpTransport final : public HTTPTransport {
public:
    enum class Proxy {
        system, // the system's proxy configuration (the application)
        none,   // direct connections (tests on the loopback interface)
    };

    // The deadline the application gives every request.
    static constexpr std::chrono::seconds applicationTimeout{30};
    static constexpr int maxRedirects = 10;
    static constexpr qint64 maxBodySize = 64 * 1024 * 1024;

    explicit QtHttpTransport(std::chrono::milliseconds timeout, Proxy proxy = Proxy::system);

    // A deadline abort, a refused redirect, an eleventh redirect or a redirect loop, a body over the limit, and a
    // response head with no fields, disagreeing Content-Length values or a redirect without a Location end in
    // TransportError; a stop request ends in CancellationError.
    QCoro::Task<HTTPReply> send(HTTPRequest request, std::stop_token stop = {}) override;

private:
    std::chrono::milliseconds m_timeout;
    QNetworkAccessManager m_manager;
};

} // namespace vantrop
