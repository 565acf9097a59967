/*
 * Runs a small HTTP server on the loopback interface that answers API requests from a test's
 * script or from demo data. Incoming bytes collect per connection until a request is complete;
 * read() then hands it to control() or handle(), and respond() writes the answer and lets the next
 * request in. The demo state, script, held replies and log are shared by all connections, so a
 * control request on one connection changes what the others receive. Signals and timers drive the
 * work, so the object's thread needs a running event loop.
 */
#include "support/standin/StandInServer.h"

#include "core/foundation/JSONParser.h"

#include <QDateTime>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace vantrop::standin {
namespace {

// Has no slash at its end: handle() cuts off just this part, so "/api/v1/notes" becomes "/notes",
// the form that script keys use.
const QByteArray apiPrefix = "/api/v1";
const QByteArray controlPrefix = "/__stand-in/";
// Bounds the buffer while the blank line that ends a head has not arrived. maxBody is checked
// against the declared length, before the body is collected.
constexpr qsizetype maxHead = 64 * 1024;
constexpr qsizetype maxBody = 16 * 1024 * 1024;

// A status without a case gets the neutral word "Status", so a script can use any number it is
// allowed; clients go by the number.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The length counts the bytes of the encoded body. It is what tells the client where the answer
// ends, since the connection normally stays open.
QByteArray httpResponse(int status, const QByteArray& body, const QByteArray& contentType)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    text += "Content-Type: " + contentType + "\r\n";
    text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    return text + body;
}

QByteArray httpResponse(const ApiReply& reply)
{
    return httpResponse(reply.status, reply.body, reply.contentType);
}

QByteArray controlResponse(int status, const JSONValue& value)
{
    return httpResponse(status, value.data(), "application/json; charset=utf-8");
}

// Removes the port before comparing: "localhost:8080" becomes "localhost". An IPv6 address has
// colons of its own, so "[::1]:8080" is cut after the bracket instead. An empty name, or a bracket
// that is not closed, gives false.
bool isLoopbackHost(const QByteArray& host)
{
    QByteArray name = host.trimmed().toLower();
    if (name.startsWith('[')) {
        name = name.left(name.indexOf(']') + 1);
    } else if (const qsizetype colon = name.lastIndexOf(':'); colon >= 0) {
        name = name.left(colon);
    }
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

} // namespace

// One request as read from the wire.
struct StandInServer::Request {
    QByteArray method;
    QByteArray path; // percent-encoded, without the query
    QByteArray query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool closeAfter = false;

    // Ignores the case of the name and returns the first match, so a repeated header counts once.
    std::optional<QByteArray> header(const QByteArray& name) const
    {
        for (const auto& [n, value] : headers) {
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return std::nullopt;
    }
};

// One accepted connection. It answers one request at a time: the next is read once the answer is written.
struct StandInServer::Connection {
    // Becomes null when the socket is deleted, so code that holds a Connection must test it before
    // use.
    QPointer<QTcpSocket> socket;
    // Bytes not yet taken as a request; it may already hold the start of the next one.
    QByteArray buffer;
    // Set when a request is taken and cleared when its answer is written, so it stays set through
    // a delay or a hold.
    bool busy = false;
    bool closeAfter = false;
};

// The log file is appended to, and failing to open it ends the process. The server accepts nothing
// until listen() is called.
StandInServer::StandInServer(std::chrono::milliseconds tokenLifetime, std::optional<QString> logFile,
                             std::optional<QString> libraryFile)
    : m_demo(tokenLifetime, std::move(libraryFile))
{
    if (logFile) {
        m_logFile.emplace(*logFile);
        if (!m_logFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            qFatal("stand-in: cannot write the log file");
    }
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &StandInServer::accept);
}

StandInServer::~StandInServer()
{
    for (const std::shared_ptr<Connection>& connection : std::as_const(m_connections)) {
        if (connection->socket) {
            // Must come before abort(), which emits disconnected: the handler would remove the
            // entry from m_connections while this loop walks the list.
            QObject::disconnect(connection->socket, nullptr, this, nullptr);
            connection->socket->abort();
        }
    }
}

// Returns false when the port can't be taken; port 0 lets the system choose a free one.
bool StandInServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void StandInServer::accept()
{
    // One newConnection signal may stand for several waiting sockets, so all of them are taken.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        socket->setParent(this);
        m_connections.append(connection);
        // The handlers hold only weak pointers, so removing the connection from m_connections lets
        // it go. Timers and held replies that come later then find nothing to answer.
        std::weak_ptr<Connection> weak = connection;
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
            if (const std::shared_ptr<Connection> c = weak.lock())
                read(c);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, weak, socket] {
            if (const std::shared_ptr<Connection> c = weak.lock())
                m_connections.removeOne(c);
            // Deletion is deferred because this runs inside a signal of the same socket.
            socket->deleteLater();
        });
    }
}

