// Whether the machine has a way out to the network: a default route (IPv4 or IPv6) in the kernel's routing tables,
// followed through a netlink route socket. Needs no network manager and no GLib.
#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace vantrop::platform {

// Whether one RTM_NEWROUTE message of a dump (the bytes of one netlink message, header included) is a default route
// of a main table: a unicast route with no destination prefix.
bool isDefaultRouteMessage(const QByteArray& message);

// Main thread only; made on first use and kept for the life of the process.
class NetworkReachability : public QObject {
    Q_OBJECT
public:
    static NetworkReachability& shared();

    // True while a default route exists, and whenever the routes cannot be read (no socket: nothing is known).
    bool online() const { return m_online; }

Q_SIGNALS:
    void onlineChanged(bool online);

private:
    NetworkReachability();
    ~NetworkReachability() override;

    void requestDump();
    void readMessages();

    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_online = true;
    bool m_dumping = false;   // a dump answers now; its routes are counted into m_seenDefault
    bool m_dumpAgain = false; // a change came during the dump
    bool m_seenDefault = false;
    quint32 m_sequence = 0;
    quint32 m_port = 0; // the socket's netlink port: a dump's answers carry it
};

} // namespace vantrop::platform
