// A scripted HTTP/1.1 server on 127.0.0.1 (port chosen by the system), running on the test's event loop.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QTcpSocket;

namespace vantrop::test {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One request as it arrived on the wire.
struct ReceivedRequest {
    QByteArray method;
    QByteArray target;  // the request target, exactly as sent ("/api/v1/x?y=1")
    HeaderList headers; // in wire order, names as sent
    QByteArray body;

    // The value of the first field with that name, ignoring case.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// What the server does with one request.
struct LoopbackResponse {
    enum class Kind { http, raw, trickle, hold };
    Kind kind = Kind::http;
    int status = 200;
    HeaderList headers;
    QByteArray body; // for raw: the bytes written, after which the connection is closed
    std::chrono::milliseconds interval{0};

    // A complete response with Content-Length; the connection stays open for the next request.
    static LoopbackResponse http(int status, QByteArray body = {}, HeaderList headers = {});
    // Bytes that need not be HTTP, then the connection is closed.
    static LoopbackResponse raw(QByteArray bytes);
    // The status line and headers (Content-Length of the whole body) at once, then one body byte per interval.
    static LoopbackResponse trickle(int status, QByteArray body, std::chrono::milliseconds interval);
    // Reads the request and never answers.
    static LoopbackResponse hold();
};

class LoopbackHttpServer : public QObject {
public:
    using Handler = std::function<LoopbackResponse(const ReceivedRequest&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer() override;

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by the path.
    QUrl url(const QString& path = QStringLiteral("/")) const;

    const QList<ReceivedRequest>& requests() const { return m_requests; }
    // Connections that the client closed (not the server).
    int clientCloses() const { return m_clientCloses; }

    // Runs the event loop until `done` holds or `limit` has passed; returns whether it held.
    static bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    struct Connection;

    void accept();
    void read(Connection& connection);
    void answer(Connection& connection, const LoopbackResponse& response);

    Handler m_handler;
    QTcpServer m_server;
    QList<ReceivedRequest> m_requests;
    QList<Connection*> m_connections;
    int m_clientCloses = 0;
};

} // namespace vantrop::test
