/*
 * Accepts connections on the test's own event loop, cuts the incoming bytes into requests and
 * carries out the response that the test's handler returns for each. Bytes pass from readyRead to
 * read, which gathers them per connection until a request is complete, records it and hands the
 * handler's result to answer. A socket belongs to its Connection, which goes away when the socket
 * disconnects or the server is destroyed. Signals and timers drive all of this, so a test has to
 * let the event loop run, for example through waitUntil.
 */
#include "support/LoopbackHttpServer.h"

#include "support/AsyncTestHelpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace vantrop::test {

// An absent field gives nullopt, while a field sent without a value gives an empty array.
std::optional<QByteArray> ReceivedRequest::header(const QByteArray& name) const
{
    for (const auto& [n, value] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

LoopbackResponse LoopbackResponse::http(int status, QByteArray body, HeaderList headers)
{
    return {Kind::http, status, std::move(headers), std::move(body), {}};
}

LoopbackResponse LoopbackResponse::raw(QByteArray bytes)
{
    return {Kind::raw, 0, {}, std::move(bytes), {}};
}

LoopbackResponse LoopbackResponse::trickle(int status, QByteArray body, std::chrono::milliseconds interval)
{
    return {Kind::trickle, status, {}, std::move(body), interval};
}

LoopbackResponse LoopbackResponse::hold()
{
    return {Kind::hold, 0, {}, {}, {}};
}

// One accepted connection; owns its socket and the timer of a trickled body.
struct LoopbackHttpServer::Connection : QObject {
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    // Set before the server ends a connection, so that the disconnected handler does not count a
    // client close and read stops parsing.
    bool closingByServer = false;
    std::unique_ptr<QTimer> trickle;
};

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler))
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("loopback server: cannot listen on 127.0.0.1");
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    for (Connection* connection : std::as_const(m_connections)) {
        connection->closingByServer = true;
        connection->trickle.reset();
        // The handlers come off before abort, because abort can emit disconnected, and that
        // handler would change m_connections during this loop and schedule a second deletion.
        // Deleting the connection also deletes the socket, its child.
        QObject::disconnect(connection->socket, nullptr, this, nullptr);
        connection->socket->abort();
        delete connection;
    }
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()) + path);
}

bool LoopbackHttpServer::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return runUntil(done, limit);
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto* connection = new Connection;
        connection->socket = socket;
        socket->setParent(connection);
        m_connections.append(connection);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, connection] { read(*connection); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            if (!connection->closingByServer)
                ++m_clientCloses;
            connection->trickle.reset();
            m_connections.removeOne(connection);
            // Deletion waits for the event loop because disconnected can fire inside answer, and
            // read still looks at the connection afterwards.
            connection->deleteLater();
        });
    }
}

void LoopbackHttpServer::read(Connection& connection)
{
    connection.buffer += connection.socket->readAll();
    // One read may bring half a request or several. An incomplete one stays in the buffer until
    // more bytes arrive.
    for (;;) {
        const qsizetype headEnd = connection.buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = connection.buffer.left(headEnd).split('\n');
        ReceivedRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // The last header line has no '\r' left, as the cut at headEnd removed it.
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon);
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        // With headEnd 40 and a Content-Length of 5, the body starts at 44 and the request takes
        // 49 bytes. Without the field the length is 0.
        const qsizetype total = headEnd + 4 + contentLength;
        if (connection.buffer.size() < total)
            return;
        request.body = connection.buffer.mid(headEnd + 4, contentLength);
        connection.buffer.remove(0, total);
        m_requests.append(request);
        answer(connection, m_handler(request));
        if (connection.closingByServer)
            return;
    }
}

void LoopbackHttpServer::answer(Connection& connection, const LoopbackResponse& response)
{
    QTcpSocket* socket = connection.socket;
    const auto head = [&](qsizetype length) {
        QByteArray text = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        for (const auto& [name, value] : response.headers)
            text += name + ": " + value + "\r\n";
        text += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
        return text;
    };
    switch (response.kind) {
    case LoopbackResponse::Kind::http:
        socket->write(head(response.body.size()) + response.body);
        return;
    case LoopbackResponse::Kind::raw:
        // The flag must be set first, since disconnectFromHost may emit disconnected before it
        // returns.
        connection.closingByServer = true;
        socket->write(response.body);
        socket->disconnectFromHost();
        return;
    case LoopbackResponse::Kind::trickle: {
        socket->write(head(response.body.size()));
        connection.trickle = std::make_unique<QTimer>();
        auto remaining = std::make_shared<QByteArray>(response.body);
        QObject::connect(connection.trickle.get(), &QTimer::timeout, socket, [socket, remaining, &connection] {
            if (remaining->isEmpty()) {
                connection.trickle->stop();
                return;
            }
            socket->write(remaining->left(1));
            remaining->remove(0, 1);
        });
        // A three-byte body at 100 ms sends its bytes at about 100, 200 and 300 ms; the next tick
        // finds nothing left and stops the timer.
        connection.trickle->start(response.interval);
        return;
    }
    case LoopbackResponse::Kind::hold:
        return;
    }
}

} // namespace vantrop::test
