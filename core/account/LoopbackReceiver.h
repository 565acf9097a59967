// A one-shot HTTP receiver on 127.0.0.1 that takes the browser's return from a provider's sign-in page.
#pragma once

#include "core/account/LoopbackPage.h"
#include "core/account/LoopbackRequest.h"

#include <QString>

#include <qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>

namespace vantrop {

// The wait for the browser ended before a request that ends it arrived.
class LoopbackTimeoutError : public std::exception {
public:
    const char* what() const noexcept override { return "The browser sign-in did not come back in time"; }
    bool operator==(const LoopbackTimeoutError&) const { return true; }
};

// The listener could not start, or failed while it was listening. Its text is the socket layer's.
class LoopbackListenError : public std::exception {
public:
    explicit LoopbackListenError(QString text) : m_text(std::move(text)), m_what(m_text.toUtf8()) {}
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_text;
    QByteArray m_what;
};

// Listens on 127.0.0.1 on a port the system chooses, for one wait: the first GET of the wait's path that the
// wait accepts gets the answer's page ("200 OK") and ends the wait; every other request gets "404 Not Found", or
// for the right path but not accepted, the answer's page while the wait goes on. Connections that arrive before
// the wait begins are held and read when it does. A request head is read up to maxHeadBytes; a longer one is
// answered "431" and closed, and one not complete within the head timeout of its reading is closed. At most
// maxConnections are open at once: a new one closes the oldest connection that has sent nothing, and is itself
// closed when every open one has sent part of a request or is being answered.
//
// Confined to the main thread. Once the wait has ended (or stop() ran) the listener and every connection are
// closed and the receiver never listens again.
class LoopbackReceiver {
public:
    using Answer = std::function<LoopbackPage(const LoopbackRequest&)>;
    // Whether a request for the wait's path ends the wait.
    using Accepts = std::function<bool(const LoopbackRequest&)>;

    static constexpr qsizetype maxHeadBytes = 16384;
    static constexpr int maxConnections = 32;
    static constexpr std::chrono::seconds defaultHeadTimeout{10};

    // Starts listening; throws LoopbackListenError when the socket cannot be bound.
    static std::unique_ptr<LoopbackReceiver> start(std::chrono::milliseconds headTimeout = defaultHeadTimeout);
    ~LoopbackReceiver(); // as stop()
    LoopbackReceiver(const LoopbackReceiver&) = delete;
    LoopbackReceiver& operator=(const LoopbackReceiver&) = delete;

    quint16 port() const { return m_port; }

    // Waits once for a GET of `path` (compared exactly, without the query) that `accepts` (every such request when
    // empty) and returns it after its page has been sent. Throws LoopbackTimeoutError after `timeout` (at once for
    // zero or less), CancellationError when stopped or when the receiver is stopped or destroyed,
    // LoopbackListenError when the listener fails, and CoreError::invalidOperation "The loopback receiver is not
    // listening" on a second call or after the receiver finished.
    QCoro::Task<LoopbackRequest> receive(QString path, Answer answer, std::chrono::milliseconds timeout,
                                         Accepts accepts = {}, std::stop_token stop = {});

    // Closes the listener and every connection and ends a pending wait with CancellationError. Harmless when
    // repeated.
    void stop();

    class Core;

private:
    LoopbackReceiver(std::unique_ptr<Core> core, quint16 port);

    std::unique_ptr<Core> m_core;
    quint16 m_port = 0;
};

} // namespace vantrop
