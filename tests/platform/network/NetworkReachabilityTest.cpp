/*
 * Checks when a routing message counts as a default route, and whether the reported online state
 * follows the kernel's routes. The first test feeds hand-built netlink messages to
 * isDefaultRouteMessage(), so it needs no socket. The second compares the live answer with the
 * kernel's text files. The last adds and deletes real routes with the ip command, and skips itself
 * unless the environment says it runs in a network namespace of its own.
 */
#include "platform/network/NetworkReachability.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

using namespace vantrop::platform;

namespace {

// The defaults describe an IPv4 default route of the main table, so a test case changes just the
// fields it is about.
struct Route {
    quint16 type = RTM_NEWROUTE;
    quint8 family = AF_INET;
    quint8 destinationLength = 0;
    quint8 table = RT_TABLE_MAIN;
    quint8 kind = RTN_UNICAST;
    // When set, message() appends it as an RTA_TABLE attribute; when empty, the message ends after
    // the rtmsg.
    std::optional<quint32> tableAttribute;
    qsizetype cut = 0; // bytes taken off the end of the message
};

// Lays out header, rtmsg and optional attribute as netlink does: 16 + 12 = 28 bytes, or 36 with
// the attribute.
QByteArray message(const Route& r)
{
    QByteArray bytes(NLMSG_LENGTH(sizeof(rtmsg)), '\0');
    if (r.tableAttribute) {
        QByteArray attribute(RTA_SPACE(sizeof(quint32)), '\0');
        const rtattr head{quint16(RTA_LENGTH(sizeof(quint32))), RTA_TABLE};
        std::memcpy(attribute.data(), &head, sizeof head);
        // RTA_LENGTH(0) is the size of the attribute's header, hence the offset of its value.
        std::memcpy(attribute.data() + RTA_LENGTH(0), &*r.tableAttribute, sizeof(quint32));
        bytes += attribute;
    }
    nlmsghdr header{};
    // Taken before the cut, so a shortened message still claims its full size: with cut 4, 24
    // bytes stand under a header that says 28.
    header.nlmsg_len = quint32(bytes.size());
    header.nlmsg_type = r.type;
    std::memcpy(bytes.data(), &header, sizeof header);
    rtmsg route{};
    route.rtm_family = r.family;
    route.rtm_dst_len = r.destinationLength;
    route.rtm_table = r.table;
    route.rtm_type = r.kind;
    std::memcpy(bytes.data() + NLMSG_HDRLEN, &route, sizeof route);
    bytes.chop(r.cut);
    return bytes;
}

// Whether the kernel's text view of the routing tables lists a default route of the main table.
bool procHasDefaultRoute()
{
    // A file that can't be opened counts as listing no routes.
    QFile v4(QStringLiteral("/proc/net/route"));
    if (v4.open(QIODevice::ReadOnly)) {
        v4.readLine(); // the heading
        while (!v4.atEnd()) {
            const QList<QByteArray> fields = v4.readLine().simplified().split(' ');
            // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; RTF_UP is 1, RTF_REJECT 0x200
            if (fields.size() > 7 && fields[1] == "00000000" && fields[7] == "00000000" &&
                (fields[3].toUInt(nullptr, 16) & 0x201) == 0x1)
                return true;
        }
    }
    QFile v6(QStringLiteral("/proc/net/ipv6_route"));
    if (v6.open(QIODevice::ReadOnly)) {
        while (!v6.atEnd()) {
            const QList<QByteArray> fields = v6.readLine().simplified().split(' ');
            // destination, prefix length, source, prefix length, next hop, metric, refs, use, flags, device
            if (fields.size() > 9 && fields[0] == QByteArray(32, '0') && fields[1] == "00" && fields[9] != "lo" &&
                (fields[8].toUInt(nullptr, 16) & 0x201) == 0x1)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(NetworkReachability, DefaultRoutesOfTheMainTable)
{
    struct Case {
        const char* name;
        std::function<void(Route&)> change; // of a main-table IPv4 default route
        bool isDefault;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"IPv4 default", [](Route&) {}, true},
             {"IPv6 default", [](Route& r) { r.family = AF_INET6; }, true},
             {"a network's route", [](Route& r) { r.destinationLength = 24; }, false},
             {"a host route",
              [](Route& r) {
                  r.family = AF_INET6;
                  r.destinationLength = 128;
              },
              false},
             {"the local table", [](Route& r) { r.table = RT_TABLE_LOCAL; }, false},
             {"a policy table", [](Route& r) { r.table = 100; }, false},
             {"main table named by attribute",
              [](Route& r) {
                  // The rtmsg field has only 8 bits, so table numbers above 255, such as 1000
                  // below, need the attribute.
                  r.table = RT_TABLE_UNSPEC;
                  r.tableAttribute = RT_TABLE_MAIN;
              },
              true},
             {"a large table by attribute",
              [](Route& r) {
                  r.table = RT_TABLE_COMPAT;
                  r.tableAttribute = 1000;
              },
              false},
             {"unreachable default", [](Route& r) { r.kind = RTN_UNREACHABLE; }, false},
             {"blackhole default", [](Route& r) { r.kind = RTN_BLACKHOLE; }, false},
             {"another family", [](Route& r) { r.family = AF_UNIX; }, false},
             {"a removal", [](Route& r) { r.type = RTM_DELROUTE; }, false},
             {"cut short", [](Route& r) { r.cut = 4; }, false},
             {"attribute cut short",
              [](Route& r) {
                  // The rtmsg is whole here; only the attribute loses its last 2 bytes, and the
                  // message must still be refused.
                  r.tableAttribute = RT_TABLE_MAIN;
                  r.cut = 2;
              },
              false},
         }) {
        SCOPED_TRACE(c.name);
        Route route;
        c.change(route);
        EXPECT_EQ(isDefaultRouteMessage(message(route)), c.isDefault);
    }
    EXPECT_FALSE(isDefaultRouteMessage(QByteArray()));
}

TEST(NetworkReachability, AgreesWithTheKernelsRoutingTables)
{
    // Both sides read the machine's current state, so the expected value depends on where the test
    // runs.
    EXPECT_EQ(NetworkReachability::shared().online(), procHasDefaultRoute());
}

// Run by ctest in a network namespace of its own (see CMakeLists.txt), where it may change the routes.
TEST(NetworkReachabilityNamespace, FollowsADefaultRouteComingAndGoing)
{
    if (qEnvironmentVariable("VANTROP_TEST_NETNS") != QLatin1String("1"))
        GTEST_SKIP() << "runs in a network namespace of its own";
    // A new namespace has no routes at all; anywhere else the routes are not this test's to change.
    QFile routes(QStringLiteral("/proc/net/route"));
    ASSERT_TRUE(routes.open(QIODevice::ReadOnly));
    routes.readLine();
    ASSERT_TRUE(routes.atEnd()) << "not in a network namespace of its own";
    // Blocks until the command ends and returns its exit code, without running this thread's event
    // loop; the waits below do that.
    const auto ip = [](const QStringList& arguments) { return QProcess::execute(QStringLiteral("ip"), arguments); };
    // The loopback device must be up before routes can be put on it.
    ASSERT_EQ(ip({"link", "set", "lo", "up"}), 0);
    NetworkReachability& network = NetworkReachability::shared();
    EXPECT_FALSE(network.online());
    // Created after the first check, so it records only changes caused by the commands below.
    QSignalSpy changes(&network, &NetworkReachability::onlineChanged);

    ASSERT_EQ(ip({"route", "add", "10.1.0.0/16", "dev", "lo"}), 0);
    EXPECT_FALSE(changes.wait(300)); // not a way out
    ASSERT_EQ(ip({"route", "add", "default", "dev", "lo"}), 0);
    ASSERT_TRUE(changes.wait(5000));
    // Taking the entry out empties the spy, so the next takeFirst() gets the signal for the
    // removal.
    EXPECT_EQ(changes.takeFirst().value(0).toBool(), true);
    EXPECT_TRUE(network.online());
    ASSERT_EQ(ip({"route", "del", "default"}), 0);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.takeFirst().value(0).toBool(), false);
    EXPECT_FALSE(network.online());
}
