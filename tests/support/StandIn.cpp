#include "support/StandIn.h"

#include "core/foundation/JSONParser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>

#include <stdexcept>

namespace vantrop::test {
namespace {

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(("stand-in: " + what).toStdString());
}

} // namespace

QString StandIn::program()
{
    return QStringLiteral(VANTROP_API_STAND_IN);
}

StandIn::StandIn(Mode mode, std::optional<int> tokenLifetimeSeconds, std::optional<QString> dataDir)
{
    if (!m_dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    QStringList arguments{QStringLiteral("--log"), logFile()};
    if (mode == Mode::demo) {
        arguments.append(QStringLiteral("--demo"));
    } else {
        const QString script = m_dir.filePath(QStringLiteral("script.json"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly) || file.write("{}") != 2)
            fail(QStringLiteral("cannot write the script"));
        arguments << QStringLiteral("--script") << script;
    }
    if (tokenLifetimeSeconds)
        arguments << QStringLiteral("--token-lifetime") << QString::number(*tokenLifetimeSeconds);
    if (dataDir)
        arguments << QStringLiteral("--data") << *dataDir;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program(), arguments);
    if (!m_process.waitForStarted(5000))
        fail(QStringLiteral("did not start"));
    QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            fail(QStringLiteral("printed no port"));
        m_process.waitForReadyRead(100);
    }
    const QByteArray line = m_process.readLine().trimmed();
    bool ok = false;
    m_port = quint16(line.startsWith("port ") ? line.mid(5).toUInt(&ok) : 0);
    if (!ok || m_port == 0)
        fail(QStringLiteral("bad first line"));
}

StandIn::~StandIn()
{
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QUrl StandIn::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QString StandIn::logFile() const
{
    return m_dir.filePath(QStringLiteral("requests.log"));
}

// A blocking HTTP/1.1 exchange with "Connection: close": the stand-in is another process, so the test's event loop
// need not run.
std::pair<int, QByteArray> StandIn::control(const QByteArray& method, const QByteArray& target, const QByteArray& body)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(3000))
        fail(QStringLiteral("control: no connection"));
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) +
                         "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
                         body;
    socket.write(request);
    QByteArray reply;
    QDeadlineTimer deadline(std::chrono::seconds(5));
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        reply += socket.readAll();
    }
    reply += socket.readAll();
    const qsizetype headEnd = reply.indexOf("\r\n\r\n");
    if (!reply.startsWith("HTTP/1.1 ") || headEnd < 0)
        fail(QStringLiteral("control: no reply"));
    return {reply.mid(9, 3).toInt(), reply.mid(headEnd + 4)};
}

void StandIn::loadScript(const JSONValue& script)
{
    const auto [status, body] = control("POST", "/__stand-in/script", script.data());
    if (status != 200)
        fail(QStringLiteral("script refused: ") + QString::fromUtf8(body));
}

int StandIn::release(const QString& path)
{
    QByteArray target = "/__stand-in/release";
    if (!path.isEmpty())
        target += "?path=" + QUrl::toPercentEncoding(path);
    const auto [status, body] = control("POST", target);
    const std::optional<qint32> released =
        status == 200 ? JSONParser::parse(body).member("released").value_or(JSONValue()).int32Value() : std::nullopt;
    if (!released)
        fail(QStringLiteral("release refused"));
    return *released;
}

int StandIn::heldCount()
{
    const auto [status, body] = control("GET", "/__stand-in/held");
    const std::optional<qint32> held =
        status == 200 ? JSONParser::parse(body).member("held").value_or(JSONValue()).int32Value() : std::nullopt;
    if (!held)
        fail(QStringLiteral("held refused"));
    return *held;
}

bool StandIn::waitForHeld(int count, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (heldCount() != count) {
        if (deadline.hasExpired())
            return false;
        // The event loop runs meanwhile: the request to be held may not even be sent yet.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void StandIn::expireTokens()
{
    if (control("POST", "/__stand-in/expire-tokens").first != 200)
        fail(QStringLiteral("expire-tokens refused"));
}

void StandIn::scriptReply(const QString& route, const JSONValue& reply)
{
    loadScript(JSONValue::object({{QStringLiteral("replies"), JSONValue::object({{route, reply}})}}));
}

JSONValue StandIn::failure(int status, const QString& code, const QString& message)
{
    return JSONValue::object(
        {{QStringLiteral("status"), status}, {QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
}

void StandIn::refuseSaves()
{
    scriptReply(QStringLiteral("POST /entries"),
                failure(400, QStringLiteral("INVALID_ENTRY"), QStringLiteral("The stand-in refuses every save.")));
}

void StandIn::scriptFailure(const QString& route, int status, const QString& code)
{
    scriptReply(route, failure(status, code, QStringLiteral("The stand-in refuses this request.")));
}

void StandIn::failWrites(int status, const QString& code)
{
    scriptFailure(QStringLiteral("POST /ai/write"), status, code);
}

void StandIn::failDistills(int status, const QString& code)
{
    scriptFailure(QStringLiteral("POST /ai/grammar-distill"), status, code);
}

std::optional<JSONValue> StandIn::waitForWrite(const QString& text, const std::optional<QString>& mode,
                                               std::chrono::milliseconds limit) const
{
    const auto member = [](const JSONValue& body, const char* name) {
        return body.member(QLatin1StringView(name)).value_or(JSONValue()).stringValue().value_or(QString());
    };
    return waitForRequest(
        QStringLiteral("/ai/write"),
        [&](const JSONValue& body) { return member(body, "text") == text && (!mode || member(body, "mode") == *mode); },
        limit);
}

QList<JSONValue> StandIn::requests(const QString& path) const
{
    const JSONValue wanted(QStringLiteral("/api/v1") + path);
    QList<JSONValue> result;
    for (const JSONValue& line : logLines()) {
        if (line.member("path") == wanted)
            result.append(line);
    }
    return result;
}

std::optional<JSONValue> StandIn::waitForRequest(const QString& path,
                                                 const std::function<bool(const JSONValue& body)>& matches,
                                                 std::chrono::milliseconds limit) const
{
    QDeadlineTimer deadline(limit);
    for (;;) {
        for (const JSONValue& line : requests(path)) {
            if (!matches || matches(line.member("body").value_or(JSONValue())))
                return line;
        }
        if (deadline.hasExpired())
            return std::nullopt;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}

QByteArray StandIn::logText() const
{
    QFile file(logFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QList<JSONValue> StandIn::logLines() const
{
    QList<JSONValue> lines;
    for (const QByteArray& line : logText().split('\n')) {
        if (!line.isEmpty())
            lines.append(JSONParser::parse(line));
    }
    return lines;
}

} // namespace vantrop::test
