/*
 * Keeps one flag, whether a default route exists, from the kernel's route announcements and full
 * dumps of its routes. An announcement is not applied by itself: a removed default may leave
 * another behind, so it only asks for a fresh dump. The constructor subscribes before its first
 * dump, so that no change falls between the two. requestDump() starts a dump under a new sequence
 * number; readMessages() gathers the answers, settles the flag at the end and starts the next dump
 * if one is due.
 */
#include "platform/network/NetworkReachability.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrop::platform {

bool isDefaultRouteMessage(const QByteArray& message)
{
    if (message.size() < qsizetype(NLMSG_LENGTH(sizeof(rtmsg))))
        return false;
    nlmsghdr header;
    // Copied out, since the bytes need not be aligned for the struct.
    std::memcpy(&header, message.constData(), sizeof header);
    // The walk over the attributes relies on nlmsg_len, so it must lie within the bytes given and
    // cover at least header and route.
    if (header.nlmsg_type != RTM_NEWROUTE || header.nlmsg_len > quint32(message.size()) ||
        header.nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
        return false;
    rtmsg route;
    std::memcpy(&route, message.constData() + NLMSG_HDRLEN, sizeof route);
    if (route.rtm_family != AF_INET && route.rtm_family != AF_INET6)
        return false;
    // The table may also be given as an attribute (ids above 255); a policy-routed default is not the main table's.
    quint32 table = route.rtm_table;
    const char* attributes = message.constData() + NLMSG_LENGTH(sizeof(rtmsg));
    qsizetype left = qsizetype(header.nlmsg_len) - qsizetype(NLMSG_LENGTH(sizeof(rtmsg)));
    while (left >= qsizetype(sizeof(rtattr))) {
        rtattr attribute;
        std::memcpy(&attribute, attributes, sizeof attribute);
        // A length of 0 would never advance the loop, and one past the rest would read outside the
        // message.
        if (attribute.rta_len < sizeof(rtattr) || qsizetype(attribute.rta_len) > left)
            break;
        if (attribute.rta_type == RTA_TABLE && attribute.rta_len >= RTA_LENGTH(sizeof(quint32)))
            std::memcpy(&table, attributes + RTA_LENGTH(0), sizeof table);
        // Attributes start on 4-byte boundaries: a length of 5 steps 8. If that was the last one,
        // left goes from 5 to -3, which ends the loop because it is signed.
        const qsizetype step = qsizetype(RTA_ALIGN(attribute.rta_len));
        attributes += step;
        left -= step;
    }
    return route.rtm_dst_len == 0 && route.rtm_type == RTN_UNICAST && table == RT_TABLE_MAIN;
}

NetworkReachability& NetworkReachability::shared()
{
    static NetworkReachability* const instance = new NetworkReachability; // lives as long as the process
    return *instance;
}

NetworkReachability::NetworkReachability()
{
    m_socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (m_socket < 0)
        return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_socket);
        m_socket = -1;
        return;
    }
    socklen_t length = sizeof address;
    // The kernel chose the port at bind; it must be known before the dump, whose answers are
    // recognised by it.
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = address.nl_pid;
    m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &NetworkReachability::readMessages);
    requestDump();
    // The first answer is read at once, so that online() is right from the start; the kernel gives it in well under
    // a millisecond, and the wait is bounded as a whole (this runs on the main thread).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    // A change announced during the dump makes readMessages() start another, so this may wait for
    // more than one. On timeout the flag keeps its last value and the notifier delivers the rest
    // later.
    while (m_dumping) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{m_socket, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, int(left.count())) <= 0)
            break;
        readMessages();
    }
}

NetworkReachability::~NetworkReachability()
{
    // The notifier goes first, so that it does not watch a closed descriptor.
    m_notifier.reset();
    if (m_socket >= 0)
        ::close(m_socket);
}

void NetworkReachability::requestDump()
{
    struct {
        nlmsghdr header;
        rtmsg route;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = ++m_sequence;
    request.route.rtm_family = AF_UNSPEC;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(m_socket, &request, request.header.nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) < 0)
        return;
    // Only a sent request clears m_dumpAgain: after a failed send it stays as it was, and if set,
    // the next readMessages() tries again.
    m_dumping = true;
    m_dumpAgain = false;
    m_seenDefault = false;
}

void NetworkReachability::readMessages()
{
    std::array<char, 16384> buffer;
    while (true) {
        sockaddr_nl from{};
        socklen_t fromLength = sizeof from;
        const ssize_t size =
            ::recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (size < 0) {
            if (errno == ENOBUFS) { // announcements were lost: read the whole table again
                m_dumpAgain = true;
                continue;
            }
            break; // EAGAIN: all read
        }
        if (from.nl_pid != 0)
            continue; // only the kernel speaks of routes; another process's message is not read

        bool dumpEnded = false;
        bool dumpFailed = false; // the kernel refused the dump: what was known stays
        qsizetype left = size;
        const char* at = buffer.data();
        while (left >= qsizetype(sizeof(nlmsghdr))) {
            nlmsghdr header;
            std::memcpy(&header, at, sizeof header);
            if (header.nlmsg_len < sizeof(nlmsghdr) || qsizetype(header.nlmsg_len) > left)
                break;
            // Sequence number and port together mark an answer to the current dump; a route
            // message without them counts as a change.
            const bool ofDump = m_dumping && header.nlmsg_seq == m_sequence && header.nlmsg_pid == m_port;
            if (ofDump && (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR)) {
                dumpEnded = true;
                dumpFailed = header.nlmsg_type == NLMSG_ERROR;
            } else if (ofDump)
                m_seenDefault = m_seenDefault || isDefaultRouteMessage(QByteArray::fromRawData(at, header.nlmsg_len));
            else if (header.nlmsg_type == RTM_NEWROUTE || header.nlmsg_type == RTM_DELROUTE)
                m_dumpAgain = true; // a route came or went: count them again
            const qsizetype step = qsizetype(NLMSG_ALIGN(header.nlmsg_len));
            at += step;
            left -= step;
        }
        if (dumpEnded) {
            m_dumping = false;
            // Judged only when the dump has ended, since its routes may come in several reads; a
            // dump without a default gives false.
            const bool online = m_seenDefault;
            if (!dumpFailed && online != m_online) {
                m_online = online;
                Q_EMIT onlineChanged(online);
            }
        }
    }
    // Waits until the socket is drained, so that a burst of announcements costs one dump, and
    // until a running dump has ended, as m_sequence follows only one.
    if (!m_dumping && m_dumpAgain)
        requestDump();
}

} // namespace vantrop::platform