// Runs for new bytes and again after an answer if bytes are left. While a request is incomplete it
// returns with the buffer untouched, so the head is parsed anew on the next call.
void StandInServer::read(const std::shared_ptr<Connection>& connection)
{
    QTcpSocket* socket = connection->socket;
    if (!socket)
        return;
    connection->buffer += socket->readAll();
    // The bytes are kept but not parsed, so answers leave in the order of their requests;
    // respond() calls back here later.
    if (connection->busy)
        return;
    const qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (connection->buffer.size() > maxHead)
            socket->abort();
        return;
    }
    const QList<QByteArray> lines = connection->buffer.left(headEnd).split('\n');
    Request request;
    // value() gives an empty string for a missing part, so a malformed request line becomes an
    // empty path and ends as a 404 in handle() rather than an index out of range.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0).toUpper();
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
        if (name.compare("connection", Qt::CaseInsensitive) == 0 && value.compare("close", Qt::CaseInsensitive) == 0)
            request.closeAfter = true;
    }
    // The buffer is dropped and the connection closed because the unread body would otherwise be
    // taken for the next request.
    if (contentLength < 0 || contentLength > maxBody) {
        connection->closeAfter = true;
        connection->buffer.clear();
        respond(connection, httpResponse(413, "{}", "application/json"));
        return;
    }
    // The 4 is the blank line "\r\n\r\n". With a head of 100 bytes and a body of 20 the total is
    // 124; if 130 bytes are there, 6 stay for the next request.
    const qsizetype total = headEnd + 4 + contentLength;
    if (connection->buffer.size() < total)
        return;
    request.body = connection->buffer.mid(headEnd + 4, contentLength);
    // The request has to leave the buffer before it is dispatched: the answer may be written
    // during that call, and respond() treats whatever is left as another request.
    connection->buffer.remove(0, total);
    // Set before the dispatch for the same reason: respond() clears it, and setting it afterwards
    // would block the connection for good.
    connection->busy = true;
    connection->closeAfter = request.closeAfter;
    if (request.path.startsWith(controlPrefix))
        control(connection, request);
    else
        handle(connection, request);
}

// With a delay it only starts a timer, which calls it again without one. If the client has gone by
// then, the answer is discarded.
void StandInServer::respond(const std::shared_ptr<Connection>& connection, QByteArray response,
                            std::chrono::milliseconds delay)
{
    if (delay.count() > 0) {
        std::weak_ptr<Connection> weak = connection;
        QTimer::singleShot(delay, this, [this, weak, response = std::move(response)] {
            if (const std::shared_ptr<Connection> c = weak.lock())
                respond(c, response);
        });
        return;
    }
    QTcpSocket* socket = connection->socket;
    if (!socket)
        return;
    socket->write(response);
    connection->busy = false;
    if (connection->closeAfter) {
        // Closes only after the bytes just written have gone out, unlike abort().
        socket->disconnectFromHost();
        return;
    }
    // Bytes already read cause no new readyRead, so the next request would wait for more input
    // without this. The timer avoids a recursion from respond() into read() and back for each
    // queued request.
    if (!connection->buffer.isEmpty())
        QTimer::singleShot(0, this, [this, weak = std::weak_ptr<Connection>(connection)] {
            if (const std::shared_ptr<Connection> c = weak.lock())
                read(c);
        });
}

// Leaves `busy` set, so nothing more is answered before the abort. Even without a delay the abort
// waits for the event loop and does not happen inside read().
void StandInServer::drop(const std::shared_ptr<Connection>& connection, std::chrono::milliseconds delay)
{
    std::weak_ptr<Connection> weak = connection;
    QTimer::singleShot(delay, this, [weak] {
        if (const std::shared_ptr<Connection> c = weak.lock(); c && c->socket)
            c->socket->abort();
    });
}

