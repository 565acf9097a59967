// A browser-like client on a real socket to 127.0.0.1: sends bytes and collects the answer until the server closes.
#pragma once

#include "support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

#include <sys/socket.h>

namespace vantrop::test {

class LoopbackPeer {
public:
    explicit LoopbackPeer(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_closed = true; });
        m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        m_connected = m_socket.waitForConnected(2000);
    }

    void send(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // "GET <target> HTTP/1.1" with a Host header and the blank line.
    void get(const QByteArray& target) { send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); }
    // Closes the sending side only, as a client that is done sending would.
    void finishSending() { ::shutdown(int(m_socket.socketDescriptor()), SHUT_WR); }

    bool waitClosed()
    {
        return LoopbackHttpServer::waitUntil([this] { return m_closed; });
    }
    bool connected() const { return m_connected; }
    bool closed() const { return m_closed; }
    const QByteArray& received() const { return m_received; }
    QByteArray statusLine() const { return m_received.left(m_received.indexOf("\r\n")); }
    QByteArray body() const { return m_received.mid(m_received.indexOf("\r\n\r\n") + 4); }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_connected = false;
    bool m_closed = false;
};

} // namespace vantrop::test
