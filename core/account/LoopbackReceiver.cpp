/*
 * Runs a small HTTP exchange on the main loop and turns one accepted request into the result of a
 * coroutine. Bytes pass from accept through read, respond, send and sent; the callback given to
 * send then calls finish, which closes everything and resumes receive. Timeout, cancellation and
 * listener failure reach the same end through the other finish overload. Handlers capture the raw
 * socket and look its connection up again, since an earlier step may have dropped it. The
 * continuation is emptied before it is resumed, so a wait ends once.
 */
#include "core/account/LoopbackReceiver.h"

#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace vantrop {
namespace {

const QLatin1String notListening("The loopback receiver is not listening");

// The body must already be UTF-8, because Content-Length counts bytes: a body of "é" has length 2,
// not 1.
QByteArray answerBytes(const char* status, const QByteArray& body)
{
    QByteArray out;
    out += "HTTP/1.1 ";
    out += status;
    out += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
    out += QByteArray::number(body.size());
    out += "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\n"
           "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n"
           "X-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

} // namespace

// All state of one receiver; every handler runs on the main thread's loop.
class LoopbackReceiver::Core : public QObject {
public:
    // Owned by m_connections through a unique_ptr, so its address stays the same while the vector
    // grows. The socket is not deleted with it; close releases the socket.
    struct Connection {
        QTcpSocket* socket = nullptr;
        QByteArray buffer;
        bool reading = false;      // false while held: accepted before the wait began
        bool closedByPeer = false; // the peer closed its side; what arrived is all there is
        bool answering = false;    // the answer is being sent; nothing more is read
        std::function<void()> afterSent;
        std::unique_ptr<QTimer> headDeadline; // started when reading begins

        // Nothing of a request has arrived: a connection a browser opened ahead, or one that only takes a place.
        bool silent() const { return !answering && buffer.isEmpty() && socket->bytesAvailable() == 0; }
    };

    // What receive handed over for the one wait. A request must match the path before accepts is
    // asked.
    struct Wait {
        QString path;
        Answer answer;
        Accepts accepts;
        std::optional<OneShot<LoopbackRequest>> continuation; // cleared when resumed
        // Set once a request is accepted, while its page is still being sent; a further request in
        // that gap gets 404.
        bool taken = false;
    };

    explicit Core(std::chrono::milliseconds headTimeout) : m_headTimeout(headTimeout)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this,
                         [this] { finish(std::make_exception_ptr(LoopbackTimeoutError())); });
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        // The error is stored first, so that a wait beginning later rethrows it. Without a pending
        // wait finish returns early, hence the separate shutdown; after a finished wait that call
        // changes nothing.
        QObject::connect(&m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
            const auto error = std::make_exception_ptr(LoopbackListenError(m_server.errorString()));
            m_failure = error;
            finish(error);
            shutdown();
        });
    }

    ~Core() override { shutdown(); }

    // Port 0 lets the system pick a free port, which is known only after listen has succeeded.
    quint16 listen()
    {
        if (!m_server.listen(QHostAddress(QHostAddress::LocalHost), 0))
            throw LoopbackListenError(m_server.errorString());
        return m_server.serverPort();
    }

    // Registers the wait, starts its timer, then catches up on the held connections. It throws
    // before storing anything if the wait cannot begin, so the continuation is then left unused.
    void beginWait(QString path, Answer answer, Accepts accepts, std::chrono::milliseconds timeout,
                   OneShot<LoopbackRequest> continuation)
    {
        if (m_cancelled) {
            shutdown();
            throw CancellationError();
        }
        // Tested before m_stopped, because a listener failure also stops the receiver and would
        // otherwise be reported as "not listening".
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (m_stopped || m_wait)
            throw CoreError::invalidOperation(notListening);
        m_wait = Wait{std::move(path), std::move(answer), std::move(accepts), std::move(continuation), false};

        // Keeps the count within the int range of a timer: -5 becomes 0. Even a zero timer fires
        // from the event loop, not inside this call, so the held connections below are read first.
        const auto clamped = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, INT_MAX);
        m_timer.start(std::chrono::milliseconds(clamped));

        // Held connections are read now; reading may end the wait and close them all, so work on a copy.
        std::vector<QTcpSocket*> held;
        for (const auto& connection : m_connections) {
            if (!connection->reading)
                held.push_back(connection->socket);
        }
        for (QTcpSocket* socket : held) {
            // Looked up by address on each turn: if the first held request ended the wait, the
            // remaining sockets are no longer found and are skipped.
            if (Connection* connection = find(socket)) {
                startReading(*connection);
                read(*connection);
            }
        }
    }

    // Does nothing to a wait that has already ended, because finish then finds no continuation. A
    // cancellation posted late is therefore harmless.
    void cancelWait()
    {
        m_cancelled = true;
        finish(std::make_exception_ptr(CancellationError()));
    }

    // No continuation exists yet, so the caller throws by itself. The flag makes a later beginWait
    // report cancellation instead of an invalid operation.
    void cancelBeforeWait()
    {
        m_cancelled = true;
        shutdown();
    }

    // Ends a pending wait with CancellationError, then closes the sockets. The finish overloads
    // take the continuation out before calling this, so their own result is not replaced by a
    // cancellation.
    void shutdown()
    {
        m_timer.stop();
        if (m_wait && m_wait->continuation) {
            OneShot<LoopbackRequest> continuation = *std::exchange(m_wait->continuation, std::nullopt);
            continuation.setException(std::make_exception_ptr(CancellationError()));
        }
        if (m_stopped)
            return;
        // Set before anything is closed, so that a nested call returns above and accept turns
        // newcomers away.
        m_stopped = true;
        m_server.disconnect(this);
        m_server.close();
        // The list is emptied before the first socket closes, so find has nothing to return to a
        // handler that runs meanwhile.
        for (const auto& connection : std::exchange(m_connections, {}))
            close(*connection);
    }