// Decides in a fixed order: path prefix, access token, script, demo, 404. A known route therefore
// needs its token even when its reply is scripted, and a refused request uses up no scripted
// reply.
void StandInServer::handle(const std::shared_ptr<Connection>& connection, const Request& request)
{
    if (!request.path.startsWith(apiPrefix + '/')) {
        log(request, "notFound", 404);
        respond(connection, httpResponse(ApiReply::failure(404, QStringLiteral("NOT_FOUND"),
                                                           QStringLiteral("Not below /api/v1."))));
        return;
    }
    ApiRequest api;
    api.method = request.method;
    api.path = QString::fromUtf8(request.path.mid(apiPrefix.size()));
    api.query = QUrlQuery(QString::fromUtf8(request.query));
    // Splits before decoding, so an encoded slash "%2F" stays inside its segment. Empty parts are
    // skipped, which makes "/a//b/" equal to "/a/b".
    for (const QByteArray& segment : request.path.mid(apiPrefix.size()).split('/')) {
        if (!segment.isEmpty())
            api.segments.append(QUrl::fromPercentEncoding(segment));
    }
    // Without the header `bearer` stays unset, which is not the same as empty: on a route that is
    // neither open nor signedIn, an unset one passes without a caller while an empty one is looked
    // up as a token. "Bearer " has 7 characters.
    if (const std::optional<QByteArray> authorization = request.header("Authorization")) {
        if (authorization->size() > 7 && authorization->left(7).compare("Bearer ", Qt::CaseInsensitive) == 0)
            api.bearer = QString::fromUtf8(authorization->mid(7).trimmed());
        else
            api.bearer = QString(); // a scheme we do not know: no valid token
    }
    if (!request.body.isEmpty()) {
        try {
            api.json = JSONParser::parse(request.body);
        } catch (const std::exception&) {
        }
    }

    const Route* route = Demo::find(api.method, api.segments);
    QString caller;
    // A path known only to the script has no route and so skips the token check. `caller` stays
    // empty for open routes and for requests let through without a token.
    if (route && route->access != Access::open && (api.bearer || route->access == Access::signedIn)) {
        const std::optional<QString> owner = api.bearer ? m_demo.accessTokenOwner(*api.bearer) : std::nullopt;
        if (!owner) {
            log(request, "unauthorized", 401);
            respond(connection, httpResponse(ApiReply::failure(
                                    401, QStringLiteral("UNAUTHORIZED"),
                                    QStringLiteral("The access token is missing, unknown or expired."))));
            return;
        }
        caller = *owner;
    }

    if (std::optional<ScriptedReply> scripted =
            m_script ? m_script->next(api.method, api.segments, api.json) : std::nullopt) {
        // Comes first, so any other member of the reply but the delay is ignored. The log shows
        // status 0 because no answer is sent.
        if (scripted->drop) {
            log(request, "drop", 0);
            drop(connection, scripted->delay);
            return;
        }
        QByteArray response;
        // Garbage replaces the envelope but keeps the scripted status.
        if (scripted->garbage)
            response = httpResponse(scripted->status, *scripted->garbage, "text/html; charset=utf-8");
        else if (scripted->isFailure())
            response = httpResponse(ApiReply::failure(scripted->status, scripted->code, scripted->message,
                                                      scripted->data.value_or(JSONValue())));
        else
            response = httpResponse(scripted->status,
                                    ApiReply::success(scripted->data.value_or(JSONValue()), scripted->message).body,
                                    "application/json; charset=utf-8");
        const char* kind = scripted->hold ? "hold" : scripted->garbage ? "garbage" : "script";
        log(request, kind, scripted->status);
        // The log line is written when the reply is held, not when it is released. Its delay
        // starts at the release, and the connection stays busy until then.
        if (scripted->hold) {
            m_held.push_back(Held{connection, api.path, std::move(response), scripted->delay});
            return;
        }
        respond(connection, std::move(response), scripted->delay);
        return;
    }

    // Without a script every known route gets its demo answer; a script can turn that off for what
    // it leaves unanswered.
    if (route && (!m_script || m_script->demoWhenUnscripted())) {
        const ApiReply reply = m_demo.answer(*route, api, caller);
        log(request, "demo", reply.status);
        respond(connection, httpResponse(reply));
        return;
    }
    log(request, "notFound", 404);
    respond(connection, httpResponse(ApiReply::failure(404, QStringLiteral("NOT_FOUND"),
                                                       QStringLiteral("The stand-in has no answer for this path."))));
}

