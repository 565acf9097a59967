// The stand-in's HTTP/1.1 server on 127.0.0.1: the API below "/api/v1" (scripted replies, else the demo's), the
// request log and the control interface below "/__stand-in/". Single-threaded, on the Qt event loop.
#pragma once

#include "support/standin/Demo.h"
#include "support/standin/Script.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace vantrop::standin {

class StandInServer : public QObject {
public:
    // `libraryFile`: where the demo keeps the library's entries across runs; none keeps them in memory only.
    StandInServer(std::chrono::milliseconds tokenLifetime, std::optional<QString> logFile,
                  std::optional<QString> libraryFile = std::nullopt);
    ~StandInServer() override;

    // Listens on 127.0.0.1 (port 0: one chosen by the system); false when that fails.
    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }

    // Replaces the script and starts its replies over; none gives every request the demo answer.
    void setScript(std::optional<Script> script) { m_script = std::move(script); }

private:
    struct Connection;
    struct Request;
    struct Held {
        std::weak_ptr<Connection> connection;
        QString path;
        QByteArray response;
        std::chrono::milliseconds delay; // from the release
    };

    void accept();
    void read(const std::shared_ptr<Connection>& connection);
    void handle(const std::shared_ptr<Connection>& connection, const Request& request);
    void control(const std::shared_ptr<Connection>& connection, const Request& request);
    // Writes the response now or after `delay` (none when the connection has gone meanwhile), then reads on.
    void respond(const std::shared_ptr<Connection>& connection, QByteArray response,
                 std::chrono::milliseconds delay = {});
    void drop(const std::shared_ptr<Connection>& connection, std::chrono::milliseconds delay);
    void log(const Request& request, const char* reply, int status);

    QTcpServer m_server;
    Demo m_demo;
    std::optional<Script> m_script;
    std::optional<QFile> m_logFile;
    QList<QByteArray> m_log; // the lines written, without their line ends
    std::vector<Held> m_held;
    QList<std::shared_ptr<Connection>> m_connections;
};

} // namespace vantrop::standin