private:
    // The result is valid only until the connection is dropped, so look it up again after any call
    // that may send or close.
    Connection* find(QTcpSocket* socket)
    {
        for (const auto& connection : m_connections) {
            if (connection->socket == socket)
                return connection.get();
        }
        return nullptr;
    }

    void accept()
    {
        // One signal may stand for several pending sockets, so the queue is drained. The stop test
        // is repeated on each turn because the read at the end of the loop can finish the wait.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            if (m_stopped) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            if (int(m_connections.size()) >= maxConnections) {
                // A request that is arriving is never cut off for a newcomer.
                const auto silent = std::find_if(m_connections.begin(), m_connections.end(),
                                                 [](const auto& connection) { return connection->silent(); });
                // The list runs from oldest to newest, so the search yields the oldest silent
                // connection. With 32 open and none silent, the new socket is closed instead.
                if (silent == m_connections.end()) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                drop((*silent)->socket);
            }
            // Qt reads no more than one byte past the head limit ahead of us, so a held connection stays bounded.
            socket->setReadBufferSize(maxHeadBytes + 1);
            auto connection = std::make_unique<Connection>();
            connection->socket = socket;
            m_connections.push_back(std::move(connection));
            if (m_wait)
                startReading(*m_connections.back());

            // The test of answering keeps bytes that follow the request from being parsed as a
            // second one.
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                if (Connection* found = find(socket); found && found->reading && !found->answering)
                    read(*found);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { peerClosed(socket); });
            // A peer that closes its side is handled by peerClosed; any other socket error drops the connection.
            QObject::connect(socket, &QTcpSocket::errorOccurred, this,
                             [this, socket](QAbstractSocket::SocketError error) {
                                 Connection* found = find(socket);
                                 // An error during an answer is left to the disconnected signal,
                                 // which leads to sent; dropping the connection here would lose
                                 // afterSent and with it the end of the wait.
                                 if (error != QAbstractSocket::RemoteHostClosedError && found && !found->answering)
                                     drop(socket);
                             });
            // Bytes may have arrived before readyRead was connected, and no further signal need
            // come for them. The lookup succeeds, as nothing since the insertion removes the
            // connection.
            if (m_wait)
                read(*find(socket));
        }
    }

    // The head must be complete within the head timeout from here on.
    void startReading(Connection& connection)
    {
        connection.reading = true;
        connection.headDeadline = std::make_unique<QTimer>();
        connection.headDeadline->setSingleShot(true);
        // The handler holds the socket rather than the connection reference, and leaves an answer
        // in progress alone.
        QTcpSocket* const socket = connection.socket;
        QObject::connect(connection.headDeadline.get(), &QTimer::timeout, this, [this, socket] {
            if (Connection* found = find(socket); found && !found->answering)
                drop(socket);
        });
        connection.headDeadline->start(m_headTimeout);
    }

    // A closed peer means three things: the answer has gone out, the buffered head is final, or a
    // held connection has ended. A held one is kept while it has unread bytes, so that a request
    // sent before the wait began can still be read.
    void peerClosed(QTcpSocket* socket)
    {
        Connection* connection = find(socket);
        if (!connection)
            return;
        if (connection->answering) {
            sent(socket);
            return;
        }
        connection->closedByPeer = true;
        if (connection->reading)
            read(*connection);
        else if (socket->bytesAvailable() == 0)
            drop(socket);
    }

    // May destroy the connection through send or drop, so a caller must not touch its reference
    // afterwards.
    void read(Connection& connection)
    {
        QTcpSocket* const socket = connection.socket;
        // Leaves space for one byte beyond the limit, so an oversized head can be told from one
        // that just fits. With 16000 bytes buffered, room is 385; at 16385 it is 0 and the size
        // test below holds.
        const qsizetype room = maxHeadBytes + 1 - connection.buffer.size();
        if (room > 0)
            connection.buffer += socket->read(room);
        if (connection.buffer.contains("\r\n\r\n")) {
            respond(connection);
        } else if (connection.buffer.size() > maxHeadBytes) {
            send(connection, "431 Request Header Fields Too Large", {}, {});
        } else if (connection.closedByPeer) {
            // Without the blank line a request can still count: "GET /x HTTP/1.1" and CR LF before
            // the close is enough for respond.
            if (connection.buffer.isEmpty())
                drop(socket);
            else
                respond(connection);
        }
    }

    // Compares the parsed request with the wait and picks the answer. A head that does not parse
    // is treated like a wrong path and gets 404.
    void respond(Connection& connection)
    {
        std::optional<LoopbackRequest> request;
        if (const std::optional<QString> line = LoopbackRequest::requestLine(connection.buffer))
            request = LoopbackRequest::parse(*line);

        if (!m_wait || m_wait->taken || !request || request->path != m_wait->path) {
            send(connection, "404 Not Found", {}, {});
            return;
        }
        const bool accepted = !m_wait->accepts || m_wait->accepts(*request);
        // Set before sending, because finish runs only after the bytes are out and other
        // connections may be read until then.
        if (accepted)
            m_wait->taken = true;
        // Built for a refused request as well, so the answer function has to cope with requests
        // that accepts turned down.
        const QByteArray body = m_wait->answer(*request).html().toUtf8();
        if (!accepted) {
            send(connection, "200 OK", body, {});
            return;
        }
        // The request is copied into the callback, since the local one is gone when the socket
        // reports its close.
        send(connection, "200 OK", body, [this, request = *request] { finish(request); });
    }

    // Sends the answer and closes the connection; `afterSent` runs once the platform took the bytes (or failed to).
    void send(Connection& connection, const char* status, const QByteArray& body, std::function<void()> afterSent)
    {
        QTcpSocket* const socket = connection.socket;
        // Set before writing: disconnectFromHost may emit its signal at once, and peerClosed must
        // then go to sent instead of read.
        connection.answering = true;
        connection.afterSent = std::move(afterSent);
        if (socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(answerBytes(status, body));
            socket->disconnectFromHost(); // emits disconnected once the bytes are written, maybe right here
        }
        // The lookup comes first, as the connection may already be dropped. If it is still listed
        // but unconnected, the peer left before the answer and no further signal will come, so
        // sent is called directly and an accepted request still ends the wait.
        if (find(socket) && socket->state() == QAbstractSocket::UnconnectedState)
            sent(socket);
    }

    void sent(QTcpSocket* socket)
    {
        Connection* connection = find(socket);
        if (!connection)
            return;
        // Moved out first, because drop destroys the connection that holds it. Calling it last
        // lets it shut down the whole receiver without touching freed state.
        std::function<void()> afterSent = std::move(connection->afterSent);
        drop(socket);
        if (afterSent)
            afterSent();
    }

    void drop(QTcpSocket* socket)
    {
        const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                        [socket](const auto& connection) { return connection->socket == socket; });
        if (found == m_connections.end())
            return;
        // Taken out of the list before closing, so that a nested lookup cannot find a connection
        // that is half closed.
        std::unique_ptr<Connection> connection = std::move(*found);
        m_connections.erase(found);
        close(*connection);
    }

    // The order matters: abort can emit disconnected, so the handlers are detached first. The
    // socket is deleted later because this may run inside one of its own signals.
    void close(Connection& connection)
    {
        connection.headDeadline.reset();
        connection.socket->disconnect(this);
        connection.socket->abort();
        connection.socket->deleteLater();
    }

    // Success path, reached once the page has been sent. The listener and the other connections
    // are closed before the caller gets the request.
    void finish(LoopbackRequest request)
    {
        if (!m_wait || !m_wait->continuation)
            return;
        OneShot<LoopbackRequest> continuation = *std::exchange(m_wait->continuation, std::nullopt);
        shutdown();
        continuation.setValue(std::move(request));
    }

    // Shared by timeout, cancellation and accept errors; whichever comes first takes the
    // continuation and the later ones return at the test.
    void finish(std::exception_ptr error)
    {
        if (!m_wait || !m_wait->continuation)
            return;
        OneShot<LoopbackRequest> continuation = *std::exchange(m_wait->continuation, std::nullopt);
        shutdown();
        continuation.setException(std::move(error));
    }

    const std::chrono::milliseconds m_headTimeout;
    QTcpServer m_server;
    QTimer m_timer;
    std::vector<std::unique_ptr<Connection>> m_connections; // oldest first
    std::optional<Wait> m_wait;                             // stays once registered, ended or not
    // Set once and not reset, which is why a receiver cannot be used for a second wait.
    bool m_stopped = false;
    bool m_cancelled = false;
    // Set by an accept error, for a wait that begins after it.
    std::exception_ptr m_failure;
};