// Needs a loopback peer and a loopback Host header; a request without that header gets a 403.
// Control requests are not logged, so the log shows API traffic alone.
void StandInServer::control(const std::shared_ptr<Connection>& connection, const Request& request)
{
    const bool loopbackPeer = connection->socket && connection->socket->peerAddress().isLoopback();
    if (!loopbackPeer || !isLoopbackHost(request.header("Host").value_or(QByteArray()))) {
        respond(connection, controlResponse(403, JSONValue::object({{QStringLiteral("error"), "loopback only"}})));
        return;
    }
    const QByteArray name = request.path.mid(controlPrefix.size());
    // Done before any command so that the numbers given by "held" and "release" count only clients
    // still there.
    std::erase_if(m_held, [](const Held& held) { // their clients gave up
        const std::shared_ptr<Connection> c = held.connection.lock();
        return !c || !c->socket;
    });
    const QUrlQuery query(QString::fromUtf8(request.query));
    if (request.method == "POST" && name == "script") {
        try {
            // The script is parsed in full before setScript() runs, so a faulty one leaves the
            // current script in force and its error text goes back to the test.
            const JSONValue script = JSONParser::parse(request.body);
            setScript(Script::parse(script));
            respond(connection, controlResponse(200, JSONValue::object({{QStringLiteral("ok"), true}})));
        } catch (const std::exception& error) {
            respond(
                connection,
                controlResponse(400, JSONValue::object({{QStringLiteral("error"), QString::fromUtf8(error.what())}})));
        }
        return;
    }
    if (request.method == "POST" && name == "release") {
        const QString path = query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
        std::vector<Held> released;
        std::erase_if(m_held, [&](Held& held) {
            // No path releases everything. Otherwise the path must equal the held one exactly,
            // without "/api/v1" or a query and with the client's percent-encoding; patterns don't
            // apply.
            if (!path.isEmpty() && held.path != path)
                return false;
            released.push_back(std::move(held));
            return true;
        });
        for (Held& held : released) {
            if (const std::shared_ptr<Connection> c = held.connection.lock())
                respond(c, std::move(held.response), held.delay);
        }
        // The number includes replies that are still waiting out their delay.
        respond(connection,
                controlResponse(200, JSONValue::object({{QStringLiteral("released"), qint64(released.size())}})));
        return;
    }
    if (request.method == "GET" && name == "held") {
        JSONArray paths;
        for (const Held& held : m_held)
            paths.push_back(JSONValue(held.path));
        respond(connection, controlResponse(200, JSONValue::object({{QStringLiteral("held"), qint64(m_held.size())},
                                                                    {QStringLiteral("paths"), std::move(paths)}})));
        return;
    }
    if (request.method == "POST" && name == "expire-tokens") {
        m_demo.expireAccessTokens();
        respond(connection, controlResponse(200, JSONValue::object({{QStringLiteral("ok"), true}})));
        return;
    }
    if (request.method == "GET" && name == "log") {
        // Built from the lines in memory, so it works without a log file.
        QByteArray text;
        for (const QByteArray& line : std::as_const(m_log))
            text += line + '\n';
        respond(connection, httpResponse(200, text, "application/x-ndjson"));
        return;
    }
    respond(connection, controlResponse(404, JSONValue::object({{QStringLiteral("error"), "no such control"}})));
}

// Masks every part before the line is stored or written, so m_log and the file hold the same text.
void StandInServer::log(const Request& request, const char* reply, int status)
{
    JSONObject line{{QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                    {QStringLiteral("method"), QString::fromLatin1(request.method)},
                    {QStringLiteral("path"), maskSecrets(QString::fromUtf8(request.path))}};
    QUrlQuery query(QString::fromUtf8(request.query));
    if (!request.query.isEmpty()) {
        JSONObject items;
        for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
            items.setValue(isSecretName(name) ? JSONValue("***") : maskSecrets(JSONValue(value)), name);
        line.setValue(std::move(items), QStringLiteral("query"));
    }
    JSONObject headers;
    // Apart from the scheme of Authorization, these are the only headers that reach the log.
    for (const char* name : {"X-QZ-Client", "X-QZ-Lang", "X-QZ-Action"}) {
        if (const std::optional<QByteArray> value = request.header(name))
            headers.setValue(QString::fromUtf8(*value), QString::fromLatin1(name));
    }
    line.setValue(std::move(headers), QStringLiteral("headers"));
    if (const std::optional<QByteArray> authorization = request.header("Authorization")) {
        // "Bearer abc" is logged as "Bearer ***". Without a space the whole value could be the
        // token, so all of it is hidden.
        const qsizetype space = authorization->indexOf(' ');
        line.setValue(space > 0 ? QString::fromLatin1(authorization->left(space)) + QStringLiteral(" ***")
                                : QStringLiteral("***"),
                      QStringLiteral("authorization"));
    }
    if (!request.body.isEmpty()) {
        try {
            line.setValue(maskSecrets(JSONParser::parse(request.body)), QStringLiteral("body"));
        } catch (const std::exception&) {
            // Masking needs member names, so a body that can't be parsed is logged only by its
            // size.
            line.setValue(qint64(request.body.size()), QStringLiteral("bodyBytesNotJSON"));
        }
    }
    line.setValue(QString::fromLatin1(reply), QStringLiteral("reply"));
    line.setValue(status, QStringLiteral("status"));
    const QByteArray text = JSONValue(std::move(line)).data();
    m_log.append(text);
    if (m_logFile) {
        m_logFile->write(text + '\n');
        // Lets a test read the line while the server is still running.
        m_logFile->flush();
    }
}

} // namespace vantrop::standin