LoopbackReceiver::LoopbackReceiver(std::unique_ptr<Core> core, quint16 port) : m_core(std::move(core)), m_port(port) {}

LoopbackReceiver::~LoopbackReceiver() = default;

// If listen throws, the local core is destroyed and no receiver is made. Plain new is used because
// the constructor is private, out of reach of make_unique.
std::unique_ptr<LoopbackReceiver> LoopbackReceiver::start(std::chrono::milliseconds headTimeout)
{
    Q_ASSERT(isMainThread());
    auto core = std::make_unique<Core>(headTimeout);
    const quint16 port = core->listen();
    return std::unique_ptr<LoopbackReceiver>(new LoopbackReceiver(std::move(core), port));
}

void LoopbackReceiver::stop()
{
    m_core->shutdown();
}

QCoro::Task<LoopbackRequest> LoopbackReceiver::receive(QString path, Answer answer, std::chrono::milliseconds timeout,
                                                       Accepts accepts, std::stop_token stop)
{
    Q_ASSERT(isMainThread());
    if (stop.stop_requested()) {
        m_core->cancelBeforeWait();
        throw CancellationError();
    }
    OneShot<LoopbackRequest> result;
    // The core gets a copy of the continuation while this coroutine awaits its own; resuming the
    // copy delivers the result here.
    m_core->beginWait(std::move(path), std::move(answer), std::move(accepts), timeout, result);
    // A stop may be requested from any thread; the wait is cancelled on the main loop, if the receiver still exists.
    QPointer<Core> core(m_core.get());
    // If the stop was requested after the check above, the callback runs right in this
    // constructor. It only posts, so the wait is still cancelled from the main loop.
    std::stop_callback onStop(stop, [core] {
        detail::postToMain([core] {
            if (core)
                core->cancelWait();
        });
    });
    co_return co_await result;
}

} // namespace vantrop
